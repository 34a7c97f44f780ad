/*
 * Reads one level of a source folder and a destination folder into a single list of packed
 * CompFolderStruct records, and offers helpers that order, pair and compare those records.
 * GetOneLevelList walks the source entries by index and then restarts at index 1 on the
 * destination. For each entry it fills the names with FillNames and the flags with ClassifyFolder
 * or ClassifyFile, and the exclude mask and the owner's hooks then decide whether the record is
 * added. TakeNextItems takes records from the front of that list and pairs two from different
 * sides that share a name on disk. GetLongName and GetDiskName read the names packed after `name`,
 * so they depend on the layout FillNames writes.
 */
#include "engine/CBaseCompareFolder.h"

#include <algorithm>
#include <cstring>

#include "engine/CComparatorCompFolder.h"
#include "filesystem/UFile.h"
#include "toolkit/BigEndian.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"

namespace {

constexpr long kListStep = 282;
constexpr long kYieldPeriod = 12;
constexpr short kNotClassified = 9;
constexpr unsigned char kDSStoreName[] = "\x09.DS_Store";
constexpr unsigned char kFolderIconName[] = "\x05Icon\r";

Boolean SameName(ConstStr255Param a, ConstStr255Param b)
{
    return CStr255::EqualPStrings(a, b);
}

// Byte order, the shorter first on a common start.
int CompareBytes(ConstStr255Param a, ConstStr255Param b)
{
    // Only the common prefix goes to memcmp, and the lengths settle a tie: "ab" against "abc"
    // compares 2 equal bytes and then returns -1, so the shorter name sorts first.
    if (const int order = std::memcmp(a + 1, b + 1, std::min(a[0], b[0])))
        return order < 0 ? -1 : 1;
    return a[0] == b[0] ? 0 : a[0] < b[0] ? -1 : 1;
}

// Appends `text` as a Pascal string at `at`; the one after it.
UInt8* PutName(UInt8* at, ConstStr255Param text)
{
    // Copies the length byte and text[0] bytes. A 5-character name writes 6 bytes and returns
    // at+6, where the next name starts. The 512 bytes of moreNames hold two full 256-byte strings
    // after `name`.
    std::memcpy(at, text, text[0] + 1u);
    return at + text[0] + 1;
}

// The names as the record keeps them: `name` always reaches the item, the long name
// goes beside it when it does not lead to this very item (it leads nowhere, or to a
// twin in another normal form), and the name on disk whenever it is not `name`.
void FillNames(CompFolderStruct& record, SInt16 vRefNum, SInt32 dirID, ConstStr255Param catalogName)
{
    // An empty Pascal string marks a slot whose name is the same as `name`; GetLongName and
    // GetDiskName read it back as `name`.
    constexpr UInt8 kNone[] = {0};
    // An item gone since it was listed keeps `name` as its only name.
    Str255 longName{};
    Str255 diskName{};
    UFile::GetFileLongAndDiskName(vRefNum, dirID, catalogName, longName, diskName);
    // When the long name does not reach this item, `name` keeps the catalog name and the long name
    // is stored second. Otherwise the long name becomes `name` and the second slot stays empty.
    const Boolean unreachable = !UFile::LongNameReaches(vRefNum, dirID, catalogName, longName);
    ConstStr255Param kept = unreachable ? catalogName : longName;
    UInt8* end = PutName(record.name, kept);
    end = PutName(end, unreachable ? ConstStr255Param(longName) : kNone);
    // The disk name is stored third only when SameName finds it differs from `name`; otherwise the
    // slot is empty and GetDiskName falls back to `name`.
    end = PutName(end, SameName(diskName, kept) ? kNone : ConstStr255Param(diskName));
    // The length runs from the record's start to just past the third name and is stored
    // big-endian. The fixed fields take 57 bytes, so `name` "abc" with two empty slots gives
    // 57+4+1+1 = 63.
    PutBigEndian16(record.recordLength, UInt16(end - reinterpret_cast<UInt8*>(&record)));
}

// A folder is system only when it sits invisible at the root and UFile recognises it as a system
// companion folder. It is an application only outside that root-invisible case, so this code never
// sets both flags. dirIDOrModDate takes the folder's own directory ID.
void ClassifyFolder(CompFolderStruct& record, const DirInfo& dir, SInt32 parentID)
{
    // Reads the names FillNames stored, so classification must come after FillNames, as it does in
    // GetOneLevelList.
    const ConstStringPtr name = CBaseCompareFolder::GetLongName(&record);
    const Boolean atRoot = parentID == fsRtDirID;
    const Boolean invisible = (record.flags & kCompInvisible) != 0;
    record.flags |= kCompFolder;
    if (atRoot && invisible && UFile::IsSystemCompanionFolder(name))
        record.flags |= kCompSystem;
    if (!(atRoot && invisible) && UFile::IsMacOSXApplicationFolder(name))
        record.flags |= kCompApplication;
    record.dirIDOrModDate = UInt32(dir.ioDrDirID);
}

void ClassifyFile(CompFolderStruct& record, const HFileInfo& file, SInt16 vRefNum, SInt32 dirID,
                  ConstStr255Param catalogName)
{
    const ConstStringPtr name = CBaseCompareFolder::GetLongName(&record);
    record.flags |= kCompFile;
    record.fileType = file.ioFlFndrInfo.fdType;
    record.creator = file.ioFlFndrInfo.fdCreator;
    record.dirIDOrModDate = file.ioFlMdDat;
    record.sizeKB = UInt32(UFile::GetFileSizeKB(file, vRefNum, dirID, catalogName));
    record.linkCount = file.ioFlLinkCount;
    record.fileNumber = file.ioFlFileNumber;
    if (UFile::IsSystemCompanionFile(record.fileType, record.creator, name))
        record.flags |= kCompSystem;
    if ((record.flags & kCompInvisible) && SameName(name, kFolderIconName))
        record.flags |= kCompFolderIcon;
    // A file already marked system gets neither flag; any other file whose type UFile classifies
    // becomes a document or an application by IsDocument.
    if (!(record.flags & kCompSystem) && UFile::GetFileType(record.fileType, record.creator) != kNotClassified)
        record.flags |= UFile::IsDocument(record.fileType) ? kCompDocument : kCompApplication;
    if (UFile::IsCompressedFile(record.fileType, record.creator))
        record.flags |= kCompCompressed;
    if (SameName(name, kDSStoreName))
        record.flags |= kCompDSStore;
}

// Folders that cannot be found list as nothing, on both sides.
Boolean FolderMissing(SInt16 vRefNum, SInt32 dirID)
{
    FSSpec folder{};
    return vRefNum != 0 && dirID != 0 && dirID != fsRtDirID && UFile::GetParentID(vRefNum, dirID, &folder) != noErr;
}

} // namespace

// Each vector starts with one entry for level 0, so mDestDirID[0], which GetOneLevelList reads
// through the owner, exists from the start.
CBaseCompareFolder::CBaseCompareFolder() : mSourceDirID(1), mDestDirID(1), mLevelList(1) {}

CBaseCompareFolder::~CBaseCompareFolder() = default;

void CBaseCompareFolder::EnterLevel()
{
    ++mLevel;
    // The vectors grow only when mLevel reaches their size. With size 2 and mLevel becoming 2, one
    // entry is appended to each; entries already there are reused, which is why the lines below
    // reset them either way.
    if (std::size_t(mLevel) == mLevelList.size()) {
        mSourceDirID.push_back(0);
        mDestDirID.push_back(0);
        mLevelList.emplace_back();
    }
    mSourceDirID[mLevel] = 0;
    mDestDirID[mLevel] = 0;
    mLevelList[mLevel].reset();
}

CListStructs* CBaseCompareFolder::GetOneLevelList(CBaseCompareFolder* owner, SInt16 vRefNum1, SInt32 dirID1,
                                                  SInt16 vRefNum2, SInt32 dirID2, SInt16 excludeMask)
{
    // The unique_ptr frees the list if anything throws before release hands it to the caller.
    auto list = std::make_unique<CListStructs>(new CComparatorCompFolder, CListStructs::kOwnLength16, kListStep);
    // A folder is never compared with itself, and a destination inside the source is
    // never listed as one of the source's folders.
    if (vRefNum1 == vRefNum2 && (dirID1 == dirID2 || (owner && dirID1 == owner->mDestDirID[0])))
        return list.release();
    if (FolderMissing(vRefNum1, dirID1) || FolderMissing(vRefNum2, dirID2))
        return list.release();

    // A source with volume or folder 0 is skipped by starting on side 1.
    UInt8 side = (vRefNum1 == 0 || dirID1 == 0) ? 1 : 0;
    SInt32 index = 1;
    // With an owner, the loop stops as soon as the thread is no longer running and returns what
    // has been listed so far.
    while (!owner || owner->ThreadRunning()) {
        const SInt16 vRefNum = side == 0 ? vRefNum1 : vRefNum2;
        const SInt32 dirID = side == 0 ? dirID1 : dirID2;
        CompFolderStruct record{};
        Str255 catalogName{};
        // Zeroed: a file whose links the listing leaves unread counts as one name, never another's.
        CInfoPBRec pb{};
        // A side with folder 0 gets fnfErr at once, which ends that side as if it had no more
        // entries.
        const OSErr err = dirID == 0 ? OSErr(fnfErr) : UFile::GetIndexedInfo(vRefNum, dirID, index, &pb, catalogName);
        // An entry that is there but unreadable is skipped by moving to the next index and
        // reported to the owner; the listing goes on.
        if (UFile::IsUnreadableEntry(err, catalogName)) {
            ++index;
            if (owner)
                owner->ItemNotListed(side, catalogName, err);
        } else if (err != noErr) {
            // Any other error ends the current side. On side 0 the walk switches to side 1 at
            // index 1, unless side 1 has volume or folder 0, and in that case the listing stops.
            if (side == 1 || vRefNum2 == 0 || dirID2 == 0) {
                if (owner)
                    owner->YieldSelf(kYieldPeriod);
                break;
            }
            side = 1;
            index = 1;
        } else {
            ++index;
            FillNames(record, vRefNum, dirID, catalogName);
            record.side = side;
            const Boolean folder = (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0;
            // Folders and files keep their Finder flags in different members of the parameter
            // block.
            const UInt16 finderFlags = folder ? pb.dirInfo.ioDrUsrWds.frFlags : pb.hFileInfo.ioFlFndrInfo.fdFlags;
            if (finderFlags & kIsAlias)
                record.flags |= kCompAlias;
            if (finderFlags & kIsInvisible)
                record.flags |= kCompInvisible;
            Boolean keep = false;
            if (folder) {
                ClassifyFolder(record, pb.dirInfo, dirID);
                // A folder is dropped by any flag in the exclude mask or by CheckFolder, and it is
                // never added to the counters.
                keep = !(record.flags & excludeMask) && (!owner || owner->CheckFolder(record));
            } else {
                ClassifyFile(record, pb.hFileInfo, vRefNum, dirID, catalogName);
                // An invisible ".DS_Store" is not excluded for being invisible.
                const UInt16 mask = (record.flags & kCompDSStore) ? UInt16(excludeMask & ~kCompInvisible)
                                                                  : UInt16(excludeMask);
                keep = !(record.flags & mask);
                // The counters take each file that passes the mask before CheckFile decides, so a
                // file CheckFile drops is still counted with its size.
                if (keep && owner) {
                    (side == 0 ? owner->mSourceFiles : owner->mDestFiles) += 1;
                    (side == 0 ? owner->mSourceKB : owner->mDestKB) += record.sizeKB;
                    keep = owner->CheckFile(record);
                }
            }
            if (keep) {
                record.vRefNum = vRefNum;
                record.parentID = dirID;
                record.owner = pb.hFileInfo.ioFlOwner;
                record.group = pb.hFileInfo.ioFlGroup;
                record.mode = UInt16(pb.hFileInfo.ioFlMode);
                if (!folder && (pb.hFileInfo.ioFlAttrib & kioFlAttribLockedMask))
                    record.flags |= kCompLocked;
                const timespec& changed = pb.hFileInfo.ioFlStatusChanged;
                // Seconds times 10^9 plus nanoseconds: 2 s and 500 ns give 2000000500.
                record.statusChanged = UInt64(changed.tv_sec) * 1000000000u + UInt64(changed.tv_nsec);
                // Only GetRecordLength bytes go into the list, so the unused tail of moreNames is
                // not stored.
                list->AddStructToList(&record, GetRecordLength(&record));
            }
        }
        if (owner)
            owner->YieldSelf(kYieldPeriod);
    }
    return list.release();
}

ConstStringPtr CBaseCompareFolder::GetLongName(const CompFolderStruct* record)
{
    // The long name starts right after `name`: a 3-character `name` puts it at offset 4. An empty
    // slot there means the long name is `name`.
    const ConstStringPtr longName = record->name + record->name[0] + 1;
    return longName[0] ? longName : record->name;
}

ConstStringPtr CBaseCompareFolder::GetDiskName(const CompFolderStruct* record)
{
    const ConstStringPtr longName = record->name + record->name[0] + 1;
    // The disk name follows the long name's slot, which may be a single empty byte.
    const ConstStringPtr diskName = longName + longName[0] + 1;
    return diskName[0] ? diskName : record->name;
}

UInt16 CBaseCompareFolder::GetRecordLength(const CompFolderStruct* record)
{
    return GetBigEndian16(record->recordLength);
}

int CBaseCompareFolder::CompareItems(const CompFolderStruct* a, const CompFolderStruct* b)
{
    const ConstStringPtr first = GetDiskName(a);
    const ConstStringPtr second = GetDiskName(b);
    // CStr255::CompareAccentedPStrings decides first. Only when it finds the names alike does the
    // byte order split them, so names that differ only in case still compare unequal.
    if (const short folded = CStr255::CompareAccentedPStrings(first, second))
        return folded;
    return CompareBytes(first, second);
}

Boolean CBaseCompareFolder::TakeNextItems(CListStructs& list, CompFolderStruct* first, CompFolderStruct* second)
{
    // The first record is always removed, even when no pair follows; a false result means `first`
    // stands alone.
    list.GetNthStruct(1, first, sizeof *first);
    list.RemoveNthItem(1);
    if (list.GetCount() == 0)
        return false;
    list.GetNthStruct(1, second, sizeof *second);
    // Two records from the same side never pair, even with equal names; the second stays at the
    // front for the next call.
    if (second->side == first->side || NotEqualItems(first, second))
        return false;
    list.RemoveNthItem(1);
    return true;
}

Boolean CBaseCompareFolder::NotEqualItems(const CompFolderStruct* a, const CompFolderStruct* b)
{
    return !SameName(GetDiskName(a), GetDiskName(b));
}

Boolean CBaseCompareFolder::NotEqualDates(UInt32 a, UInt32 b)
{
    constexpr UInt32 kHour = 3600;
    constexpr UInt32 kLastHour = 23;
    const UInt32 difference = a > b ? a - b : b - a;
    if (difference < 2)
        return false;
    // Clearing the low bit lets whole hours that are off by one second still match: 3601 becomes
    // 3600, which is one hour and counts as the same. 86400 is 24 hours, which is over the limit
    // and counts as different.
    const UInt32 even = difference & ~UInt32(1);
    return !(even % kHour == 0 && even / kHour <= kLastHour);
}
