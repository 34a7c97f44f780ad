/*
 * Makes a copied Linux system on a mounted volume start the machine from its own disk. Make
 * refuses first, writing nothing, when the volume lies on a disk of the running system, holds no
 * system or kernel, or has no plain disk beneath it. It then installs a boot loader and its menu:
 * EXTLINUX when the disk has no partition table, otherwise GRUB for BIOS and/or UEFI. Only after
 * the loader succeeds does Rename rewrite fstab and the kernel command lines. Renamings pairs each
 * source volume named in the copy's fstab with the copy's volume that replaces it, and SourceOf
 * adds every other name of that source device.
 */
#include "tools/UStartableCopy.h"

#include <set>
#include <vector>

#include "platform/LinuxSystem.h"
#include "tools/UBlockDevices.h"
#include "tools/UBootLoader.h"
#include "tools/UBootMenu.h"
#include "tools/UBootNames.h"
#include "tools/UTextFile.h"

namespace fs = std::filesystem;

namespace {

// The files of a system that name its root, and how each is rewritten.
struct NamingFileStruct {
    // Relative to the copy's root, so it is joined onto the mount point.
    const char* path;
    // Takes the file's text, the source volume's names and the copy's, and returns the rewritten
    // text.
    std::string (*rewrite)(const std::string&, const VolumeIdentityStruct&, const VolumeIdentityStruct&);
};

// Rename goes through these in this order, and the same order appears in its list of changed
// files.
const NamingFileStruct kNamingFiles[] = {
    {"etc/fstab", UBootNames::RewriteFstab},
    {"etc/kernel/cmdline", UBootNames::RewriteCommandLines},
    {"etc/default/grub", UBootNames::RewriteCommandLines},
};

// A volume of the source that the copy replaces: its root, and its EFI system
// partition by the one on the copy's disk.
struct RenamingStruct {
    VolumeIdentityStruct source;
    VolumeIdentityStruct copy;
};

// The source's volume named `spec`: that name, and, when that device is still on this
// machine, every other name it has.
VolumeIdentityStruct SourceOf(const std::string& spec, const VolumeIdentityStruct& copy)
{
    // The names written in the spec itself, e.g. only the UUID for "UUID=...".
    VolumeIdentityStruct source = UBootNames::Named(spec);
    const std::string device = UBlockDevices::Resolve(spec);
    // When the spec resolves to no device, or to the copy's own device, only the spec's names are
    // used, so the copy's names are never taken for the source's.
    if (device.empty() || device == copy.device)
        return source;
    const VolumeIdentityStruct found = UBlockDevices::Identity(device);
    // Only empty fields are filled, so the spec's own name is kept. For example "UUID=abc" keeps
    // uuid abc and gains the device's label, partition GUID and device path.
    for (auto [field, value] : {std::pair{&source.uuid, found.uuid}, {&source.label, found.label},
                                {&source.partUuid, found.partUuid}, {&source.device, found.device}}) {
        if (field->empty())
            *field = value;
    }
    return source;
}

std::vector<RenamingStruct> Renamings(const fs::path& volume, const VolumeIdentityStruct& copy, const std::string& disk)
{
    const std::string fstab = UTextFile::Read(volume / "etc/fstab");
    // With no ESP on the copy's disk, the copy's ESP identity stays empty, and its empty UUID
    // makes the loop skip both ESP mount points.
    const std::string esp = UBootLoader::EfiSystemPartition(disk);
    const VolumeIdentityStruct copyEsp = esp.empty() ? VolumeIdentityStruct() : UBlockDevices::Identity(esp);
    std::vector<RenamingStruct> renamings;
    // A source may mount its ESP at either /boot/efi or /efi; both are replaced by the ESP on the
    // copy's disk.
    for (const auto& [mountPoint, replacement] : {std::pair{"/", copy}, {"/boot/efi", copyEsp}, {"/efi", copyEsp}}) {
        const std::string spec = UBootNames::SpecMountedAt(fstab, mountPoint);
        // Skipped when fstab mounts nothing there, when the replacement has no UUID, or when the
        // spec already names the replacement.
        if (!spec.empty() && !replacement.uuid.empty() && !UBootNames::Names(spec, replacement))
            renamings.push_back({SourceOf(spec, replacement), replacement});
    }
    return renamings;
}

// Rewrites the copy's names of the source's volumes that it replaces: the files
// changed, or the reason of a failure in `failed`.
std::string Rename(const fs::path& volume, const VolumeIdentityStruct& copy, const std::string& disk,
                   std::string* failed)
{
    const std::vector<RenamingStruct> renamings = Renamings(volume, copy, disk);
    std::string changed;
    for (const NamingFileStruct& file : kNamingFiles) {
        const std::string text = UTextFile::Read(volume / file.path);
        std::string rewritten = text;
        // Each renaming works on the previous one's output, so the root and the ESP renamings both
        // reach the same text.
        for (const RenamingStruct& renaming : renamings)
            rewritten = file.rewrite(rewritten, renaming.source, renaming.copy);
        // An unchanged file is not written, so it gets no backup either.
        if (rewritten == text)
            continue;
        *failed = UTextFile::Replace(volume / file.path, rewritten);
        // Stops at the first failed write. Files written before it stay changed, and the returned
        // list names them.
        if (!failed->empty())
            return changed;
        // Builds a list like "/etc/fstab, /etc/kernel/cmdline".
        changed += std::string(changed.empty() ? "" : ", ") + "/" + file.path;
    }
    return changed;
}

} // namespace

UStartableCopy::Result UStartableCopy::Make(const fs::path& volume, std::string* message)
{
    // The running system's disks first: nothing at all is written there, not even the record.
    const std::string device = UBlockDevices::MountedDevice(volume.string());
    // Every disk beneath the device is checked against the running system's disks before anything,
    // including the record, is written.
    const std::string disk = UBlockDevices::DiskOf(device);
    const std::set<std::string> running = UBlockDevices::RunningSystemDisks();
    for (const std::string& beneath : UBlockDevices::DisksBeneath(device)) {
        if (running.contains(beneath)) {
            *message = volume.string() + " lies on " + beneath + ", a disk of the running system: nothing written";
            return kRefused;
        }
    }
    if (!HoldsLinuxSystem(volume.string())) {
        // A system whose /boot is a volume of its own leaves the copy without a kernel.
        std::error_code error;
        // An os-release file without a kernel is treated as a failure rather than as no system,
        // since a system is clearly there.
        if (fs::exists(volume / "etc/os-release", error) || fs::exists(volume / "usr/lib/os-release", error)) {
            *message = volume.string() + " holds a Linux system without a kernel boot/vmlinuz-VERSION to start "
                                         "(is its /boot a volume of its own?)";
            return kFailed;
        }
        *message = volume.string() + " holds no Linux system (etc/os-release and a kernel in boot/): nothing to do";
        return kNoSystem;
    }
    // No device at all: the volume is not a disk file system.
    if (device.empty()) {
        *message = volume.string() + " is no file system of a disk: it cannot start the machine";
        return kRefused;
    }
    // A device that maps to no disk is reported as a mapped device, and no loader is installed for
    // it.
    if (disk.empty()) {
        *message = device + " is a mapped device (LVM, RAID or encryption): no boot loader is installed for it";
        return kRefused;
    }
    const VolumeIdentityStruct copy = UBlockDevices::Identity(device);
    const std::string fsType = UBlockDevices::FileSystemType(device);
    const BootMenuStruct menu = UBootMenu::Read(volume);
    if (copy.uuid.empty() || menu.kernels.empty()) {
        *message = copy.uuid.empty() ? "the file system on " + device + " has no UUID to start it by"
                                     : volume.string() + " has no kernel boot/vmlinuz-VERSION to start";
        return kFailed;
    }

    const std::string table = UBlockDevices::PartitionTable(disk);
    std::string failed;
    std::string loader;
    // A disk without a partition table gets EXTLINUX installed in the volume, then its
    // configuration, written only if the install succeeded.
    if (table.empty()) {
        loader = "EXTLINUX";
        failed = UBootLoader::InstallExtlinux(volume);
        if (failed.empty())
            failed = UTextFile::Replace(volume / "boot/extlinux/extlinux.conf", UBootMenu::Extlinux(menu, copy));
    } else {
        // GRUB for BIOS needs an embedding area, and GRUB for UEFI needs an ESP. When a disk has
        // both, both are installed and `loader` reads e.g. "GRUB for BIOS and GRUB for UEFI on
        // /dev/sdb1".
        const auto area = UBootLoader::EmbeddingArea(disk, table);
        const std::string esp = UBootLoader::EfiSystemPartition(disk);
        if (!area && esp.empty())
            failed = "no room for the boot loader on " + disk +
                     ": no gap before its first partition, no BIOS boot partition, no EFI system partition";
        if (failed.empty() && area) {
            loader = "GRUB for BIOS";
            failed = UBootLoader::InstallGrubBios(disk, *area, volume, fsType, copy.uuid);
        }
        // The UEFI install runs only when the BIOS install, if any, succeeded.
        if (failed.empty() && !esp.empty()) {
            loader += std::string(loader.empty() ? "" : " and ") + "GRUB for UEFI on " + esp;
            failed = UBootLoader::InstallGrubEfi(esp, volume, fsType, copy.uuid);
        }
        // The menu is written only after every loader install succeeded.
        if (failed.empty())
            failed = UTextFile::Replace(volume / "boot/grub/grub.cfg", UBootMenu::Grub(menu, copy));
    }
    // Leaving here before Rename means a failed boot loader leaves fstab and the command lines
    // untouched.
    if (!failed.empty()) {
        *message = failed + "; the copy's names of its root are as they were";
        return kFailed;
    }
    const std::string changed = Rename(volume, copy, disk, &failed);
    if (!failed.empty()) {
        *message = failed;
        return kFailed;
    }
    *message = volume.string() + " starts from " + disk + " with " + loader + "; " +
               (changed.empty() ? "nothing named the source's volumes" : "the copy's volumes are now named in " + changed);
    return kStartable;
}
