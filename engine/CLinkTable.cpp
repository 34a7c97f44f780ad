/*
 * Keeps, for each source file with several names, how many of its names are still to come and
 * where the first one was placed, plus the destination inodes claimed for the run.
 */
#include "engine/CLinkTable.h"

CLinkTable::Group* CLinkTable::Find(UInt64 sourceFile, UInt32 linkCount)
{
    if (linkCount < 2)
        return nullptr;
    // Only the first call sets namesLeft; a later linkCount for the same file is ignored.
    const auto [found, made] = mGroups.try_emplace(sourceFile);
    if (made)
        found->second.namesLeft = linkCount;
    return &found->second;
}

void CLinkTable::Met(UInt64 sourceFile)
{
    const auto found = mGroups.find(sourceFile);
    if (found != mGroups.end() && --found->second.namesLeft == 0)
        mGroups.erase(found);
}

void CLinkTable::Place(Group& group, const FSSpec& destination, UInt64 destinationFile)
{
    group.placed = true;
    group.destination = destination;
    group.destinationFile = destinationFile;
    Claim(destinationFile);
}

void CLinkTable::Claim(UInt64 destinationFile)
{
    // Inode 0 is never inserted, so Claimed(0) is always false.
    if (destinationFile != 0)
        mClaimed.insert(destinationFile);
}

Boolean CLinkTable::Claimed(UInt64 destinationFile) const
{
    return mClaimed.count(destinationFile) != 0;
}

void CLinkTable::ForgetPlaces()
{
    for (auto& [sourceFile, group] : mGroups)
        group = Group{group.namesLeft};
    mClaimed.clear();
}
