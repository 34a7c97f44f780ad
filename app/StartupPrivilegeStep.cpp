/*
 * Decides at start whether the application may go on with root's rights, and otherwise tries to
 * obtain them. It registers a set-uid tool and relaunches. It returns true only when the
 * application already has root's rights; every other path shows a dialog or relaunches, then quits
 * and returns false. The preference privilegeRelaunchTime stamps relaunches so that a start right
 * after one, with the tool already root, ends in an alert instead of relaunching again.
 */
#include "app/StartupPrivilegeStep.h"

#include "app/CApp.h"
#include "app/CMainWindow.h"
#include "app/SetuidRun.h"
#include "filesystem/UFile.h"
#include "platform/DateTimeUtils.h"
#include "privileges/URootPrivileges.h"
#include "toolkit/UDate.h"
#include "ui/CWindow.h"

namespace {

constexpr ResIDT kNoPrivilegesAlert = 3223;
// Not a privilege step of its own: a user who is no administrator started a set-uid
// copy, which gave up root's rights.
constexpr ResIDT kNotAdministratorAlert = 24996;
// Delays given in ticks to Delay; the two relaunch values below are compared with UDate::Now
// stamps in its own units.
constexpr unsigned long kToolStartTicks = 15;
constexpr unsigned long kRelaunchTicks = 10;
constexpr UInt32 kRelaunchAgain = 3;
constexpr UInt32 kRelaunchWindow = 10;

SInt16 ApplicationVolume()
{
    FSSpec application;
    return UFile::GetThisApplicationFSSpec(&application) == noErr ? application.vRefNum : SInt16(0);
}

} // namespace

Boolean RunStartupPrivilegeStep(CApp& application)
{
    auto& preferences = CApp::sPreferences;
    const UInt32 now = UDate::Now();

    // This notice does not stop the start; the checks below still run.
    if (SetuidRun::GetOutcome() == SetuidRun::Outcome::PrivilegesGivenUp)
        CWindow::DoStandardDialog(kNotAdministratorAlert, &application, nullptr);
    if (!CApp::InitExecuteAsRootTools()) {
        CWindow::DoStandardDialog(CApp::kCannotGoOnAlert, &application, nullptr);
        application.DoQuit();
        return false;
    }
    if (URootPrivileges::ApplicationHasRootPrivileges()) {
        // Clearing the stamp lets a later start that lacks rights relaunch again without the
        // alert.
        preferences.privilegeRelaunchTime = 0;
        return true;
    }
    const Boolean toolHadRoot = URootPrivileges::ToolHasRootPrivileges();
    if (!toolHadRoot) {
        // A set-uid tool on a volume that ignores owners would not run as root.
        const SInt16 volume = ApplicationVolume();
        // The first volume, which the volume code treats as the startup volume, is never changed;
        // only another volume that ignores permissions gets owners respected before the tool is
        // registered.
        if (volume != 0 && volume != UFile::GetNthVolumeVRefNum(1) && UFile::DoesVolumeIgnorePermissions(volume))
            CMainWindow::ChangeIgnorePermissions(volume, false);
        URootPrivileges::RegisterToolWithRootPrivileges();
        // The bundle returns as soon as the tool has started.
        Delay(kToolStartTicks, nullptr);
    }
    if (URootPrivileges::ToolHasRootPrivileges()) {
        // The stamp is renewed only when it is older than kRelaunchWindow, so a stamp within the
        // window keeps its earlier value.
        if (preferences.privilegeRelaunchTime < now - kRelaunchWindow) {
            preferences.privilegeRelaunchTime = now;
            CApp::SavePreferences();
        }
        URootPrivileges::RegisterApplicationWithRootPrivileges();
        // When the tool was already root before this start, a stamp newer than kRelaunchAgain
        // gives the cannot-go-on alert in place of another relaunch.
        if (toolHadRoot && preferences.privilegeRelaunchTime > now - kRelaunchAgain) {
            CWindow::DoStandardDialog(CApp::kCannotGoOnAlert, &application, nullptr);
        } else {
            CApp::ReOpenApplication();
            // The relaunched copy takes over; this one quits below.
            Delay(kRelaunchTicks, nullptr);
        }
    } else {
        // The tool did not get root even after registering.
        CWindow::DoStandardDialog(kNoPrivilegesAlert, &application, nullptr);
    }
    application.DoQuit();
    return false;
}
