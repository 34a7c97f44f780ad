#pragma once
// The records of a bootable list (the stored lists of a disc's system items, and the
// restriction lists of a run): one record per item, in pre-order, each
//   byte 0     total length (name length + 5)
//   byte 1     depth (0 for the items of the top level)
//   bytes 2–3  big-endian index of the next record of the same depth under the same
//              parent; 0 when none, kNextUnknown before linking
//   byte 4…    the item's long name, as a Pascal string
// held in a CListStructs of length mode kOwnLength8.

#include <memory>

#include "platform/MacTypes.h"

class CListStructs;

struct BootableRecordStruct {
    UInt8 depth = 0;
    UInt16 nextSibling = 0;
    Str255 name{};
};

class UBootableList {
public:
    static constexpr long kHeaderSize = 4;
    static constexpr long kMaxRecordSize = kHeaderSize + 256;
    // The length byte holds at most 255: longer names have no record.
    static constexpr UInt8 kMaxNameLength = 255 - kHeaderSize - 1;
    static constexpr UInt16 kNextUnknown = 0xFFFF;
    // Lists longer than this cannot be linked: the link is 16 bits.
    static constexpr long kMaxLinkedCount = 65535;
    // The only child of a folder taken empty.
    static constexpr const char* kEmptyFolderMarker = "____EmptyFolder@x45789___";

    static std::unique_ptr<CListStructs> NewList();
    // The record's bytes in `out`; its length, 0 for a name longer than kMaxNameLength.
    static long Encode(const BootableRecordStruct& record, UInt8 out[kMaxRecordSize]);
    // False when the bytes are not one whole record.
    static Boolean Decode(const UInt8* bytes, long length, BootableRecordStruct* record);
    // A record with an unknown link at the end; false for a name too long for one.
    static Boolean Append(CListStructs& list, UInt8 depth, ConstStr255Param name);
    // Every record's nextSibling filled in; nothing for a list too long to link.
    static void LinkSiblings(CListStructs& list);
    // Every record whole, the first at depth 0, each at most one deeper than the one before.
    static Boolean IsWellFormed(CListStructs& list);
};
