// A clone that starts the machine: a small Debian on a partitioned disk, cloned by
// `varno-cli clone --bless` onto a blank disk, starts QEMU with only that disk
// attached, up to the unit that prints a marker on the serial console once the
// copy's fstab is mounted.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "tests/boot/BootMachine.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "tools/UBlockDevices.h"

namespace {

namespace fs = std::filesystem;
using testsupport::LoopVolume;

constexpr const char* kOvmf = "/usr/share/ovmf/OVMF.fd";
constexpr int kDiskMegabytes = 900;

std::string Label(const char* kind)
{
    return std::string(kind) + std::to_string(getpid());
}

class BootTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!testsupport::RunningAsRoot())
            return;
        sSystem = boottest::DebianSystem(&sWhy);
    }

    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "loop disks and QEMU need root";
        ASSERT_FALSE(sSystem.empty()) << "the Debian system could not be made:\n" << sWhy;
        mSource = LoopVolume::OnPartition(Label("BS"), "label: dos\nstart=2048, type=83, bootable\n", 1, kDiskMegabytes);
        ASSERT_TRUE(boottest::UnpackDebian(sSystem, mSource->MountPoint()));
        const std::string uuid = UBlockDevices::Identity(mSource->Disk() + "p1").uuid;
        std::ofstream(*mSource / "etc/fstab") << "UUID=" << uuid << " / ext4 errors=remount-ro 0 1\n";
    }

    // Clones the source onto `destination`, detaches it and starts a machine from it.
    void CloneAndStart(LoopVolume& destination, const std::vector<std::string>& firmware = {})
    {
        const testsupport::ProcessResult cloned = testsupport::RunProcess(
            {(testsupport::PackagePath() / "Contents/MacOS/varno-cli").string(), "clone", mSource->MountPoint().string(),
             destination.MountPoint().string(), "--bless", "--yes"});
        ASSERT_EQ(cloned.exitStatus, 0) << cloned.output;
        ASSERT_NE(cloned.output.find("the copy's volumes are now named in /etc/fstab"), std::string::npos) << cloned.output;
        const fs::path image = destination.Image();
        destination.Detach();
        mSource->Detach();

        EXPECT_TRUE(boottest::StartsToMarker(image, firmware));
    }

    static inline std::string sSystem;
    static inline std::string sWhy;
    std::unique_ptr<LoopVolume> mSource;
};

TEST_F(BootTest, CopyOnAPartitionStartsWithGrubForBios)
{
    auto destination = LoopVolume::OnPartition(Label("BG"), "label: dos\nstart=2048, type=83\n", 1, kDiskMegabytes);
    CloneAndStart(*destination);
}

TEST_F(BootTest, CopyOnADiskWithoutPartitionsStartsWithExtlinux)
{
    LoopVolume destination(Label("BX"), LoopVolume::Kind::Ext4, kDiskMegabytes);
    CloneAndStart(destination);
}

TEST_F(BootTest, CopyBesideAnEfiSystemPartitionStartsWithGrubForUefi)
{
    if (!fs::exists(kOvmf))
        GTEST_SKIP() << "no UEFI firmware for QEMU (package ovmf)";
    auto destination = LoopVolume::OnPartition(
        Label("BU"),
        "label: gpt\nstart=2048, size=64MiB, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B\n"
        "type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\n",
        2, kDiskMegabytes);
    const testsupport::ProcessResult formatted = testsupport::RunProcess({"mkfs.vfat", destination->Disk() + "p1"});
    ASSERT_EQ(formatted.exitStatus, 0) << formatted.output;
    // The source's own EFI system partition, gone from the machine the copy starts:
    // the copy mounts its disk's one instead, else it would not reach the marker.
    std::ofstream(*mSource / "etc/fstab", std::ios::app) << "UUID=0123-ABCD /boot/efi vfat umask=0077 0 1\n";
    CloneAndStart(*destination, {"-bios", kOvmf});
}

} // namespace
