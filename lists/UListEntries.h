#pragma once
// The flat lists behind the list windows' outlines: records in depth-first pre-order
// (length mode 5), each starting with its total length, its level below the volume's
// root, a folder flag and one byte of its own (differences, an error kind), then its
// name. Rows keep only an entry's index and build their sub-rows from here.

#include <vector>

#include "platform/Files.h"

class CListStructs;
struct SOutlineDrawContentsExtra;

class UListEntries {
public:
    static UInt8 GetLevel(CListStructs& list, long index);
    static Boolean IsFolder(CListStructs& list, long index);
    static UInt8 GetKind(CListStructs& list, long index);
    static void GetName(CListStructs& list, long index, Str255 outName);

    // The entries one level below entry `index` (0: the first level), in order.
    static std::vector<long> GetSubEntries(CListStructs& list, long index);
    // The item of entry `index` on `volume`, reached through the names of its
    // ancestors; false (and volume 0) when a folder on the way or the item is missing.
    static Boolean FindItem(CListStructs& list, long index, short volume, FSSpec* outSpec);

    // The cell of an item found on disk: its long name and system icon, italic for an
    // alias and outlined for an invisible item.
    static void GetItemLook(const FSSpec& item, SOutlineDrawContentsExtra& ioRecord);
    // The light grey band a row is drawn on.
    static void DrawRowBand(const Rect& rowFrame);

    static constexpr UInt16 kIndentStep = 12;
    static constexpr UInt16 kRowHeight = 20;
};
