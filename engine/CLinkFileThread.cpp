/*
 * Puts a hard link to mLinkTo at the destination under the source file's name, and falls back to
 * the inherited copy when no link can be made.
 */
#include "engine/CLinkFileThread.h"

#include <cstring>

#include "filesystem/CFileObject.h"
#include "filesystem/UFile.h"

CLinkFileThread::CLinkFileThread(SInt16 srcVRefNum, SInt32 srcDirID, ConstStr255Param name, SInt16 dstVRefNum,
                                 SInt32 dstDirID, UInt32 sizeKB, const FSSpec& linkTo)
    : CCopyFileThread(srcVRefNum, srcDirID, name, dstVRefNum, dstDirID, sizeKB), mLinkTo(linkTo)
{
}

void CLinkFileThread::DoFileAction()
{
    if (LinkInPlace())
        return;
    // LinkInPlace changed nothing, so the ordinary copy starts from the same state.
    mLinkRefused = true;
    CCopyFileThread::DoFileAction();
}

void CLinkFileThread::PreviewActionSelf()
{
    CCopyFileThread::PreviewActionSelf();
    mDoneBytes = 0;
}

Boolean CLinkFileThread::LinkInPlace()
{
    // The name is the source's exact one, as a copy would take it.
    FSSpec source{};
    FSCatalogInfo info{};
    HFSUniStr255 name{};
    // If the source cannot be found or its name cannot be read, no link is tried.
    if (UFile::MakeFileSpec(mSrcVRefNum, mSrcDirID, mName, &source) != noErr ||
        UFile::GetMacOSXInfos(&source, &info, &name, kFSCatInfoNone) != noErr)
        return false;
    FSSpec temporary{mDstVRefNum, mDstDirID, {}};
    std::memcpy(temporary.name, kTemporaryFileName, kTemporaryFileName[0] + 1u);
    // The link is first made under the temporary name, and ReplaceWithTemporary then gives it the
    // source's name that was read above.
    OSErr err = FSpMakeHardLink(&mLinkTo, &temporary);
    // What an interrupted run left under the temporary name goes first.
    if (err == dupFNErr && DeleteTemporaryFile())
        err = FSpMakeHardLink(&mLinkTo, &temporary);
    if (err != noErr)
        return false;
    FSSpec placed{};
    ReplaceWithTemporary(temporary, name, &placed);
    return true;
}
