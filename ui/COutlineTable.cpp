#include "ui/COutlineTable.h"

COutlineTable::COutlineTable(QWidget* container) : LOutlineTable(container)
{
    BecomeLatentKeyboardTarget();
}

void COutlineTable::SelectionChanged()
{
    if (mSelectionMsg != 0)
        BroadcastMessage(MessageT(mSelectionMsg), this);
}
