/*
 * Loads the authorization bundle's executable once per suite with dlopen, finds its exported ToolX
 * and calls it in-process with a tool path and a RootRequest. ToolX answers the user selector
 * itself. For the other selectors, the tests show it starting the named tool with an empty
 * environment and no arguments, writing the request to the tool's input and returning the tool's
 * exit status. Spy stands in for the tool to record what it receives, and ToolCopy makes copies of
 * the real tool with a chosen owner and mode for the checks that need root.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "tests/tools/RootRequestHelpers.h"

using namespace testsupport;

namespace {

using ToolXFunction = SInt32 (*)(const char*, RootRequest*);

class AuthorizationBundleTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::string executable = (AuthorizationBundlePath() / "Contents/MacOS/AuthorizationBundle").string();
        sBundle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
        // A failed ASSERT only leaves SetUpTestSuite, so sToolX stays null when loading fails.
        // SetUp then fails each test instead of letting it call through a null pointer.
        ASSERT_NE(sBundle, nullptr) << dlerror();
        sToolX = reinterpret_cast<ToolXFunction>(dlsym(sBundle, "ToolX"));
    }

    static void TearDownTestSuite()
    {
        if (sBundle)
            dlclose(sBundle);
    }

    void SetUp() override { ASSERT_NE(sToolX, nullptr) << "the bundle exports no ToolX"; }

    // A stand-in tool that records how it was started and what it read, then exits with 7.
    std::string Spy()
    {
        const std::string folder = mFolder.Path().string();
        // The script writes /proc/$$/environ, its argument count, $0 and its whole standard input
        // into the temporary folder. It exits 7, so a returned 7 proves that ToolX passes the exit
        // status back.
        return mFolder.WriteFile("spy",
                                 "#!/bin/sh\n"
                                 "/bin/cat /proc/$$/environ > " + folder + "/environ\n"
                                 "printf '%s\\n' \"$#\" \"$0\" > " + folder + "/arguments\n"
                                 "/bin/cat > " + folder + "/request\n"
                                 "exit 7\n",
                                 0755);
    }

    // Each call copies the real tool over the same path, so one test can try several owners and
    // modes in turn. chmod comes after chown because changing a file's owner can clear its set-uid
    // bit.
    std::string ToolCopy(mode_t mode, uid_t uid = 0)
    {
        const std::string path = (mFolder / "RootActionTool").string();
        std::filesystem::copy_file(RootActionToolPath(), path, std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(chown(path.c_str(), uid, 0), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    static void* sBundle;
    static ToolXFunction sToolX;
    TempFolder mFolder;
};

void* AuthorizationBundleTest::sBundle = nullptr;
ToolXFunction AuthorizationBundleTest::sToolX = nullptr;

TEST_F(AuthorizationBundleTest, UserAnswersWithoutStartingTheTool)
{
    const std::string spy = Spy();
    RootRequest request = MakeRequest(kRootSelectorUser);
    request.action.uid = 12345;
    EXPECT_EQ(sToolX(spy.c_str(), &request), kRootDone);
    // ToolX overwrites the caller's uid with its own effective user ID and never runs the spy, so
    // no arguments file appears.
    EXPECT_EQ(request.action.uid, geteuid());
    EXPECT_FALSE(std::filesystem::exists(mFolder / "arguments"));
}

TEST_F(AuthorizationBundleTest, ToolRunsWithTheRequestAloneAndAnEmptyEnvironment)
{
    const std::string spy = Spy();
    RootRequest request = MakeRequest(kRootSelectorClearSetuid, "/some/file", {999, 2, 3, 4});
    EXPECT_EQ(sToolX(spy.c_str(), &request), 7);

    // An empty environ file means the spy had no environment variables. "0\n" plus the spy's path
    // means it got no arguments and its $0 was the tool path.
    EXPECT_EQ(ReadFile(mFolder / "environ"), "");
    EXPECT_EQ(ReadFile(mFolder / "arguments"), "0\n" + spy + "\n");
    const std::string received = ReadFile(mFolder / "request");
    // The tool's input must be exactly one encoded request, no more and no less, before it is
    // copied into the fixed-size buffer.
    ASSERT_EQ(received.size(), kRootRequestSize);
    RootRequestBytes bytes;
    std::copy(received.begin(), received.end(), bytes.begin());
    const RootRequest arrived = DecodeRootRequest(bytes);
    // "clea" arrives with the caller's effective user ID; the rest is passed on unread.
    EXPECT_EQ(arrived.selector, kRootSelectorClearSetuid);
    EXPECT_EQ(arrived.action.uid, geteuid());
    EXPECT_EQ(arrived.action.gid, 2u);
    EXPECT_STREQ(arrived.path, "/some/file");
    // The uid is also rewritten in the caller's own request structure.
    EXPECT_EQ(request.action.uid, geteuid());
}

TEST_F(AuthorizationBundleTest, ToolExitStatusIsTheResult)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "the tool serves root";
    const std::string file = mFolder.WriteFile("file", "x", 0600);
    RootRequest unknown = MakeRequest(MakeOSType("what"), file);
    // For a selector the tool does not know, the real tool's status comes back unchanged.
    EXPECT_EQ(sToolX(RootActionToolPath().c_str(), &unknown), kRootUnknownSelector);

    RootRequest open = MakeRequest(kRootSelectorOpenAccess, file);
    EXPECT_EQ(sToolX(RootActionToolPath().c_str(), &open), kRootDone);
    EXPECT_EQ(ModeOf(file), 0666u);

    const std::string refusing = mFolder.WriteFile("immutable", "x", 0600);
    // The immutable flag makes chmod fail even for root, so kRootCannotChange must come back with
    // the mode left at 0600.
    const StImmutable flag(refusing);
    ASSERT_TRUE(flag.mSet) << "no immutable flag on the file system of " << refusing;
    RootRequest refused = MakeRequest(kRootSelectorOpenAccess, refusing);
    EXPECT_EQ(sToolX(RootActionToolPath().c_str(), &refused), kRootCannotChange);
    EXPECT_EQ(ModeOf(refusing), 0600u);

    RootRequest any = MakeRequest(kRootSelectorOpenAccess, file);
    // A tool that does not exist cannot be started, so ToolX reports kRootExecFailed rather than
    // any tool status.
    EXPECT_EQ(sToolX((mFolder / "missing-tool").c_str(), &any), kRootExecFailed);
}

TEST_F(AuthorizationBundleTest, CheckTellsWhetherTheToolIsPrivileged)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "needs root to own the tool";
    struct Case {
        const char* name;
        mode_t mode;
        uid_t uid;
        SInt32 result;
    };
    const Case cases[] = {
        {"root-owned and set-uid", 04755, 0, kRootDone},
        {"root-owned without set-uid", 0755, 0, kRootNotRoot},
        {"set-uid but owned by another user", 04755, kNobody, kRootNotRoot},
    };
    // Only the root-owned, set-uid copy passes the check. Without set-uid, or with another owner,
    // the result is kRootNotRoot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string tool = ToolCopy(c.mode, c.uid);
        RootRequest request = MakeRequest(kRootSelectorCheck);
        EXPECT_EQ(sToolX(tool.c_str(), &request), c.result);
    }

    RootRequest request = MakeRequest(kRootSelectorCheck);
    EXPECT_EQ(sToolX((mFolder / "missing").c_str(), &request), kRootCannotOpen);

    const std::string tool = ToolCopy(04755);
    // An exclusive flock held by the test makes the check fail with kRootCannotOpen, the same
    // result as a missing tool.
    const int held = open(tool.c_str(), O_RDONLY);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(sToolX(tool.c_str(), &request), kRootCannotOpen);
    close(held);
}

TEST_F(AuthorizationBundleTest, RegisterRepairsTheToolAsRoot)
{
    if (!RunningAsRoot())
        GTEST_SKIP() << "root is granted without a dialog";
    const std::string tool = ToolCopy(0755, kNobody);
    RootRequest request = MakeRequest(kRootSelectorRegister);
    // The repair happens after ToolX returns, so the test polls with WaitUntil until the copy is
    // root-owned with mode 04755, and prints the mode in octal if it never gets there.
    EXPECT_EQ(sToolX(tool.c_str(), &request), kRootDone);
    // The bundle returns once the tool is started; the repair follows.
    EXPECT_TRUE(WaitUntil([&] { return StatOf(tool).st_uid == 0 && ModeOf(tool) == 04755; }))
        << std::oct << ModeOf(tool);
}

} // namespace
