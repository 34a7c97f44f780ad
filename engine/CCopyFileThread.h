#pragma once
// Copies one file into a destination folder, replacing the item of the same name
// there. Both forks go into the temporary file first, made private to the running
// user and kept open; the complete copy then receives the source's owner, permissions, catalog
// information, extended attributes and times, and only then takes the final name in
// place of the old item, in one step, before it is locked like the source. A copy
// that fails or is cancelled leaves the old item untouched and no temporary file.
//
// Links, FIFOs and device nodes need nothing of their own here: the platform gives a
// link's target as its data fork and turns the finished file into the same link or
// node when the source's information is written onto it.

#include "engine/CBaseFileThread.h"

class CFileObject;

class CCopyFileThread : public CBaseFileThread {
public:
    // Where a copy failed (mErrorClass).
    enum : SInt16 {
        kTemporaryFileClass = 1, // the temporary file could not be created
        kSourceClass = 2,        // source information unreadable or a source fork would not open
        kOpenWriteClass = 3,     // a fork of the temporary file would not open for writing
        kReadClass = 4,
        kWriteClass = 5,         // writing, or putting the finished copy in place
    };

    CCopyFileThread(SInt16 srcVRefNum, SInt32 srcDirID, ConstStr255Param name, SInt16 dstVRefNum, SInt32 dstDirID);
    // With the source's size in kilobytes as its listed record gives it.
    CCopyFileThread(SInt16 srcVRefNum, SInt32 srcDirID, ConstStr255Param name, SInt16 dstVRefNum, SInt32 dstDirID,
                    UInt32 sizeKB);

    Boolean CanExecuteAction() override;
    void DoFileAction() override;
    // A copy moves the source's size, unless there is nothing to copy.
    void PreviewActionSelf() override;
    // A sparse file needs only its allocated blocks at the destination.
    void CalcDestFileSize() override;

    // Where the finished item lies; volume 0 until it is in place.
    FSSpec mPlaced{};

protected:
    void Fail(OSErr err, SInt16 errorClass);
    // The item under the temporary name takes `name` in place of the old item, in one
    // step; false, with mError, when it could not.
    Boolean ReplaceWithTemporary(const FSSpec& temporary, const HFSUniStr255& name, FSSpec* placed);

private:
    // The source's record, read once for every step of the copy: its kind, sizes and
    // lock, and all the copy takes on. Read before the data, so that a source changed
    // while it is copied leaves its copy with the older times, to be copied again.
    OSErr ReadSource();
    // One fork into the temporary file; mError tells when it failed.
    void CopyFork(CFileObject& source, CFileObject& temporary, Boolean resource, UInt64 size, Ptr buffer,
                     long bufferSize);
    // The temporary file takes the source's name and information.
    void PutInPlace(CFileObject& temporary);
    // Closes the temporary file; false, with mError, when the close failed and the
    // file is gone.
    Boolean CloseTemporary(CFileObject& temporary);

    OSErr mSourceRead = fnfErr; // until read
    FSCatalogInfo mSourceInfo{};
    HFSUniStr255 mSourceName{};
};
