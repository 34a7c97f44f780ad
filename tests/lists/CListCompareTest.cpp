/*
 * Tests CListCompare, a list that turns flat CompareStruct records (a level, a folder flag,
 * difference bits and a name) into outline rows. The fixture builds each record with Record, adds
 * them one at a time with AddItem, and reads every row back through the index its CCompareFileItem
 * keeps into the list's stored records. The tests check several things: which first-level rows a
 * mask lets through; that expanding a folder adds sub-rows while the first-level rows stay the
 * same objects; that a mask change rebuilds the rows collapsed; and which icons and text each
 * column draws. A first-level row appears only after the next first-level record has been added.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "lists/CCompareFileItem.h"
#include "platform/MacRoman.h"
#include "lists/CCompareWindow.h"
#include "lists/CListCompare.h"
#include "tests/lists/ListsTestSupport.h"

namespace {

using namespace liststest;

// With only these bits set, the mask test still shows the record found only on the second volume
// and the file/folder clash, which makes this the smallest mask the tests use.
constexpr UInt16 kAlwaysShown = kFileAndFolder | kNotCompared;
// Sets every bit of the low byte, which covers every difference kind the tests set in the UInt8
// differences field.
constexpr UInt16 kEverything = 0xFF;

// Records are added in order, so a record of level n + 1 falls inside the folder most recently
// added at level n. The name is stored as a length-prefixed Str255 through TextToStr255.
CompareStruct Record(int level, bool isFolder, UInt8 differences, const std::string& name)
{
    // Value-initialised, so every field not set below starts at zero.
    CompareStruct record{};
    record.level = UInt8(level);
    record.isFolder = isFolder ? 1 : 0;
    record.differences = differences;
    TextToStr255(name, record.name);
    return record;
}

class CListCompareTest : public ListWindowTest {
protected:
    void SetUp() override
    {
        ListWindowTest::SetUp();
        mContainer.resize(700, 400);
        // The list is created with the container as its parent, after the container has its 700 by
        // 400 size.
        mList = std::make_unique<CListCompare>(&mContainer);
        mContainer.show();
    }

    void Add(int level, bool isFolder, UInt8 differences, const std::string& name)
    {
        // Only appends a record. When its row appears is up to the list; see the third test.
        mList->AddItem(Record(level, isFolder, differences, name));
    }

    std::string NameOf(const LOutlineItem* row) const
    {
        // A row holds only an index into the list's records. The name is read from the stored
        // record and converted from Mac Roman to UTF-8, so it can be compared with plain string
        // literals. The cast relies on every row of this list being a CCompareFileItem.
        const CompareStruct entry = mList->GetList().GetItem(static_cast<const CCompareFileItem*>(row)->GetIndex());
        return UTF8FromMacRoman(Str255View(entry.name));
    }

    std::vector<std::string> Names(const std::vector<std::unique_ptr<LOutlineItem>>& rows) const
    {
        // Names are kept in row order, so comparisons check the order as well as the set.
        std::vector<std::string> names;
        for (const auto& row : rows)
            names.push_back(NameOf(row.get()));
        return names;
    }

    LOutlineItem* FirstLevelRow(const std::string& name) const
    {
        // Searches only the current first-level rows, so nested or hidden records give null.
        // Callers look a row up again after a rebuild instead of keeping an old pointer.
        for (const auto& row : mList->GetFirstLevelItems()) {
            if (NameOf(row.get()) == name)
                return row.get();
        }
        return nullptr;
    }

    SOutlineDrawContents Contents(LOutlineItem* row, UInt32 col, SInt16* iconID = nullptr)
    {
        SOutlineDrawContentsExtra record;
        // Asks the row for what it would draw in cell {1, col}. The icon ID is passed back only
        // when the caller supplies somewhere to put it.
        static_cast<COutlineItem*>(row)->GetDrawContentsExtra({1, col}, record);
        if (iconID)
            *iconID = record.cIconID;
        return record.contents;
    }

    // Declared before mList, so mList, whose widget lives in this container, is destroyed first.
    QWidget mContainer;
    std::unique_ptr<CListCompare> mList;
};

TEST_F(CListCompareTest, AFolderOf200000RecordsExpandsWithoutRebuildingTheList)
{
    // Total records: alone + big + 199,997 inside + last + changed = 200,001, the count asserted
    // below.
    constexpr int kInside = 199997;
    mList->SetMask(kEverything);
    Add(0, false, kOnlyOnFirst, "alone");
    Add(0, true, kOnlyOnSecond, "big");
    for (int index = 0; index < kInside; ++index)
        Add(1, false, kOnlyOnSecond, "file " + std::to_string(index));
    Add(0, true, 0, "last");
    Add(1, false, kSizeDiffers, "changed");
    ASSERT_EQ(mList->GetList().GetCount(), 200001);
    // Builds the first-level rows. "last" has no difference bits of its own but is shown, because
    // its child "changed" differs.
    mList->ExpandFolder(nullptr, 0);
    EXPECT_EQ(Names(mList->GetFirstLevelItems()), (std::vector<std::string>{"alone", "big", "last"}));

    // Keeps the row pointers so that, after Expand, equal pointers prove the existing rows were
    // kept and not rebuilt.
    std::vector<const LOutlineItem*> before;
    for (const auto& row : mList->GetFirstLevelItems())
        before.push_back(row.get());
    LOutlineItem* big = FirstLevelRow("big");
    ASSERT_NE(big, nullptr);
    big->Expand();
    ASSERT_EQ(big->GetSubItems().size(), std::size_t(kInside));
    EXPECT_EQ(NameOf(big->GetSubItems().back().get()), "file " + std::to_string(kInside - 1));
    std::vector<const LOutlineItem*> after;
    for (const auto& row : mList->GetFirstLevelItems())
        after.push_back(row.get());
    EXPECT_EQ(after, before) << "expanding a folder rebuilt the rows of the first level";
    // Worked: 200,001 records minus "last", whose own bits are 0, gives 200,000.
    EXPECT_EQ(mList->CountShown(0), 200000) << "the folder without differences of its own is not counted";

    // Collapsing drops the sub-rows instead of keeping them hidden.
    big->Collapse();
    EXPECT_TRUE(big->GetSubItems().empty());
}

TEST_F(CListCompareTest, RowsFollowTheMaskAndAMaskChangeRebuilds)
{
    // Each folder's row depends on its child. "grown" makes "sizes only" pass kSizeDiffers, and
    // "moded" makes "owned" pass kFileOwnerDiffers even though the folder's own bit is
    // kFolderOwnerDiffers.
    Add(0, true, 0, "sizes only");
    Add(1, false, kSizeDiffers, "grown");
    Add(0, true, kFolderOwnerDiffers, "owned");
    Add(1, false, kFileOwnerDiffers | kDateDiffers, "moded");
    Add(0, false, kOnlyOnSecond, "new");
    Add(0, true, kFileAndFolder, "clash");
    struct Case {
        UInt16 mask;
        std::vector<std::string> shown;
    };
    for (const Case& c : {Case{kAlwaysShown, {"new", "clash"}},
                          Case{kAlwaysShown | kSizeDiffers, {"sizes only", "new", "clash"}},
                          Case{kAlwaysShown | kFolderOwnerDiffers, {"owned", "new", "clash"}},
                          Case{kAlwaysShown | kFileOwnerDiffers, {"owned", "new", "clash"}},
                          Case{kEverything, {"sizes only", "owned", "new", "clash"}}}) {
        // The last case leaves kEverything set, so "owned" can be expanded to show "moded" below.
        mList->SetMask(c.mask);
        EXPECT_EQ(Names(mList->GetFirstLevelItems()), c.shown) << "mask " << c.mask;
    }

    LOutlineItem* owned = FirstLevelRow("owned");
    owned->Expand();
    EXPECT_EQ(Names(owned->GetSubItems()), std::vector<std::string>{"moded"});
    // Both "moded" bits, file owner and date, fall outside this mask, so after the rebuild "owned"
    // stays shown for its own bit and its child does not.
    mList->SetMask(kAlwaysShown | kFolderOwnerDiffers);
    // Looked up again because the rebuild may have replaced the row the old pointer named.
    owned = FirstLevelRow("owned");
    ASSERT_NE(owned, nullptr);
    EXPECT_FALSE(owned->IsExpanded()) << "the mask's change did not rebuild the rows";
    owned->Expand();
    EXPECT_TRUE(owned->GetSubItems().empty()) << "a row beneath shown though its bits do not meet the mask";
}

TEST_F(CListCompareTest, AFolderOfTheFirstLevelGetsItsRowOnceItsContentMakesItShown)
{
    // With this mask, "folder" counts only through the kSizeDiffers of "grown", two levels down.
    mList->SetMask(kAlwaysShown | kSizeDiffers);
    Add(0, true, 0, "folder");
    EXPECT_TRUE(mList->GetFirstLevelItems().empty()) << "a folder without differences so far";
    Add(1, true, 0, "inner");
    Add(2, false, kSizeDiffers, "grown");
    EXPECT_TRUE(mList->GetFirstLevelItems().empty()) << "rows come when the next item of the first level does";
    // A new first-level record settles the previous first-level folder, so "folder" gets its row
    // here.
    Add(0, true, 0, "same");
    Add(1, false, 0, "unchanged");
    Add(0, false, kOnlyOnFirst, "old");
    EXPECT_EQ(Names(mList->GetFirstLevelItems()), (std::vector<std::string>{"folder", "old"}));
    // Six records were added and four are kept. The message says "same" is among those kept,
    // though it gets no row.
    EXPECT_EQ(mList->GetList().GetCount(), 4) << "the folder whose content is identical stays in the list";

    LOutlineItem* folder = FirstLevelRow("folder");
    folder->Expand();
    ASSERT_EQ(Names(folder->GetSubItems()), std::vector<std::string>{"inner"});
    folder->GetSubItems()[0]->Expand();
    EXPECT_EQ(Names(folder->GetSubItems()[0]->GetSubItems()), std::vector<std::string>{"grown"});
    // Only "grown" lies inside the folder with differences of its own that meet the mask.
    EXPECT_EQ(mList->CountShown(1), 1) << "shown within the folder";
    // Worked: the records whose own bits pass are "grown" and "old", which gives 2. The folders
    // have no bits and are not counted, as in the first test.
    EXPECT_EQ(mList->CountShown(0), 2);
}

TEST_F(CListCompareTest, MarkersShowWhatDiffers)
{
    mList->SetMask(kEverything);
    Add(0, false, kOnlyOnSecond, "second only");
    Add(0, false, kOnlyOnFirst, "first only");
    Add(0, true, kFileAndFolder, "clash");
    Add(0, false, kSizeDiffers | kDateDiffers | kFileOwnerDiffers, "all three");
    Add(0, true, kFolderOwnerDiffers, "folder owner");
    Add(0, false, kNotCompared, "unreadable");
    struct Case {
        const char* name;
        SInt16 icons[3]; // columns 2, 3 and 4
    };
    // Each case lists the icon IDs expected in columns 2, 3 and 4, where 0 means no icon.
    for (const Case& c : {Case{"second only", {603, 0, 0}}, Case{"first only", {0, 0, 603}},
                          Case{"clash", {603, 0, 603}}, Case{"all three", {600, 601, 602}},
                          Case{"folder owner", {0, 0, 602}}, Case{"unreadable", {0, 604, 0}}}) {
        LOutlineItem* row = FirstLevelRow(c.name);
        ASSERT_NE(row, nullptr) << c.name;
        for (UInt32 col = 2; col <= 4; ++col) {
            SInt16 icon = 0;
            const SOutlineDrawContents contents = Contents(row, col, &icon);
            EXPECT_EQ(icon, c.icons[col - 2]) << c.name << ", column " << col;
            // Whether a cell has an icon must agree with a nonzero ID, so neither can be set
            // without the other.
            EXPECT_EQ(contents.outHasIcon, icon != 0) << c.name << ", column " << col;
        }
    }
    // Found on neither volume: the name it was listed under stands for it.
    const SOutlineDrawContents unreadable = Contents(FirstLevelRow("unreadable"), 1);
    EXPECT_EQ(UTF8FromMacRoman(Str255View(unreadable.outTextString)), "unreadable");
    // Byte 0 of the Pascal string is its length, so 0 means column 1 has no text for an item only
    // on the first volume.
    EXPECT_EQ(Contents(FirstLevelRow("first only"), 1).outTextString[0], 0) << "no volume: nothing to name";
}

} // namespace
