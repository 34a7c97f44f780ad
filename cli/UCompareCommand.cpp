/*
 * Runs the compare command: it resolves the two operands, walks both trees on a CCompareThread and
 * prints the differences as an indented outline with marker columns. A count line follows. Options
 * add size, date and owner differences to the mask that selects rows. SIGINT and SIGTERM cancel
 * the walk. The exit status tells whether it was cancelled, lost a volume or finished.
 */
#include "cli/UCompareCommand.h"

#include <iostream>
#include <string>

#include "cli/CCommandLine.h"
#include "cli/CEndPoint.h"
#include "cli/ExitStatus.h"
#include "cli/StInterruptHandler.h"
#include "cli/UText.h"
#include "engine/CCompareList.h"
#include "engine/CCompareThread.h"
#include "toolkit/CStr255.h"

namespace {

// The window's three marker columns: one side only or size; not compared or date; other
// side only or owners.
std::string Markers(UInt8 bits)
{
    // Each of the three columns defaults to a space, and the first matching bit wins: for example,
    // a row missing on the first side shows '>' even if its size also differs.
    std::string markers = "   ";
    if (bits & kOnlyOnSecond)
        markers[0] = '>';
    else if (bits & kSizeDiffers)
        markers[0] = 's';
    if (bits & kNotCompared)
        markers[1] = '?';
    else if (bits & kDateDiffers)
        markers[1] = 'd';
    if (bits & kOnlyOnFirst)
        markers[2] = '<';
    else if (bits & (kFileOwnerDiffers | kFolderOwnerDiffers))
        markers[2] = 'o';
    return markers;
}

// The rows at `level` from entry `start` on, each folder followed by its own rows.
void PrintLevel(const CCompareList& list, long start, UInt8 level, UInt8 mask, std::ostream& out)
{
    for (long index = start; index <= list.GetCount(); ++index) {
        const CompareStruct item = list.GetItem(index);
        // A shallower row ends this folder's rows.
        if (item.level < level)
            return;
        // Deeper rows belong to a folder printed earlier and are skipped here. Rows whose shown
        // bits miss the mask are left out, together with what lies under them.
        if (item.level > level || (list.GetShownBits(index, mask) & mask) == 0)
            continue;
        out << Markers(item.differences) << ' ' << std::string(2 * std::size_t(level), ' ')
            << UText::FromPString(item.name) << (item.isFolder ? "/" : "") << '\n';
        // The recursion covers the folder's contents; the outer loop then skips those rows by
        // level.
        if (item.isFolder)
            PrintLevel(list, index + 1, UInt8(level + 1), mask, out);
    }
}

} // namespace

int UCompareCommand::Run(const CCommandLine& line)
{
    CEndPoint first;
    CEndPoint second;
    std::string error;
    if (!first.Resolve(line.mOperands[0], &error) || !second.Resolve(line.mOperands[1], &error)) {
        std::cerr << "varno-cli: " << error << "\n";
        return kExitBadUsage;
    }
    // One-side-only and not-compared rows always count; each option adds its difference.
    UInt8 mask = kFileAndFolder | kNotCompared;
    if (line.Has("sizes"))
        mask |= kSizeDiffers;
    if (line.Has("dates"))
        mask |= kDateDiffers;
    if (line.Has("file-owners"))
        mask |= kFileOwnerDiffers;
    if (line.Has("folder-owners"))
        mask |= kFolderOwnerDiffers;

    CCompareList list;
    // The scheduler disposes of the thread once it has ended.
    auto* thread = new CCompareThread(first.mVRefNum, SInt32(first.mDirID), second.mVRefNum, SInt32(second.mDirID), &list);
    {
        StInterruptHandler interrupts;
        thread->Resume();
        // The handler is active only while the walk runs; a signal cancels the thread, and the
        // loop waits for it to finish.
        while (!thread->ThreadFinished()) {
            if (StInterruptHandler::Interrupted())
                thread->CancelThread();
            LThread::Yield();
        }
    }
    // Read before the thread is resumed again to end, which lets the scheduler dispose of it.
    const bool cancelled = thread->ThreadCancelled();
    const bool volumeGone = thread->mEndError == nsvErr;
    thread->Resume();
    LThread::Yield();

    std::cout << "> only in " << second.mPath << ", < only in " << first.mPath
              << ", s size, d date, o owner or permissions, ? not compared\n";
    PrintLevel(list, 1, 0, mask, std::cout);
    long shown = 0;
    // This counts every entry with a masked difference, not only the rows PrintLevel printed.
    for (long index = 1; index <= list.GetCount(); ++index)
        shown += (list.GetItem(index).differences & mask) != 0;
    Str255 count;
    CStr255::ConvLongToString(shown, count, kFormatGroupThousands);
    std::cout << UText::FromPString(count) << (shown == 1 ? " difference" : " differences")
              << (cancelled ? " before the comparison was cancelled" : "")
              << (volumeGone ? " before a volume went away: the comparison is not complete" : "") << "\n";
    // Cancelling takes precedence over a lost volume in the exit status.
    if (cancelled)
        return kExitRefused;
    return volumeGone ? kExitErrors : kExitFinished;
}
