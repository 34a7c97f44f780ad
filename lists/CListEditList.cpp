/*
 * Edits, in place, a bootable list kept as flat records in pre-order, where byte 1 of each record
 * is its depth, and shows the browsed volume in an outline beside it. PathOf turns a file system
 * item into the names of its folders down to it. GetItemInList and AddItemInList walk those names
 * through the records one depth at a time, each search starting just after the previous match.
 * Removals and the empty-folder marker size their ranges with DescendantsOf. UpdateList rebuilds
 * the records as a tree, sorts each set of siblings and writes them back in pre-order, and
 * RefreshAllList then makes every row drop its cached list index.
 */
#include "lists/CListEditList.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "filesystem/UFile.h"
#include "framework/UMenus.h"
#include "lists/CComparatorFilters.h"
#include "lists/CEditListDirectoryItem.h"
#include "lists/UListRows.h"
#include "platform/MacRoman.h"
#include "toolkit/CListStr255.h"
#include "toolkit/CListStructs.h"
#include "toolkit/CStr255.h"
#include "toolkit/UBootableList.h"
#include "ui/UFlatOutline.h"

namespace {

constexpr UInt16 kNameColumnWidth = 360;
constexpr UInt16 kListColumnWidth = 265;
constexpr SInt16 kContentsMenu = 220;

// Gives the raw bytes of entry `index`, counted from 1 as the loops here use; nothing here checks
// the index, so callers keep it within 1..GetCount().
const UInt8* Entry(CListStructs& list, long index)
{
    return reinterpret_cast<const UInt8*>(list.GetNthStructPtr(index));
}

long Depth(CListStructs& list, long index)
{
    return Entry(list, index)[1];
}

// The stored name is a Pascal string after the header, compared with a path element as PathOf
// builds it, length byte first.
Boolean NameIs(CListStructs& list, long index, const std::vector<UInt8>& name)
{
    return CStr255::EqualPStrings(Entry(list, index) + UBootableList::kHeaderSize, name.data());
}

// Builds a record with the given depth and no known next sibling, encodes it, and inserts it at
// position `index`; when encoding yields a length of 0 nothing is inserted.
void InsertEntry(CListStructs& list, long index, long depth, ConstStr255Param name)
{
    BootableRecordStruct record;
    record.depth = UInt8(depth);
    record.nextSibling = UBootableList::kNextUnknown;
    CStr255::CopyPString(name, record.name);
    UInt8 bytes[UBootableList::kMaxRecordSize];
    if (const long length = UBootableList::Encode(record, bytes))
        list.InsertStruct(index, bytes, length);
}

// One entry's bytes with the entries nested under it, so a level can be sorted without separating
// children from their parent.
struct SortNode {
    std::vector<UInt8> record;
    std::vector<SortNode> children;
};

// The entries of `depth` from `index` on, up to one of a lower depth, each with its children.
std::vector<SortNode> GetSortedLevel(CListStructs& list, long& index, long depth, CComparatorFilters& comparator)
{
    std::vector<SortNode> level;
    // Consumes entries while they are at least as deep as `depth`; each entry's recursive call
    // takes its deeper followers as children, so after the first entry this loop only sees
    // same-depth siblings. `index` is shared by reference and ends at the first shallower entry.
    // Example with depths 0,1,1,0: entry 1 takes entries 2 and 3 as children, then entry 4 becomes
    // its sibling.
    while (index <= list.GetCount() && Depth(list, index) >= depth) {
        const UInt8* entry = Entry(list, index);
        SortNode node{std::vector<UInt8>(entry, entry + list.GetNthStructLength(index)), {}};
        ++index;
        node.children = GetSortedLevel(list, index, depth + 1, comparator);
        level.push_back(std::move(node));
    }
    // stable_sort keeps siblings that the comparator ranks equal in their list order; the
    // comparator gets each record's address passed as a long.
    std::stable_sort(level.begin(), level.end(), [&](const SortNode& a, const SortNode& b) {
        return comparator.Compare(long(a.record.data()), long(b.record.data())) < 0;
    });
    return level;
}

// Writes the tree back parent before children, restoring the pre-order layout the other methods
// rely on; bytes 2 and 3 of every re-added record are set to 0xFF whatever they held before.
void AddSortedItems(CListStructs& list, std::vector<SortNode>& level)
{
    for (SortNode& node : level) {
        node.record[2] = node.record[3] = 0xFF;
        list.AddStructToList(node.record.data(), long(node.record.size()));
        AddSortedItems(list, node.children);
    }
}

} // namespace

CListEditList::CListEditList(QWidget* container) : COutlineTable(container)
{
    // Two columns: 360 pixels for the volume's names and 265 for the list's.
    SetColumnCount(2);
    SetColWidth(kNameColumnWidth, 1, 1);
    SetColWidth(kListColumnWidth, 2, 2);
}

void CListEditList::SetVolumeAndList(SInt16 volume, CListStructs* list)
{
    mVolume = volume;
    mList = list;
}

void CListEditList::ExpandFolder(CEditListFileItem* parent)
{
    // Without a parent the rows are the volume root's items; when the parent's folder ID cannot be
    // found, no rows are added.
    long folder = fsRtDirID;
    if (parent != nullptr) {
        FSSpec spec = parent->GetSpec();
        if (!UFile::GetFolderContentID(&spec, &folder))
            return;
    }
    // Each child becomes a directory row or a file row according to the directory bit of its
    // catalog attributes.
    UListRows::InsertFolderRows(*this, parent, mVolume, folder,
                                [](const FSSpec& item, const CInfoPBRec& pb) -> std::unique_ptr<LOutlineItem> {
                                    if (pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask)
                                        return std::make_unique<CEditListDirectoryItem>(item);
                                    return std::make_unique<CEditListFileItem>(item);
                                });
}

std::vector<std::vector<UInt8>> CListEditList::PathOf(const FSSpec* item)
{
    std::vector<std::vector<UInt8>> path;
    const std::unique_ptr<CListStr255> names = UFile::GetCompletePathNameAsList(item->vRefNum, item->parID, item->name);
    // Item first, the volume's name last.
    for (long i = names != nullptr ? names->GetCount() - 1 : 0; i >= 1; --i) {
        Str255 name;
        names->GetNthStr255(i, name);
        // Each element keeps the length byte and the characters, the form NameIs compares.
        path.emplace_back(name, name + name[0] + 1);
    }
    return path;
}

long CListEditList::GetItemInList(const FSSpec* item)
{
    if (mList == nullptr)
        return 0;
    long found = 0;
    long index = 1;
    const std::vector<std::vector<UInt8>> path = PathOf(item);
    // For path[j] only entries of depth j can match. Deeper ones, inside other siblings, are
    // skipped, and a shallower one means the parent's subtree ended without a match. After a match
    // `index` steps past it, so the next depth searches its children. An empty path returns 0.
    // Example: path A, B over entries A(0), X(1), B(1) matches A at 1, skips X and returns 3.
    for (std::size_t j = 0; j < path.size(); ++j) {
        found = 0;
        for (; index <= mList->GetCount(); ++index) {
            const long depth = Depth(*mList, index);
            if (depth < long(j))
                return 0;
            if (depth == long(j) && NameIs(*mList, index, path[j])) {
                found = index++;
                break;
            }
        }
        if (found == 0)
            return 0;
    }
    return found;
}

void CListEditList::AddItemInList(const FSSpec* item)
{
    if (mList == nullptr)
        return;
    long index = 1;
    const std::vector<std::vector<UInt8>> path = PathOf(item);
    // Same walk as GetItemInList, but a missing element stops the scan at the end of its parent's
    // subtree or at the list's end.
    for (std::size_t j = 0; j < path.size(); ++j) {
        Boolean found = false;
        for (; index <= mList->GetCount(); ++index) {
            const long depth = Depth(*mList, index);
            if (depth < long(j))
                break;
            if (depth == long(j) && NameIs(*mList, index, path[j])) {
                found = true;
                break;
            }
        }
        // Missing: made under its parent, after the parent's children.
        if (!found)
            InsertEntry(*mList, index, long(j), path[j].data());
        // Moves past the matched or inserted entry so the next depth searches from its first
        // child; a new entry is placed unsorted among its siblings.
        ++index;
    }
}

void CListEditList::RemoveItemInList(long index)
{
    // A missing list or an index outside 1..GetCount() is ignored; the count removed is the entry
    // plus every descendant.
    if (mList != nullptr && index >= 1 && index <= mList->GetCount())
        mList->RemoveItems(index, DescendantsOf(index) + 1);
}

void CListEditList::AddEmptyFolderInList(long index)
{
    if (mList == nullptr || index < 1 || index > mList->GetCount())
        return;
    // Descendants go first, so the marker becomes the folder's only child, one depth below it,
    // right after the folder.
    if (const long descendants = DescendantsOf(index))
        mList->RemoveItems(index + 1, descendants);
    Str255 marker;
    TextToStr255(UBootableList::kEmptyFolderMarker, marker);
    InsertEntry(*mList, index + 1, Depth(*mList, index) + 1, marker);
}

void CListEditList::UpdateList()
{
    if (mList == nullptr)
        return;
    CComparatorFilters comparator;
    long index = 1;
    // No depth is below 0, so starting at depth 0 takes every entry; the whole list is in the tree
    // before it is cleared and written back.
    std::vector<SortNode> tree = GetSortedLevel(*mList, index, 0, comparator);
    mList->RemoveAllItems();
    AddSortedItems(*mList, tree);
}

void CListEditList::RefreshAllList()
{
    UpdateList();
    // The sort may have moved entries, so each row forgets its cached list index before the table
    // is redrawn over the full coordinate range.
    for (const auto& row : GetFirstLevelItems())
        ForgetIndexes(row.get());
    RefreshRect(Rect{-32000, -32000, 32000, 32000});
}

void CListEditList::ForgetIndexes(LOutlineItem* row)
{
    // Only file rows and rows derived from them hold a list index; the recursion reaches every
    // nested row.
    if (auto* item = dynamic_cast<CEditListFileItem*>(row))
        item->ForgetListIndex();
    for (const auto& sub : row->GetSubItems())
        ForgetIndexes(sub.get());
}

UFlatOutline::LevelAt CListEditList::DepthAt() const
{
    // The function captures the list pointer as it is now, so it keeps reading the list that was
    // set when DepthAt was called.
    return [list = mList](long index) { return int(Depth(*list, index)); };
}

long CListEditList::DescendantsOf(long index)
{
    if (mList == nullptr || index < 1 || index > mList->GetCount())
        return 0;
    // The index range and a null list are checked first because the depth function reads records
    // without checks.
    return UFlatOutline::CountDescendants(index, mList->GetCount(), DepthAt());
}

void CListEditList::PopUpContentsMenu(long index, Point whereGlobal)
{
    if (mList == nullptr)
        return;
    std::vector<ConstStringPtr> names;
    // Index 0 asks for the first-level entries; the menu's names point into the list's records
    // rather than into copies.
    for (long entry : UFlatOutline::GetSubEntries(index, mList->GetCount(), DepthAt()))
        names.push_back(Entry(*mList, entry) + UBootableList::kHeaderSize);
    // Only a look at the list: the choice does nothing.
    UMenus::PopUpMenuSelect(kContentsMenu, names, whereGlobal);
}
