/*
 * Fills the application outline from one folder's catalog. Each item becomes an application row, a
 * folder row to expand later, or nothing. CanBeCopiedRemoved keeps the disc's own launcher out of
 * copying and removal.
 */
#include "lists/CListApplications.h"

#include <memory>

#include "filesystem/UFile.h"
#include "lists/CApplicationDirectoryItem.h"
#include "lists/UListRows.h"
#include "platform/Resources.h"
#include "toolkit/CStr255.h"

namespace {

constexpr UInt16 kColumnWidth = 268;
constexpr ResIDT kFileNamesList = 128;
constexpr SInt16 kLauncherNameIndex = 12;

// Packages are tested by long name before the folder flag, since they are folders themselves;
// plain files count when their type and creator fall in classes 1 to 3 of UFile::GetFileType.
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
}

void CListApplications::ExpandFolder(CApplicationFileItem* parent, FSSpec* folder)
{
    // Without a parent every row goes, so if the folder's content ID can't be found, the outline
    // is left empty.
    if (parent == nullptr)
        RemoveAllItems();
    long folderID = 0;
    if (!UFile::GetFolderContentID(folder, &folderID))
        return;
    UListRows::InsertFolderRows(*this, parent, folder->vRefNum, folderID,
                                [](const FSSpec& item, const CInfoPBRec& pb) -> std::unique_ptr<LOutlineItem> {
                                    Str255 longName;
                                    // The long name is what tells a package apart from a plain
                                    // folder.
                                    UFile::GetFileLongName(item.vRefNum, item.parID, item.name, longName);
                                    if (IsApplication(longName, pb))
                                        return std::make_unique<CApplicationFileItem>(item);
                                    // Folders that aren't packages become rows to expand; other
                                    // files give no row.
                                    if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask)
                                        return std::make_unique<CApplicationDirectoryItem>(item);
                                    return nullptr;
                                });
}

Boolean CListApplications::CanBeCopiedRemoved(const CApplicationFileItem* item)
{
    Str255 launcher;
    // The launcher's name comes from item 12 of string list 128; only an application with any
    // other name may be copied or removed.
    GetIndString(launcher, kFileNamesList, kLauncherNameIndex);
    return item->IsApplication() && !CStr255::EqualPStrings(item->GetSpec().name, launcher);
}
