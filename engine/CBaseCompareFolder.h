#pragma once
// The base of every thread that walks two folder hierarchies one level at a time.
// A level of the source (side 0) and of the destination (side 1) is read into ONE
// sorted list of CompFolderStruct records in which namesakes lie next to each other,
// the source's first; a consumer takes records from the front and pairs a record
// with the next one when NotEqualItems says they are namesakes. Namesakes have the
// same name on disk, byte for byte: names that differ only in case or normal form
// are two items wherever the file system keeps them apart.

#include <memory>
#include <vector>

#include "engine/CBaseThread.h"
#include "platform/Files.h"

class CListStructs;

// One listed item. Lives only in memory, in host byte order except its length, which
// the list reads big-endian; stored as bytes in a CListStructs whose records carry
// their own length in the first two bytes. The fields follow one another without
// gaps; `name` is followed by the long name and then the name on disk, each a Pascal
// string, empty when it is the same as `name`.
#pragma pack(push, 1)
struct CompFolderStruct {
    UInt8 recordLength[2]; // every byte of the record, names included
    UInt8 side;            // 0 source, 1 destination
    UInt16 flags;
    SInt16 vRefNum;
    SInt32 parentID;
    UInt32 dirIDOrModDate; // a folder's own directory ID, a file's modification date
    UInt32 sizeKB;
    UInt32 creator;
    UInt32 fileType;
    UInt32 linkCount;  // files: their names on the volume (hard links); 0 for folders
    UInt64 fileNumber; // files: the inode that their names share
    // Owner, group, mode and exact status change time (nanoseconds): enough to tell a
    // pair that needs nothing without reading either item again.
    UInt32 owner;
    UInt32 group;
    UInt16 mode;
    UInt64 statusChanged;
    Str255 name;       // reaches the item
    UInt8 moreNames[512];
};
#pragma pack(pop)
static_assert(sizeof(CompFolderStruct) == 825);

enum : UInt16 {
    kCompAlias = 0x0001,
    kCompInvisible = 0x0002,
    kCompSystem = 0x0004,
    kCompFolder = 0x0008,
    kCompCompressed = 0x0010,
    kCompFolderIcon = 0x0020,
    kCompFile = 0x0040,
    kCompDocument = 0x0080,
    kCompDSStore = 0x0100,
    kCompApplication = 0x0200,
    kCompLocked = 0x0400, // files only
};

class CBaseCompareFolder : public CBaseThread {
public:
    CBaseCompareFolder();
    ~CBaseCompareFolder() override;

    // Folder (vRefNum1, dirID1) as side 0 and (vRefNum2, dirID2) as side 1; a side
    // with volume or folder 0 is not listed. Without an owner: no hooks, counters or
    // cancellation. The caller owns the list.
    static CListStructs* GetOneLevelList(CBaseCompareFolder* owner, SInt16 vRefNum1, SInt32 dirID1, SInt16 vRefNum2,
                                         SInt32 dirID2, SInt16 excludeMask);
    static ConstStringPtr GetLongName(const CompFolderStruct* record);
    // The name as the file system keeps it, byte for byte: what namesakes share.
    static ConstStringPtr GetDiskName(const CompFolderStruct* record);
    static UInt16 GetRecordLength(const CompFolderStruct* record);
    // 0 when the names on disk are the same, else their order: case folded first, for
    // the eye, then byte by byte, so that names alike but for case stay two.
    static int CompareItems(const CompFolderStruct* a, const CompFolderStruct* b);
    // True when the two records are NOT namesakes.
    static Boolean NotEqualItems(const CompFolderStruct* a, const CompFolderStruct* b);
    // Removes the first record of `list` into `first` and, when the next record is its
    // namesake from the other side, that one into `second`; true for such a pair.
    static Boolean TakeNextItems(CListStructs& list, CompFolderStruct* first, CompFolderStruct* second);
    // True when two modification dates count as different: a second of tolerance,
    // and whole hours up to 23 (time zones and summer time) count as the same.
    static Boolean NotEqualDates(UInt32 a, UInt32 b);

    // Listing hooks: false drops the record.
    virtual Boolean CheckFolder(CompFolderStruct&) { return true; }
    virtual Boolean CheckFile(CompFolderStruct&) { return true; }
    // An entry of side 0 or 1 that is there but could not be read; the listing goes on.
    virtual void ItemNotListed(UInt8 /*side*/, ConstStr255Param /*name*/, OSErr) {}

    // Goes one level down: the new level starts with no folders and no list.
    void EnterLevel();

    UInt32 mSourceFiles = 0;
    UInt32 mDestFiles = 0;
    UInt32 mSourceKB = 0;
    UInt32 mDestKB = 0;
    SInt32 mLevel = 0;
    SInt16 mSourceVRefNum = 0;
    SInt16 mDestVRefNum = 0;
    // One entry per level from the two roots (level 0) down: they grow as deep as the
    // tree goes and always reach mLevel.
    std::vector<SInt32> mSourceDirID;
    std::vector<SInt32> mDestDirID;
    std::vector<std::unique_ptr<CListStructs>> mLevelList;
};
