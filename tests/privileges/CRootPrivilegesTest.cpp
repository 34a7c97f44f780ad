/*
 * Tests CRootPrivileges against a bundle copied into a temporary folder. Install must make the
 * tool executable and must fail on each kind of damage to the bundle. The root-only tests install
 * the real tool or a spy that records its input. They check that only a root-owned set-uid tool
 * counts as privileged, and that a request carries the selector, action and both paths. An
 * unprivileged tool or an overlong path must never be run, and the tool's owner and mode changes
 * must land or fail as the file system allows.
 */
#include "privileges/CRootPrivileges.h"

#include <gtest/gtest.h>

#include "tests/privileges/PrivilegesTestSupport.h"

using namespace testsupport;
using namespace privilegestest;
using filestest::PString;

namespace {

// An FSSpec of `name` in `folder`, also when the item does not exist.
FSSpec SpecIn(const std::filesystem::path& folder, const std::string& name)
{
    // The volume comes from the folder's own spec and the parent id from FolderID, so FSMakeFSSpec
    // can name an item that the damage cases may have removed.
    const FSSpec parent = SpecOf(folder);
    FSSpec spec{};
    FSMakeFSSpec(parent.vRefNum, filestest::FolderID(folder), PString(name), &spec);
    return spec;
}

// A file whose POSIX path is exactly `length` bytes long, in folders below `folder`.
std::filesystem::path FileWithPathLength(const std::filesystem::path& folder, std::size_t length)
{
    // Inserts 200-byte folders until the name left fits in 255 bytes. For example, folder "/tmp/x"
    // (6 bytes) and length 1024 need four folders: the parent is then 810 bytes and the name
    // 1024-810-1 = 213 bytes.
    constexpr std::size_t kLongestName = 255;
    std::filesystem::path parent = folder;
    while (length - parent.string().size() - 1 > kLongestName)
        parent /= std::string(200, 'd');
    std::filesystem::create_directories(parent);
    const std::filesystem::path file = parent / std::string(length - parent.string().size() - 1, 'f');
    std::ofstream(file) << "x";
    return file;
}

class CRootPrivilegesInstallTest : public testing::Test {
protected:
    // Every test installs under the same tool name, from the bundle that mBundleSpec names. False
    // is expected when the bundle is missing or damaged.
    Boolean Install() { return mClient.Install(&mBundleSpec, PString("RootActionTool")); }

    TempFolder mFolder;
    // These initialisers depend on declaration order: mFolder exists before the bundle is copied
    // into it and before mBundleSpec names it.
    const std::filesystem::path mBundle = CopyBundle(mFolder.Path());
    const FSSpec mBundleSpec = SpecIn(mFolder.Path(), "AuthorizationBundle.bundle");
    CRootPrivileges mClient;
};

TEST_F(CRootPrivilegesInstallTest, InstallMakesTheToolExecutable)
{
    // One mode lacks the execute bits and one has set-uid. Install adds 0755 and keeps the other
    // bits, so 0600 becomes 0755 and 04700 becomes 04755.
    for (const mode_t mode : {0600, 04700, 0755}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        CopyTool(mBundle, geteuid(), mode);
        EXPECT_TRUE(Install());
        EXPECT_EQ(ModeOf(ToolIn(mBundle)), mode | 0755);
    }
}

TEST_F(CRootPrivilegesInstallTest, InstallFailsWithoutToolOrEntryPoint)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        void (*damage)(const fs::path& bundle);
    };
    const Case cases[] = {
        {"no bundle", [](const fs::path& bundle) { fs::remove_all(bundle); }},
        {"bundle is a file",
         [](const fs::path& bundle) {
             fs::remove_all(bundle);
             std::ofstream(bundle) << "x";
         }},
        {"no Contents", [](const fs::path& bundle) { fs::remove_all(bundle / "Contents"); }},
        {"no Resources", [](const fs::path& bundle) { fs::remove_all(bundle / "Contents/Resources"); }},
        {"Resources is a file",
         [](const fs::path& bundle) {
             fs::remove_all(bundle / "Contents/Resources");
             std::ofstream(bundle / "Contents/Resources") << "x";
         }},
        {"no tool", [](const fs::path& bundle) { fs::remove(ToolIn(bundle)); }},
        {"no executable", [](const fs::path& bundle) { fs::remove_all(bundle / "Contents/MacOS"); }},
        {"executable is not a library",
         [](const fs::path& bundle) { std::ofstream(bundle / "Contents/MacOS/AuthorizationBundle") << "text"; }},
        {"library without ToolX",
         [](const fs::path& bundle) {
             fs::copy_file(WITHOUT_TOOLX, bundle / "Contents/MacOS/AuthorizationBundle",
                           fs::copy_options::overwrite_existing);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder and a fresh bundle, so one case's damage cannot leak into
        // the next.
        TempFolder folder;
        const fs::path bundle = CopyBundle(folder.Path());
        CopyTool(bundle, geteuid(), 0755);
        c.damage(bundle);
        const FSSpec spec = SpecIn(folder.Path(), "AuthorizationBundle.bundle");
        CRootPrivileges client;
        EXPECT_FALSE(client.Install(&spec, PString("RootActionTool")));
        // After a failed Install, the client reports no privileges and SendToBundle answers 0,
        // even for the user selector that needs no tool.
        EXPECT_FALSE(client.ToolHasRootPrivileges());
        EXPECT_EQ(client.SendToBundle(kRootSelectorUser, nullptr, nullptr, nullptr), 0);
    }
}

class CRootPrivilegesTest : public CRootPrivilegesInstallTest {
protected:
    void SetUp() override
    {
        // Skipping in SetUp covers every test of this fixture, including those that only run the
        // spy.
        if (!RunningAsRoot())
            GTEST_SKIP() << "a privileged tool is owned by root";
    }

    // The spy in the tool's place, installed.
    void InstallSpy(uid_t uid, mode_t mode)
    {
        WriteSpyTool(mBundle, mRecord, uid, mode);
        ASSERT_TRUE(Install());
    }

    void InstallTool(uid_t uid, mode_t mode)
    {
        CopyTool(mBundle, uid, mode);
        ASSERT_TRUE(Install());
    }

    // The spy writes mRecord when it runs, so the file's existence shows whether the client ran
    // the tool. PathThatDoesNotFitIsNotSent removes it before each case.
    bool SpyRan() const { return std::filesystem::exists(mRecord); }

    // A file of the test folder with the given owner and mode.
    std::filesystem::path File(const std::string& name, uid_t uid, mode_t mode)
    {
        const std::filesystem::path path = mFolder.WriteFile(name, "content");
        SetOwnerAndMode(path, uid, mode);
        return path;
    }

    const std::filesystem::path mRecord = mFolder / "record";
};

TEST_F(CRootPrivilegesTest, ToolIsPrivilegedOnlyWhenRootOwnedAndSetuid)
{
    struct Case {
        const char* name;
        uid_t uid;
        mode_t mode;
        Boolean privileged;
    };
    const Case cases[] = {
        {"root-owned and set-uid", 0, 04755, true},
        {"root-owned without set-uid", 0, 0755, false},
        {"set-uid but owned by another user", kNobody, 04755, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reinstalls over the previous tool, so only this case's owner and mode decide
        // the answer.
        InstallTool(c.uid, c.mode);
        EXPECT_EQ(mClient.ToolHasRootPrivileges(), c.privileged);
    }
    std::filesystem::remove(ToolIn(mBundle));
    EXPECT_FALSE(mClient.ToolHasRootPrivileges()) << "a tool that cannot be read";
}

TEST_F(CRootPrivilegesTest, BundleAnswersUserAndCheckWithoutTheTool)
{
    InstallSpy(0, 04755);
    RootAction action = {12345, 2, 3, 4};
    // The user selector is answered by the bundle itself. It returns 1, replaces uid 12345 with
    // the caller's effective uid and leaves gid 2 as it was.
    EXPECT_EQ(mClient.SendToBundle(kRootSelectorUser, &action, nullptr, nullptr), 1);
    EXPECT_EQ(action.uid, geteuid());
    EXPECT_EQ(action.gid, 2u);
    EXPECT_EQ(mClient.SendToBundle(kRootSelectorCheck, nullptr, nullptr, nullptr), 1);

    // Dropping the set-uid bit makes the check answer 0. The spy never ran for either selector, so
    // both user and check are answered without starting the tool.
    SetOwnerAndMode(ToolIn(mBundle), 0, 0755);
    EXPECT_EQ(mClient.SendToBundle(kRootSelectorCheck, nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(SpyRan());
}

TEST_F(CRootPrivilegesTest, RequestCarriesSelectorParametersAndBothPaths)
{
    InstallSpy(0, 04755);
    const auto first = File("first", 0, 0644);
    const auto second = File("second", 0, 0644);
    const FSSpec firstSpec = SpecOf(first);
    const FSSpec secondSpec = SpecOf(second);
    RootAction action = {501, 20, 0x20307, kRootMaskValue};
    EXPECT_EQ(mClient.SendToBundle(kRootSelectorCopyPermissions, &action, &firstSpec, &secondSpec), 1);

    const std::string record = ReadFile(mRecord);
    // The spy's record may hold more than the request, so the request is taken from its last
    // kRootRequestSize bytes.
    ASSERT_GE(record.size(), kRootRequestSize);
    RootRequestBytes bytes;
    std::copy(record.end() - kRootRequestSize, record.end(), bytes.begin());
    const RootRequest request = DecodeRootRequest(bytes);
    EXPECT_EQ(request.magic, kRootRequestMagic);
    EXPECT_EQ(request.version, kRootRequestVersion);
    EXPECT_EQ(request.selector, kRootSelectorCopyPermissions);
    // The action is compared byte for byte, which includes the mask value kRootMaskValue in its
    // last field.
    EXPECT_EQ(std::memcmp(&request.action, &action, sizeof action), 0);
    EXPECT_EQ(std::string(request.path), first.string());
    EXPECT_EQ(std::string(request.secondPath), second.string());
    // Whatever follows each path's NUL is zero.
    EXPECT_EQ(std::string(request.path, sizeof request.path).find_first_not_of('\0', first.string().size()),
              std::string::npos);
}

TEST_F(CRootPrivilegesTest, PrivilegedToolChangesOwnerAndSetuidBit)
{
    InstallTool(0, 04755);
    const auto repaired = File("repaired", kNobody, 0644);
    FSSpec spec = SpecOf(repaired);
    // The file starts out owned by nobody with mode 0644 and ends owned by root with mode 04755.
    EXPECT_EQ(mClient.SetFileWithRootPrivileges(&spec), 1);
    EXPECT_EQ(StatOf(repaired).st_uid, 0u);
    EXPECT_EQ(ModeOf(repaired), 04755u);

    const auto file = File("file", kNobody, 0750);
    spec = SpecOf(file);
    // Only the 04000 bit changes: 0750 becomes 04750 and then 0750 again, and the owner stays
    // nobody.
    EXPECT_EQ(mClient.ChangeFileSetuidBit(&spec, true), 1);
    EXPECT_EQ(ModeOf(file), 04750u);
    EXPECT_EQ(mClient.ChangeFileSetuidBit(&spec, false), 1);
    EXPECT_EQ(ModeOf(file), 0750u);
    EXPECT_EQ(StatOf(file).st_uid, kNobody);

    // The tool's own result codes come back as a plain failure.
    EXPECT_EQ(mClient.SendToBundle(MakeOSType("what"), nullptr, &spec, nullptr), 0);
}

TEST_F(CRootPrivilegesTest, AChangeTheFileSystemRefusesIsAFailure)
{
    InstallTool(0, 04755);
    const auto file = File("file", kNobody, 0750);
    // StImmutable flags the file immutable for this scope. Where the file system has no such flag,
    // the assertion stops the test instead of passing trivially.
    const StImmutable flag(file);
    ASSERT_TRUE(flag.mSet) << "no immutable flag on the file system of " << file;
    const FSSpec spec = SpecOf(file);
    // The file system refuses the tool's changes, so both calls return 0 and the owner and mode
    // stay as they were made.
    EXPECT_EQ(mClient.SetFileWithRootPrivileges(&spec), 0);
    EXPECT_EQ(mClient.ChangeFileSetuidBit(&spec, true), 0);
    EXPECT_EQ(StatOf(file).st_uid, kNobody);
    EXPECT_EQ(ModeOf(file), 0750u);
}

TEST_F(CRootPrivilegesTest, UnprivilegedToolIsSentNothing)
{
    struct Case {
        const char* name;
        uid_t uid;
        mode_t mode;
    };
    // The spy is installed without privileges in each case, so the client must refuse before
    // running it: no record appears and the file keeps its owner and mode.
    for (const Case& c : {Case{"root-owned without set-uid", 0, 0755}, Case{"set-uid but not root's", kNobody, 04755}}) {
        SCOPED_TRACE(c.name);
        InstallSpy(c.uid, c.mode);
        const auto file = File("file", kNobody, 0644);
        const FSSpec spec = SpecOf(file);
        EXPECT_EQ(mClient.SetFileWithRootPrivileges(&spec), 0);
        EXPECT_EQ(mClient.ChangeFileSetuidBit(&spec, true), 0);
        EXPECT_FALSE(SpyRan());
        EXPECT_EQ(StatOf(file).st_uid, kNobody);
        EXPECT_EQ(ModeOf(file), 0644u);
    }
}

TEST_F(CRootPrivilegesTest, ClearAlwaysAppliesToTheToolItself)
{
    InstallTool(0, 04755);
    const auto other = File("other", 0, 04755);
    const FSSpec spec = SpecOf(other);
    RootAction action = {12345, 0, 0, 0};
    // Although the spec names another set-uid file, only the tool's own bit is cleared: the tool
    // goes from 04755 to 0755 and the other file keeps 04755.
    EXPECT_EQ(mClient.SendToBundle(kRootSelectorClearSetuid, &action, &spec, nullptr), 1);
    EXPECT_EQ(ModeOf(ToolIn(mBundle)), 0755u);
    EXPECT_EQ(ModeOf(other), 04755u);
    EXPECT_EQ(action.uid, geteuid()) << "the bundle's answer comes back";
}

TEST_F(CRootPrivilegesTest, PathThatDoesNotFitIsNotSent)
{
    InstallSpy(0, 04755);
    const FSSpec shortSpec = SpecOf(File("short", 0, 0644));
    struct Case {
        std::size_t length;
        bool asSecond;
        int result;
    };
    // A 1023-byte path is sent and a 1024-byte path is refused with kRootNoPath, whether it is the
    // first or the second path.
    const Case cases[] = {{1023, false, 1}, {1023, true, 1}, {1024, false, kRootNoPath}, {1024, true, kRootNoPath}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << (c.asSecond ? " second" : " first"));
        // The record is removed so that SpyRan reflects only this case.
        std::filesystem::remove(mRecord);
        const FSSpec longSpec = SpecOf(FileWithPathLength(mFolder.Path(), c.length));
        const int result = c.asSecond
                               ? mClient.SendToBundle(kRootSelectorCopyPermissions, nullptr, &shortSpec, &longSpec)
                               : mClient.SendToBundle(kRootSelectorOpenAccess, nullptr, &longSpec, nullptr);
        EXPECT_EQ(result, c.result);
        // The spy runs exactly when the call returns 1, so a refused path never reaches the tool.
        EXPECT_EQ(SpyRan(), c.result == 1);
    }
}

} // namespace
