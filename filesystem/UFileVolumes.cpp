// UFile: the mounted volumes.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "filesystem/UFile.h"
#include "platform/Gestalt.h"
#include "platform/PosixError.h"
#include "toolkit/CStr255.h"

namespace UFile {

namespace {

// A mount record larger than this, or none at all, makes IsServer answer false.
constexpr SInt16 kMaxMountInfoSize = 8192;
// Buffer size for mount point paths; GetVolumePath writes up to this many bytes, so its callers'
// buffers need this size.
constexpr long kPathSize = 1024;

long SystemVersion()
{
    long version = 0;
    // 0 when Gestalt fails, so both version questions below then answer false.
    return Gestalt(gestaltSystemVersion, &version) == noErr ? version : 0;
}

// `buffer` is whatever the call fills: for the size call, the short that receives the size.
OSErr MountInfoCall(OSErr (*call)(HParamBlockRec*), ConstStr255Param name, short vRefNum, void* buffer)
{
    HParamBlockRec pb{};
    pb.mountInfoParam.ioNamePtr = const_cast<StringPtr>(name);
    pb.mountInfoParam.ioVRefNum = vRefNum;
    pb.mountInfoParam.ioBuffer = static_cast<Ptr>(buffer);
    return call(&pb);
}

// The mount point's path handed to `change`, a POSIX call whose failure is the result.
template <typename Change>
OSErr ChangeMountPoint(short vRefNum, Change change)
{
    char path[kPathSize];
    if (const OSErr err = GetVolumePath(vRefNum, path))
        return err;
    // errno is converted only when `change` fails.
    return change(path) == 0 ? OSErr(noErr) : OSErrFromErrno(errno);
}

} // namespace

short GetNthVolumeVRefNum(long n)
{
    HParamBlockRec pb{};
    pb.volumeParam.ioVolIndex = SInt16(n);
    // An n outside 1..0x7FFF gives 0 before any call, so the SInt16 cast cannot wrap into another
    // index; 0 also marks the end of the list.
    return n > 0 && n <= 0x7FFF && PBHGetVInfoSync(&pb) == noErr ? pb.volumeParam.ioVRefNum : 0;
}

OSErr GetVolumeInfo(short vRefNum, HVolumeParam* pb, StringPtr nameOut)
{
    if (!pb)
        return paramErr;
    HParamBlockRec block{};
    block.volumeParam.ioVRefNum = vRefNum;
    block.volumeParam.ioNamePtr = nameOut;
    const OSErr err = PBHGetVInfoSync(&block);
    *pb = block.volumeParam;
    return err;
}

OSErr GetVolumeInfoX(short vRefNum, StringPtr nameOut, short* vRefNumOut, UInt64* freeBytes, UInt64* totalBytes)
{
    XVolumeParam pb{};
    pb.ioVRefNum = vRefNum;
    pb.ioNamePtr = nameOut;
    const OSErr err = PBXGetVolInfoSync(&pb);
    // Outputs are written only on success, and only where they are not null.
    if (!err) {
        if (vRefNumOut)
            *vRefNumOut = pb.ioVRefNum;
        if (freeBytes)
            *freeBytes = pb.ioVFreeBytes;
        if (totalBytes)
            *totalBytes = pb.ioVTotalBytes;
    }
    return err;
}

OSErr GetVolumeName(short vRefNum, StringPtr name)
{
    HVolumeParam pb;
    return GetVolumeInfo(vRefNum, &pb, name);
}

short GetMountedVolume(ConstStr255Param name, Boolean last)
{
    short found = 0;
    for (long n = 1;; ++n) {
        Str255 volumeName{};
        HParamBlockRec pb{};
        pb.volumeParam.ioVolIndex = SInt16(n);
        pb.volumeParam.ioNamePtr = volumeName;
        if (PBHGetVInfoSync(&pb) != noErr)
            break;
        // Matches the Pascal string byte for byte, length included. With `last` the scan goes on,
        // so of two volumes with one name the later one wins; 0 when none matches.
        if (std::memcmp(volumeName, name, name[0] + 1u) == 0) {
            found = pb.volumeParam.ioVRefNum;
            if (!last)
                break;
        }
    }
    return found;
}

OSErr GetVolumeSpec(short vRefNum, FSSpec* out)
{
    Str255 name{};
    const OSErr err = GetVolumeName(vRefNum, name);
    return err ? err : MakeFileSpec(vRefNum, fsRtParID, name, out);
}

OSErr GetSizeInVolume(short vRefNum, unsigned long* usedKB, unsigned long* freeKB)
{
    UInt64 freeBytes = 0;
    UInt64 totalBytes = 0;
    const OSErr err = GetVolumeInfoX(vRefNum, nullptr, nullptr, &freeBytes, &totalBytes);
    // Both counts drop their partial kilobyte before the used space is taken.
    const UInt64 freeKilobytes = freeBytes >> 10;
    if (freeKB)
        *freeKB = err ? 0 : (unsigned long)freeKilobytes;
    if (usedKB)
        *usedKB = err ? 0 : (unsigned long)((totalBytes >> 10) - freeKilobytes);
    return err;
}

unsigned long GetVolumeSizeKB(short vRefNum)
{
    unsigned long used = 0;
    unsigned long free = 0;
    // 0 on error, since both counts are then 0.
    GetSizeInVolume(vRefNum, &used, &free);
    return used + free;
}

unsigned long GetNumFilesInVolume(short vRefNum)
{
    HVolumeParam pb;
    return GetVolumeInfo(vRefNum, &pb, nullptr) == noErr ? (unsigned long)pb.ioVFilCnt : 0;
}

OSErr DetermineVRefNum(short vRefNum, short* out)
{
    HVolumeParam pb;
    const OSErr err = GetVolumeInfo(vRefNum, &pb, nullptr);
    *out = err ? vRefNum : pb.ioVRefNum;
    return err;
}

Boolean IsVolume(short vRefNum, long dirID, ConstStr255Param name)
{
    Str255 volumeName{};
    // Only a name at the top, with dir 0 or fsRtParID, can be a volume, and it is compared byte
    // for byte.
    return (dirID == 0 || dirID == fsRtParID) && name && GetVolumeName(vRefNum, volumeName) == noErr &&
           std::memcmp(volumeName, name, name[0] + 1u) == 0;
}

Boolean IsServer(short vRefNum)
{
    SInt16 size = 0;
    if (GetVolumeMountInfoSize(nullptr, vRefNum, &size) != noErr || size <= 0 || size > kMaxMountInfoSize)
        return false;
    char buffer[kMaxMountInfoSize];
    // A volume counts as a server when mount information of a plausible size can be read for it.
    return GetVolumeMountInfo(nullptr, vRefNum, buffer) == noErr;
}

Boolean IsVolumeLocked(short vRefNum)
{
    HVolumeParam pb;
    // A volume that cannot be read counts as locked.
    return GetVolumeInfo(vRefNum, &pb, nullptr) != noErr || (pb.ioVAtrb & (kHardwareLockMask | kSoftwareLockMask));
}

OSErr UnmountAndEjectVolume(short vRefNum)
{
    // vRefNum 0 is taken as nothing to unmount.
    return vRefNum == 0 ? OSErr(noErr) : PBUnmountVol(vRefNum);
}

OSErr GetVolumeMountInfoSize(ConstStr255Param name, short vRefNum, short* size)
{
    return MountInfoCall(PBHGetVolMountInfoSize, name, vRefNum, size);
}

OSErr GetVolumeMountInfo(ConstStr255Param name, short vRefNum, void* buffer)
{
    return MountInfoCall(PBHGetVolMountInfo, name, vRefNum, buffer);
}

OSErr GetVolumePath(short vRefNum, char* path)
{
    // Emptied first, so a failure leaves an empty string.
    path[0] = 0;
    FSSpec root{};
    FSRef ref;
    OSErr err = GetVolumeSpec(vRefNum, &root);
    if (!err)
        err = FSpMakeFSRef(&root, &ref);
    if (!err)
        err = FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), kPathSize);
    return err;
}

OSErr SetVolumePermissions(short vRefNum, long mode)
{
    return ChangeMountPoint(vRefNum, [&](const char* path) { return chmod(path, mode_t(mode)); });
}

OSErr SetVolumeOwner(short vRefNum, long uid, long gid)
{
    return ChangeMountPoint(vRefNum, [&](const char* path) { return chown(path, uid_t(uid), gid_t(gid)); });
}

Boolean DoesVolumeIgnorePermissions(const char* path)
{
    UInt32 flags = 0;
    // A null path, or mount flags that cannot be read, answer false.
    return path && GetMountFlags(path, &flags) == noErr && (flags & MNT_IGNORE_OWNERSHIP);
}

Boolean DoesVolumeIgnorePermissions(short vRefNum)
{
    char path[kPathSize];
    return GetVolumePath(vRefNum, path) == noErr && DoesVolumeIgnorePermissions(path);
}

Boolean IsMacOS_X_orHigher()
{
    return SystemVersion() >= 0x1000;
}

Boolean IsMacOS_9_orHigher()
{
    return SystemVersion() > 0x08FF;
}

} // namespace UFile
