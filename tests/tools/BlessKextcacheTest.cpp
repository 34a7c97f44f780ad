// Our bless and kextcache programs, run from the package as the platform runs them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "tools/BlessRecord.h"
#include "tools/UBlockDevices.h"
#include "tools/UNextStart.h"

namespace {

namespace fs = std::filesystem;

// Path of a named program inside the package's Contents/Resources folder, where the tests run it
// from.
std::string Tool(const char* name)
{
    return (testsupport::PackagePath() / "Contents/Resources" / name).string();
}

// What makes a volume hold a Linux system: its release, a kernel, and an fstab
// whose root is a volume this machine does not have.
constexpr const char* kForeignFstab = "UUID=0a1b2c3d-0000-4000-8000-00000000000a / ext4 errors=remount-ro 0 1\n";

// Lays out, under root, the pieces named above: os-release, one 6.1.0-test kernel and initrd in
// boot, and the foreign fstab. The folders are made first because ofstream does not create them.
void WriteLinuxSystem(const fs::path& root)
{
    fs::create_directories(root / "boot");
    fs::create_directories(root / "etc");
    std::ofstream(root / "etc/os-release") << "PRETTY_NAME=\"Test Linux\"\n";
    std::ofstream(root / "boot/vmlinuz-6.1.0-test") << "kernel";
    std::ofstream(root / "boot/initrd.img-6.1.0-test") << "initrd";
    std::ofstream(root / "etc/fstab") << kForeignFstab;
}

// Runs bless -folder on the volume's CoreServices folder. It stores the whole result so callers
// can check the exit status, and returns the output for the message checks.
std::string BlessFolder(const fs::path& volume, testsupport::ProcessResult* result)
{
    *result = testsupport::RunProcess({Tool("bless"), "-folder", (volume / "System/Library/CoreServices").string()});
    return result->output;
}

TEST(BlessTest, RecordsTheFolderAndLabelOnTheVolume)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "loop volumes need root";
    // Volume names carry the process ID so that parallel or leftover runs do not clash.
    testsupport::LoopVolume volume("VB" + std::to_string(getpid()));
    const std::string folder = volume.MountPoint().string() + "/System/Library/CoreServices";

    // The two calls work together: -folder records the folder, and a later -mount with -label adds
    // the label to the same volume's record. The record stores the folder relative to the mount
    // point, not with the mount point in front.
    EXPECT_EQ(testsupport::RunProcess({Tool("bless"), "-folder", folder}).exitStatus, 0);
    EXPECT_EQ(testsupport::RunProcess({Tool("bless"), "-mount", folder, "-label", "My Disc"}).exitStatus, 0);
    const auto record = BlessRecord::Read(volume.MountPoint().string());
    EXPECT_EQ(record.at("folder"), "/System/Library/CoreServices");
    EXPECT_EQ(record.at("label"), "My Disc");
    // The label also reaches the file system itself, as read back from the block device behind the
    // mount.
    const std::string device = UBlockDevices::MountedDevice(volume.MountPoint().string());
    EXPECT_EQ(UBlockDevices::Identity(device).label, "My Disc");
}

TEST(BlessTest, AVolumeWithoutALinuxSystemIsLeftAsItWasAndToldWhy)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "loop volumes need root";
    testsupport::LoopVolume volume("VN" + std::to_string(getpid()));
    testsupport::ProcessResult result;
    // An empty volume is not an error: bless says why, exits 0 and creates no boot folder.
    EXPECT_NE(BlessFolder(volume.MountPoint(), &result).find("holds no Linux system"), std::string::npos) << result.output;
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_FALSE(fs::exists(volume / "boot"));
}

TEST(BlessTest, ASystemWithoutItsKernelFailsAndSaysWhy)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "loop volumes need root";
    // The copy of a system whose /boot was a volume of its own.
    testsupport::LoopVolume volume("VK" + std::to_string(getpid()));
    WriteLinuxSystem(volume.MountPoint());
    // Removing boot leaves the release and fstab but no kernel. bless then fails with status 2 and
    // leaves the fstab with its original text.
    fs::remove_all(volume / "boot");
    testsupport::ProcessResult result;
    EXPECT_NE(BlessFolder(volume.MountPoint(), &result).find("without a kernel"), std::string::npos) << result.output;
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(testsupport::ReadFile(volume / "etc/fstab"), kForeignFstab);
}

TEST(BlessTest, RefusesTheDiskOfTheRunningSystem)
{
    // Skipped unless / is mounted from a block device, since the refusal is tested against the
    // running system's own disk.
    if (!testsupport::RunningAsRoot() || UBlockDevices::MountedDevice("/").empty())
        GTEST_SKIP() << "needs root and a running system on a disk";
    // Whatever the root volume's record holds before, it must read the same after the refused
    // call.
    const std::string recordBefore = testsupport::ReadFile(fs::path("/") / BlessRecord::kVolumeRecordName);
    testsupport::ProcessResult result;
    EXPECT_NE(BlessFolder("/", &result).find("a disk of the running system: nothing written"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(testsupport::ReadFile(fs::path("/") / BlessRecord::kVolumeRecordName), recordBefore);
}

// A partition that starts in the second sector leaves GRUB no room before it.
TEST(BlessTest, ADiskWithoutRoomForTheBootLoaderKeepsTheCopyAsItWas)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "loop volumes need root";
    auto volume = testsupport::LoopVolume::OnPartition("VR" + std::to_string(getpid()), "label: dos\nstart=2, type=83\n", 1, 32);
    WriteLinuxSystem(volume->MountPoint());
    testsupport::ProcessResult result;
    EXPECT_NE(BlessFolder(volume->MountPoint(), &result).find("no room for the boot loader"), std::string::npos)
        << result.output;
    EXPECT_EQ(result.exitStatus, 2);
    // Nothing of the copy changes: the fstab keeps its text, and neither a fstab.varno-orig
    // backup, a grub.cfg nor a bless record appears.
    EXPECT_EQ(testsupport::ReadFile(*volume / "etc/fstab"), kForeignFstab);
    EXPECT_FALSE(fs::exists(*volume / "etc/fstab.varno-orig"));
    EXPECT_FALSE(fs::exists(*volume / "boot/grub/grub.cfg"));
    EXPECT_FALSE(fs::exists(*volume / BlessRecord::kVolumeRecordName));
}

TEST(BlessTest, SetBootSaysSoWhenTheMachineCanBeToldNeitherWay)
{
    // Skipped where UEFI or GRUB could really be changed, so the call below can only report that
    // neither way exists and exit 2.
    if (fs::exists("/sys/firmware/efi") || fs::exists("/boot/grub/grub.cfg"))
        GTEST_SKIP() << "this machine starts through UEFI or GRUB, whose next start the test must not change";
    const testsupport::ProcessResult result = testsupport::RunProcess({Tool("bless"), "-mount", "/", "-setBoot"});
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_NE(result.output.find("cannot be told to start from / next"), std::string::npos) << result.output;
}

TEST(BlessTest, UnknownCommandLinesChangeNothing)
{
    // Each command line is incomplete or unknown, and bless must exit 1 for every one. The
    // argument count streamed on failure tells which case failed.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"-folder"}, {"-mount", "/x", "-label"}, {"-unbless", "/x"}}) {
        std::vector<std::string> argv = {Tool("bless")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(testsupport::RunProcess(argv).exitStatus, 1) << arguments.size();
    }
}

TEST(BlessTest, MountPointOfAMissingFolderIsThatOfItsNearestAncestor)
{
    // A doubled leading slash still resolves to /. A path that does not exist under /proc takes
    // the mount point of /proc, its nearest existing ancestor.
    EXPECT_EQ(BlessRecord::MountPointOf("//System/Library/CoreServices"), "/");
    EXPECT_EQ(BlessRecord::MountPointOf("/proc/self/nothing/here"), "/proc");
}

// The running system's GRUB, played by a folder of the test's: the copy's newest
// kernel in custom.cfg, once however often it is asked, and next_entry naming it.
TEST(NextStartTest, ThroughGrubAddsTheCopyOnceAndNamesItForTheNextStart)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "loop volumes need root";
    testsupport::LoopVolume volume("VG" + std::to_string(getpid()));
    WriteLinuxSystem(volume.MountPoint());
    // A second, newer kernel beside 6.1.0-test. The entry written below must name 6.10.0-test.
    std::ofstream(volume / "boot/vmlinuz-6.10.0-test") << "newer kernel";
    testsupport::TempFolder grub;
    grub.WriteFile("grub.cfg", "menuentry 'Debian' {\n}\n");
    // A grub.cfg that never sources custom.cfg is refused with a message, since an entry written
    // there would never be read.
    EXPECT_EQ(UNextStart::ThroughGrub(grub.Path(), volume.MountPoint()), "the running system's GRUB reads no custom.cfg");

    grub.WriteFile("grub.cfg", "if [ -f ${config_directory}/custom.cfg ]; then source ${config_directory}/custom.cfg; fi\n");
    grub.WriteFile("custom.cfg", "menuentry 'Mine' {\n}\n");
    // Two calls in a row both succeed and leave only one marked block, so a repeated call does not
    // add a second entry.
    ASSERT_EQ(UNextStart::ThroughGrub(grub.Path(), volume.MountPoint()), "");
    ASSERT_EQ(UNextStart::ThroughGrub(grub.Path(), volume.MountPoint()), "");
    const std::string uuid = UBlockDevices::Identity(UBlockDevices::MountedDevice(volume.MountPoint().string())).uuid;
    // The earlier custom.cfg text stays first. The block between the bless markers then finds the
    // copy by its file system UUID and starts its newest kernel with that root, read-only.
    EXPECT_EQ(testsupport::ReadFile(grub / "custom.cfg"),
              "menuentry 'Mine' {\n}\n### bless: the next start\n"
              "menuentry 'Test Linux, 6.10.0-test' --id varno-next-start {\n"
              "\tsearch --no-floppy --fs-uuid --set=root " + uuid + "\n"
              "\tlinux /boot/vmlinuz-6.10.0-test root=UUID=" + uuid + " ro\n}\n### end of bless: the next start\n");
    // grub-editenv reads the grubenv in the test's GRUB folder, where next_entry must name the
    // entry's id.
    EXPECT_NE(testsupport::RunProcess({"grub-editenv", (grub / "grubenv").string(), "list"}).output.find(
                  "next_entry=varno-next-start"),
              std::string::npos);
}

// kextcache runs depmod for each kernel of the volume: a stand-in on the PATH records it.
TEST(KextcacheTest, RebuildsTheModuleFilesOfEachKernel)
{
    testsupport::TempFolder volume;
    testsupport::TempFolder bin;
    bin.WriteFile("depmod", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" + (bin / "depmod.log").string() + "\"\n", 0755);
    std::filesystem::create_directories(volume / "lib/modules/6.1.0-test");
    const std::string root = volume.Path().string();
    const std::vector<std::string> command = {
        "/usr/bin/env", "PATH=" + bin.Path().string() + ":/usr/bin:/bin", Tool("kextcache"), "-K", root + "/mach_kernel",
        "-L", "-N", "-S", "-m", root + "/System/Library/Extensions.mkext", root + "/System/Library/Extensions"};
    EXPECT_EQ(testsupport::RunProcess(command).exitStatus, 0);
    // One kernel folder under lib/modules yields one depmod call: -b, then the volume root, then
    // the kernel version.
    EXPECT_EQ(testsupport::ReadFile(bin / "depmod.log"), "-b\n" + root + "\n6.1.0-test\n");
}

TEST(KextcacheTest, VolumeWithoutModulesNeedsNothingAndBadLinesAreRefused)
{
    testsupport::TempFolder volume;
    const std::string root = volume.Path().string();
    // Without lib/modules there is nothing to rebuild, and kextcache exits 0.
    EXPECT_EQ(testsupport::RunProcess({Tool("kextcache"), "-K", root + "/mach_kernel", "-m", root + "/x.mkext",
                                       root + "/Extensions"})
                  .exitStatus,
              0);
    // Both lines below are refused with status 1. The first gives root/kernel with relative -m and
    // folder arguments, and the second stops after -K.
    EXPECT_EQ(testsupport::RunProcess({Tool("kextcache"), "-K", root + "/kernel", "-m", "x", "y"}).exitStatus, 1);
    EXPECT_EQ(testsupport::RunProcess({Tool("kextcache"), "-K", root + "/mach_kernel"}).exitStatus, 1);
}

} // namespace
