/*
 * Tests CScanFolder in two ways. Full scans count folders, files and kilobytes below an item, with
 * an exclude mask. GetOneLevelList lists one folder into records holding a length byte, flags and
 * a name at kNameOffset. The Scan helper starts the scan thread and yields until ThreadFinished.
 * It reads the counts, then resumes the thread and yields once more so the thread can run on to
 * its end.
 */
#include <climits>
#include <memory>

#include "engine/CScanFolder.h"
#include "filesystem/UFile.h"
#include "platform/DateTimeUtils.h"
#include "tests/engine/TwoFoldersTest.h"
#include "tests/filesystem/FileObjectTestSupport.h"
#include "toolkit/CListStructs.h"

using namespace filestest;
using namespace fileobjecttest;

namespace {

struct Counts {
    UInt32 folders, files, kilobytes;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Counts& c)
{
    return out << c.folders << " folders, " << c.files << " files, " << c.kilobytes << " KB";
}

class CScanFolderTest : public TwoFoldersTest {
protected:
    // Runs a scan of `path` to its end, as the action run does.
    Counts Scan(const std::filesystem::path& path, long excludeMask)
    {
        auto* scanner = new CScanFolder;
        const FSSpec item = SpecOf(path);
        scanner->StartScan(&item, 0, excludeMask);
        while (!scanner->ThreadFinished())
            LThread::Yield();
        // The counts are read while the finished thread still waits, before Resume lets it go on.
        const Counts counts{scanner->mFolderCount, scanner->mFileCount, scanner->mScannedKB};
        scanner->Resume();
        LThread::Yield();
        return counts;
    }
};

TEST_F(CScanFolderTest, CountsASingleFileAndNoFolder)
{
    WriteText(*this / "source/file", std::string(3000, 'x'));
    // 3000 bytes count as 3 KB, so a partial kilobyte is rounded up (3000 / 1024 ≈ 2.93).
    EXPECT_EQ(Scan(*this / "source/file", 4), (Counts{0, 1, 3}));
}

TEST_F(CScanFolderTest, CountsEveryLevelOfADeepTree)
{
    std::filesystem::path folder = *this / "source";
    for (int level = 0; level < 100; ++level) {
        WriteText(folder / "file", "x");
        folder /= "f";
        std::filesystem::create_directory(folder);
    }
    WriteText(folder / "file", "x");
    // The scanned folder itself is not counted, giving 100 folders. There are 101 one-byte files,
    // each counting as 1 KB.
    EXPECT_EQ(Scan(*this / "source", 4), (Counts{100, 101, 101}));
}

TEST_F(CScanFolderTest, ExcludedCompanionsAreNeitherCountedNorEntered)
{
    std::filesystem::create_directories(*this / "source/deeper");
    for (const char* path : {"source/Desktop DB", "source/deeper/Desktop DB", "source/deeper/kept"})
        WriteText(*this / path, std::string(2048, 'x'));
    // Mask 4 leaves out both "Desktop DB" files, so only "kept" counts: one file of 2 KB. Mask 0
    // counts all three: 3 × 2 KB.
    EXPECT_EQ(Scan(*this / "source", 4), (Counts{1, 1, 2}));
    EXPECT_EQ(Scan(*this / "source", 0), (Counts{1, 3, 6}));
}

TEST_F(CScanFolderTest, ListingGoesOnPastAnEntryBeyondTheLongestPath)
{
    const std::string name(200, 'd');
    MakeChainThroughDescriptors(*this / "source", name, 24);
    // The deepest folder the kernel reaches by path: its folder entry cannot be read,
    // the file after it can.
    std::filesystem::path reached = *this / "source";
    // The loop stops at the deepest folder whose path plus two more names still fits. That
    // folder's child folder then lies beyond the longest path, while its short "z.txt" does not.
    while ((reached / name / name).string().size() < PATH_MAX)
        reached /= name;
    reached /= name;
    const std::unique_ptr<CListStructs> list(CScanFolder::GetOneLevelList(mVRefNum, FolderID(reached), 0));
    ASSERT_EQ(list->GetCount(), 1);
    UInt8 record[256] = {};
    list->GetNthStruct(1, record, sizeof record);
    EXPECT_EQ(Text(record + CScanFolder::kNameOffset), "z.txt");
}

TEST_F(CScanFolderTest, ListingKeepsLongNamesWhole)
{
    const std::string forty(40, 'n');
    const std::string longest(253, 'l');
    WriteText(*this / "source" / forty, "x");
    WriteText(*this / "source" / longest, "x");
    std::filesystem::create_directory(*this / "source/folder");
    const std::unique_ptr<CListStructs> list(CScanFolder::GetOneLevelList(mVRefNum, mSourceID, 0));
    ASSERT_EQ(list->GetCount(), 3);
    std::vector<std::string> names;
    for (long i = 1; i <= list->GetCount(); ++i) {
        UInt8 record[256] = {};
        list->GetNthStruct(i, record, sizeof record);
        const std::string name = Text(record + CScanFolder::kNameOffset);
        // Each record's length byte is the name length plus 5. The second byte is 1 only for the
        // folder, and the folder flag is set only for it.
        EXPECT_EQ(record[0], name.size() + 5) << name;
        EXPECT_EQ(record[1], name == "folder" ? 1 : 0) << name;
        EXPECT_EQ(bool(record[3] & CScanFolder::kScanFolder), name == "folder") << name;
        // Every name reaches its item, also one too long for a record.
        EXPECT_TRUE(UFile::ExistsOnDisk(mVRefNum, mSourceID, record + CScanFolder::kNameOffset)) << name;
        names.push_back(name);
    }
    // The 40-character name comes back whole, not shortened.
    EXPECT_NE(std::find(names.begin(), names.end(), forty), names.end());
}

} // namespace
