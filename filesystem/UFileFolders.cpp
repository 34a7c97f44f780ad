// UFile: sizes, and folders created or re-created like their sources.

#include <cstring>
#include <vector>

#include "filesystem/UFile.h"

#include "filesystem/CFileObject.h"
#include "filesystem/CFolderAccess.h"
#include "toolkit/CStr255.h"

namespace UFile {

namespace {


// The classic record of folder `dirID` itself.
OSErr FolderInfo(short vol, long dirID, CInfoPBRec* pb)
{
    std::memset(pb, 0, sizeof *pb);
    Str255 name{};
    pb->dirInfo.ioVRefNum = vol;
    pb->dirInfo.ioDrDirID = SInt32(dirID);
    // Index -1 reads the folder named by ioDrDirID alone; the name buffer only receives its name,
    // and the pointer to it is cleared before returning.
    pb->dirInfo.ioFDirIndex = -1;
    pb->dirInfo.ioNamePtr = name;
    const OSErr err = PBGetCatInfoSync(pb);
    pb->dirInfo.ioNamePtr = nullptr;
    return err;
}

// Creates the folder named by the Unicode name in `parent`, or finds the folder there;
// dupFNErr when a file holds the name. A private folder is made 0700 for the running
// user, to be given its own rights by the caller.
OSErr CreateUnicodeFolder(short dstVol, long dstParentID, const FSRef& parent, const HFSUniStr255& name,
                          Boolean privately, long* newID)
{
    UInt32 createdID = 0;
    // The private record applies only when `privately` asks for it; otherwise the permissions are
    // left to the system.
    const FSCatalogInfo info = PrivateCreationInfo(true);
    const FSCatalogInfoBitmap whichInfo = privately ? kFSCatInfoPermissions : kFSCatInfoNone;
    const auto create = [&] {
        return FSCreateDirectoryUnicode(&parent, name.length, name.unicode, whichInfo, &info, nullptr, nullptr,
                                        &createdID);
    };
    // Any failure but a taken name gets one retry after SetAllAccess on the destination parent.
    OSErr err = create();
    if (err && err != dupFNErr) {
        CFolderAccess access{SInt16(dstVol), SInt32(dstParentID)};
        access.SetAllAccess();
        err = create();
    }
    // A taken name is accepted only for a folder, whose node ID is returned as if it had been
    // created; it keeps its own permissions even when `privately` was asked. A file keeps
    // dupFNErr.
    if (err == dupFNErr) {
        FSRef existing;
        FSCatalogInfo info{};
        if (FSMakeFSRefUnicode(&parent, name.length, name.unicode, kTextEncodingUnknown, &existing) == noErr &&
            FSGetCatalogInfo(&existing, kFSCatInfoNodeFlags | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr) ==
                noErr &&
            (info.nodeFlags & kFSNodeIsDirectoryMask)) {
            createdID = info.nodeID;
            err = noErr;
        }
    }
    if (!err)
        *newID = long(createdID);
    return err;
}

} // namespace

// A failed lookup gives 0, the same as an empty file.
unsigned long GetFileSize(short vol, long dir, ConstStr255Param name)
{
    CInfoPBRec pb;
    if (GetFileInfos(vol, dir, name, &pb) != noErr)
        return 0;
    return UInt32(pb.hFileInfo.ioFlLgLen) + UInt32(pb.hFileInfo.ioFlRLgLen);
}

OSErr GetFileU64ForkSizes(short vol, long dir, ConstStr255Param name, UInt64* data, UInt64* rsrc)
{
    FSCatalogInfo info{};
    // Both outputs are 0 on error, so GetFileU64Size's total is 0 then.
    const OSErr err = GetMacOSXInfos(vol, dir, name, &info, nullptr, kForkSizesInfo);
    *data = err ? 0 : info.dataLogicalSize;
    *rsrc = err ? 0 : info.rsrcLogicalSize;
    return err;
}

OSErr GetFileU64Size(short vol, long dir, ConstStr255Param name, UInt64* total)
{
    UInt64 data = 0;
    UInt64 rsrc = 0;
    const OSErr err = GetFileU64ForkSizes(vol, dir, name, &data, &rsrc);
    *total = data + rsrc;
    return err;
}

unsigned long GetFileSizeKB(short vol, long dir, ConstStr255Param name)
{
    long dirID = 0;
    Str255 folderName;
    // A copy, since GetFolderContentID may rewrite the name it is given.
    CStr255::CopyPString(name, folderName);
    if (IsFolder(vol, dir, name) && GetFolderContentID(vol, dir, folderName, &dirID))
        return GetFolderSizeKB(vol, dirID, false);
    UInt64 total = 0;
    GetFileU64Size(vol, dir, name, &total);
    // Rounds up: 1 byte gives 1 KB and 1025 bytes give 2 KB; an unreadable item counts as 0.
    return UInt32((total + 1023) / 1024);
}

unsigned long GetFileSizeKB(const HFileInfo& record, short vol, long dir, ConstStr255Param name)
{
    // Lengths below 0x7FFFFFFF are exact and are summed in 64 bits: 3000 and 0 bytes give (3000 +
    // 1023) / 1024 = 3. A length at the limit has stopped counting, so the item is read again by
    // name.
    if (record.ioFlLgLen < 0x7FFFFFFF && record.ioFlRLgLen < 0x7FFFFFFF)
        return UInt32((UInt64(record.ioFlLgLen) + UInt64(record.ioFlRLgLen) + 1023) / 1024);
    return GetFileSizeKB(vol, dir, name);
}

// The first catalog error of any kind ends the listing. Each file adds its own rounded size, so
// two 1-byte files make 2 KB; subfolders add their totals unless `topLevelOnly` is set, in which
// case they add nothing.
unsigned long GetFolderSizeKB(short vol, long dirID, Boolean topLevelOnly)
{
    unsigned long kilobytes = 0;
    for (SInt32 index = 1;; ++index) {
        CInfoPBRec pb{};
        Str255 name{};
        pb.hFileInfo.ioVRefNum = vol;
        pb.hFileInfo.ioDirID = SInt32(dirID);
        pb.hFileInfo.ioFDirIndex = index;
        pb.hFileInfo.ioNamePtr = name;
        if (PBGetCatInfoSync(&pb) != noErr)
            break;
        if (!(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask))
            kilobytes += GetFileSizeKB(pb.hFileInfo, vol, dirID, name);
        else if (!topLevelOnly)
            kilobytes += GetFolderSizeKB(vol, pb.dirInfo.ioDrDirID, false);
    }
    return kilobytes;
}

// Re-creates the folders from below stopDirID down to dirID, top first; each new ID, left in
// *dstDirID, is the parent of the next, so *dstDirID ends naming the deepest.
OSErr DuplicateFolderHierarchy(short vol, long dirID, long stopDirID, short dstVol, long* dstDirID, Boolean skipTop,
                               Boolean full)
{
    if (dirID == stopDirID)
        return noErr;
    // The chain from dirID upwards, deepest first, is known whole before anything is
    // made: a folder of it that cannot be reached would put the rest in the wrong place.
    std::vector<FSSpec> chain;
    // GetParentID gives each folder's own FSSpec. When stopDirID is not above dirID, the walk ends
    // at the root, which is then part of the chain.
    for (long folder = dirID;;) {
        FSSpec entry{};
        if (const OSErr err = GetParentID(vol, folder, &entry))
            return err;
        chain.push_back(entry);
        if (entry.parID == stopDirID || folder == fsRtDirID)
            break;
        folder = entry.parID;
    }
    // For stop:A:B:C with dirID C the chain is C, B, A; `skipTop` drops A, so B and then C are
    // made.
    if (skipTop && !chain.empty())
        chain.pop_back();
    OSErr err = noErr;
    for (auto entry = chain.rbegin(); entry != chain.rend() && !err; ++entry)
        err = DuplicateFolder(vol, entry->parID, entry->name, dstVol, *dstDirID, dstDirID, full);
    return err;
}

OSErr DuplicateFolder(short vol, long parentID, ConstStr255Param name, short dstVol, long dstParentID, long* newID,
                      Boolean full)
{
    long sourceID = 0;
    Str255 sourceName;
    CStr255::CopyPString(name, sourceName);
    // The root's entry, whose parent is fsRtParID, and a source that cannot be found take the
    // plain path below.
    if (parentID != fsRtParID && GetFolderContentID(vol, parentID, sourceName, &sourceID)) {
        FSSpec source{};
        FSSpec destination{};
        FSRef sourceRef;
        FSRef destinationRef;
        HFSUniStr255 unicode{};
        OSErr err = MakeFileSpec(vol, parentID, name, &source);
        if (!err)
            err = ConvertFSSpecToFSRef(&source, &sourceRef);
        if (!err)
            err = GetParentID(dstVol, dstParentID, &destination);
        if (!err)
            err = ConvertFSSpecToFSRef(&destination, &destinationRef);
        if (!err)
            err = FSGetCatalogInfo(&sourceRef, kFSCatInfoNone, nullptr, &unicode, nullptr, nullptr);
        if (!err)
            err = CreateUnicodeFolder(dstVol, dstParentID, destinationRef, unicode, full, newID);
        if (err)
            return err;
        // Owner and rights come last, so a folder made private stays private until CopyMacOSXInfos
        // succeeds; CopyFolderInfo's result does not stop the copy.
        CopyFolderInfo(vol, sourceID, dstVol, *newID);
        FSSpec created{};
        err = GetParentID(dstVol, *newID, &created);
        return err ? err : CopyMacOSXInfos(&source, &created, full);
    }
    Str255 destinationName;
    CStr255::CopyPString(name, destinationName);
    // An existing destination folder is reused untouched; `full` plays no part on this path.
    if (GetFolderContentID(dstVol, dstParentID, destinationName, newID))
        return noErr;
    CInfoPBRec pb;
    const bool haveInfo = parentID != fsRtParID && GetFileInfos(vol, parentID, name, &pb) == noErr;
    return CreateOrGetFolder(dstVol, dstParentID, name, newID, haveInfo ? &pb.dirInfo : nullptr);
}

OSErr CreateOrGetFolder(short vol, long dir, ConstStr255Param name, long* newID, const DirInfo* info)
{
    FSSpec spec{};
    // Taken before DirCreate, so the owner change below applies only where MakeFileSpec had failed
    // on the name.
    const bool existed = MakeFileSpec(vol, dir, name, &spec) == noErr;
    SInt32 createdID = 0;
    OSErr err = DirCreate(vol, SInt32(dir), name, &createdID);
    // An existing folder of that name is adopted; otherwise one retry follows SetAllAccess on the
    // parent.
    if (err) {
        Str255 folderName;
        CStr255::CopyPString(name, folderName);
        long existingID = 0;
        if (GetFolderContentID(vol, dir, folderName, &existingID)) {
            createdID = SInt32(existingID);
            err = noErr;
        } else {
            CFolderAccess access{SInt16(vol), SInt32(dir)};
            access.SetAllAccess();
            err = DirCreate(vol, SInt32(dir), name, &createdID);
        }
    }
    *newID = createdID;
    // `*newID` is set whatever the outcome; the source's information goes onto an adopted folder
    // too.
    if (!err && info)
        err = CopyFolderInfo(vol, dir, name, info);
    // A folder the set-uid application makes belongs to the user, not to root.
    if (!existed && !err && ThisApplicationSetuidBit()) {
        // Group and access stay as they are; a failed step, or an owner that is already the user,
        // leaves the folder as made and err unchanged.
        long owner = 0;
        long group = 0;
        long access = 0;
        long userID = 0;
        Str255 user{};
        if (GetOwner(vol, dir, name, &owner, &group, &access) == noErr && GetCurrentUser(user) == 0 &&
            GetOwnerID(vol, user, &userID) == noErr && owner != userID)
            SetOwner(vol, dir, name, userID, group, access);
    }
    return err;
}

OSErr ReplaceFileWithFolder(short vol, long dir, ConstStr255Param name, ConstStr255Param temporaryName)
{
    HFSUniStr255 unicode{};
    FSSpec temporary{};
    FSSpec placed{};
    // Reading the exact name first also fails, touching nothing, when `name` does not exist.
    OSErr err = GetMacOSXInfos(vol, dir, name, nullptr, &unicode, kFSCatInfoNone);
    // A leftover under temporaryName that cannot be removed becomes fBsyErr.
    if (!err && !CFileObject::Delete(vol, dir, temporaryName))
        err = fBsyErr;
    if (!err)
        err = CreatePrivateItem(vol, dir, temporaryName, true);
    if (!err)
        err = MakeFileSpec(vol, dir, temporaryName, &temporary);
    if (!err)
        err = ReplaceItem(&temporary, &unicode, &placed);
    // Any failure clears the temporary name again.
    if (err)
        CFileObject::Delete(vol, dir, temporaryName);
    return err;
}

OSErr CopyFolderInfo(short vol, long dir, ConstStr255Param name, const DirInfo* from)
{
    CInfoPBRec pb;
    // Zero ids, a volume, an unreadable item or a non-folder are skipped with noErr.
    if (vol == 0 || dir == 0 || !from || IsVolume(vol, dir, name) || GetFileInfos(vol, dir, name, &pb) != noErr ||
        !(pb.dirInfo.ioFlAttrib & kioFlAttribDirMask))
        return noErr;
    // Only these fields come from `from`; the target's ID and parent stay its own.
    pb.dirInfo.ioFlAttrib = from->ioFlAttrib;
    pb.dirInfo.ioDrUsrWds = from->ioDrUsrWds;
    pb.dirInfo.ioDrCrDat = from->ioDrCrDat;
    pb.dirInfo.ioDrMdDat = from->ioDrMdDat;
    pb.dirInfo.ioDrBkDat = from->ioDrBkDat;
    pb.dirInfo.ioDrFndrInfo.frScroll = from->ioDrFndrInfo.frScroll;
    return SetFileInfos(vol, dir, name, &pb);
}

OSErr CopyFolderInfo(short srcVol, long srcDirID, short dstVol, long dstDirID)
{
    if (!srcVol || !srcDirID || !dstVol || !dstDirID || srcDirID == fsRtDirID || dstDirID == fsRtDirID)
        return noErr;
    CInfoPBRec source;
    FSSpec destination{};
    // The destination ID is turned into its folder's FSSpec for the name-based version.
    OSErr err = FolderInfo(srcVol, srcDirID, &source);
    if (!err)
        err = GetParentID(dstVol, dstDirID, &destination);
    return err ? err : CopyFolderInfo(destination.vRefNum, destination.parID, destination.name, &source.dirInfo);
}

} // namespace UFile
