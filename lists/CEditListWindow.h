#pragma once
// The edit list window (description 240, class 'WCrL'): a volume's hierarchy beside a
// bootable list of the application, whose items the buttons add, remove with all
// below them, or take as empty folders, and which "Save" writes to its file. The
// list belongs to the application; the window edits it in place.

#include "platform/Files.h"
#include "ui/CPeriodical.h"
#include "ui/CWindow.h"

class CListEditList;
class CListStructs;

class CEditListWindow : public CWindow, public CPeriodical {
public:
    static constexpr ResIDT kResID = 240;
    // The application's save of a list, with its result.
    using ListSaver = OSErr (*)(FSSpec* file, CListStructs* list);
    static ListSaver sSaveList;

    explicit CEditListWindow(QWidget* widget) : CWindow(widget) {}

    void SetSettings(short volume, FSSpec* listFile, CListStructs* list);
    void ListenToMessage(MessageT message, void* ioParam) override;
    CListEditList* GetTable() const { return mTable; }

protected:
    void FinishCreateSelf() override;
    void SpendTimeSelf(const EventRecord& event) override;

private:
    CListEditList* mTable = nullptr;
    FSSpec mListFile{};
};
