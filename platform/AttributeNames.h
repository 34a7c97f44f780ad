#pragma once
// The names of items' extended attributes, listed once per state of an item: every
// change of an attribute changes the item's status change time, so while device,
// inode and that time stay, so do the names. One listing then answers the reads of
// a record (Finder information, resource fork, the others) that each asked the file
// system before, most of them for an attribute the item does not have. The platform's
// own writes forget the item whatever its time says. Bounded; memory only.

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

#include <string>
#include <vector>

#include "platform/HeldFolder.h"
#include "platform/MacTypes.h"

class AttributeNames {
public:
    static AttributeNames& Shared();

    // Whether `item`, whose status is `info`, may hold attribute `name`:
    // false only when its listing says it does not.
    bool MayHold(const ItemAt& item, const struct stat& info, const char* name);
    // Whether it may hold attributes other than the Finder information and resource fork.
    bool MayHoldOthers(const ItemAt& item, const struct stat& info);
    // After a change of the item's attributes.
    void Forget(dev_t device, ino_t inode);

private:
    AttributeNames() = default;
    // The item's names; null when they cannot be listed.
    const std::vector<std::string>* Names(const ItemAt& item, const struct stat& info);

    struct Entry {
        bool used = false;
        dev_t device = 0;
        ino_t inode = 0;
        timespec changed{};
        std::vector<std::string> names;
    };
    Entry& SlotOf(dev_t device, ino_t inode);

    // A walk's current folders and a few more: one slot for each item, by its inode,
    // taken over by the next item that falls into it. Nothing is allocated per item.
    static constexpr std::size_t kCapacity = 8192;
    std::vector<Entry> mSlots;
};
