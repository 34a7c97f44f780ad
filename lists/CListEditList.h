#pragma once
// The table of the edit list window (class 'LCrL'): the browsed volume's hierarchy,
// and the edits of a bootable list (owned by the application, edited in place). The
// list is a tree in pre-order: an entry without children stands for its whole item,
// one with children for only those; a folder whose one child is the empty-folder
// marker is taken empty. After each edit the siblings stand in name order.

#include <vector>

#include "ui/COutlineTable.h"
#include "ui/UFlatOutline.h"

class CEditListFileItem;
class CListStructs;
struct FSSpec;

class CListEditList : public COutlineTable {
public:
    explicit CListEditList(QWidget* container);

    void SetVolumeAndList(SInt16 volume, CListStructs* list);
    CListStructs* GetList() const { return mList; }
    // The items of `parent`'s folder under it; without parent, the volume's root.
    void ExpandFolder(CEditListFileItem* parent);

    // The index of the item's entry; 0 when the list does not hold it.
    long GetItemInList(const FSSpec* item);
    // Entries for the item and each enclosing folder that lacks one.
    void AddItemInList(const FSSpec* item);
    // The entry and all below it.
    void RemoveItemInList(long index);
    // The entry's content replaced by the empty-folder marker.
    void AddEmptyFolderInList(long index);
    // The entries below entry `index`.
    long DescendantsOf(long index);
    // A pop-up menu of the names of the entries directly below entry `index` (0: the
    // list's first level), when there are any.
    void PopUpContentsMenu(long index, Point whereGlobal);
    // Sorted again, and every row's index looked up again.
    void RefreshAllList();
    void UpdateList();

private:
    // Long names from the folder below the root down to the item.
    static std::vector<std::vector<UInt8>> PathOf(const FSSpec* item);
    void ForgetIndexes(LOutlineItem* row);
    UFlatOutline::LevelAt DepthAt() const;

    SInt16 mVolume = 0;
    CListStructs* mList = nullptr;
};
