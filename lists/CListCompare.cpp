/*
 * Builds the comparison outline lazily from the flat CCompareList. The walk calls AddItem for each
 * record, and each record of level 0 adds first-level rows from mPendingTopEntry on. Expanding a
 * folder row adds rows for the entries that follow its index. A row keeps only its entry index, so
 * drawing and GetItemSpec find the real items again by following entry names from each volume's
 * root. A mask change throws away every row and starts again from entry 1.
 */
#include "lists/CListCompare.h"

#include <algorithm>

#include "lists/CCompareDirectoryItem.h"
#include "lists/UListRows.h"
#include "toolkit/CStr255.h"
#include "ui/UFlatOutline.h"

namespace {

enum : SInt16 {
    kSizeIcon = 600,
    kDateIcon = 601,
    kOwnerIcon = 602,
    kOneSideIcon = 603,
    kNotComparedIcon = 604,
};

} // namespace

CListCompare::CListCompare(QWidget* container) : COutlineTable(container)
{
    // The two item columns are wide; the three marker columns between them are narrow.
    SetColumnCount(5);
    SetColWidth(293, 1, 1);
    SetColWidth(18, 2, 4);
    SetColWidth(293, 5, 5);
}

CListCompare::~CListCompare() = default;

void CListCompare::SetVolumes(SInt16 first, SInt16 second)
{
    mFirstVolume = first;
    mSecondVolume = second;
}

void CListCompare::AddItem(const CompareStruct& record)
{
    mList.AddItem(record);
    // Every earlier entry of the first level is complete once the next one comes.
    if (record.level == 0)
        AddFirstLevelRows();
}

void CListCompare::SetMask(UInt16 mask)
{
    // An unchanged mask keeps the rows, so the idle call can set it every tick.
    if (mask == mMask)
        return;
    mMask = mask;
    ExpandFolder(nullptr, 0);
}

void CListCompare::ExpandFolder(CCompareFileItem* parent, long index)
{
    if (parent == nullptr) {
        // Rebuilding starts over from entry 1, since rows may now appear or vanish anywhere.
        RemoveAllItems();
        mPendingTopEntry = 1;
        AddFirstLevelRows();
        return;
    }
    // The children are the entries one level below the folder's own, taken from index + 1 on.
    UFlatOutline::InsertRows(*this, parent, LevelAt(index) + 1, index + 1, mList.GetCount(),
                             [this](long entry) { return LevelAt(entry); },
                             [this](long entry) { return MakeShownRow(entry); });
}

void CListCompare::AddFirstLevelRows()
{
    StInsertBatch batch(*this, nullptr);
    // The start never goes past one beyond the last entry.
    const long first = std::min(mPendingTopEntry, mList.GetCount() + 1);
    UFlatOutline::InsertRows(*this, nullptr, 0, first, mList.GetCount(), [this](long entry) { return LevelAt(entry); },
                             [this](long entry) {
                                 std::unique_ptr<LOutlineItem> row = MakeShownRow(entry);
                                 const Boolean folder = mList.GetItem(entry).isFolder;
                                 // Example: entry 1 (a shown file) and entry 2 (a folder with no
                                 // shown content yet) leave mPendingTopEntry at 2. When entry 5 of
                                 // level 0 arrives, entry 2 is tried again with its content 3 and
                                 // 4, and it gets a row if that content now meets the mask.
                                 mPendingTopEntry = row != nullptr || !folder ? entry + 1 : entry;
                                 return row;
                             });
}

std::unique_ptr<LOutlineItem> CListCompare::MakeShownRow(long index) const
{
    // An entry whose own bits and content bits both miss the mask gets no row.
    if (!MeetsMask(mList.GetShownBits(index, UInt8(mMask))))
        return nullptr;
    if (mList.GetItem(index).isFolder)
        return std::make_unique<CCompareDirectoryItem>(index);
    return std::make_unique<CCompareFileItem>(index);
}

int CListCompare::LevelAt(long index) const
{
    return mList.GetItem(index).level;
}

void CListCompare::GetItemSpec(long index, FSSpec* first, FSSpec* second) const
{
    // The path is the chain of entries from the first level down to index, read from the levels of
    // the flat list.
    const std::vector<long> path = UFlatOutline::GetPath(index, [this](long entry) { return LevelAt(entry); });
    FindItem(path, mFirstVolume, first);
    FindItem(path, mSecondVolume, second);
}

void CListCompare::FindItem(const std::vector<long>& path, SInt16 volume, FSSpec* item) const
{
    UFlatOutline::FindItem(volume, path, [this](long entry, Str255 name) {
        CStr255::CopyPString(mList.GetItem(entry).name, name);
    }, item);
}

void CListCompare::GetInfo(const STableCell& cell, const CCompareFileItem& row, SOutlineDrawContentsExtra& ioRecord) const
{
    const CompareStruct entry = mList.GetItem(row.GetIndex());
    const UInt8 bits = entry.differences;
    switch (cell.col) {
    case 1:
    case 5: {
        // The row's ancestors are its super rows.
        std::vector<long> entries;
        // Walking the super rows upward and inserting each at the front gives the path from the
        // top down.
        for (const LOutlineItem* item = &row; item != nullptr; item = item->GetSuperItem())
            entries.insert(entries.begin(), static_cast<const CCompareFileItem*>(item)->GetIndex());
        FSSpec item;
        FindItem(entries, cell.col == 1 ? mFirstVolume : mSecondVolume, &item);
        FillItemCell(item, entry, ioRecord);
        // Column 5 draws the second side's item, indented like column 1. Column 1 also draws an
        // unfound entry's name when its bits include kNotCompared without kOnlyOnSecond;
        // kNotCompared | kOnlyOnSecond fails that test.
        if (cell.col == 5) {
            // Nested as in the first column, which the outline indents itself.
            ioRecord.contents.inIndent = SInt16(row.GetIndentDepth() * kIndentStep);
        } else if (item.vRefNum == 0 && (bits & (kNotCompared | kOnlyOnSecond)) == kNotCompared) {
            // An item that could not be read may be found on neither side: its name stands for it.
            ioRecord.contents.outShowSelection = true;
            CStr255::CopyPString(entry.name, ioRecord.contents.outTextString);
        }
        break;
    }
    case 2:
        // Each marker column shows one icon, and the first flag tested wins: only-on-second before
        // size, not-compared before date, only-on-first before owners.
        ioRecord.cIconID = (bits & kOnlyOnSecond) ? kOneSideIcon : (bits & kSizeDiffers) ? kSizeIcon : 0;
        break;
    case 3:
        ioRecord.cIconID = (bits & kNotCompared) ? kNotComparedIcon : (bits & kDateDiffers) ? kDateIcon : 0;
        break;
    case 4:
        ioRecord.cIconID = (bits & kOnlyOnFirst)                               ? kOneSideIcon
                           : (bits & (kFileOwnerDiffers | kFolderOwnerDiffers)) ? kOwnerIcon
                                                                                : 0;
        break;
    default:
        break;
    }
    // Any chosen icon turns on the cell's icon drawing.
    if (ioRecord.cIconID != 0)
        ioRecord.contents.outHasIcon = true;
}

void CListCompare::FillItemCell(const FSSpec& item, const CompareStruct& entry, SOutlineDrawContentsExtra& ioRecord) const
{
    // A side without the item leaves the cell as it came.
    if (item.vRefNum == 0)
        return;
    ioRecord.contents.outShowSelection = true;
    CStr255::CopyPString(entry.name, ioRecord.contents.outTextString);
    UListRows::GetItemLook(item, ioRecord);
}

long CListCompare::CountShown(long index) const
{
    long shown = 0;
    // Index 0 stands for the whole list: level -1 lets every entry through.
    const int level = index == 0 ? -1 : mList.GetItem(index).level;
    for (long entry = index + 1; entry <= mList.GetCount(); ++entry) {
        const CompareStruct item = mList.GetItem(entry);
        // The first entry at or above the folder's level ends its content. For example, with entry
        // 3 at level 1, entries 4 and 5 at level 2 and entry 6 at level 1, CountShown(3) looks at
        // entries 4 and 5 only.
        if (item.level <= level)
            break;
        // Only the entry's own differences count here, not those of its content.
        shown += MeetsMask(item.differences);
    }
    return shown;
}
