/*
 * Draws and handles a row of the edit list window. The row's entry index in the edited list is
 * looked up once through the table and cached until ForgetListIndex. Both the drawing and the
 * control-click menu use this index.
 */
#include "lists/CEditListFileItem.h"

#include "framework/Events.h"
#include "framework/QuickDraw.h"
#include "lists/CListEditList.h"
#include "lists/UListRows.h"
#include "toolkit/CStr255.h"

CListEditList* CEditListFileItem::GetTable() const
{
    return static_cast<CListEditList*>(GetOutlineTable());
}

void CEditListFileItem::ClickCell(const STableCell& cell, const SMouseDownEvent& mouseDown)
{
    // The usual click runs first; a control-click then opens the contents menu for the row's entry
    // at the click point.
    COutlineItem::ClickCell(cell, mouseDown);
    if (mouseDown.macEvent.modifiers & controlKey)
        GetTable()->PopUpContentsMenu(GetListIndex(), mouseDown.macEvent.where);
}

long CEditListFileItem::GetListIndex()
{
    if (mListIndex == kNotLookedUp)
        mListIndex = GetOutlineTable() != nullptr ? GetTable()->GetItemInList(&mSpec) : 0;
    return mListIndex;
}

void CEditListFileItem::GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord)
{
    SOutlineDrawContents& contents = ioRecord.contents;
    if (cell.col == 1) {
        contents.outShowSelection = UListRows::GetItemLook(mSpec, ioRecord);
        return;
    }
    const long index = GetListIndex();
    // The second column stays blank when the list lacks the item or its look can't be found.
    if (index == 0 || !UListRows::GetItemLook(mSpec, ioRecord))
        return;
    // Nested as in the first column, where the outline indents the row itself.
    contents.inIndent = SInt16(GetIndentDepth() * COutlineTable::kIndentStep);
    // An entry with descendants shows their count in parentheses after its name; an entry with
    // none shows in bold.
    if (const long descendants = GetTable()->DescendantsOf(index)) {
        Str255 count;
        CStr255::ConvLongToString(descendants, count, 0);
        UListRows::AppendInParentheses(contents.outTextString, count);
    } else {
        contents.outTextStyle = SInt16(contents.outTextStyle | bold);
    }
}
