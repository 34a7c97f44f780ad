#pragma once
// The disks beneath mounted file systems, read from the kernel (mountinfo, sysfs) and
// from the devices themselves (libblkid), without udev: what bless needs to find the
// disk that holds a copy, to name its file system, and to keep off the disks of the
// running system.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tools/UBootNames.h"

struct PartitionStruct {
    std::string device;   // "/dev/sdb1"
    unsigned number;      // 1
    std::uint64_t start;  // in 512-byte sectors, as the kernel counts
    std::uint64_t size;   // the same
    std::string type;     // "0xef" on an MBR disk, the type GUID in lower case on a GPT disk
};

class UBlockDevices {
public:
    // The block device mounted at `mountPoint` (its last mount); empty when it is no
    // block device.
    static std::string MountedDevice(const std::string& mountPoint);
    // The names of the file system on `device`, read from the device.
    static VolumeIdentityStruct Identity(const std::string& device);
    // The file system type on `device` ("ext4", "vfat"…); empty when unknown.
    static std::string FileSystemType(const std::string& device);
    // The device a name such as "UUID=…" stands for on this machine; empty when none.
    static std::string Resolve(const std::string& spec);

    // The whole disk of a partition, or `device` itself when it is a whole disk;
    // empty for a mapped device (LVM, RAID, encryption), which is no place of its own.
    static std::string DiskOf(const std::string& device);
    // Every disk that `device` lies on, through partitions and mapped devices.
    static std::set<std::string> DisksBeneath(const std::string& device);
    // The disks that hold the running system: its root, /boot, /boot/efi, /usr, swap.
    static std::set<std::string> RunningSystemDisks();

    // The partition table on `disk`: "dos", "gpt", or empty when there is none.
    static std::string PartitionTable(const std::string& disk);
    static std::vector<PartitionStruct> Partitions(const std::string& disk);
    static unsigned LogicalSectorSize(const std::string& disk);
};
