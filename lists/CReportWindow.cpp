/*
 * Fills a report window from a header and the log entries. SetReportData writes the summary panes,
 * trims the entries after the last failure, hands the rest to the CListReport and builds its first
 * level before showing the window. FinishCreateSelf must have run first, since it finds the list
 * pane.
 */
#include "lists/CReportWindow.h"

#include "app/CApp.h"
#include "app/CMainWindow.h"
#include "framework/UException.h"
#include "lists/CListReport.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"

namespace {

constexpr PaneIDT kCountsPane = 3;
constexpr PaneIDT kStatePane = 6;
constexpr PaneIDT kFilesPane = 7;
constexpr PaneIDT kDatePane = 8;
constexpr ResIDT kStateStrings = 133;
constexpr SInt16 kCancelledIndex = 1;
constexpr SInt16 kNotFinishedIndex = 2;
constexpr unsigned long kSecondsPerDay = 86400;

} // namespace

CReportWindow::CReportWindow(QWidget* widget) : CWindow(widget) {}

void CReportWindow::FinishCreateSelf()
{
    CWindow::FinishCreateSelf();
    // Throws when the list pane is missing or is not a CListReport.
    mList = ThrowIfNil_(dynamic_cast<CListReport*>(FindPaneByID(kListPane)));
    PlaceNextToPreviousWindow(kWindowID);
}

void CReportWindow::SetReportData(const ReportHeaderStruct& header, CListStructs& entries)
{
    SetDescriptor(header.title);

    Str255 text;
    CMainWindow::GetNumAndSize(long(header.filesHandled), header.kilobytesHandled, text);
    SetItemString(kFilesPane, text);

    Str255 time;
    CStr255::ConvDateToString(header.startDate, text, kFormatDateShort);
    // The seconds modulo one day give the time of day: a start 3,661 seconds past midnight passes
    // 3661, one hour, one minute and one second.
    CStr255::ConvTimeToString(header.startDate % kSecondsPerDay, time, kFormatTimeSeconds);
    CStr255::AddCharToPString(text, ' ');
    CStr255::ConcatPStrings(text, time);
    SetItemString(kDatePane, text);

    static const UInt8 placeholders[4][4] = {"\2^4", "\2^5", "\2^6", "\2^8"};
    const UInt32 counts[4] = {header.newFiles, header.replacedFiles, header.deletedFiles, header.errors};
    // Each placeholder in the counts pane is replaced in turn by the new, replaced, deleted and
    // error counts.
    for (std::size_t i = 0; i < std::size(counts); ++i) {
        CStr255::ConvLongToString(long(counts[i]), text, kFormatGroupThousands);
        ReplaceInItemString(kCountsPane, placeholders[i], text);
    }

    // An unfinished run shows the not-finished text and a finished but cancelled one the cancelled
    // text; otherwise the pane keeps its text.
    if (header.finished == 0)
        SetItemString(kStatePane, kStateStrings, kNotFinishedIndex);
    else if (header.cancelled != 0)
        SetItemString(kStatePane, kStateStrings, kCancelledIndex);

    // Folders after the last failure hold nothing that failed.
    long last = entries.GetCount();
    // Example: 10 entries whose last failure is entry 7 lose entries 8 to 10; with no failure all
    // are removed.
    while (last > 0 && CListReport::GetEntry(entries, last).errorClass == 0)
        --last;
    entries.RemoveItems(last + 1, entries.GetCount() - last);
    mList->SetEntries(header.vRefNum, entries);

    if (header.errors == 0)
        SmoothResizeWindow(kSummaryHeight, false, false);
    mList->ExpandFolder(nullptr, 0);
    Show();
    Select();
}

void CReportWindow::ShowReport(const ReportHeaderStruct& header, std::unique_ptr<CListStructs> entries)
{
    auto* window = dynamic_cast<CReportWindow*>(LWindow::CreateWindow(kWindowID, CApp::sApplication));
    // The window keeps its own copy of the entries, so they are released when this function
    // returns.
    if (window != nullptr)
        window->SetReportData(header, *entries);
}
