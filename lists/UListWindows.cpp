#include "lists/UListWindows.h"

#include "app/CApp.h"
#include "framework/URegistrar.h"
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
    CApp::sReportViewer = CReportWindow::ShowReport;
}
