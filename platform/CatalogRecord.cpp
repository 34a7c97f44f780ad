/*
 * Translates between a file system item's POSIX status, its extended attributes and its immutable
 * flag and the classic and full catalog records. Reads gather stat fields, stored or implied
 * Finder information and resource sizes into the record. Writes apply a record back in a fixed
 * order: node type, Finder information, owner and mode, other attributes, times, then the lock.
 * The helpers work from the status cached in CatalogItem and only restat when a node is replaced
 * or the lock must be seen fresh. After each attribute write, the shared AttributeNames listing
 * for that device and inode is forgotten, so later MayHold checks list the names again.
 */
#include "platform/CatalogRecord.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/AttributeNames.h"
#include "platform/ExtendedAttributes.h"
#include "platform/MacDates.h"
#include "platform/PosixError.h"

namespace CatalogRecord {

namespace {

// Whether the item may hold attribute `name`, answered from its listing.
bool MayHold(const CatalogItem& item, const char* name)
{
    // Consulted before each attribute read or size query below, so an item whose listing lacks the
    // name costs no get call.
    return AttributeNames::Shared().MayHold(item.AccessPath(), item.info, name);
}

// The attributes of `item` set to `value`; its listing is then forgotten.
OSErr SetAttribute(const CatalogItem& item, const char* name, const std::optional<std::string>& value)
{
    const OSErr err = ExtendedAttributes::Set(item.AccessPath(), name, value);
    // Forgotten whatever err is, so the next MayHold for this device and inode lists the names
    // again instead of trusting the old listing.
    AttributeNames::Shared().Forget(item.info.st_dev, item.info.st_ino);
    return err;
}

constexpr OSType kSymbolicLinkType = MakeOSType("slnk");
constexpr OSType kSymbolicLinkCreator = MakeOSType("rhap");
constexpr OSType kApplicationType = MakeOSType("APPL");

// The records report the status that the lookup of the item has just read.
timespec Birth(const CatalogItem& item)
{
    // A birth time of zero in both fields means statx supplied none (see StatxWithBirth), so the
    // modification time stands in as the creation date.
    return item.birth.tv_sec != 0 || item.birth.tv_nsec != 0 ? item.birth : item.info.st_mtim;
}

bool IsElfProgram(const CatalogItem& item)
{
    // Only regular files with some execute bit are opened, which avoids an open for every plain
    // data file.
    if (!S_ISREG(item.info.st_mode) || !(item.info.st_mode & 0111))
        return false;
    const ItemAt at = item.AccessPath();
    // O_NOFOLLOW refuses a link swapped in since the status was read; O_NONBLOCK keeps the open
    // from waiting should the name now be a FIFO.
    const int fd = openat(at.folder, at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    char magic[4] = {};
    // A short read, as from a file under 4 bytes, or any other start reports not ELF.
    const bool elf = read(fd, magic, sizeof magic) == 4 && std::memcmp(magic, "\x7F" "ELF", 4) == 0;
    close(fd);
    return elf;
}

// What the item reports without stored Finder information.
FinderInfoBytes ImpliedFinderInfo(const CatalogItem& item)
{
    FinderInfoBytes bytes{};
    // Links get type 'slnk' and creator 'rhap', executable ELF files get 'APPL' with creator 0,
    // and everything else has zero type and creator.
    if (S_ISLNK(item.info.st_mode))
        FinderInfo::SetType(bytes, kSymbolicLinkType, kSymbolicLinkCreator);
    else if (IsElfProgram(item))
        FinderInfo::SetType(bytes, kApplicationType, 0);
    // The invisible flag follows the name alone, so a file called ".profile" is implied invisible
    // whatever its type.
    if (item.name.starts_with("."))
        FinderInfo::SetFlags(bytes, kIsInvisible);
    return bytes;
}

OSErr StatAgain(CatalogItem& item)
{
    // Refreshes item.info after a replacement, so later steps see the new node's type and inode.
    if (!item.Restat())
        return OSErrFromErrno(errno);
    return noErr;
}

// Puts a new node made by `make` at a temporary name in place of the item, so the
// item is never missing: rename replaces it in one step.
template <typename Make>
OSErr ReplaceWithNode(CatalogItem& item, Make make)
{
    // A short name beside the item: the item's own name may already use all 255 bytes.
    const ItemAt temporary = item.SiblingAccessPath(".varno-node-" + std::to_string(getpid()));
    const ItemAt at = item.AccessPath();
    // make returns 0 on success and otherwise leaves errno set, as the POSIX calls it wraps do.
    if (make(temporary) != 0)
        return OSErrFromErrno(errno);
    if (renameat(temporary.folder, temporary.name.c_str(), at.folder, at.name.c_str()) != 0) {
        // errno is saved before unlinkat, which could overwrite it.
        const int error = errno;
        // The temporary node is removed so no stray entry is left beside the item.
        unlinkat(temporary.folder, temporary.name.c_str(), 0);
        return OSErrFromErrno(error);
    }
    if (const OSErr err = StatAgain(item))
        return err;
    // Reports the refreshed item, now with its new inode, to the shared catalog.
    Catalog::Shared().Added(item);
    return noErr;
}

OSErr MakeSymbolicLink(CatalogItem& item)
{
    // Already a link: writing 'slnk' again changes nothing.
    if (S_ISLNK(item.info.st_mode))
        return noErr;
    // The content becomes the link target, so it must be 1 to PATH_MAX - 1 bytes; an empty file, a
    // folder or a node is refused.
    if (!S_ISREG(item.info.st_mode) || item.info.st_size <= 0 || item.info.st_size >= PATH_MAX)
        return paramErr;
    std::string target(std::size_t(item.info.st_size), '\0');
    const ItemAt at = item.AccessPath();
    const int fd = openat(at.folder, at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return OSErrFromErrno(errno);
    // A single read must return the whole content; a short read, or an embedded NUL that would cut
    // the target short, is refused as paramErr.
    const ssize_t length = read(fd, target.data(), target.size());
    close(fd);
    if (length != ssize_t(target.size()) || target.find('\0') != std::string::npos)
        return paramErr;
    // The link takes the file's place under its own name, so afterwards only the target text
    // remains of the file's content.
    return ReplaceWithNode(item, [&](const ItemAt& node) { return symlinkat(target.c_str(), node.folder, node.name.c_str()); });
}

OSErr MakeNode(CatalogItem& item, mode_t mode, UInt32 deviceWord)
{
    // Only the type bits matter here; the permission bits are applied later by SetOwnerAndMode in
    // SetFull.
    const mode_t type = mode & S_IFMT;
    // A mode with no type, or with the item's current type, needs no conversion: 0100644 on a
    // regular file returns at once.
    if (type == 0 || type == (item.info.st_mode & S_IFMT))
        return noErr;
    // Sockets are refused with paramErr; any other type, such as a folder or link mode, is ignored
    // with noErr.
    if (type != S_IFIFO && type != S_IFCHR && type != S_IFBLK)
        return type == S_IFSOCK ? OSErr(paramErr) : OSErr(noErr);
    // Only an empty regular file becomes a node, so no content is lost by the replacement.
    if (!S_ISREG(item.info.st_mode) || item.info.st_size != 0)
        return paramErr;
    // Made private; the owner and the mode that follow open it as the source's.
    return ReplaceWithNode(item, [&](const ItemAt& node) {
        // The device word is passed for FIFOs too, where mknod ignores it.
        if (mknodat(node.folder, node.name.c_str(), type | S_IRUSR | S_IWUSR, DeviceFromWord(deviceWord)) != 0)
            return -1;
        // Sets exactly 0600 whatever the umask removed from the mode given to mknod.
        return fchmodat(node.folder, node.name.c_str(), S_IRUSR | S_IWUSR, 0);
    });
}

OSErr WriteFinderInfo(CatalogItem& item, const FinderInfoBytes& bytes)
{
    // A regular file tagged 'slnk' and 'rhap' is turned into a link instead of storing these
    // bytes.
    if (S_ISREG(item.info.st_mode) && FinderInfo::Type(bytes) == kSymbolicLinkType &&
        FinderInfo::Creator(bytes) == kSymbolicLinkCreator)
        return MakeSymbolicLink(item);
    // Links and nodes cannot hold user attributes; what they report is implied.
    if (!S_ISREG(item.info.st_mode) && !S_ISDIR(item.info.st_mode))
        return noErr;
    std::optional<std::string> stored;
    // The currently stored value decides below whether any write is needed.
    if (MayHold(item, ExtendedAttributes::kFinderInfo)) {
        if (const OSErr err = ExtendedAttributes::Get(item.AccessPath(), ExtendedAttributes::kFinderInfo, &stored))
            return err;
    }
    // What the item implies anyway is not stored, so no attribute appears needlessly.
    const bool implied = bytes == ImpliedFinderInfo(item);
    // Nothing stored and nothing new to store: no attribute write and no listing refresh.
    if (implied && !stored)
        return noErr;
    // Implied bytes with a stored copy pass no value, dropping the stored attribute; any other
    // bytes are stored whole.
    const auto value = implied ? std::nullopt : std::optional<std::string>(std::string(bytes.begin(), bytes.end()));
    const OSErr err = SetAttribute(item, ExtendedAttributes::kFinderInfo, value);
    // A volume without extended attributes (vfat) keeps no Finder information, as a
    // copy onto such a volume expects; a resource fork, which is data, is refused there.
    return err == extFSErr ? OSErr(noErr) : err;
}

// Sets the access and modification times; UTIME_OMIT leaves one as it is.
OSErr WriteTimes(const CatalogItem& item, const timespec& access, const timespec& modification)
{
    // Index 0 is access and index 1 modification, the order futimens and utimensat expect.
    const timespec times[2] = {access, modification};
    const ItemAt at = item.AccessPath();
    // An item that is its own folder descriptor is set through that descriptor; otherwise the name
    // is used without following a link, so a link's own times change.
    const int status = at.Itself() ? futimens(at.folder, times) : utimensat(at.folder, at.name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    if (status != 0)
        return OSErrFromErrno(errno);
    return noErr;
}

// The exact time when `date` still says it, else the date itself.
timespec ChosenTime(const UTCDateTime& date, const timespec& exact)
{
    // A date read back unchanged keeps the file's nanoseconds, while a changed date replaces them
    // with the date's own precision.
    return MacDates::SameDate(date, MacDates::UTCDateTimeFromTimespec(exact)) ? exact
                                                                              : MacDates::TimespecFromUTCDateTime(date);
}

// The Finder information as reported: stored, or implied by the item (a link's
// type, an ELF program's 'APPL', the invisible flag of a name starting with ".").
OSErr ReadFinderInfo(const CatalogItem& item, FinderInfoBytes* bytes)
{
    std::optional<std::string> stored;
    // Only regular files and folders are read, matching where WriteFinderInfo stores the
    // attribute.
    if ((S_ISREG(item.info.st_mode) || S_ISDIR(item.info.st_mode)) && MayHold(item, ExtendedAttributes::kFinderInfo)) {
        if (const OSErr err = ExtendedAttributes::Get(item.AccessPath(), ExtendedAttributes::kFinderInfo, &stored))
            return err;
    }
    // A stored value of the wrong size is ignored and the implied information reported instead.
    if (stored && stored->size() == kFinderInfoSize) {
        std::copy(stored->begin(), stored->end(), bytes->begin());
        // A dot name adds invisibility on top of the stored flags, so stored bytes cannot make
        // such an item visible.
        if (item.name.starts_with("."))
            FinderInfo::SetFlags(*bytes, FinderInfo::Flags(*bytes) | kIsInvisible);
    } else {
        *bytes = ImpliedFinderInfo(item);
    }
    return noErr;
}

OSErr IsLocked(const CatalogItem& item, bool* locked)
{
    // A copy is restated so the caller's item keeps its earlier status while the lock is read
    // fresh.
    CatalogItem now = item;
    if (!now.Restat())
        return OSErrFromErrno(errno);
    *locked = now.immutable;
    return noErr;
}

// A mount point inside a volume shows as an empty folder of that volume; its
// information belongs to the file system mounted there and is not changed.
bool AnotherFileSystem(const CatalogItem& item)
{
    // The item's device differs from the volume's when a mount point is crossed; the writes then
    // return permErr.
    return item.info.st_dev != item.volume->device;
}

UInt64 ResourceSize(const CatalogItem& item)
{
    // The size is read only when the listing shows the fork may be there; otherwise 0.
    if (!MayHold(item, ExtendedAttributes::kResourceFork))
        return 0;
    return ExtendedAttributes::SizeOf(item.AccessPath(), ExtendedAttributes::kResourceFork);
}

SInt32 Clamped(UInt64 size)
{
    // Classic records hold signed 32-bit sizes, so a 3 GB fork reports 0x7FFFFFFF.
    return SInt32(std::min<UInt64>(size, 0x7FFFFFFF));
}

} // namespace

UInt32 DeviceWord(dev_t device)
{
    // Major in the top 12 bits, minor in the low 20: major 8 and minor 1 give 0x00800001. Majors
    // above 4095 and minors above 0xFFFFF do not fit.
    return (UInt32(major(device)) << 20) | (UInt32(minor(device)) & 0xFFFFF);
}

dev_t DeviceFromWord(UInt32 word)
{
    // The inverse split: 0x00800001 gives major 8 and minor 1.
    return makedev(word >> 20, word & 0xFFFFF);
}

OSErr LockedAware(const CatalogItem& item, OSErr err)
{
    bool locked = false;
    // Only permission refusals cause a restat to check the lock; any other error passes through
    // unchanged.
    if ((err == permErr || err == afpAccessDenied) && IsLocked(item, &locked) == noErr && locked)
        return fLckdErr;
    return err;
}

OSErr DropImpliedFinderInfo(const CatalogItem& item)
{
    // Only regular files and folders are checked, as WriteFinderInfo stores the attribute only
    // there.
    if (!S_ISREG(item.info.st_mode) && !S_ISDIR(item.info.st_mode))
        return noErr;
    if (!MayHold(item, ExtendedAttributes::kFinderInfo))
        return noErr;
    std::optional<std::string> stored;
    // A failed read returns its error; no stored value returns noErr.
    if (const OSErr err = ExtendedAttributes::Get(item.AccessPath(), ExtendedAttributes::kFinderInfo, &stored); err || !stored)
        return err;
    const FinderInfoBytes implied = ImpliedFinderInfo(item);
    // Byte-for-byte comparison: any difference, including in size, keeps the stored value.
    if (*stored != std::string(implied.begin(), implied.end()))
        return noErr;
    return SetAttribute(item, ExtendedAttributes::kFinderInfo, std::nullopt);
}

OSErr SetLocked(const CatalogItem& item, bool locked)
{
    // A mount point's flags belong to the mounted file system, so they are not changed.
    if (AnotherFileSystem(item))
        return permErr;
    if (!S_ISREG(item.info.st_mode) && !S_ISDIR(item.info.st_mode))
        return paramErr;
    const ItemAt at = item.AccessPath();
    // The flag ioctls need a descriptor; O_NOFOLLOW refuses a link swapped in since the status was
    // read.
    const int fd = openat(at.folder, at.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return OSErrFromErrno(errno);
    int flags = 0;
    int status = ioctl(fd, FS_IOC_GETFLAGS, &flags);
    // Flags are written only when the immutable bit differs, so a repeated lock or unlock makes no
    // second call.
    if (status == 0 && bool(flags & FS_IMMUTABLE_FL) != locked) {
        flags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        status = ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    // errno is taken before close can change it; when status is 0 it goes unused.
    const int error = errno;
    close(fd);
    if (status != 0)
        return error == ENOTTY || error == EOPNOTSUPP ? OSErr(paramErr) : OSErrFromErrno(error);
    return noErr;
}

OSErr GetClassic(const CatalogItem& item, CInfoPBRec* pb)
{
    FinderInfoBytes finderInfo;
    if (const OSErr err = ReadFinderInfo(item, &finderInfo))
        return err;
    Catalog& catalog = Catalog::Shared();
    // Both dates are whole local seconds; nanoseconds are dropped.
    const UInt32 created = MacDates::LocalSecondsFromTime(Birth(item).tv_sec);
    const UInt32 modified = MacDates::LocalSecondsFromTime(item.info.st_mtim.tv_sec);
    // The immutable flag cached at the item's lookup, not a fresh read.
    const SInt8 locked = item.immutable ? kioFlAttribLockedMask : 0;
    pb->hFileInfo.ioFlOwner = item.info.st_uid;
    pb->hFileInfo.ioFlGroup = item.info.st_gid;
    pb->hFileInfo.ioFlMode = item.info.st_mode;
    pb->hFileInfo.ioFlStatusChanged = item.info.st_ctim;
    if (item.IsFolder()) {
        DirInfo& dir = pb->dirInfo;
        dir.ioFlAttrib = SInt8(kioFlAttribDirMask | locked);
        dir.ioACUser = 0;
        FinderInfo::Decode(finderInfo, &dir.ioDrUsrWds, &dir.ioDrFndrInfo);
        dir.ioDrDirID = SInt32(catalog.NodeID(item));
        // Folders with more than 65535 items report 65535.
        dir.ioDrNmFls = UInt16(std::min<UInt32>(catalog.Valence(item), 0xFFFF));
        dir.ioDrCrDat = created;
        dir.ioDrMdDat = modified;
        dir.ioDrBkDat = 0;
        dir.ioDrParID = item.parentID;
        return noErr;
    }
    HFileInfo& file = pb->hFileInfo;
    file.ioFlAttrib = locked;
    file.ioACUser = 0;
    FinderInfo::Decode(finderInfo, &file.ioFlFndrInfo, &file.ioFlXFndrInfo);
    file.ioDirID = SInt32(catalog.NodeID(item));
    file.ioFlStBlk = 0;
    // Only regular files and links have a data size; a link's is the length of its target.
    const bool hasData = S_ISREG(item.info.st_mode) || S_ISLNK(item.info.st_mode);
    file.ioFlLgLen = hasData ? Clamped(UInt64(item.info.st_size)) : 0;
    // st_blocks counts 512-byte units, so 8 blocks report 4096 bytes.
    file.ioFlPyLen = hasData ? Clamped(UInt64(item.info.st_blocks) * 512) : 0;
    file.ioFlRStBlk = 0;
    const UInt64 resourceSize = ResourceSize(item);
    file.ioFlRLgLen = Clamped(resourceSize);
    // The physical resource size repeats the logical one.
    file.ioFlRPyLen = Clamped(resourceSize);
    file.ioFlCrDat = created;
    file.ioFlMdDat = modified;
    file.ioFlBkDat = 0;
    file.ioFlParID = item.parentID;
    file.ioFlClpSiz = 0;
    file.ioFlLinkCount = UInt32(item.info.st_nlink);
    file.ioFlFileNumber = UInt64(item.info.st_ino);
    return noErr;
}

OSErr SetClassic(CatalogItem& item, const CInfoPBRec& pb)
{
    if (AnotherFileSystem(item))
        return permErr;
    // Folders and files keep Finder information in different record fields, encoded into the same
    // bytes.
    const FinderInfoBytes bytes = item.IsFolder() ? FinderInfo::Encode(pb.dirInfo.ioDrUsrWds, pb.dirInfo.ioDrFndrInfo)
                                                  : FinderInfo::Encode(pb.hFileInfo.ioFlFndrInfo, pb.hFileInfo.ioFlXFndrInfo);
    if (const OSErr err = WriteFinderInfo(item, bytes))
        return LockedAware(item, err);
    const UInt32 modified = item.IsFolder() ? pb.dirInfo.ioDrMdDat : pb.hFileInfo.ioFlMdDat;
    // The same second keeps its nanoseconds.
    if (modified == MacDates::LocalSecondsFromTime(item.info.st_mtim.tv_sec))
        return noErr;
    // UTIME_OMIT leaves the access time as it is.
    const timespec omit{0, UTIME_OMIT};
    // The new time has zero nanoseconds, since the record holds whole seconds.
    return LockedAware(item, WriteTimes(item, omit, timespec{MacDates::TimeFromLocalSeconds(modified), 0}));
}

OSErr GetFull(const CatalogItem& item, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info)
{
    Catalog& catalog = Catalog::Shared();
    info->nodeFlags = UInt16((item.IsFolder() ? kFSNodeIsDirectoryMask : 0) | (item.immutable ? kFSNodeLockedMask : 0));
    info->volume = item.volume->vRefNum;
    info->parentDirID = UInt32(item.parentID);
    info->nodeID = catalog.NodeID(item);
    info->sharingFlags = 0;
    info->userPrivileges = 0;
    info->exactAccessTime = item.info.st_atim;
    info->exactModificationTime = item.info.st_mtim;
    info->exactStatusChangeTime = item.info.st_ctim;
    // Creation falls back to the modification time when no birth time is known.
    info->createDate = MacDates::UTCDateTimeFromTimespec(Birth(item));
    info->contentModDate = MacDates::UTCDateTimeFromTimespec(info->exactModificationTime);
    info->attributeModDate = MacDates::UTCDateTimeFromTimespec(info->exactStatusChangeTime);
    info->accessDate = MacDates::UTCDateTimeFromTimespec(info->exactAccessTime);
    info->backupDate = UTCDateTime{};
    info->permissions[0] = item.info.st_uid;
    info->permissions[1] = item.info.st_gid;
    info->permissions[2] = item.info.st_mode;
    const bool device = S_ISCHR(item.info.st_mode) || S_ISBLK(item.info.st_mode);
    // Only character and block devices carry a device word; other types leave the fourth word 0.
    info->permissions[3] = device ? DeviceWord(item.info.st_rdev) : 0;
    if (whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo)) {
        FinderInfoBytes bytes;
        if (const OSErr err = ReadFinderInfo(item, &bytes))
            return err;
        // The first 16 bytes fill finderInfo and the remaining bytes extFinderInfo, the split
        // SetFull reverses.
        std::copy(bytes.begin(), bytes.begin() + 16, info->finderInfo);
        std::copy(bytes.begin() + 16, bytes.end(), info->extFinderInfo);
    }
    // Counted only for folders and only when requested; otherwise 0.
    info->valence = item.IsFolder() && (whichInfo & kFSCatInfoValence) ? catalog.Valence(item) : 0;
    const bool hasData = S_ISREG(item.info.st_mode) || S_ISLNK(item.info.st_mode);
    info->dataLogicalSize = hasData ? UInt64(item.info.st_size) : 0;
    info->dataPhysicalSize = hasData ? UInt64(item.info.st_blocks) * 512 : 0;
    const bool resource = !item.IsFolder() && (whichInfo & kFSCatInfoRsrcSizes);
    // The resource size is queried only for files, and only when requested.
    info->rsrcLogicalSize = resource ? ResourceSize(item) : 0;
    info->rsrcPhysicalSize = info->rsrcLogicalSize;
    info->textEncodingHint = kTextEncodingMacRoman;
    info->extendedAttributes.clear();
    // Cleared first so a skipped or failed read is not taken by SetFull as an attribute set to
    // write.
    info->extendedAttributesRead = false;
    if (!(whichInfo & kFSCatInfoPermissions))
        return noErr;
    // Other extended attributes are read only with the permissions bit, and only when the listing
    // suggests any exist.
    const OSErr err = AttributeNames::Shared().MayHoldOthers(item.AccessPath(), item.info)
                          ? ExtendedAttributes::ReadOthers(item.AccessPath(), &info->extendedAttributes)
                          : OSErr(noErr);
    // SetFull writes the attributes back only when this is true, so a failed read is not written
    // back as an empty set.
    info->extendedAttributesRead = err == noErr;
    return err;
}

OSErr SetOwnerAndMode(const CatalogItem& item, uid_t owner, gid_t group, mode_t mode)
{
    if (AnotherFileSystem(item))
        return permErr;
    OSErr err = noErr;
    // Ownership is written only when it differs, which keeps the set-uid bits and capabilities a
    // change of owner would clear.
    const bool ownerChanges = item.info.st_uid != owner || item.info.st_gid != group;
    const ItemAt at = item.AccessPath();
    // Volumes that ignore ownership skip the change; AT_EMPTY_PATH lets an item that is its own
    // descriptor be changed through it.
    if (ownerChanges && !item.volume->ignoresOwnership &&
        fchownat(at.folder, at.name.c_str(), owner, group, AT_SYMLINK_NOFOLLOW | (at.Itself() ? AT_EMPTY_PATH : 0)) != 0) {
        // The owner error is kept, but the mode is still tried.
        err = LockedAware(item, OSErrFromErrno(errno));
        // Set-uid and set-gid never go to an item whose owner could not be given.
        mode &= ~mode_t(S_ISUID | S_ISGID);
    }
    // Links have no mode of their own; a volume without owners may refuse modes.
    if (S_ISLNK(item.info.st_mode) || (!ownerChanges && (item.info.st_mode & 07777) == (mode & 07777)))
        return err;
    // Only the low 12 bits are applied, so the type bits of a FIFO mode like 0010644 are dropped.
    const int status = at.Itself() ? fchmod(at.folder, mode & 07777) : fchmodat(at.folder, at.name.c_str(), mode & 07777, 0);
    // EPERM is tolerated on a volume that ignores ownership, and an owner error already recorded
    // takes precedence.
    if (status != 0 && !(item.volume->ignoresOwnership && errno == EPERM) && !err)
        err = LockedAware(item, OSErrFromErrno(errno));
    return err;
}

OSErr SetFull(CatalogItem& item, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo& info)
{
    // A mount point refuses the whole record before any change is made.
    if (AnotherFileSystem(item))
        return permErr;
    // The node first: everything after applies to the node that stays.
    if (whichInfo & kFSCatInfoPermissions) {
        // permissions[2] carries the wanted node type and permissions[3] the device word; a
        // failure here stops every later step.
        if (const OSErr err = MakeNode(item, mode_t(info.permissions[2]), info.permissions[3]))
            return err;
    }
    // Every later step is tried; the first failure is the answer.
    OSErr result = noErr;
    // Records the first error only; later errors are dropped, but their steps still run.
    const auto keep = [&result](OSErr err) {
        if (!result)
            result = err;
    };
    if (whichInfo & kFSCatInfoFinderInfo) {
        FinderInfoBytes bytes;
        std::copy(info.finderInfo, info.finderInfo + 16, bytes.begin());
        std::copy(info.extFinderInfo, info.extFinderInfo + 16, bytes.begin() + 16);
        // May turn the item into a link, after which SetOwnerAndMode sets only its owner, not its
        // mode.
        keep(LockedAware(item, WriteFinderInfo(item, bytes)));
    }
    // Owner before mode before the other attributes (a change of owner drops the
    // capabilities), ACLs after the mode they refine.
    if (whichInfo & kFSCatInfoPermissions) {
        keep(SetOwnerAndMode(item, uid_t(info.permissions[0]), gid_t(info.permissions[1]), mode_t(info.permissions[2])));
        if (info.extendedAttributesRead) {
            // Attributes are written only when GetFull read them successfully into this record.
            keep(LockedAware(item, ExtendedAttributes::WriteOthers(item.AccessPath(), info.extendedAttributes)));
            // Forgotten here directly, since WriteOthers does not go through SetAttribute.
            AttributeNames::Shared().Forget(item.info.st_dev, item.info.st_ino);
        }
    }
    // The times after everything that could change them.
    if (whichInfo & (kFSCatInfoContentMod | kFSCatInfoAccessDate)) {
        const timespec omit{0, UTIME_OMIT};
        // Each requested time keeps its exact nanoseconds while its date field still matches them;
        // an unrequested time uses UTIME_OMIT.
        const timespec access = (whichInfo & kFSCatInfoAccessDate) ? ChosenTime(info.accessDate, info.exactAccessTime) : omit;
        const timespec modification = (whichInfo & kFSCatInfoContentMod)
                                          ? ChosenTime(info.contentModDate, info.exactModificationTime)
                                          : omit;
        keep(LockedAware(item, WriteTimes(item, access, modification)));
    }
    // The lock last of all: it forbids every later change, even to root.
    if ((whichInfo & kFSCatInfoNodeFlags) && (S_ISREG(item.info.st_mode) || S_ISDIR(item.info.st_mode)))
        keep(SetLocked(item, info.nodeFlags & kFSNodeLockedMask));
    return result;
}

} // namespace CatalogRecord
