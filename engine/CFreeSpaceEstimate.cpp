#include "engine/CFreeSpaceEstimate.h"

#include <algorithm>

#include "filesystem/UFile.h"

namespace {

// Granted between two reads: a few thousand small files, or one larger one per read.
constexpr UInt64 kRereadKB = 16 * 1024;

// A volume of more than 4 TB free has room for any copy the 32-bit count can ask for.
UInt32 Clamped(UInt64 kilobytes)
{
    return UInt32(std::min<UInt64>(kilobytes, 0xFFFFFFFF));
}

} // namespace

CFreeSpaceEstimate& CFreeSpaceEstimate::Shared()
{
    static CFreeSpaceEstimate estimate;
    return estimate;
}

UInt32 CFreeSpaceEstimate::FreeKB(SInt16 vRefNum)
{
    const auto known = mVolumes.find(vRefNum);
    if (known != mVolumes.end() && known->second.spentKB < kRereadKB && known->second.spentKB < known->second.readKB)
        return Clamped(known->second.readKB - known->second.spentKB);
    unsigned long freeKB = 0;
    if (UFile::GetSizeInVolume(vRefNum, nullptr, &freeKB) != noErr) {
        mVolumes.erase(vRefNum);
        return 0;
    }
    mVolumes[vRefNum] = Volume{freeKB, 0};
    return Clamped(freeKB);
}

void CFreeSpaceEstimate::Spend(SInt16 vRefNum, UInt32 kilobytes)
{
    const auto known = mVolumes.find(vRefNum);
    if (known != mVolumes.end())
        known->second.spentKB += (UInt64(kilobytes) + 7) / 4 * 4; // whole blocks, and one for the file system's own
}
