/*
 * Builds volumes for tests by running system tools. An image is sized with truncate and may be
 * partitioned by sfdisk and attached with losetup. It is then formatted with mkfs.ext4 or
 * mkfs.vfat and mounted under a fresh temporary folder. Each failing step throws with the tool's
 * output. The destructor unmounts the volume, detaches any loop device losetup attached and
 * removes the folder with its image. FoldingNames picks case-folding ext4 or vfat by what the
 * kernel offers, and kUnwritableCases spoil a mounted volume.
 */
#include "tests/support/LoopVolume.h"

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/TestSupport.h"

namespace testsupport {

namespace {

std::filesystem::path MakeFolder()
{
    // mkdtemp replaces the six Xs in place, so the pattern's buffer becomes the path that is
    // returned.
    std::string pattern = (std::filesystem::temp_directory_path() / "varno-volume-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    // Tests run programs as other users, who must reach the volume.
    chmod(pattern.c_str(), 0755);
    return pattern;
}

void MakeImage(const std::filesystem::path& image, int megabytes)
{
    // "-s 16M" sets the image's length to 16 MiB without writing any data.
    if (RunProcess({"truncate", "-s", std::to_string(megabytes) + "M", image.string()}).exitStatus != 0)
        throw std::runtime_error("cannot create the image");
}

} // namespace

LoopVolume::LoopVolume(const std::string& label, Kind kind, int megabytes, const std::vector<std::string>& mkfsOptions,
                       const std::string& mountOptions)
{
    mFolder = MakeFolder();
    MakeImage(Image(), megabytes);
    Make(label, kind, mkfsOptions, Image().string());
    // Plain images use mount's "loop" option, so mount picks the loop device itself and mDisk
    // stays empty. Extra options are appended, so "ro" gives "loop,ro".
    Mount(Image().string(), mountOptions.empty() ? "loop" : "loop," + mountOptions);
}

std::unique_ptr<LoopVolume> LoopVolume::OnPartition(const std::string& label, const std::string& layout, int partition,
                                                    int megabytes, Kind kind)
{
    std::unique_ptr<LoopVolume> volume(new LoopVolume);
    volume->mFolder = MakeFolder();
    MakeImage(volume->Image(), megabytes);
    const ProcessResult partitioned = RunProcess({"sfdisk", "-q", volume->Image().string()}, layout);
    if (partitioned.exitStatus != 0)
        throw std::runtime_error("sfdisk failed: " + partitioned.output);
    ProcessResult attached = RunProcess({"losetup", "--find", "--show", "--partscan", volume->Image().string()});
    if (attached.exitStatus != 0)
        throw std::runtime_error("losetup failed: " + attached.output);
    // losetup --show prints the device it attached, and only its first line is kept, e.g.
    // "/dev/loop3".
    volume->mDisk = attached.output.substr(0, attached.output.find('\n'));
    const std::string device = volume->mDisk + "p" + std::to_string(partition);
    // A partition's device is the disk name plus "p" and its number. Where partscan made none,
    // partx adds the partitions.
    if (!std::filesystem::exists(device))
        RunProcess({"partx", "--add", volume->mDisk});
    volume->Make(label, kind, {}, device);
    volume->Mount(device, {});
    return volume;
}

void LoopVolume::Make(const std::string& label, Kind kind, const std::vector<std::string>& mkfsOptions,
                      const std::string& device)
{
    mMountPoint = mFolder / label;
    std::filesystem::create_directory(mMountPoint);
    // Options from the caller follow the label and the device comes last. For ext4, -F lets mkfs
    // write to a plain image file and -b fixes 4096-byte blocks.
    std::vector<std::string> mkfs = kind == Kind::Ext4 ? std::vector<std::string>{"mkfs.ext4", "-q", "-F", "-b", "4096", "-L", label}
                                                       : std::vector<std::string>{"mkfs.vfat", "-n", label};
    mkfs.insert(mkfs.end(), mkfsOptions.begin(), mkfsOptions.end());
    mkfs.push_back(device);
    const ProcessResult made = RunProcess(mkfs);
    if (made.exitStatus != 0)
        throw std::runtime_error("mkfs failed: " + made.output);
}

void LoopVolume::Mount(const std::string& device, const std::string& options)
{
    std::vector<std::string> mount = {"mount"};
    if (!options.empty())
        mount.insert(mount.end(), {"-o", options});
    mount.insert(mount.end(), {device, mMountPoint.string()});
    const ProcessResult mounted = RunProcess(mount);
    if (mounted.exitStatus != 0)
        throw std::runtime_error("mount failed: " + mounted.output);
}

void LoopVolume::Detach()
{
    // A mount point that cannot be unmounted, e.g. because it is busy, is detached lazily so that
    // Detach and the destructor still go on.
    if (umount2(mMountPoint.c_str(), 0) != 0)
        umount2(mMountPoint.c_str(), MNT_DETACH);
    if (!mDisk.empty())
        RunProcess({"losetup", "--detach", mDisk});
    // Clearing mDisk means a second Detach, such as the destructor's after an explicit call, skips
    // losetup.
    mDisk.clear();
}

bool LoopVolume::Supported(Kind kind)
{
    // /proc/filesystems gives one name per line after a tab, so the tab and the newline keep
    // "ext4" from matching inside a longer name.
    const std::string wanted = kind == Kind::Ext4 ? "\text4" : "\tvfat";
    const std::string known = ReadFile("/proc/filesystems");
    return known.find(wanted + "\n") != std::string::npos;
}

std::unique_ptr<LoopVolume> LoopVolume::FoldingNames(const std::string& label, const std::string& folder, std::string* why)
{
    std::unique_ptr<LoopVolume> volume;
    // Case-folding ext4 needs the kernel's casefold feature, and chattr +F marks the folder itself
    // as folding. vfat folds case everywhere, so a plain folder is enough.
    if (Supported(Kind::Ext4) && std::filesystem::exists("/sys/fs/ext4/features/casefold")) {
        volume = std::make_unique<LoopVolume>(label, Kind::Ext4, 16, std::vector<std::string>{"-O", "casefold"});
        std::filesystem::create_directory(*volume / folder);
        const ProcessResult folding = RunProcess({"chattr", "+F", (*volume / folder).string()});
        if (folding.exitStatus != 0)
            throw std::runtime_error("chattr +F failed: " + folding.output);
    } else if (Supported(Kind::Vfat)) {
        volume = std::make_unique<LoopVolume>(label, Kind::Vfat, 16);
        std::filesystem::create_directory(*volume / folder);
    } else {
        *why = "this kernel makes no volume that folds names: neither vfat nor case-folding ext4";
    }
    return volume;
}

LoopVolume::~LoopVolume()
{
    Detach();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mFolder, ignored);
}

const UnwritableCase kUnwritableCases[2] = {
    {"read-only volume",
     [](LoopVolume& volume) {
         // The remount keeps the same device and mount point but refuses any later write.
         const ProcessResult remount = RunProcess({"mount", "-o", "remount,ro", volume.MountPoint().string()});
         if (remount.exitStatus != 0)
             throw std::runtime_error("cannot remount " + volume.MountPoint().string() + ": " + remount.output);
     }},
    {"full volume", [](LoopVolume& volume) { FillVolume(volume / "filler"); }},
};

} // namespace testsupport
