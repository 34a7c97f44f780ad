#pragma once
// The application object: the window classes it registers, the preferences it keeps
// for the run, the bootable lists read from its Resources folder, its own commands
// (help, the web pages, the volumes window), the report files the desktop hands it,
// quitting, and the relaunch through com.qor.VarnoLaunch.

#include <memory>

#include "app/CDocApplication.h"
#include "app/PreferencesStruct.h"
#include "engine/UReportFile.h"
#include "framework/LYieldAttachment.h"
#include "platform/Files.h"

class CListStructs;
class CMainWindow;

class CApp : public CDocApplication {
public:
    static constexpr ResIDT kWelcomeID = 25000;
    static constexpr ResIDT kAboutID = 25001;
    static constexpr SInt16 kWelcomeTicks = 100;
    static constexpr ResIDT kUpdateReminderID = 2189;
    static constexpr ResIDT kHelpMissingAlert = 24900;
    static constexpr ResIDT kCannotGoOnAlert = 24997;
    static constexpr ResIDT kOldSystemAlert = 24999;
    static constexpr ResIDT kReportWindowID = 232;
    // A stored bootable list that cannot be read; "^0" = its file name.
    static constexpr ResIDT kDamagedListAlert = 2193;
    static constexpr long kModernSystemVersion = 0x1040;
    static constexpr UInt32 kFirstReminder = 604800; // 7 days
    static constexpr UInt32 kNextReminder = 5184000; // 60 days

    CApp();
    ~CApp() override;

    Boolean ObeyCommand(CommandT command, void* ioParam) override;
    void FindCommandStatus(CommandT command, Boolean& outEnabled) override;
    // Saves the preferences, then refuses while a window is busy.
    Boolean AttemptQuitSelf(SInt32 saveOption) override;
    void StartUp() override {}
    // A report file: its header and log go to the report viewer. One that cannot be
    // read is told in alert 24995 with the reason (string list 135).
    void OpenDocument(FSSpec* file) override;

    void LoadPreferences() override;
    void OpenAtStart() override;
    void GetAboutInfos(Str255 s0, Str255 s1, Str255 s2, Str255 s3) override;

    static void GetVersion(Str255 outVersion);
    static Boolean GetPreferencesFolder(short* volume, long* folder);
    // Replaces the stored preferences whole or not at all; a failure is told to the user.
    static OSErr SavePreferences();
    static void RegisterClasses();
    static Boolean InitExecuteAsRootTools();
    // Starts com.qor.VarnoLaunch on the package and returns without waiting.
    static void ReOpenApplication();
    // The Gestalt system version; 0 when unknown.
    static long SystemVersion();

    // Where list file `name` lies in the Resources folder (its FSSpec).
    static Boolean GetListFileSpec(const char* name, FSSpec* spec);
    // The full bootable list built from the template folder "(BootableCD)" beside
    // `listFile`, whose placeholder files are emptied, and saved to `listFile`.
    static void CreateListBootableCD(FSSpec* listFile);
    // Appends the folder's content to sListBootableCD, at `depth` and below.
    static void ScanBootableCDFolder(short volume, long folder, long depth);
    // Links the records and writes the list to `file`; an empty list is not written.
    static OSErr SaveListBootable(FSSpec* file, CListStructs* list);

    // The report viewer: handed a report's header and log (owned by the viewer from
    // then on). None is connected until the viewer exists; the report is dropped.
    using ReportViewer = void (*)(const ReportHeaderStruct& header, std::unique_ptr<CListStructs> log);
    static ReportViewer sReportViewer;
    // The comparison window, opened on two volumes under `commander`; none until the
    // list windows are registered.
    using ComparisonOpener = void (*)(LCommander* commander, SInt16 firstVolume, SInt16 secondVolume);
    static ComparisonOpener sComparisonOpener;

    static CApp* sApplication;
    static Boolean sBootableCD;
    static CMainWindow* sMainWindow;
    static PreferencesStruct sPreferences;
    static std::unique_ptr<CListStructs> sListBootableCD;
    static std::unique_ptr<CListStructs> sListBootableMini;

protected:
    Boolean RunPrivilegeStep() override;

private:
    void DoHelp();
    static void OpenWebPage(SInt16 index);
    static void ReadBootableLists();
    void ShowUpdateReminder();

    // Gives the cooperative threads their turn on every pass of the event loop, for
    // the application's life.
    LYieldAttachment mYield;
};
