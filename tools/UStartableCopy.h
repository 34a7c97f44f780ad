#pragma once
// What `bless -folder` does on Linux: makes a copied system start the machine from the
// disk that holds it. A boot loader for that disk (GRUB on a disk with a partition
// table, for BIOS and, with an EFI system partition, for UEFI; EXTLINUX on a disk
// without one) with a menu of the copy's kernels; then, in the copy only, every
// name of the source's root in /etc/fstab and on the kernel command lines turned
// into the copy's, each changed file kept beside it as NAME.varno-orig. The boot
// loader goes first, so that a disk without room for it leaves the copy as it was.
// The disks of the running system, and a copy that lies on none of its own (LVM,
// RAID, encryption), are refused before anything is written.

#include <filesystem>
#include <string>

class UStartableCopy {
public:
    enum Result { kStartable, kNoSystem, kRefused, kFailed };

    // `volume` is the copy's mount point; `message` tells what was done or why not.
    static Result Make(const std::filesystem::path& volume, std::string* message);
};
