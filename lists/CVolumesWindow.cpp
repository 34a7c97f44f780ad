#include "lists/CVolumesWindow.h"

#include "filesystem/UFile.h"
#include "framework/UException.h"
#include "framework/UReanimator.h"
#include "lists/CListVolumes.h"
#include "lists/CVolumesFileItem.h"
#include "toolkit/UDiv.h"

CVolumesWindow::CVolumesWindow(QWidget* widget) : CWindow(widget) {}

void CVolumesWindow::FinishCreateSelf()
{
    CWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    mList = ThrowIfNil_(dynamic_cast<CListVolumes*>(FindPaneByID(kListPane)));
    SetPeriodicalDelay(kRefreshTicks);
    StartIdling();
    SetItemVisible(kEjectButton, true);
    SetItemEnable(kEjectButton, false);
    Show();
}

void CVolumesWindow::SpendTimeSelf(const EventRecord&)
{
    // A volume that went and one that came between two looks leave the count as it was.
    if (mList->ShowsVolumes(CListVolumes::GetAcceptedVolumes()))
        mList->RefreshRect(mList->GetContentFrame());
    else
        mList->ExpandFolder();
    const std::vector<LOutlineItem*> selected = mList->GetSelectedItems();
    SetItemEnable(kEjectButton, !selected.empty() && selected.front() != mList->GetRow(0));
}

void CVolumesWindow::ListenToMessage(MessageT message, void*)
{
    if (message == msg_Eject)
        EjectSelection();
}

void CVolumesWindow::EjectSelection()
{
    const std::vector<LOutlineItem*> selected = mList->GetSelectedItems();
    Boolean refused = false;
    for (auto row = selected.rbegin(); row != selected.rend(); ++row) {
        if (*row != mList->GetRow(0) &&
            UFile::UnmountAndEjectVolume(static_cast<CVolumesFileItem*>(*row)->GetVolume()) != noErr)
            refused = true;
    }
    // A volume in use stays, with its row; the beep tells that it was refused.
    if (refused)
        UDiv::Beep();
}
