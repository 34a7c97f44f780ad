#pragma once
// The source's files that have more than one name (hard links), met during one run,
// so that their names become one file at the destination too: the first name met is
// put in place as usual, the others are linked to it. Only such files are held, and
// each is forgotten once all its names were met. A name whose other names lie outside
// the copied tree is never met again: it stays a file of its own. In memory only.

#include <unordered_map>
#include <unordered_set>

#include "platform/Files.h"

class CLinkTable {
public:
    struct Group {
        UInt32 namesLeft = 0;     // names of the file not met yet
        Boolean placed = false;   // a destination file holds the names met so far
        FSSpec destination{};     // that file
        UInt64 destinationFile = 0; // its inode; 0 where not known (a preview)
    };

    // The group of the source file `sourceFile` with `linkCount` names, made when its
    // first name is met; null for a file with one name.
    Group* Find(UInt64 sourceFile, UInt32 linkCount);
    // One of the file's names was dealt with; the last one forgets the file.
    void Met(UInt64 sourceFile);
    // The group's names go to `destination` (inode `destinationFile`, 0 when unknown).
    void Place(Group& group, const FSSpec& destination, UInt64 destinationFile);
    // A destination file of several names kept for one source file, or placed for a
    // group: any other of its names met later must be split off.
    void Claim(UInt64 destinationFile);
    Boolean Claimed(UInt64 destinationFile) const;
    // Another destination volume: nothing placed on the last one can take links.
    void ForgetPlaces();

private:
    std::unordered_map<UInt64, Group> mGroups;
    // The destination files claimed, kept for the whole run: a later name must not
    // share the file that another source file's names hold.
    std::unordered_set<UInt64> mClaimed;
};
