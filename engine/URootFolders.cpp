/*
 * Lists the items at the destination root that have no namesake at the source root. A one-level
 * comparison list of both roots is walked in order. Two neighbouring records that compare equal
 * are a namesake pair and are skipped together. Each other record on side 1 is added to the
 * caller's Pascal string unless it is the root "lost+found".
 */
#include "engine/URootFolders.h"

#include <memory>

#include "engine/CBaseCompareFolder.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"

namespace {

constexpr SInt16 kFilesAndInvisibleItems = kCompInvisible | kCompFile;
constexpr UInt8 kSeparator[] = {2, ',', ' '};
// A Pascal string: the length byte 10, then the ten characters.
constexpr unsigned char kLostAndFoundName[] = "\x0Alost+found";

} // namespace

Boolean URootFolders::IsFileSystemFolder(const CompFolderStruct& record)
{
    // Only a folder directly in the root counts; a "lost+found" deeper down is an ordinary item.
    return (record.flags & kCompFolder) && record.parentID == fsRtDirID && IsFileSystemFolderName(record.name);
}

Boolean URootFolders::IsFileSystemFolderName(ConstStr255Param name)
{
    return CStr255::EqualPStrings(name, kLostAndFoundName);
}

void URootFolders::GetFoldersOnlyAtDestination(SInt16 srcVRefNum, SInt32 srcDirID, SInt16 dstVRefNum,
                                               SInt32 dstDirID, StringPtr list)
{
    // Cleared first, so a comparison list that cannot be built gives an empty answer.
    list[0] = 0;
    const std::unique_ptr<CListStructs> level(
        CBaseCompareFolder::GetOneLevelList(nullptr, srcVRefNum, srcDirID, dstVRefNum, dstDirID, kFilesAndInvisibleItems));
    if (!level)
        return;
    const auto record = [&level](long index) {
        return reinterpret_cast<const CompFolderStruct*>(level->GetNthStructPtr(index));
    };
    for (long index = 1; index <= level->GetCount();) {
        const CompFolderStruct* first = record(index);
        const CompFolderStruct* next = index < level->GetCount() ? record(index + 1) : nullptr;
        // The walk relies on namesakes lying next to each other. A pair moves the index by two; a
        // lone record moves it by one.
        if (next && !CBaseCompareFolder::NotEqualItems(first, next)) {
            index += 2;
            continue;
        }
        if (first->side == 1 && !IsFileSystemFolder(*first)) {
            if (list[0] != 0)
                CStr255::ConcatPStrings(list, kSeparator);
            CStr255::ConcatPStrings(list, first->name);
        }
        ++index;
    }
}
