/*
 * Shows a report log as an outline. SetEntries copies the log's records into the table's own list,
 * and ExpandFolder builds rows lazily, one level at a time, from each record's level byte. Rows
 * hold only an entry index: GetEntry decodes the record, and GetItemSpec resolves its folder path
 * to a file on the report's volume, which GetInfo uses for the name, icon and error text.
 */
#include "lists/CListReport.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/UReportFile.h"
#include "lists/CReportFileItem.h"
#include "lists/UListRows.h"
#include "platform/Resources.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"
#include "ui/UFlatOutline.h"

CListReport::CListReport(QWidget* container) : COutlineTable(container), mEntries(UReportFile::NewLog())
{
    SetColumnCount(2);
    SetColWidth(340, 1, 1);
    SetColWidth(185, 2, 2);
}

CListReport::~CListReport() = default;

// Layout read here: bytes 0 to 3 are length, level, folder flag and error class, byte 4 is the
// name's length, and the characters start at kLogEntrySize.
LogEntryStruct CListReport::GetEntry(CListStructs& log, long index)
{
    LogEntryStruct entry{};
    const UInt8* record = reinterpret_cast<const UInt8*>(log.GetNthStructPtr(index));
    entry.length = record[0];
    entry.level = record[1];
    entry.isFolder = record[2];
    entry.errorClass = record[3];
    // A record cut short keeps only the name bytes it holds.
    const long room = std::max(0L, log.GetNthStructLength(index) - UReportFile::kLogEntrySize);
    // Example: a record 3 bytes longer than kLogEntrySize whose length byte says 10 yields a
    // 3-character name.
    entry.name[0] = UInt8(std::min<long>(record[4], room));
    std::memcpy(entry.name + 1, record + UReportFile::kLogEntrySize, entry.name[0]);
    return entry;
}

int CListReport::LevelAt(long index) const
{
    return UInt8(mEntries->GetNthStructPtr(index)[1]);
}

void CListReport::SetEntries(short volume, CListStructs& entries)
{
    mVolume = volume;
    // The old copy is cleared first, so a second call replaces the entries rather than adding to
    // them.
    mEntries->RemoveAllItems();
    for (long index = 1; index <= entries.GetCount(); ++index)
        mEntries->AddStructToList(entries.GetNthStructPtr(index), entries.GetNthStructLength(index));
}

void CListReport::ExpandFolder(CReportFileItem* parent, long index)
{
    // Expanding a row already inserts its rows as one batch.
    std::optional<StInsertBatch> batch;
    if (parent == nullptr) {
        RemoveAllItems();
        batch.emplace(*this, nullptr);
    }
    const auto levelAt = [this](long entry) { return LevelAt(entry); };
    // Children are the entries one level deeper than entry `index`, scanned from index + 1; index
    // 0 means level 0 from the first entry.
    UFlatOutline::InsertRows(*this, parent, index == 0 ? 0 : LevelAt(index) + 1, index + 1, mEntries->GetCount(),
                             levelAt, [this](long entry) -> std::unique_ptr<LOutlineItem> {
                                 // Folder entries get expandable rows, so deeper levels are built
                                 // only when opened.
                                 if (GetEntry(*mEntries, entry).isFolder)
                                     return std::make_unique<CReportDirectoryItem>(entry);
                                 return std::make_unique<CReportFileItem>(entry);
                             });
}

Boolean CListReport::GetItemSpec(long index, FSSpec* outSpec) const
{
    const auto levelAt = [this](long entry) { return LevelAt(entry); };
    UFlatOutline::FindItem(mVolume, UFlatOutline::GetPath(index, levelAt),
                           [this](long entry, Str255 name) { CStr255::CopyPString(GetEntry(*mEntries, entry).name, name); },
                           outSpec);
    // Success is judged by FindItem leaving a non-zero volume reference in outSpec.
    return outSpec->vRefNum != 0;
}

void CListReport::GetInfo(const STableCell& cell, long index, SOutlineDrawContentsExtra& ioRecord) const
{
    SOutlineDrawContents& contents = ioRecord.contents;
    if (cell.col == 1) {
        contents.outShowSelection = true;
        CStr255::CopyPString(GetEntry(*mEntries, index).name, contents.outTextString);
        FSSpec item;
        // The icon and look are set only when the item still resolves on the volume.
        if (GetItemSpec(index, &item))
            UListRows::GetItemLook(item, ioRecord);
    } else if (const UInt8 kind = GetEntry(*mEntries, index).errorClass; kind != 0) {
        GetIndString(contents.outTextString, kErrorStrings, kind);
    }
}
