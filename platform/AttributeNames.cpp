/*
 * Keeps a lazily allocated fixed table of slots, picked by hashing device and inode. Each slot
 * holds one item's attribute names and the change time they were listed at. Names lists again
 * whenever the key or time differs, and the queries treat an unlistable item as possibly holding
 * anything.
 */
#include "platform/AttributeNames.h"

#include <algorithm>

#include "platform/ExtendedAttributes.h"

AttributeNames& AttributeNames::Shared()
{
    static AttributeNames names;
    return names;
}

AttributeNames::Entry& AttributeNames::SlotOf(dev_t device, ino_t inode)
{
    if (mSlots.empty())
        mSlots.resize(kCapacity);
    // Example: device 1, inode 5 gives (1000003 ^ 5) % 8192 = 582; items landing in the same slot
    // evict each other.
    return mSlots[(UInt64(device) * 1000003u ^ UInt64(inode)) % kCapacity];
}

const std::vector<std::string>* AttributeNames::Names(const ItemAt& item, const struct stat& info)
{
    Entry& entry = SlotOf(info.st_dev, info.st_ino);
    if (entry.used && entry.inode == info.st_ino && entry.device == info.st_dev &&
        entry.changed.tv_sec == info.st_ctim.tv_sec && entry.changed.tv_nsec == info.st_ctim.tv_nsec)
        return &entry.names;
    // Cleared first so that a failed listing leaves nothing a later call could match.
    entry.used = false;
    if (ExtendedAttributes::ListNames(item, &entry.names) != noErr)
        return nullptr;
    entry.used = true;
    entry.device = info.st_dev;
    entry.inode = info.st_ino;
    entry.changed = info.st_ctim;
    return &entry.names;
}

bool AttributeNames::MayHold(const ItemAt& item, const struct stat& info, const char* name)
{
    const std::vector<std::string>* names = Names(item, info);
    // No listing means unknown, answered true so the caller still asks the file system.
    return !names || std::find(names->begin(), names->end(), name) != names->end();
}

bool AttributeNames::MayHoldOthers(const ItemAt& item, const struct stat& info)
{
    const std::vector<std::string>* names = Names(item, info);
    return !names || std::any_of(names->begin(), names->end(), ExtendedAttributes::IsOther);
}

void AttributeNames::Forget(dev_t device, ino_t inode)
{
    Entry& entry = SlotOf(device, inode);
    // Cleared only if the slot still holds this item; another item that has taken the slot keeps
    // its names.
    if (entry.inode == inode && entry.device == device)
        entry.used = false;
}
