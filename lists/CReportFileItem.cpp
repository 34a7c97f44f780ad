/*
 * Report rows forward drawing, double clicks and expansion to the owning CListReport, using their
 * entry index.
 */
#include "lists/CReportFileItem.h"

#include "filesystem/UFile.h"
#include "lists/CListReport.h"

CListReport* CReportFileItem::GetList() const
{
    return static_cast<CListReport*>(GetOutlineTable());
}

void CReportFileItem::GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord)
{
    GetList()->GetInfo(cell, mIndex, ioRecord);
}

void CReportFileItem::DoubleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean)
{
    FSSpec item;
    // Revealed only when the item's path still resolves.
    if (GetList()->GetItemSpec(mIndex, &item))
        UFile::NewSendRevealFileAppleEvent(&item, 1);
}

void CReportDirectoryItem::ExpandSelf()
{
    GetList()->ExpandFolder(this, GetIndex());
}
