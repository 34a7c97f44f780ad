#include "ui/COutlineTable.h"

COutlineTable::COutlineTable(QWidget* container) : LOutlineTable(container)
{
    SetIndentStep(kIndentStep);
    SetRowHeight(kRowHeight);
    BecomeLatentKeyboardTarget();
}

void COutlineTable::SelectionChanged()
{
    if (mSelectionMsg != 0)
        BroadcastMessage(MessageT(mSelectionMsg), this);
}
