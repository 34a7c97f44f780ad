#pragma once
// The boot menu that bless writes for a copied Linux system: the copy's kernels
// ("boot/vmlinuz-VERSION" with the initramfs of the same version), newest first, each
// starting the copy's root by its UUID, with the options the copy's own configuration
// gives its kernels. Written for GRUB and for EXTLINUX, never by the copy's own
// scripts: the copy may be of another distribution or architecture than this machine.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/UBootNames.h"

struct KernelStruct {
    std::string version;
    std::string kernel; // from the volume's root: "/boot/vmlinuz-6.1.0-13-amd64"
    std::string initrd; // the same, or empty when the kernel has none
};

struct BootMenuStruct {
    std::string title; // the system's PRETTY_NAME
    std::vector<KernelStruct> kernels;
    std::string options; // without root=
};

class UBootMenu {
public:
    static BootMenuStruct Read(const std::filesystem::path& volume);
    // The kernel options of a system from its /etc/kernel/cmdline or, without one, the
    // GRUB_CMDLINE_LINUX lines of its /etc/default/grub; always with "ro" or "rw".
    static std::string KernelOptions(const std::string& kernelCmdline, const std::string& defaultGrub);

    // One GRUB menu entry that starts `kernel` of the copy, wherever GRUB runs from.
    static std::string GrubEntry(const BootMenuStruct& menu, const KernelStruct& kernel,
                                 const VolumeIdentityStruct& copy, const std::string& id);
    static std::string Grub(const BootMenuStruct& menu, const VolumeIdentityStruct& copy);
    static std::string Extlinux(const BootMenuStruct& menu, const VolumeIdentityStruct& copy);
};
