#include "lists/CListApplications.h"

#include <memory>

#include "filesystem/UFile.h"
#include "lists/CApplicationDirectoryItem.h"
#include "platform/Resources.h"
#include "toolkit/CStr255.h"

namespace {

constexpr UInt16 kColumnWidth = 268;
constexpr UInt16 kRowHeight = 20;
constexpr UInt16 kIndentStep = 12;
constexpr long kMaxEntries = 32767;
constexpr ResIDT kFileNamesList = 128;
constexpr SInt16 kLauncherNameIndex = 12;

Boolean IsApplication(ConstStr255Param longName, const CInfoPBRec& pb)
{
    if (UFile::IsMacOSXApplicationFolder(longName))
        return true;
    if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask)
        return false;
    const short typeClass = UFile::GetFileType(pb.hFileInfo.ioFlFndrInfo.fdType, pb.hFileInfo.ioFlFndrInfo.fdCreator);
    return typeClass >= 1 && typeClass <= 3;
}

} // namespace

CListApplications::CListApplications(QWidget* container) : COutlineTable(container)
{
    SetColumnCount(1);
    SetColWidth(kColumnWidth, 1, 1);
    SetRowHeight(kRowHeight);
    SetIndentStep(kIndentStep);
}

void CListApplications::ExpandFolder(CApplicationFileItem* parent, FSSpec* folder)
{
    if (parent == nullptr)
        RemoveAllItems();
    long folderID = 0;
    if (!UFile::GetFolderContentID(folder, &folderID))
        return;
    StInsertBatch batch(*this, parent);
    LOutlineItem* previous = nullptr;
    for (long index = 1; index <= kMaxEntries; ++index) {
        CInfoPBRec pb{};
        Str255 name{};
        if (UFile::GetIndexedInfo(folder->vRefNum, folderID, index, &pb, name) != noErr)
            break;
        Str255 longName;
        UFile::GetFileLongName(folder->vRefNum, folderID, name, longName);
        FSSpec spec{};
        spec.vRefNum = folder->vRefNum;
        spec.parID = SInt32(folderID);
        CStr255::CopyPString(name, spec.name, 63);
        std::unique_ptr<CApplicationFileItem> row;
        if (IsApplication(longName, pb))
            row = std::make_unique<CApplicationFileItem>(spec);
        else if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask)
            row = std::make_unique<CApplicationDirectoryItem>(spec);
        else
            continue;
        previous = InsertItem(std::move(row), parent, previous);
    }
}

Boolean CListApplications::CanBeCopiedRemoved(const CApplicationFileItem* item)
{
    Str255 launcher;
    GetIndString(launcher, kFileNamesList, kLauncherNameIndex);
    return item->IsApplication() && !CStr255::EqualPStrings(item->GetSpec().name, launcher);
}
