#pragma once
// One folder's entries in a stable order, with lookups by name on disk and by catalog
// name. Read once in byte order of the names ("." and ".." left out); the platform's
// own changes then update it in place: a removed entry leaves the listing without
// moving the others, an added one goes at the end, a renamed one keeps its place. So
// a loop over indexes that deletes as it goes costs O(1) per step.

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"
#include "platform/NameIndex.h"

class FolderListing {
public:
    // Compact: a folder of tens of thousands of entries is held whole while it is walked.
    // Names live in the listing's own buffers, each once; the indexes hold positions.
    struct Entry {
        ino_t inode = 0;
        UInt32 nameAt = 0;        // the name on disk, in mNames
        UInt32 catalogAt = kUnnamed; // the catalog name: kUnnamed, kOwnName or its place in mCatalogNames
        UInt8 nameLength = 0;     // names on Linux are at most 255 bytes
        bool removed = false;
    };

    // The node ID that an entry's short catalog name carries, from its name and inode.
    using NodeIDFunction = std::function<UInt32(const std::string& name, ino_t inode)>;

    // What the folder looked like when read; the listing holds while it is unchanged.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        timespec modified{};
        timespec changed{};
        bool operator==(const Stamp& other) const;
    };

    FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // Whether a name on disk is its own catalog name whatever else the folder holds:
    // short printable ASCII without "#" that reads the same as a long name.
    static bool IsOwnCatalogName(const std::string& diskName);
    // The stamp of a folder with this status.
    static Stamp StampOf(const struct stat& folder);

    // The entries of the folder at `path`; an empty listing when `empty` (a mount point).
    static OSErr Read(const std::string& path, bool empty, std::unique_ptr<FolderListing>* out);

    Stamp& FolderStamp() { return mStamp; }
    // Whether the folder is marked case-folding (chattr +F).
    bool CaseFolded() const { return mCaseFolded; }
    std::size_t Count() const { return mEntries.size() - mRemoved; }

    // Entry `index` (1-based) among those present; null past the end.
    const Entry* At(std::size_t index);
    const Entry* Find(std::string_view diskName) const;
    // The entry whose catalog name is `macName`.
    const Entry* FindMacName(const std::string& macName, const NodeIDFunction& nodeID);
    std::string Name(const Entry& entry) const { return std::string(NameOf(entry)); }
    // `nodeIDs()` gives the NodeIDFunction; it is made only when the folder's names
    // are made, which most entries, their own catalog names, do not need.
    template <typename MakeNodeIDs>
    std::string CatalogName(const Entry& entry, MakeNodeIDs&& nodeIDs)
    {
        if (!KnowsCatalogName(entry))
            BuildNames(nodeIDs());
        return std::string(CatalogNameOf(entry));
    }

    void Add(const std::string& name, ino_t inode);
    void Remove(const std::string& name);
    void Rename(const std::string& from, const std::string& to);

private:
    static constexpr UInt32 kUnnamed = 0xFFFFFFFF;
    static constexpr UInt32 kOwnName = 0xFFFFFFFE;

    std::string_view NameOf(const Entry& entry) const;
    std::string_view CatalogNameOf(const Entry& entry) const;
    std::size_t AddName(std::string_view name);
    bool CatalogNameTaken(std::string_view name) const;
    bool KnowsCatalogName(const Entry& entry);
    void BuildNames(const NodeIDFunction& nodeID);
    void NameEntry(std::size_t position, const std::optional<std::string>& longName);
    void NameNewEntry(std::size_t position);
    void ForgetMacNames(std::size_t position);
    void Compact();

    Stamp mStamp;
    bool mCaseFolded = false;
    std::vector<Entry> mEntries;
    std::string mNames;
    std::size_t mRemoved = 0;
    NameIndex mByName;
    // Built on first need: the catalog name of every entry. Only those that differ
    // from the name on disk are stored and indexed here; the others are found by name.
    bool mNamed = false;
    NodeIDFunction mNodeID;
    std::string mCatalogNames; // each a length byte and its bytes
    NameIndex mByMacName;
    // The last index read and its place: the number of entries present before
    // mCursorPosition is mCursorIndex - 1.
    std::size_t mCursorIndex = 1;
    std::size_t mCursorPosition = 0;
};
