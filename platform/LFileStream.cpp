/*
 * Implements LFileStream by passing each request to the fork calls by reference number. Each
 * fork's number, or kClosed, is kept in a member, so an open fork is not opened again and a closed
 * one is not closed again. Closing resets the number even when the close fails. The stream calls
 * act on the data fork at its mark, so that fork must be open before they are used.
 */
#include "platform/LFileStream.h"

namespace {

OSErr OpenFork(const FSSpec& spec, bool resource, SInt16 permission, SInt16* refNum)
{
    // An already open fork is left as it is and reports noErr, even when a different permission is
    // asked for.
    if (*refNum != LFileStream::kClosed)
        return noErr;
    SInt16 opened = LFileStream::kClosed;
    const OSErr err = resource ? FSpOpenRF(&spec, SInt8(permission), &opened) : FSpOpenDF(&spec, SInt8(permission), &opened);
    // The number is stored only on success, so a failed open leaves the fork kClosed.
    if (err == noErr)
        *refNum = opened;
    return err;
}

OSErr CloseFork(SInt16* refNum)
{
    const OSErr err = *refNum != LFileStream::kClosed ? FSCloseFork(*refNum) : OSErr(noErr);
    *refNum = LFileStream::kClosed;
    return err;
}

} // namespace

LFileStream::~LFileStream()
{
    CloseDataFork();
    CloseResourceFork();
}

void LFileStream::SetSpecifier(const FSSpec& spec)
{
    CloseDataFork();
    CloseResourceFork();
    mMacFileSpec = spec;
}

OSErr LFileStream::OpenDataFork(SInt16 permission)
{
    return OpenFork(mMacFileSpec, false, permission, &mDataForkRefNum);
}

OSErr LFileStream::OpenResourceFork(SInt16 permission)
{
    return OpenFork(mMacFileSpec, true, permission, &mResourceForkRefNum);
}

void LFileStream::AdoptDataFork(SInt16 refNum)
{
    // The fork held before is closed first, so its number is not lost; from now on this object
    // closes the adopted number.
    CloseDataFork();
    mDataForkRefNum = refNum;
}

OSErr LFileStream::CloseDataFork()
{
    return CloseFork(&mDataForkRefNum);
}

OSErr LFileStream::CloseResourceFork()
{
    return CloseFork(&mResourceForkRefNum);
}

OSErr LFileStream::ReadAtMark(SInt16 refNum, void* buffer, SInt32& count)
{
    UInt32 actual = 0;
    // A negative count gives paramErr without touching the fork, and count then becomes 0 because
    // actual stays 0.
    const OSErr err = count < 0 ? OSErr(paramErr) : FSReadFork(refNum, fsAtMark | noCacheMask, 0, UInt32(count), buffer, &actual);
    count = SInt32(actual);
    return err;
}

OSErr LFileStream::WriteAtMark(SInt16 refNum, const void* buffer, SInt32& count)
{
    UInt32 actual = 0;
    const OSErr err = count < 0 ? OSErr(paramErr) : FSWriteFork(refNum, fsAtMark | noCacheMask, 0, UInt32(count), buffer, &actual);
    count = SInt32(actual);
    return err;
}

OSErr LFileStream::GetBytes(void* buffer, SInt32& count)
{
    return ReadAtMark(mDataForkRefNum, buffer, count);
}

OSErr LFileStream::PutBytes(const void* buffer, SInt32& count)
{
    return WriteAtMark(mDataForkRefNum, buffer, count);
}

OSErr LFileStream::SetMarker(SInt64 offset, UInt16 mode)
{
    return FSSetForkPosition(mDataForkRefNum, mode, offset);
}

SInt64 LFileStream::GetMarker() const
{
    SInt64 position = 0;
    // A failed query reads as 0, so a closed data fork looks like an empty fork at its start.
    return FSGetForkPosition(mDataForkRefNum, &position) == noErr ? position : 0;
}

SInt64 LFileStream::GetLength() const
{
    SInt64 size = 0;
    return FSGetForkSize(mDataForkRefNum, &size) == noErr ? size : 0;
}

OSErr LFileStream::SetLength(SInt64 length)
{
    return FSSetForkSize(mDataForkRefNum, fsFromStart, length);
}
