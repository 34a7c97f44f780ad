#include "lists/CCompareFileItem.h"

#include "lists/CListCompare.h"
#include "toolkit/UDrawing.h"
#include "ui/UDrawingWindows.h"

void CCompareFileItem::DrawRowAdornments(const Rect& rowFrame)
{
    const Rect band = {SInt16(rowFrame.top + 1), SInt16(rowFrame.left + 1), rowFrame.bottom, SInt16(rowFrame.right - 1)};
    UDrawingWindows::DrawColoredRect(UDrawing::kColorLightGrey3, 50, &band, 0);
}

void CCompareFileItem::DoubleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean)
{
    CListCompare* list = GetList();
    if (list->GetDoubleClickMsg() != 0)
        list->BroadcastMessage(MessageT(list->GetDoubleClickMsg()), list);
}

void CCompareFileItem::GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord)
{
    GetList()->GetInfo(cell, *this, ioRecord);
}

CListCompare* CCompareFileItem::GetList() const
{
    return static_cast<CListCompare*>(GetOutlineTable());
}
