#include "engine/CCopyFileThread.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "filesystem/CFileObject.h"
#include "filesystem/CFolderAccess.h"
#include "filesystem/UFile.h"
#include "platform/AccessWord.h"
#include "toolkit/UPtr.h"

namespace {

constexpr long kCopyBufferSize = 32768;
// What the kernel copies between two yields.
constexpr UInt64 kKernelChunk = 32 * 1024 * 1024;
constexpr long kSmallestBuffer = 512;
constexpr FSCatalogInfoBitmap kTimesInfo = kFSCatInfoContentMod | kFSCatInfoAccessDate;

// Everything a copy takes on from its source: the information written onto it, and
// the kind, lock, sizes and Finder information its steps need.
constexpr FSCatalogInfoBitmap kSourceInfo = UFile::kCopiedInfoWithPrivileges | kFSCatInfoNodeFlags |
                                            kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo | UFile::kForkSizesInfo;

Boolean HasFinderInfo(const FSCatalogInfo& info)
{
    const auto set = [](const UInt8* bytes) { return std::any_of(bytes, bytes + 16, [](UInt8 b) { return b != 0; }); };
    return set(info.finderInfo) || set(info.extFinderInfo);
}

} // namespace

CCopyFileThread::CCopyFileThread(SInt16 srcVRefNum, SInt32 srcDirID, ConstStr255Param name, SInt16 dstVRefNum,
                                 SInt32 dstDirID)
    : CBaseFileThread(srcVRefNum, srcDirID, name, dstVRefNum, dstDirID)
{
}

CCopyFileThread::CCopyFileThread(SInt16 srcVRefNum, SInt32 srcDirID, ConstStr255Param name, SInt16 dstVRefNum,
                                 SInt32 dstDirID, UInt32 sizeKB)
    : CBaseFileThread(srcVRefNum, srcDirID, name, dstVRefNum, dstDirID, sizeKB)
{
}

Boolean CCopyFileThread::CanExecuteAction()
{
    mError = noErr;
    if (mSrcVRefNum == mDstVRefNum && mSrcDirID == mDstDirID)
        return false;
    // A source that cannot be read fails in the copy, with its class.
    if (ReadSource() == noErr && (mSourceInfo.permissions[2] & S_IFMT) == S_IFSOCK)
        return false;
    if (CheckIfSpecialMacOSXSystemFile())
        return false;
    return CheckVolumeSize(nullptr);
}

OSErr CCopyFileThread::ReadSource()
{
    if (mSourceRead == fnfErr)
        mSourceRead = UFile::GetMacOSXInfos(mSrcVRefNum, mSrcDirID, mName, &mSourceInfo, &mSourceName, kSourceInfo);
    return mSourceRead;
}

void CCopyFileThread::PreviewActionSelf()
{
    // What CanExecuteAction turns away, but for failures.
    mDone = (mSrcVRefNum != mDstVRefNum || mSrcDirID != mDstDirID) &&
            !UFile::IsSocketFile(mSrcVRefNum, mSrcDirID, mName) && !IsSpecialMacOSXSystemFile();
    if (mDone)
        mDoneBytes = UInt64(mSizeKB) * 1024;
}

void CCopyFileThread::CalcDestFileSize()
{
    FSCatalogInfo info{};
    if (UFile::GetMacOSXInfos(mSrcVRefNum, mSrcDirID, mName, &info, nullptr, UFile::kForkSizesInfo) != noErr) {
        mNeededKB = mSizeKB;
        return;
    }
    const UInt64 dataBytes = std::min(info.dataPhysicalSize, info.dataLogicalSize);
    mNeededKB = UInt32((dataBytes + info.rsrcLogicalSize + 1023) / 1024);
}

void CCopyFileThread::Fail(OSErr err, SInt16 errorClass)
{
    if (mError == noErr) {
        mError = err;
        mErrorClass = errorClass;
    }
}

void CCopyFileThread::DoFileAction()
{
    // Rights opened for the temporary file are put back whatever happens.
    CFolderAccess access(mDstVRefNum, mDstDirID);
    CFileObject source(mSrcVRefNum, mSrcDirID, mName);
    if (const OSErr err = ReadSource())
        return Fail(err, kSourceClass);
    if (mSourceInfo.nodeFlags & kFSNodeIsDirectoryMask)
        return;
    const UInt64 dataSize = mSourceInfo.dataLogicalSize;
    const UInt64 resourceSize = mSourceInfo.rsrcLogicalSize;
    mTotalBytes = dataSize + resourceSize;
    mDoneBytes = 0;

    UPtr buffer;
    if (buffer.SetMaxSize(kCopyBufferSize) < kSmallestBuffer)
        return Fail(memFullErr, 0);

    // The temporary name is its own catalog name: nothing to resolve. Until it is
    // complete and has its owner and rights, only the running user can open it.
    // The data and the information go through the one open file that creates it.
    FSSpec temporarySpec{mDstVRefNum, mDstDirID, {}};
    std::memcpy(temporarySpec.name, kTemporaryFileName, kTemporaryFileName[0] + 1u);
    CFileObject temporary(&temporarySpec);
    const auto create = [&] {
        SInt16 refNum = LFileStream::kClosed;
        const OSErr err = FSpCreatePrivateFile(&temporarySpec, &refNum);
        if (err == noErr)
            temporary.AdoptDataFork(refNum);
        return err;
    };
    OSErr err = create();
    // What an interrupted run left under the temporary name goes first.
    if (err == dupFNErr) {
        if (!DeleteTemporaryFile())
            return;
        err = create();
    }
    if (err != noErr) {
        access.SetAllAccess();
        err = create();
    }
    if (err != noErr)
        return Fail(err, kTemporaryFileClass);

    if (dataSize != 0)
        CopyFork(source, temporary, false, dataSize, buffer.GetPtr(), buffer.GetSize());
    if (resourceSize != 0 && mError == noErr)
        CopyFork(source, temporary, true, resourceSize, buffer.GetPtr(), buffer.GetSize());
    source.Close();
    if (mError != noErr) {
        temporary.Close();
        CFileObject::Delete(mDstVRefNum, mDstDirID, kTemporaryFileName);
        return;
    }
    PutInPlace(temporary);
}

// Network and full volumes may report a failed write only when the file is closed:
// a copy whose close fails goes, and the old item stays.
Boolean CCopyFileThread::CloseTemporary(CFileObject& temporary)
{
    const OSErr err = temporary.Close();
    if (err == noErr)
        return true;
    Fail(err, kWriteClass);
    CFileObject::Delete(mDstVRefNum, mDstDirID, kTemporaryFileName);
    return false;
}

void CCopyFileThread::CopyFork(CFileObject& source, CFileObject& temporary, Boolean resource, UInt64 size,
                                  Ptr buffer, long bufferSize)
{
    if (const OSErr err = resource ? source.OpenResourceFork(fsRdPerm) : source.OpenDataFork(fsRdPerm))
        return Fail(err, kSourceClass);
    if (const OSErr err = resource ? temporary.OpenResourceFork(fsWrPerm) : temporary.OpenDataFork(fsWrPerm))
        return Fail(err, kOpenWriteClass);
    const SInt16 from = resource ? source.GetResourceForkRefNum() : source.GetDataForkRefNum();
    const SInt16 to = resource ? temporary.GetResourceForkRefNum() : temporary.GetDataForkRefNum();
    // A data fork is copied by the platform (inside the kernel where the file systems
    // allow it), which keeps the source's holes and leaves zero blocks out; else (a
    // link's target) through the buffer. The 64-bit fork calls serve every size, also
    // forks of 2 GB and more.
    Boolean inKernel = !resource;
    for (UInt64 done = 0; done < size;) {
        const UInt32 chunk = UInt32(std::min<UInt64>(size - done, inKernel ? kKernelChunk : UInt64(bufferSize)));
        if (inKernel) {
            const OSErr err = FSCopyForkRange(from, to, SInt64(done), chunk);
            if (err == paramErr) {
                inKernel = false;
                continue;
            }
            if (err)
                return Fail(err, err == eofErr ? kReadClass : kWriteClass);
        } else {
            UInt32 read = 0;
            if (const OSErr err = FSReadFork(from, fsFromStart | noCacheMask, SInt64(done), chunk, buffer, &read))
                return Fail(err, kReadClass);
            UInt32 written = 0;
            const OSErr err = FSWriteFork(to, fsFromStart | noCacheMask, SInt64(done), read, buffer, &written);
            if (err)
                return Fail(err, kWriteClass);
        }
        done += chunk;
        mDoneBytes += chunk;
        if (YieldSelf())
            return Fail(kCancelledErr, 0);
    }
}

Boolean CCopyFileThread::ReplaceWithTemporary(const FSSpec& temporary, const HFSUniStr255& name, FSSpec* placed)
{
    *placed = temporary;
    const OSErr err = UFile::ReplaceItem(&temporary, &name, placed);
    // A rename that succeeds leaves the temporary name behind only between two names
    // of one file, which a new temporary file or link never is with the item it replaces
    // (a link to the file the name already holds is not made).
    if (err != noErr) {
        if (UFile::ExistsOnDisk(mDstVRefNum, mDstDirID, kTemporaryFileName))
            CFileObject::Delete(mDstVRefNum, mDstDirID, kTemporaryFileName);
        Fail(err, kWriteClass);
        return false;
    }
    mPlaced = *placed;
    mDone = true;
    return true;
}

void CCopyFileThread::PutInPlace(CFileObject& temporary)
{
    // Everything but the lock is written while the copy still has its temporary name,
    // so that the name holds only a finished copy; the times last, and only when all
    // the rest is in place: a copy that lacks part of its information never passes for
    // up to date. The mode before the Finder information: what the platform implies
    // for an executable program is then not stored as information of its own. Without
    // Finder information the owner and mode come with the rest, in the same order.
    const FSSpec temporarySpec = temporary.GetSpecifier();
    const FSCatalogInfo& info = mSourceInfo;
    // A source removed while it was copied leaves the old item in place.
    FSCatalogInfo now{};
    if (const OSErr err = UFile::GetMacOSXInfos(mSrcVRefNum, mSrcDirID, mName, &now, nullptr, kFSCatInfoNone)) {
        temporary.Close();
        CFileObject::Delete(mDstVRefNum, mDstDirID, kTemporaryFileName);
        return Fail(err, kWriteClass);
    }
    // A plain file takes its information through the file still open, the rest (a link
    // or node, which takes the file's place, and Finder information, which may say it
    // is one) by name once the file is closed.
    const Boolean throughFile = (mode_t(info.permissions[2]) & S_IFMT) == S_IFREG && !HasFinderInfo(info);
    const auto write = [&](FSCatalogInfoBitmap bitmap) {
        return throughFile ? FSSetForkCatalogInfo(temporary.GetDataForkRefNum(), bitmap, &info)
                           : UFile::SetMacOSXInfos(&temporarySpec, &info, nullptr, bitmap);
    };
    if (!throughFile && !CloseTemporary(temporary))
        return;
    if (HasFinderInfo(info)) {
        const long accessWord = long(AccessWord::FromMode(mode_t(info.permissions[2])));
        if (const OSErr err = UFile::SetOwner(temporarySpec.vRefNum, temporarySpec.parID, temporarySpec.name,
                                              long(info.permissions[0]), long(info.permissions[1]), accessWord))
            Fail(err, kWriteClass);
        if (const OSErr err = write(kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo))
            Fail(err, kWriteClass);
    }
    if (const OSErr err = write(UFile::kCopiedInfo & ~kTimesInfo))
        Fail(err, kWriteClass);
    if (mError == noErr) {
        if (const OSErr err = write(kTimesInfo))
            Fail(err, kWriteClass);
    }
    if (throughFile && !CloseTemporary(temporary))
        return;

    // The old item is replaced in one step: the name never goes missing.
    FSSpec copy{};
    const Boolean placed = ReplaceWithTemporary(temporarySpec, mSourceName, &copy);
    temporary.SetSpecifier(copy);
    if (!placed)
        return;
    // The lock last: it forbids every later change, the rename too.
    if (info.nodeFlags & kFSNodeLockedMask) {
        if (const OSErr err = UFile::SetLock(copy.vRefNum, copy.parID, copy.name, true))
            Fail(err, kWriteClass);
    }
}
