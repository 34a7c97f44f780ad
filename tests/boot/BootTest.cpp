// A clone that starts the machine: a small Debian on a partitioned disk, cloned by
// `varno-cli clone --bless` onto a blank disk, starts QEMU with only that disk
// attached, up to the unit that prints a marker on the serial console once the
// copy's fstab is mounted. QEMU runs under TCG: KVM is not usable on every machine
// that runs these tests, even where /dev/kvm exists.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "tools/UBlockDevices.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using testsupport::LoopVolume;

constexpr const char* kMarker = "VARNO-BOOT-MARKER";
constexpr const char* kOvmf = "/usr/share/ovmf/OVMF.fd";
constexpr int kDiskMegabytes = 900;
// A boot under TCG on a busy machine; the marker comes long before.
constexpr auto kBootDeadline = std::chrono::minutes(6);

std::string Label(const char* kind)
{
    return std::string(kind) + std::to_string(getpid());
}

// QEMU for as long as the object lives, its serial console written to a file.
class Machine {
public:
    Machine(const fs::path& disk, const fs::path& console, const std::vector<std::string>& firmware)
    {
        std::vector<std::string> arguments = {"qemu-system-x86_64", "-accel", "tcg", "-cpu", "max", "-m", "1024",
                                              "-nographic", "-monitor", "none", "-no-reboot",
                                              "-drive", "file=" + disk.string() + ",format=raw,if=virtio",
                                              "-serial", "file:" + console.string()};
        arguments.insert(arguments.end(), firmware.begin(), firmware.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&mPid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            mPid = -1;
    }
    ~Machine()
    {
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    bool Running() const { return mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0; }

private:
    pid_t mPid = -1;
};

class BootTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!testsupport::RunningAsRoot())
            return;
        // Made once by the project's script, then kept between runs.
        const testsupport::ProcessResult made = testsupport::RunProcess({"sh", BOOT_SYSTEM_SCRIPT});
        sSystem = made.exitStatus == 0 ? made.output.substr(made.output.rfind('\n', made.output.size() - 2) + 1) : "";
        while (!sSystem.empty() && sSystem.back() == '\n')
            sSystem.pop_back();
        sWhy = made.output;
    }

    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "loop disks and QEMU need root";
        ASSERT_FALSE(sSystem.empty()) << "the Debian system could not be made:\n" << sWhy;
        mSource = LoopVolume::OnPartition(Label("BS"), "label: dos\nstart=2048, type=83, bootable\n", 1, kDiskMegabytes);
        const testsupport::ProcessResult unpacked =
            testsupport::RunProcess({"tar", "-C", mSource->MountPoint().string(), "--numeric-owner", "-xf", sSystem});
        ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.output;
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

        const fs::path console = image.parent_path() / "console.log";
        Machine machine(image, console, firmware);
        std::ifstream in;
        std::string seen;
        const bool started = testsupport::WaitUntil(
            [&] {
                if (!in.is_open())
                    in.open(console);
                in.clear();
                seen.append(std::istreambuf_iterator<char>(in), {});
                return seen.find(kMarker) != std::string::npos || !machine.Running();
            },
            kBootDeadline);
        EXPECT_TRUE(started && seen.find(kMarker) != std::string::npos)
            << "the copy did not start; its console ended with:\n"
            << seen.substr(seen.size() > 3000 ? seen.size() - 3000 : 0);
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
