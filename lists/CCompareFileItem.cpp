/*
 * Lets a comparison row reach its CListCompare for drawing and double clicks; GetList assumes the
 * row's table is one.
 */
#include "lists/CCompareFileItem.h"

#include "lists/CListCompare.h"

void CCompareFileItem::DoubleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean)
{
    CListCompare* list = GetList();
    // A zero double-click message sends nothing; otherwise the list itself goes with the message.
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
