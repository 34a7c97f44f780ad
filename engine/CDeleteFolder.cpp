/*
 * Deletes one file, or a folder with all its content, walking the folder with an explicit stack of
 * Level entries. Each pass of ExecuteActionSelf takes the first record of the innermost level's
 * listing: a folder becomes a new level, a file is removed and counted, and an emptied level goes
 * to FinishFolder, which deletes and pops it. Removal goes through Remove, which deletes nothing
 * while previewing. Failures go through Fail, and items that stay are put into mStayed by Stayed,
 * in the walk's order.
 */
#include "engine/CDeleteFolder.h"

#include <cstring>
#include <memory>

#include "engine/CScanFolder.h"
#include "filesystem/CFileObject.h"
#include "filesystem/CFolderObject.h"
#include "filesystem/UFile.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"

namespace {

// noErr when the item is gone afterwards, also when it was not there; nothing is done
// for volume or folder 0.
OSErr DeleteItem(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name)
{
    if (vRefNum == 0 || dirID == 0)
        return noErr;
    CFileObject item(vRefNum, dirID, name);
    const OSErr err = item.Delete();
    // An error from Delete is kept only if the item is still on disk; an item already gone counts
    // as deleted.
    return err == noErr || !item.ExistsOnDisk() ? OSErr(noErr) : err;
}

} // namespace

CDeleteFolder::CDeleteFolder(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Boolean)
    : CBaseFileThread(vRefNum, dirID, name, 0, 0)
{
}

void CDeleteFolder::Fail(OSErr err)
{
    // Example: a cancellation followed by a failure leaves the failure with kDeleteClass, while a
    // failure followed by a cancellation keeps the failure.
    if (mError == noErr || (mError == kCancelledErr && err != kCancelledErr)) {
        mError = err;
        mErrorClass = err == kCancelledErr ? 0 : kDeleteClass;
    }
}

void CDeleteFolder::Stayed(std::size_t position, SInt32 depth, Boolean isFolder, ConstStr255Param name)
{
    StayedItem item{depth, isFolder, {}};
    std::memcpy(item.name, name, name[0] + 1u);
    mStayed.insert(mStayed.begin() + std::ptrdiff_t(position), item);
}

void CDeleteFolder::ExecuteActionSelf()
{
    mStayed.clear();
    mDone = true;
    long folderID = 0;
    Str255 name;
    CStr255::CopyPString(mName, name);
    // Anything that is not a folder with a readable content ID is removed as a single item and
    // counted as one byte of progress.
    if (mSrcVRefNum == 0 || mSrcDirID == 0 || mName[0] == 0 || !UFile::IsFolder(mSrcVRefNum, mSrcDirID, mName) ||
        !UFile::GetFolderContentID(mSrcVRefNum, mSrcDirID, name, &folderID)) {
        mDoneBytes += 1;
        if (const OSErr err = Remove(mSrcDirID, mName))
            Fail(err);
        return;
    }
    // One level per open folder, however deep the tree: no recursion to run out of stack.
    std::vector<Level> levels;
    levels.push_back(Level{mSrcDirID, SInt32(folderID), {}, List(SInt32(folderID)), 0});
    CStr255::CopyPString(mName, levels.back().name);
    while (!levels.empty()) {
        if (levels.back().content->GetCount() == 0) {
            FinishFolder(levels);
            continue;
        }
        const SInt32 depth = SInt32(levels.size());
        const SInt32 parentID = levels.back().folderID;
        UInt8 record[256] = {};
        levels.back().content->GetNthStruct(1, record, sizeof record);
        levels.back().content->RemoveNthStruct(1);
        Str255 itemName;
        CStr255::CopyPString(record + CScanFolder::kNameOffset, itemName);
        long childID = 0;
        // Byte 1 of a scan record is 1 for a folder; a folder whose content ID cannot be read is
        // removed like a file.
        if (record[1] == 1 && UFile::GetFolderContentID(mSrcVRefNum, parentID, itemName, &childID)) {
            levels.push_back(Level{parentID, SInt32(childID), {}, List(SInt32(childID)), mStayed.size()});
            CStr255::CopyPString(itemName, levels.back().name);
        } else {
            UInt64 dataSize = 0;
            UInt64 resourceSize = 0;
            UFile::GetFileU64ForkSizes(mSrcVRefNum, parentID, itemName, &dataSize, &resourceSize);
            // Example: forks of 100 and 2000 bytes add 3123.
            mDoneBytes += dataSize + resourceSize + 1023;
            // A file that resisted even the trash is still there: it is not counted.
            if (const OSErr err = Remove(parentID, itemName)) {
                Fail(err);
                Stayed(mStayed.size(), depth, record[1] == 1, itemName);
            } else {
                if (mCounter)
                    ++*mCounter;
                ++mDeletedFiles;
            }
        }
        // A true answer from YieldSelf ends the walk at once, leaving the open folders and the
        // rest of their listings on disk.
        if (YieldSelf()) {
            Fail(kCancelledErr);
            return;
        }
    }
}

OSErr CDeleteFolder::Remove(SInt32 parentID, ConstStr255Param name) const
{
    return mPreviewing ? OSErr(noErr) : DeleteItem(mSrcVRefNum, parentID, name);
}

std::unique_ptr<CListStructs> CDeleteFolder::List(SInt32 folderID) const
{
    return std::unique_ptr<CListStructs>(CScanFolder::GetOneLevelList(mSrcVRefNum, folderID, 0));
}

void CDeleteFolder::FinishFolder(std::vector<Level>& levels)
{
    const Level& level = levels.back();
    OSErr err = noErr;
    // Deleting a folder that still holds something is not tried; previewing skips the check, as
    // nothing was deleted.
    if (!mPreviewing && !CFolderObject(mSrcVRefNum, level.parentID, level.name).IsFolderEmpty())
        err = fBsyErr;
    else
        err = Remove(level.parentID, level.name);
    // The deleted folder itself, the last level left, is not put into mStayed: its failure is only
    // the action's error.
    if (err != noErr) {
        Fail(err);
        // A folder that stayed is listed before the items that stayed inside it.
        if (levels.size() > 1)
            Stayed(level.firstStayed, SInt32(levels.size()) - 1, true, level.name);
    }
    levels.pop_back();
}
