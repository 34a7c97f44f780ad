#pragma once
// Gives a source file's name at the destination to the file that already holds the
// other names of the same source file (a hard link), in place of whatever item has
// the name there, in one step. Where the destination refuses the link (a file system
// without links, a file that has all the names it may have, a locked file), the name
// is copied as a file of its own instead, and mLinkRefused tells so.

#include "engine/CCopyFileThread.h"

class CLinkFileThread : public CCopyFileThread {
public:
    CLinkFileThread(SInt16 srcVRefNum, SInt32 srcDirID, ConstStr255Param name, SInt16 dstVRefNum, SInt32 dstDirID,
                    UInt32 sizeKB, const FSSpec& linkTo);

    void DoFileAction() override;
    // As a copy, but a link moves no data.
    void PreviewActionSelf() override;
    // A link takes no room; where it is refused, the copy finds a full disk as any copy does.
    void CalcDestFileSize() override { mNeededKB = 0; }

    Boolean mLinkRefused = false;

private:
    // False when no link could be made: nothing has changed then.
    Boolean LinkInPlace();

    FSSpec mLinkTo;
};
