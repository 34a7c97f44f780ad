/*
 * Tests the launcher as built programs. LauncherCommands runs launcher_probe inside a private
 * mount namespace in which recording scripts replace reboot, halt and bless; it then checks the
 * probe's exit status and the one command line that was logged. ZVLauncherWithoutDisplay starts
 * the packaged executable with the display variables removed or pointing nowhere, and expects a
 * message and status 1. The last test checks the packaged launcher under the disc's extra folder
 * and its copy of bless.
 */
#include <gtest/gtest.h>

#include "launcher/ApplicationPackage.h"
#include "launcher/StartupController.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace {

using namespace launchertest;

// The recorders stand in for the system's commands in a mount namespace of the test's
// own: a folder of them is bound over /usr/sbin (and /sbin where it is no link to it),
// and the probe starts only once each command is seen to be its recorder.
class LauncherCommandsTest : public ::testing::Test {
protected:
    // Root is checked first because unshare --mount and bind mounts fail without it; the test is
    // then skipped rather than failed.
    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "mount namespaces need root";
        fs::create_directories(mFolder / "sbin");
        fs::create_directories(mFolder / "Applications");
        // Each recorder appends the path it was run as ($0) and its arguments to commands.log, so
        // the log shows both which path was called and how. Mode 0755 lets it run.
        for (const char* command : {"reboot", "halt", "bless"})
            WriteFile(mFolder / "sbin" / command, "#!/bin/sh\necho \"$0\" \"$@\" >> '" + Log().string() + "'\n", 0755);
    }

    fs::path Log() const { return mFolder / "commands.log"; }

    // Inside the script the fixture folder is $1, the probe is $2 and the action is $3. set -e
    // ends the script at any failing mount or cmp, before the probe starts, so a recorder that is
    // not in place gives a nonzero status instead of a real reboot. /sbin is bound only when it is
    // not a link, since a link to /usr/sbin already sees the first mount.
    testsupport::ProcessResult RunProbe(const std::string& action)
    {
        const std::string script = "set -e\n"
                                   "mount --bind \"$1/sbin\" /usr/sbin\n"
                                   "[ -L /sbin ] || mount --bind \"$1/sbin\" /sbin\n"
                                   "for c in reboot halt; do cmp -s \"$1/sbin/$c\" /sbin/$c; done\n"
                                   "cmp -s \"$1/sbin/bless\" /usr/sbin/bless\n"
                                   "exec \"$2\" \"$3\" \"$1/Applications/\"\n";
        // The "sh" after the script fills $0 of sh -c, which is what makes the folder $1.
        return testsupport::RunProcess({"unshare", "--mount", "--propagation", "private", "sh", "-c", script, "sh",
                                        mFolder.Path().string(), LAUNCHER_PROBE, action});
    }

    testsupport::TempFolder mFolder;
};

// The action passed to the probe, the exact line the log must hold, and the status the probe must
// end with.
struct CommandCase {
    const char* action;
    const char* recorded;
    int exitStatus;
};

class LauncherCommands : public LauncherCommandsTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(LauncherCommands, AConfirmedSheetRunsTheSystemsCommandAndEndsTheLauncher)
{
    const testsupport::ProcessResult result = RunProbe(GetParam().action);
    EXPECT_EQ(result.exitStatus, GetParam().exitStatus) << result.output;
    EXPECT_EQ(testsupport::ReadFile(Log()), std::string(GetParam().recorded) + "\n") << GetParam().action;
}

// quit logs /sbin/reboot just as restart does, because the confirmed quit sheet restarts the
// machine. startup logs bless with -mount / -setBoot for the startup volume, and 5 is the status
// the probe sets once the sheet closes. The name generator makes each test name end in its action.
INSTANTIATE_TEST_SUITE_P(Cases, LauncherCommands,
                         ::testing::Values(CommandCase{"restart", "/sbin/reboot", 0},
                                           CommandCase{"shutdown", "/sbin/halt", 1},
                                           CommandCase{"quit", "/sbin/reboot", 0},
                                           CommandCase{"startup", "/usr/sbin/bless -mount / -setBoot", 5}),
                         [](const auto& info) { return std::string(info.param.action); });

class ZVLauncherWithoutDisplay : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ZVLauncherWithoutDisplay, SaysSoAndEnds)
{
    // env -u removes the three variables. A case may then set one of them back to a display that
    // cannot be reached, which is put before the executable.
    std::vector<std::string> command = {"env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM"};
    command.insert(command.end(), GetParam().begin(), GetParam().end());
    command.push_back(ZVLAUNCHER_APP "/Contents/MacOS/ZVLauncher");
    const testsupport::ProcessResult result = testsupport::RunProcess(command);
    // Signal 0 means the program ended by itself rather than being killed. Status 1 and the
    // message must both be present.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.output.find("needs a graphical desktop session"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Cases, ZVLauncherWithoutDisplay,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"DISPLAY=:97"},
                                           std::vector<std::string>{"WAYLAND_DISPLAY=no-such-wayland-0"}));

TEST(ZVLauncherProgram, ItsPackageAndTheBlessItRunsLieInTheDiscsExtraFolder)
{
    const fs::path extra = testsupport::PackagePath() / "Contents/Resources/BootableCD Extra";
    const ApplicationPackage info(QString::fromStdString((extra / "Applications/ZVLauncher.app").string()));
    EXPECT_EQ(info.Name(), "ZVLauncher");
    EXPECT_TRUE(fs::is_regular_file(info.Executable().toStdString()));
    // The disc gets the folder's content at its root.
    const std::string bless = testsupport::ReadFile(testsupport::PackagePath() / "Contents/Resources/bless");
    ASSERT_FALSE(bless.empty());
    // kBless is an absolute path, so relative_path drops the leading slash and it can be joined
    // under the extra folder, whose content becomes the disc's root. The file must match
    // Resources/bless byte for byte, and that file must not be empty so two empty files cannot
    // pass.
    EXPECT_EQ(testsupport::ReadFile(extra / fs::path(StartupController::kBless).relative_path()), bless);
}

} // namespace
