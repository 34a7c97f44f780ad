/*
 * Walks the flat outline lists through a caller's level function: the entries of one level, an
 * entry's children and content, rows appended to an outline table, and the chain of enclosing
 * entries, which FindItem resolves name by name from a volume's root into a file.
 */
#include "ui/UFlatOutline.h"

#include "filesystem/UFile.h"
#include "framework/LOutlineTable.h"

std::vector<long> UFlatOutline::GetLevelEntries(int level, long first, long count, const LevelAt& levelAt)
{
    std::vector<long> entries;
    // count is the last index, inclusive. A shallower entry ends the scan and deeper ones are
    // skipped; for example, levels 1, 2, 1, 0 searched for level 1 from entry 1 give entries 1 and
    // 3.
    for (long index = first; index <= count; ++index) {
        const int entryLevel = levelAt(index);
        if (entryLevel < level)
            break;
        if (entryLevel == level)
            entries.push_back(index);
    }
    return entries;
}

std::vector<long> UFlatOutline::GetSubEntries(long index, long count, const LevelAt& levelAt)
{
    // Index 0 stands for the root, so its children are the level-0 entries from entry 1 on.
    return GetLevelEntries(index == 0 ? 0 : levelAt(index) + 1, index + 1, count, levelAt);
}

long UFlatOutline::CountDescendants(long index, long count, const LevelAt& levelAt)
{
    long entry = index + 1;
    while (entry <= count && levelAt(entry) > levelAt(index))
        ++entry;
    return entry - index - 1;
}

void UFlatOutline::InsertRows(LOutlineTable& table, LOutlineItem* parent, int level, long first, long count,
                              const LevelAt& levelAt, const MakeRow& makeRow)
{
    const auto& rows = parent != nullptr ? parent->GetSubItems() : table.GetFirstLevelItems();
    // Each new row goes after the last existing row or the one just inserted, keeping the entries'
    // order.
    LOutlineItem* after = rows.empty() ? nullptr : rows.back().get();
    for (long index : GetLevelEntries(level, first, count, levelAt)) {
        if (std::unique_ptr<LOutlineItem> row = makeRow(index))
            after = table.InsertItem(std::move(row), parent, after);
    }
}

std::vector<long> UFlatOutline::GetPath(long index, const LevelAt& levelAt)
{
    // Going back, each entry one level above the last one taken.
    std::vector<long> path = {index};
    for (long entry = index - 1, wanted = levelAt(index) - 1; entry >= 1 && wanted >= 0; --entry) {
        if (levelAt(entry) == wanted) {
            path.insert(path.begin(), entry);
            --wanted;
        }
    }
    return path;
}

void UFlatOutline::FindItem(SInt16 volume, const std::vector<long>& path, const NameAt& nameAt, FSSpec* item)
{
    *item = FSSpec{};
    if (volume == 0 || path.empty())
        return;
    long folder = fsRtDirID;
    Str255 name;
    // Every path entry but the last names a folder; a missing one leaves item zeroed.
    for (std::size_t step = 0; step + 1 < path.size(); ++step) {
        nameAt(path[step], name);
        if (!UFile::GetFolderContentID(volume, folder, name, &folder))
            return;
    }
    nameAt(path.back(), name);
    if (!UFile::ExistsOnDisk(volume, folder, name) || UFile::MakeFileSpec(volume, folder, name, item) != noErr)
        *item = FSSpec{};
}
