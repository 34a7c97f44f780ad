#pragma once
// The flat outline lists of the list windows: records in depth-first pre-order, each
// with its level (0: the first level); an entry's children follow it directly, one
// level deeper. A row holds only the index (from 1) of its record and builds the rows
// beneath it, from the entries here, when it is expanded.

#include <functional>
#include <memory>
#include <vector>

#include "platform/Files.h"

class LOutlineItem;
class LOutlineTable;

class UFlatOutline {
public:
    using LevelAt = std::function<int(long index)>;
    // The row of entry `index`; null leaves the entry out.
    using MakeRow = std::function<std::unique_ptr<LOutlineItem>(long index)>;
    // The name of entry `index`, as the item's folder lists it.
    using NameAt = std::function<void(long index, Str255 name)>;

    // The entries of `level` from entry `first` on, up to the first entry above that level.
    static std::vector<long> GetLevelEntries(int level, long first, long count, const LevelAt& levelAt);
    // The entries directly below entry `index` (0: those of the first level).
    static std::vector<long> GetSubEntries(long index, long count, const LevelAt& levelAt);
    // The entries after entry `index` that lie deeper than it: its content.
    static long CountDescendants(long index, long count, const LevelAt& levelAt);
    // Appends under `parent` (the first level without) a row for each entry of
    // GetLevelEntries(level, first, count).
    static void InsertRows(LOutlineTable& table, LOutlineItem* parent, int level, long first, long count,
                           const LevelAt& levelAt, const MakeRow& makeRow);
    // Entry `index` and the entries of its enclosing folders, the outermost first.
    static std::vector<long> GetPath(long index, const LevelAt& levelAt);
    // The item that the names of `path` reach from the root of `volume`; volume 0
    // when a folder on the way or the item is not there.
    static void FindItem(SInt16 volume, const std::vector<long>& path, const NameAt& nameAt, FSSpec* item);
};
