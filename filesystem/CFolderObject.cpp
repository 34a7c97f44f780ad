/*
 * Handles one folder named by an FSSpec and removes it together with its content. Catalog entries
 * are listed by index through PBGetCatInfoSync. Each entry is deleted through a CFileObject, which
 * sends folders back here, so deletion recurses down the tree. A folder that resists deletion gets
 * its parent's rights opened, then goes to the trash. A volume's root folder is refused outright.
 */
#include "filesystem/CFolderObject.h"

#include <algorithm>
#include <cstring>

#include "filesystem/CFileObject.h"
#include "filesystem/CFolderAccess.h"
#include "filesystem/ItemCalls.h"
#include "filesystem/UFile.h"

namespace {

// Entry `index` of a folder, with its catalog name in `name`.
OSErr EntryAt(SInt16 vRefNum, SInt32 dirID, SInt32 index, CInfoPBRec* pb, StringPtr name)
{
    *pb = CInfoPBRec{};
    // The entry's name is written into the caller's buffer, then ioNamePtr is cleared so the
    // record does not keep pointing at it.
    name[0] = 0;
    pb->hFileInfo.ioVRefNum = vRefNum;
    pb->hFileInfo.ioDirID = dirID;
    pb->hFileInfo.ioFDirIndex = index;
    pb->hFileInfo.ioNamePtr = name;
    const OSErr err = PBGetCatInfoSync(pb);
    pb->hFileInfo.ioNamePtr = nullptr;
    return err;
}

Boolean IsFolderRecord(const CInfoPBRec& pb)
{
    return (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0;
}

} // namespace

CFolderObject::CFolderObject(const FSSpec* spec) : mSpec(*spec)
{
}

CFolderObject::CFolderObject(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name)
    : mSpec(ItemCalls::ItemSpec(vRefNum, dirID, name))
{
}

Boolean CFolderObject::ExistsOnDisk()
{
    // For a volume's root, the spec's name is compared with the volume's name instead.
    if (UFile::ExistsOnDisk(mSpec.vRefNum, mSpec.parID, mSpec.name))
        return true;
    if (!IsVolume())
        return false;
    Str255 volumeName{};
    HParamBlockRec pb{};
    pb.volumeParam.ioVRefNum = mSpec.vRefNum;
    pb.volumeParam.ioNamePtr = volumeName;
    return PBHGetVInfoSync(&pb) == noErr && volumeName[0] == mSpec.name[0] &&
           std::memcmp(volumeName + 1, mSpec.name + 1, volumeName[0]) == 0;
}

OSErr CFolderObject::GetFolderContentID(SInt32* dirID)
{
    *dirID = 0;
    CInfoPBRec pb;
    // An empty name gives fnfErr, and a file gives dirNFErr, so dirID stays 0 on any failure.
    OSErr err = mSpec.name[0] == 0 ? OSErr(fnfErr) : UFile::GetFileInfos(mSpec.vRefNum, mSpec.parID, mSpec.name, &pb);
    if (err == noErr && !IsFolderRecord(pb))
        err = dirNFErr;
    if (err == noErr)
        *dirID = pb.dirInfo.ioDrDirID;
    return Result(err);
}

Boolean CFolderObject::IsFolderEmpty()
{
    SInt32 dirID = 0;
    // An item that is no folder, or cannot be read, also counts as empty.
    return GetFolderContentID(&dirID) != noErr || IsEmpty(dirID);
}

Boolean CFolderObject::IsEmpty(SInt32 dirID)
{
    // A folder holding only empty folders, at any depth, counts as empty. The first file found
    // makes it non-empty, and the first index that cannot be read ends the listing.
    for (SInt32 index = 1;; ++index) {
        CInfoPBRec pb;
        Str255 name;
        if (EntryAt(mSpec.vRefNum, dirID, index, &pb, name) != noErr)
            return true;
        if (!IsFolderRecord(pb) || !IsEmpty(pb.dirInfo.ioDrDirID))
            return false;
    }
    return true;
}

OSErr CFolderObject::Delete()
{
    if (mSpec.name[0] == 0)
        return Result(fnfErr);
    // A volume's root folder can never go; all a deletion would do is erase the volume.
    if (IsVolume())
        return Result(fBsyErr);
    // The content is removed first; whatever remains makes FSpDelete fail and leads to the retries
    // below.
    DeleteContent();
    OSErr err = FSpDelete(&mSpec);
    if (err != noErr) {
        CFolderAccess access(mSpec.vRefNum, mSpec.parID);
        access.SetAllAccess();
        err = FSpDelete(&mSpec);
    }
    if (err != noErr && ExistsOnDisk())
        err = CFileObject(&mSpec).MoveToTrash();
    return Result(err);
}

OSErr CFolderObject::DeleteContent()
{
    SInt32 dirID = 0;
    if (const OSErr err = GetFolderContentID(&dirID))
        return err;
    return DeleteFolderContent(dirID);
}

OSErr CFolderObject::DeleteFolderContent(SInt32 dirID)
{
    // An entry that is gone leaves its index to the next one.
    SInt32 index = 1;
    // The index moves on only past an entry that survives, so the loop ends when the listing runs
    // out. The fnfErr at that point counts as success.
    for (;;) {
        CInfoPBRec pb;
        Str255 name;
        const OSErr err = EntryAt(mSpec.vRefNum, dirID, index, &pb, name);
        if (err != noErr)
            return Result(err == fnfErr ? OSErr(noErr) : err);
        // The index read gives the entry's catalog name: no need to resolve it again.
        FSSpec entry{mSpec.vRefNum, dirID, {}};
        // The copy is clamped to the name field's size.
        std::memcpy(entry.name, name, std::min<std::size_t>(name[0], sizeof entry.name - 1) + 1);
        CFileObject file(&entry);
        if (file.Delete() != noErr && file.ExistsOnDisk())
            ++index;
    }
}
