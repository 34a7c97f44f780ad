/*
 * Holds the state of one file action from a source folder to a destination folder, and the steps
 * shared by its subclasses. PreviewAction and ExecuteAction both reset the per-run state through
 * Start and then call PreviewActionSelf or ExecuteActionSelf. Execution runs DoFileAction only
 * when CanExecuteAction allows it, runs DoIfError after a failure, and turns an exception into
 * ioErr. Each YieldSelf writes progress back through the caller's pointer. The room check draws on
 * a shared free-space estimate and charges it once the check passes.
 */
#include "engine/CBaseFileThread.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/CBaseThread.h"
#include "engine/CFreeSpaceEstimate.h"
#include "filesystem/CFileObject.h"
#include "filesystem/ItemCalls.h"
#include "filesystem/UFile.h"

namespace {

constexpr long kYieldPeriod = 12;

Boolean IsSpecialRootName(ConstStr255Param name)
{
    const std::string_view text(reinterpret_cast<const char*>(name + 1), name[0]);
    return text == ".vol" || text == "dev" || text == "automount";
}

} // namespace

CBaseFileThread::CBaseFileThread(SInt16 srcVRefNum, SInt32 srcDirID, ConstStr255Param name, SInt16 dstVRefNum,
                                 SInt32 dstDirID)
    : CBaseFileThread(srcVRefNum, srcDirID, name, dstVRefNum, dstDirID, 0)
{
    // The size is read after delegation, so mName is already copied when GetFileSize uses it.
    mSizeKB = GetFileSize();
}

CBaseFileThread::CBaseFileThread(SInt16 srcVRefNum, SInt32 srcDirID, ConstStr255Param name, SInt16 dstVRefNum,
                                 SInt32 dstDirID, UInt32 sizeKB)
    : mSrcVRefNum(srcVRefNum), mSrcDirID(srcDirID), mDstVRefNum(dstVRefNum), mDstDirID(dstDirID), mSizeKB(sizeKB)
{
    std::memcpy(mName, name, name[0] + 1u);
}

void CBaseFileThread::Start(CBaseThread* parent, UInt32* progress, UInt32* counter)
{
    mError = noErr;
    mErrorClass = 0;
    mDone = false;
    mDeletedFiles = 0;
    mParent = parent;
    mProgress = progress;
    mCounter = counter;
    // The base is taken now, so YieldSelf adds this action's kilobytes on top of what earlier
    // actions reported.
    if (mProgress)
        mProgressBase = *mProgress;
}

void CBaseFileThread::PreviewAction(CBaseThread* parent, UInt32* progress, UInt32* counter)
{
    Start(parent, progress, counter);
    mPreviewing = true;
    PreviewActionSelf();
    mPreviewing = false;
}

void CBaseFileThread::ExecuteAction(CBaseThread* parent, UInt32* progress, UInt32* counter)
{
    Start(parent, progress, counter);
    try {
        ExecuteActionSelf();
    } catch (...) {
        // An error set before the throw is kept; only an exception with no error recorded becomes
        // ioErr of class 1.
        if (mError == noErr) {
            mError = ioErr;
            mErrorClass = 1;
        }
    }
    // After a failed run, a temporary file left in the destination folder is deleted.
    if (mError != noErr && TemporaryFileExists())
        CFileObject::Delete(mDstVRefNum, mDstDirID, kTemporaryFileName);
}

void CBaseFileThread::ExecuteActionSelf()
{
    if (CanExecuteAction())
        DoExecuteAction();
}

void CBaseFileThread::DoExecuteAction()
{
    DoFileAction();
    if (mError != noErr)
        DoIfError();
}

Boolean CBaseFileThread::YieldSelf()
{
    if (mProgress)
        *mProgress = UInt32(mProgressBase + (mDoneBytes + 1023) / 1024);
    if (!mParent)
        return false;
    mParent->YieldSelf(kYieldPeriod);
    // True when the parent was cancelled; without a parent the action is never cancelled.
    return mParent->ThreadCancelled();
}

Boolean CBaseFileThread::CheckVolumeSize(StringPtr volumeNameOut)
{
    // An action with no destination volume needs no room.
    return mDstVRefNum == 0 || CheckDestVolumeSize(mDstVRefNum, volumeNameOut);
}

Boolean CBaseFileThread::CheckDestVolumeSize(SInt16 vRefNum, StringPtr volumeNameOut)
{
    if (volumeNameOut) {
        HParamBlockRec pb{};
        volumeNameOut[0] = 0;
        pb.volumeParam.ioVRefNum = vRefNum;
        pb.volumeParam.ioNamePtr = volumeNameOut;
        PBHGetVInfoSync(&pb);
    }
    UInt32 freeKB = GetFreeSize(vRefNum);
    // A shortfall is checked again once against a fresh figure after Forget.
    if (!HasRoom(freeKB)) {
        // An estimate that falls short is not trusted: the volume itself decides.
        CFreeSpaceEstimate::Shared().Forget(vRefNum);
        freeKB = GetFreeSize(vRefNum);
    }
    if (!HasRoom(freeKB)) {
        mError = dskFulErr;
        return false;
    }
    // The larger of the source size and the computed destination size is charged, so later checks
    // on the same volume see less room.
    CFreeSpaceEstimate::Shared().Spend(vRefNum, std::max(mSizeKB, mNeededKB));
    return true;
}

Boolean CBaseFileThread::HasRoom(UInt32 freeKB)
{
    // The source size is tried first; CalcDestFileSize runs only when that does not fit and
    // mNeededKB is still 0.
    if (freeKB >= mSizeKB)
        return true;
    if (mNeededKB == 0)
        CalcDestFileSize();
    return freeKB >= mNeededKB;
}

UInt32 CBaseFileThread::GetFileSize()
{
    // Both forks in 64 bits: a file over 4 GB must not pass the room check.
    UInt64 bytes = 0;
    UFile::GetFileU64Size(mSrcVRefNum, mSrcDirID, mName, &bytes);
    // Rounded up, so a file of 1 byte needs 1 KB.
    return UInt32((bytes + 1023) / 1024);
}

UInt32 CBaseFileThread::GetFreeSize(SInt16 vRefNum)
{
    return CFreeSpaceEstimate::Shared().FreeKB(vRefNum);
}

Boolean CBaseFileThread::IsSpecialMacOSXSystemFile() const
{
    // Without a destination there is nothing to make, and nowhere safe to make it.
    return mDstVRefNum != 0 && mDstDirID != 0 && (mSrcDirID == fsRtDirID || mDstDirID == fsRtDirID) &&
           IsSpecialRootName(mName);
}

Boolean CBaseFileThread::CheckIfSpecialMacOSXSystemFile()
{
    if (!IsSpecialMacOSXSystemFile())
        return false;
    SInt32 createdID = 0;
    if (DirCreate(mDstVRefNum, mDstDirID, mName, &createdID) == noErr &&
        std::string_view(reinterpret_cast<const char*>(mName + 1), mName[0]) != "automount") {
        CInfoPBRec pb;
        if (UFile::GetFileInfos(mDstVRefNum, mDstDirID, mName, &pb) == noErr) {
            pb.dirInfo.ioDrUsrWds.frFlags |= kIsInvisible;
            UFile::SetFileInfos(mDstVRefNum, mDstDirID, mName, &pb);
        }
    }
    return true;
}

Boolean CBaseFileThread::TemporaryFileExists()
{
    return mDstVRefNum != 0 && mDstDirID != 0 && UFile::ExistsOnDisk(mDstVRefNum, mDstDirID, kTemporaryFileName);
}

Boolean CBaseFileThread::DeleteTemporaryFile()
{
    if (!TemporaryFileExists())
        return true;
    CFileObject::Delete(mDstVRefNum, mDstDirID, kTemporaryFileName);
    // Checked again because the delete may not remove the file; a file still there sets fBsyErr.
    if (!TemporaryFileExists())
        return true;
    mError = fBsyErr;
    mErrorClass = 1;
    return false;
}
