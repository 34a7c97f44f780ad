/*
 * Reads the fields of the flat outline records kept in a CListStructs (a level, a folder flag, a
 * kind byte and a length-prefixed name, each at a fixed byte offset) and uses them to walk the
 * outline. GetSubEntries finds an entry's children by scanning forward on level. FindItem scans
 * backward for ancestors, then resolves their names folder by folder from the volume root to an
 * FSSpec. GetItemLook and DrawRowBand fill and paint a row from what is on disk.
 */
#include "lists/UListEntries.h"

#include <algorithm>
#include <cstring>

#include "filesystem/UFile.h"
#include "framework/QuickDraw.h"
#include "toolkit/CListStructs.h"
#include "toolkit/UDrawing.h"
#include "ui/COutlineItem.h"
#include "ui/UDrawingWindows.h"

namespace {

// Byte offsets within a record; offset 0 is not read here, and the name is a length byte at offset
// 4 followed by its characters.
constexpr long kLevelOffset = 1;
constexpr long kFolderOffset = 2;
constexpr long kKindOffset = 3;
constexpr long kNameOffset = 4;

// Read unsigned, so a level or kind ranges from 0 to 255.
UInt8 ByteAt(CListStructs& list, long index, long offset)
{
    return UInt8(list.GetNthStructPtr(index)[offset]);
}

} // namespace

UInt8 UListEntries::GetLevel(CListStructs& list, long index)
{
    return ByteAt(list, index, kLevelOffset);
}

Boolean UListEntries::IsFolder(CListStructs& list, long index)
{
    return ByteAt(list, index, kFolderOffset) != 0;
}

UInt8 UListEntries::GetKind(CListStructs& list, long index)
{
    return ByteAt(list, index, kKindOffset);
}

void UListEntries::GetName(CListStructs& list, long index, Str255 outName)
{
    const Ptr record = list.GetNthStructPtr(index);
    // A record cut short keeps only the name bytes it holds.
    const long room = std::max(0L, list.GetNthStructLength(index) - kNameOffset - 1);
    // Example: a 10-byte record leaves room 10 - 4 - 1 = 5, so a stored length of 8 copies only 5
    // bytes.
    const UInt8 length = UInt8(std::min<long>(UInt8(record[kNameOffset]), room));
    outName[0] = length;
    std::memcpy(outName + 1, record + kNameOffset + 1, length);
}

std::vector<long> UListEntries::GetSubEntries(CListStructs& list, long index)
{
    // Index 0 stands for the root above all records, whose children have level 0; any other
    // entry's children are one level deeper.
    const long wanted = index == 0 ? 0 : GetLevel(list, index) + 1;
    std::vector<long> entries;
    for (long entry = index + 1; entry <= list.GetCount(); ++entry) {
        const long level = GetLevel(list, entry);
        // In pre-order the first shallower entry ends the subtree, and deeper ones are
        // grandchildren that are skipped. Example: levels 0,1,2,1,0 at entries 1 to 5 give
        // GetSubEntries(1) = {2, 4}, stopping at entry 5.
        if (level < wanted)
            break;
        if (level == wanted)
            entries.push_back(entry);
    }
    return entries;
}

Boolean UListEntries::FindItem(CListStructs& list, long index, short volume, FSSpec* outSpec)
{
    *outSpec = {};
    std::vector<long> ancestors;
    // The nearest earlier entry one level up is the parent, and the search then continues for that
    // entry's parent. Example: levels 0,1,2 at entries 1,2,3 give ancestors {2, 1} for entry 3.
    for (long entry = index - 1, level = GetLevel(list, index); entry >= 1 && level > 0; --entry) {
        if (GetLevel(list, entry) == level - 1) {
            ancestors.push_back(entry);
            --level;
        }
    }
    long folder = fsRtDirID;
    Str255 name;
    // Reversed so the outermost ancestor is resolved first; each one's content ID becomes the
    // folder the next name is looked up in.
    for (auto ancestor = ancestors.rbegin(); ancestor != ancestors.rend(); ++ancestor) {
        GetName(list, *ancestor, name);
        if (!UFile::IsFolder(volume, folder, name) || !UFile::GetFolderContentID(volume, folder, name, &folder))
            return false;
    }
    GetName(list, index, name);
    if (!UFile::ExistsOnDisk(volume, folder, name) || UFile::MakeFileSpec(volume, folder, name, outSpec) != noErr) {
        *outSpec = {};
        return false;
    }
    return true;
}

void UListEntries::GetItemLook(const FSSpec& item, SOutlineDrawContentsExtra& ioRecord)
{
    SOutlineDrawContents& contents = ioRecord.contents;
    Str255 longName;
    // The text is replaced only when the long name is read; otherwise the cell keeps the text it
    // had.
    if (UFile::GetFileLongName(item.vRefNum, item.parID, item.name, longName) == noErr)
        std::memcpy(contents.outTextString, longName, longName[0] + 1);
    IconRef icon = nullptr;
    SInt16 label = 0;
    if (GetIconRefFromFile(&item, &icon, &label) == noErr) {
        ioRecord.iconRef = icon;
        contents.outHasIcon = true;
    }
    CInfoPBRec pb{};
    Str255 name;
    std::memcpy(name, item.name, item.name[0] + 1);
    // With ioFDirIndex left at zero, the catalog call looks the item up by this name in parID.
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = item.vRefNum;
    pb.hFileInfo.ioDirID = item.parID;
    // If the catalog read fails, the name and icon already set stay, and only the style is left
    // alone.
    if (PBGetCatInfoSync(&pb) != noErr)
        return;
    const UInt16 flags = pb.hFileInfo.ioFlFndrInfo.fdFlags;
    if (flags & kIsAlias)
        contents.outTextStyle = SInt16(contents.outTextStyle | italic);
    if (flags & kIsInvisible)
        contents.outTextStyle = SInt16(contents.outTextStyle | outline);
}

void UListEntries::DrawRowBand(const Rect& rowFrame)
{
    // Inset by one pixel on the top, left and right, but reaching the row's bottom edge.
    const Rect band = {SInt16(rowFrame.top + 1), SInt16(rowFrame.left + 1), rowFrame.bottom, SInt16(rowFrame.right - 1)};
    RGBColor saved;
    GetForeColor(&saved);
    UDrawingWindows::SetForeColor(UDrawing::kColorLightGrey3, 50);
    PaintRect(&band);
    // Restores the caller's foreground colour so later drawing does not inherit the grey.
    RGBForeColor(&saved);
}
