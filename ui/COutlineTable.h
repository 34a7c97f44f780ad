#pragma once
// The table of the application's list windows: rows kRowHeight pixels high, each
// level kIndentStep pixels right of the one above. It takes the keyboard whenever its
// window is active, and broadcasts its selection message, with the table as
// parameter, whenever the selection changes. Select All and every message it hears
// go to its window's listener, which decides; other commands go up the chain. The
// double-click message is kept for the list windows, which send it from their rows;
// the table never does.

#include "framework/LOutlineTable.h"
#include "platform/LBroadcaster.h"
#include "platform/LListener.h"

class COutlineTable : public LOutlineTable, public LBroadcaster, public LListener {
public:
    enum : UInt16 { kIndentStep = 12, kRowHeight = 20 };

    explicit COutlineTable(QWidget* container);

    // 0: no message.
    void SetSelectionMsg(long message) { mSelectionMsg = message; }
    void SetDoubleClickMsg(long message) { mDoubleClickMsg = message; }
    long GetDoubleClickMsg() const { return mDoubleClickMsg; }

    Boolean ObeyCommand(CommandT command, void* ioParam) override;
    void FindCommandStatus(CommandT command, Boolean& outEnabled) override;
    void ListenToMessage(MessageT message, void* ioParam) override;

protected:
    void SelectionChanged() override;
    void FinishCreateSelf() override;

private:
    long mDoubleClickMsg = 0;
    long mSelectionMsg = 0;
};
