// UFile: folder chains and folders re-created like their sources.

#include "filesystem/UFile.h"

#include <sys/stat.h>

#include <fstream>

#include "tests/platform/FilesTestSupport.h"

using filestest::PString;

namespace {

class UFileFoldersTest : public filestest::VolumeTest {
protected:
    long CountEntries(const std::filesystem::path& folder)
    {
        long count = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
            ++count;
        return count;
    }
};

// When the folder is its own stop folder, there is no chain to recreate: the destination ID stays
// as given and dst stays empty.
TEST_F(UFileFoldersTest, HierarchyOfTheStopFolderItselfCreatesNothing)
{
    std::filesystem::create_directories(*this / "src/a");
    std::filesystem::create_directory(*this / "dst");
    const long a = filestest::FolderID(*this / "src/a");
    long destination = filestest::FolderID(*this / "dst");
    const long before = destination;
    EXPECT_EQ(UFile::DuplicateFolderHierarchy(mVRefNum, a, a, mVRefNum, &destination, false, false), noErr);
    EXPECT_EQ(destination, before);
    EXPECT_EQ(CountEntries(*this / "dst"), 0);
}

TEST_F(UFileFoldersTest, HierarchyRecreatesTheChainBelowTheStopFolder)
{
    std::filesystem::create_directories(*this / "src/a/b/c");
    std::filesystem::create_directory(*this / "dst");
    chmod((*this / "src/a/b").c_str(), 0750);
    const long src = filestest::FolderID(*this / "src");
    struct Case {
        bool skipTop;
        const char* deepest;
    };
    // Without skipTop, the whole chain a/b/c below src is recreated. With skipTop, the top folder
    // "a" is left out. In both cases destination ends as the ID of the deepest copy.
    for (const Case& c : {Case{false, "dst/a/b/c"}, Case{true, "dst/b/c"}}) {
        std::filesystem::remove_all(*this / "dst");
        std::filesystem::create_directory(*this / "dst");
        long destination = filestest::FolderID(*this / "dst");
        EXPECT_EQ(UFile::DuplicateFolderHierarchy(mVRefNum, filestest::FolderID(*this / "src/a/b/c"), src, mVRefNum,
                                                  &destination, c.skipTop, true),
                  noErr)
            << c.deepest;
        ASSERT_TRUE(std::filesystem::is_directory(*this / c.deepest)) << c.deepest;
        EXPECT_EQ(destination, filestest::FolderID(*this / c.deepest)) << c.deepest;
    }
    // dst/b exists only after the skipTop case, and it must carry over the source folder b's 0750
    // mode.
    struct stat copied;
    stat((*this / "dst/b").c_str(), &copied);
    EXPECT_EQ(copied.st_mode & 0777, 0750u);
}

TEST_F(UFileFoldersTest, HierarchyOfAHundredLevelsIsMadeWhole)
{
    std::filesystem::path chain;
    for (int level = 0; level < 100; ++level)
        chain /= "d";
    std::filesystem::create_directories(*this / "src" / chain);
    std::filesystem::create_directory(*this / "dst");
    long destination = filestest::FolderID(*this / "dst");
    EXPECT_EQ(UFile::DuplicateFolderHierarchy(mVRefNum, filestest::FolderID(*this / "src" / chain),
                                              filestest::FolderID(*this / "src"), mVRefNum, &destination, false, false),
              noErr);
    // Even a chain 100 levels deep comes back as the ID of the last copy.
    EXPECT_EQ(destination, filestest::FolderID(*this / "dst" / chain));
}

TEST_F(UFileFoldersTest, HierarchyOfAFolderMovedBehindOurBackFailsAndMakesNothing)
{
    std::filesystem::create_directories(*this / "src/a/b");
    std::filesystem::create_directory(*this / "dst");
    const long b = filestest::FolderID(*this / "src/a/b");
    // b's ID is taken before its parent is renamed, so the chain from b up to src no longer
    // resolves by the old path.
    std::filesystem::rename(*this / "src/a", *this / "src/moved");
    long destination = filestest::FolderID(*this / "dst");
    const long before = destination;
    EXPECT_NE(UFile::DuplicateFolderHierarchy(mVRefNum, b, filestest::FolderID(*this / "src"), mVRefNum, &destination,
                                              false, false),
              noErr);
    // The failure leaves the destination ID untouched and creates no folder in dst.
    EXPECT_EQ(destination, before);
    EXPECT_EQ(CountEntries(*this / "dst"), 0);
}

TEST_F(UFileFoldersTest, DuplicateFolderKeepsTheUnicodeNameAndFindsAnExistingFolder)
{
    const std::string name = "\xE6\x97\xA5\xE6\x9C\xAC Folder"; // in no Mac Roman
    std::filesystem::create_directories(*this / "src" / name);
    std::filesystem::create_directory(*this / "dst");
    const long src = filestest::FolderID(*this / "src");
    CInfoPBRec pb;
    std::string entryName; // the catalog name, a short form
    // The call is given the short catalog name rather than the UTF-8 name. The copy must still
    // bear the full name on disk.
    ASSERT_EQ(filestest::IndexedInfo(mVRefNum, SInt32(src), 1, &pb, &entryName), noErr);
    PString catalogName(entryName);

    const long dst = filestest::FolderID(*this / "dst");
    long made = 0;
    ASSERT_EQ(UFile::DuplicateFolder(mVRefNum, src, catalogName, mVRefNum, dst, &made, false), noErr);
    EXPECT_TRUE(std::filesystem::is_directory(*this / "dst" / name));
    EXPECT_EQ(made, filestest::FolderID(*this / "dst" / name));

    long again = 0;
    // Duplicating again finds the folder already made and returns its ID rather than an error.
    EXPECT_EQ(UFile::DuplicateFolder(mVRefNum, src, catalogName, mVRefNum, dst, &again, false), noErr);
    EXPECT_EQ(again, made);
}

TEST_F(UFileFoldersTest, FileHoldingTheNameBlocksTheFolder)
{
    std::filesystem::create_directories(*this / "src/blocked");
    std::filesystem::create_directory(*this / "dst");
    std::ofstream(*this / "dst/blocked") << "file";
    long made = 0;
    // A file already holding the name gives dupFNErr and is left with its contents.
    EXPECT_EQ(UFile::DuplicateFolder(mVRefNum, filestest::FolderID(*this / "src"), PString("blocked"), mVRefNum,
                                     filestest::FolderID(*this / "dst"), &made, false),
              dupFNErr);
    EXPECT_EQ(testsupport::ReadFile(*this / "dst/blocked"), "file");
}

TEST_F(UFileFoldersTest, CreateOrGetFolderMakesOrFindsAndCopiesFinderInfo)
{
    long made = 0;
    CInfoPBRec info{};
    info.dirInfo.ioDrUsrWds.frLocation = {12, 34};
    // When folder info is passed, its Finder location is written to the new folder. The second
    // call passes none and just finds the folder.
    ASSERT_EQ(UFile::CreateOrGetFolder(mVRefNum, fsRtDirID, PString("new"), &made, &info.dirInfo), noErr);
    EXPECT_EQ(made, filestest::FolderID(*this / "new"));
    long found = 0;
    EXPECT_EQ(UFile::CreateOrGetFolder(mVRefNum, fsRtDirID, PString("new"), &found, nullptr), noErr);
    EXPECT_EQ(found, made);
    CInfoPBRec read;
    ASSERT_EQ(UFile::GetFileInfos(mVRefNum, fsRtDirID, PString("new"), &read), noErr);
    EXPECT_EQ(read.dirInfo.ioDrUsrWds.frLocation.v, 12);
    EXPECT_EQ(read.dirInfo.ioDrUsrWds.frLocation.h, 34);
}

TEST_F(UFileFoldersTest, VolumeRootsKeepTheirOwnFolderInfo)
{
    std::filesystem::create_directory(*this / "folder");
    CInfoPBRec before;
    ASSERT_EQ(UFile::GetFileInfos(mVRefNum, fsRtDirID, PString("folder"), &before), noErr);
    // Both calls, copying from the folder to the root and from the root to the folder, must
    // succeed. Afterwards, the folder's DInfo must be byte-identical to what it was before.
    EXPECT_EQ(UFile::CopyFolderInfo(mVRefNum, filestest::FolderID(*this / "folder"), mVRefNum, fsRtDirID), noErr);
    EXPECT_EQ(UFile::CopyFolderInfo(mVRefNum, fsRtDirID, mVRefNum, filestest::FolderID(*this / "folder")), noErr);
    CInfoPBRec after;
    ASSERT_EQ(UFile::GetFileInfos(mVRefNum, fsRtDirID, PString("folder"), &after), noErr);
    EXPECT_EQ(std::memcmp(&before.dirInfo.ioDrUsrWds, &after.dirInfo.ioDrUsrWds, sizeof(DInfo)), 0);
}

} // namespace
