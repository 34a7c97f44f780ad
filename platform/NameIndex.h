#pragma once
// Positions in a table that the owner keeps, found by the name each position carries.
// Open addressing over 4-byte slots: a folder of tens of thousands of entries is held
// whole while it is walked, and a node per entry would cost more than the entry.
// The index holds no names: it asks the owner for a position's name, so a position's
// name must not change while the position is in the index.

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/MacTypes.h"

class NameIndex {
public:
    using NameOf = std::function<std::string_view(UInt32 position)>;

    explicit NameIndex(NameOf nameOf) : mNameOf(std::move(nameOf)) {}

    // `position`, whose name is not in the index yet.
    void Insert(UInt32 position);
    void Erase(UInt32 position);
    std::optional<UInt32> Find(std::string_view name) const;
    void Clear();
    void Reserve(std::size_t count);

private:
    static constexpr UInt32 kEmpty = 0xFFFFFFFF;
    static constexpr UInt32 kErased = 0xFFFFFFFE;

    // The slot that holds `name`'s position, or the empty slot that ends its probe.
    std::size_t Probe(std::string_view name) const;
    void Rehash(std::size_t slots);

    NameOf mNameOf;
    std::vector<UInt32> mSlots; // a power of two of them, at most half in use
    std::size_t mLive = 0;
    std::size_t mUsed = 0; // live and erased
};
