#pragma once
// The folders a clone of whole volumes would delete at the destination's root: the
// visible folders there that have no namesake at the source's root, less the file
// system's own. Asked before such a clone starts, so the user can confirm the deletion.

#include "platform/MacTypes.h"

struct CompFolderStruct;

class URootFolders {
public:
    // Whether the record is the "lost+found" folder at a volume's root: it belongs to
    // the file system (what its check recovered), so a run neither copies it from a
    // source nor deletes, empties or replaces it at a destination.
    static Boolean IsFileSystemFolder(const CompFolderStruct& record);
    static Boolean IsFileSystemFolderName(ConstStr255Param name);

    // Their names joined with ", " into `list` (cut at 255 bytes); empty when none.
    static void GetFoldersOnlyAtDestination(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum, SInt32 dstDirID,
                                            StringPtr list);
};
