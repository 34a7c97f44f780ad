#include "lists/CListReport.h"

#include <optional>

#include "engine/UReportFile.h"
#include "lists/CReportFileItem.h"
#include "lists/UListEntries.h"
#include "platform/Resources.h"
#include "toolkit/CListStructs.h"

CListReport::CListReport(QWidget* container) : COutlineTable(container), mEntries(UReportFile::NewLog())
{
    SetColumnCount(2);
    SetColWidth(340, 1, 1);
    SetColWidth(185, 2, 2);
    SetRowHeight(UListEntries::kRowHeight);
    SetIndentStep(UListEntries::kIndentStep);
}

CListReport::~CListReport() = default;

void CListReport::SetEntries(short volume, CListStructs& entries)
{
    mVolume = volume;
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
    LOutlineItem* after = nullptr;
    for (long entry : UListEntries::GetSubEntries(*mEntries, index)) {
        std::unique_ptr<LOutlineItem> row;
        if (UListEntries::IsFolder(*mEntries, entry))
            row = std::make_unique<CReportDirectoryItem>(entry);
        else
            row = std::make_unique<CReportFileItem>(entry);
        after = InsertItem(std::move(row), parent, after);
    }
}

Boolean CListReport::GetItemSpec(long index, FSSpec* outSpec) const
{
    return UListEntries::FindItem(*mEntries, index, mVolume, outSpec);
}

void CListReport::GetInfo(const STableCell& cell, long index, SOutlineDrawContentsExtra& ioRecord) const
{
    SOutlineDrawContents& contents = ioRecord.contents;
    if (cell.col == 1) {
        contents.outShowSelection = true;
        UListEntries::GetName(*mEntries, index, contents.outTextString);
        FSSpec item;
        if (GetItemSpec(index, &item))
            UListEntries::GetItemLook(item, ioRecord);
    } else if (const UInt8 kind = UListEntries::GetKind(*mEntries, index); kind != 0) {
        GetIndString(contents.outTextString, kErrorStrings, kind);
    }
}
