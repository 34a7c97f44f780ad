#pragma once
// The comparison window (description 231, class 'WCmp'): the outline of what differs
// between two volumes while a CCompareThread walks them, driven from its idle calls
// every 15 ticks. The boxes choose which differences show besides items on one side
// only, file/folder clashes and items not compared, which always show. Selecting a
// row shows what each volume holds under that name; a double click shows the item
// in the file manager.

#include "ui/CPeriodical.h"
#include "ui/CWindow.h"

class CCompareThread;
class CListCompare;

class CCompareWindow : public CWindow, public CPeriodical {
public:
    static constexpr ResIDT kResID = 231;
    enum : PaneIDT {
        kFirstName = 10,
        kSecondName = 11,
        kFirstInfo = 12,
        kSecondInfo = 13,
        kProgress = 14,
        kList = 16,
        kCounts = 17,
        kSizesBox = 160,
        kDatesBox = 161,
        kFileOwnersBox = 163,
        kFolderOwnersBox = 164,
    };

    explicit CCompareWindow(QWidget* widget);
    // A comparison still running is cancelled.
    ~CCompareWindow() override;

    // Starts the walk of the two volumes and shows the window.
    void StartComparison(SInt16 firstVolume, SInt16 secondVolume);
    // Creates the window under `commander` and starts it on the two volumes.
    static void Open(LCommander* commander, SInt16 firstVolume, SInt16 secondVolume);
    Boolean IsComparing() const { return mThread != nullptr; }
    CListCompare* GetList() const { return mList; }

    void ListenToMessage(MessageT message, void* ioParam) override;

    // What one item is: size and date of a file, owner, group and mode.
    static void GetInformation(const FSSpec& item, Str255 outText);

protected:
    void FinishCreateSelf() override;
    void SpendTimeSelf(const EventRecord& event) override;

private:
    void SetSelectionInfos();
    void RevealSelection();

    CListCompare* mList = nullptr; // pane 16
    CCompareThread* mThread = nullptr; // ends and goes once resumed after it finished
    OSErr mEndError = noErr;
};
