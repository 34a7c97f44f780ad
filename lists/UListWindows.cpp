/*
 * Registers each list window class and its list class under a four-character class ID. It also
 * installs the report window's ShowReport and the comparison window's Open as the application's
 * hooks for showing reports and opening comparisons.
 */
#include "lists/UListWindows.h"

#include "app/CApp.h"
#include "framework/URegistrar.h"
#include "lists/CCompareWindow.h"
#include "lists/CListCompare.h"
#include "lists/CListReport.h"
#include "lists/CListVolumes.h"
#include "lists/CReportWindow.h"
#include "lists/CVolumesWindow.h"

void UListWindows::RegisterClasses()
{
    URegistrar::RegisterClass<CReportWindow>(MakeOSType("WRep"));
    URegistrar::RegisterClass<CListReport>(MakeOSType("LRep"));
    URegistrar::RegisterClass<CVolumesWindow>(MakeOSType("WVol"));
    URegistrar::RegisterClass<CListVolumes>(MakeOSType("LVol"));
    URegistrar::RegisterClass<CCompareWindow>(MakeOSType("WCmp"));
    URegistrar::RegisterClass<CListCompare>(MakeOSType("LCmp"));
    CApp::sReportViewer = CReportWindow::ShowReport;
    CApp::sComparisonOpener = CCompareWindow::Open;
}
