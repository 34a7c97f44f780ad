#pragma once
// The volumes window (window 233, class 'WVol'; at most one): the mounted volumes
// with their sizes and counts, kept current every 30 ticks, and ejected on request.

#include "ui/CPeriodical.h"
#include "ui/CWindow.h"

class CListVolumes;

class CVolumesWindow : public CWindow, public CPeriodical {
public:
    static constexpr ResIDT kWindowID = 233;
    static constexpr PaneIDT kEjectButton = 1;
    static constexpr PaneIDT kListPane = 16;
    static constexpr MessageT msg_Eject = MakeOSType("Ejec");
    static constexpr SInt32 kRefreshTicks = 30;

    explicit CVolumesWindow(QWidget* widget);

    void ListenToMessage(MessageT message, void* ioParam) override;
    CListVolumes* GetList() const { return mList; }

protected:
    void FinishCreateSelf() override;
    // Rebuilds the rows when the mounted volumes changed, else redraws their figures.
    void SpendTimeSelf(const EventRecord& event) override;

private:
    // The selected volumes but the first row's (the startup volume's); a beep when one
    // of them cannot be ejected.
    void EjectSelection();

    CListVolumes* mList = nullptr;
};
