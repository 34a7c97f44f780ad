#!/bin/sh
# Called as: <script> applescriptentry <volume name>. A volume that stores owners but
# was mounted with a fixed owner (uid=, gid=) is remounted without them; one that
# cannot store owners stays as it is.
name=$2
findmnt -rn -o TARGET,LABEL,FSTYPE,OPTIONS | while read -r target label fstype options; do
    target=$(printf '%b' "$target")
    label=$(printf '%b' "$label")
    [ "$label" = "$name" ] || [ "$(basename "$target")" = "$name" ] || continue
    case $fstype in vfat|exfat|ntfs|ntfs3|fuseblk|iso9660) exit 0 ;; esac
    kept=$(printf '%s' "$options" | tr ',' '\n' | grep -v -e '^uid=' -e '^gid=' | paste -sd, -)
    [ "$kept" = "$options" ] || mount -o "remount,$kept" "$target"
    exit 0
done
