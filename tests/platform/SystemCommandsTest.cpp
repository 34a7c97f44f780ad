/*
 * Checks three process helpers against the cases shown. MapCommandLine turns `open` on a .app
 * package into the package's executable and `open` on anything else into xdg-open. It sends bless,
 * kextcache and hdiutil at their exact system paths to copies in the resource folder, and leaves
 * other commands alone. StartCommandLine starts a child that gets extra environment entries on top
 * of the inherited ones. CollectCommandLine reports whether a child succeeded, failed or still
 * runs.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/Resources.h"
#include "platform/SystemCommands.h"
#include "tests/support/TestSupport.h"

using testsupport::TempFolder;

namespace {

TEST(SystemCommands, OpenMapsOntoPackagesAndXdgOpen)
{
    TempFolder folder;
    std::filesystem::create_directories(folder / "Tool.app/Contents/MacOS");
    // The executable shares the package's base name ("Tool") under Contents/MacOS, which is where
    // the package cases map. Empty.app has that folder but no such file, so it falls back to
    // xdg-open.
    const std::string executable = folder.WriteFile("Tool.app/Contents/MacOS/Tool", "#!/bin/sh\n", 0755).string();
    std::filesystem::create_directories(folder / "Empty.app/Contents/MacOS");
    const std::string package = (folder / "Tool.app").string();
    const std::string empty = (folder / "Empty.app").string();
    const std::string resources = (folder / "Resources").string();
    // The resource folder is only named, never created, because MapCommandLine just joins it to
    // the tool name, e.g. resources + "/bless".
    SetResourceFolderForTesting(resources);

    struct Case {
        const char* name;
        std::vector<std::string> mac;
        std::vector<std::string> mapped;
    };
    const Case cases[] = {
        {"a document", {"/usr/bin/open", "/home/a/report.txt"}, {"xdg-open", "/home/a/report.txt"}},
        {"a package", {"/usr/bin/open", package}, {executable}},
        {"a package named with a slash", {"/usr/bin/open", package + "/"}, {executable}},
        {"a package without its executable", {"/usr/bin/open", empty}, {"xdg-open", empty}},
        {"with a package", {"/usr/bin/open", "-a", package, "/tmp/x"}, {executable, "/tmp/x"}},
        {"-a on another command", {"/usr/bin/editor", "-a", "/bin/ed", "/tmp/x"}, {"/usr/bin/editor", "-a", "/bin/ed", "/tmp/x"}},
        {"-a with a program", {"/usr/bin/open", "-a", "/bin/ed", "/tmp/x"}, {"/bin/ed", "/tmp/x"}},
        {"another command", {"/sbin/reboot"}, {"/sbin/reboot"}},
        {"bless", {"/usr/sbin/bless", "-folder", "//System"}, {resources + "/bless", "-folder", "//System"}},
        {"kextcache", {"/usr/sbin/kextcache", "-K", "/k"}, {resources + "/kextcache", "-K", "/k"}},
        {"hdiutil", {"/usr/bin/hdiutil", "burn", "/x.dmg"}, {resources + "/hdiutil", "burn", "/x.dmg"}},
        {"a bless elsewhere", {"/usr/local/sbin/bless"}, {"/usr/local/sbin/bless"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE above labels a failure with the case's name, because one loop runs every
        // case.
        EXPECT_EQ(MapCommandLine(c.mac), c.mapped);
    }
    // Resets the resource folder so that later tests don't map onto this test's temporary path.
    SetResourceFolderForTesting("");
}

TEST(SystemCommands, StartedChildGetsItsOwnEnvironmentAndFailsWithStatusOne)
{
    TempFolder folder;
    const auto script = folder.WriteFile("env.sh", "#!/bin/sh\nprintf '%s|%s' \"$TMPDIR\" \"$HOME\" > \"$1\"\n", 0755);
    const std::string home = getenv("HOME") ? getenv("HOME") : "";
    // Only TMPDIR is overridden while HOME is inherited, so the script writes "/elsewhere|"
    // followed by the parent's HOME.
    const pid_t child = StartCommandLine({script.string(), (folder / "out").string()}, {"TMPDIR=/elsewhere"});
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(testsupport::ReadFile(folder / "out"), "/elsewhere|" + home);

    const pid_t missing = StartCommandLine({(folder / "no-such-program").string()});
    ASSERT_EQ(waitpid(missing, &status, 0), missing);
    // A child still exists for a program that is missing, so the failure shows up as the child's
    // exit status 1 and not as a missing pid.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
}

TEST(SystemCommands, ACollectedChildSaysHowItEnded)
{
    EXPECT_EQ(CollectCommandLine(StartCommandLine({"/bin/true"}), true), CommandEnd::succeeded);
    EXPECT_EQ(CollectCommandLine(StartCommandLine({"/bin/false"}), true), CommandEnd::failed);
    EXPECT_EQ(CollectCommandLine(-1, false), CommandEnd::failed) << "no child was made";
    // A running child is left running without waiting; killed, it failed.
    const pid_t running = StartCommandLine({"/bin/sleep", "600"});
    // Passing false asks not to wait, so the sleeping child is reported as running and stays
    // uncollected until the waiting call below.
    EXPECT_EQ(CollectCommandLine(running, false), CommandEnd::running);
    kill(running, SIGKILL);
    EXPECT_EQ(CollectCommandLine(running, true), CommandEnd::failed);
}

} // namespace
