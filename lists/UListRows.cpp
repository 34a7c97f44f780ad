/*
 * Builds outline rows from a folder's catalog entries and formats an item's cell. InsertFolderRows
 * reads the folder by index, hands each item to the caller's row maker, and chains each inserted
 * row after the previous one. GetItemLook reads the item's catalog info first and touches the
 * record only when that succeeds.
 */
#include "lists/UListRows.h"

#include <optional>

#include "filesystem/UFile.h"
#include "framework/LOutlineTable.h"
#include "framework/QuickDraw.h"
#include "toolkit/CStr255.h"
#include "ui/COutlineItem.h"

namespace {

// The largest signed 16-bit value; indexing stops here even if the folder holds more items.
constexpr long kMaxEntries = 32767;

} // namespace

void UListRows::InsertFolderRows(LOutlineTable& table, LOutlineItem* parent, SInt16 volume, long folder,
                                 const RowMaker& makeRow)
{
    // A row's expansion is a batch of its own already.
    std::optional<LOutlineTable::StInsertBatch> batch;
    // The optional keeps the batch open until the function returns, so all first-level rows fall
    // inside it.
    if (parent == nullptr)
        batch.emplace(table, nullptr);
    LOutlineItem* previous = nullptr;
    for (long index = 1; index <= kMaxEntries; ++index) {
        CInfoPBRec pb{};
        FSSpec spec{};
        // The first index that cannot be read is taken as the end of the folder.
        if (UFile::GetIndexedInfo(volume, folder, index, &pb, spec.name) != noErr)
            break;
        spec.vRefNum = volume;
        spec.parID = SInt32(folder);
        // A row the maker declines does not move `previous`, so the next row still follows the
        // last one inserted.
        if (std::unique_ptr<LOutlineItem> row = makeRow(spec, pb))
            previous = table.InsertItem(std::move(row), parent, previous);
    }
}

void UListRows::AppendInParentheses(StringPtr text, ConstStr255Param inside)
{
    // Pascal literals whose first byte is the length. Example: "Disk" with "3 items" becomes "Disk
    // (3 items)".
    static const UInt8 kOpening[] = "\2 (";
    static const UInt8 kClosing[] = "\1)";
    CStr255::ConcatPStrings(text, kOpening);
    CStr255::ConcatPStrings(text, inside);
    CStr255::ConcatPStrings(text, kClosing);
}

Boolean UListRows::GetItemLook(const FSSpec& item, SOutlineDrawContentsExtra& ioRecord)
{
    CInfoPBRec pb{};
    if (UFile::GetFileInfos(item.vRefNum, item.parID, item.name, &pb) != noErr)
        return false;
    SOutlineDrawContents& contents = ioRecord.contents;
    Str255 longName;
    if (UFile::GetFileLongName(item.vRefNum, item.parID, item.name, longName) == noErr)
        CStr255::CopyPString(longName, contents.outTextString);
    // Set false as well when no icon is found, so a record reused from another item shows none.
    contents.outHasIcon = UFile::GetFileIconRef(item.vRefNum, item.parID, item.name, &ioRecord.iconRef) == noErr;
    // A folder's Finder flags lie where a file's do.
    const UInt16 flags = pb.hFileInfo.ioFlFndrInfo.fdFlags;
    if (flags & kIsAlias)
        contents.outTextStyle = SInt16(contents.outTextStyle | italic);
    if (flags & kIsInvisible)
        contents.outTextStyle = SInt16(contents.outTextStyle | outline);
    return true;
}
