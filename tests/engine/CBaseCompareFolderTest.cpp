/*
 * Tests CBaseCompareFolder's one-level listing of a source folder against a destination folder.
 * GetOneLevelList returns a CListStructs of CompFolderStruct records, side 0 for the source and 1
 * for the destination, in an order that lets TakeNextItems hand back namesakes as a pair or a
 * record alone. The helpers copy records out by their 1-based index and read their long, disk and
 * catalog names. Other tests cover how dates and items are compared and which masks leave items
 * out of a listing.
 */
#include <sys/time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/CBaseCompareFolder.h"
#include "filesystem/UFile.h"
#include "tests/engine/TwoFoldersTest.h"
#include "tests/filesystem/FileObjectTestSupport.h"
#include "toolkit/CListStructs.h"

using namespace filestest;
using namespace fileobjecttest;

namespace {

struct Listed {
    std::string name;
    int side;
    UInt16 flags;
};

// Indices run from 1 to GetCount; each record is copied out by value.
std::vector<CompFolderStruct> Records(CListStructs& list)
{
    std::vector<CompFolderStruct> records;
    for (long i = 1; i <= list.GetCount(); ++i) {
        CompFolderStruct record{};
        list.GetNthStruct(i, &record, sizeof record);
        records.push_back(record);
    }
    return records;
}

std::string LongName(const CompFolderStruct& record)
{
    return Text(CBaseCompareFolder::GetLongName(&record));
}

// Names and sides in list order.
std::vector<std::pair<std::string, int>> Order(CListStructs& list)
{
    std::vector<std::pair<std::string, int>> order;
    for (const CompFolderStruct& record : Records(list))
        order.emplace_back(LongName(record), record.side);
    return order;
}

using List = std::unique_ptr<CListStructs>;

class CBaseCompareFolderTest : public TwoFoldersTest {
protected:
    // Both sides on the fixture's one volume; the caller owns the list through a unique_ptr.
    List Listing(SInt16 excludeMask = 0)
    {
        return List(CBaseCompareFolder::GetOneLevelList(nullptr, mVRefNum, mSourceID, mVRefNum, mDestID, excludeMask));
    }
};

std::string DiskName(const CompFolderStruct& record)
{
    return Text(CBaseCompareFolder::GetDiskName(&record));
}

// The bytes on disk of the item that `name` reaches in folder `dirID`.
std::string Reached(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name)
{
    // Resolves name within dirID to an FSRef and returns its bytes; "(nothing)" marks a failed
    // lookup and matches no name the tests use.
    FSSpec spec{};
    FSRef ref{};
    if (UFile::MakeFileSpec(vRefNum, dirID, name, &spec) != noErr || FSpMakeFSRef(&spec, &ref) != noErr)
        return "(nothing)";
    return std::string(ref.name, ref.nameLength);
}

// One name in the two byte forms the cases call composed and decomposed; the bytes differ, so on
// disk they are two items.
const std::string kComposed = "caf\xC3\xA9";
const std::string kDecomposed = "cafe\xCC\x81";
// One of the names the cases list as having no short Mac form.
const std::string kLongest(240, 'l');

TEST_F(CBaseCompareFolderTest, NamesakesHaveTheSameNameOnDiskByteForByte)
{
    // The walk in list order: a pair by its name, a lone record with "<" (source) or ">".
    struct Case {
        const char* label;
        std::vector<std::string> source;
        std::vector<std::string> dest;
        std::vector<std::string> walk;
    };
    // Trace of the first case: x, Y, y, z in that order, no two alike byte for byte, so each comes
    // out alone, Y and z from the destination.
    const Case cases[] = {
        {"another case is another name", {"x", "y"}, {"Y", "z"}, {"<x", ">Y", "<y", ">z"}},
        {"case twins on both sides", {"A.h", "a.h"}, {"a.h", "A.h"}, {"A.h", "a.h"}},
        {"one twin copied", {"xt_CONNMARK.h", "xt_connmark.h"}, {"xt_connmark.h"}, {"<xt_CONNMARK.h", "xt_connmark.h"}},
        {"the other twin copied", {"xt_CONNMARK.h", "xt_connmark.h"}, {"xt_CONNMARK.h"}, {"xt_CONNMARK.h", "<xt_connmark.h"}},
        {"composed and decomposed", {kComposed, kDecomposed}, {kDecomposed}, {kDecomposed, "<" + kComposed}},
        {"decomposed only at the destination", {kComposed}, {kDecomposed}, {">" + kDecomposed, "<" + kComposed}},
        {"names without a short Mac form", {"bad\xFF", "\xF0\x9F\x98\x80smile", kLongest}, {kLongest, "bad\xFF", "\xF0\x9F\x98\x80smile"},
         {"bad\xFF", kLongest, "\xF0\x9F\x98\x80smile"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const char* folder : {"source", "dest"}) {
            // Both folders are made anew for each case, so their IDs change and are read again
            // below.
            std::filesystem::remove_all(*this / folder);
            std::filesystem::create_directories(*this / folder);
        }
        for (const std::string& name : c.source)
            WriteText(*this / "source" / name, "source " + name);
        for (const std::string& name : c.dest)
            WriteText(*this / "dest" / name, "dest " + name);
        mSourceID = FolderID(*this / "source");
        mDestID = FolderID(*this / "dest");
        const List list = Listing();

        // The list's order is the pairing's: names strictly ascending, a name's source record first.
        const std::vector<CompFolderStruct> records = Records(*list);
        // The order the walk relies on: CompareItems strictly ascending, or equal with the
        // source's record first.
        for (std::size_t i = 1; i < records.size(); ++i) {
            const int order = CBaseCompareFolder::CompareItems(&records[i - 1], &records[i]);
            EXPECT_TRUE(order < 0 || (order == 0 && records[i - 1].side < records[i].side))
                << DiskName(records[i - 1]) << " before " << DiskName(records[i]);
        }
        // Each record's name reaches its own item, twins included.
        for (const CompFolderStruct& record : records) {
            // record.name must lead to the item whose disk name the record carries, which matters
            // for twins that differ only in case.
            EXPECT_EQ(Reached(mVRefNum, record.side == 0 ? mSourceID : mDestID, record.name), DiskName(record))
                << Text(record.name);
        }

        std::vector<std::string> walk;
        // The loop ends only because each TakeNextItems call takes records off the list.
        while (list->GetCount() > 0) {
            CompFolderStruct first{};
            CompFolderStruct second{};
            // True for a pair, with first the source's record and second its namesake; false
            // leaves one lone record in first.
            if (CBaseCompareFolder::TakeNextItems(*list, &first, &second)) {
                EXPECT_EQ(first.side, 0);
                EXPECT_EQ(DiskName(first), DiskName(second));
                walk.push_back(DiskName(first));
            } else {
                walk.push_back((first.side == 0 ? "<" : ">") + DiskName(first));
            }
        }
        EXPECT_EQ(walk, c.walk);
    }
}

TEST_F(CBaseCompareFolderTest, SourceRecordComesFirstWhateverTheDates)
{
    WriteText(*this / "source/same", "old");
    WriteText(*this / "dest/same", "new");
    // The source's file gets a date of 1000000000 seconds, years before the destination's fresh
    // one.
    const timeval old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimes((*this / "source/same").c_str(), old);
    const List list = Listing();
    const std::vector<std::pair<std::string, int>> expected = {{"same", 0}, {"same", 1}};
    EXPECT_EQ(Order(*list), expected);
    const auto records = Records(*list);
    const UInt32 sourceDate = records[0].dirIDOrModDate;
    const UInt32 destDate = records[1].dirIDOrModDate;
    // For files dirIDOrModDate holds the modification date.
    EXPECT_LT(sourceDate, destDate);
    // Same name and size, dates far apart: NotEqualItems still reports the two as equal.
    EXPECT_FALSE(CBaseCompareFolder::NotEqualItems(&records[0], &records[1]));
}

TEST(CBaseCompareFolderDates, HoursAndASecondCountAsEqual)
{
    // A difference of 1 s, of whole hours up to 23 (82800 s), or of whole hours plus 1 s counts as
    // equal in either order; 2 s, 3602 s and a full day do not, and 0xFFFFFFFF against 0 does not
    // wrap round to one second.
    const struct {
        UInt32 a, b;
        bool differ;
    } cases[] = {
        {1000, 1001, false}, {1000, 1002, true}, {0, 3600, false},  {0, 3601, false},
        {0, 3602, true},     {0, 86400, true},   {0, 82800, false}, {82800, 0, false},
        {0, 82801, false},   {0, 86401, true},   {5, 5, false},     {0xFFFFFFFF, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CBaseCompareFolder::NotEqualDates(c.a, c.b), c.differ) << c.a << " against " << c.b;
}

TEST_F(CBaseCompareFolderTest, ListsNothingForItselfAndOneSideAlone)
{
    WriteText(*this / "source/a", "s");
    WriteText(*this / "dest/b", "d");
    // Source and destination the same folder: nothing is listed.
    EXPECT_EQ(List(CBaseCompareFolder::GetOneLevelList(nullptr, mVRefNum, mSourceID, mVRefNum, mSourceID, 0))->GetCount(), 0);
    // A vRefNum of 0 leaves that side out.
    const List destOnly(CBaseCompareFolder::GetOneLevelList(nullptr, 0, mSourceID, mVRefNum, mDestID, 0));
    EXPECT_EQ(Order(*destOnly), (std::vector<std::pair<std::string, int>>{{"b", 1}}));
    const List sourceOnly(CBaseCompareFolder::GetOneLevelList(nullptr, mVRefNum, mSourceID, 0, mDestID, 0));
    EXPECT_EQ(Order(*sourceOnly), (std::vector<std::pair<std::string, int>>{{"a", 0}}));
    // A folder that is gone lists nothing on either side.
    std::filesystem::remove_all(*this / "dest");
    // With the destination gone, the source's a is not listed either.
    EXPECT_EQ(Listing()->GetCount(), 0);
}

TEST_F(CBaseCompareFolderTest, MasksDropWhatTheyName)
{
    WriteText(*this / "source/.DS_Store", "");
    WriteText(*this / "source/Icon\r", "");
    std::filesystem::create_directories(*this / "source/Tool.app");
    // A Volumes folder at the volume's root and another in source, both made invisible.
    std::filesystem::create_directories(*this / "Volumes");
    std::filesystem::create_directories(*this / "source/Volumes");
    for (const SInt32 folder : {SInt32(fsRtDirID), mSourceID})
        ASSERT_EQ(UFile::SetInvisible(mVRefNum, folder, PString("Volumes"), true), noErr) << folder;
    struct Case {
        SInt16 mask;
        std::vector<std::string> listed;
    };
    // kCompInvisible drops the invisible Volumes, kCompDSStore drops .DS_Store, and kCompSystem
    // drops nothing since source is not the root; Icon\r stays under every mask.
    const Case cases[] = {
        {0, {".DS_Store", "Icon\r", "Tool.app", "Volumes"}},
        {kCompInvisible, {".DS_Store", "Icon\r", "Tool.app"}},
        {kCompDSStore, {"Icon\r", "Tool.app", "Volumes"}},
        {kCompSystem, {".DS_Store", "Icon\r", "Tool.app", "Volumes"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> listed;
        for (const CompFolderStruct& record : Records(*Listing(c.mask)))
            listed.push_back(LongName(record));
        EXPECT_EQ(listed, c.listed) << "mask " << c.mask;
    }
    for (const CompFolderStruct& record : Records(*Listing())) {
        const std::string name = LongName(record);
        // Only the .app folder carries kCompApplication.
        EXPECT_EQ(bool(record.flags & kCompApplication), name == "Tool.app") << name;
        EXPECT_FALSE(record.flags & kCompFolderIcon) << name << ": visible";
        EXPECT_FALSE(record.flags & kCompSystem) << name << ": not at the root";
    }
    // The same invisible companion folder at the root is a system item.
    const auto rootNames = [&](SInt16 mask) {
        std::vector<std::string> names;
        // The volume's root listed as the source, with no destination side.
        const List root(CBaseCompareFolder::GetOneLevelList(nullptr, mVRefNum, fsRtDirID, 0, 0, mask));
        for (const CompFolderStruct& record : Records(*root))
            names.push_back(LongName(record));
        return names;
    };
    EXPECT_EQ(std::ranges::count(rootNames(0), "Volumes"), 1);
    EXPECT_EQ(std::ranges::count(rootNames(kCompSystem), "Volumes"), 0);
}

TEST_F(CBaseCompareFolderTest, LongNamesAreKeptWholeAndReachTheirItem)
{
    for (const std::string& name : {kLongest, std::string(40, 'm')})
        WriteText(*this / "source" / name, name);
    // 240 'l' sorts before 40 'm'.
    const auto records = Records(*Listing());
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(LongName(records[0]), kLongest);
    EXPECT_EQ(LongName(records[1]), std::string(40, 'm'));
    // Each record's own name still reaches its item, however long the whole name.
    for (const CompFolderStruct& record : records)
        EXPECT_EQ(Reached(mVRefNum, mSourceID, record.name), LongName(record));
}

} // namespace
