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
    return err == noErr || !item.ExistsOnDisk() ? OSErr(noErr) : err;
}

} // namespace

CDeleteFolder::CDeleteFolder(SInt16 vRefNum, SInt32 dirID, ConstStr255Param name, Boolean)
    : CBaseFileThread(vRefNum, dirID, name, 0, 0)
{
}

void CDeleteFolder::Fail(OSErr err)
{
    if (mError == noErr || (mError == kCancelledErr && err != kCancelledErr)) {
        mError = err;
        mErrorClass = err == kCancelledErr ? 0 : kDeleteClass;
    }
}

void CDeleteFolder::Stayed(SInt32 depth, Boolean isFolder, ConstStr255Param name)
{
    StayedItem item{depth, isFolder, {}};
    std::memcpy(item.name, name, name[0] + 1u);
    mStayed.push_back(item);
}

void CDeleteFolder::ExecuteActionSelf()
{
    mStayed.clear();
    long folderID = 0;
    Str255 name;
    CStr255::CopyPString(mName, name);
    if (mSrcVRefNum == 0 || mSrcDirID == 0 || mName[0] == 0 || !UFile::IsFolder(mSrcVRefNum, mSrcDirID, mName) ||
        !UFile::GetFolderContentID(mSrcVRefNum, mSrcDirID, name, &folderID)) {
        mDoneBytes += 1;
        if (const OSErr err = DeleteItem(mSrcVRefNum, mSrcDirID, mName))
            Fail(err);
        return;
    }
    const std::unique_ptr<CListStructs> list(CScanFolder::GetOneLevelList(mSrcVRefNum, SInt32(folderID), 0));
    while (list->GetCount() > 0) {
        UInt8 record[256] = {};
        list->GetNthStruct(1, record, sizeof record);
        list->RemoveNthStruct(1);
        const ConstStringPtr itemName = record + CScanFolder::kNameOffset;
        if (record[1] == 1) {
            CDeleteFolder child(mSrcVRefNum, SInt32(folderID), itemName);
            // Without a counter of the walker's, the child's files count straight into ours.
            child.ExecuteAction(mParent, mProgress, mCounter ? mCounter : &mDeletedFiles);
            if (mCounter)
                mDeletedFiles += child.mDeletedFiles;
            mDoneBytes += child.mDoneBytes;
            if (child.mError != noErr) {
                Fail(child.mError);
                if (child.mError != kCancelledErr)
                    Stayed(1, true, itemName);
                for (const StayedItem& item : child.mStayed)
                    Stayed(item.depth + 1, item.isFolder, item.name);
            }
        } else {
            UInt64 dataSize = 0;
            UInt64 resourceSize = 0;
            UFile::GetFileU64ForkSizes(mSrcVRefNum, SInt32(folderID), itemName, &dataSize, &resourceSize);
            mDoneBytes += dataSize + resourceSize + 1023;
            // A file that resisted even the trash is still there: it is not counted.
            if (const OSErr err = DeleteItem(mSrcVRefNum, SInt32(folderID), itemName)) {
                Fail(err);
                Stayed(1, false, itemName);
            } else {
                if (mCounter)
                    ++*mCounter;
                ++mDeletedFiles;
            }
        }
        if (YieldSelf()) {
            Fail(kCancelledErr);
            break;
        }
    }
    if (mError == kCancelledErr)
        return;
    if (!CFolderObject(mSrcVRefNum, mSrcDirID, mName).IsFolderEmpty())
        Fail(fBsyErr);
    else if (const OSErr err = DeleteItem(mSrcVRefNum, mSrcDirID, mName))
        Fail(err);
}
