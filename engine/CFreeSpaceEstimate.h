#pragma once
// The free space of the destination volumes as the copies see it between two reads of
// the volume: a read is taken off by what each copy was granted since, and the volume
// is read again once that reaches a few megabytes or the estimate runs short. Volume
// numbers are never given twice in a process, so an estimate never outlives its volume.
//
// Others may write to the volume between two reads: a copy granted room it then lacks
// fails as a full volume does while writing, and leaves the old item and no temporary
// file. Only the copies of one estimate are taken off; an estimate is never too low
// for long, since freed space is seen on the next read.

#include <map>

#include "platform/MacTypes.h"

class CFreeSpaceEstimate {
public:
    static CFreeSpaceEstimate& Shared();

    // Free kilobytes of the volume, read again when the estimate is stale.
    UInt32 FreeKB(SInt16 vRefNum);
    // `kilobytes` were granted to a copy onto the volume.
    void Spend(SInt16 vRefNum, UInt32 kilobytes);
    // The next FreeKB reads the volume.
    void Forget(SInt16 vRefNum) { mVolumes.erase(vRefNum); }

private:
    struct Volume {
        UInt64 readKB = 0;
        UInt64 spentKB = 0;
    };
    std::map<SInt16, Volume> mVolumes;
};
