#pragma once
// What the rows of the list windows share: their folder's items as rows of a table,
// and the look of an item found on disk.

#include <functional>
#include <memory>

#include "platform/Files.h"

class LOutlineItem;
class LOutlineTable;
struct SOutlineDrawContentsExtra;

class UListRows {
public:
    // Makes the row of one item of the folder, or none to leave it out.
    using RowMaker = std::function<std::unique_ptr<LOutlineItem>(const FSSpec& item, const CInfoPBRec& info)>;

    // The items of (volume, folder), in catalog order, as rows under `parent` (null:
    // the first level, which goes to the view as one change).
    static void InsertFolderRows(LOutlineTable& table, LOutlineItem* parent, SInt16 volume, long folder,
                                 const RowMaker& makeRow);
    // " (inside)" after the text.
    static void AppendInParentheses(StringPtr text, ConstStr255Param inside);
    // The cell of an item: its long name, its system icon, italic for an alias and
    // outlined for an invisible item. False, the record left alone, when the item is
    // not there.
    static Boolean GetItemLook(const FSSpec& item, SOutlineDrawContentsExtra& ioRecord);
};
