/*
 * Stores listings in a map keyed by volume and folder. Each slot holds an iterator into a recency
 * list, so a hit moves its key to the front in constant time. Get reuses a listing only while the
 * folder's stamp still matches; otherwise it reads a fresh listing, replaces the slot and trims
 * from the back of the list.
 */
#include "platform/ListingCache.h"

#include <sys/stat.h>

#include "platform/PosixError.h"

OSErr ListingCache::Get(const Key& key, const std::string& path, const struct stat& folder, dev_t volumeDevice,
                        FolderListing** out)
{
    const FolderListing::Stamp now = FolderListing::StampOf(folder);
    const auto it = mSlots.find(key);
    if (it != mSlots.end() && it->second.listing->FolderStamp() == now) {
        mUse.splice(mUse.begin(), mUse, it->second.use);
        *out = it->second.listing.get();
        return noErr;
    }
    std::unique_ptr<FolderListing> listing;
    if (const OSErr err = FolderListing::Read(path, folder.st_dev != volumeDevice, &listing))
        return err;
    // This drops the stale key's place in the recency list before the new one is pushed, so each
    // key appears there once.
    Forget(key);
    mUse.push_front(key);
    *out = listing.get();
    mSlots[key] = Slot{std::move(listing), mUse.begin()};
    // The new listing sits at the front and Trim stops at four listings, so the pointer just
    // handed out survives.
    Trim();
    return noErr;
}

void ListingCache::Trim()
{
    std::size_t entries = 0;
    for (const auto& [key, slot] : mSlots)
        entries += slot.listing->Count();
    // Example: five listings of 5000 entries each hold 25000, more than 16384, so the oldest goes;
    // the remaining four, holding 20000, stay because kKeptAlways is 4.
    while (mSlots.size() > kKeptAlways && (mSlots.size() > kCapacity || entries > kEntryBudget)) {
        const auto oldest = mSlots.find(mUse.back());
        entries -= oldest->second.listing->Count();
        mSlots.erase(oldest);
        mUse.pop_back();
    }
}

FolderListing* ListingCache::Cached(const Key& key)
{
    const auto it = mSlots.find(key);
    return it == mSlots.end() ? nullptr : it->second.listing.get();
}

void ListingCache::Forget(const Key& key)
{
    const auto it = mSlots.find(key);
    if (it == mSlots.end())
        return;
    mUse.erase(it->second.use);
    mSlots.erase(it);
}
