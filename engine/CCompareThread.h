#pragma once
// The comparison of two folder hierarchies (two volumes in the compare window):
// walks both one level at a time with the pairing of the action run and reports
// every item that differs, with what differs, to its sink.

#include <string>
#include <vector>

#include "engine/CBaseActionThread.h"

class CCompareSink;
struct CompFolderStruct;

class CCompareThread : public CBaseActionThread {
public:
    // The folders (2 for volume roots) compared; `sink` is not owned.
    CCompareThread(SInt16 firstVRefNum, SInt32 firstDirID, SInt16 secondVRefNum, SInt32 secondDirID,
                   CCompareSink* sink);

    void RunSelf() override;
    // The window waits on this walk: it gets its turn every 2 ticks, whatever longer
    // period the shared listing asks for.
    void YieldSelf(long ticks) override;
    // Reported as not compared; the listing goes on.
    void ItemNotListed(UInt8 side, ConstStr255Param name, OSErr err) override;

    UInt32 mComparedFiles = 0; // progress: files of the first side compared so far
    // Why the walk ended before it saw everything: nsvErr when a volume went away.
    OSErr mEndError = noErr;

private:
    void AddItem(ConstStr255Param name, UInt8 differences, Boolean isFolder);
    void ComparePair(const CompFolderStruct& first, const CompFolderStruct& second);
    // An item without a namesake on the other side.
    void ReportAlone(const CompFolderStruct& item);
    // Owner, group, access rights or set-uid bit differ.
    Boolean OwnersDiffer(const CompFolderStruct& first, const CompFolderStruct& second);
    // Reports the folder and goes into it; a folder at the deepest level is reported
    // as not compared instead.
    void AddFolderAndDescend(ConstStr255Param name, UInt8 differences, const CompFolderStruct& first,
                             const CompFolderStruct* second);
    Boolean VolumesMounted() const;

    // Whether an entry of that name could not be read on either side at this level:
    // its namesake on the other side has then no partner to be compared with.
    Boolean NotListedHere(ConstStr255Param name) const;

    CCompareSink* mSink;
    // Per level, the names of the entries that could not be read.
    std::vector<std::vector<std::string>> mNotListed;
};
