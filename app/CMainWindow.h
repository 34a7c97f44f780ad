#pragma once
// The main window (description 128, class 'MWin'): the welcome, clone, restore, tools,
// progress and disc builder panels of multi-panel view 13, the button groups that
// switch between them, the volume menus, and the runs it starts and watches every 15
// ticks. CMainWindow.cpp holds the panels, commands and messages; CMainWindowVolumes.cpp
// the volume menus and checks; CMainWindowRuns.cpp the panel polls and the runs;
// CMainWindowImages.cpp the disk images and their burning.

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "engine/ActionSettingsStruct.h"
#include "ui/CPeriodical.h"
#include "ui/CWindow.h"

class CActionThread;
class CApplicationFileItem;
class CListApplications;
class CBaseThread;
class CDiskImage;
class StDialogHandler;
class CListStructs;
struct ActionStruct;

class CMainWindow : public CWindow, public CPeriodical {
public:
    static constexpr ResIDT kResID = 128;
    static constexpr PaneIDT kPanelsView = 13;
    enum : SInt32 { kWelcomePanel = 1, kClonePanel, kRestorePanel, kToolsPanel, kProgressPanel, kBuilderPanel };
    enum : SInt32 { kWelcomeMode = 0, kCloneMode, kRestoreMode, kToolsMode };
    // The volume menus of the panels.
    enum : PaneIDT {
        kCloneSourceMenu = 22,
        kCloneDestinationMenu = 32,
        kRestoreTargetMenu = 42,
        kRestoreBackupMenu = 52,
        kToolsSourceMenu = 72,
        kToolsDestinationMenu = 82,
        kNextVolumeMenu = 10,
    };
    enum : PaneIDT { kCloneActionMenu = 100, kRestoreActionMenu = 200, kToolsActionMenu = 250 };
    static constexpr int kVolumeRefCount = 64;

    explicit CMainWindow(QWidget* widget);
    ~CMainWindow() override;

    Boolean ObeyCommand(CommandT command, void* ioParam) override;
    void FindCommandStatus(CommandT command, Boolean& outEnabled) override;
    Boolean AttemptQuitSelf(SInt32 saveOption) override;
    void ListenToMessage(MessageT message, void* ioParam) override;
    PaneIDT GetToolTipsForItem(Point where, PaneIDT paneID, Str255 outText) override;
    Boolean IsBusy() override;
    // Closing the application's one working window quits the application.
    void AttemptClose() override;

    void SetPanel(SInt32 panel, Boolean switchOnly);
    void SetSubPanel(PaneIDT viewID, SInt32 panel, Boolean resize);
    void SetButtonsModeState(Boolean clone, Boolean restore, Boolean tools);
    // Alert `alertID` over the window; true when it ends on OK (900).
    Boolean DoAlert(ResIDT alertID, ConstStr255Param p0 = nullptr, ConstStr255Param p1 = nullptr,
                    ConstStr255Param p2 = nullptr, ConstStr255Param p3 = nullptr);
    void SetCurrentSettings(const ActionStruct& settings);

    // Volume choice and checks.
    static Boolean IsVolumeAccepted(ConstStr255Param name);
    static SInt32 GetNumMountedVolumes();
    void UpdateMountedVolumesList(CWindow* window, PaneIDT menuID);
    Boolean IsVolumeValid(SInt16 volume, PaneIDT menuID);
    void DisplayVolumeInfos(SInt16 volume, PaneIDT iconPane, PaneIDT textPane, PaneIDT discPane, Boolean keepIcon);
    void DisplayVolumeSize(SInt16 volume, PaneIDT textPane, PaneIDT barPane);
    static void GetSize(unsigned long kilobytes, Str255 text);
    static void GetNumAndSize(long count, unsigned long kilobytes, Str255 text);
    Boolean CheckIfDeletedFoldersAtRoot(SInt16 source, SInt16 destination);
    static void ChangeIgnorePermissions(SInt16 volume, Boolean ignore);
    // The volume behind item `item` of the volume menus; 0 for none.
    SInt16 GetVolumeOfItem(SInt32 item) const;

    // The runs.
    void DoCopy();
    void DoRestore();
    void DoTools();
    void FinishCopy(Boolean cancelled);

    // Disk images. A new image (in the folder beside the package) becomes the window's
    // `diskImage`; the burn dialogs take any image.
    Boolean CreateDiskImage(ConstStr255Param fileName, ConstStr255Param volumeName, long megabytes);
    Boolean ConfirmToBurnCD(CDiskImage* image);
    // False when stopped; the image file is offered for deletion after a burn.
    Boolean ExecuteBurnCD(CDiskImage* image);
    CDiskImage* GetDiskImage() const { return mDiskImage.get(); }

    // The disc builder: its size of an application (stored in the row), in kilobytes,
    // and the size of a folder's files without the language folders it leaves out.
    void CalcApplicationSize(CApplicationFileItem* item);
    static unsigned long GetFolderSizeKB(SInt16 volume, long folder);
    SInt16 GetBuilderState() const { return mBuilderState; }
    SInt16 GetDiscVolume() const { return mDiscVolume; }

    // The engine's full-destination alert, as a dialog over the main window.
    static void DisplayDiskFullAlert(ConstStr255Param volumeName, CBaseThread* thread);

    SInt32 GetMode() const { return mMode; }
    SInt32 GetCurrentPanel() const { return mCurrentPanel; }
    const ActionSettingsStruct& GetSettings() const { return mSettings; }
    CActionThread* GetThread() const { return mThread; }

protected:
    void FinishCreateSelf() override;
    void SpendTimeSelf(const EventRecord& event) override;

private:
    void ResizeForPanel(SInt16 panelHeight, SInt16 viewHeight);
    // The command unless the window is busy: the panel stored and shown.
    void ShowPanelByCommand(SInt32 panel);
    void StopRun();

    // Pane first + n shown for action n, the others of the count hidden.
    void ShowActionText(PaneIDT first, SInt16 count, SInt16 action);
    // Rebuilt when the number of mounted volumes changed.
    void UpdateVolumeMenus(PaneIDT sourceMenu, PaneIDT destinationMenu);
    // The run's title: everything on the volume is copied.
    void ShowDescription(PaneIDT pane, ConstStr255Param volumeName);
    void SpendTimeClonePanel();
    // The clone panel's size of each disk image: a CD's, a DVD's, or 1 to 99999 MB typed.
    void ReadDiscSize();
    void SpendTimeRestorePanel();
    void SpendTimeToolsPanel();
    void SpendTimeRunningCopy();
    // Collects the tools started after a clone that have ended; one that failed is told.
    void ReapStartedTools();
    void ShowProgress();
    void WaitForNextVolume();
    // The volume test of a run's destination: ownership on; false when the run must not start.
    Boolean CheckOwnership(SInt16 volume);
    // False when one of the chosen volumes is no longer mounted.
    Boolean AreVolumesMounted(SInt16 first, SInt16 second);
    // The size check; false (after alert 252) when the source cannot fit.
    Boolean CheckRoom(SInt16 source, SInt16 destination);
    // The progress panel at the start of a copy from `source` onto `destination`,
    // whose roots become the settings' ends.
    void ShowCopyStart(SInt16 source, SInt16 destination, Boolean keepDestinationIcon);
    void StartThread(const ActionSettingsStruct& settings);
    void ShowVolumeName(SInt16 volume, PaneIDT textPane);
    void ShowVolumeIcon(SInt16 volume, PaneIDT iconPane);
    // The burn dialog of `handler` over the window, titled with the image's volume name.
    CWindow* ShowImageDialog(StDialogHandler& handler, CDiskImage* image);
    // "TBur": an image file the user chooses.
    void BurnExistingImage();
    // A clone onto a series of disk images while its thread waits for a destination:
    // the full image offered for burning, the next one made and mounted. False when
    // the thread has a destination to fill.
    Boolean SpendTimeImageSeries();
    void MakeNextSeriesImage();
    void UseMountedSeriesImage();

    // "SeCD" and "SDsk": the full or the minimal bootable list in an edit list window.
    void OpenEditListWindow(Boolean minimal);

    // The disc builder (CMainWindowBuilder.cpp): one step per idle call.
    void StartBuilder();
    void SpendTimeCreatingBootableCD();
    void PrepareDiscVolume();
    // The disc volume's ownership checked, then the system copy started.
    void UseDiscVolume(ConstStr255Param name);
    void ShowDiscProgress();
    void WatchSystemCopy();
    void CopyExtraFolders();
    // Blessed, and the application lists shown.
    void FinishDiscSystem();
    void ListApplications(CListApplications* list, SInt16 volume);
    void AddDiscItems();
    void ComputeNextSize(CListApplications* list);
    void CopyQueuedItem(const FSSpec& item, unsigned long freeKB);
    // "AdCD", "CoCD", "DeCD", "Cont".
    void ListenToBuilder(MessageT message);
    void CleanUpBuilder();
    void CancelBuilder();

    SInt32 mMode = kWelcomeMode;
    SInt32 mCurrentPanel = kWelcomePanel;
    SInt32 mSeenVolumeCount = 0;
    SInt32 mSourceIndex = 0;
    SInt32 mDestinationIndex = 0;
    std::array<SInt16, kVolumeRefCount> mVolumeRefs{};
    ActionSettingsStruct mSettings;
    CActionThread* mThread = nullptr;
    std::unique_ptr<CDiskImage> mDiskImage;
    // The series of disk images: 0 make the next image, 1 wait for its mount.
    SInt16 mImageStep = 0;
    SInt32 mImageCounter = 0;
    // The mount of a disk image being waited for (a series image or the builder's disc).
    UInt32 mMountDeadline = 0; // ticks; 0 for none
    Boolean mBurning = false;
    Str63 mDescriptionText{};
    SInt16 mBuilderState = 0;
    SInt16 mBuilderPass = 0;
    SInt16 mDiscVolume = 0;
    Boolean mImageMounting = false;
    Boolean mUseVolume = false;
    std::vector<FSSpec> mQueuedItems;
    // The tools that make a clone startable, still running: process ID and name.
    std::vector<std::pair<long, const char*>> mStartedTools;
    // Panes of the builder's panel, not owned.
    CListApplications* mSourceApplications = nullptr;
    CListApplications* mDiscApplications = nullptr;
    SInt32 mIdleSkip = 0;
    SInt32 mNextVolumeNumber = 0;
    Boolean mLanguageFilter = false;
};
