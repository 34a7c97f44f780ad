// The stored bootable lists: read at start-up, built from the template folder of the
// Resources folder when missing or damaged, and written back.

#include "app/CApp.h"

#include <vector>

#include "engine/CBaseFileThread.h"
#include "filesystem/CFileObject.h"
#include "filesystem/CFolderAccess.h"
#include "filesystem/UFile.h"
#include "platform/MacRoman.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"
#include "toolkit/UBootableList.h"
#include "ui/CWindow.h"

namespace {

// Bounds the indexed catalog reads per folder: at most 32767 entries are taken, and any beyond
// that are left out.
constexpr long kMaxTemplateEntries = 32768;

// Result of reading a stored list: absent or unopenable, read and well formed, or present but
// unreadable or ill-formed.
enum class StoredList { kMissing, kRead, kDamaged };

// Compares a Pascal name with a C string by converting the string and using EqualPStrings.
Boolean NameIs(ConstStr255Param name, const char* text)
{
    Str255 other;
    TextToStr255(text, other);
    return CStr255::EqualPStrings(name, other);
}

} // namespace

// Builds the FSSpec without checking that the file exists, copying at most 63 characters of the
// name, an FSSpec's limit. It gives false only when the Resources folder can't be found.
Boolean CApp::GetListFileSpec(const char* name, FSSpec* spec)
{
    SInt16 volume = 0;
    long folder = 0;
    if (!UFile::GetThisAppResourceFolderFSSpec(&volume, &folder))
        return false;
    Str255 fileName;
    TextToStr255(name, fileName);
    spec->vRefNum = volume;
    spec->parID = SInt32(folder);
    CStr255::CopyPString(fileName, spec->name, 63);
    return true;
}

namespace {

// A list file of the Resources folder read into `list`; a damaged one leaves it empty.
StoredList ReadResourceList(const char* name, CListStructs& list)
{
    FSSpec spec{};
    if (!CApp::GetListFileSpec(name, &spec))
        return StoredList::kMissing;
    CFileObject file(&spec);
    if (!file.ExistsOnDisk() || file.OpenDataFork(fsRdPerm) != noErr)
        return StoredList::kMissing;
    // The list is read whole; it must also pass IsWellFormed, or whatever was read is removed and
    // the list is reported damaged.
    const Boolean read = file.ReadFromFile(&list, true);
    file.Close();
    if (read && UBootableList::IsWellFormed(list))
        return StoredList::kRead;
    list.RemoveAllItems();
    return StoredList::kDamaged;
}

// Takes the file's content away and keeps its name and catalog information, through a
// temporary file that takes its place.
void EmptyTemplateFile(SInt16 volume, long folder, ConstStr255Param name)
{
    const ConstStr255Param temporary = CBaseFileThread::kTemporaryFileName;
    // SetAllAccess is tried only after a first creation fails, and the creation is then tried once
    // more; a second failure leaves the file as it was.
    CFolderAccess access(volume, SInt32(folder));
    if (UFile::CreatePrivateItem(volume, folder, temporary, false) != noErr) {
        access.SetAllAccess();
        if (UFile::CreatePrivateItem(volume, folder, temporary, false) != noErr)
            return;
    }
    FSSpec file{};
    FSSpec placeholder{};
    FSCatalogInfo info{};
    HFSUniStr255 unicodeName{};
    // The original is deleted only after its catalog info and Unicode name have been copied; those
    // are then put on the empty temporary file.
    if (UFile::MakeFileSpec(volume, folder, name, &file) == noErr &&
        UFile::GetMacOSXInfos(&file, &info, &unicodeName, UFile::kCopiedInfoWithPrivileges) == noErr &&
        CFileObject::Delete(&file) && UFile::MakeFileSpec(volume, folder, temporary, &placeholder) == noErr)
        UFile::SetMacOSXInfos(&placeholder, &info, &unicodeName, UFile::kCopiedInfo);
    // Removes whatever still carries the temporary name, including the temporary file when a step
    // above failed.
    CFileObject::Delete(volume, SInt32(folder), temporary);
}

} // namespace

void CApp::ReadBootableLists()
{
    // Both lists are made anew on each call, replacing any earlier ones.
    sListBootableCD = UBootableList::NewList();
    sListBootableMini = UBootableList::NewList();
    // From system version 0x1040 on, the full list is read from BootableCD104.data.
    const char* fullName = SystemVersion() >= kModernSystemVersion ? "BootableCD104.data" : "BootableCD.data";
    Str255 shownName;
    if (ReadResourceList(fullName, *sListBootableCD) == StoredList::kDamaged) {
        TextToStr255(fullName, shownName);
        CWindow::DoStandardDialog(kDamagedListAlert, sApplication, shownName);
    }
    FSSpec fullList{};
    // A full list that is missing, damaged or empty is rebuilt from the template folder and saved.
    if (sListBootableCD->GetCount() == 0 && CApp::GetListFileSpec(fullName, &fullList))
        CreateListBootableCD(&fullList);
    if (ReadResourceList("BootableMini.data", *sListBootableMini) == StoredList::kDamaged) {
        TextToStr255("BootableMini.data", shownName);
        CWindow::DoStandardDialog(kDamagedListAlert, sApplication, shownName);
    }
    // A minimal list that is missing, damaged or empty receives a copy of every record of the full
    // list, in order; that copy is not saved here.
    if (sListBootableMini->GetCount() != 0)
        return;
    for (long i = 1; i <= sListBootableCD->GetCount(); ++i) {
        UInt8 record[UBootableList::kMaxRecordSize];
        const long length = sListBootableCD->GetNthStruct(i, record, sizeof record);
        sListBootableMini->AddStructToList(record, length);
    }
}

void CApp::CreateListBootableCD(FSSpec* listFile)
{
    // A Pascal string whose length byte is 12, the length of "(BootableCD)".
    static const UInt8 kTemplateName[] = "\014(BootableCD)";
    long templateFolder = 0;
    Str255 name;
    CStr255::CopyPString(kTemplateName, name);
    // Without the template folder nothing is scanned, and SaveListBootable writes nothing for the
    // list left empty.
    if (UFile::GetFolderContentID(listFile->vRefNum, listFile->parID, name, &templateFolder))
        ScanBootableCDFolder(listFile->vRefNum, templateFolder, 0);
    SaveListBootable(listFile, sListBootableCD.get());
}

void CApp::ScanBootableCDFolder(short volume, long folder, long depth)
{
    // Stops below 255, the largest depth the UInt8 kept in each record can hold; deeper folders
    // are not listed.
    if (depth > 255)
        return;
    // The folder's entries are read before any is changed: emptying a file renames
    // inside the folder, which moves entries in the catalog's order.
    struct TemplateEntry {
        Str255 name;
        long folderID;
    };
    std::vector<TemplateEntry> entries;
    for (long index = 1; index < kMaxTemplateEntries; ++index) {
        CInfoPBRec pb{};
        TemplateEntry entry{};
        if (UFile::GetIndexedInfo(volume, folder, index, &pb, entry.name) != noErr)
            break;
        // Folders keep their directory ID for the recursion, and files get 0.
        entry.folderID = (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) ? pb.dirInfo.ioDrDirID : 0;
        entries.push_back(entry);
    }
    for (TemplateEntry& entry : entries) {
        const ConstStr255Param name = entry.name;
        // .DS_Store files are deleted and not listed.
        if (NameIs(name, ".DS_Store")) {
            CFileObject::Delete(volume, SInt32(folder), name);
            continue;
        }
        Str255 longName;
        UFile::GetFileLongName(volume, folder, name, longName);
        // Hidden items are made visible.
        if (UFile::IsInvisible(volume, folder, name))
            UFile::SetInvisible(volume, folder, name, false);
        // A name too long for a record is left out of the list with all it holds.
        if (!UBootableList::Append(*sListBootableCD, UInt8(depth), longName))
            continue;
        // A folder's content follows its own record in the list, one level deeper.
        if (entry.folderID != 0) {
            ScanBootableCDFolder(volume, entry.folderID, depth + 1);
            continue;
        }
        // Only a file with data in either fork is emptied. An empty file, or one whose sizes can't
        // be read, is left as it is.
        UInt64 dataSize = 0;
        UInt64 resourceSize = 0;
        if (UFile::GetFileU64ForkSizes(volume, folder, name, &dataSize, &resourceSize) == noErr &&
            (dataSize != 0 || resourceSize != 0))
            EmptyTemplateFile(volume, folder, name);
    }
}

OSErr CApp::SaveListBootable(FSSpec* file, CListStructs* list)
{
    // Siblings are linked even when the list turns out empty and is not written.
    UBootableList::LinkSiblings(*list);
    if (list->GetCount() == 0)
        return noErr;
    std::vector<UInt8> bytes;
    list->WriteToBytes(bytes, true);
    // A list made here stays the application's, as the package that holds it.
    return UFile::WriteWholeFile(file->vRefNum, file->parID, file->name, CBaseFileThread::kTemporaryFileName, 0, 0,
                                 false, bytes.data(), long(bytes.size()));
}
