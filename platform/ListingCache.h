#pragma once
// The folder listings most recently used, kept while their folders are unchanged.
// Bounded in listings and in their entries, so that a whole volume's do not pile up;
// the most recent few stay whatever their size: a walk reads a source folder and its
// destination at once, and a large folder read again per item would cost O(n²).

#include <list>
#include <map>
#include <memory>
#include <string>

#include "platform/FolderListing.h"

class ListingCache {
public:
    struct Key {
        SInt16 vRefNum;
        SInt32 dirID;
        auto operator<=>(const Key&) const = default;
    };

    // The listing of folder `key` at `path`, whose status was just read, read afresh
    // when the folder changed; empty when the folder lies on another device (a mount
    // point).
    OSErr Get(const Key& key, const std::string& path, const struct stat& folder, dev_t volumeDevice,
              FolderListing** out);
    // The cached listing of `key`, or null; for updates in place.
    FolderListing* Cached(const Key& key);
    void Forget(const Key& key);

private:
    static constexpr std::size_t kCapacity = 64;
    static constexpr std::size_t kEntryBudget = 16384;
    static constexpr std::size_t kKeptAlways = 4;
    void Trim();
    struct Slot {
        std::unique_ptr<FolderListing> listing;
        std::list<Key>::iterator use;
    };
    std::map<Key, Slot> mSlots;
    std::list<Key> mUse; // most recent first
};
