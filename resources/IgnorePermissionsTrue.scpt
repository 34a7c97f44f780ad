#!/bin/sh
# Called as: <script> applescriptentry <volume name>. A volume that stores owners is
# remounted with the calling user as the fixed owner (uid=, gid=) where its file
# system takes these options; one that cannot store owners stays as it is.
name=$2
findmnt -rn -o TARGET,LABEL,FSTYPE | while read -r target label fstype; do
    target=$(printf '%b' "$target")
    label=$(printf '%b' "$label")
    [ "$label" = "$name" ] || [ "$(basename "$target")" = "$name" ] || continue
    case $fstype in vfat|exfat|ntfs|ntfs3|fuseblk|iso9660) exit 0 ;; esac
    mount -o "remount,uid=$(id -u),gid=$(id -g)" "$target"
    exit 0
done
