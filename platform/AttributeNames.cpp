#include "platform/AttributeNames.h"

#include <algorithm>

#include "platform/ExtendedAttributes.h"

AttributeNames& AttributeNames::Shared()
{
    static AttributeNames names;
    return names;
}

const std::vector<std::string>* AttributeNames::Names(const ItemAt& item, const struct stat& info)
{
    const std::pair key{info.st_dev, info.st_ino};
    if (const auto known = mEntries.find(key); known != mEntries.end()) {
        if (known->second.changed.tv_sec == info.st_ctim.tv_sec && known->second.changed.tv_nsec == info.st_ctim.tv_nsec)
            return &known->second.names;
        mEntries.erase(known);
    }
    Entry entry{info.st_ctim, {}};
    if (ExtendedAttributes::ListNames(item, &entry.names) != noErr)
        return nullptr;
    if (mEntries.size() >= kCapacity)
        mEntries.clear();
    return &mEntries.emplace(key, std::move(entry)).first->second.names;
}

bool AttributeNames::MayHold(const ItemAt& item, const struct stat& info, const char* name)
{
    const std::vector<std::string>* names = Names(item, info);
    return !names || std::find(names->begin(), names->end(), name) != names->end();
}

bool AttributeNames::MayHoldOthers(const ItemAt& item, const struct stat& info)
{
    const std::vector<std::string>* names = Names(item, info);
    return !names || std::any_of(names->begin(), names->end(), ExtendedAttributes::IsOther);
}

void AttributeNames::Forget(dev_t device, ino_t inode)
{
    mEntries.erase({device, inode});
}
