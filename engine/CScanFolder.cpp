/*
 * Builds one-level listings of a folder as length-prefixed scan records, and walks a tree with one
 * listing per depth to count folders, files and kilobytes. StartScan resets the counts and sets
 * mDirID[0] to the folder's content ID, or to 0 for a file. RunSelf then either counts the single
 * file or calls ScanFolder. ScanFolder keeps mDirID and mDepth in step with its stack of levels,
 * so that mDirID[mDepth] is the folder whose listing is being read. The CheckFolder, CheckFile and
 * PostCheckFolder hooks decide what is counted.
 */
#include "engine/CScanFolder.h"

#include <memory>

#include "filesystem/UFile.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"

namespace {

constexpr long kListStep = 260;
constexpr long kYieldPeriod = 12;
// Example: a 250-character name gives a record length of 250 + 4 + 1 = 255, the most the length
// byte can hold.
constexpr UInt8 kLongestName = 255 - CScanFolder::kNameOffset - 1;

} // namespace

CListStructs* CScanFolder::GetOneLevelList(SInt16 vRefNum, SInt32 dirID, long excludeMask)
{
    auto list = std::make_unique<CListStructs>(nullptr, CListStructs::kOwnLength8, kListStep);
    // Catalog indexes start at 1; entries that cannot be read are skipped, and the first other
    // error ends the listing.
    for (SInt32 index = 1;; ++index) {
        Str255 catalogName{};
        CInfoPBRec pb;
        const OSErr err = UFile::GetIndexedInfo(vRefNum, dirID, index, &pb, catalogName);
        if (UFile::IsUnreadableEntry(err, catalogName))
            continue;
        if (err != noErr)
            break;
        UInt8 record[256] = {};
        Str255 longName{};
        UFile::GetFileLongName(vRefNum, dirID, catalogName, longName);
        // A name too long for the record, or a long name that leads elsewhere (the same
        // text in another form), is kept as its catalog name, which reaches the item.
        const Boolean longNameFits = longName[0] <= kLongestName;
        ConstStr255Param name =
            longNameFits && UFile::LongNameReaches(vRefNum, dirID, catalogName, longName) ? longName : catalogName;
        const Boolean folder = (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0;
        const UInt16 finderFlags = folder ? pb.dirInfo.ioDrUsrWds.frFlags : pb.hFileInfo.ioFlFndrInfo.fdFlags;
        UInt8 flags = folder ? kScanFolder : 0;
        if (finderFlags & kIsAlias)
            flags |= kScanAlias;
        if (finderFlags & kIsInvisible)
            flags |= kScanInvisible;
        // A folder is a companion only at the volume root and only when invisible; a file is
        // judged by its type, creator and long name.
        const Boolean companion = folder ? dirID == fsRtDirID && (flags & kScanInvisible) &&
                                               UFile::IsSystemCompanionFolder(longName)
                                         : UFile::IsSystemCompanionFile(pb.hFileInfo.ioFlFndrInfo.fdType,
                                                                        pb.hFileInfo.ioFlFndrInfo.fdCreator, longName);
        if (companion)
            flags |= kScanSystem;
        if (flags & UInt8(excludeMask))
            continue;
        record[0] = UInt8(name[0] + kNameOffset + 1);
        record[1] = folder ? 1 : 0;
        record[3] = flags;
        CStr255::CopyPString(name, record + kNameOffset);
        list->AddStructToList(record, record[0]);
    }
    return list.release();
}

void CScanFolder::StartScan(const FSSpec* item, long options, long excludeMask)
{
    mItem = *item;
    mOptions = UInt32(options);
    mExcludeMask = UInt32(excludeMask);
    mFolderCount = 0;
    mFileCount = 0;
    mScannedKB = 0;
    mDepth = 0;
    long folderID = 0;
    // A file, or a folder whose content ID cannot be read, leaves entry 0 at 0, which RunSelf
    // takes as a single file.
    mDirID.assign(1, UFile::IsFolder(item->vRefNum, item->parID, item->name) &&
                             UFile::GetFolderContentID(item, &folderID)
                         ? SInt32(folderID)
                         : 0);
    Resume();
}

void CScanFolder::RunSelf()
{
    mDepth = 0;
    if (mDirID[0] != 0)
        return ScanFolder();
    CInfoPBRec pb;
    // A single file counts only when its info is readable and CheckFile accepts it.
    if (UFile::GetFileInfos(mItem.vRefNum, mItem.parID, mItem.name, &pb) == noErr && CheckFile(&pb.hFileInfo)) {
        ++mFileCount;
        mScannedKB += UInt32(UFile::GetFileSizeKB(pb.hFileInfo, mItem.vRefNum, mItem.parID, mItem.name));
    }
}

void CScanFolder::ScanFolder()
{
    // A listing per depth instead of a recursion: no tree is too deep for the thread's stack.
    struct Level {
        std::unique_ptr<CListStructs> list;
        long next = 1;
        DirInfo folder{}; // for PostCheckFolder
    };
    std::vector<Level> levels;
    levels.push_back({std::unique_ptr<CListStructs>(GetOneLevelList(mItem.vRefNum, mDirID[0], long(mExcludeMask)))});
    while (!levels.empty()) {
        Level& level = levels.back();
        // When the thread stops running, each pass closes one level, so every folder that was
        // opened still gets PostCheckFolder on the way out.
        if (level.next > level.list->GetCount() || !ThreadRunning()) {
            DirInfo folder = level.folder;
            levels.pop_back();
            // The scanned folder's own level holds no DirInfo and is never passed to
            // PostCheckFolder.
            if (levels.empty())
                break;
            mDirID.pop_back();
            --mDepth;
            PostCheckFolder(&folder);
            YieldSelf(kYieldPeriod);
            continue;
        }
        const SInt32 folderID = mDirID[mDepth];
        const ConstStringPtr name = reinterpret_cast<ConstStringPtr>(level.list->GetNthStructPtr(level.next++)) +
                                    kNameOffset;
        Str255 itemName;
        CStr255::CopyPString(name, itemName);
        CInfoPBRec pb;
        if (UFile::GetFileInfos(mItem.vRefNum, folderID, itemName, &pb) != noErr)
            continue;
        if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) {
            // A folder refused by CheckFolder is neither counted nor entered.
            if (CheckFolder(&pb.dirInfo)) {
                ++mFolderCount;
                ++mDepth;
                mDirID.push_back(pb.dirInfo.ioDrDirID);
                levels.push_back({std::unique_ptr<CListStructs>(
                                      GetOneLevelList(mItem.vRefNum, pb.dirInfo.ioDrDirID, long(mExcludeMask))),
                                  1, pb.dirInfo});
                continue;
            }
        } else if (CheckFile(&pb.hFileInfo)) {
            ++mFileCount;
            mScannedKB += UInt32(UFile::GetFileSizeKB(pb.hFileInfo, mItem.vRefNum, folderID, itemName));
        }
        YieldSelf(kYieldPeriod);
    }
}
