// The File Manager's catalog calls over the catalog and the catalog records.

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/AccessWord.h"
#include "platform/CatalogRecord.h"
#include "platform/Files.h"
#include "platform/ForkTable.h"
#include "platform/MacDates.h"
#include "platform/MacNames.h"
#include "platform/PosixError.h"
#include "platform/TrashFolder.h"

namespace {

// Every call here reaches the same catalog, so what one call records with Added, Removed, Renamed
// or Moved is in the table and listings that the next call looks in.
Catalog& TheCatalog()
{
    return Catalog::Shared();
}

// Parameter-block calls report an error twice, in the block's ioResult and as the return value;
// this keeps the two equal.
OSErr Result(OSErr err, OSErr* ioResult)
{
    *ioResult = err;
    return err;
}

// A directory ID of 0 stands for the volume's root: 0 becomes fsRtDirID (2), while 17 stays 17.
SInt32 DirectoryOrRoot(SInt32 dirID)
{
    return dirID == 0 ? SInt32(fsRtDirID) : dirID;
}

// Resolves an FSSpec by its Mac name in its parent folder. On fnfErr the catalog still fills
// `item` with the place the name would have, and Create makes the new item there.
OSErr ItemFromSpec(const FSSpec* spec, CatalogItem* item)
{
    if (!spec)
        return paramErr;
    return TheCatalog().Lookup(spec->vRefNum, DirectoryOrRoot(spec->parID), MacNames::FromPascal(spec->name), item);
}

// An FSRef holds the exact bytes on disk, so it is resolved with LookupDisk, not by Mac name. A
// volume reference of 0 is refused; a zeroed FSRef, such as the parent reference given for a root,
// carries one.
OSErr ItemFromRef(const FSRef* ref, CatalogItem* item)
{
    if (!ref || ref->vRefNum == 0)
        return paramErr;
    return TheCatalog().LookupDisk(ref->vRefNum, ref->parID, std::string(ref->name, ref->nameLength), item);
}

// A null `ref` is skipped, so callers can pass optional outputs straight through. The name is
// copied as raw bytes with its length and no terminator.
void MakeRef(const CatalogItem& item, FSRef* ref)
{
    if (!ref)
        return;
    ref->vRefNum = item.volume->vRefNum;
    ref->parID = item.parentID;
    ref->nameLength = UInt8(item.name.size());
    std::memcpy(ref->name, item.name.data(), item.name.size());
}

// Unlike an FSRef, an FSSpec carries the catalog name (at most 31 bytes), not the bytes on disk;
// Lookup maps it back.
void MakeSpec(const CatalogItem& item, FSSpec* spec)
{
    if (!spec)
        return;
    spec->vRefNum = item.volume->vRefNum;
    spec->parID = item.parentID;
    MacNames::ToPascal(TheCatalog().CatalogName(item), spec->name);
}

// The folder named by a reference, with its directory ID.
OSErr FolderFromRef(const FSRef* ref, CatalogItem* folder, SInt32* dirID)
{
    // A reference to a file gives dirNFErr. A folder's directory ID is its node ID, the number its
    // children are looked up under.
    if (const OSErr err = ItemFromRef(ref, folder))
        return err;
    if (!folder->IsFolder())
        return dirNFErr;
    *dirID = SInt32(TheCatalog().NodeID(*folder));
    return noErr;
}

// Names from the Unicode calls: a null name, an empty one or one longer than kUnicodeNameLimit
// gives bdNamErr. So does a name with no disk form, or one over 255 bytes once converted.
OSErr DiskName(UniCharCount length, const UniChar* name, std::string* diskName)
{
    if (!name || length == 0 || length > MacNames::kUnicodeNameLimit)
        return bdNamErr;
    const auto bytes = MacNames::DiskFromUnicode(std::u16string_view(reinterpret_cast<const char16_t*>(name), length));
    if (!bytes || bytes->size() > 255)
        return bdNamErr;
    *diskName = *bytes;
    return noErr;
}

// A Pascal name goes from Mac text to Unicode to disk bytes, the same disk form the Unicode calls
// use, under the same 255-byte limit. An empty name is not refused here.
OSErr DiskNameFromMac(ConstStr255Param name, std::string* diskName)
{
    const auto bytes = MacNames::DiskFromUnicode(MacNames::UnicodeFromMacName(MacNames::FromPascal(name)));
    if (!bytes || bytes->size() > 255)
        return bdNamErr;
    *diskName = *bytes;
    return noErr;
}

// The item `make` creates where `item` would be; dupFNErr when something is there.
template <typename Make>
OSErr Create(CatalogItem& item, OSErr lookup, Make make)
{
    // `lookup` is the result of resolving the name into `item`. Found means the name is taken, and
    // any error but fnfErr passes through, so `make` runs only where the lookup left `item` on a
    // free name. `make` returns 0, or -1 with errno set, as system calls do.
    if (lookup == noErr)
        return dupFNErr;
    if (lookup != fnfErr)
        return lookup;
    if (make(item.AccessPath()) != 0)
        return OSErrFromErrno(errno);
    // Restat reads the new item's status into `item`, so what Added records and what the caller
    // reads afterwards describe the item just made. A failure here returns an error although the
    // item exists.
    if (!item.Restat())
        return OSErrFromErrno(errno);
    TheCatalog().Added(item);
    return noErr;
}

// A new item gets the rights the umask leaves, or, made privately, exactly its
// owner's (whatever the umask) until the caller writes its owner and mode: nobody
// else can open it before.
constexpr mode_t kPrivateFileMode = S_IRUSR | S_IWUSR;
constexpr mode_t kPrivateFolderMode = S_IRWXU;

// O_EXCL makes the open fail with EEXIST if anything has appeared at the name since the lookup.
// O_NOFOLLOW keeps a link found there from being opened through. The file is closed at once: only
// its existence and mode matter.
int MakeFile(const ItemAt& at, bool privately)
{
    const int fd = openat(at.folder, at.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, privately ? kPrivateFileMode : 0666);
    if (fd < 0)
        return -1;
    // The mode given to openat is cut by the umask, so a private file gets 0600 set again. With
    // umask 0277, openat leaves 0400, and fchmod makes it 0600.
    const int status = privately ? fchmod(fd, kPrivateFileMode) : 0;
    // A failed close counts as a failed make, with errno set by close.
    return close(fd) == 0 ? status : -1;
}

// The same rules hold for a folder. mkdirat fails with EEXIST on a taken name, and fchmodat resets
// a private folder to 0700 after the umask has cut mkdirat's mode.
int MakeFolder(const ItemAt& at, bool privately)
{
    if (mkdirat(at.folder, at.name.c_str(), privately ? kPrivateFolderMode : 0777) != 0)
        return -1;
    return privately ? fchmodat(at.folder, at.name.c_str(), kPrivateFolderMode, 0) : 0;
}

// Create's `make` takes only the place; these adapters make items with the rights the umask
// leaves, for FSpCreate and FSpDirCreate.
int MakeSharedFile(const ItemAt& at)
{
    return MakeFile(at, false);
}

int MakeSharedFolder(const ItemAt& at)
{
    return MakeFolder(at, false);
}

// A volume's root cannot be deleted and gives fBsyErr. A folder is removed with AT_REMOVEDIR,
// which succeeds only on an empty one.
OSErr Delete(const CatalogItem& item)
{
    if (item.IsRoot())
        return fBsyErr;
    const ItemAt at = item.AccessPath();
    const int status = unlinkat(at.folder, at.name.c_str(), item.IsFolder() ? AT_REMOVEDIR : 0);
    if (status != 0)
        return CatalogRecord::LockedAware(item, errno == EEXIST ? OSErr(fBsyErr) : OSErrFromErrno(errno));
    // The catalog forgets the item only after the unlink has succeeded, so a failed delete leaves
    // the table and listings as they were.
    TheCatalog().Removed(item);
    return noErr;
}

// Renames or moves without ever replacing an item that is there.
OSErr Move(const CatalogItem& item, const ItemAt& to)
{
    // Move changes only the disk; its callers record the change in the catalog and in their copy
    // of the item. RENAME_NOREPLACE makes renameat2 fail with EEXIST when the destination exists.
    if (item.IsRoot())
        return paramErr;
    const ItemAt from = item.AccessPath();
    // renameat2 gives EINVAL for moving a folder into itself or into one of its own subfolders,
    // which is reported as badMovErr.
    if (renameat2(from.folder, from.name.c_str(), to.folder, to.name.c_str(), RENAME_NOREPLACE) != 0)
        return CatalogRecord::LockedAware(item, errno == EINVAL ? OSErr(badMovErr) : OSErrFromErrno(errno));
    return noErr;
}

OSErr Rename(CatalogItem& item, const std::string& newName, FSRef* newRef)
{
    if (item.IsRoot())
        return paramErr;
    // Renaming to the same disk name does nothing on disk, but still returns the reference.
    if (newName != item.name) {
        if (const OSErr err = Move(item, item.SiblingAccessPath(newName)))
            return err;
        TheCatalog().Renamed(item, newName);
        // The path's last component is swapped: with path "/v/a/old", name "old" and new name
        // "new", this keeps "/v/a/" and appends "new". The cached catalog name belonged to the old
        // name, so it is cleared.
        item.path = item.path.substr(0, item.path.size() - item.name.size()) + newName;
        item.name = newName;
        item.catalogName.clear();
    }
    MakeRef(item, newRef);
    return noErr;
}

// Puts `item` in the place of `holder`, a sibling, in one step: a rename over a file,
// an exchange of names where either is a folder (rename cannot replace one by the
// other), after which `holder` carries `item`'s old name.
OSErr Replace(CatalogItem& item, CatalogItem& holder, FSRef* newRef, FSRef* replacedRef)
{
    if (item.IsRoot())
        return paramErr;
    const bool exchange = item.IsFolder() || holder.IsFolder();
    const ItemAt from = item.AccessPath();
    const ItemAt to = holder.AccessPath();
    const int status = renameat2(from.folder, from.name.c_str(), to.folder, to.name.c_str(), exchange ? RENAME_EXCHANGE : 0);
    if (status != 0) {
        const int error = errno;
        // A file system that cannot exchange names (a network one) says so in these ways.
        if (exchange && (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP))
            return extFSErr;
        // The error is passed through the lock checks of both items, the holder's outermost.
        return CatalogRecord::LockedAware(holder, CatalogRecord::LockedAware(item, OSErrFromErrno(error)));
    }
    // After an exchange both items still exist under each other's names. Both paths and names
    // swap, and the displaced item's new reference is returned.
    if (exchange) {
        TheCatalog().Exchanged(item, holder);
        std::swap(item.path, holder.path);
        std::swap(item.name, holder.name);
        item.catalogName.clear();
        holder.catalogName.clear();
        MakeRef(holder, replacedRef);
    } else {
        // The overwritten file is gone from disk, so it leaves the catalog before the item takes
        // its name. `replacedRef` is left as the caller set it.
        TheCatalog().Removed(holder);
        TheCatalog().Renamed(item, holder.name);
        item.path = holder.path;
        item.name = holder.name;
        item.catalogName.clear();
    }
    MakeRef(item, newRef);
    return noErr;
}

OSErr MoveInto(CatalogItem& item, const CatalogItem& folder, FSRef* newRef)
{
    if (!folder.IsFolder())
        return dirNFErr;
    // A move to another volume cannot be a rename, so it gives badMovErr.
    if (folder.volume != item.volume)
        return badMovErr;
    const SInt32 folderID = SInt32(TheCatalog().NodeID(folder));
    // A move into the folder that already holds the item changes nothing and only returns the
    // reference.
    if (folderID != item.parentID) {
        // The old path is kept for the trash record, since `item.path` changes below.
        const std::string originalPath = item.path;
        if (const OSErr err = Move(item, folder.ChildAccessPath(item.name)))
            return err;
        TheCatalog().Moved(item, folderID);
        item.parentID = folderID;
        item.path = folder.path + "/" + item.name;
        // Later access to the item goes through the destination's held folder, if the pass holds
        // one, instead of through the old parent.
        item.parentFolder = folder.ownFolder;
        item.catalogName.clear();
        // The item is in the trash either way; a missing record only loses where it came from.
        if (TrashFolder::IsFilesFolder(*item.volume, folder.path))
            TrashFolder::RecordItem(*item.volume, item.name, originalPath);
    }
    MakeRef(item, newRef);
    return noErr;
}

// The caller's rights as one byte of the access word, judged by effective IDs. Root gets read,
// write and execute. Otherwise it is the owner's byte (bits 0–7), the group's (8–15) or others'
// (16–23), checked in that order. Only the effective group is compared.
UInt32 CallerRights(const struct stat& info)
{
    const uid_t user = geteuid();
    if (user == 0)
        return AccessWord::kRead | AccessWord::kWrite | AccessWord::kExecute;
    const UInt32 word = AccessWord::FromMode(info.st_mode);
    if (user == info.st_uid)
        return word & 0xFF;
    if (getegid() == info.st_gid)
        return (word >> 8) & 0xFF;
    return (word >> 16) & 0xFF;
}

} // namespace

OSErr FSMakeFSSpec(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, FSSpec* spec)
{
    if (!spec)
        return paramErr;
    const std::string macName = MacNames::FromPascal(name);
    CatalogItem item;
    // Unlike the other FSSpec calls, a missing item here is not only an error: the caller may want
    // a spec to create it by.
    const OSErr err = TheCatalog().Lookup(vRefNum, DirectoryOrRoot(dirID), macName, &item);
    if (err == noErr) {
        MakeSpec(item, spec);
        return noErr;
    }
    // An item that does not exist yet still gets its FSSpec, to create it by;
    // a name the FSSpec cannot hold is refused rather than cut.
    if (err == fnfErr && item.volume) {
        // A Pascal string's first byte is its length, so the longest name accepted is one byte
        // shorter than `spec->name`.
        if (macName.size() >= sizeof(spec->name))
            return bdNamErr;
        // The spec is built from the requested parent, and fnfErr is still returned, so the caller
        // knows the item is new.
        spec->vRefNum = item.volume->vRefNum;
        spec->parID = DirectoryOrRoot(dirID);
        MacNames::ToPascal(macName, spec->name);
    }
    return err;
}

// A spec for an item that does not exist gives fnfErr and leaves `ref` untouched.
OSErr FSpMakeFSRef(const FSSpec* spec, FSRef* ref)
{
    CatalogItem item;
    if (const OSErr err = ItemFromSpec(spec, &item))
        return err;
    MakeRef(item, ref);
    return noErr;
}

// The text encoding is ignored: names are converted by MacNames alone.
OSErr FSMakeFSRefUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name, TextEncoding,
                         FSRef* newRef)
{
    CatalogItem folder;
    SInt32 dirID = 0;
    std::string diskName;
    if (OSErr err = FolderFromRef(parent, &folder, &dirID); err || (err = DiskName(nameLength, name, &diskName)))
        return err;
    // Exactly this name: the same text in another form is another item.
    CatalogItem item;
    const OSErr err = TheCatalog().LookupDisk(folder.volume->vRefNum, dirID, diskName, &item);
    if (!err)
        MakeRef(item, newRef);
    return err;
}

OSErr FSCompareFSRefs(const FSRef* a, const FSRef* b)
{
    CatalogItem first, second;
    if (OSErr err = ItemFromRef(a, &first); err || (err = ItemFromRef(b, &second)))
        return err;
    // Two references are the same item when they name the same device and inode, so two hard links
    // to one file compare equal. An error resolving either reference is returned first.
    const bool same = first.info.st_dev == second.info.st_dev && first.info.st_ino == second.info.st_ino;
    return same ? OSErr(noErr) : OSErr(errFSRefsDifferent);
}

OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize)
{
    CatalogItem item;
    if (const OSErr err = ItemFromRef(ref, &item))
        return err;
    // The path is copied with its terminating NUL, so "/v/a" (4 bytes) needs a maxPathSize of at
    // least 5. A smaller buffer gets paramErr and is left untouched.
    if (!path || item.path.size() + 1 > maxPathSize)
        return paramErr;
    std::memcpy(path, item.path.c_str(), item.path.size() + 1);
    return noErr;
}

OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory)
{
    if (!path)
        return paramErr;
    const std::filesystem::path given(reinterpret_cast<const char*>(path));
    std::error_code error;
    // Links on the way are followed, the last component is not.
    const std::filesystem::path folder = std::filesystem::canonical(given.parent_path().empty() ? "." : given.parent_path(), error);
    if (error)
        return fnfErr;
    const std::string leaf = given.filename().string();
    // An empty or "." leaf names the canonical folder itself, as in "/v/a/". A ".." names that
    // folder's parent, taken after canonical has resolved the links above it.
    std::filesystem::path full = leaf.empty() || leaf == "." ? folder : folder / leaf;
    if (leaf == "..")
        full = folder.parent_path();
    // A mount point belongs to the volume mounted there, a link to its folder's.
    struct stat leafInfo;
    const bool link = lstat(full.c_str(), &leafInfo) == 0 && S_ISLNK(leafInfo.st_mode);
    // For a link, the volume comes from its folder, so the link is never resolved into what it
    // points at.
    const VolumeEntry* volume = VolumeList::Shared().ByPath(link ? folder.string() : full.string());
    if (!volume)
        return link ? OSErr(nsvErr) : OSErr(fnfErr);
    // With mount point "/mnt/v" and full path "/mnt/v/a/b", this gives "a/b", walked from the root
    // as "a" then "b". A full path equal to the mount point gives ".", which is skipped, leaving
    // the root.
    const std::filesystem::path relative = full.lexically_relative(volume->mountPoint);
    CatalogItem item;
    OSErr err = TheCatalog().Folder(volume->vRefNum, fsRtDirID, &item);
    // Once a lookup fails, the remaining components are skipped and that error is returned. A ".."
    // component, or a component under a file, gives fnfErr.
    for (const auto& component : relative) {
        if (err || component == ".")
            continue;
        if (component == ".." || !item.IsFolder())
            return fnfErr;
        const SInt32 dirID = SInt32(TheCatalog().NodeID(item));
        CatalogItem child;
        err = TheCatalog().LookupDisk(volume->vRefNum, dirID, component.string(), &child);
        item = std::move(child);
    }
    if (err)
        return err;
    MakeRef(item, ref);
    if (isDirectory)
        *isDirectory = item.IsFolder();
    return noErr;
}

OSErr PBGetCatInfoSync(CInfoPBRec* pb)
{
    if (!pb)
        return paramErr;
    HFileInfo& param = pb->hFileInfo;
    CatalogItem item;
    OSErr err;
    // The index picks the lookup. A positive index reads that entry of folder ioDirID. A negative
    // one reads the folder ioDirID itself, ignoring the name. Zero looks up ioNamePtr in that
    // folder.
    if (param.ioFDirIndex > 0)
        err = TheCatalog().LookupIndex(param.ioVRefNum, DirectoryOrRoot(param.ioDirID), std::size_t(param.ioFDirIndex), &item);
    else if (param.ioFDirIndex < 0)
        err = TheCatalog().Folder(param.ioVRefNum, DirectoryOrRoot(param.ioDirID), &item);
    else
        err = TheCatalog().Lookup(param.ioVRefNum, DirectoryOrRoot(param.ioDirID), MacNames::FromPascal(param.ioNamePtr), &item);
    if (!err)
        err = CatalogRecord::GetClassic(item, pb);
    // An entry that is there but cannot be read (a path longer than the kernel takes)
    // still gives its name, so the caller can name the failure and go on to the next.
    const bool named = !err || (param.ioFDirIndex > 0 && err != fnfErr && !item.name.empty());
    // The name is written back only when the item was chosen by index or ID. With index 0,
    // ioNamePtr was the input and stays as given.
    if (named && param.ioFDirIndex != 0 && param.ioNamePtr)
        MacNames::ToPascal(TheCatalog().CatalogName(item), param.ioNamePtr);
    return Result(err, &param.ioResult);
}

OSErr PBSetCatInfoSync(CInfoPBRec* pb)
{
    if (!pb)
        return paramErr;
    HFileInfo& param = pb->hFileInfo;
    CatalogItem item;
    // Always resolved by name, whatever ioFDirIndex holds.
    OSErr err = TheCatalog().Lookup(param.ioVRefNum, DirectoryOrRoot(param.ioDirID), MacNames::FromPascal(param.ioNamePtr), &item);
    if (!err)
        err = CatalogRecord::SetClassic(item, *pb);
    return Result(err, &param.ioResult);
}

static void ReturnUnicodeName(const CatalogItem& item, HFSUniStr255* outName)
{
    if (!outName)
        return;
    // A root shows the volume's name, since its own name on disk is empty. A name with no Unicode
    // form comes back with length 0.
    const auto unicode = MacNames::UnicodeFromDisk(item.IsRoot() ? item.volume->name : item.name);
    outName->length = unicode ? UInt16(unicode->size()) : 0;
    if (unicode)
        std::copy(unicode->begin(), unicode->end(), outName->unicode);
}

static OSErr GetCatalogInfo(const CatalogItem& item, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info,
                            HFSUniStr255* outName, FSSpec* spec, FSRef* parentRef)
{
    // The information is read first; if that fails, the call returns before any name, spec or
    // parent reference is written.
    if (info) {
        if (const OSErr err = CatalogRecord::GetFull(item, whichInfo, info))
            return err;
    }
    ReturnUnicodeName(item, outName);
    MakeSpec(item, spec);
    if (parentRef) {
        CatalogItem parent;
        // A root has no parent folder, so its parent reference is zeroed; ItemFromRef refuses that
        // with paramErr.
        if (item.IsRoot()) {
            *parentRef = FSRef{};
        } else if (const OSErr err = TheCatalog().Folder(item.volume->vRefNum, item.parentID, &parent)) {
            return err;
        } else {
            MakeRef(parent, parentRef);
        }
    }
    return noErr;
}

OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info, HFSUniStr255* outName,
                       FSSpec* spec, FSRef* parentRef)
{
    CatalogItem item;
    if (const OSErr err = ItemFromRef(ref, &item))
        return err;
    return GetCatalogInfo(item, whichInfo, info, outName, spec, parentRef);
}

OSErr FSGetCatalogInfo(const FSSpec* spec, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* info, HFSUniStr255* outName)
{
    CatalogItem item;
    if (const OSErr err = ItemFromSpec(spec, &item))
        return err;
    // The FSSpec form returns no spec or parent reference.
    return GetCatalogInfo(item, whichInfo, info, outName, nullptr, nullptr);
}

OSErr FSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info)
{
    CatalogItem item;
    // A null `info` is refused before the item is looked up.
    if (!info)
        return paramErr;
    if (const OSErr err = ItemFromRef(ref, &item))
        return err;
    return CatalogRecord::SetFull(item, whichInfo, *info);
}

OSErr FSSetCatalogInfo(const FSSpec* spec, FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info)
{
    CatalogItem item;
    if (!info)
        return paramErr;
    if (const OSErr err = ItemFromSpec(spec, &item))
        return err;
    return CatalogRecord::SetFull(item, whichInfo, *info);
}

OSErr PBHGetDirAccessSync(HParamBlockRec* pb)
{
    AccessParam& param = pb->accessParam;
    CatalogItem item;
    OSErr err = TheCatalog().Lookup(param.ioVRefNum, DirectoryOrRoot(param.ioDirID), MacNames::FromPascal(param.ioNamePtr), &item);
    if (!err) {
        param.ioACOwnerID = SInt32(item.info.st_uid);
        param.ioACGroupID = SInt32(item.info.st_gid);
        // The access word taken from the mode fills the low three bytes, and the caller's rights
        // fill the top byte. For the owner, the owner's byte is repeated at bits 24–31.
        param.ioACAccess = SInt32(AccessWord::FromMode(item.info.st_mode) | (CallerRights(item.info) << 24));
    }
    return Result(err, &param.ioResult);
}

OSErr PBHSetDirAccessSync(HParamBlockRec* pb)
{
    AccessParam& param = pb->accessParam;
    CatalogItem item;
    OSErr err = TheCatalog().Lookup(param.ioVRefNum, DirectoryOrRoot(param.ioDirID), MacNames::FromPascal(param.ioNamePtr), &item);
    if (!err) {
        // The word replaces the nine permission bits; set-uid, set-gid and sticky stay.
        const mode_t mode = (item.info.st_mode & 07000) | AccessWord::ToMode(UInt32(param.ioACAccess));
        // The owner and group also come from the block, so a caller changing only the rights must
        // pass the current IDs back.
        err = CatalogRecord::SetOwnerAndMode(item, uid_t(param.ioACOwnerID), gid_t(param.ioACGroupID), mode);
    }
    return Result(err, &param.ioResult);
}

OSErr PBHMapIDSync(HParamBlockRec* pb)
{
    ObjParam& param = pb->objParam;
    const char* name = nullptr;
    // Type 1 maps a user ID to its name and type 2 a group ID; any other type gives paramErr.
    // getpwuid and getgrgid return their own storage, which is copied at once. An unknown ID gives
    // fnfErr.
    if (param.ioObjType == 1) {
        if (const passwd* user = getpwuid(uid_t(param.ioObjID)))
            name = user->pw_name;
    } else if (param.ioObjType == 2) {
        if (const group* entry = getgrgid(gid_t(param.ioObjID)))
            name = entry->gr_name;
    } else {
        return Result(paramErr, &param.ioResult);
    }
    if (name && param.ioObjNamePtr)
        MacNames::ToPascal(name, param.ioObjNamePtr);
    return Result(name ? OSErr(noErr) : OSErr(fnfErr), &param.ioResult);
}

OSErr PBHMapNameSync(HParamBlockRec* pb)
{
    ObjParam& param = pb->objParam;
    const std::string name = MacNames::FromPascal(param.ioObjNamePtr);
    bool found = false;
    // The reverse mapping: type 3 maps a user name to its ID and type 4 a group name. ioObjID is
    // left unchanged when nothing is found.
    if (param.ioObjType == 3) {
        if (const passwd* user = getpwnam(name.c_str())) {
            param.ioObjID = SInt32(user->pw_uid);
            found = true;
        }
    } else if (param.ioObjType == 4) {
        if (const group* entry = getgrnam(name.c_str())) {
            param.ioObjID = SInt32(entry->gr_gid);
            found = true;
        }
    } else {
        return Result(paramErr, &param.ioResult);
    }
    return Result(found ? OSErr(noErr) : OSErr(fnfErr), &param.ioResult);
}

OSErr FSpSetFLock(const FSSpec* spec)
{
    CatalogItem item;
    const OSErr err = ItemFromSpec(spec, &item);
    // Errors from resolving the spec come back unchanged; locking is done only on a resolved item.
    return err ? err : CatalogRecord::SetLocked(item, true);
}

OSErr FSpRstFLock(const FSSpec* spec)
{
    CatalogItem item;
    const OSErr err = ItemFromSpec(spec, &item);
    return err ? err : CatalogRecord::SetLocked(item, false);
}

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, SInt16)
{
    CatalogItem item;
    OSErr err = Create(item, ItemFromSpec(spec, &item), MakeSharedFile);
    // Finder info is written only when a type or creator is given. The script code is ignored.
    if (!err && (creator || fileType)) {
        CInfoPBRec pb{};
        pb.hFileInfo.ioFlFndrInfo.fdType = fileType;
        pb.hFileInfo.ioFlFndrInfo.fdCreator = creator;
        // The zeroed record gets the new file's own modification time instead of zero.
        pb.hFileInfo.ioFlMdDat = MacDates::LocalSecondsFromTime(item.info.st_mtim.tv_sec);
        err = CatalogRecord::SetClassic(item, pb);
    }
    return err;
}

OSErr FSpCreatePrivateFile(const FSSpec* spec, SInt16* dataForkRefNum)
{
    if (!spec || !dataForkRefNum)
        return paramErr;
    CatalogItem item;
    // NewItem only places the name. The O_EXCL open below finds out whether it is free, failing
    // with EEXIST if not.
    if (const OSErr err = TheCatalog().NewItem(spec->vRefNum, DirectoryOrRoot(spec->parID), MacNames::FromPascal(spec->name), &item))
        return err;
    const ItemAt at = item.AccessPath();
    const int fd = openat(at.folder, at.name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0)
        return OSErrFromErrno(errno);
    // The umask may have taken the owner's own rights, which writing attributes needs:
    // given back only then.
    bool made = StatWithBirthAt(fd, "", &item.info, &item.birth, &item.immutable) == 0;
    if (made && (item.info.st_mode & kPrivateFileMode) != kPrivateFileMode) {
        made = fchmod(fd, kPrivateFileMode) == 0;
        // After fchmod, st_mode is set by hand rather than read again.
        item.info.st_mode = S_IFREG | kPrivateFileMode;
    }
    // When the status read or fchmod fails, the descriptor is closed and the new file removed,
    // returning the first error.
    if (!made) {
        const int error = errno;
        close(fd);
        unlinkat(at.folder, at.name.c_str(), 0);
        return OSErrFromErrno(error);
    }
    // A file nobody can write through is not left behind.
    if (const OSErr err = ForkTable::Shared().Adopt(item, fd, dataForkRefNum)) {
        unlinkat(at.folder, at.name.c_str(), 0);
        return err;
    }
    // The item enters the catalog only once its fork is open.
    TheCatalog().Added(item);
    return noErr;
}

OSErr FSpDirCreate(const FSSpec* spec, SInt16, SInt32* createdDirID)
{
    CatalogItem item;
    const OSErr err = Create(item, ItemFromSpec(spec, &item), MakeSharedFolder);
    if (!err && createdDirID)
        *createdDirID = SInt32(TheCatalog().NodeID(item));
    return err;
}

OSErr DirCreate(SInt16 vRefNum, SInt32 parentDirID, ConstStr255Param name, SInt32* createdDirID)
{
    FSSpec spec{};
    const OSErr err = FSMakeFSSpec(vRefNum, parentDirID, name, &spec);
    // FSMakeFSSpec gives fnfErr with a filled spec for a free name. A taken name (noErr there)
    // becomes dupFNErr, and other errors pass through.
    if (err != fnfErr)
        return err == noErr ? OSErr(dupFNErr) : err;
    return FSpDirCreate(&spec, 0, createdDirID);
}

// Given the permissions, the item is made privately before they are written.
static OSErr CreateUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                           FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info, int (*make)(const ItemAt&, bool),
                           CatalogItem* item)
{
    CatalogItem folder;
    SInt32 dirID = 0;
    std::string diskName;
    if (OSErr err = FolderFromRef(parent, &folder, &dirID); err || (err = DiskName(nameLength, name, &diskName)))
        return err;
    // The item is made private only when permissions will be written, so nobody else can open it
    // in between.
    const bool privately = info && (whichInfo & kFSCatInfoPermissions);
    OSErr err = Create(*item, TheCatalog().LookupDisk(folder.volume->vRefNum, dirID, diskName, item),
                       [&](const ItemAt& at) { return make(at, privately); });
    // Written after Create, so a failure here returns an error while the item is already on disk.
    if (!err && info && whichInfo)
        err = CatalogRecord::SetFull(*item, whichInfo, *info);
    return err;
}

OSErr FSCreateFileUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info, FSRef* newRef, FSSpec* newSpec)
{
    CatalogItem item;
    const OSErr err = CreateUnicode(parent, nameLength, name, whichInfo, info, MakeFile, &item);
    // The outputs are filled whenever `item` names something that exists now. That covers a new
    // item whose information could not be written, and also dupFNErr, where they name the item
    // already there. An item that was not made fails Restat and fills nothing.
    if ((newRef || newSpec) && item.volume && !item.name.empty() && item.Restat()) {
        MakeRef(item, newRef);
        MakeSpec(item, newSpec);
    }
    return err;
}

OSErr FSCreateDirectoryUnicode(const FSRef* parent, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* info, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID)
{
    CatalogItem item;
    const OSErr err = CreateUnicode(parent, nameLength, name, whichInfo, info, MakeFolder, &item);
    if ((newRef || newSpec || newDirID) && item.volume && !item.name.empty() && item.Restat()) {
        MakeRef(item, newRef);
        MakeSpec(item, newSpec);
        // A directory ID is returned only for a folder, since the item found on dupFNErr can be a
        // file.
        if (newDirID && item.IsFolder())
            *newDirID = TheCatalog().NodeID(item);
    }
    return err;
}

OSErr FSpDelete(const FSSpec* spec)
{
    CatalogItem item;
    const OSErr err = ItemFromSpec(spec, &item);
    return err ? err : Delete(item);
}

OSErr FSpMakeHardLink(const FSSpec* existing, const FSSpec* link)
{
    CatalogItem file;
    if (const OSErr err = ItemFromSpec(existing, &file))
        return err;
    // Hard links are made only to files. The volume check compares the two specs' vRefNum values
    // as given.
    if (file.IsFolder())
        return notAFileErr;
    if (link->vRefNum != existing->vRefNum)
        return badMovErr;
    CatalogItem item;
    // linkat without AT_SYMLINK_FOLLOW: a symbolic link gets a name of its own, not its target.
    return Create(item, ItemFromSpec(link, &item),
                  [&](const ItemAt& at) {
                      const ItemAt from = file.AccessPath();
                      // Create makes the link at `item`'s place, so a taken name gives dupFNErr
                      // and the new name is added to the catalog.
                      return linkat(from.folder, from.name.c_str(), at.folder, at.name.c_str(), 0);
                  });
}

OSErr FSDeleteObject(const FSRef* ref)
{
    CatalogItem item;
    const OSErr err = ItemFromRef(ref, &item);
    return err ? err : Delete(item);
}

OSErr FSpRename(const FSSpec* spec, ConstStr255Param newName)
{
    CatalogItem item;
    std::string diskName;
    if (OSErr err = ItemFromSpec(spec, &item); err || (err = DiskNameFromMac(newName, &diskName)))
        return err;
    // A Pascal new name is converted by DiskNameFromMac; no FSRef is returned.
    return Rename(item, diskName, nullptr);
}

OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name, TextEncoding, FSRef* newRef)
{
    CatalogItem item;
    std::string diskName;
    if (OSErr err = ItemFromRef(ref, &item); err || (err = DiskName(nameLength, name, &diskName)))
        return err;
    return Rename(item, diskName, newRef);
}

OSErr FSRenameUnicodeReplacing(const FSRef* ref, UniCharCount nameLength, const UniChar* name, FSRef* newRef,
                               FSRef* replacedRef)
{
    CatalogItem item;
    std::string diskName;
    if (OSErr err = ItemFromRef(ref, &item); err || (err = DiskName(nameLength, name, &diskName)))
        return err;
    if (replacedRef)
        *replacedRef = FSRef{};
    // For example, "notes" renamed to ".notes" is newly invisible, while ".a" renamed to ".b" is
    // not.
    const bool newlyInvisible = diskName.starts_with('.') && !item.name.starts_with('.');
    CatalogItem holder;
    const OSErr lookup = TheCatalog().LookupDisk(item.volume->vRefNum, item.parentID, diskName, &holder);
    OSErr err = lookup;
    // fnfErr means a free name and a plain rename. A holder with the item's own name is the item
    // itself, and Rename does nothing. Any other holder is replaced. Other lookup errors are
    // returned as they came.
    if (lookup == fnfErr || (lookup == noErr && holder.name == item.name))
        err = Rename(item, diskName, newRef);
    else if (lookup == noErr)
        err = Replace(item, holder, newRef, replacedRef);
    // What the old name did not imply but the new one does need not stay stored; the
    // item is in place either way, and a leftover only repeats what its name says.
    // Only a leading "." implies more by a name.
    if (!err && newlyInvisible && item.Restat())
        CatalogRecord::DropImpliedFinderInfo(item);
    return err;
}

OSErr FSpCatMove(const FSSpec* source, const FSSpec* destinationFolder)
{
    CatalogItem item, folder;
    if (OSErr err = ItemFromSpec(source, &item); err || (err = ItemFromSpec(destinationFolder, &folder)))
        return err;
    // The destination is resolved as an item; it must be a folder on the item's volume.
    return MoveInto(item, folder, nullptr);
}

OSErr FSMoveObject(const FSRef* ref, const FSRef* destinationFolder, FSRef* newRef)
{
    CatalogItem item, folder;
    if (OSErr err = ItemFromRef(ref, &item); err || (err = ItemFromRef(destinationFolder, &folder)))
        return err;
    return MoveInto(item, folder, newRef);
}

// The bulk iterator walks a folder by index, like the indexed catalog reads.
struct OpaqueFSIterator {
    SInt16 vRefNum;
    SInt32 dirID;
    // The 1-based index of the next entry to read, counted as LookupIndex counts.
    std::size_t next;
};

OSErr FSOpenIterator(const FSRef* container, UInt32 iteratorFlags, FSIterator* iterator)
{
    // Only flat iteration is supported; any other flag gives paramErr.
    if (!iterator || iteratorFlags != kFSIterateFlat)
        return paramErr;
    CatalogItem folder;
    SInt32 dirID = 0;
    if (const OSErr err = FolderFromRef(container, &folder, &dirID))
        return err;
    *iterator = new OpaqueFSIterator{folder.volume->vRefNum, dirID, 1};
    return noErr;
}

OSErr FSCloseIterator(FSIterator iterator)
{
    delete iterator;
    return noErr;
}

OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names)
{
    if (!iterator || !actualObjects)
        return paramErr;
    // containerChanged is always false: each call reads by index afresh, so changes to the folder
    // are not detected.
    if (containerChanged)
        *containerChanged = false;
    *actualObjects = 0;
    // Entries fill the arrays from index 0 up to maximumObjects, and each output array is
    // optional.
    while (*actualObjects < maximumObjects) {
        CatalogItem item;
        OSErr err = TheCatalog().LookupIndex(iterator->vRefNum, iterator->dirID, iterator->next, &item);
        // Past the end, a batch with entries gives noErr and an empty one errFSNoMoreItems. With 3
        // entries and a maximum of 2, the calls return 2, then 1, then 0 with errFSNoMoreItems.
        if (err == fnfErr)
            return *actualObjects ? OSErr(noErr) : OSErr(errFSNoMoreItems);
        const std::size_t at = *actualObjects;
        if (!err && catalogInfos)
            err = CatalogRecord::GetFull(item, whichInfo, &catalogInfos[at]);
        // On a failing entry the error is returned, with actualObjects counting the entries
        // already filled. `next` stays on the failing entry, so the next call reads it again.
        if (err)
            return err;
        MakeRef(item, refs ? &refs[at] : nullptr);
        MakeSpec(item, specs ? &specs[at] : nullptr);
        ReturnUnicodeName(item, names ? &names[at] : nullptr);
        ++iterator->next;
        ++*actualObjects;
    }
    return noErr;
}
