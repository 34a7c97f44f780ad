#pragma once
// The report of one copy, restore or tools run (window 232, class 'WRep'): a summary
// of its counts and, when items failed, an outline of them in their folders. Each
// report opens a window of its own, which holds its own copy of the entries.

#include <memory>

#include "engine/UReportFile.h"
#include "ui/CWindow.h"

class CListReport;
class CListStructs;

class CReportWindow : public CWindow {
public:
    static constexpr ResIDT kWindowID = 232;
    static constexpr PaneIDT kListPane = 16;
    static constexpr SInt16 kSummaryHeight = 68;

    explicit CReportWindow(QWidget* widget);

    // Fills the window and shows it. The entries after the last one that failed are
    // removed from `entries`, which the window then copies.
    void SetReportData(const ReportHeaderStruct& header, CListStructs& entries);
    CListReport* GetList() const { return mList; }

    // Opens a new report window on the report (CApp's report viewer).
    static void ShowReport(const ReportHeaderStruct& header, std::unique_ptr<CListStructs> entries);

protected:
    void FinishCreateSelf() override;

private:
    CListReport* mList = nullptr;
};
