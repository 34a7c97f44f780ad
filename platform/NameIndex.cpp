/*
 * Finds positions by name with an open-addressed, linearly probed table of 4-byte slots, asking
 * the owner's callback for each position's name. Erased slots stay marked so probes pass over them
 * to later entries. Insert reuses erased slots, and Rehash, run when live plus erased slots would
 * pass half the table, drops them.
 */
#include "platform/NameIndex.h"

#include <bit>

std::size_t NameIndex::Probe(std::string_view name) const
{
    const std::size_t mask = mSlots.size() - 1;
    // The probe always ends, because Insert keeps at least half the slots never used.
    for (std::size_t slot = std::hash<std::string_view>()(name) & mask;; slot = (slot + 1) & mask) {
        const UInt32 position = mSlots[slot];
        if (position == kEmpty || (position != kErased && mNameOf(position) == name))
            return slot;
    }
}

void NameIndex::Insert(UInt32 position)
{
    // From an empty index the first insert makes 16 slots; with 8 live in 16, the next insert
    // makes bit_ceil(36) = 64 slots.
    if ((mUsed + 1) * 2 > mSlots.size())
        Rehash(std::bit_ceil(std::max<std::size_t>(16, (mLive + 1) * 4)));
    const std::size_t mask = mSlots.size() - 1;
    std::size_t slot = std::hash<std::string_view>()(mNameOf(position)) & mask;
    while (mSlots[slot] != kEmpty && mSlots[slot] != kErased)
        slot = (slot + 1) & mask;
    mUsed += mSlots[slot] == kEmpty ? 1 : 0;
    mSlots[slot] = position;
    ++mLive;
}

void NameIndex::Erase(UInt32 position)
{
    if (mSlots.empty())
        return;
    const std::size_t slot = Probe(mNameOf(position));
    // If the name leads to another position or to no position, the index is left unchanged.
    if (mSlots[slot] != position)
        return;
    mSlots[slot] = kErased;
    --mLive;
}

std::optional<UInt32> NameIndex::Find(std::string_view name) const
{
    if (mSlots.empty())
        return std::nullopt;
    const UInt32 position = mSlots[Probe(name)];
    return position == kEmpty ? std::nullopt : std::optional<UInt32>(position);
}

void NameIndex::Clear()
{
    mSlots.clear();
    mLive = 0;
    mUsed = 0;
}

void NameIndex::Reserve(std::size_t count)
{
    if (count * 2 > mSlots.size())
        Rehash(std::bit_ceil(std::max<std::size_t>(16, count * 2)));
}

void NameIndex::Rehash(std::size_t slots)
{
    std::vector<UInt32> old(slots, kEmpty);
    old.swap(mSlots);
    mLive = 0;
    mUsed = 0;
    for (const UInt32 position : old) {
        if (position != kEmpty && position != kErased)
            Insert(position);
    }
}
