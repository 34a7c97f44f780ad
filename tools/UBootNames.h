#pragma once
// The names by which a Linux system refers to its file systems, and their rewrite when
// a copy of the system takes the place of the volume it was copied from.
//
// A name ("spec") is "UUID=…", "LABEL=…", "PARTUUID=…", one of the /dev/disk/by-uuid,
// by-label and by-partuuid links, or a device path. A rewritten name keeps its kind
// where the copy can be named that way: a device path becomes the copy's UUID (a disk's
// device name at the next start is not known), a label the copy shares with the source
// does too (two disks would answer to it), and a partition UUID becomes the file
// system's UUID when the copy lies on a disk without a partition table.

#include <string>

struct VolumeIdentityStruct {
    std::string uuid;
    std::string label;
    std::string partUuid;
    std::string device; // "/dev/sdb1"
};

class UBootNames {
public:
    // What `spec` tells of the volume it names: one of its names.
    static VolumeIdentityStruct Named(const std::string& spec);
    // Whether `spec` names the volume `identity`; UUIDs compare without case.
    static bool Names(const std::string& spec, const VolumeIdentityStruct& identity);
    // The name of `copy` in the form of `spec`, which names `source`.
    static std::string Renamed(const std::string& spec, const VolumeIdentityStruct& source,
                               const VolumeIdentityStruct& copy);

    // The name of the file system /etc/fstab mounts at `mountPoint`; empty when none.
    static std::string SpecMountedAt(const std::string& fstab, const std::string& mountPoint);
    // fstab with every entry that mounts `source` naming `copy` instead; comments,
    // spacing and swap entries stay as they are.
    static std::string RewriteFstab(const std::string& fstab, const VolumeIdentityStruct& source,
                                    const VolumeIdentityStruct& copy);
    // Text holding kernel command lines (/etc/kernel/cmdline, /etc/default/grub) with
    // each "root=" that names `source` naming `copy` instead.
    static std::string RewriteCommandLines(const std::string& text, const VolumeIdentityStruct& source,
                                           const VolumeIdentityStruct& copy);
};
