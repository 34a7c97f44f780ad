/*
 * Sets up a list window's outline table and passes its Select All command and every message it
 * hears on to the window.
 */
#include "ui/COutlineTable.h"

#include "ui/UDivWindows.h"

COutlineTable::COutlineTable(QWidget* container) : LOutlineTable(container)
{
    SetIndentStep(kIndentStep);
    SetRowHeight(kRowHeight);
}

void COutlineTable::FinishCreateSelf()
{
    // The base creation finishes before the table takes the keyboard role.
    LOutlineTable::FinishCreateSelf();
    BecomeLatentKeyboardTarget();
}

Boolean COutlineTable::ObeyCommand(CommandT command, void* ioParam)
{
    // Select All becomes a message for the window's listener and always counts as handled; any
    // other command goes to the base table.
    if (command != cmd_SelectAll)
        return LOutlineTable::ObeyCommand(command, ioParam);
    ListenToMessage(MessageT(command), ioParam);
    return true;
}

void COutlineTable::FindCommandStatus(CommandT command, Boolean& outEnabled)
{
    if (command == cmd_SelectAll)
        outEnabled = true;
    else
        LOutlineTable::FindCommandStatus(command, outEnabled);
}

void COutlineTable::ListenToMessage(MessageT message, void* ioParam)
{
    UDivWindows::WindowListenToMessage(this, message, ioParam);
}

void COutlineTable::SelectionChanged()
{
    if (mSelectionMsg != 0)
        BroadcastMessage(MessageT(mSelectionMsg), this);
}
