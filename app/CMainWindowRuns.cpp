// The main window's idle work: the polls that keep the settings in step with the
// panels, the start of a clone, restore or tools run, its progress, and its end.

#include <algorithm>
#include <cstring>

#include "app/CApp.h"
#include "app/CDiskImage.h"
#include "app/CMainWindow.h"
#include "engine/CActionThread.h"
#include "filesystem/UFile.h"
#include "framework/LPopupButton.h"
#include "framework/StTimedDialogHandler.h"
#include "platform/LThread.h"
#include "platform/Resources.h"
#include "platform/SystemCommands.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"
#include "ui/CFileIconRef.h"

namespace {

// String lists read with GetIndString: volume texts, per-action restore summaries and restore
// option texts.
constexpr ResIDT kVolumeStrings = 130;
constexpr ResIDT kRestoreSummaries = 132;
constexpr ResIDT kRestoreOptions = 134;

constexpr ResIDT kSameVolumeAlert = 250;
constexpr ResIDT kIgnoresOwnershipAlert = 251;
constexpr ResIDT kNoRoomAlert = 252;
constexpr PaneIDT kUseVolumeBox = 151;
constexpr ResIDT kCancelledAlert = 253;
constexpr ResIDT kFinishedAlert = 254;
constexpr ResIDT kFinishedWithErrorsAlert = 255;
constexpr ResIDT kNextVolumeDialog = 262;
constexpr ResIDT kRestoreAlert = 263;
constexpr ResIDT kFromBootableDiscAlert = 2192;
constexpr ResIDT kNotAvailableAlert = 24998;
// The engine's full-destination alert: it answers by itself after a while.
constexpr ResIDT kDiskFullAlert = 3204;
// A tool that makes a clone startable failed: "^0" = its name.
constexpr ResIDT kStartupToolFailedAlert = 24990;
// Item of the disk-full alert that the timed handler answers with after kDiskFullSeconds.
constexpr PaneIDT kDiskFullOK = 1;
constexpr UInt32 kDiskFullSeconds = 15;

// The disc size of a series of disk images.
constexpr PaneIDT kDiscSizeMenu = 140;
constexpr PaneIDT kDiscSizeField = 141;
constexpr PaneIDT kDiscSizeOptions = 142;
// Preset for disc size choice 2; choice 1 uses CDiskImage::kCDMegabytes.
constexpr long kDVDMegabytes = 4470;
// Upper bound that ReadDiscSize clamps the disc size field to.
constexpr SInt32 kMostMegabytes = 99999;

// Panes of the progress panel.
enum : PaneIDT {
    kFileText = 300,
    kPathText = 301,
    kProgressBar = 302,
    kExaminedText = 304,
    kTotalFilesText = 305,
    kHandledText = 306,
    kCopiedText = 307,
    kFreeText = 308,
    kSourceName = 309,
    kDestinationName = 310,
    kCloneArrow = 311,
    kRestoreArrow = 312,
    kSourceIcon = 313,
    kDestinationIcon = 314,
    kImageInfo = 315,
    kFillBar = 316,
    kErrorsText = 317,
};

// Pascal strings "^0" and "^1", each with a length byte of 2, used as placeholders in dialog and
// option texts.
const UInt8 kPlaceholder0[] = "\2^0";
const UInt8 kPlaceholder1[] = "\2^1";

// Writes a counter into a pane with grouped thousands; SetItemLong takes a long.
void SetNumber(CWindow& window, PaneIDT pane, unsigned long value)
{
    window.SetItemLong(pane, long(value), kFormatGroupThousands);
}

} // namespace

// Idle dispatcher. Started tools are reaped on every call, even while idles are skipped. A
// positive mIdleSkip counts down skipped calls, and a negative one skips exactly one call and
// resets to 0. After that the builder has priority, then a running copy or a restore waiting for
// its next volume, and only otherwise the current mode's panel poll.
void CMainWindow::SpendTimeSelf(const EventRecord&)
{
    ReapStartedTools();
    // Example: the 5 set after ejecting the last image of a series makes five idle calls do
    // nothing but reap tools.
    if (mIdleSkip > 0) {
        --mIdleSkip;
        return;
    }
    if (mIdleSkip < 0) {
        mIdleSkip = 0;
        return;
    }
    if (mBuilderState != 0) {
        SpendTimeCreatingBootableCD();
        return;
    }
    if (mThread != nullptr || mNextVolumeNumber != 0) {
        SpendTimeRunningCopy();
        return;
    }
    switch (mMode) {
    case kCloneMode:
        SpendTimeClonePanel();
        break;
    case kRestoreMode:
        SpendTimeRestorePanel();
        break;
    case kToolsMode:
        SpendTimeToolsPanel();
        break;
    default:
        break;
    }
    // Texts and sub-panels the poll changed may need more room than the panel had.
    AdjustToContent(false);
}

// Panes first+1 to first+count each hold one action's text, and only first+action is shown. For
// example, first 1110, count 5 and action 3 leave only 1113 visible; an action outside 1 to count
// hides them all.
void CMainWindow::ShowActionText(PaneIDT first, SInt16 count, SInt16 action)
{
    for (SInt16 n = 1; n <= count; ++n)
        SetItemVisible(first + n, n == action);
}

// Rebuilds both menus only when the mounted volume count differs from mSeenVolumeCount. Setting
// that field to 0 elsewhere forces a rebuild on the next poll.
void CMainWindow::UpdateVolumeMenus(PaneIDT sourceMenu, PaneIDT destinationMenu)
{
    const SInt32 count = GetNumMountedVolumes();
    if (count == mSeenVolumeCount)
        return;
    mSeenVolumeCount = count;
    UpdateMountedVolumesList(this, sourceMenu);
    UpdateMountedVolumesList(this, destinationMenu);
}

// Takes string 12 of the volume strings and puts the volume name into it with Replace0InPString.
void CMainWindow::ShowDescription(PaneIDT pane, ConstStr255Param volumeName)
{
    Str255 description;
    GetIndString(description, kVolumeStrings, 12);
    CStr255::Replace0InPString(volumeName, description);
    SetItemString(pane, description);
}

// Polled on every idle. It copies the clone panel's controls into mSettings and the saved
// preferences, and refreshes dependent panes only when a selection changed since the last poll.
void CMainWindow::SpendTimeClonePanel()
{
    mSettings.noDeletions = false;
    const SInt16 action = GetPopupmenuSelection(kCloneActionMenu, nullptr);
    if (action != mSettings.cloneAction) {
        mSettings.cloneAction = action;
        CApp::sPreferences.currentSettings.cloneAction = action;
        // Zeroing the seen count and both indexes makes the code below treat the menus and both
        // selections as new on this same poll. The menus are rebuilt and volume info is shown
        // again for the new action.
        mSeenVolumeCount = mSourceIndex = mDestinationIndex = 0;
        SetSubPanel(104, action == 5 ? 2 : 1, false);
        SetSubPanel(103, action, true);
    }
    ShowActionText(1110, 5, action);
    UpdateVolumeMenus(kCloneSourceMenu, kCloneDestinationMenu);
    Str255 name;
    const SInt16 source = GetPopupmenuSelection(kCloneSourceMenu, name);
    if (source != mSourceIndex) {
        mSourceIndex = source;
        CApp::sPreferences.currentSettings.sourceItem = source;
        DisplayVolumeInfos(GetVolumeOfItem(source), 21, 23, 60, false);
        // For action 4, folder name field 120 is preset to the source's name whenever the source
        // changes.
        if (action == 4)
            SetItemString(120, name);
        ShowDescription(108, name);
    }
    const SInt16 destination = GetPopupmenuSelection(kCloneDestinationMenu, nullptr);
    if (destination != mDestinationIndex) {
        mDestinationIndex = destination;
        CApp::sPreferences.currentSettings.destinationItem = destination;
        const SInt16 volume = GetVolumeOfItem(destination);
        DisplayVolumeInfos(volume, 31, 33, 0, action == 4);
        // The permissions warning in pane 34 appears only for actions 1, 3 and 4, and only when
        // the destination volume ignores permissions.
        const Boolean warn = (action == 1 || action == 3 || action == 4) && UFile::DoesVolumeIgnorePermissions(volume);
        warn ? SetItemString(34, kVolumeStrings, 6) : SetEmptyString(34);
    }
    mSettings.userFolders = SInt16(GetRadioGroup(110, 2));
    // The language filter is on when checkbox 109 is off.
    mLanguageFilter = GetItemState(109) == 0;
    // Cleared on every poll, so only action 4 leaves a folder name in the settings and
    // preferences.
    mSettings.folderName[0] = 0;
    Boolean allowed = true;
    if (action == 4) {
        // Reads up to 31 characters. Pane 121 shows when a folder of that name already exists at
        // the destination's root. Pane 122 shows when the name is empty, which also disables pane
        // 102.
        GetItemString(120, mSettings.folderName, 31);
        const Boolean named = mSettings.folderName[0] != 0;
        SetItemVisible(121, named && UFile::ExistsOnDisk(GetVolumeOfItem(destination), fsRtDirID, mSettings.folderName));
        SetItemVisible(122, !named);
        allowed = named;
    }
    if (action == ActionSettingsStruct::kSeriesBackup)
        ReadDiscSize();
    // Action 2 never enables pane 102, and DoCopy also refuses it.
    if (action == 2)
        allowed = false;
    CStr255::CopyPString(mSettings.folderName, CApp::sPreferences.currentSettings.folderName.data());
    SetItemEnable(102, allowed);
    // Kept for the run: StartThread copies this text into the thread's header title.
    GetItemString(108, mDescriptionText, 63);
}

// Choices 1 and 2 fill the field with the CD or DVD size once, when first chosen; the field is
// editable only for choice 3 and later. The value is clamped to 1..kMostMegabytes and written back
// if it changed, e.g. 0 becomes 1 and 120000 becomes 99999.
void CMainWindow::ReadDiscSize()
{
    const SInt16 choice = GetPopupmenuSelection(kDiscSizeMenu, nullptr);
    if (choice != mSettings.discSizeChoice) {
        mSettings.discSizeChoice = choice;
        if (choice == 1 || choice == 2)
            SetItemLong(kDiscSizeField, choice == 1 ? CDiskImage::kCDMegabytes : kDVDMegabytes, 0);
    }
    SetItemEnable(kDiscSizeField, choice >= 3);
    mSettings.discSizeOption = SInt16(GetRadioGroup(kDiscSizeOptions, 2));
    const SInt32 megabytes = GetItemLong(kDiscSizeField);
    mSettings.discSizeMB = UInt32(std::clamp<SInt32>(megabytes, 1, kMostMegabytes));
    if (SInt32(mSettings.discSizeMB) != megabytes)
        SetItemLong(kDiscSizeField, long(mSettings.discSizeMB), 0);
}

// Same polling pattern as the clone panel, except that here mSourceIndex holds the restore target
// item and mDestinationIndex the backup item.
void CMainWindow::SpendTimeRestorePanel()
{
    const SInt16 action = GetPopupmenuSelection(kRestoreActionMenu, nullptr);
    if (action != mSettings.restoreAction) {
        mSettings.restoreAction = action;
        CApp::sPreferences.currentSettings.restoreAction = action;
        mSeenVolumeCount = mSourceIndex = mDestinationIndex = 0;
        SetSubPanel(203, action == 3 ? 2 : 1, false);
        SetSubPanel(201, 1, true);
    }
    ShowActionText(1210, 3, action);
    SetItemVisible(215, action == 2);
    SetItemVisible(217, action == 2);
    UpdateVolumeMenus(kRestoreTargetMenu, kRestoreBackupMenu);
    Str255 targetName, backupName;
    const SInt16 target = GetPopupmenuSelection(kRestoreTargetMenu, targetName);
    if (target != mSourceIndex) {
        mSourceIndex = target;
        CApp::sPreferences.currentSettings.sourceItem = target;
        const SInt16 volume = GetVolumeOfItem(target);
        DisplayVolumeInfos(volume, 41, 43, 60, false);
        // Warning pane 44 is shown only for target menu items after the first, and only when that
        // volume ignores permissions.
        const Boolean warn = target > 1 && UFile::DoesVolumeIgnorePermissions(volume);
        warn ? SetItemString(44, kVolumeStrings, 6) : SetEmptyString(44);
        if (action == 2)
            SetItemString(217, targetName);
    }
    const SInt16 backup = GetPopupmenuSelection(kRestoreBackupMenu, backupName);
    if (backup != mDestinationIndex) {
        mDestinationIndex = backup;
        CApp::sPreferences.currentSettings.destinationItem = backup;
        DisplayVolumeInfos(GetVolumeOfItem(backup), 51, 53, 0, action == 2);
    }
    Str255 summary;
    // One summary per action, with the target name put in by Replace0InPString and the backup name
    // by Replace1InPString. Both names are read from the menus on every poll.
    GetIndString(summary, kRestoreSummaries, action);
    CStr255::Replace0InPString(targetName, summary);
    CStr255::Replace1InPString(backupName, summary);
    SetItemString(219, summary);

    mSettings.folderName[0] = 0;
    Boolean allowed = true;
    // For action 2, pane 202 is enabled only when the folder named in pane 217 exists at the
    // backup volume's root; pane 216 shows when it does not.
    if (action == 2) {
        GetItemString(217, mSettings.folderName, 31);
        allowed = mSettings.folderName[0] != 0 &&
                  UFile::ExistsOnDisk(GetVolumeOfItem(backup), fsRtDirID, mSettings.folderName);
    }
    CStr255::CopyPString(mSettings.folderName, CApp::sPreferences.currentSettings.folderName.data());
    SetItemEnable(202, allowed);
    SetItemVisible(216, !allowed);

    mSettings.userFolders = SInt16(GetRadioGroup(210, 2));
    mSettings.noDeletions = GetItemState(214) != 0;
    Str255 options;
    // Option string index = noDeletions * 2 + userFolders + 1; for example, noDeletions 1 and
    // userFolders 1 pick string 4.
    GetIndString(options, kRestoreOptions, SInt16(mSettings.noDeletions * 2 + mSettings.userFolders + 1));
    CStr255::ReplaceAllOccurencesInPString(kPlaceholder0, targetName, options);
    CStr255::ReplaceAllOccurencesInPString(kPlaceholder1, targetName, options);
    SetItemString(218, options);
}

// Folder and deletion settings are cleared on every poll. Unlike the other panels, only the tools
// action is saved to the preferences, not the source and destination items.
void CMainWindow::SpendTimeToolsPanel()
{
    mSettings.noDeletions = false;
    mSettings.userFolders = 0;
    mSettings.folderName[0] = 0;
    const SInt16 action = GetPopupmenuSelection(kToolsActionMenu, nullptr);
    if (action != mSettings.toolsAction) {
        mSettings.toolsAction = action;
        CApp::sPreferences.currentSettings.toolsAction = action;
        mSeenVolumeCount = mSourceIndex = mDestinationIndex = 0;
        // On switching to action 1 or 2, the source menu goes back to its first item.
        if (action == 1 || action == 2)
            SetPopupmenuSelection(kToolsSourceMenu, 1);
        SetSubPanel(254, action == 1 ? 2 : 1, false);
        SetSubPanel(253, action, true);
        for (PaneIDT pane : {255, 257, 258})
            SetItemVisible(pane, action != 4);
        SetItemVisible(256, action == 4);
    }
    ShowActionText(1310, 4, action);
    UpdateVolumeMenus(kToolsSourceMenu, kToolsDestinationMenu);
    Str255 name;
    const SInt16 source = GetPopupmenuSelection(kToolsSourceMenu, name);
    if (source != mSourceIndex) {
        mSourceIndex = source;
        DisplayVolumeInfos(GetVolumeOfItem(source), 71, 73, 0, false);
        ShowDescription(258, name);
    }
    const SInt16 destination = GetPopupmenuSelection(kToolsDestinationMenu, nullptr);
    if (destination != mDestinationIndex) {
        mDestinationIndex = destination;
        const SInt16 volume = GetVolumeOfItem(destination);
        DisplayVolumeInfos(volume, 81, 83, 0, false);
        const Boolean warn = action == 2 && UFile::DoesVolumeIgnorePermissions(volume);
        warn ? SetItemString(84, kVolumeStrings, 6) : SetEmptyString(84);
    }
    // Only actions 1 and 2 can enable pane 252: action 1 always, and action 2 only when source and
    // destination are different menu items.
    Boolean allowed = false;
    if (action == 1) {
        allowed = true;
        SetItemVisible(kUseVolumeBox, true);
        const Boolean useVolume = GetItemState(kUseVolumeBox) != 0;
        // Sub-panel 254 changes only when checkbox 151 toggles: page 1 when checked, page 2 when
        // not.
        if (useVolume != mUseVolume) {
            mUseVolume = useVolume;
            SetSubPanel(254, useVolume ? 1 : 2, true);
        }
    } else if (action == 2) {
        allowed = source != destination;
        mLanguageFilter = GetItemState(160) == 0;
    }
    SetItemEnable(252, allowed);
    GetItemString(258, mDescriptionText, 63);
}

Boolean CMainWindow::AreVolumesMounted(SInt16 first, SInt16 second)
{
    FSSpec root;
    // Both specs go into the same buffer, because only the two result codes matter.
    if (UFile::GetVolumeSpec(first, &root) == noErr && UFile::GetVolumeSpec(second, &root) == noErr)
        return true;
    // A volume that went since the last poll: the menus are built again without it.
    mSeenVolumeCount = 0;
    return false;
}

// Returns true also when either volume's size can't be read. It fails only when the source's used
// space exceeds the destination's used plus free space. For example, used 80 against 30 used + 40
// free = 70 shows the alert and returns false.
Boolean CMainWindow::CheckRoom(SInt16 source, SInt16 destination)
{
    unsigned long sourceUsed = 0, sourceFree = 0, used = 0, free = 0;
    if (UFile::GetSizeInVolume(source, &sourceUsed, &sourceFree) != noErr ||
        UFile::GetSizeInVolume(destination, &used, &free) != noErr || sourceUsed <= used + free)
        return true;
    DoAlert(kNoRoomAlert);
    return false;
}

// Tries to turn permissions back on for the volume first, and asks the user only if it still
// ignores them. The negated alert answer decides whether the run goes on.
Boolean CMainWindow::CheckOwnership(SInt16 volume)
{
    if (!UFile::DoesVolumeIgnorePermissions(volume))
        return true;
    ChangeIgnorePermissions(volume, false);
    if (!UFile::DoesVolumeIgnorePermissions(volume))
        return true;
    Str255 name;
    if (UFile::GetVolumeName(volume, name) != noErr)
        name[0] = 0;
    return !DoAlert(kIgnoresOwnershipAlert, name);
}

void CMainWindow::ShowVolumeName(SInt16 volume, PaneIDT textPane)
{
    Str255 name;
    if (UFile::GetVolumeName(volume, name) != noErr)
        name[0] = 0;
    SetItemString(textPane, name);
}

// The thread is created paused, so callers can change its fields before calling Resume. The header
// title is limited to 63 characters, and the disk-full hook is set again on every start.
void CMainWindow::StartThread(const ActionSettingsStruct& settings)
{
    mThread = new CActionThread(&settings);
    mThread->mPause = true;
    CStr255::CopyPString(mDescriptionText, mThread->mHeader.title, 63);
    mThread->mLanguageFilter = mLanguageFilter;
    mThread->mWriteReport = true;
    CActionThread::sDiskFullAlertHook = DisplayDiskFullAlert;
}

// A destination of 0 marks an image series: the destination spec is cleared and the image info and
// fill bar take the destination's place. keepDestinationIcon leaves the icon already in the pane,
// as DoCopy asks for action 4.
void CMainWindow::ShowCopyStart(SInt16 source, SInt16 destination, Boolean keepDestinationIcon)
{
    SetPanel(kProgressPanel, false);
    SetItemVisible(kCloneArrow, true);
    SetItemVisible(kRestoreArrow, false);
    UFile::GetVolumeSpec(source, &mSettings.source);
    ShowVolumeName(source, kSourceName);
    ShowVolumeIcon(source, kSourceIcon);
    if (destination == 0) {
        mSettings.destination = FSSpec{};
        SetItemVisible(kImageInfo, true);
        SetItemVisible(kFillBar, true);
        SetEmptyString(kDestinationName);
        return;
    }
    UFile::GetVolumeSpec(destination, &mSettings.destination);
    SetItemVisible(kDestinationIcon, true);
    if (!keepDestinationIcon)
        ShowVolumeIcon(destination, kDestinationIcon);
    ShowVolumeName(destination, kDestinationName);
}

void CMainWindow::DoCopy()
{
    const SInt16 action = mSettings.cloneAction;
    // Checks run in order, and each failure stops before anything starts. Alerts explain most of
    // them, while a failed AreVolumesMounted returns silently.
    if (CApp::sBootableCD && action == ActionSettingsStruct::kSeriesBackup) {
        DoAlert(kFromBootableDiscAlert);
        return;
    }
    // A volume cloned into a folder of its own would copy its copy again.
    if ((action == 1 || action == 3 || action == 4) && mSourceIndex == mDestinationIndex) {
        DoAlert(kSameVolumeAlert);
        return;
    }
    if (action < 1 || action > ActionSettingsStruct::kSeriesBackup || action == 2) {
        DoAlert(kNotAvailableAlert);
        return;
    }
    const SInt16 source = GetVolumeOfItem(mSourceIndex);
    // The disk images of a series are made as the run goes.
    if (action == ActionSettingsStruct::kSeriesBackup) {
        // A series needs only the source, so it is checked twice. Image step and counter start at
        // zero for SpendTimeImageSeries.
        if (!AreVolumesMounted(source, source))
            return;
        SetButtonsModeState(true, false, false);
        ShowCopyStart(source, 0, false);
        mImageStep = 0;
        mImageCounter = 0;
        StartThread(mSettings);
        mThread->Resume();
        return;
    }
    const SInt16 destination = GetVolumeOfItem(mDestinationIndex);
    if (!AreVolumesMounted(source, destination))
        return;
    // Set only for action 3.
    mSettings.keepDestinationRoot = action == 3;
    if (action == 1 && !CheckIfDeletedFoldersAtRoot(source, destination))
        return;
    // Room is checked only when userFolders is 0.
    if (!mSettings.userFolders && !CheckRoom(source, destination))
        return;
    if (!CheckOwnership(destination))
        return;
    SetButtonsModeState(true, false, false);
    ShowCopyStart(source, destination, action == 4);
    StartThread(mSettings);
    mThread->Resume();
}

// The target is written to, so it becomes mSettings.destination, and the backup volume or folder
// becomes the source. Action 3 starts no thread here: mNextVolumeNumber = 1 makes the idle calls
// reach WaitForNextVolume, which asks for the first volume.
void CMainWindow::DoRestore()
{
    const SInt16 action = mSettings.restoreAction;
    if (action == 1 && mSourceIndex == mDestinationIndex) {
        DoAlert(kSameVolumeAlert);
        return;
    }
    mSettings.keepDestinationRoot = false;
    const SInt16 target = GetVolumeOfItem(mSourceIndex);
    const SInt16 backup = GetVolumeOfItem(mDestinationIndex);
    // For action 3 only the target needs to be mounted.
    if (!AreVolumesMounted(target, action == 3 ? target : backup))
        return;
    if (action < 1 || action > 3) {
        DoAlert(kNotAvailableAlert);
        return;
    }
    if (action != 3 && !mSettings.userFolders && !CheckRoom(backup, target))
        return;
    Str255 targetName;
    if (UFile::GetVolumeName(target, targetName) != noErr)
        targetName[0] = 0;
    if (!DoAlert(kRestoreAlert, targetName))
        return;
    if (!CheckOwnership(target))
        return;
    UFile::GetVolumeSpec(target, &mSettings.destination);
    if (action == 2) {
        // For action 2, an empty folder name or a failed spec ends the restore silently, after the
        // user has already confirmed.
        if (mSettings.folderName[0] == 0 ||
            UFile::MakeFileSpec(backup, fsRtDirID, mSettings.folderName, &mSettings.source) != noErr)
            return;
    } else if (action == 1) {
        UFile::GetVolumeSpec(backup, &mSettings.source);
    } else {
        mSettings.source = FSSpec{};
        mNextVolumeNumber = 1;
    }
    SetPanel(kProgressPanel, false);
    SetItemVisible(kCloneArrow, false);
    SetItemVisible(kRestoreArrow, true);
    SetButtonsModeState(false, true, false);
    SetItemString(kSourceName, targetName);
    if (action == 3)
        SetEmptyString(kDestinationName);
    else
        ShowVolumeName(backup, kDestinationName);
    SetItemVisible(kDestinationIcon, action != 3);
    SetItemVisible(kImageInfo, action == 3);
    ShowVolumeIcon(target, kSourceIcon);
    if (action == 3)
        return;
    if (action == 1)
        ShowVolumeIcon(backup, kDestinationIcon);
    StartThread(mSettings);
    // The restore thread reads noDeletions from checkbox 214 again and never uses the language
    // filter.
    mThread->mSettings.noDeletions = GetItemState(214) != 0;
    mThread->mLanguageFilter = false;
    mThread->Resume();
}

void CMainWindow::DoTools()
{
    const SInt16 action = mSettings.toolsAction;
    // Action 1 hands over to StartBuilder, and action 2 copies with CApp::sListBootableMini as the
    // restriction list. Every other action shows the not-available alert.
    if (CApp::sBootableCD && action == 1) {
        DoAlert(kFromBootableDiscAlert);
        return;
    }
    if (action == 1) {
        StartBuilder();
        return;
    }
    if (action != 2) {
        DoAlert(kNotAvailableAlert);
        return;
    }
    const SInt16 source = GetVolumeOfItem(mSourceIndex);
    const SInt16 destination = GetVolumeOfItem(mDestinationIndex);
    if (!AreVolumesMounted(source, destination) || !CheckOwnership(destination))
        return;
    SetButtonsModeState(false, false, true);
    ShowCopyStart(source, destination, false);
    StartThread(mSettings);
    mThread->mSettings.noDeletions = false;
    mThread->mSettings.keepDestinationRoot = false;
    mThread->mRestrictionList = CApp::sListBootableMini.get();
    mThread->Resume();
}

// Reached while a thread exists or a multi-volume restore waits for a volume. While the thread
// runs, series image handling may take the whole poll; otherwise progress is shown only once a
// destination volume is set. After the thread finishes, startup tools are launched, the last image
// is ejected and the run ends or waits for the next volume.
void CMainWindow::SpendTimeRunningCopy()
{
    if (mNextVolumeNumber != 0 && mThread == nullptr)
        WaitForNextVolume();
    if (mThread == nullptr)
        return;
    if (!mThread->ThreadFinished()) {
        const ActionSettingsStruct& settings = mThread->mSettings;
        if (settings.actionKind == ActionSettingsStruct::kClone &&
            settings.cloneAction == ActionSettingsStruct::kSeriesBackup && SpendTimeImageSeries())
            return;
        if (settings.destination.vRefNum != 0)
            ShowProgress();
        return;
    }
    if (mSettings.actionKind == ActionSettingsStruct::kClone &&
        (mSettings.cloneAction == 1 || mSettings.cloneAction == 3)) {
        // Collected by the idle calls, so the window goes on meanwhile.
        const SInt16 volume = mThread->mSettings.destination.vRefNum;
        // Each tool's process ID is stored with its name so that ReapStartedTools can collect it
        // and report a failure.
        mStartedTools.emplace_back(UFile::BlessVolume(volume), "bless");
        mStartedTools.emplace_back(UFile::Update_kextcache(volume), "kextcache");
    }
    // The last image of a series goes before the report opens.
    if (mDiskImage != nullptr) {
        // mIdleSkip 5 delays the next five panel polls after the eject.
        UFile::UnmountAndEjectVolume(mThread->mSettings.destination.vRefNum);
        mDiskImage.reset();
        mIdleSkip = 5;
    }
    const Boolean cancelled = mThread->ThreadCancelled();
    // A cancel ends a multi-volume restore. Otherwise, while mNextVolumeNumber is nonzero, the
    // next poll asks for another volume instead of finishing.
    if (cancelled)
        mNextVolumeNumber = 0;
    if (mNextVolumeNumber == 0)
        FinishCopy(cancelled);
    mThread->Resume();
    // The window keeps no pointer to the finished thread after this.
    mThread = nullptr;
}

// Drops every tool that is no longer running. Failed names are gathered during erase_if, and their
// alerts are shown only after the vector has been edited.
void CMainWindow::ReapStartedTools()
{
    std::vector<const char*> failed;
    std::erase_if(mStartedTools, [&failed](const std::pair<long, const char*>& tool) {
        const CommandEnd end = CollectCommandLine(pid_t(tool.first), false);
        if (end == CommandEnd::failed)
            failed.push_back(tool.second);
        return end != CommandEnd::running;
    });
    for (const char* name : failed) {
        Str255 text{};
        // Turns the C name into a Pascal string, with the length byte taken from strlen.
        text[0] = UInt8(std::strlen(name));
        std::memcpy(text + 1, name, text[0]);
        DoAlert(kStartupToolFailedAlert, text);
    }
}

// Progress is in tenths of a percent. A total up to 1,000,000 KB is multiplied first in 64 bits:
// 500 of 2000 gives 250. A larger total is divided by 1000 first: 1,000,000 of 5,000,000 gives
// 1,000,000 / 5000 = 200.
void CMainWindow::ShowProgress()
{
    const CActionThread& thread = *mThread;
    const UInt32 done = thread.mDoneKB + thread.mActionKB;
    SInt32 perMille = 0;
    if (thread.mTotalKB != 0)
        perMille = SInt32(thread.mTotalKB <= 1000000 ? UInt64(done) * 1000 / thread.mTotalKB
                                                     : done / (thread.mTotalKB / 1000));
    SetItemValue(kProgressBar, perMille);
    Str255 text;
    CStr255::CopyPString(thread.mFileText, text);
    // The current file's size is appended in K below 10000 KB and in M above; for example, 52000
    // KB shows as " 50M", since 52000 / 1024 = 50.
    if (thread.mActionKB != 0) {
        const Boolean small = thread.mActionKB < 10000;
        CStr255::AddCharToPString(text, ' ');
        CStr255::ConcatPStrings(text, long(small ? thread.mActionKB : thread.mActionKB / 1024));
        CStr255::AddCharToPString(text, small ? 'K' : 'M');
    }
    SetItemString(kFileText, text);
    SetItemString(kPathText, thread.mPathText);
    // Handled and total counts are written only once they are nonzero, so the panes stay as they
    // are until then.
    if (thread.mFilesHandled != 0)
        SetNumber(*this, kHandledText, thread.mFilesHandled);
    if (thread.mTotalFiles != 0)
        SetNumber(*this, kTotalFilesText, thread.mTotalFiles);
    SetNumber(*this, kExaminedText, thread.mFilesExamined);
    SetNumber(*this, kErrorsText, thread.mHeader.errors);
    if (const UInt32 copied = thread.mCopiedKB + thread.mActionKB; copied != 0) {
        GetSize(copied, text);
        SetItemString(kCopiedText, text);
    }
    DisplayVolumeSize(thread.mShownVolume, kFreeText, kFillBar);
}

// Shows the next-volume dialog with the volume number in place of ^0. The menu is rebuilt whenever
// the mounted count changes and then set to its last item. The selection is read before each
// DoDialog, so chosen is the item shown when OK comes.
void CMainWindow::WaitForNextVolume()
{
    StDialogHandler handler(kNextVolumeDialog, this);
    auto* dialog = dynamic_cast<CWindow*>(handler.GetDialog());
    MessageT message = msg_Cancel;
    SInt16 chosen = 0;
    if (dialog != nullptr) {
        Str255 number;
        CStr255::ConvLongToString(mNextVolumeNumber, number, 0);
        dialog->ReplaceInDialog(kPlaceholder0, number);
        dialog->AdjustToContent();
        dialog->PlaceOver(this);
        dialog->Show();
        dialog->Select();
        SInt32 seen = -1;
        message = msg_Nothing;
        while (message != msg_OK && message != msg_Cancel) {
            if (const SInt32 count = GetNumMountedVolumes(); count != seen) {
                seen = count;
                UpdateMountedVolumesList(dialog, kNextVolumeMenu);
                if (auto* menu = dynamic_cast<LPopupButton*>(dialog->FindPaneByID(kNextVolumeMenu)))
                    menu->SetCurrentMenuItem(SInt16(menu->GetMaxValue()));
            }
            chosen = dialog->GetPopupmenuSelection(kNextVolumeMenu, nullptr);
            message = handler.DoDialog();
        }
    }
    const SInt16 volume = GetVolumeOfItem(chosen);
    // Cancel, a missing dialog, no chosen volume or an invalid volume all end the restore through
    // FinishCopy(false). No thread is running here, so that gives no report and the plain finished
    // alert.
    if (message != msg_OK || volume == 0 || !IsVolumeValid(volume, kNextVolumeMenu)) {
        mNextVolumeNumber = 0;
        FinishCopy(false);
        return;
    }
    UFile::GetVolumeSpec(volume, &mSettings.source);
    ShowVolumeName(volume, kDestinationName);
    ShowVolumeIcon(volume, kDestinationIcon);
    SetItemVisible(kDestinationIcon, true);
    // Later volumes add to what the first ones restored.
    if (mNextVolumeNumber >= 2)
        mSettings.noDeletions = true;
    StartThread(mSettings);
    mThread->Resume();
    // Incremented after the thread starts, so the next wait asks for the following number.
    ++mNextVolumeNumber;
}

// The report gets the thread's header, and its log is moved out. A cancel shows the cancelled
// alert unless the thread set mDiskFull, since the disk-full alert has then already been shown.
// The progress panes are cleared, all buttons come back, the panel for the current mode returns
// and any disk image is released.
void CMainWindow::FinishCopy(Boolean cancelled)
{
    SwitchTarget(this);
    if (mThread != nullptr && CApp::sReportViewer != nullptr)
        CApp::sReportViewer(mThread->mHeader, std::move(mThread->mLog));
    if (cancelled) {
        if (mThread == nullptr || !mThread->mDiskFull)
            DoAlert(kCancelledAlert);
    } else {
        DoAlert(mThread != nullptr && mThread->mHeader.errors != 0 ? kFinishedWithErrorsAlert : kFinishedAlert);
    }
    for (PaneIDT pane : {kCloneArrow, kRestoreArrow, kDestinationIcon, kImageInfo, kFillBar})
        SetItemVisible(pane, false);
    SetItemValue(kProgressBar, 0);
    for (PaneIDT pane : {kFileText, kPathText, kExaminedText, kTotalFilesText, kHandledText, kCopiedText, kFreeText,
                         kErrorsText})
        SetEmptyString(pane);
    SetButtonsModeState(true, true, true);
    SetPanel(mMode == kCloneMode ? kClonePanel : mMode == kRestoreMode ? kRestorePanel : kToolsPanel, false);
    mDiskImage.reset();
}

// Hook called for the engine's disk-full case. It shows a timed alert that answers itself after
// kDiskFullSeconds and yields to other threads while waiting. The handler's block closes the alert
// before the thread is cancelled, which happens whichever button ends it.
void CMainWindow::DisplayDiskFullAlert(ConstStr255Param volumeName, CBaseThread* thread)
{
    {
        StTimedDialogHandler handler(kDiskFullAlert, LCommander::GetTopCommander(), kDiskFullOK, kDiskFullSeconds);
        UFile::SetMeFrontProcess();
        if (auto* dialog = dynamic_cast<CWindow*>(handler.GetDialog())) {
            dialog->ReplaceInDialog(kPlaceholder0, volumeName);
            dialog->AdjustToContent();
            if (CApp::sMainWindow != nullptr)
                dialog->PlaceOver(CApp::sMainWindow);
            dialog->Show();
        }
        handler.StartCountdown();
        MessageT message = msg_Nothing;
        while (message != msg_OK && message != msg_Cancel) {
            message = handler.DoDialog();
            LThread::Yield();
        }
    }
    thread->CancelThread();
}
