#pragma once
// The catalog of the mounted volumes: turns (volume, directory ID, name) into the
// item on disk and back, through each volume's directory table and the cached
// folder listings, and keeps both current for the changes made through the platform.
// A volume's catalog never crosses into another mounted file system: a mount point
// inside it is an empty folder.

#include <sys/stat.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/DirectoryTable.h"
#include "platform/Files.h"
#include "platform/HeldFolder.h"
#include "platform/ListingCache.h"
#include "platform/VolumeList.h"

// One item found in the catalog.
struct CatalogItem {
    const VolumeEntry* volume = nullptr;
    SInt32 parentID = 0; // fsRtParID for a volume's root
    std::string name;    // bytes on disk; empty for a volume's root
    std::string path;
    struct stat info {};
    timespec birth{};
    bool immutable = false; // the lock, read with the status
    std::string catalogName; // when the lookup already knew it
    // During a pass: the open folder the item was reached through, and a folder's own.
    std::shared_ptr<const HeldFolder> parentFolder;
    std::shared_ptr<const HeldFolder> ownFolder;
    bool staleStatus = false; // a held folder's status from when it was opened
    int openFile = -1;        // the file open, when its information goes through it

    bool IsRoot() const { return parentID == fsRtParID; }
    bool IsFolder() const { return S_ISDIR(info.st_mode); }
    // How system calls reach the item: by its name in the folder it was reached by
    // during a pass, else by its path; an open file by its descriptor alone. `path` is
    // what the item is shown by.
    ItemAt AccessPath() const { return openFile >= 0 ? ItemAt{openFile, ""} : SiblingAccessPath(name); }
    // The same for another name in the item's folder.
    ItemAt SiblingAccessPath(const std::string& sibling) const;
    // The same for an item inside this folder.
    ItemAt ChildAccessPath(const std::string& child) const;
    // Reads the item's status afresh (a root's mount point followed, nothing else).
    bool Restat();
};

// A pass over the catalog (a run of the engine): while one lasts, the folders looked
// up are held open, each checked once on opening instead of at every lookup, and their
// items are reached through them. A folder moved behind the pass's back is followed,
// never confused with another in its place. Held folders keep their volume busy: the
// pass ends before a volume is to be unmounted.
class StCatalogPass {
public:
    StCatalogPass();
    ~StCatalogPass();
    StCatalogPass(const StCatalogPass&) = delete;
    StCatalogPass& operator=(const StCatalogPass&) = delete;
};

class Catalog {
public:
    static Catalog& Shared();

    // The folder `dirID` itself (2: the volume's root); dirNFErr when it is gone.
    OSErr Folder(SInt16 vRefNum, SInt32 dirID, CatalogItem* item);
    // The item of folder `dirID` named `macName`: its catalog name, or a long name that
    // leads back to exactly its name on disk; an empty name is the folder itself, and
    // (vol, 1, volume name) the root.
    // fnfErr when it does not exist, with `item` holding the name it would have.
    OSErr Lookup(SInt16 vRefNum, SInt32 dirID, const std::string& macName, CatalogItem* item);
    // Where a new item named `macName` goes in folder `dirID`, without looking for one
    // there: its maker finds out, at once (O_EXCL). dupFNErr where a name that must be
    // looked up is taken.
    OSErr NewItem(SInt16 vRefNum, SInt32 dirID, const std::string& macName, CatalogItem* item);
    // The item of folder `dirID` whose bytes on disk are `diskName`.
    OSErr LookupDisk(SInt16 vRefNum, SInt32 dirID, const std::string& diskName, CatalogItem* item);
    // Entry `index` (1-based) of folder `dirID`; fnfErr past the end.
    OSErr LookupIndex(SInt16 vRefNum, SInt32 dirID, std::size_t index, CatalogItem* item);

    // The name of a volume's root folder as the catalog shows it.
    static std::string RootName(const VolumeEntry& volume);

    // The item's directory ID (a folder) or node ID (a file).
    UInt32 NodeID(const CatalogItem& item);
    // The item's catalog name (at most 31 bytes).
    std::string CatalogName(const CatalogItem& item);
    // Files and folders directly in `folder`.
    UInt32 Valence(const CatalogItem& folder);

    // Changes made through the platform, kept in the table and the listings.
    void Added(const CatalogItem& item);
    void Removed(const CatalogItem& item);
    void Renamed(const CatalogItem& item, const std::string& newName);
    void Moved(const CatalogItem& item, SInt32 newParentID);
    // Two items of one folder that swapped their names.
    void Exchanged(const CatalogItem& first, const CatalogItem& second);

    void BeginPass();
    void EndPass();
    // Lets the held folders of a volume go, so that it can be unmounted.
    void ReleaseVolume(SInt16 vRefNum);
    // Whether a pass holds the volume's root: it stays mounted while held.
    bool HoldsVolume(SInt16 vRefNum) const { return mHeld.contains({vRefNum, fsRtDirID}); }

private:
    Catalog() = default;
    DirectoryTable* Table(const VolumeEntry& volume);
    // The folder; its status read now only when `fresh` (a held folder's is older).
    OSErr Folder(SInt16 vRefNum, SInt32 dirID, CatalogItem* item, bool fresh);
    void Hold(SInt32 dirID, CatalogItem* folder);
    std::shared_ptr<const HeldFolder> HeldOf(SInt16 vRefNum, SInt32 dirID) const;
    // `folder`'s status as it is now.
    OSErr CurrentStatus(const CatalogItem& folder, struct stat* info);
    OSErr Listing(const CatalogItem& folder, SInt32 dirID, FolderListing** listing);
    OSErr Child(const CatalogItem& folder, SInt32 dirID, const std::string& diskName, CatalogItem* item);
    // The item `diskName` of `folder` as it would be, not looked up.
    OSErr Place(const CatalogItem& folder, SInt32 dirID, const std::string& diskName, CatalogItem* item);
    bool HoldsExactName(const CatalogItem& folder, SInt32 dirID, const std::string& diskName);
    OSErr FindByMacName(const CatalogItem& folder, SInt32 dirID, const std::string& macName, CatalogItem* item);
    FolderListing::NodeIDFunction NodeIDs(const CatalogItem& folder, SInt32 dirID);
    void Changed(const ListingCache::Key& key, int delta, const std::function<void(FolderListing&)>& edit);

    // A folder's number of entries, valid while the folder has this stamp.
    struct Count {
        FolderListing::Stamp stamp;
        UInt32 valence;
    };
    static constexpr std::size_t kValenceCapacity = 65536;

    std::map<SInt16, std::unique_ptr<DirectoryTable>> mTables;
    ListingCache mListings;
    std::map<ListingCache::Key, Count> mValences;

    // A held folder and its status when it was opened.
    struct Held {
        std::shared_ptr<const HeldFolder> folder;
        struct stat info;
        timespec birth;
        bool immutable;
    };
    // Far below the limit of open files; when full, the next folder starts it afresh
    // (the items in use keep theirs open).
    static constexpr std::size_t kHeldCapacity = 128;
    int mPasses = 0;
    bool mHoldingParent = false;
    std::map<ListingCache::Key, Held> mHeld;
    // The folder and index of the last indexed read.
    ListingCache::Key mLastIndexed{0, 0};
    std::size_t mLastIndex = 0;
};
