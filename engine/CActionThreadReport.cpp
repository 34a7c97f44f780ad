// The log of the action run, its report file, and the alert of a full destination.

#include <vector>

#include "engine/CActionThread.h"
#include "engine/CBaseFileThread.h"
#include "engine/CDeleteFolder.h"
#include "filesystem/CFileObject.h"
#include "filesystem/UFile.h"
#include "toolkit/CListStructs.h"
#include "toolkit/UDate.h"

namespace {

constexpr UInt32 kReportThrottle = 10;

} // namespace

void CActionThread::AddToLog(ConstStr255Param name, Boolean isFolder, SInt16 errorClass)
{
    AddToLog(name, mLevel, isFolder, errorClass);
}

void CActionThread::AddToLog(ConstStr255Param name, SInt32 level, Boolean isFolder, SInt16 errorClass)
{
    if (!mWriteReport)
        return;
    // Folders entered without a failure inside go as soon as the walk logs at their level or above.
    while (mLog->GetCount() > 0) {
        const auto* last = reinterpret_cast<const LogEntryStruct*>(mLog->GetNthStructPtr(mLog->GetCount()));
        if (last->errorClass != 0 || last->level < level)
            break;
        mLog->RemoveNthItem(mLog->GetCount());
    }
    const LogEntryStruct entry = UReportFile::MakeLogEntry(name, level, isFolder, errorClass);
    mLog->AddStructToList(&entry, entry.length);

    const UInt64 now = UDate::Now();
    if (mNextReportWrite < now + kReportThrottle) {
        mNextReportWrite = UInt32(now + kReportThrottle);
        UpdateReportFile(mDestVRefNum, mDestDirID[0]);
    }
}

void CActionThread::LogFailedDeletion(const CompFolderStruct& record, Boolean isFolder, const CDeleteFolder& deletion)
{
    AddToLog(GetLongName(&record), isFolder, deletion.mErrorClass);
    for (const CDeleteFolder::StayedItem& item : deletion.mStayed)
        AddToLog(item.name, mLevel + item.depth, item.isFolder, deletion.mErrorClass);
    ++mHeader.errors;
}

void CActionThread::UpdateReportFile(SInt16 vRefNum, SInt32 dirID)
{
    mHeader.vRefNum = mSourceVRefNum;
    mHeader.filesHandled = mFilesHandled;
    mHeader.kilobytesHandled = mCopiedKB;
    if (!mWriteReport || mPreview || vRefNum == 0 || dirID == 0)
        return;
    const std::vector<UInt8> bytes = UReportFile::Encode(mHeader, *mLog);

    // A full disk or a failed write never leaves a cut report behind; a run goes on
    // without its file, and its report stays whole in memory.
    UFile::WriteWholeFile(vRefNum, dirID, mReportName, CBaseFileThread::kTemporaryFileName, UReportFile::kCreator,
                          UReportFile::kFileType, true, bytes.data(), long(bytes.size()));
}

void CActionThread::DisplayDiskFullAlert(ConstStr255Param volumeName, CBaseThread* thread)
{
    if (sDiskFullAlertHook)
        sDiskFullAlertHook(volumeName, thread);
    thread->CancelThread();
}
