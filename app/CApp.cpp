/*
 * Runs the application object. The constructor registers the pane classes, attaches the yield
 * attachment and decides whether the program runs from the locked first volume (sBootableCD).
 * LoadPreferences fills sPreferences from the preferences file, and SavePreferences writes the
 * whole record back through a temporary file on every quit attempt. OpenAtStart reads
 * sPreferences, so it expects LoadPreferences to have filled them; it then reads the bootable
 * lists and creates the main window. Menu commands open the help file, web pages from string list
 * 129 or the volumes window. Report files opened from the desktop are decoded and handed to
 * sReportViewer.
 */
#include "app/CApp.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "app/CMainWindow.h"
#include "app/StartupPrivilegeStep.h"
#include "lists/CEditListWindow.h"
#include "lists/CListApplications.h"
#include "lists/CListEditList.h"
#include "filesystem/CFileObject.h"
#include "filesystem/UFile.h"
#include "framework/LDialogBox.h"
#include "framework/LView.h"
#include "framework/LWindow.h"
#include "framework/UDesktop.h"
#include "framework/UEventLoop.h"
#include "framework/UException.h"
#include "framework/UReanimator.h"
#include "framework/URegistrar.h"
#include "platform/Folders.h"
#include "platform/Gestalt.h"
#include "platform/InternetConfig.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "privileges/ExecuteAsRootTools.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"
#include "toolkit/UDate.h"
#include "ui/CFileIconRef.h"
#include "ui/CPictureMasked.h"
#include "ui/CStaticTextButton.h"
#include "ui/CToolTips.h"

CApp* CApp::sApplication = nullptr;
// True when the application runs from the locked first volume; set by the constructor, it skips
// the privilege step, the empty-list check and the update reminder.
Boolean CApp::sBootableCD = false;
CMainWindow* CApp::sMainWindow = nullptr;
PreferencesStruct CApp::sPreferences;
// Created anew by ReadBootableLists and released in the destructor, before the static objects are
// destroyed at exit.
std::unique_ptr<CListStructs> CApp::sListBootableCD;
std::unique_ptr<CListStructs> CApp::sListBootableMini;
// Null until a viewer sets it; OpenDocument then decodes reports and drops them.
CApp::ReportViewer CApp::sReportViewer = nullptr;
CApp::ComparisonOpener CApp::sComparisonOpener = nullptr;

namespace {

// Name list read with GetIndString: entry 1 is the preferences file and entry 4 is the help file.
constexpr ResIDT kFileNamesList = 128;
constexpr SInt16 kPreferencesFileIndex = 1;
constexpr SInt16 kHelpFileIndex = 4;
// List of web addresses; its entry 4 is no address, and the constructor reads it to choose the
// number format.
constexpr ResIDT kWebList = 129;
constexpr SInt16 kMakerSiteIndex = 1;
constexpr SInt16 kUpdatePageIndex = 2;
constexpr SInt16 kNumberFormatIndex = 4;
constexpr ResIDT kVolumesWindowID = 233;
constexpr ResIDT kReportErrorStrings = 135;
constexpr ResIDT kReportUnreadableAlert = 24995;
// The preferences could not be saved: "^0" = their file's name, "^1" = the error code.
constexpr ResIDT kPreferencesUnsavedAlert = 24994;

constexpr CommandT cmd_Help = CommandT(MakeOSType("HeLp"));
constexpr CommandT cmd_Update = CommandT(MakeOSType("upda"));
// A second command number that also opens the update page.
constexpr CommandT cmd_UpdateMenuItem = -9975489;
constexpr CommandT cmd_WebSite = CommandT(MakeOSType("WebS"));
constexpr CommandT cmd_ListVolumes = CommandT(MakeOSType("LisV"));

constexpr OSType kCreator = MakeOSType("Vrno");
constexpr OSType kPreferencesType = MakeOSType("pref");
// True only when the application's own FSSpec is found, lies on the first volume of the volume
// list, and that volume is locked; failing to find the application gives false.
Boolean RunsFromLockedStartupVolume()
{
    FSSpec application;
    return UFile::GetThisApplicationFSSpec(&application) == noErr &&
           application.vRefNum == UFile::GetNthVolumeVRefNum(1) && UFile::IsVolumeLocked(application.vRefNum);
}

} // namespace

// The number format becomes 1 only when entry 4 of list 129 is non-empty and does not begin with
// '0'. An empty string or one starting with '0' keeps CStr255's default.
CApp::CApp() : CDocApplication(kWelcomeID, kAboutID, kWelcomeTicks)
{
    RegisterClasses();
    UEventLoop::AddAttachment(&mYield);
    UEventLoop::SetSleepTime(6);
    sBootableCD = RunsFromLockedStartupVolume();
    Str255 numberFormat;
    GetIndString(numberFormat, kWebList, kNumberFormatIndex);
    if (numberFormat[0] != 0 && numberFormat[1] != '0')
        CStr255::sNumberFormat = 1;
}

CApp::~CApp()
{
    sListBootableCD.reset();
    sListBootableMini.reset();
}

// Registers each pane and window class under its four-character code. It also hands
// CEditListWindow the function that stores an edited bootable list.
void CApp::RegisterClasses()
{
    URegistrar::RegisterClass<CFileIconRef>(MakeOSType("icRf"));
    URegistrar::RegisterClass<CPictureMasked>(MakeOSType("PicM"));
    URegistrar::RegisterClass<CStaticTextButton, QLabel>(MakeOSType("CTex"));
    URegistrar::RegisterClass<CToolTips>(MakeOSType("WTip"));
    URegistrar::RegisterClass<CWindow>(MakeOSType("Dlog"));
    URegistrar::RegisterClass<CMainWindow>(MakeOSType("MWin"));
    URegistrar::RegisterClass<CListApplications>(MakeOSType("LApC"));
    URegistrar::RegisterClass<CListEditList>(MakeOSType("LCrL"));
    URegistrar::RegisterClass<CEditListWindow>(MakeOSType("WCrL"));
    // Edited lists are written by the same SaveListBootable that stores lists built from the
    // template folder.
    CEditListWindow::sSaveList = SaveListBootable;
}

Boolean CApp::ObeyCommand(CommandT command, void* ioParam)
{
    switch (command) {
    case cmd_Help:
        DoHelp();
        return true;
    case cmd_Update:
    case cmd_UpdateMenuItem:
        OpenWebPage(kUpdatePageIndex);
        return true;
    case cmd_WebSite:
        OpenWebPage(kMakerSiteIndex);
        return true;
    // An open volumes window, matched by pane ID 233, is brought to the front instead of a second
    // one being created.
    case cmd_ListVolumes:
        for (LWindow* window : UDesktop::GetWindowList()) {
            if (window->GetPaneID() == kVolumesWindowID) {
                window->Select();
                return true;
            }
        }
        LWindow::CreateWindow(kVolumesWindowID, this);
        return true;
    default:
        return CDocApplication::ObeyCommand(command, ioParam);
    }
}

// Help, the volumes window and the update page are always enabled; cmd_WebSite and
// cmd_UpdateMenuItem take their state from the base class.
void CApp::FindCommandStatus(CommandT command, Boolean& outEnabled)
{
    if (command == cmd_Help || command == cmd_ListVolumes || command == cmd_Update)
        outEnabled = true;
    else
        CDocApplication::FindCommandStatus(command, outEnabled);
}

// Opens the help file when it lies in the default folder. Otherwise the alert names the file and
// the default volume, whose name is empty when it can't be read, and a true answer opens the
// update page.
void CApp::DoHelp()
{
    Str255 helpName;
    GetIndString(helpName, kFileNamesList, kHelpFileIndex);
    // The process's default folder: volume 0, folder 0.
    if (UFile::ExistsOnDisk(0, 0, helpName)) {
        UFile::SendOpenFileOrFolderEvent(0, 0, helpName, false);
        return;
    }
    Str255 folderName;
    if (UFile::GetVolumeName(0, folderName) != noErr)
        folderName[0] = 0;
    if (CWindow::DoStandardDialog(kHelpMissingAlert, this, helpName, folderName))
        OpenWebPage(kUpdatePageIndex);
}

// Launches entry `index` of list 129 through Internet Config, passing the application's creator
// code.
void CApp::OpenWebPage(SInt16 index)
{
    Str255 address;
    GetIndString(address, kWebList, index);
    ICLaunchURL(kCreator, address);
}

// SavePreferences runs before the busy test, so the preferences are saved even when the quit is
// then refused.
Boolean CApp::AttemptQuitSelf(SInt32 saveOption)
{
    SavePreferences();
    return !IsBusy() && CDocApplication::AttemptQuitSelf(saveOption);
}

void CApp::OpenDocument(FSSpec* spec)
{
    ReportHeaderStruct header;
    // A fresh log that the decoder fills; it goes to the viewer, or it is freed here when decoding
    // fails or no viewer exists.
    std::unique_ptr<CListStructs> log(UReportFile::NewLog());
    if (const UReportFile::DecodeResult result = UReportFile::Read(spec, &header, log.get());
        result != UReportFile::DecodeResult::kOK) {
        // The reasons are listed in the order of DecodeResult.
        Str255 name;
        // When the long name can't be had, the FSSpec's short name is copied together with its
        // length byte.
        if (UFile::GetFileLongName(spec->vRefNum, spec->parID, spec->name, name) != noErr)
            std::memcpy(name, spec->name, spec->name[0] + 1);
        Str255 reason;
        // The numeric value of the decode result is used as the string index, so each failing
        // result needs its own entry in list 135.
        GetIndString(reason, kReportErrorStrings, SInt16(result));
        CWindow::DoStandardDialog(kReportUnreadableAlert, this, name, reason);
        return;
    }
    // At a volume's root the report belongs to that volume, whatever it was written on.
    if (spec->parID == fsRtDirID)
        header.vRefNum = spec->vRefNum;
    if (sReportViewer != nullptr)
        sReportViewer(header, std::move(log));
}

void CApp::GetVersion(Str255 outVersion)
{
    UFile::GetShortVersion(outVersion);
}

// Only the first string carries text, the version; the other three are emptied.
void CApp::GetAboutInfos(Str255 s0, Str255 s1, Str255 s2, Str255 s3)
{
    GetVersion(s0);
    s1[0] = s2[0] = s3[0] = 0;
}

// Looks up the system disk's preferences folder without creating it. It gives false when the
// folder is missing, and `*folder` is then left untouched.
Boolean CApp::GetPreferencesFolder(short* volume, long* folder)
{
    SInt32 found = 0;
    if (FindFolder(kOnSystemDisk, kPreferencesFolderType, kDontCreateFolder, volume, &found) != noErr)
        return false;
    *folder = found;
    return true;
}

void CApp::LoadPreferences()
{
    // The first reminder date is set before anything can fail, so a missing or unreadable file
    // still gives a reminder a week from now.
    sPreferences.updateReminderTime = UDate::Now() + kFirstReminder;
    short volume = 0;
    long folder = 0;
    if (!GetPreferencesFolder(&volume, &folder))
        return;
    CFileObject file(volume, folder, kFileNamesList, kPreferencesFileIndex);
    if (!file.ExistsOnDisk() || file.OpenDataFork(fsRdPerm) != noErr)
        return;
    // At most kSize bytes are read. A longer file is cut, and a shorter one is passed with its own
    // length; for example, a 40-byte file passes 40 bytes.
    const long size = std::min<long>(file.GetFileDataSize(), long(PreferencesStruct::kSize));
    PreferencesBytes bytes{};
    // An empty file or a failed read leaves sPreferences as they were.
    if (size > 0 && file.ReadBytes(bytes.data(), size) == noErr)
        ReadPreferencesOver(sPreferences, std::span<const UInt8>(bytes.data(), std::size_t(size)));
    file.Close();
}

OSErr CApp::SavePreferences()
{
    short volume = 0;
    long folder = 0;
    if (!GetPreferencesFolder(&volume, &folder))
        return fnfErr;
    Str255 name;
    GetIndString(name, kFileNamesList, kPreferencesFileIndex);
    // Beside the file and out of sight; a leftover goes at the next save.
    Str255 temporaryName = {1, '.'};
    // The temporary name is the file's name with '.' in front; for example, "Prefs" becomes
    // ".Prefs".
    CStr255::ConcatPStrings(temporaryName, name);
    sPreferences.savedMark = 1;
    const PreferencesBytes bytes = EncodePreferences(sPreferences);
    const OSErr err = UFile::WriteWholeFile(volume, folder, name, temporaryName, kCreator, kPreferencesType, true,
                                            bytes.data(), long(bytes.size()));
    // The alert shows the file's name and the numeric error code converted to text.
    if (err != noErr) {
        Str255 code = {0};
        CStr255::ConcatPStrings(code, long(err));
        CWindow::DoStandardDialog(kPreferencesUnsavedAlert, sApplication, name, code);
    }
    return err;
}

// When the program runs from the locked bootable volume, the privilege step is skipped and counts
// as successful.
Boolean CApp::RunPrivilegeStep()
{
    if (sBootableCD)
        return true;
    return RunStartupPrivilegeStep(*this);
}

long CApp::SystemVersion()
{
    long version = 0;
    return Gestalt(gestaltSystemVersion, &version) == noErr ? version : 0;
}

void CApp::OpenAtStart()
{
    // Tooltips stay on for every stored value except 1.
    CToolTips::sActive = sPreferences.toolTipsOff != 1;
    // Below system version 0x1000 the 'cbon' Gestalt value is also checked. A missing value, or
    // one below 0x140, brings up the old-system alert, and start-up then goes on.
    if (SystemVersion() < 0x1000) {
        long carbon = 0;
        if (Gestalt(MakeOSType("cbon"), &carbon) != noErr || carbon < 0x140)
            CWindow::DoStandardDialog(kOldSystemAlert, this, nullptr);
    }
    ReadBootableLists();
    // Outside the bootable volume, a full list that stays empty after ReadBootableLists, which was
    // neither read nor built, ends the run.
    if (!sBootableCD && sListBootableCD->GetCount() == 0) {
        CWindow::DoStandardDialog(kCannotGoOnAlert, this, nullptr);
        DoQuit();
        return;
    }
    // The window is kept in sMainWindow for other code; a window of another class gives null and
    // throws.
    sMainWindow = dynamic_cast<CMainWindow*>(LWindow::CreateWindow(CMainWindow::kResID, this));
    ThrowIfNil_(sMainWindow);
    sMainWindow->Show();
    // The reminder shows only once its stored date has passed.
    if (!sBootableCD && sPreferences.updateReminderTime < UDate::Now())
        ShowUpdateReminder();
}

void CApp::ShowUpdateReminder()
{
    // The next date is moved 60 days on before the window is created, so it advances even if the
    // window fails to open.
    sPreferences.updateReminderTime = UDate::Now() + kNextReminder;
    auto* window = dynamic_cast<CWindow*>(LWindow::CreateWindow(kUpdateReminderID, this));
    if (window == nullptr)
        return;
    UReanimator::LinkListenerToControls(window, window, kUpdateReminderID);
    Str255 version;
    Str255 address;
    GetVersion(version);
    GetIndString(address, kWebList, kUpdatePageIndex);
    // These are Pascal strings: the leading 2 is the length of "^0".
    static const UInt8 placeholder0[] = "\2^0";
    static const UInt8 placeholder1[] = "\2^1";
    window->ReplaceInDialog(placeholder0, version);
    window->ReplaceInDialog(placeholder1, address);
    window->Show();
}

// Builds the package's path and the path of the launch tool in the Resources folder, making the
// tool executable first. Any failed step returns without starting anything.
void CApp::ReOpenApplication()
{
    FSSpec package;
    char packagePath[1024];
    SInt16 volume = 0;
    long resources = 0;
    char toolPath[1024];
    Str255 toolName;
    TextToStr255("com.qor.VarnoLaunch", toolName);
    FSSpec tool;
    if (UFile::GetThisAppPackageFSSpec(&package) != noErr ||
        !UFile::CreatePathFromFSSpec(&package, packagePath, sizeof packagePath) ||
        !UFile::GetThisAppResourceFolderFSSpec(&volume, &resources) ||
        UFile::MakeFileExecutable(volume, resources, toolName) != noErr ||
        UFile::MakeFileSpec(volume, resources, toolName, &tool) != noErr ||
        !UFile::CreatePathFromFSSpec(&tool, toolPath, sizeof toolPath))
        return;
    // The child replaces itself with the tool and passes the package path. If execv fails, the
    // child leaves through _exit(1), which skips the parent's exit handlers and stdio buffers. The
    // parent, and a failed fork (-1), simply return.
    const pid_t child = fork();
    if (child == 0) {
        char* const argv[] = {toolPath, packagePath, nullptr};
        execv(toolPath, argv);
        _exit(1);
    }
}

Boolean CApp::InitExecuteAsRootTools()
{
    return ::InitExecuteAsRootTools();
}
