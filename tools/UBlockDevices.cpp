/*
 * Answers questions about Linux block devices from sysfs, libblkid and the mount table. The thread
 * is the sysfs folder reached through a device node's major and minor numbers: a partition leads
 * up to its disk, and the slaves folders of stacked devices lead down to the disks beneath.
 * Libblkid probes supply identities and partition types, and libmount maps mount points to
 * devices. When something cannot be found, queries answer an empty string, set or vector, or zero,
 * instead of failing.
 */
#include "tools/UBlockDevices.h"

#include <blkid/blkid.h>
#include <libmount/libmount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace {

// The device's folder in sysfs; empty when `device` is no block device.
fs::path SysfsFolder(const std::string& device)
{
    struct stat info;
    if (stat(device.c_str(), &info) != 0 || !S_ISBLK(info.st_mode))
        return {};
    std::error_code error;
    // The /sys/dev/block entry (for example 8:1) is a link. Resolving it gives the device's real
    // folder, whose parent is the disk's folder when the device is a partition.
    const fs::path folder = fs::canonical(
        "/sys/dev/block/" + std::to_string(major(info.st_rdev)) + ":" + std::to_string(minor(info.st_rdev)), error);
    return error ? fs::path() : folder;
}

// sysfs writes "/" in a device's name as "!".
std::string DeviceNamed(const fs::path& folder)
{
    std::string name = folder.filename().string();
    for (char& c : name) {
        if (c == '!')
            c = '/';
    }
    return "/dev/" + name;
}

std::string ReadLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

bool IsPartition(const fs::path& folder)
{
    std::error_code error;
    // Only partition folders hold a partition attribute; an error counts as no.
    return fs::exists(folder / "partition", error);
}

std::vector<fs::path> Slaves(const fs::path& folder)
{
    std::vector<fs::path> slaves;
    std::error_code error;
    // A device stacked on others lists them here; a missing folder gives no slaves.
    for (const auto& entry : fs::directory_iterator(folder / "slaves", error))
        slaves.push_back(fs::canonical(entry.path(), error));
    return slaves;
}

void CollectDisks(const fs::path& folder, std::set<std::string>* disks)
{
    // A partition is taken up to its disk, and a device without slaves is itself a disk; other
    // devices recurse, so a volume spread over sda2 and sdb1 yields sda and sdb.
    if (IsPartition(folder))
        return CollectDisks(folder.parent_path(), disks);
    const std::vector<fs::path> slaves = Slaves(folder);
    if (slaves.empty())
        disks->insert(DeviceNamed(folder));
    for (const fs::path& slave : slaves)
        CollectDisks(slave, disks);
}

enum class Probing { FileSystem, Partitions };

// The values libblkid reads from the device itself (the cache may be stale).
std::map<std::string, std::string> Probe(const std::string& device, Probing probing)
{
    std::map<std::string, std::string> values;
    std::unique_ptr<blkid_struct_probe, decltype(&blkid_free_probe)> probe(
        blkid_new_probe_from_filename(device.c_str()), &blkid_free_probe);
    if (!probe)
        return values;
    // Partition probing stays on in both modes, so file-system probes also read PART_ENTRY values;
    // the Partitions mode turns superblock reading off.
    blkid_probe_enable_superblocks(probe.get(), probing == Probing::FileSystem);
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE);
    blkid_probe_enable_partitions(probe.get(), 1);
    blkid_probe_set_partitions_flags(probe.get(), BLKID_PARTS_ENTRY_DETAILS);
    // Nothing found, an ambiguous result or an error all leave the map empty.
    if (blkid_do_safeprobe(probe.get()) != 0)
        return values;
    for (int i = 0, count = blkid_probe_numof_values(probe.get()); i < count; ++i) {
        const char* name = nullptr;
        const char* value = nullptr;
        if (blkid_probe_get_value(probe.get(), i, &name, &value, nullptr) == 0 && name && value)
            values[name] = value;
    }
    return values;
}

// The source of the file system mounted last at `target`, as this process sees it.
std::string MountSource(const std::string& target)
{
    std::unique_ptr<libmnt_table, decltype(&mnt_unref_table)> table(mnt_new_table_from_file("/proc/self/mountinfo"),
                                                                     &mnt_unref_table);
    if (!table)
        return {};
    // Iterating backward finds the mount on top when several share one target.
    libmnt_fs* found = mnt_table_find_target(table.get(), target.c_str(), MNT_ITER_BACKWARD);
    const char* source = found ? mnt_fs_get_srcpath(found) : nullptr;
    return source ? source : "";
}

} // namespace

std::string UBlockDevices::MountedDevice(const std::string& mountPoint)
{
    std::error_code error;
    // The canonical form matches how mountinfo writes its targets. A source that is no block
    // device, such as tmpfs, answers empty.
    const std::string device = MountSource(fs::canonical(mountPoint, error).string());
    return !error && !SysfsFolder(device).empty() ? device : std::string();
}

VolumeIdentityStruct UBlockDevices::Identity(const std::string& device)
{
    auto values = Probe(device, Probing::FileSystem);
    // Keys the probe did not find read as empty strings.
    return {values["UUID"], values["LABEL"], values["PART_ENTRY_UUID"], device};
}

std::string UBlockDevices::FileSystemType(const std::string& device)
{
    return Probe(device, Probing::FileSystem)["TYPE"];
}

std::string UBlockDevices::Resolve(const std::string& spec)
{
    // Takes a tag such as UUID=… or LABEL=…, or a path. Libblkid allocates the answer, and it is
    // freed here.
    char* device = blkid_evaluate_spec(spec.c_str(), nullptr);
    const std::string result = device ? device : "";
    free(device);
    return result;
}

std::string UBlockDevices::DiskOf(const std::string& device)
{
    const fs::path folder = SysfsFolder(device);
    if (folder.empty())
        return {};
    if (IsPartition(folder))
        return DeviceNamed(folder.parent_path());
    // A stacked device has no single disk and answers empty.
    return Slaves(folder).empty() ? DeviceNamed(folder) : std::string();
}

std::set<std::string> UBlockDevices::DisksBeneath(const std::string& device)
{
    std::set<std::string> disks;
    const fs::path folder = SysfsFolder(device);
    if (!folder.empty())
        CollectDisks(folder, &disks);
    return disks;
}

std::set<std::string> UBlockDevices::RunningSystemDisks()
{
    std::set<std::string> disks;
    // A target that is not mounted gives an empty source and adds nothing.
    for (const char* target : {"/", "/boot", "/boot/efi", "/efi", "/usr"}) {
        const std::set<std::string> beneath = DisksBeneath(MountSource(target));
        disks.insert(beneath.begin(), beneath.end());
    }
    std::ifstream swaps("/proc/swaps");
    std::string line;
    std::getline(swaps, line); // the heading
    while (std::getline(swaps, line)) {
        // The first column names the swap area; swap files are no block devices and add nothing.
        const std::set<std::string> beneath = DisksBeneath(line.substr(0, line.find_first_of(" \t")));
        disks.insert(beneath.begin(), beneath.end());
    }
    return disks;
}

std::string UBlockDevices::PartitionTable(const std::string& disk)
{
    return Probe(disk, Probing::Partitions)["PTTYPE"];
}

std::vector<PartitionStruct> UBlockDevices::Partitions(const std::string& disk)
{
    std::vector<PartitionStruct> partitions;
    std::error_code error;
    // A disk without a sysfs folder makes the iterator fail, which gives no partitions.
    for (const auto& entry : fs::directory_iterator(SysfsFolder(disk), error)) {
        if (!IsPartition(entry.path()))
            continue;
        const std::string device = DeviceNamed(entry.path());
        // The leading 0 turns an empty line into 0 instead of an exception. Sysfs counts start and
        // size in 512-byte sectors.
        partitions.push_back({device, unsigned(std::stoul("0" + ReadLine(entry.path() / "partition"))),
                              std::stoull("0" + ReadLine(entry.path() / "start")),
                              std::stoull("0" + ReadLine(entry.path() / "size")),
                              Probe(device, Probing::Partitions)["PART_ENTRY_TYPE"]});
    }
    return partitions;
}

unsigned UBlockDevices::LogicalSectorSize(const std::string& disk)
{
    // For example 512 or 4096; an empty line gives 0.
    return unsigned(std::stoul("0" + ReadLine(SysfsFolder(disk) / "queue/logical_block_size")));
}
