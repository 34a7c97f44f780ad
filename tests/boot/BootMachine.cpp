/*
 * Builds the Debian tar file with the project's script, unpacks it onto a mounted volume and boots
 * a disk image under QEMU until the marker appears. StartsToMarker holds a Machine for as long as
 * it waits: the constructor spawns QEMU, which writes its serial console to a file, the wait reads
 * that file as it grows, and the destructor kills and reaps QEMU before the file is removed.
 */
#include "tests/boot/BootMachine.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "tests/support/TestSupport.h"

extern char** environ;

namespace boottest {

namespace {

namespace fs = std::filesystem;

constexpr const char* kMarker = "VARNO-BOOT-MARKER";
// A boot under TCG on a busy machine; the marker comes long before.
constexpr auto kBootDeadline = std::chrono::minutes(6);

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
        // posix_spawnp looks QEMU up on PATH. If QEMU cannot start, mPid stays -1, so Running
        // reports false at once and the destructor has nothing to kill.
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

    // waitpid with WNOHANG returns 0 only while the child lives; once QEMU has exited, it is
    // reaped here.
    bool Running() const { return mPid > 0 && waitpid(mPid, nullptr, WNOHANG) == 0; }

private:
    pid_t mPid = -1;
};

} // namespace

std::string DebianSystem(std::string* why)
{
    const testsupport::ProcessResult made = testsupport::RunProcess({"sh", BOOT_SYSTEM_SCRIPT});
    *why = made.output;
    if (made.exitStatus != 0)
        return {};
    // The script's last line names the tar file.
    std::string system = made.output.substr(made.output.rfind('\n', made.output.size() - 2) + 1);
    while (!system.empty() && system.back() == '\n')
        system.pop_back();
    return system;
}

::testing::AssertionResult UnpackDebian(const std::string& system, const fs::path& root)
{
    const testsupport::ProcessResult unpacked =
        testsupport::RunProcess({"tar", "-C", root.string(), "--numeric-owner", "-xf", system});
    if (unpacked.exitStatus != 0)
        return ::testing::AssertionFailure() << "the Debian system could not be unpacked: " << unpacked.output;
    if (!(std::ofstream(root / "etc/default/grub") << "GRUB_CMDLINE_LINUX=\"console=ttyS0 no_timer_check panic=-1\"\n"))
        return ::testing::AssertionFailure() << "the kernel options could not be written";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult StartsToMarker(const fs::path& disk, const std::vector<std::string>& firmware)
{
    const fs::path console = disk.string() + ".console";
    std::string seen;
    bool started = false;
    {
        Machine machine(disk, console, firmware);
        std::ifstream in;
        started = testsupport::WaitUntil(
            [&] {
                // QEMU may not have made the console file yet, so the file is opened on the first
                // call that finds it. clear() lifts the end-of-file state so each call reads what
                // was added since.
                if (!in.is_open())
                    in.open(console);
                in.clear();
                seen.append(std::istreambuf_iterator<char>(in), {});
                return seen.find(kMarker) != std::string::npos || !machine.Running();
            },
            kBootDeadline);
    }
    fs::remove(console);
    // WaitUntil also succeeds when QEMU has ended, so the marker is checked again here.
    if (started && seen.find(kMarker) != std::string::npos)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << disk << " did not start; its console ended with:\n"
                                         << seen.substr(seen.size() > 3000 ? seen.size() - 3000 : 0);
}

} // namespace boottest
