#!/bin/sh
# Makes, once, the small Debian system that the boot tests clone: a minbase debootstrap
# with a kernel and systemd, whose one extra unit prints a marker on the serial console
# once the system has mounted what its fstab names. Kept as a tar file under /var/cache/varno-boot/ between
# runs; prints the tar file's path. Needs root and the Debian mirror.
set -eu

CACHE=${VARNO_BOOT_CACHE:-/var/cache/varno-boot}
SYSTEM="$CACHE/debian-bookworm-minbase.tar"
MIRROR=${VARNO_BOOT_MIRROR:-http://deb.debian.org/debian}

if [ -s "$SYSTEM" ]; then
    echo "$SYSTEM"
    exit 0
fi

mkdir -p "$CACHE"
work=$(mktemp -d "$CACHE/build.XXXXXX")
trap 'umount "$work/root/proc" "$work/root/sys" 2>/dev/null || true; rm -rf "$work"' EXIT

debootstrap --variant=minbase --include=linux-image-amd64,systemd-sysv,initramfs-tools \
    bookworm "$work/root" "$MIRROR" >&2

cat > "$work/root/etc/systemd/system/varno-marker.service" <<'UNIT'
[Unit]
Description=Tells the boot test that the system has started
After=local-fs.target

[Service]
Type=oneshot
ExecStart=/bin/sh -c 'echo VARNO-BOOT-MARKER > /dev/ttyS0'

[Install]
WantedBy=multi-user.target
UNIT
ln -s /etc/systemd/system/varno-marker.service \
    "$work/root/etc/systemd/system/multi-user.target.wants/varno-marker.service"
echo varno-boot > "$work/root/etc/hostname"
# The kernel's messages on the serial console too, so a boot that fails shows why.
mkdir -p "$work/root/etc/default"
echo 'GRUB_CMDLINE_LINUX="console=ttyS0"' > "$work/root/etc/default/grub"
# Smaller to clone: what a console system under QEMU never loads. The initramfs keeps
# its own copy of the drivers that find the root.
rm -rf "$work/root/var/cache/apt/archives"/*.deb "$work/root/var/lib/apt/lists"/* \
    "$work/root/usr/share/doc" "$work/root/usr/share/man" "$work/root/usr/share/locale"
for unused in drivers/gpu drivers/net drivers/media drivers/infiniband drivers/staging \
    drivers/iio drivers/bluetooth sound net; do
    rm -rf "$work/root"/usr/lib/modules/*/kernel/$unused
done

tar -C "$work/root" --numeric-owner --xattrs --xattrs-include='*' -cf "$work/system.tar" .
mv "$work/system.tar" "$SYSTEM"
echo "$SYSTEM"
