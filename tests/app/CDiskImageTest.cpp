// CDiskImage on real image files, with the package's tools or a stand-in hdiutil.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "app/CDiskImage.h"
#include "platform/Gestalt.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "platform/VolumeList.h"
#include "tests/app/DiskImageTestSupport.h"

namespace {

using namespace imagetest;

// A one-character Pascal string: the leading byte is the length, so this names a volume "x".
const UInt8 kVolumeName[] = "\1x";

std::string Text(ConstStr255Param text)
{
    return std::string(Str255View(text));
}

// Refreshes the shared list first so that a volume mounted moments before is seen, then walks the
// 1-based indices until ByIndex returns null; gives the first entry whose name matches, or
// nullptr.
const VolumeEntry* VolumeNamed(const std::string& name)
{
    VolumeList::Shared().Refresh();
    for (int n = 1; const VolumeEntry* entry = VolumeList::Shared().ByIndex(n); ++n) {
        if (entry->name == name)
            return entry;
    }
    return nullptr;
}

class CDiskImageTest : public testing::Test {
protected:
    void SetUp() override { SetResourceFolderForTesting(PackageResources().string()); }
    // Resets the resource folder and the reported system version, so an override made by one case
    // does not carry into the next test.
    void TearDown() override
    {
        SetResourceFolderForTesting("");
        SetSystemVersionForTesting(0);
    }

    // The process id and a per-process counter keep names apart across runs and calls: prefix
    // "Cd", pid 4321, first call gives "Cd4321n1".
    static std::string UniqueName(const char* prefix)
    {
        static int counter = 0;
        return prefix + std::to_string(getpid()) + "n" + std::to_string(++counter);
    }

    testsupport::TempFolder mFolder;
};

TEST_F(CDiskImageTest, ProgressSwitchesToItsSecondFormAt100000Megabytes)
{
    struct Case {
        unsigned long kilobytes;
        unsigned long megabytes;
        unsigned long perMille;
    };
    // First form traced for the second case: 331264 KB out of 647 × 1024 = 662528 KB, times 1000,
    // gives 500.
    const Case cases[] = {
        {0, 647, 0},
        {647 * 1024 / 2, 647, 500},
        {647 * 1024, 647, 1000},
        {102399, 99999, 1},
        // The first form would give 99 here: the second divides before it multiplies.
        {10240000, 100999, 100},
        {51200000, 100000, 500},
        {4096000000, 4000000, 1000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CDiskImage::ProgressPerMille(c.kilobytes, c.megabytes), c.perMille)
            << c.kilobytes << " KB of " << c.megabytes << " MB";
    }
}

// The creation tool, then a mount, as a run asks for them; the systems before 10.3
// leave the ownership of the image's volume alone.
TEST_F(CDiskImageTest, CreatesAnImageOfACDsSizeAndMountsIt)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "images are mounted through loop devices: needs root";
    struct Case {
        long version;
        gid_t rootGroup;
    };
    // Falls back to group 80 when the host has no administrators group.
    const gid_t administrators = testsupport::AdministratorsGroup().value_or(80);
    // Each case sets the reported system version and the group expected on the mounted volume's
    // root.
    for (const Case c : {Case{0x1049, administrators}, Case{0x1020, 0}}) {
        SCOPED_TRACE(c.version);
        SetSystemVersionForTesting(c.version);
        const std::string name = UniqueName("Cd");
        const fs::path path = mFolder / (name + ".dmg");
        const FSSpec spec = SpecOf(path);
        Str255 volumeName;
        TextToStr255(name, volumeName);
        // Declared before the image, so it is destroyed after the image is.
        StDetach detach(name);

        CDiskImage image;
        // A size of 0 asks for a CD-sized image, which GetMegabytes then reports.
        ASSERT_TRUE(image.CreateDiskImage(&spec, volumeName, 0, false));
        EXPECT_EQ(image.GetMegabytes(), CDiskImage::kCDMegabytes);
        // Creation runs in the background; polling with nullptr asks only whether it has finished.
        ASSERT_TRUE(testsupport::WaitUntil([&] { return image.IsImageCreated(nullptr); }, std::chrono::seconds(60)));
        // Sparse: the apparent size is a CD's, the blocks far fewer.
        EXPECT_EQ(fs::file_size(path), 647ull << 20);
        long perMille = 0;
        // Once creation has finished, the progress it reports is complete, 1000 per mille.
        image.IsImageCreated(&perMille);
        EXPECT_EQ(perMille, 1000);

        ASSERT_TRUE(image.MountDiskImage(true));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return !image.IsBusy(); }, std::chrono::seconds(30)));
        const VolumeEntry* volume = VolumeNamed(name);
        ASSERT_NE(volume, nullptr);
        struct stat root {};
        ASSERT_EQ(stat(volume->mountPoint.c_str(), &root), 0);
        EXPECT_EQ(root.st_uid, 0u);
        EXPECT_EQ(root.st_gid, c.rootGroup);
    }
}

TEST_F(CDiskImageTest, AnExistingImageIsReplacedUnlessKept)
{
    if (!testsupport::RunningAsRoot())
        GTEST_SKIP() << "the creation tool makes file systems as root";
    // Kept, the nine-byte "old image" file stays as it was; replaced, it becomes an 8 MB image.
    for (const Boolean keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "replaced");
        const fs::path path = mFolder.WriteFile(UniqueName("Old") + ".dmg", "old image");
        const FSSpec spec = SpecOf(path);
        Str255 volumeName;
        TextToStr255("New", volumeName);
        CDiskImage image;
        ASSERT_TRUE(image.CreateDiskImage(&spec, volumeName, 8, keep));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return image.IsImageCreated(nullptr); }, std::chrono::seconds(60)));
        EXPECT_EQ(fs::file_size(path), keep ? 9u : 8u << 20);
    }
}

TEST_F(CDiskImageTest, ReadPipeEndsLinesAtControlCharactersAndTakesThreeAccentsToMacRoman)
{
    StandInResources resources("caf\\303\\251 \\303\\240 \\303\\211t\\303\\251\\r\\tlast, unfinished");
    SetResourceFolderForTesting(resources.Folder().string());
    resources.Release();
    const FSSpec spec = SpecOf(mFolder.WriteFile("x.dmg", "x"));
    CDiskImage image;
    image.SetImage(&spec, kVolumeName);
    Str255 line = {0};
    // ReadPipe reports false until a burn has opened the pipe.
    EXPECT_FALSE(image.ReadPipe(line)) << "no pipe before a burn";

    ASSERT_TRUE(image.BurnCD(true));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !image.IsBusy(); }));
    struct Read {
        Boolean lineEnded;
        std::string text;
    };
    // The carriage return ends the first line and the tab ends an empty second one; the tail comes
    // back without a line end, then nothing is left.
    const Read reads[] = {
        {true, "caf\x8E \x88 \x83t\x8E"}, {true, ""}, {false, "last, unfinished"}, {false, ""}};
    for (const Read& expected : reads) {
        // Each read starts from an empty Pascal string.
        line[0] = 0;
        EXPECT_EQ(image.ReadPipe(line), expected.lineEnded) << expected.text;
        EXPECT_EQ(Text(line), expected.text);
    }
}

TEST_F(CDiskImageTest, KillProcessTerminatesARunningProcessOnly)
{
    StandInResources resources("started");
    SetResourceFolderForTesting(resources.Folder().string());
    const FSSpec spec = SpecOf(mFolder.WriteFile("x.dmg", "x"));
    CDiskImage image;
    image.SetImage(&spec, kVolumeName);
    // With nothing running, KillProcess leaves the image idle.
    image.KillProcess();
    EXPECT_FALSE(image.IsBusy()) << "no process yet";

    ASSERT_TRUE(image.BurnCD(false));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return resources.Marked("printed"); }));
    EXPECT_TRUE(image.IsBusy());
    image.KillProcess();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !image.IsBusy(); }));
    EXPECT_EQ(testsupport::ReadFile(resources.Marks() / "term"), "burn " + mFolder.Path().string() + "/x.dmg\n");
}

} // namespace
