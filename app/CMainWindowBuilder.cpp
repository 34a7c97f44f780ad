// The startable disc builder on panel 6: a step machine run by the window's idle
// calls. It makes a disk image (or takes a volume), copies the system's items of the
// stored list onto it, then the application's extra folders, makes it startable, lets
// the user add and remove applications while it shows the room left, and burns the
// image.

#include <memory>

#include "app/CApp.h"
#include "app/CDiskImage.h"
#include "app/CMainWindow.h"
#include "engine/CActionThread.h"
#include "filesystem/CFileObject.h"
#include "filesystem/UFile.h"
#include "framework/UException.h"
#include "lists/CApplicationFileItem.h"
#include "lists/CListApplications.h"
#include "platform/Administrators.h"
#include "platform/DateTimeUtils.h"
#include "platform/MacRoman.h"
#include "platform/SystemCommands.h"
#include "toolkit/CListStr255.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"
#include "toolkit/UBootableList.h"

namespace {

// Alert resources shown through DoAlert. Alerts 257, 258, 266 and 2194 take a volume or item name
// as their first text, and 259 takes the item's size in kilobytes.
constexpr ResIDT kCancelledAlert = 253;
constexpr ResIDT kFinishedAlert = 254;
constexpr ResIDT kNotMountedAlert = 257;
constexpr ResIDT kIgnoresOwnershipAlert = 258;
constexpr ResIDT kTooLargeAlert = 259;
constexpr ResIDT kNotStartableAlert = 266;
constexpr ResIDT kItemGoneAlert = 2194;

enum : PaneIDT {
    kDiscName = 150,
    kImageSize = 152,
    // The multi-panel view of the builder panel, switched through SetSubPanel among the three
    // sub-panels of the enum below.
    kSubPanels = 400,
    kFilesHandled = 420,
    kPathText = 421,
    kStopButton = 422,
    kFreeText = 423,
    kFillBar = 424,
    kAddedName = 428,
    kAllLanguagesBox = 429,
    kAddButton = 430,
    kContinueButton = 431,
    kDiscFreeText = 432,
    kSourceList = 434,
    kDiscList = 436,
    kCopyButton = 437,
    kRemoveButton = 438,
    kSelectionSize = 439,
};
// The system steps, the two application lists, and the end (burn) sub-panel, numbered 1 to 3 in
// that order.
enum : SInt32 { kSystemSubPanel = 1, kApplicationsSubPanel, kEndSubPanel };

// The longest wait for a made image's volume to mount: 1800 ticks, or 30 seconds at the toolbox's
// 60 ticks per second.
constexpr UInt32 kMountTicks = 1800;
// Upper bound of the indexed walk in GetFolderSizeKB: entries past this index are not counted.
constexpr long kMaxEntries = 32767;
// Octal permission bits given to the root of the made image's volume before its owner is set.
constexpr UInt32 kDiscRootMode = 01775;

// Pascal strings: the first byte is the length, 12 for "Applications" and 4 for ".dmg".
const UInt8 kApplicationsFolder[] = "\014Applications";
const UInt8 kImageExtension[] = "\4.dmg";

// A step's label, its current mark and its finished mark.
PaneIDT StepLabel(SInt16 step) { return PaneIDT(401 + 2 * step); }
// Step 1 gives label 403 and mark 404, and step 5 gives label 411 and mark 412. The finished marks
// run from 415 for step 1 to 419 for step 5.
PaneIDT StepMark(SInt16 step) { return PaneIDT(402 + 2 * step); }
PaneIDT StepDoneMark(SInt16 step) { return PaneIDT(414 + step); }

// Sets every application row, at any depth, back to an unknown size, so ComputeNextSize measures
// each again under the current language setting.
void ForgetSizes(const std::vector<std::unique_ptr<LOutlineItem>>& rows)
{
    for (const auto& row : rows) {
        if (auto* item = dynamic_cast<CApplicationFileItem*>(row.get()))
            item->SetSizeKB(CApplicationFileItem::kSizeUnknown);
        ForgetSizes(row->GetSubItems());
    }
}

// Depth-first search: a row is tested before its sub-items. Rows that are not applications are
// skipped, but their sub-items are still searched. Returns nullptr once every application has a
// size.
CApplicationFileItem* FirstApplicationWithoutSize(const std::vector<std::unique_ptr<LOutlineItem>>& rows)
{
    for (const auto& row : rows) {
        auto* item = dynamic_cast<CApplicationFileItem*>(row.get());
        if (item != nullptr && item->IsApplication() && item->GetSizeKB() == CApplicationFileItem::kSizeUnknown)
            return item;
        if (CApplicationFileItem* found = FirstApplicationWithoutSize(row->GetSubItems()))
            return found;
    }
    return nullptr;
}

// The kilobytes of the selected applications that can be copied or removed.
unsigned long SelectedSizeKB(CListApplications& list)
{
    unsigned long sum = 0;
    for (LOutlineItem* row : list.GetSelectedItems()) {
        auto* item = dynamic_cast<CApplicationFileItem*>(row);
        // Only rows with a positive size that CanBeCopiedRemoved accepts add to the sum, so the
        // Copy and Remove buttons see zero when nothing usable is selected.
        if (item != nullptr && item->GetSizeKB() > 0 && CListApplications::CanBeCopiedRemoved(item))
            sum += static_cast<unsigned long>(item->GetSizeKB());
    }
    return sum;
}

// One record per folder from the top folder below the volume down to the item.
std::unique_ptr<CListStructs> PathList(const FSSpec& item)
{
    auto path = UBootableList::NewList();
    const std::unique_ptr<CListStr255> names = UFile::GetCompletePathNameAsList(item.vRefNum, item.parID, item.name);
    // Item first, the volume's name last.
    const long count = names != nullptr ? names->GetCount() : 0;
    // Index count, the volume, is skipped. For "Mail.app" in "Applications" on volume "HD", the
    // names are [Mail.app, Applications, HD], so i=2 appends Applications at level 0 and i=1
    // appends Mail.app at level 1.
    for (long i = count - 1; i >= 1; --i) {
        Str255 name;
        names->GetNthStr255(i, name);
        if (!UBootableList::Append(*path, UInt8(count - 1 - i), name))
            return nullptr;
    }
    // An empty list gives nullptr, as when the name list could not be built or holds only the
    // volume. CopyQueuedItem then drops the item.
    return path->GetCount() > 0 ? std::move(path) : nullptr;
}

} // namespace

void CMainWindow::StartBuilder()
{
    // State 1 makes the next idle call run PrepareDiscVolume. The image-mount flag is cleared so
    // that call starts from image creation.
    mBuilderState = 1;
    mImageMounting = false;
    SetPanel(kBuilderPanel, false);
    SetSubPanel(kSubPanels, kSystemSubPanel, true);
    SetButtonsModeState(false, false, true);
    // Steps 1 to 5 start dimmed and unmarked; SpendTimeCreatingBootableCD marks them as the state
    // advances.
    for (SInt16 step = 1; step <= 5; ++step) {
        SetItemEnable(StepLabel(step), false);
        SetItemVisible(StepMark(step), false);
        SetItemVisible(StepDoneMark(step), false);
    }
    // The destination is read from the menus only when building onto a volume. Otherwise
    // UseDiscVolume sets it from the image's volume once it mounts.
    UFile::GetVolumeSpec(GetVolumeOfItem(mSourceIndex), &mSettings.source);
    if (mUseVolume)
        UFile::GetVolumeSpec(GetVolumeOfItem(mDestinationIndex), &mSettings.destination);
}

void CMainWindow::SpendTimeCreatingBootableCD()
{
    // States 1 to 5 are the visible steps. For state 3, steps 1 and 2 show their finished marks,
    // and step 3's label is enabled with its current mark shown.
    if (mBuilderState < 6) {
        for (SInt16 step = 1; step < mBuilderState; ++step) {
            SetItemVisible(StepMark(step), false);
            SetItemVisible(StepDoneMark(step), true);
        }
        SetItemEnable(StepLabel(mBuilderState), true);
        SetItemVisible(StepMark(mBuilderState), true);
    }
    switch (mBuilderState) {
    case 1:
        PrepareDiscVolume();
        break;
    case 2:
        WatchSystemCopy();
        break;
    case 3:
        CopyExtraFolders();
        break;
    case 4:
        AddDiscItems();
        break;
    case 5:
        // Building onto a volume has no image, so only the finished alert is shown. State 6 cleans
        // up at the next idle call.
        if (mDiskImage != nullptr && ConfirmToBurnCD(mDiskImage.get()))
            ExecuteBurnCD(mDiskImage.get());
        DoAlert(kFinishedAlert);
        mBuilderState = 6;
        break;
    case 6:
        CleanUpBuilder();
        break;
    case 7:
        // CancelBuilder repeats each idle call until any copy ends, then moves to state 6.
        CancelBuilder();
        break;
    default:
        break;
    }
}

void CMainWindow::PrepareDiscVolume()
{
    // Building onto a volume: that volume is used at once.
    if (mUseVolume) {
        mDiscVolume = GetVolumeOfItem(mDestinationIndex);
        Str255 name;
        UFile::GetVolumeName(mDiscVolume, name);
        UseDiscVolume(name);
        return;
    }
    // First phase: the image is created from the typed name, at most 63 characters turned into a
    // UNIX file name plus ".dmg". A size below 1 MB means a CD's size. Failure cancels through
    // state 7.
    if (mDiskImage == nullptr) {
        // The stop button stays dimmed until UseDiscVolume starts the system copy.
        SetItemEnable(kStopButton, false);
        Str255 name;
        GetItemString(kDiscName, name, 63);
        CStr255::GetUNIXFileName(name);
        Str255 fileName;
        CStr255::CopyPString(name, fileName);
        CStr255::ConcatPStrings(fileName, kImageExtension);
        long megabytes = GetItemLong(kImageSize);
        if (megabytes < 1)
            megabytes = CDiskImage::kCDMegabytes;
        if (!CreateDiskImage(fileName, name, megabytes)) {
            mDiskImage.reset();
            mBuilderState = 7;
        }
        return;
    }
    // Second phase: the fill bar shows creation progress in thousandths until the image exists,
    // then the mount starts with a deadline kMountTicks ahead.
    if (!mImageMounting) {
        long perMille = 0;
        if (mDiskImage->IsImageCreated(&perMille)) {
            mImageMounting = true;
            mDiskImage->MountDiskImage(false);
            mMountDeadline = TickCount() + kMountTicks;
        }
        SetItemValue(kFillBar, SInt32(perMille));
        return;
    }
    const Boolean busy = mDiskImage->IsBusy();
    // Third phase: wait while the image is busy, until the deadline passes. The signed difference
    // stays right across tick wraparound: one tick past the deadline gives 1, which ends the wait.
    if (busy && !(mMountDeadline != 0 && SInt32(TickCount() - mMountDeadline) > 0))
        return;
    // Still busy at the deadline counts as not mounted, without looking for the volume.
    const SInt16 volume = busy ? 0 : UFile::GetMountedVolume(mDiskImage->GetVolumeName(), true);
    if (volume == 0) {
        // Given up, or the image's volume did not come: nothing can be built.
        mDiskImage->KillProcess();
        mMountDeadline = 0;
        DoAlert(kNotMountedAlert, mDiskImage->GetVolumeName());
        mBuilderState = 6;
        return;
    }
    mMountDeadline = 0;
    UFile::SetVolumePermissions(volume, kDiscRootMode);
    // mDiscVolume must be set before UseDiscVolume, which reads it. The owner becomes 0 with the
    // administrators group, or group 0 when none is found.
    mDiscVolume = volume;
    UFile::SetVolumeOwner(volume, 0, long(AdministratorsGroup().value_or(0)));
    UseDiscVolume(mDiskImage->GetVolumeName());
}

void CMainWindow::UseDiscVolume(ConstStr255Param name)
{
    // The first test turns ignoring permissions off. The second test sees whether that took
    // effect.
    if (UFile::DoesVolumeIgnorePermissions(mDiscVolume))
        ChangeIgnorePermissions(mDiscVolume, false);
    UFile::GetVolumeSpec(mDiscVolume, &mSettings.destination);
    if (UFile::DoesVolumeIgnorePermissions(mDiscVolume)) {
        // Accepted: tried again at the next idle call.
        if (!DoAlert(kIgnoresOwnershipAlert, name))
            mBuilderState = 7;
        return;
    }
    // Without its list the run would copy the whole volume.
    if (CApp::sListBootableCD == nullptr || CApp::sListBootableCD->GetCount() == 0) {
        mBuilderState = 7;
        return;
    }
    // The overrides go to the thread's own settings before Resume: deletions allowed, the
    // destination root not kept, developer files skipped. The restriction list stays CApp's, since
    // mOwnsRestrictionList is not set here, unlike in CopyQueuedItem.
    StartThread(mSettings);
    mThread->mSettings.noDeletions = false;
    mThread->mSettings.keepDestinationRoot = false;
    mThread->mRestrictionList = CApp::sListBootableCD.get();
    mThread->mSkipDeveloperFiles = true;
    mThread->Resume();
    SetItemEnable(kStopButton, true);
    // Clearing the mount flag lets a later state-1 pass start over from image creation.
    mBuilderState = 2;
    mImageMounting = false;
}

void CMainWindow::ShowDiscProgress()
{
    // The disc's free space is shown even when no thread is running.
    DisplayVolumeSize(mDiscVolume, kFreeText, kFillBar);
    if (mThread == nullptr)
        return;
    SetItemLong(kFilesHandled, long(mThread->mFilesHandled), kFormatGroupThousands);
    SetItemString(kPathText, mThread->mPathText);
}

void CMainWindow::WatchSystemCopy()
{
    ShowDiscProgress();
    if (!mThread->ThreadFinished())
        return;
    // A cancelled system copy goes straight to cleanup without the cancelled alert. Otherwise the
    // extra folders start at pass 0.
    mBuilderState = mThread->ThreadCancelled() ? 6 : 3;
    mThread->Resume();
    mThread = nullptr;
    mBuilderPass = 0;
}

void CMainWindow::CopyExtraFolders()
{
    if (mThread == nullptr) {
        ActionSettingsStruct settings = mSettings;
        // Pass 0 copies "BootableCD Extra". Pass 1 copies a folder chosen by the system version.
        const char* name = mBuilderPass == 0                                    ? "BootableCD Extra"
                           : CApp::SystemVersion() >= CApp::kModernSystemVersion ? "BootableCD Extra104"
                                                                                 : "BootableCD Extra103";
        SInt16 volume = 0;
        long resources = 0;
        Str255 folderName;
        TextToStr255(name, folderName);
        if (!UFile::GetThisAppResourceFolderFSSpec(&volume, &resources) ||
            UFile::MakeFileSpec(volume, resources, folderName, &settings.source) != noErr) {
            // A package without the folder: the disc goes without it.
            ++mBuilderPass;
            // A missing folder still counts as a pass. Missing on pass 0 moves on to pass 1 at the
            // next idle call, and missing on pass 1 finishes the system.
            if (mBuilderPass > 1)
                FinishDiscSystem();
            return;
        }
        // Extra folders are merged onto the disc: nothing there is deleted, and its root is kept,
        // with the root owner set.
        settings.noDeletions = true;
        settings.keepDestinationRoot = true;
        mThread = new CActionThread(&settings);
        mThread->mSetRootOwner = true;
        mThread->Resume();
    }
    ShowDiscProgress();
    if (!mThread->ThreadFinished())
        return;
    const Boolean cancelled = mThread->ThreadCancelled();
    mThread->Resume();
    mThread = nullptr;
    if (cancelled)
        mBuilderState = 6;
    else if (mBuilderPass++ > 0)
        FinishDiscSystem();
}

void CMainWindow::FinishDiscSystem()
{
    // Each tool ends before the next starts and before the disc is filled or unmounted:
    // bless rewrites the disc's files and installs its boot loader.
    const auto finish = [](long child) { return CollectCommandLine(pid_t(child), true) == CommandEnd::succeeded; };
    // Only bless decides whether the disc counts as startable. The label is set only for a made
    // image, and the kextcache result is not checked.
    const bool startable = finish(UFile::BlessVolume(mDiscVolume));
    if (mDiskImage != nullptr)
        finish(UFile::BlessLabel(mDiscVolume, mDiskImage->GetVolumeName()));
    finish(UFile::Update_kextcache(mDiscVolume));
    // The user may still want the disc's items, but not believing it starts.
    if (!startable) {
        Str255 name;
        UFile::GetVolumeName(mDiscVolume, name);
        DoAlert(kNotStartableAlert, name);
    }
    // State 4 hands the idle calls to AddDiscItems. The two lists must exist on sub-panel 2, or
    // ThrowIfNil_ throws.
    mBuilderState = 4;
    SetSubPanel(kSubPanels, kApplicationsSubPanel, true);
    mSourceApplications = ThrowIfNil_(dynamic_cast<CListApplications*>(FindPaneByID(kSourceList)));
    mDiscApplications = ThrowIfNil_(dynamic_cast<CListApplications*>(FindPaneByID(kDiscList)));
    ListApplications(mSourceApplications, mSettings.source.vRefNum);
    ListApplications(mDiscApplications, mDiscVolume);
}

void CMainWindow::ListApplications(CListApplications* list, SInt16 volume)
{
    FSSpec folder{};
    folder.vRefNum = volume;
    // The "Applications" folder at the volume's root. A null parent row makes its contents the
    // list's first level.
    folder.parID = fsRtDirID;
    CStr255::CopyPString(kApplicationsFolder, folder.name);
    list->ExpandFolder(nullptr, &folder);
}

void CMainWindow::AddDiscItems()
{
    unsigned long used = 0;
    unsigned long free = 0;
    UFile::GetSizeInVolume(mDiscVolume, &used, &free);
    // mLanguageFilter is kept as the inverse of the checkbox. When they match, the box has just
    // changed: the filter flips and every size is measured again. The first call sets the filter
    // true when the box starts unchecked.
    const Boolean allLanguages = GetItemState(kAllLanguagesBox) != 0;
    if (allLanguages == mLanguageFilter) {
        mLanguageFilter = !allLanguages;
        ForgetSizes(mSourceApplications->GetFirstLevelItems());
        ForgetSizes(mDiscApplications->GetFirstLevelItems());
    }
    // At most one queued item starts per idle call, and only when no copy runs, so items picked
    // during a copy wait in order. The free space was read before it starts.
    if (!mQueuedItems.empty() && mThread == nullptr) {
        const FSSpec item = mQueuedItems.front();
        mQueuedItems.erase(mQueuedItems.begin());
        CopyQueuedItem(item, free);
    }
    SetItemEnable(kAddButton, mThread == nullptr);
    SetItemEnable(kContinueButton, mThread == nullptr);
    Str255 text;
    GetSize(free, text);
    SetItemString(kDiscFreeText, text);
    // A finished copy, cancelled or not, rebuilds the disc's list and clears the added item's
    // name.
    if (mThread != nullptr && mThread->ThreadFinished()) {
        mThread->Resume();
        mThread = nullptr;
        ListApplications(mDiscApplications, mDiscVolume);
        SetEmptyString(kAddedName);
    }

    // Each list measures at most one unsized application per idle call. Copy is enabled only when
    // the selection fits: 800 MB selected with 700 MB free leaves it dimmed.
    ComputeNextSize(mSourceApplications);
    const unsigned long selected = SelectedSizeKB(*mSourceApplications);
    text[0] = 0;
    if (selected != 0)
        GetSize(selected, text);
    SetItemString(kSelectionSize, text);
    SetItemEnable(kCopyButton, mThread == nullptr && selected != 0 && selected <= free);
    ComputeNextSize(mDiscApplications);
    SetItemEnable(kRemoveButton, mThread == nullptr && SelectedSizeKB(*mDiscApplications) != 0);
}

void CMainWindow::ComputeNextSize(CListApplications* list)
{
    if (CApplicationFileItem* item = FirstApplicationWithoutSize(list->GetFirstLevelItems())) {
        CalcApplicationSize(item);
        // The oversized rectangle redraws the whole list so the new size appears.
        list->RefreshRect(Rect{-32000, -32000, 32000, 32000});
    }
}

void CMainWindow::CopyQueuedItem(const FSSpec& item, unsigned long freeKB)
{
    // A vanished item is dropped after the alert, as is one larger than the free space or one
    // without a path list.
    if (!UFile::ExistsOnDisk(item.vRefNum, item.parID, item.name)) {
        DoAlert(kItemGoneAlert, item.name);
        return;
    }
    // The check uses the item's full size, even when the language filter will leave some folders
    // out of the copy.
    const unsigned long size = UFile::GetFileSizeKB(item.vRefNum, item.parID, item.name);
    if (size > freeKB) {
        Str255 text;
        CStr255::ConvLongToString(long(size), text, kFormatGroupThousands);
        DoAlert(kTooLargeAlert, text);
        return;
    }
    std::unique_ptr<CListStructs> path = PathList(item);
    if (path == nullptr)
        return;
    // Each record's name is shown in turn, so the last one, the item itself, stays displayed.
    for (long i = 1; i <= path->GetCount(); ++i) {
        BootableRecordStruct record;
        UBootableList::Decode(reinterpret_cast<const UInt8*>(path->GetNthStructPtr(i)), path->GetNthStructLength(i),
                              &record);
        SetItemString(kAddedName, record.name);
    }
    // The item's own volume is the source: an added item may come from any volume.
    ActionSettingsStruct settings = mSettings;
    UFile::GetVolumeSpec(item.vRefNum, &settings.source);
    mThread = new CActionThread(&settings);
    mThread->mSettings.noDeletions = true;
    mThread->mSettings.keepDestinationRoot = true;
    // The thread takes ownership of the path list and copies only the item and the folders above
    // it, with the language filter of the moment.
    mThread->mRestrictionList = path.release();
    mThread->mOwnsRestrictionList = true;
    mThread->mSetRootOwner = true;
    mThread->mAllowLocalized = true;
    mThread->mLanguageFilter = mLanguageFilter;
    mThread->Resume();
}

void CMainWindow::ListenToBuilder(MessageT message)
{
    // Messages count only while the application lists are shown.
    if (mBuilderState != 4)
        return;
    // Adding waits while a copy runs. Copying from the list only queues items, so it is accepted
    // during a copy.
    if (message == MakeOSType("AdCD") && mThread == nullptr) {
        FSSpec chosen{};
        if (!UFile::ChooseFile(&chosen, true))
            return;
        // A folder or a volume comes as the folder itself, with no name.
        if (chosen.name[0] == 0 && UFile::GetParentID(chosen.vRefNum, chosen.parID, &chosen) != noErr)
            return;
        // Queued items start one at a time from AddDiscItems.
        mQueuedItems.push_back(chosen);
    } else if (message == MakeOSType("CoCD")) {
        for (LOutlineItem* row : mSourceApplications->GetSelectedItems()) {
            if (auto* item = dynamic_cast<CApplicationFileItem*>(row); item != nullptr && item->IsApplication())
                mQueuedItems.push_back(item->GetSpec());
        }
    } else if (message == MakeOSType("DeCD")) {
        for (LOutlineItem* row : mDiscApplications->GetSelectedItems()) {
            auto* item = dynamic_cast<CApplicationFileItem*>(row);
            if (item != nullptr && CListApplications::CanBeCopiedRemoved(item))
                CFileObject::Delete(&item->GetSpec());
        }
        ListApplications(mDiscApplications, mDiscVolume);
    } else if (message == MakeOSType("Cont") && mThread == nullptr) {
        // The image is burnt unmounted.
        if (!mUseVolume && mDiscVolume != 0) {
            UFile::UnmountAndEjectVolume(mDiscVolume);
            mDiscVolume = 0;
        }
        SetSubPanel(kSubPanels, kEndSubPanel, true);
        mBuilderState = 5;
    }
}

void CMainWindow::CleanUpBuilder()
{
    // The disc volume is ejected unless Continue or CancelBuilder already did so. The list panes
    // belong to the panel, so they are only emptied and forgotten.
    if (mDiscVolume != 0)
        UFile::UnmountAndEjectVolume(mDiscVolume);
    mDiscVolume = 0;
    mBuilderState = 0;
    mDiskImage.reset();
    mQueuedItems.clear();
    for (CListApplications* list : {mSourceApplications, mDiscApplications}) {
        if (list != nullptr)
            list->RemoveAllItems();
    }
    mSourceApplications = mDiscApplications = nullptr;
    SetSubPanel(kSubPanels, kSystemSubPanel, true);
    SetItemValue(kFillBar, 0);
    SetEmptyString(kFreeText);
    SetItemEnable(kStopButton, true);
    // The window returns to the tools panel with all three mode buttons enabled.
    SetPanel(kToolsPanel, false);
    SetButtonsModeState(true, true, true);
}

void CMainWindow::CancelBuilder()
{
    // A cancelled copy is waited for: the disc volume is not taken from under it.
    if (mThread != nullptr && !mThread->ThreadFinished())
        return;
    DoAlert(kCancelledAlert);
    if (mThread != nullptr) {
        mThread->Resume();
        mThread = nullptr;
    }
    if (mDiscVolume != 0)
        UFile::UnmountAndEjectVolume(mDiscVolume);
    mDiscVolume = 0;
    mBuilderState = 6;
}

void CMainWindow::CalcApplicationSize(CApplicationFileItem* item)
{
    const FSSpec& spec = item->GetSpec();
    long folder = 0;
    unsigned long size = 0;
    FSSpec copy = spec;
    // The filter applies only to items with a folder's contents (a package); the copy of the spec
    // is what GetFolderContentID receives. Other items, or any item without the filter, count
    // their full size.
    if (mLanguageFilter && UFile::GetFolderContentID(&copy, &folder))
        size = GetFolderSizeKB(spec.vRefNum, folder);
    else
        size = UFile::GetFileSizeKB(spec.vRefNum, spec.parID, spec.name);
    item->SetSizeKB(long(size));
}

unsigned long CMainWindow::GetFolderSizeKB(SInt16 volume, long folder)
{
    unsigned long kilobytes = 0;
    // Indexed entries from 1 until the first error, which ends the folder. Files add their size. A
    // subfolder adds its own walk only when CheckLanguageFolder accepts its name; any other
    // subfolder adds nothing.
    for (long index = 1; index <= kMaxEntries; ++index) {
        CInfoPBRec pb{};
        Str255 name{};
        if (UFile::GetIndexedInfo(volume, folder, index, &pb, name) != noErr)
            break;
        if (!(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask))
            kilobytes += UFile::GetFileSizeKB(volume, folder, name);
        else if (CActionThread::CheckLanguageFolder(name))
            kilobytes += GetFolderSizeKB(volume, pb.dirInfo.ioDrDirID);
    }
    return kilobytes;
}
