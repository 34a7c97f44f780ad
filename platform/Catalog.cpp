#include "platform/Catalog.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "platform/AttributeNames.h"
#include "platform/Files.h"
#include "platform/MacNames.h"
#include "platform/PosixError.h"

namespace {

std::string ChildPath(const std::string& folder, const std::string& name)
{
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

bool NeedsListing(const std::string& macName)
{
    return macName.size() > MacNames::kCatalogNameLimit || macName.find('#') != std::string::npos ||
           std::any_of(macName.begin(), macName.end(), [](char c) { return UInt8(c) >= 0x80; });
}

// The path that system calls take into a folder.
std::string FolderAccessPath(const CatalogItem& folder)
{
    return folder.ownFolder ? folder.ownFolder->At("").Path() : folder.AccessPath().Path();
}

} // namespace

ItemAt CatalogItem::SiblingAccessPath(const std::string& sibling) const
{
    // An item without a place (one that cannot be made) gives no path that reaches anything.
    if (path.empty())
        return ItemAt{};
    if (parentFolder)
        return parentFolder->At(sibling);
    return ItemAt{AT_FDCWD, path.substr(0, path.size() - name.size()) + sibling};
}

ItemAt CatalogItem::ChildAccessPath(const std::string& child) const
{
    if (ownFolder)
        return ownFolder->At(child);
    ItemAt folder = AccessPath();
    if (!folder.name.empty())
        folder.name = ChildPath(folder.name, child);
    return folder;
}

bool CatalogItem::Restat()
{
    staleStatus = false;
    if (parentFolder)
        return StatWithBirthAt(parentFolder->Fd(), name, &info, &birth, &immutable) == 0;
    return StatWithBirth(path, IsRoot(), &info, &birth, &immutable) == 0;
}

StCatalogPass::StCatalogPass()
{
    Catalog::Shared().BeginPass();
}

StCatalogPass::~StCatalogPass()
{
    Catalog::Shared().EndPass();
}

std::string Catalog::RootName(const VolumeEntry& volume)
{
    const auto longName = MacNames::LongNameFromDisk(volume.name);
    if (longName && longName->size() <= MacNames::kCatalogNameLimit)
        return *longName;
    return MacNames::ShortCatalogName(longName, volume.name, fsRtDirID);
}

Catalog& Catalog::Shared()
{
    static Catalog catalog;
    return catalog;
}

DirectoryTable* Catalog::Table(const VolumeEntry& volume)
{
    auto& table = mTables[volume.vRefNum];
    if (!table) {
        struct stat info;
        timespec birth;
        if (StatWithBirth(volume.mountPoint, true, &info, &birth) != 0)
            return nullptr;
        table = std::make_unique<DirectoryTable>(volume.mountPoint, info, birth);
    }
    return table.get();
}

OSErr Catalog::Folder(SInt16 vRefNum, SInt32 dirID, CatalogItem* item)
{
    return Folder(vRefNum, dirID, item, true);
}

OSErr Catalog::Folder(SInt16 vRefNum, SInt32 dirID, CatalogItem* item, bool fresh)
{
    // The folder's own check (its device and inode) shows an unmounted volume too;
    // only then is the volume checked, for the error code.
    const VolumeEntry* volume = VolumeList::Shared().Known(vRefNum);
    if (!volume)
        return nsvErr;
    DirectoryTable* table = Table(*volume);
    if (!table)
        return nsvErr;
    const DirectoryTable::Folder* folder = table->Find(dirID);
    if (!folder)
        return dirNFErr;
    CatalogItem result;
    result.volume = volume;
    result.parentID = folder->parentID;
    result.name = folder->name;
    // A held folder needs no check: its items are reached through it.
    const auto held = mHeld.find({vRefNum, dirID});
    if (held != mHeld.end()) {
        result.parentFolder = dirID == fsRtDirID ? nullptr : HeldOf(vRefNum, folder->parentID);
        if (dirID == fsRtDirID || result.parentFolder) {
            result.ownFolder = held->second.folder;
            if (const OSErr err = table->PathTo(dirID, &result.path))
                return err;
            if (!fresh) {
                result.info = held->second.info;
                result.birth = held->second.birth;
                result.immutable = held->second.immutable;
                result.staleStatus = true;
            } else if (StatWithBirthAt(result.ownFolder->Fd(), "", &result.info, &result.birth, &result.immutable) != 0 ||
                       result.info.st_nlink == 0) {
                return dirNFErr;
            }
            *item = std::move(result);
            return noErr;
        }
    }
    if (const OSErr err = table->PathOf(dirID, &result.path, &result.info, &result.birth, &result.immutable))
        return VolumeList::Shared().ByRefNum(vRefNum) ? err : OSErr(nsvErr);
    if (mPasses > 0)
        Hold(dirID, &result);
    *item = std::move(result);
    return noErr;
}

void Catalog::Hold(SInt32 dirID, CatalogItem* folder)
{
    // A held folder is listed, and on kernels without the attribute calls relative to a
    // folder its items' attributes reached, through /proc/self/fd: without /proc (a
    // chroot) nothing is held.
    static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
    if (!procMounted)
        return;
    const ListingCache::Key key{folder->volume->vRefNum, dirID};
    auto held = mHeld.find(key);
    if (held == mHeld.end()) {
        const int fd = open(folder->path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | (folder->IsRoot() ? 0 : O_NOFOLLOW));
        if (fd < 0)
            return;
        Held entry{std::make_shared<const HeldFolder>(fd), {}, {}, false};
        // Held only when it is the folder just checked, not one put in its place since.
        if (StatWithBirthAt(fd, "", &entry.info, &entry.birth, &entry.immutable) != 0 ||
            entry.info.st_dev != folder->info.st_dev || entry.info.st_ino != folder->info.st_ino)
            return;
        if (mHeld.size() >= kHeldCapacity)
            mHeld.clear();
        held = mHeld.emplace(key, std::move(entry)).first;
    }
    folder->ownFolder = held->second.folder;
    if (folder->IsRoot())
        return;
    folder->parentFolder = HeldOf(key.vRefNum, folder->parentID);
    // A parent let go when the table started afresh is held again: without it every
    // item of this folder would be reached by its path, one more status read apiece.
    // Only the parent: a chain a thousand folders deep is not held again at once.
    if (folder->parentFolder || mHoldingParent)
        return;
    mHoldingParent = true;
    CatalogItem parent;
    if (Folder(key.vRefNum, folder->parentID, &parent, false) == noErr)
        folder->parentFolder = HeldOf(key.vRefNum, folder->parentID);
    mHoldingParent = false;
}

std::shared_ptr<const HeldFolder> Catalog::HeldOf(SInt16 vRefNum, SInt32 dirID) const
{
    const auto held = mHeld.find({vRefNum, dirID});
    return held == mHeld.end() ? nullptr : held->second.folder;
}

OSErr Catalog::CurrentStatus(const CatalogItem& folder, struct stat* info)
{
    if (!folder.staleStatus) {
        *info = folder.info;
        return noErr;
    }
    timespec birth;
    if (StatWithBirthAt(folder.ownFolder->Fd(), "", info, &birth) != 0)
        return OSErrFromErrno(errno);
    return info->st_nlink == 0 ? OSErr(dirNFErr) : OSErr(noErr);
}

void Catalog::BeginPass()
{
    ++mPasses;
}

void Catalog::EndPass()
{
    if (--mPasses == 0)
        mHeld.clear();
}

void Catalog::ReleaseVolume(SInt16 vRefNum)
{
    std::erase_if(mHeld, [vRefNum](const auto& held) { return held.first.vRefNum == vRefNum; });
}

OSErr Catalog::Child(const CatalogItem& folder, SInt32 dirID, const std::string& diskName, CatalogItem* item)
{
    if (const OSErr err = Place(folder, dirID, diskName, item))
        return err;
    if (!item->Restat())
        return errno == ENOTDIR ? OSErr(dirNFErr) : OSErrFromErrno(errno);
    if (!HoldsExactName(folder, dirID, diskName))
        return fnfErr;
    if (item->IsFolder())
        Table(*folder.volume)->IDFor(item->info, item->birth, dirID, diskName);
    return noErr;
}

OSErr Catalog::Place(const CatalogItem& folder, SInt32 dirID, const std::string& diskName, CatalogItem* item)
{
    item->volume = folder.volume;
    item->parentID = dirID;
    item->name = diskName;
    item->path.clear();
    item->parentFolder = nullptr;
    item->ownFolder = nullptr;
    if (diskName.empty() || diskName.find('/') != std::string::npos || diskName == "." || diskName == "..")
        return bdNamErr;
    // A mount point inside the volume is an empty folder, and nothing is made in it
    // (without a path, a missing item cannot be created).
    if (folder.info.st_dev != folder.volume->device)
        return fnfErr;
    item->path = ChildPath(folder.path, diskName);
    // Reached through a held folder or not, an item is where its path reaches: one
    // that the kernel refuses by path is beyond reach either way.
    if (item->path.size() >= PATH_MAX)
        return OSErrFromErrno(ENAMETOOLONG);
    item->parentFolder = folder.ownFolder;
    return noErr;
}

// Where names fold, a name reaches the item of another case or form too; only the
// folder's own names say which one is there. A name is one item only when it is.
bool Catalog::HoldsExactName(const CatalogItem& folder, SInt32 dirID, const std::string& diskName)
{
    if (!folder.volume->foldsNames && !folder.volume->foldingFolders)
        return true;
    FolderListing* listing = nullptr;
    if (Listing(folder, dirID, &listing) != noErr)
        return !folder.volume->foldsNames;
    if (!folder.volume->foldsNames && !listing->CaseFolded())
        return true;
    return listing->Find(diskName) != nullptr;
}

OSErr Catalog::Lookup(SInt16 vRefNum, SInt32 dirID, const std::string& macName, CatalogItem* item)
{
    if (dirID == fsRtParID) {
        const VolumeEntry* volume = VolumeList::Shared().ByRefNum(vRefNum);
        if (!volume)
            return nsvErr;
        if (!macName.empty() && macName != RootName(*volume) && MacNames::LongNameFromDisk(volume->name) != macName)
            return fnfErr;
        return Folder(vRefNum, fsRtDirID, item);
    }
    CatalogItem folder;
    if (const OSErr err = Folder(vRefNum, dirID, &folder, macName.empty()))
        return err;
    if (macName.empty()) {
        *item = std::move(folder);
        return noErr;
    }
    // A name with "#" may be another item's short form: the folder's names decide.
    const bool shortForm = macName.find('#') != std::string::npos;
    if (shortForm && FindByMacName(folder, dirID, macName, item) == noErr)
        return noErr;
    // Any other name is exactly the text it stands for, or one of the folder's catalog
    // names: an item whose name is that text in another normal form (written
    // decomposed) is reached by its short form only.
    const auto diskName = MacNames::DiskFromUnicode(MacNames::UnicodeFromMacName(macName));
    OSErr err = diskName ? Child(folder, dirID, *diskName, item) : OSErr(bdNamErr);
    if ((err == fnfErr || err == bdNamErr) && !shortForm && NeedsListing(macName)) {
        CatalogItem found;
        if (FindByMacName(folder, dirID, macName, &found) == noErr) {
            *item = std::move(found);
            return noErr;
        }
    }
    return err;
}

OSErr Catalog::NewItem(SInt16 vRefNum, SInt32 dirID, const std::string& macName, CatalogItem* item)
{
    // A name that may stand for another (a short form, one converted) is looked up.
    if (dirID == fsRtParID || macName.empty() || NeedsListing(macName)) {
        const OSErr err = Lookup(vRefNum, dirID, macName, item);
        return err == noErr ? OSErr(dupFNErr) : err == fnfErr && !item->path.empty() ? OSErr(noErr) : err;
    }
    CatalogItem folder;
    if (const OSErr err = Folder(vRefNum, dirID, &folder, false))
        return err;
    const auto diskName = MacNames::DiskFromUnicode(MacNames::UnicodeFromMacName(macName));
    return diskName ? Place(folder, dirID, *diskName, item) : OSErr(bdNamErr);
}

OSErr Catalog::FindByMacName(const CatalogItem& folder, SInt32 dirID, const std::string& macName, CatalogItem* item)
{
    FolderListing* listing = nullptr;
    if (const OSErr err = Listing(folder, dirID, &listing))
        return err;
    const FolderListing::Entry* entry = listing->FindMacName(macName, NodeIDs(folder, dirID));
    if (!entry)
        return fnfErr;
    return Child(folder, dirID, listing->Name(*entry), item);
}

OSErr Catalog::LookupDisk(SInt16 vRefNum, SInt32 dirID, const std::string& diskName, CatalogItem* item)
{
    CatalogItem folder;
    if (dirID == fsRtParID)
        return diskName.empty() ? Folder(vRefNum, fsRtDirID, item) : OSErr(fnfErr);
    if (const OSErr err = Folder(vRefNum, dirID, &folder, diskName.empty()))
        return err;
    if (diskName.empty()) {
        *item = std::move(folder);
        return noErr;
    }
    return Child(folder, dirID, diskName, item);
}

OSErr Catalog::LookupIndex(SInt16 vRefNum, SInt32 dirID, std::size_t index, CatalogItem* item)
{
    CatalogItem folder;
    if (const OSErr err = Folder(vRefNum, dirID, &folder, false))
        return err;
    // A pass reads a folder's entries in one loop, as a listing taken when the loop
    // began: the folder is checked for changes at the first entry, not at every one.
    // One gone since is still found missing below.
    const ListingCache::Key key{vRefNum, dirID};
    const bool continuing = mPasses > 0 && folder.ownFolder && mLastIndexed == key && index == mLastIndex + 1;
    mLastIndexed = key;
    mLastIndex = index;
    for (int attempt = 0; attempt < 2; ++attempt) {
        FolderListing* listing = continuing && attempt == 0 ? mListings.Cached(key) : nullptr;
        if (!listing) {
            if (const OSErr err = Listing(folder, dirID, &listing))
                return err;
        }
        const FolderListing::Entry* entry = listing->At(index);
        if (!entry)
            return fnfErr;
        const OSErr err = Child(folder, dirID, listing->Name(*entry), item);
        if (err == noErr)
            item->catalogName = listing->CatalogName(*entry, [&] { return NodeIDs(folder, dirID); });
        if (err != fnfErr)
            return err;
        // Gone behind the listing's back within the same instant: read the folder again.
        mListings.Forget({vRefNum, dirID});
    }
    return fnfErr;
}

OSErr Catalog::Listing(const CatalogItem& folder, SInt32 dirID, FolderListing** listing)
{
    struct stat info;
    if (const OSErr err = CurrentStatus(folder, &info))
        return err;
    return mListings.Get({folder.volume->vRefNum, dirID}, FolderAccessPath(folder), info, folder.volume->device, listing);
}

FolderListing::NodeIDFunction Catalog::NodeIDs(const CatalogItem& folder, SInt32 dirID)
{
    const SInt16 vRefNum = folder.volume->vRefNum;
    // A cached listing keeps this function after the pass: it must not keep the folder
    // open (its volume could not be unmounted), and then reaches the folder by its path.
    const std::weak_ptr<const HeldFolder> held = folder.ownFolder;
    const std::string path = folder.path;
    return [this, vRefNum, dirID, held, path](const std::string& name, ino_t inode) -> UInt32 {
        struct stat info;
        timespec birth;
        const auto table = mTables.find(vRefNum);
        const std::shared_ptr<const HeldFolder> open = held.lock();
        const int status = open ? StatWithBirthAt(open->Fd(), name, &info, &birth)
                                : StatWithBirth(ChildPath(path, name), false, &info, &birth);
        if (table == mTables.end() || status != 0)
            return UInt32(inode);
        if (S_ISDIR(info.st_mode))
            return UInt32(table->second->IDFor(info, birth, dirID, name));
        return UInt32(info.st_ino);
    };
}

UInt32 Catalog::NodeID(const CatalogItem& item)
{
    if (item.IsRoot())
        return fsRtDirID;
    if (item.IsFolder())
        return UInt32(Table(*item.volume)->IDFor(item.info, item.birth, item.parentID, item.name));
    return UInt32(item.info.st_ino);
}

std::string Catalog::CatalogName(const CatalogItem& item)
{
    if (item.IsRoot())
        return RootName(*item.volume);
    if (!item.catalogName.empty())
        return item.catalogName;
    if (FolderListing::IsOwnCatalogName(item.name))
        return item.name;
    CatalogItem folder;
    FolderListing* listing = nullptr;
    if (Folder(item.volume->vRefNum, item.parentID, &folder, false) == noErr &&
        Listing(folder, item.parentID, &listing) == noErr) {
        if (const FolderListing::Entry* entry = listing->Find(item.name))
            return listing->CatalogName(*entry, [&] { return NodeIDs(folder, item.parentID); });
    }
    const auto longName = MacNames::LongNameFromDisk(item.name);
    if (longName && longName->size() <= MacNames::kCatalogNameLimit && MacNames::LeadsBackTo(*longName, item.name))
        return *longName;
    std::string shortForm = MacNames::ShortCatalogName(longName, item.name, NodeID(item));
    if (const auto text = MacNames::UnicodeFromDisk(item.name))
        MacNames::RememberMadeName(shortForm, *text);
    return shortForm;
}

UInt32 Catalog::Valence(const CatalogItem& folder)
{
    // Counted without caching the listing: a walk reads every subfolder's count, and
    // caching them all would push its own ancestors' listings out. The count alone is
    // kept, so a folder being filled is not read again for every item.
    if (folder.info.st_dev != folder.volume->device)
        return 0;
    const ListingCache::Key key{folder.volume->vRefNum, SInt32(NodeID(folder))};
    struct stat info;
    if (CurrentStatus(folder, &info) != noErr)
        return 0;
    const FolderListing::Stamp now = FolderListing::StampOf(info);
    if (const auto known = mValences.find(key); known != mValences.end() && known->second.stamp == now)
        return known->second.valence;
    DIR* entries = opendir(FolderAccessPath(folder).c_str());
    if (!entries)
        return 0;
    UInt32 count = 0;
    while (const dirent* entry = readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            ++count;
    }
    closedir(entries);
    if (mValences.size() >= kValenceCapacity)
        mValences.clear();
    mValences[key] = Count{now, count};
    return count;
}

// A change made through the platform in folder `key`: its cached listing and count
// follow it, and take the folder's new state as their own.
void Catalog::Changed(const ListingCache::Key& key, int delta, const std::function<void(FolderListing&)>& edit)
{
    FolderListing* listing = mListings.Cached(key);
    const auto count = mValences.find(key);
    if (!listing && count == mValences.end())
        return;
    if (listing)
        edit(*listing);
    CatalogItem folder;
    const bool found = Folder(key.vRefNum, key.dirID, &folder) == noErr;
    if (listing && found)
        listing->FolderStamp() = FolderListing::StampOf(folder.info);
    if (count != mValences.end() && found)
        count->second = Count{FolderListing::StampOf(folder.info), UInt32(SInt64(count->second.valence) + delta)};
    else if (count != mValences.end())
        mValences.erase(count);
}

void Catalog::Added(const CatalogItem& item)
{
    Changed({item.volume->vRefNum, item.parentID}, 1,
            [&](FolderListing& listing) { listing.Add(item.name, item.info.st_ino); });
    NodeID(item);
}

void Catalog::Removed(const CatalogItem& item)
{
    // Its inode may come back as another item within the same instant.
    AttributeNames::Shared().Forget(item.info.st_dev, item.info.st_ino);
    const SInt16 vRefNum = item.volume->vRefNum;
    Changed({vRefNum, item.parentID}, -1, [&](FolderListing& listing) { listing.Remove(item.name); });
    if (item.IsFolder()) {
        const SInt32 dirID = SInt32(NodeID(item));
        mListings.Forget({vRefNum, dirID});
        mValences.erase({vRefNum, dirID});
        mHeld.erase({vRefNum, dirID});
        Table(*item.volume)->Removed(dirID);
    }
}

void Catalog::Renamed(const CatalogItem& item, const std::string& newName)
{
    Changed({item.volume->vRefNum, item.parentID}, 0,
            [&](FolderListing& listing) { listing.Rename(item.name, newName); });
    if (item.IsFolder())
        Table(*item.volume)->Moved(SInt32(NodeID(item)), item.parentID, newName);
}

void Catalog::Moved(const CatalogItem& item, SInt32 newParentID)
{
    const SInt16 vRefNum = item.volume->vRefNum;
    Changed({vRefNum, item.parentID}, -1, [&](FolderListing& listing) { listing.Remove(item.name); });
    Changed({vRefNum, newParentID}, 1, [&](FolderListing& listing) { listing.Add(item.name, item.info.st_ino); });
    if (item.IsFolder())
        Table(*item.volume)->Moved(SInt32(NodeID(item)), newParentID, item.name);
}

void Catalog::Exchanged(const CatalogItem& first, const CatalogItem& second)
{
    Changed({first.volume->vRefNum, first.parentID}, 0, [&](FolderListing& listing) {
        listing.Remove(second.name);
        listing.Rename(first.name, second.name);
        listing.Add(first.name, second.info.st_ino);
    });
    for (const auto& [item, newName] : {std::pair{&first, &second.name}, std::pair{&second, &first.name}}) {
        if (item->IsFolder())
            Table(*item->volume)->Moved(SInt32(NodeID(*item)), item->parentID, *newName);
    }
}
