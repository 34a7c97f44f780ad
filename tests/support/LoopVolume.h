#pragma once
// A real volume for tests: a small file system image (ext4 or vfat) mounted through
// a loop device at a uniquely named mount point; unmounted and removed with its
// image when the object goes, also when a test fails. Needs root. The image may also
// be a disk with a partition table, whose partitions the loop device shows (made by
// partx where no udev does it), the volume being the file system on one of them.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class LoopVolume {
public:
    enum class Kind { Ext4, Vfat };

    // `label` names the volume; `megabytes` sizes the image; `mkfsOptions` go to mkfs;
    // `mountOptions` join "loop" (e.g. "ro": a read-only device, mounted read-only).
    explicit LoopVolume(const std::string& label, Kind kind = Kind::Ext4, int megabytes = 16,
                        const std::vector<std::string>& mkfsOptions = {}, const std::string& mountOptions = {});
    ~LoopVolume();
    LoopVolume(const LoopVolume&) = delete;
    LoopVolume& operator=(const LoopVolume&) = delete;

    // Whether the running kernel mounts file systems of this kind.
    static bool Supported(Kind kind);
    // A volume holding a folder `folder` that cannot hold two names differing only in
    // case: a case-folding folder of an ext4 made with `-O casefold`, else a vfat
    // volume. Null, with the reason in `why`, where the kernel makes neither.
    static std::unique_ptr<LoopVolume> FoldingNames(const std::string& label, const std::string& folder, std::string* why);
    // A disk of `megabytes` partitioned by sfdisk from `layout`, the volume made on its
    // partition number `partition`.
    static std::unique_ptr<LoopVolume> OnPartition(const std::string& label, const std::string& layout, int partition,
                                                   int megabytes, Kind kind = Kind::Ext4);

    // The image file: the whole disk.
    std::filesystem::path Image() const { return mFolder / "image"; }
    // The loop device of a partitioned disk ("/dev/loop3"); its partitions are
    // "/dev/loop3p1"…; empty for a plain image.
    const std::string& Disk() const { return mDisk; }
    // Unmounts the volume and frees the loop device, keeping the image, so that a
    // machine can start from it.
    void Detach();

    const std::filesystem::path& MountPoint() const { return mMountPoint; }
    std::filesystem::path operator/(const std::string& relative) const { return mMountPoint / relative; }

private:
    LoopVolume() = default;
    void Make(const std::string& label, Kind kind, const std::vector<std::string>& mkfsOptions, const std::string& device);
    void Mount(const std::string& device, const std::string& options);

    std::filesystem::path mFolder;
    std::string mDisk;
    std::filesystem::path mMountPoint;
};

// The ways a volume stops taking what is written to it, each named for a test's
// messages: remounted read-only, and filled up to its last block.
struct UnwritableCase {
    const char* name;
    void (*spoil)(LoopVolume& volume);
};
extern const UnwritableCase kUnwritableCases[2];

} // namespace testsupport
