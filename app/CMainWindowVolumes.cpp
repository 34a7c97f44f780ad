// The main window's volume menus, size texts and the checks made on volumes before a run.

#include <algorithm>
#include <memory>

#include "app/CApp.h"
#include "app/CMainWindow.h"
#include "engine/CBaseCompareFolder.h"
#include "filesystem/UFile.h"
#include "filesystem/UVolumeChoice.h"
#include "framework/LPopupButton.h"
#include "platform/LinuxSystem.h"
#include "platform/MacRoman.h"
#include "platform/Resources.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"
#include "ui/CFileIconRef.h"

namespace {

// String list used by DisplayVolumeInfos: entry 1 takes the used, file count, free and total
// figures, entry 5 the CD and DVD counts.
constexpr ResIDT kVolumeStrings = 130;
constexpr ResIDT kDeletedFoldersAlert = 256;
// Only visible folders of the roots: files and invisible items are excluded.
constexpr SInt16 kVisibleFoldersOnly = 66;
// Kilobytes counted per CD and per DVD when the used space is turned into a number of discs.
constexpr unsigned long kCDKilobytes = 665600;
constexpr unsigned long kDVDKilobytes = 4812800;

SInt16 StartupVolume()
{
    // The first volume in the enumeration is taken as the startup volume.
    return UFile::GetNthVolumeVRefNum(1);
}

// A volume that holds a system its machine can start; the startup volume always does.
Boolean HoldsSystem(SInt16 volume)
{
    if (volume == StartupVolume())
        return true;
    char path[1024];
    // A volume whose path cannot be read counts as holding no system.
    return UFile::GetVolumePath(volume, path) == noErr && HoldsLinuxSystem(path);
}

unsigned long CeilDiv(unsigned long value, unsigned long by)
{
    // Rounds up: CeilDiv(665601, 665600) is 2, CeilDiv(0, n) is 0.
    return (value + by - 1) / by;
}

} // namespace

Boolean CMainWindow::IsVolumeAccepted(ConstStr255Param name)
{
    // Adds the application-wide sBootableCD flag to the name test.
    return UVolumeChoice::IsVolumeAccepted(name, CApp::sBootableCD);
}

SInt32 CMainWindow::GetNumMountedVolumes()
{
    SInt32 count = 0;
    // Enumeration ends at the first reference 0. Volumes whose name cannot be read, or that are
    // not accepted, are skipped; those later disabled as invalid are still counted.
    for (long n = 1;; ++n) {
        const SInt16 volume = UFile::GetNthVolumeVRefNum(n);
        if (volume == 0)
            return count;
        Str255 name;
        if (UFile::GetVolumeName(volume, name) == noErr && IsVolumeAccepted(name))
            ++count;
    }
}

void CMainWindow::UpdateMountedVolumesList(CWindow* window, PaneIDT menuID)
{
    auto* menu = dynamic_cast<LPopupButton*>(window->FindPaneByID(menuID));
    if (menu == nullptr)
        return;
    // Keeps the current choice across the rebuild; with no choice the first item is wanted.
    SInt32 wanted = menu->GetCurrentMenuItem() != 0 ? menu->GetCurrentMenuItem() : 1;
    menu->DeleteAllMenuItems();
    for (long n = 1;; ++n) {
        const SInt16 volume = UFile::GetNthVolumeVRefNum(n);
        if (volume == 0)
            break;
        Str255 name;
        if (UFile::GetVolumeName(volume, name) != noErr || !IsVolumeAccepted(name))
            continue;
        // The new item's 1-based position; mVolumeRefs is indexed by it, so slot 0 is never
        // filled.
        const SInt32 item = menu->GetMaxValue() + 1;
        // The volumes past the table's end are not offered.
        if (item >= kVolumeRefCount)
            break;
        menu->AppendMenu(name);
        mVolumeRefs[std::size_t(item)] = volume;
        FSSpec root;
        IconRef icon = nullptr;
        if (UFile::GetVolumeSpec(volume, &root) == noErr &&
            UFile::GetFileIconRef(root.vRefNum, root.parID, root.name, &icon) == noErr) {
            menu->SetMenuItemIcon(SInt16(item), icon);
            ReleaseIconRef(icon);
        }
        // Invalid volumes stay listed but disabled. A wanted item that is disabled moves back by
        // one, or to 2 when it is the first, e.g. wanted 3 becomes 2; the new target is not
        // rechecked.
        if (!IsVolumeValid(volume, menuID)) {
            menu->DisableItem(SInt16(item));
            if (item == wanted)
                wanted = item == 1 ? 2 : item - 1;
        }
    }
    // Brings the choice into 1 to the item count: wanted 2 with one item gives 1, and an empty
    // menu still gives 1.
    wanted = std::clamp<SInt32>(wanted, 1, std::max<SInt32>(1, menu->GetMaxValue()));
    menu->SetCurrentMenuItem(SInt16(wanted));
}

SInt16 CMainWindow::GetVolumeOfItem(SInt32 item) const
{
    // An index outside the table gives 0, the same value the enumeration uses for "no volume".
    return item > 0 && item < kVolumeRefCount ? mVolumeRefs[std::size_t(item)] : 0;
}

Boolean CMainWindow::IsVolumeValid(SInt16 volume, PaneIDT menuID)
{
    const Boolean server = UFile::IsServer(volume);
    // While mNextVolumeNumber is set, mode rules are ignored: any volume other than a server or
    // the source item's volume is valid.
    if (mNextVolumeNumber != 0)
        return !server && volume != GetVolumeOfItem(mSourceIndex);
    Boolean startupAllowed = false;
    Boolean lockedAllowed = false;
    // One key per mode and menu; keys stay distinct only while menu IDs are below 1000.
    switch (mMode * 1000 + menuID) {
    case kCloneMode * 1000 + kCloneSourceMenu:
    case kRestoreMode * 1000 + kRestoreBackupMenu:
        startupAllowed = lockedAllowed = true;
        break;
    case kCloneMode * 1000 + kCloneDestinationMenu:
        // The clone destination may be the startup volume only for cloneAction 4, and it is never
        // allowed locked.
        startupAllowed = mSettings.cloneAction == 4;
        break;
    case kRestoreMode * 1000 + kRestoreTargetMenu:
        startupAllowed = true;
        break;
    case kToolsMode * 1000 + kToolsSourceMenu:
        // Actions 1 and 2 accept only volumes holding a system, a server only if it is the startup
        // volume, and do not check locking.
        if (mSettings.toolsAction == 1 || mSettings.toolsAction == 2)
            return HoldsSystem(volume) && (volume == StartupVolume() || !server);
        startupAllowed = lockedAllowed = true;
        break;
    case kToolsMode * 1000 + kToolsDestinationMenu:
        startupAllowed = lockedAllowed = mSettings.toolsAction == 4;
        break;
    // Any other menu allows neither the startup volume nor a locked one.
    default:
        break;
    }
    // The startup test comes first, so an allowed startup volume is still refused if it is a
    // server.
    if (volume == StartupVolume() && !startupAllowed)
        return false;
    if (server)
        return false;
    return lockedAllowed || !UFile::IsVolumeLocked(volume);
}

void CMainWindow::DisplayVolumeInfos(SInt16 volume, PaneIDT iconPane, PaneIDT textPane, PaneIDT discPane,
                                     Boolean keepIcon)
{
    // keepIcon lets a caller refresh only the figures.
    if (!keepIcon)
        ShowVolumeIcon(volume, iconPane);
    unsigned long used = 0;
    unsigned long free = 0;
    // Unreadable sizes show as zero in every figure below.
    if (UFile::GetSizeInVolume(volume, &used, &free) != noErr)
        used = free = 0;
    if (textPane != 0) {
        Str255 text, size, files;
        // Placeholder 3 gets the total, 0 the used size, 1 the file count grouped by thousands, 2
        // the free size.
        GetIndString(text, kVolumeStrings, 1);
        GetSize(used + free, size);
        CStr255::Replace3InPString(size, text);
        GetSize(used, size);
        CStr255::Replace0InPString(size, text);
        CStr255::ConvLongToString(long(UFile::GetNumFilesInVolume(volume)), files, kFormatGroupThousands);
        CStr255::Replace1InPString(files, text);
        GetSize(free, size);
        CStr255::Replace2InPString(size, text);
        SetItemString(textPane, text);
    }
    if (discPane != 0) {
        Str255 text, cds, dvds;
        GetIndString(text, kVolumeStrings, 5);
        // For example, 1,000,000 used kilobytes gives 2 CDs and 1 DVD.
        CStr255::ConvLongToString(long(CeilDiv(used, kCDKilobytes)), cds, 0);
        CStr255::ConvLongToString(long(CeilDiv(used, kDVDKilobytes)), dvds, 0);
        CStr255::Replace0InPString(cds, text);
        CStr255::Replace1InPString(dvds, text);
        SetItemString(discPane, text);
    }
}

void CMainWindow::ShowVolumeIcon(SInt16 volume, PaneIDT iconPane)
{
    auto* icon = dynamic_cast<CFileIconRef*>(FindPaneByID(iconPane));
    if (icon == nullptr)
        return;
    FSSpec root;
    // Passes no spec when the volume's root cannot be found.
    icon->SetIconFSSpec(UFile::GetVolumeSpec(volume, &root) == noErr ? &root : nullptr);
}

void CMainWindow::DisplayVolumeSize(SInt16 volume, PaneIDT textPane, PaneIDT barPane)
{
    // Stays empty when there is no volume or its size is unknown or zero, which clears the text
    // pane.
    Str255 text = {0};
    unsigned long used = 0;
    unsigned long free = 0;
    if (volume != 0 && UFile::GetSizeInVolume(volume, &used, &free) == noErr && used + free != 0) {
        // The text shows the free kilobytes. The bar gets used divided by a thousandth of the
        // total, e.g. 250,000 used of 1,000,000 gives 250.
        GetSize(free, text);
        // Volumes below a thousand kilobytes have no fill level to show.
        if (barPane != 0 && (used + free) / 1000 != 0)
            SetItemValue(barPane, SInt32(used / ((used + free) / 1000)));
    }
    if (textPane != 0)
        SetItemString(textPane, text);
}

void CMainWindow::GetSize(unsigned long kilobytes, Str255 text)
{
    UVolumeChoice::GetSize(kilobytes, text);
}

void CMainWindow::GetNumAndSize(long count, unsigned long kilobytes, Str255 text)
{
    UVolumeChoice::GetNumAndSize(count, kilobytes, text);
}

// Returns true when no folder exists only on the source root, or when DoAlert returns true for the
// alert naming those folders.
Boolean CMainWindow::CheckIfDeletedFoldersAtRoot(SInt16 source, SInt16 destination)
{
    Str255 destinationName;
    if (UFile::GetVolumeName(destination, destinationName) != noErr)
        destinationName[0] = 0;
    // Compares one level under both roots; the list is owned here and freed on return.
    std::unique_ptr<CListStructs> list(
        CBaseCompareFolder::GetOneLevelList(nullptr, source, fsRtDirID, destination, fsRtDirID, kVisibleFoldersOnly));
    Str255 names = {0};
    CompFolderStruct first;
    CompFolderStruct second;
    while (list != nullptr && list->GetCount() > 0) {
        // Items for which TakeNextItems returns true, or whose first side is not 1, add no name.
        // The loop ends only once the list is empty, so each call must take items from it.
        if (CBaseCompareFolder::TakeNextItems(*list, &first, &second) || first.side != 1)
            continue;
        if (names[0] != 0) {
            // A Pascal string: length byte 2, then ", ".
            static const UInt8 separator[] = "\2, ";
            CStr255::ConcatPStrings(names, separator);
        }
        CStr255::ConcatPStrings(names, CBaseCompareFolder::GetLongName(&first));
    }
    return names[0] == 0 || DoAlert(kDeletedFoldersAlert, destinationName, names);
}

void CMainWindow::ChangeIgnorePermissions(SInt16 volume, Boolean ignore)
{
    Str255 name;
    SInt16 resources = 0;
    long folder = 0;
    // Without the volume's name or the resource folder nothing is run.
    if (UFile::GetVolumeName(volume, name) != noErr || !UFile::GetThisAppResourceFolderFSSpec(&resources, &folder))
        return;
    Str255 scriptName;
    // The chosen script either sets or clears the volume's ignore-permissions setting.
    TextToStr255(ignore ? "IgnorePermissionsTrue.scpt" : "IgnorePermissionsFalse.scpt", scriptName);
    FSSpec script;
    // The result is left to the callers, which test the volume's setting again.
    if (UFile::MakeFileSpec(resources, folder, scriptName, &script) == noErr)
        UFile::RunAppleScript(&script, name);
}
