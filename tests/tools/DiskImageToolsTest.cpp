// Our hdiutil and com.qor.createDiskImage, run from the package on real image files,
// loop devices and mounts.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/VolumeList.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/RootRequestHelpers.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessResult;
using testsupport::RunProcess;
using testsupport::TempFolder;

// Exit status that hdiutil gives for every failed command in these tests.
constexpr int kHdiutilFailed = 2;
// Written as 256 minus n: a return of -n reaches the parent as an 8-bit exit status, so -4 and -5
// arrive as 252 and 251.
constexpr int kToolNotAdministrator = 256 - 4;
constexpr int kToolFolderRefused = 256 - 5;

std::string Tool(const char* name)
{
    return (testsupport::PackagePath() / "Contents/Resources" / name).string();
}

// The static counter makes names differ between calls within one run, and the process ID makes
// them differ between runs.
std::string UniqueName(const std::string& prefix)
{
    static int counter = 0;
    return prefix + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Loop devices still backed by `image`, as losetup lists them.
std::string LoopDevicesOf(const fs::path& image)
{
    // Empty output means no loop device is left backed by the image.
    return RunProcess({"losetup", "-n", "-O", "NAME", "-j", image.string()}).output;
}

// An image attached with hdiutil, detached with it when the object goes.
class AttachedImage {
public:
    // Runs hdiutil attach, adding -private when hidden is set, and takes the mount point from a
    // successful output. For "A\tB\nrest" it keeps B, the text between the first tab and the first
    // newline.
    AttachedImage(const fs::path& image, bool hidden = false)
    {
        std::vector<std::string> command = {Tool("hdiutil"), "attach"};
        if (hidden)
            command.push_back("-private");
        command.push_back(image.string());
        mResult = RunProcess(command);
        const std::string& output = mResult.output;
        if (mResult.exitStatus == 0 && output.find('\t') != std::string::npos)
            mMountPoint = output.substr(output.find('\t') + 1, output.find('\n') - output.find('\t') - 1);
    }
    // A mount point that is still set means the image is still attached, so the destructor
    // detaches only then and ignores the result.
    ~AttachedImage()
    {
        if (!mMountPoint.empty())
            Detach();
    }
    AttachedImage(const AttachedImage&) = delete;
    AttachedImage& operator=(const AttachedImage&) = delete;

    // Clears the mount point only on success, so after a failed detach the destructor tries again.
    ProcessResult Detach()
    {
        const ProcessResult result = RunProcess({Tool("hdiutil"), "detach", mMountPoint.string()});
        if (result.exitStatus == 0)
            mMountPoint.clear();
        return result;
    }
    const ProcessResult& Result() const { return mResult; }
    const fs::path& MountPoint() const { return mMountPoint; }

private:
    ProcessResult mResult;
    fs::path mMountPoint;
};

class DiskImageToolsTest : public testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running. SetuidCreateDiskImageTest checks
    // IsSkipped after calling this.
    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "images are mounted through loop devices: needs root";
    }

    // Runs com.qor.createDiskImage with the size in megabytes, the volume name, the image path,
    // the uid and a fixed last argument. The uid defaults to Z.
    static ProcessResult Create(const std::string& megabytes, const std::string& name, const fs::path& image,
                                const std::string& uid = "Z")
    {
        return RunProcess({Tool("com.qor.createDiskImage"), megabytes, name, image.string(), uid, "80"});
    }

    TempFolder mFolder;
};

TEST_F(DiskImageToolsTest, CreatedImageMountsUnderItsNameAndTakesFiles)
{
    struct Case {
        const char* uid;
        gid_t group;
    };
    // With uid 0 the mounted root folder must belong to the administrators' group, or to 80 where
    // the machine has none. With Z it must belong to group 0.
    const gid_t administrators = testsupport::AdministratorsGroup().value_or(80);
    for (const Case c : {Case{"0", administrators}, Case{"Z", 0}}) {
        SCOPED_TRACE(c.uid);
        const std::string name = UniqueName("Img");
        const fs::path image = mFolder / (name + ".dmg");
        const ProcessResult created = Create("64", name, image, c.uid);
        ASSERT_EQ(created.exitStatus, 0) << created.output;
        // 64u << 20 is 67108864 bytes. The allocated size, st_blocks times 512, must be smaller,
        // which shows the file is sparse.
        EXPECT_EQ(fs::file_size(image), 64u << 20);
        EXPECT_LT(StatOf(image.string()).st_blocks * 512, 64 << 20) << "the image is sparse";

        AttachedImage attached(image);
        ASSERT_EQ(attached.Result().exitStatus, 0) << attached.Result().output;
        EXPECT_EQ(attached.MountPoint(), fs::path("/media") / name);
        VolumeList::Shared().Refresh();
        const VolumeEntry* volume = nullptr;
        // ByIndex counts from 1, and a null result ends the loop. If several volumes share the
        // name, the last match wins.
        for (int n = 1; const VolumeEntry* entry = VolumeList::Shared().ByIndex(n); ++n) {
            if (entry->name == name)
                volume = entry;
        }
        ASSERT_NE(volume, nullptr) << "no volume named " << name;
        EXPECT_EQ(volume->mountPoint, attached.MountPoint().string());
        EXPECT_FALSE(volume->ignoresOwnership);
        const struct stat root = StatOf(attached.MountPoint().string());
        EXPECT_EQ(root.st_uid, 0u);
        EXPECT_EQ(root.st_gid, c.group);
        std::ofstream(attached.MountPoint() / "file") << "content";
        EXPECT_EQ(testsupport::ReadFile(attached.MountPoint() / "file"), "content");

        // Detaching must also remove the /media folder and free the loop device.
        const ProcessResult detached = attached.Detach();
        EXPECT_EQ(detached.exitStatus, 0) << detached.output;
        EXPECT_FALSE(fs::exists(fs::path("/media") / name));
        EXPECT_EQ(LoopDevicesOf(image), "");
    }
}

TEST_F(DiskImageToolsTest, ASecondCreateLeavesTheFirstImageAlone)
{
    const std::string name = UniqueName("Two");
    const fs::path image = mFolder / (name + ".dmg");
    ASSERT_EQ(Create("64", name, image, "0").exitStatus, 0);
    {
        AttachedImage attached(image);
        ASSERT_EQ(attached.Result().exitStatus, 0) << attached.Result().output;
        std::ofstream(attached.MountPoint() / "kept") << "first";
    }
    const ProcessResult second = RunProcess(
        {Tool("hdiutil"), "create", "-megabytes", "32", "-fs", "HFS+", "-volname", "Other", image.string()});
    // hdiutil refuses to overwrite an existing image and says "File exists".
    // com.qor.createDiskImage still exits 0, and the image keeps its 64 MB and its kept file.
    EXPECT_EQ(second.exitStatus, kHdiutilFailed);
    EXPECT_NE(second.output.find("File exists"), std::string::npos) << second.output;
    EXPECT_EQ(Create("32", "Other", image, "0").exitStatus, 0) << "the tool does not judge hdiutil's status";

    EXPECT_EQ(fs::file_size(image), 64u << 20);
    AttachedImage again(image);
    ASSERT_EQ(again.Result().exitStatus, 0) << again.Result().output;
    EXPECT_EQ(testsupport::ReadFile(again.MountPoint() / "kept"), "first");
}

TEST_F(DiskImageToolsTest, BadCreationsSayWhyAndLeaveNoFile)
{
    // A 16 MB ext4 volume gives the last case too little free space for a 64 MB image.
    testsupport::LoopVolume small(UniqueName("Sm"), testsupport::LoopVolume::Kind::Ext4, 16);
    struct Case {
        const char* what;
        std::string megabytes;
        std::string name;
        fs::path image;
        const char* reason;
    };
    const Case cases[] = {
        {"a missing folder", "8", "Name", mFolder / "missing/x.dmg", "No such file or directory"},
        {"a slash in the name", "8", "a/b", mFolder / "slash.dmg", "holds a \"/\""},
        {"a name that is no UTF-8", "8", "caf\xE9", mFolder / "latin1.dmg", "not UTF-8"},
        {"an empty name", "8", "", mFolder / "empty.dmg", "empty"},
        {"no size", "0", "Name", mFolder / "zero.dmg", "no number of megabytes"},
        {"a size that is no number", "8x", "Name", mFolder / "text.dmg", "no number of megabytes"},
        {"more than the volume holds", "64", "Name", small / "big.dmg", "MB free, less than the image's 64 MB"},
    };
    // Each bad case must fail with status 2, name its reason and leave no image file behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult result = RunProcess({Tool("hdiutil"), "create", "-megabytes", c.megabytes, "-fs", "HFS+",
                                                 "-volname", c.name, c.image.string()});
        EXPECT_EQ(result.exitStatus, kHdiutilFailed);
        EXPECT_NE(result.output.find(c.reason), std::string::npos) << result.output;
        EXPECT_FALSE(fs::exists(c.image));
    }
}

TEST_F(DiskImageToolsTest, ARelativePathThatLooksLikeAnOptionIsStillThePath)
{
    // env -C runs hdiutil inside the test folder. -dash.dmg starts with a dash but is still taken
    // as the image path, so 8u << 20 bytes appear under that name.
    const ProcessResult created = RunProcess({"env", "-C", mFolder.Path().string(), Tool("hdiutil"), "create",
                                              "-megabytes", "8", "-fs", "HFS+", "-volname", "Dash", "-dash.dmg"});
    EXPECT_EQ(created.exitStatus, 0) << created.output;
    EXPECT_EQ(fs::file_size(mFolder / "-dash.dmg"), 8u << 20);
}

TEST_F(DiskImageToolsTest, AFileWithoutFileSystemIsNotAttached)
{
    // One MiB of x bytes holds no file system. Attaching fails with status 2 and leaves neither a
    // loop device nor a /media folder named after the file's stem.
    const fs::path image = mFolder.WriteFile(UniqueName("Junk") + ".dmg", std::string(1 << 20, 'x'));
    AttachedImage attached(image);
    EXPECT_EQ(attached.Result().exitStatus, kHdiutilFailed);
    EXPECT_NE(attached.Result().output.find("holds no file system"), std::string::npos) << attached.Result().output;
    EXPECT_EQ(LoopDevicesOf(image), "");
    EXPECT_FALSE(fs::exists(fs::path("/media") / image.stem()));
}

TEST_F(DiskImageToolsTest, ANameTooLongForALabelComesFromTheFileName)
{
    const std::string name = UniqueName("A long volume name ");
    // The name must be longer than 16 characters for the case to test a name too long for a label.
    // The mount folder and the volume list must both still show the full name.
    ASSERT_GT(name.size(), 16u);
    const fs::path image = mFolder / (name + ".dmg");
    ASSERT_EQ(Create("16", name, image).exitStatus, 0);
    AttachedImage attached(image, true);
    ASSERT_EQ(attached.Result().exitStatus, 0) << attached.Result().output;
    EXPECT_EQ(attached.MountPoint(), fs::path("/media") / name);
    VolumeList::Shared().Refresh();
    EXPECT_EQ(VolumeList::Shared().ByPath(attached.MountPoint().string())->name, name);
}

TEST_F(DiskImageToolsTest, BurnWritesTheImageByteForByteAndTellsItsProgress)
{
    const std::string name = UniqueName("Burn");
    const fs::path image = mFolder / (name + ".dmg");
    ASSERT_EQ(Create("8", name, image).exitStatus, 0);
    const fs::path disc = mFolder / "disc.iso";
    // HDIUTIL_BURN_DEVICE points the burn at a file through xorriso's stdio: drive form. No drive
    // is needed, and the written bytes can be compared with the image.
    const ProcessResult burnt = RunProcess({"env", "HDIUTIL_BURN_DEVICE=stdio:" + disc.string(), Tool("hdiutil"), "burn", image.string()});
    EXPECT_EQ(burnt.exitStatus, 0) << burnt.output;
    // xorriso's own lines, relayed as it writes them (a short burn has no percentage line).
    for (const char* line : {"Beginning to write data track", "completed successfully"})
        EXPECT_NE(burnt.output.find(line), std::string::npos) << burnt.output;
    EXPECT_EQ(testsupport::ReadFile(disc), testsupport::ReadFile(image));
}

TEST_F(DiskImageToolsTest, BurnWithoutWriterSaysSo)
{
    std::error_code error;
    // The error_code form keeps a missing or unreadable /dev from throwing. Any device whose name
    // starts with sr counts as an optical drive and skips the test.
    for (const auto& entry : fs::directory_iterator("/dev", error)) {
        if (entry.path().filename().string().starts_with("sr"))
            GTEST_SKIP() << "this machine has an optical drive";
    }
    const fs::path image = mFolder.WriteFile("x.dmg", "x");
    const ProcessResult result = RunProcess({Tool("hdiutil"), "burn", image.string()});
    EXPECT_EQ(result.exitStatus, kHdiutilFailed);
    EXPECT_EQ(result.output, "hdiutil: burn failed - there is no optical writer\n");
}

// The tool set-uid root beside hdiutil, as the application leaves it.
class SetuidCreateDiskImageTest : public DiskImageToolsTest {
protected:
    void SetUp() override
    {
        DiskImageToolsTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this SetUp checks IsSkipped
        // before copying any files.
        if (IsSkipped())
            return;
        fs::create_directories(mResources);
        fs::copy_file(Tool("com.qor.createDiskImage"), mTool);
        fs::copy_file(Tool("hdiutil"), mResources / "hdiutil");
        ASSERT_EQ(chmod(mTool.c_str(), 04755), 0);
        chmod(mFolder.Path().c_str(), 0755);
        fs::create_directories(mOpen);
        chmod(mOpen.c_str(), 0777);
    }

    ProcessResult CreateAs(const std::vector<gid_t>& groups, const fs::path& image)
    {
        // Runs the set-uid copy as nobody with the given supplementary groups, asking for an 8 MB
        // image named Setuid with uid 0.
        return RunProcess(testsupport::AsNobody({mTool.string(), "8", "Setuid", image.string(), "0", "80"}, groups));
    }

    // Members are initialised in declaration order, after the base class, so mPackage and the
    // base's mFolder exist before the paths built from them.
    TempFolder mPackage;
    fs::path mResources = mPackage / "Varno.app/Contents/Resources";
    fs::path mTool = mResources / "com.qor.createDiskImage";
    fs::path mOpen = mFolder / "open";
};

TEST_F(SetuidCreateDiskImageTest, ServesOnlyAdministratorsWhereTheyMayCreateFiles)
{
    const auto administrators = testsupport::AdministratorsGroup();
    if (!administrators)
        GTEST_SKIP() << "this machine has no administrators' group";
    struct Case {
        const char* who;
        std::vector<gid_t> groups;
        fs::path image;
        int exitStatus;
    };
    // A user who is not an administrator is refused at once. An administrator is refused in the
    // test folder, where only root may create files, and served in open.
    const Case cases[] = {
        {"a user who is no administrator", {}, mOpen / "user.dmg", kToolNotAdministrator},
        {"an administrator in root's folder", {*administrators}, mFolder / "root.dmg", kToolFolderRefused},
        {"an administrator in a folder open to all", {*administrators}, mOpen / "admin.dmg", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        const ProcessResult result = CreateAs(c.groups, c.image);
        EXPECT_EQ(result.exitStatus, c.exitStatus) << result.output;
        // The image must exist exactly when the tool succeeded, and each refusal must say
        // "refused".
        EXPECT_EQ(fs::exists(c.image), c.exitStatus == 0);
        if (c.exitStatus != 0) {
            EXPECT_NE(result.output.find("refused"), std::string::npos) << result.output;
        }
    }
    const struct stat image = StatOf((mOpen / "admin.dmg").string());
    // admin.dmg belongs to root although nobody asked for it, so hdiutil ran with the tool's root
    // identity.
    EXPECT_EQ(image.st_uid, 0u) << "hdiutil ran as root";
}

} // namespace
