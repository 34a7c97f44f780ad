/*
 * Runs the edit list window. FinishCreateSelf ties the table to the window and starts idle calls.
 * SetSettings gives the table a volume and the application's list, then shows the top rows. The
 * buttons' messages edit that list in place through the table. The idle call enables the row
 * buttons only while a row is selected, and it shows the entry count. Saving goes through
 * sSaveList; a Save message does nothing until the application sets it.
 */
#include "lists/CEditListWindow.h"

#include "framework/UException.h"
#include "framework/UReanimator.h"
#include "lists/CEditListFileItem.h"
#include "lists/CListEditList.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"

CEditListWindow::ListSaver CEditListWindow::sSaveList = nullptr;

namespace {

constexpr PaneIDT kTable = 16;
constexpr PaneIDT kEntryCount = 5;
constexpr PaneIDT kRowButtons[] = {1, 2, 3};
constexpr ResIDT kSaveFailedAlert = 2195;

} // namespace

void CEditListWindow::FinishCreateSelf()
{
    CWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kResID);
    // Throws when pane 16 is not a CListEditList.
    mTable = ThrowIfNil_(dynamic_cast<CListEditList*>(FindPaneByID(kTable)));
    mTable->SetSelectionMsg(long(MakeOSType("SelL")));
    mTable->SetDoubleClickMsg(long(MakeOSType("OpLi")));
    mTable->AddListener(this);
    PlaceNextToPreviousWindow(kResID);
    SetPeriodicalDelay(15);
    StartIdling();
}

void CEditListWindow::SetSettings(short volume, FSSpec* listFile, CListStructs* list)
{
    // The file is kept for later saves, and its name becomes the window's title.
    mListFile = *listFile;
    SetDescriptor(listFile->name);
    mTable->SetVolumeAndList(volume, list);
    // Without a parent, the table builds the top rows of the volume.
    mTable->ExpandFolder(nullptr);
    Show();
}

void CEditListWindow::ListenToMessage(MessageT message, void*)
{
    // Empty and Remove act only on the first selected row whose item is in the list, and do
    // nothing when there is none.
    const auto firstListed = [this]() -> long {
        for (LOutlineItem* row : mTable->GetSelectedItems()) {
            auto* item = dynamic_cast<CEditListFileItem*>(row);
            if (item != nullptr && item->GetListIndex() > 0)
                return item->GetListIndex();
        }
        return 0;
    };
    if (message == MakeOSType("Copy")) {
        // Copy adds every selected row's item; rows of other kinds are skipped.
        for (LOutlineItem* row : mTable->GetSelectedItems()) {
            if (auto* item = dynamic_cast<CEditListFileItem*>(row))
                mTable->AddItemInList(&item->GetSpec());
        }
        // The table is refreshed after each edit, whether or not anything changed.
        mTable->RefreshAllList();
    } else if (message == MakeOSType("Empt")) {
        if (const long index = firstListed())
            mTable->AddEmptyFolderInList(index);
        mTable->RefreshAllList();
    } else if (message == MakeOSType("Remo")) {
        if (const long index = firstListed())
            mTable->RemoveItemInList(index);
        mTable->RefreshAllList();
    } else if (message == MakeOSType("Save") && sSaveList != nullptr) {
        // A failed save shows an alert naming the file.
        if (sSaveList(&mListFile, mTable->GetList()) != noErr)
            DoStandardDialogOver(this, kSaveFailedAlert, mListFile.name);
    }
}

void CEditListWindow::SpendTimeSelf(const EventRecord&)
{
    const Boolean selected = mTable->GetFirstSelectedItem() != nullptr;
    // The three row buttons are usable only while some row is selected.
    for (PaneIDT button : kRowButtons)
        SetItemEnable(button, selected);
    CListStructs* list = mTable->GetList();
    // With no list, the count reads 0.
    SetItemLong(kEntryCount, list != nullptr ? list->GetCount() : 0, kFormatGroupThousands);
}
