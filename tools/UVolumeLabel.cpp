/*
 * Relabels the file system mounted at a path by picking the labelling program for its type and
 * running it. The result is empty on success, otherwise a reason such as an unsupported type, a
 * missing program, or the program's own output.
 */
#include "tools/UVolumeLabel.h"

#include <vector>

#include "tools/UBlockDevices.h"
#include "tools/UToolProcess.h"

std::string UVolumeLabel::Set(const std::string& mountPoint, const std::string& label)
{
    const std::string device = UBlockDevices::MountedDevice(mountPoint);
    if (device.empty())
        return mountPoint + " is no file system of a disk: it has no label to set";
    const std::string type = UBlockDevices::FileSystemType(device);
    std::vector<std::string> command;
    // Every program here is given the device except btrfs, which is given the mount point.
    if (type == "ext2" || type == "ext3" || type == "ext4")
        command = {"e2label", device, label};
    else if (type == "vfat")
        command = {"fatlabel", device, label};
    else if (type == "exfat")
        command = {"exfatlabel", device, label};
    else if (type == "ntfs")
        command = {"ntfslabel", device, label};
    else if (type == "btrfs")
        command = {"btrfs", "filesystem", "label", mountPoint, label};
    else
        return "Linux cannot relabel a mounted " + (type.empty() ? std::string("unknown") : type) + " file system";
    std::string output;
    const int status = UToolProcess::Run(command, &output);
    // kNotFound is the status UToolProcess::Run uses when the program is not on the PATH.
    if (status == UToolProcess::kNotFound)
        return command[0] + " is not installed on this machine";
    return status == 0 ? std::string() : command[0] + " failed: " + output;
}
