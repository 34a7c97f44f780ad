#pragma once
// Deletes one item of the destination: a file, or a folder with all its content,
// file by file, with progress, counts and cancellation between files. A cancelled
// deletion leaves the folder with the rest of its content. Every single deletion
// goes through CFileObject::Delete (unlock, open the parent's rights, trash last).
// An item that stays all the same is a failure of the deletion (kDeleteClass), and
// the items that stayed inside a folder are listed for the run's log.

#include <memory>
#include <vector>

#include "engine/CBaseFileThread.h"

class CListStructs;

class CDeleteFolder : public CBaseFileThread {
public:
    // Where a deletion failed (mErrorClass), beside the copy's classes 1 to 5.
    enum : SInt16 {
        kDeleteClass = 6, // the item, or some of its content, stayed
    };

    // An item that stayed inside the deleted folder. Depth 1 is directly inside it;
    // a folder comes before its own items, as the walk met them.
    struct StayedItem {
        SInt32 depth;
        Boolean isFolder;
        Str255 name;
    };

    // The last argument is always false.
    CDeleteFolder(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Boolean = false);

    // Counts in mDoneBytes (each file's forks + 1023), mDeletedFiles (files at every
    // depth) and the walker's files counter.
    void ExecuteActionSelf() override;
    // The same walk with the same counts, deleting nothing.
    void PreviewActionSelf() override { ExecuteActionSelf(); }

    std::vector<StayedItem> mStayed;

private:
    // A folder open in the walk: where it lies, its own ID, and the content still to go.
    struct Level {
        SInt32 parentID;
        SInt32 folderID;
        Str255 name;
        std::unique_ptr<CListStructs> content;
        std::size_t firstStayed; // where the folder's own entry goes should it stay
    };

    // The first failure is the action's; a cancellation only when nothing failed.
    void Fail(OSErr err);
    void Stayed(std::size_t position, SInt32 depth, Boolean isFolder, ConstStr255Param name);
    std::unique_ptr<CListStructs> List(SInt32 folderID) const;
    // Deletes the item of folder `parentID`; noErr when it is gone, or when previewing.
    OSErr Remove(SInt32 parentID, ConstStr255Param name) const;
    // The innermost open folder, emptied: deleted and closed.
    void FinishFolder(std::vector<Level>& levels);
};
