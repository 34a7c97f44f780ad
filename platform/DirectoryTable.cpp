/*
 * Maps folder IDs to the folders of one volume by remembering each folder's parent ID, name,
 * device, inode and birth time, and rebuilds paths from those links. IDFor hands out or reuses an
 * ID when a folder is found, Moved and Removed keep the table current, and PathOf turns an ID back
 * into a path and checks with statx that the same folder is still there. Birth times tell a reused
 * inode from the folder first seen; a zero birth means unknown and matches any. The root keeps
 * fsRtDirID and is never moved or removed.
 */
#include "platform/DirectoryTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <vector>

#include "platform/Files.h"

namespace {

// Deeper than any real hierarchy; a cycle in a corrupt table ends here.
constexpr int kMaxDepth = 4096;

// Zero in both fields means statx gave no birth time; then only device and inode decide identity.
bool SameBirth(const timespec& a, const timespec& b)
{
    const bool unknown = (a.tv_sec == 0 && a.tv_nsec == 0) || (b.tv_sec == 0 && b.tv_nsec == 0);
    return unknown || (a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec);
}

} // namespace

namespace {

int StatxWithBirth(int folder, const char* path, int flags, struct stat* info, timespec* birth, bool* immutable)
{
    struct statx status;
    // STATX_BTIME is asked for but may not be supplied; stx_mask tells.
    if (statx(folder, path, flags, STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
        return -1;
    *info = {};
    info->st_dev = makedev(status.stx_dev_major, status.stx_dev_minor);
    info->st_ino = status.stx_ino;
    info->st_mode = status.stx_mode;
    info->st_nlink = status.stx_nlink;
    info->st_uid = status.stx_uid;
    info->st_gid = status.stx_gid;
    info->st_rdev = makedev(status.stx_rdev_major, status.stx_rdev_minor);
    info->st_size = off_t(status.stx_size);
    info->st_blksize = blksize_t(status.stx_blksize);
    info->st_blocks = blkcnt_t(status.stx_blocks);
    info->st_atim = timespec{status.stx_atime.tv_sec, status.stx_atime.tv_nsec};
    info->st_mtim = timespec{status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec};
    info->st_ctim = timespec{status.stx_ctime.tv_sec, status.stx_ctime.tv_nsec};
    *birth = (status.stx_mask & STATX_BTIME) ? timespec{status.stx_btime.tv_sec, status.stx_btime.tv_nsec} : timespec{};
    if (immutable)
        *immutable = (status.stx_attributes_mask & STATX_ATTR_IMMUTABLE) && (status.stx_attributes & STATX_ATTR_IMMUTABLE);
    return 0;
}

} // namespace

int StatWithBirth(const std::string& path, bool follow, struct stat* info, timespec* birth, bool* immutable)
{
    return StatxWithBirth(AT_FDCWD, path.c_str(), follow ? 0 : AT_SYMLINK_NOFOLLOW, info, birth, immutable);
}

int StatWithBirthAt(int folder, const std::string& name, struct stat* info, timespec* birth, bool* immutable)
{
    // An empty name stats the folder descriptor itself.
    const int flags = AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0);
    return StatxWithBirth(folder, name.c_str(), flags, info, birth, immutable);
}

DirectoryTable::DirectoryTable(std::string rootPath, const struct stat& root, const timespec& birth)
    : mRootPath(std::move(rootPath))
{
    // The root's parent is fsRtParID and its name empty; its inode is mapped so that finding the
    // root returns fsRtDirID.
    mFolders[fsRtDirID] = Folder{fsRtParID, "", root.st_dev, root.st_ino, birth};
    mByInode[{root.st_dev, root.st_ino}] = fsRtDirID;
}

SInt32 DirectoryTable::IDFor(const struct stat& info, const timespec& birth, SInt32 parentID, const std::string& name)
{
    const auto known = mByInode.find({info.st_dev, info.st_ino});
    if (known != mByInode.end()) {
        Folder& folder = mFolders[known->second];
        // The root keeps its ID and is never renamed or given a new parent here.
        if (known->second == fsRtDirID)
            return fsRtDirID;
        // A matching birth means the same folder, perhaps renamed or moved, so its links are
        // refreshed.
        if (SameBirth(folder.birth, birth)) {
            folder.parentID = parentID;
            folder.name = name;
            return known->second;
        }
        // Another folder now has this inode, so the old entry is dropped before a new ID is
        // issued.
        Removed(known->second);
    }
    // IDs only grow, so an ID is not handed out twice by this table.
    const SInt32 dirID = mNextID++;
    mFolders[dirID] = Folder{parentID, name, info.st_dev, info.st_ino, birth};
    mByInode[{info.st_dev, info.st_ino}] = dirID;
    return dirID;
}

const DirectoryTable::Folder* DirectoryTable::Find(SInt32 dirID) const
{
    const auto it = mFolders.find(dirID);
    return it == mFolders.end() ? nullptr : &it->second;
}

OSErr DirectoryTable::PathTo(SInt32 dirID, std::string* path) const
{
    // Asked for at every step of every item: measured first, then written from its
    // end, in one allocation.
    const std::size_t rootLength = mRootPath.size() - (mRootPath.back() == '/' ? 1 : 0);
    std::size_t length = rootLength;
    std::size_t depth = 0;
    // The first pass adds one slash plus the name for each step; a missing ID or a chain deeper
    // than kMaxDepth gives dirNFErr.
    for (SInt32 id = dirID; id != fsRtDirID; ++depth) {
        const Folder* step = Find(id);
        if (!step || depth > kMaxDepth)
            return dirNFErr;
        length += 1 + step->name.size();
        id = step->parentID;
    }
    if (depth == 0) {
        *path = mRootPath;
        return noErr;
    }
    // Filled with slashes so only names need writing: root "/vol/" and folder "a" under it give
    // length 6 and "/vol//", then "a" at offset 5 yields "/vol/a".
    std::string result(length, '/');
    result.replace(0, rootLength, mRootPath, 0, rootLength);
    std::size_t end = length;
    // The second pass writes names from right to left; Find finds each ID, as the first pass
    // already visited the same ones.
    for (SInt32 id = dirID; id != fsRtDirID;) {
        const Folder* step = Find(id);
        end -= step->name.size();
        result.replace(end, step->name.size(), step->name);
        --end;
        id = step->parentID;
    }
    *path = std::move(result);
    return noErr;
}

OSErr DirectoryTable::PathOf(SInt32 dirID, std::string* path, struct stat* info, timespec* birth, bool* immutable) const
{
    // A path is returned only after statx confirms that a folder with the recorded device, inode
    // and birth is there, so a stale entry gives dirNFErr.
    const Folder* folder = Find(dirID);
    std::string result;
    if (!folder || PathTo(dirID, &result) != noErr)
        return dirNFErr;
    // The root is its mount point, followed; below it nothing is followed.
    if (StatWithBirth(result, dirID == fsRtDirID, info, birth, immutable) != 0 || !S_ISDIR(info->st_mode) ||
        info->st_dev != folder->device || info->st_ino != folder->inode || !SameBirth(*birth, folder->birth))
        return dirNFErr;
    *path = std::move(result);
    return noErr;
}

void DirectoryTable::Moved(SInt32 dirID, SInt32 newParentID, const std::string& newName)
{
    const auto it = mFolders.find(dirID);
    // The root is never moved; unknown IDs are ignored.
    if (it != mFolders.end() && dirID != fsRtDirID) {
        it->second.parentID = newParentID;
        it->second.name = newName;
    }
}

void DirectoryTable::Removed(SInt32 dirID)
{
    const auto it = mFolders.find(dirID);
    if (it == mFolders.end() || dirID == fsRtDirID)
        return;
    // Both maps drop the entry, so the inode can receive a new ID later.
    mByInode.erase({it->second.device, it->second.inode});
    mFolders.erase(it);
}
