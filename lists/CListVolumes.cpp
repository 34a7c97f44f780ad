/*
 * Lists the accepted mounted volumes as first-level rows, in the system's order. ExpandFolder
 * rebuilds the rows and records the largest total size for the bars. ShowsVolumes lets a caller
 * compare the rows with a fresh GetAcceptedVolumes result to decide whether a rebuild is needed.
 */
#include "lists/CListVolumes.h"

#include <algorithm>

#include "app/CMainWindow.h"
#include "filesystem/UFile.h"
#include "lists/CVolumesFileItem.h"

CListVolumes::CListVolumes(QWidget* container) : COutlineTable(container)
{
    // Seven columns: the name, five figures of 75 pixels each and the bar; the rows are built at
    // once.
    SetColumnCount(CVolumesFileItem::kBarColumn);
    SetColWidth(225, 1, 1);
    SetColWidth(75, 2, 6);
    SetColWidth(110, 7, 7);
    ExpandFolder();
}

Boolean CListVolumes::ObeyCommand(CommandT command, void* ioParam)
{
    if (command != cmd_Clear)
        return COutlineTable::ObeyCommand(command, ioParam);
    // Clear is passed on as a message of the same value instead of getting the default handling.
    ListenToMessage(MessageT(command), ioParam);
    return true;
}

void CListVolumes::ExpandFolder()
{
    RemoveAllItems();
    mLargestTotal = 0;
    StInsertBatch batch(*this, nullptr);
    LOutlineItem* after = nullptr;
    for (short volume : GetAcceptedVolumes()) {
        after = InsertItem(std::make_unique<CVolumesFileItem>(volume), nullptr, after);
        unsigned long used = 0;
        unsigned long free = 0;
        // A volume whose sizes cannot be read still gets a row but does not count toward the
        // largest total.
        if (UFile::GetSizeInVolume(volume, &used, &free) == noErr)
            mLargestTotal = std::max(mLargestTotal, used + free);
    }
}

std::vector<short> CListVolumes::GetAcceptedVolumes()
{
    std::vector<short> volumes;
    // Volumes are asked for by number from 1 until a zero reference ends the list.
    for (long n = 1;; ++n) {
        const short volume = UFile::GetNthVolumeVRefNum(n);
        if (volume == 0)
            return volumes;
        Str255 name;
        if (UFile::GetVolumeName(volume, name) == noErr && CMainWindow::IsVolumeAccepted(name))
            volumes.push_back(volume);
    }
}

Boolean CListVolumes::ShowsVolumes(const std::vector<short>& volumes) const
{
    // Equal only when the count and every volume, in order, match.
    if (volumes.size() != GetRowCount())
        return false;
    for (std::size_t i = 0; i < volumes.size(); ++i) {
        if (GetRow(i)->GetVolume() != volumes[i])
            return false;
    }
    return true;
}

CVolumesFileItem* CListVolumes::GetRow(std::size_t index) const
{
    return static_cast<CVolumesFileItem*>(GetFirstLevelItems().at(index).get());
}
