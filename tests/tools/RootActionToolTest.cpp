/*
 * Runs the real root action tool as a child process and checks its exit status and the owner,
 * group and mode of test files afterwards. The tool is given either an encoded RootRequest on its
 * standard input or a file path and --self-repair on its command line. The fixture skips unless
 * the tests run as root, File makes files with a chosen owner and mode, and Send encodes a request
 * and passes any extra arguments. RootActionToolCallerTest runs a root-owned, set-uid copy as
 * nobody to check which callers are served.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/RootRequestHelpers.h"

using namespace testsupport;

namespace {

class RootActionToolTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!RunningAsRoot())
            GTEST_SKIP() << "the tool changes owners: needs root";
    }

    // A file of the test folder with the given owner and mode.
    std::string File(const std::string& name, mode_t mode, uid_t uid = 0, gid_t gid = 0)
    {
        // The file is written with mode 0600, then given its owner, then its mode, so a set-uid
        // mode set last is not cleared by the chown.
        const std::string path = mFolder.WriteFile(name, "content", 0600);
        EXPECT_EQ(chown(path.c_str(), uid, gid), 0);
        EXPECT_EQ(chmod(path.c_str(), mode), 0);
        return path;
    }

    ProcessResult Send(const RootRequest& request, const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> argv = {RootActionToolPath().string()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return RunProcess(argv, RequestBytes(request));
    }

    TempFolder mFolder;
};

TEST_F(RootActionToolTest, SelfRepairMakesTheFileRootOwnedAndSetuid)
{
    struct Case {
        mode_t before;
        mode_t after;
    };
    // Each mode becomes root-owned 0755 plus set-uid, keeping set-gid and sticky: 0644 gives
    // 04755, 02775 gives 06755, and 01777 gives 05755, losing group and others' write. The group,
    // 777, stays as it was.
    for (const Case c : {Case{0644, 04755}, Case{02775, 06755}, Case{01777, 05755}}) {
        SCOPED_TRACE(testing::Message() << std::oct << c.before);
        const std::string path = File("tool", c.before, 501, 777);
        const ProcessResult result = RunProcess({RootActionToolPath().string(), path, "--self-repair"});
        EXPECT_EQ(result.exitStatus, kRootDone) << result.output;
        // A successful self-repair prints nothing.
        EXPECT_EQ(result.output, "");
        const struct stat status = StatOf(path);
        EXPECT_EQ(status.st_uid, 0u);
        EXPECT_EQ(status.st_gid, 777u);
        EXPECT_EQ(status.st_mode & 07777, c.after);
    }
}

TEST_F(RootActionToolTest, ModeSelectorsComputeTheNewModeFromTheOld)
{
    struct Case {
        const char* name;
        OSType selector;
        RootAction action;
        mode_t before;
        mode_t after;
    };
    // Traces: a non-zero suid value such as 9 sets the bit and keeps set-gid and sticky (03700 to
    // 07700). clea drops only set-uid (06755 to 02755). acce adds read and write for all while
    // keeping execute and set-uid (04700 to 04766). setp with mask 0 changes nothing.
    const Case cases[] = {
        {"suid on", kRootSelectorSetuid, {0, 0, 1, 0}, 0755, 04755},
        {"suid off", kRootSelectorSetuid, {0, 0, 0, 0}, 04755, 0755},
        {"suid on keeps set-gid and sticky", kRootSelectorSetuid, {0, 0, 9, 0}, 03700, 07700},
        {"clea", kRootSelectorClearSetuid, {}, 06755, 02755},
        {"acce on 0600", kRootSelectorOpenAccess, {}, 0600, 0666},
        {"acce on 04700", kRootSelectorOpenAccess, {}, 04700, 04766},
        {"sfrp", kRootSelectorSelfRepair, {}, 02664, 06755},
        {"setp value", kRootSelectorSetPermissions, {0, 0, 0x20307, kRootMaskValue}, 07000, 07754},
        {"setp ignores bits outside the classes", kRootSelectorSetPermissions, {0, 0, SInt32(0xFFF8F8F8), kRootMaskValue}, 0777, 0},
        {"setp mask 0", kRootSelectorSetPermissions, {501, 502, 0x20307, 0}, 04750, 04750},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("file", c.before);
        const ProcessResult result = Send(MakeRequest(c.selector, path, c.action));
        EXPECT_EQ(result.exitStatus, kRootDone) << result.output;
        EXPECT_EQ(ModeOf(path), c.after) << std::oct << ModeOf(path);
        // None of these selectors changes the owner, which stays root.
        EXPECT_EQ(StatOf(path).st_uid, 0u);
    }
}

TEST_F(RootActionToolTest, SetPermissionsTakesOwnerAndGroupByMask)
{
    struct Case {
        SInt32 mask;
        uid_t uid;
        gid_t gid;
    };
    for (const Case c : {Case{kRootMaskUser, 501, 0}, Case{kRootMaskGroup, 0, 502},
                         Case{kRootMaskUser | kRootMaskGroup, 501, 502}}) {
        SCOPED_TRACE(c.mask);
        const std::string path = File("file", 0640);
        // Only the owner or group whose mask bit is set is taken from 501 and 502. Without
        // kRootMaskValue in the mask, the mode stays 0640.
        EXPECT_EQ(Send(MakeRequest(kRootSelectorSetPermissions, path, {501, 502, 0, c.mask})).exitStatus, kRootDone);
        EXPECT_EQ(StatOf(path).st_uid, c.uid);
        EXPECT_EQ(StatOf(path).st_gid, c.gid);
        EXPECT_EQ(ModeOf(path), 0640u);
    }
}

TEST_F(RootActionToolTest, CopyCarriesOwnerGroupAndModeToTheSecondFile)
{
    const std::string first = File("first", 04750, 501, 502);
    const std::string second = File("second", 0600);
    // Copy takes the owner and group from first and, with kRootMaskValue, a mode from the action
    // value, giving 04754. first keeps its own mode.
    EXPECT_EQ(Send(MakeRequest(kRootSelectorCopyPermissions, first, {0, 0, 0x20307, kRootMaskValue}, second)).exitStatus,
              kRootDone);
    EXPECT_EQ(StatOf(second).st_uid, 501u);
    EXPECT_EQ(StatOf(second).st_gid, 502u);
    EXPECT_EQ(ModeOf(second), 04754u);
    EXPECT_EQ(ModeOf(first), 04750u);

    const std::string untouchedMode = File("third", 0604);
    // With mask 0 the owner and group are still copied from first and the action's 7 and 8 go
    // unused, while the mode stays 0604.
    EXPECT_EQ(Send(MakeRequest(kRootSelectorCopyPermissions, first, {7, 8, 0777, 0}, untouchedMode)).exitStatus,
              kRootDone);
    EXPECT_EQ(StatOf(untouchedMode).st_uid, 501u);
    EXPECT_EQ(StatOf(untouchedMode).st_gid, 502u);
    EXPECT_EQ(ModeOf(untouchedMode), 0604u);
}

TEST_F(RootActionToolTest, RefusedRequestsTouchNothing)
{
    const std::string path = File("file", 0600);
    const std::string missing = (mFolder / "missing").string();
    struct Case {
        const char* name;
        RootRequest request;
        int status;
    };
    // Each case must leave the file at 0600 and missing uncreated. Copying a file onto itself,
    // onto an empty path or onto a missing file all count as unable to open.
    const Case cases[] = {
        {"unknown selector", MakeRequest(MakeOSType("zzzz"), path, {0, 0, 0777, kRootMaskValue}), kRootUnknownSelector},
        {"missing file", MakeRequest(kRootSelectorOpenAccess, missing), kRootCannotOpen},
        {"empty path", MakeRequest(kRootSelectorOpenAccess, ""), kRootCannotOpen},
        {"copy onto itself", MakeRequest(kRootSelectorCopyPermissions, path, {0, 0, 0777, kRootMaskValue}, path),
         kRootCannotOpen},
        {"copy onto nothing", MakeRequest(kRootSelectorCopyPermissions, path, {0, 0, 0777, kRootMaskValue}, ""),
         kRootCannotOpen},
        {"copy onto a missing file",
         MakeRequest(kRootSelectorCopyPermissions, path, {0, 0, 0777, kRootMaskValue}, missing), kRootCannotOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Send(c.request).exitStatus, c.status);
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_FALSE(std::filesystem::exists(missing));
    }

    RootRequest unterminated = MakeRequest(kRootSelectorOpenAccess);
    // A path buffer filled with 'a' and no terminating zero is refused with kRootCannotOpen.
    std::memset(unterminated.path, 'a', sizeof unterminated.path);
    EXPECT_EQ(Send(unterminated).exitStatus, kRootCannotOpen);
}

// Every selector that changes a file, on files whose file system refuses the change:
// an immutable file (EPERM, even for root) and a volume remounted read-only (EROFS).
TEST_F(RootActionToolTest, ARefusedChangeFailsWithItsReasonAndChangesNothing)
{
    // Loop volume that is remounted read-only for the second refusal.
    testsupport::LoopVolume volume("RA" + std::to_string(getpid()));
    const std::string other = File("other", 0640, 501, 502);
    struct Case {
        const char* name;
        OSType selector; // 0: the self-repair command line
        RootAction action;
        bool targetIsSecond;
    };
    const Case cases[] = {
        {"--self-repair", 0, {}, false},
        {"sfrp", kRootSelectorSelfRepair, {}, false},
        {"suid", kRootSelectorSetuid, {0, 0, 1, 0}, false},
        {"clea", kRootSelectorClearSetuid, {}, false},
        {"acce", kRootSelectorOpenAccess, {}, false},
        {"setp owner", kRootSelectorSetPermissions, {7, 8, 0, kRootMaskUser | kRootMaskGroup}, false},
        {"setp value", kRootSelectorSetPermissions, {0, 0, 0x20307, kRootMaskValue}, false},
        {"copy", kRootSelectorCopyPermissions, {0, 0, 0x20307, kRootMaskValue}, true},
    };
    struct Refusal {
        const char* name;
        const char* reason;
    };
    // Immutable files live in the test folder. Read-only files live on the loop volume, which is
    // remounted read-only once all its files are prepared.
    for (const Refusal refusal : {Refusal{"immutable", "Operation not permitted"}, Refusal{"read-only", "Read-only file system"}}) {
        const bool immutable = std::string(refusal.name) == "immutable";
        // Files owned by 501:502 with mode 04750, so that every selector has something to change.
        std::vector<std::string> paths;
        // One flag per file, kept for the whole pass, through pointers whose targets stay put as
        // the vector grows.
        std::vector<std::unique_ptr<testsupport::StImmutable>> flags;
        for (const Case& c : cases) {
            const std::string path = ((immutable ? mFolder.Path() : volume.MountPoint()) / c.name).string();
            std::ofstream(path) << "content";
            ASSERT_EQ(chown(path.c_str(), 501, 502), 0);
            ASSERT_EQ(chmod(path.c_str(), 04750), 0);
            paths.push_back(path);
            if (immutable) {
                flags.push_back(std::make_unique<testsupport::StImmutable>(path));
                ASSERT_TRUE(flags.back()->mSet) << "no immutable flag on the file system of " << path;
            }
        }
        if (!immutable) {
            // The remount comes after the files are written, since a read-only volume could not
            // take them.
            ASSERT_EQ(testsupport::RunProcess({"mount", "-o", "remount,ro", volume.MountPoint().string()}).exitStatus, 0);
        }

        for (std::size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            SCOPED_TRACE(testing::Message() << refusal.name << ", " << c.name);
            const std::string& path = paths[i];
            ProcessResult result;
            // Selector 0 means the command-line self-repair. Copy cases change the second file and
            // take their values from other.
            if (c.selector == 0)
                result = RunProcess({RootActionToolPath().string(), path, "--self-repair"});
            else if (c.targetIsSecond)
                result = Send(MakeRequest(c.selector, other, c.action, path));
            else
                result = Send(MakeRequest(c.selector, path, c.action));
            // Each refusal must exit with kRootCannotChange, name the file and the system's
            // reason, and leave mode 04750 and owner 501:502.
            EXPECT_EQ(result.exitStatus, kRootCannotChange) << result.output;
            EXPECT_NE(result.output.find(path), std::string::npos) << result.output;
            EXPECT_NE(result.output.find(refusal.reason), std::string::npos) << result.output;
            EXPECT_EQ(ModeOf(path), 04750u);
            EXPECT_EQ(StatOf(path).st_uid, 501u);
            EXPECT_EQ(StatOf(path).st_gid, 502u);
        }
    }
    // other is only the source of the copy cases and keeps its mode.
    EXPECT_EQ(ModeOf(other), 0640u);
}

// Self-repair run by an administrator who is not root: the owner cannot become root,
// and the file must then not become set-uid to its present owner.
TEST_F(RootActionToolTest, SelfRepairThatCannotMakeRootTheOwnerSetsNoSetuidBit)
{
    const std::optional<gid_t> administrators = AdministratorsGroup();
    if (!administrators)
        GTEST_SKIP() << "no administrators' group on this machine";
    // The file belongs to nobody, and the caller is nobody with the administrators' group. The
    // chown to root fails with EPERM, and the set-uid bit must not be set either.
    const std::string path = File("tool", 0755, kNobody, kNogroup);
    const ProcessResult result =
        RunProcess(AsNobody({RootActionToolPath().string(), path, "--self-repair"}, {*administrators}));
    EXPECT_EQ(result.exitStatus, kRootCannotChange) << result.output;
    EXPECT_NE(result.output.find("Operation not permitted"), std::string::npos) << result.output;
    EXPECT_EQ(ModeOf(path), 0755u);
    EXPECT_EQ(StatOf(path).st_uid, kNobody);
}

TEST_F(RootActionToolTest, AFileLockedByAnotherOpenCannotBeOpened)
{
    const std::string path = File("file", 0600);
    const int held = open(path.c_str(), O_RDONLY);
    // While the test holds an exclusive flock the tool cannot open the file. Once the lock is
    // closed, the same request succeeds and gives 0666.
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    EXPECT_EQ(Send(MakeRequest(kRootSelectorOpenAccess, path)).exitStatus, kRootCannotOpen);
    EXPECT_EQ(ModeOf(path), 0600u);
    close(held);
    EXPECT_EQ(Send(MakeRequest(kRootSelectorOpenAccess, path)).exitStatus, kRootDone);
    EXPECT_EQ(ModeOf(path), 0666u);
}

TEST_F(RootActionToolTest, WrongMagicAndVersionAreServedAllTheSame)
{
    const std::string path = File("file", 0600);
    RootRequest request = MakeRequest(kRootSelectorOpenAccess, path);
    // Neither magic nor version is checked: a zeroed magic and version 77 are served as usual.
    request.magic = 0;
    request.version = 77;
    EXPECT_EQ(Send(request).exitStatus, kRootDone);
    EXPECT_EQ(ModeOf(path), 0666u);
}

TEST_F(RootActionToolTest, ShortInputAndOtherCommandLinesAreRequestMode)
{
    const std::string path = File("file", 0600);
    const std::string tool = RootActionToolPath().string();
    struct Case {
        const char* name;
        std::vector<std::string> argv;
        std::string input;
    };
    // In these cases every command line other than a path followed by exactly --self-repair reads
    // a request from standard input. Input that is empty or cut short, here to its first 2075
    // bytes, exits with kRootShortRequest and changes nothing.
    const Case cases[] = {
        {"no input", {tool}, ""},
        {"short input", {tool}, RequestBytes(MakeRequest(kRootSelectorOpenAccess, path)).substr(0, 2075)},
        {"--self-repair alone", {tool, "--self-repair"}, ""},
        {"a third argument", {tool, path, "--self-repair", "more"}, ""},
        {"another second argument", {tool, path, "--repair"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RunProcess(c.argv, c.input).exitStatus, kRootShortRequest);
        EXPECT_EQ(ModeOf(path), 0600u);
        EXPECT_EQ(StatOf(path).st_uid, 0u);
    }
}

// The tool is set-uid root on real machines, so who calls it decides what it does.
class RootActionToolCallerTest : public RootActionToolTest {
protected:
    // Copies the tool into the test folder as root-owned with mode 04755, as on real machines.
    // SetUp returns early when the base has skipped.
    void SetUp() override
    {
        RootActionToolTest::SetUp();
        if (IsSkipped())
            return;
        mSetuidTool = (mFolder / "RootActionTool").string();
        std::filesystem::copy_file(RootActionToolPath(), mSetuidTool);
        ASSERT_EQ(chown(mSetuidTool.c_str(), 0, 0), 0);
        ASSERT_EQ(chmod(mSetuidTool.c_str(), 04755), 0);
    }

    std::string mSetuidTool;
};

TEST_F(RootActionToolCallerTest, OnlyAdministratorsAreServed)
{
    const std::optional<gid_t> administrators = AdministratorsGroup();
    const std::string path = File("file", 0600);
    const std::string request = RequestBytes(MakeRequest(kRootSelectorOpenAccess, path));

    // Nobody without the administrators' group is refused in both modes: in request mode, and when
    // asking for self-repair of a shell file nobody owns.
    EXPECT_EQ(RunProcess(AsNobody({mSetuidTool}), request).exitStatus, kRootNotAdministrator);
    EXPECT_EQ(ModeOf(path), 0600u);

    const std::string shell = File("shell", 0755, kNobody, kNogroup);
    EXPECT_EQ(RunProcess(AsNobody({mSetuidTool, shell, "--self-repair"})).exitStatus, kRootNotAdministrator);
    EXPECT_EQ(ModeOf(shell), 0755u);
    EXPECT_EQ(StatOf(shell).st_uid, kNobody);

    // The skip comes after the refusals, so those still run on machines without an administrators'
    // group.
    if (!administrators)
        GTEST_SKIP() << "no administrators' group on this machine";
    EXPECT_EQ(RunProcess(AsNobody({mSetuidTool}, {*administrators}), request).exitStatus, kRootDone);
    EXPECT_EQ(ModeOf(path), 0666u);
}

TEST_F(RootActionToolCallerTest, WithoutSetuidTheToolIsNotRoot)
{
    // Without the set-uid bit the tool runs as nobody, so even an administrator gets kRootNotRoot
    // and the file keeps 0600.
    ASSERT_EQ(chmod(mSetuidTool.c_str(), 0755), 0);
    const std::string path = File("file", 0600);
    const std::optional<gid_t> administrators = AdministratorsGroup();
    const std::vector<gid_t> groups = administrators ? std::vector<gid_t>{*administrators} : std::vector<gid_t>{};
    EXPECT_EQ(RunProcess(AsNobody({mSetuidTool}, groups), RequestBytes(MakeRequest(kRootSelectorOpenAccess, path))).exitStatus,
              kRootNotRoot);
    EXPECT_EQ(ModeOf(path), 0600u);
}

} // namespace
