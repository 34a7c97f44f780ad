/*
 * Walks two folder hierarchies one level at a time. RunSelf keeps one paired listing per level: it
 * lists a level on reaching it, handles one pair or lone item per turn, and climbs back when the
 * listing empties; AddFolderAndDescend enters a folder by storing its dir IDs for the next level.
 * ComparePair and ReportAlone set each item's difference bits, and AddItem passes the record to
 * the sink.
 */
#include "engine/CCompareThread.h"

#include <algorithm>

#include "engine/CCompareList.h"
#include "filesystem/UFile.h"
#include "platform/DateTimeUtils.h"
#include "toolkit/CListStructs.h"

namespace {

// Set-uid bit of the mode word; OwnersDiffer compares only this bit of the mode.
constexpr UInt32 kSetUIDBit = 04000;
// A pass of the window's loop every 2 ticks (about 33 ms) costs the walk nothing
// measurable; 12 left the window without an answer for 0.2 s at a time.
constexpr long kWindowYieldTicks = 2;

Boolean IsFolderRecord(const CompFolderStruct& record)
{
    return (record.flags & kCompFolder) != 0;
}

} // namespace

CCompareThread::CCompareThread(SInt16 firstVRefNum, SInt32 firstDirID, SInt16 secondVRefNum, SInt32 secondDirID,
                               CCompareSink* sink)
    : mSink(sink)
{
    mSourceVRefNum = firstVRefNum;
    mDestVRefNum = secondVRefNum;
    mSourceDirID[0] = firstDirID;
    mDestDirID[0] = secondDirID;
}

void CCompareThread::AddItem(ConstStr255Param name, UInt8 differences, Boolean isFolder)
{
    CompareStruct record{};
    record.level = UInt8(mLevel);
    record.isFolder = isFolder ? 1 : 0;
    record.differences = differences;
    // The Pascal name is copied with its length byte: name[0] + 1 bytes, e.g. 6 for a 5-character
    // name.
    std::copy(name, name + name[0] + 1, record.name);
    mSink->AddItem(record);
}

Boolean CCompareThread::OwnersDiffer(const CompFolderStruct& first, const CompFolderStruct& second)
{
    long owners[2][3] = {};
    FSCatalogInfo infos[2] = {};
    const CompFolderStruct* records[2] = {&first, &second};
    for (int side = 0; side < 2; ++side) {
        const CompFolderStruct& record = *records[side];
        UFile::GetOwner(record.vRefNum, record.parentID, record.name, &owners[side][0], &owners[side][1],
                        &owners[side][2]);
        UFile::GetMacOSXInfos(record.vRefNum, record.parentID, record.name, &infos[side], nullptr,
                              kFSCatInfoPermissions);
    }
    // Any of the three owner values differing decides; otherwise only the set-uid bit of
    // permissions[2] counts, so other mode changes alone go unreported.
    if (owners[0][0] != owners[1][0] || owners[0][1] != owners[1][1] || owners[0][2] != owners[1][2])
        return true;
    return (infos[0].permissions[2] & kSetUIDBit) != (infos[1].permissions[2] & kSetUIDBit);
}

void CCompareThread::ComparePair(const CompFolderStruct& first, const CompFolderStruct& second)
{
    if (IsFolderRecord(first) != IsFolderRecord(second)) {
        // Only a folder on the first side is walked: the row's content is the first's.
        AddFolderAndDescend(first.name, kFileAndFolder, first, nullptr);
        return;
    }
    if (IsFolderRecord(first)) {
        AddFolderAndDescend(first.name, OwnersDiffer(first, second) ? kFolderOwnerDiffers : 0, first, &second);
        return;
    }
    ++mFilesExamined;
    UInt8 differences = 0;
    // Listed kilobytes first; the exact byte sizes are read only when those match, since two files
    // of 10 KB each can still differ in bytes.
    if (first.sizeKB != second.sizeKB ||
        UFile::GetFileSize(first.vRefNum, first.parentID, first.name) !=
            UFile::GetFileSize(second.vRefNum, second.parentID, second.name))
        differences |= kSizeDiffers;
    if (first.dirIDOrModDate != second.dirIDOrModDate)
        differences |= kDateDiffers;
    if (OwnersDiffer(first, second))
        differences |= kFileOwnerDiffers;
    // A file without differences gives no record but still counts as compared.
    if (differences != 0)
        AddItem(first.name, differences, false);
    ++mComparedFiles;
}

void CCompareThread::AddFolderAndDescend(ConstStr255Param name, UInt8 differences, const CompFolderStruct& first,
                                        const CompFolderStruct* second)
{
    // A UInt8 level holds at most 255, so a folder there is reported as not compared and not
    // entered.
    if (mLevel >= kDeepestCompareLevel) {
        AddItem(name, UInt8(differences | kNotCompared), true);
        return;
    }
    AddItem(name, differences, true);
    EnterLevel();
    // first.side picks its side's array for the new level; for a pair, the second folder's dir ID
    // always goes to the destination array.
    if (IsFolderRecord(first))
        (first.side == 0 ? mSourceDirID : mDestDirID)[mLevel] = SInt32(first.dirIDOrModDate);
    if (second)
        mDestDirID[mLevel] = SInt32(second->dirIDOrModDate);
}

void CCompareThread::YieldSelf(long ticks)
{
    // Caps the period: a request for 12 ticks becomes 2, one for 1 stays 1.
    CBaseActionThread::YieldSelf(std::min(ticks, kWindowYieldTicks));
}

void CCompareThread::RunSelf()
{
    // The first turn is as short as the others.
    mLastYield = TickCount();
    mLevel = 0;
    mTotalFiles = UInt32(UFile::GetNumFilesInVolume(mSourceVRefNum));
    while (ThreadRunning()) {
        // What is read after a volume went away would be reported as differences.
        if (!VolumesMounted()) {
            mEndError = nsvErr;
            break;
        }
        // One step per turn: list the level if not yet listed, climb when its listing is empty,
        // else handle one item.
        CListStructs* list = mLevelList[mLevel].get();
        if (!list) {
            // Grows to reach this level and never shrinks; the level's names are cleared so names
            // from an earlier folder at this depth do not match.
            mNotListed.resize(std::max<std::size_t>(mNotListed.size(), std::size_t(mLevel) + 1));
            mNotListed[std::size_t(mLevel)].clear();
            mLevelList[mLevel].reset(GetOneLevelList(this, mSourceVRefNum, mSourceDirID[mLevel], mDestVRefNum,
                                                     mDestDirID[mLevel], 0));
        } else if (list->GetCount() == 0) {
            // The slot is freed so the level is listed afresh when next entered; an empty level 0
            // ends the walk.
            mLevelList[mLevel].reset();
            if (mLevel == 0)
                break;
            --mLevel;
        } else {
            CompFolderStruct first{};
            CompFolderStruct second{};
            if (TakeNextItems(*list, &first, &second))
                ComparePair(first, second);
            else
                ReportAlone(first);
        }
        YieldSelf(kWindowYieldTicks);
    }
    for (auto& level : mLevelList)
        level.reset();
    // Only a complete walk shows full progress against the first volume's file count.
    if (!ThreadCancelled() && mEndError == noErr)
        mComparedFiles = mTotalFiles;
}

void CCompareThread::ReportAlone(const CompFolderStruct& item)
{
    // Only files of the first side advance progress, matching the total taken from that volume.
    if (!IsFolderRecord(item) && item.side == 0) {
        ++mComparedFiles;
        ++mFilesExamined;
    }
    // Its namesake could not be read: the record that says so stands for both.
    if (NotListedHere(item.name))
        return;
    const UInt8 side = item.side == 1 ? kOnlyOnSecond : kOnlyOnFirst;
    if (IsFolderRecord(item))
        AddFolderAndDescend(item.name, side, item, nullptr);
    else
        AddItem(item.name, side, false);
}

void CCompareThread::ItemNotListed(UInt8, ConstStr255Param name, OSErr)
{
    AddItem(name, kNotCompared, false);
    mNotListed[std::size_t(mLevel)].emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
}

Boolean CCompareThread::NotListedHere(ConstStr255Param name) const
{
    const std::vector<std::string>& names = mNotListed[std::size_t(mLevel)];
    return std::find(names.begin(), names.end(), std::string(reinterpret_cast<const char*>(name + 1), name[0])) !=
           names.end();
}

Boolean CCompareThread::VolumesMounted() const
{
    Str255 name;
    return UFile::GetVolumeName(mSourceVRefNum, name) == noErr && UFile::GetVolumeName(mDestVRefNum, name) == noErr;
}
