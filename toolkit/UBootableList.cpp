/*
 * Builds, reads, links and checks the records of a bootable list held in a CListStructs. Append
 * stores each record with an unknown link, so LinkSiblings must run after the last Append before
 * nextSibling means anything. IsWellFormed checks only lengths and depths, not links.
 */
#include "toolkit/UBootableList.h"

#include <cstring>

#include "toolkit/BigEndian.h"
#include "toolkit/CListStructs.h"

static_assert(UBootableList::kMaxRecordSize == 260, "a record holds at most a 255-byte name");

std::unique_ptr<CListStructs> UBootableList::NewList()
{
    return std::make_unique<CListStructs>(nullptr, CListStructs::kOwnLength8, kMaxRecordSize);
}

// A 5-character name gives a 10-byte record: byte 0 holds 10, then the depth, two link bytes and,
// from byte 4, the Pascal name.
long UBootableList::Encode(const BootableRecordStruct& record, UInt8 out[kMaxRecordSize])
{
    const UInt8 nameLength = record.name[0];
    if (nameLength > kMaxNameLength)
        return 0;
    out[0] = UInt8(kHeaderSize + 1 + nameLength);
    out[1] = record.depth;
    PutBigEndian16(out + 2, record.nextSibling);
    out[4] = nameLength;
    std::memcpy(out + 5, record.name + 1, nameLength);
    return out[0];
}

Boolean UBootableList::Decode(const UInt8* bytes, long length, BootableRecordStruct* record)
{
    // Both the total length byte and the name length must agree with `length`, so a record that is
    // cut short or padded is refused.
    if (length < kHeaderSize + 1 || bytes[0] != length || bytes[4] + kHeaderSize + 1 != length)
        return false;
    record->depth = bytes[1];
    record->nextSibling = GetBigEndian16(bytes + 2);
    std::memcpy(record->name, bytes + 4, std::size_t(bytes[4]) + 1);
    return true;
}

Boolean UBootableList::Append(CListStructs& list, UInt8 depth, ConstStr255Param name)
{
    BootableRecordStruct record;
    record.depth = depth;
    record.nextSibling = kNextUnknown;
    std::memcpy(record.name, name, std::size_t(name[0]) + 1);
    UInt8 bytes[kMaxRecordSize];
    const long length = Encode(record, bytes);
    if (length == 0)
        return false;
    list.AddStructToList(bytes, length);
    return true;
}

void UBootableList::LinkSiblings(CListStructs& list)
{
    const long count = list.GetCount();
    if (count > kMaxLinkedCount)
        return;
    // Each record scans forward. A shallower record ends its parent's items and leaves link 0,
    // while the first record of equal depth becomes the link. Depths 0,1,1,0 give links 4,3,0,0.
    for (long i = 1; i <= count; ++i) {
        auto* record = reinterpret_cast<UInt8*>(list.GetNthStructPtr(i));
        UInt16 next = 0;
        for (long j = i + 1; j <= count; ++j) {
            const UInt8 depth = UInt8(list.GetNthStructPtr(j)[1]);
            if (depth < record[1])
                break;
            if (depth == record[1]) {
                next = UInt16(j);
                break;
            }
        }
        PutBigEndian16(record + 2, next);
    }
}

Boolean UBootableList::IsWellFormed(CListStructs& list)
{
    // Starting at -1 forces the first record to depth 0; an empty list counts as well formed.
    long previousDepth = -1;
    for (long i = 1; i <= list.GetCount(); ++i) {
        BootableRecordStruct record;
        if (!Decode(reinterpret_cast<const UInt8*>(list.GetNthStructPtr(i)), list.GetNthStructLength(i), &record) ||
            record.depth > previousDepth + 1)
            return false;
        previousDepth = record.depth;
    }
    return true;
}
