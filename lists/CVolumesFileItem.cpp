/*
 * Draws one volume row. Each column's text is read from the file system at draw time. DrawExtra
 * paints a bar in column 7 scaled by the table's largest volume total, so it needs CListVolumes to
 * have built its rows first: a largest total of 0 draws nothing.
 */
#include "lists/CVolumesFileItem.h"

#include "app/CMainWindow.h"
#include "filesystem/UFile.h"
#include "framework/QuickDraw.h"
#include "lists/CListVolumes.h"
#include "toolkit/CStr255.h"
#include "toolkit/UDiv.h"
#include "toolkit/UDrawing.h"
#include "ui/UDrawingWindows.h"

namespace {

constexpr SInt16 kNameIndent = 4;
constexpr SInt16 kBarLeftInset = 7;
constexpr SInt16 kBarVerticalInset = 5;
constexpr SInt16 kBarRightMargin = 2;

enum Column : UInt32 { kName = 1, kTotal, kUsed, kFree, kFiles, kFolders };

void SetRightAligned(SOutlineDrawContents& contents)
{
    contents.outDoJustifiedDrawing = true;
    contents.outTextJustification = teFlushRight;
}

} // namespace

RGBColor CVolumesFileItem::NameColor(Boolean server, Boolean locked)
{
    // A locked server volume shows red, since the lock is tested first.
    RGBColor color = {0, 0, 0};
    if (locked)
        UDrawing::GetRGBColor(UDrawing::kColorRed, 50, &color);
    else if (server)
        UDrawing::GetRGBColor(UDrawing::kColorBlue, 50, &color);
    return color;
}

SInt16 CVolumesFileItem::BarEdge(SInt16 left, SInt16 width, unsigned long kilobytes, unsigned long largest)
{
    // The offset is UDiv::DivLongRounded applied to the width, the largest total and this size,
    // added to the left edge.
    return SInt16(left + UDiv::DivLongRounded(long(width), long(largest), long(kilobytes)));
}

void CVolumesFileItem::GetDrawContentsExtraSelf(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord)
{
    SOutlineDrawContents& contents = ioRecord.contents;
    unsigned long used = 0;
    unsigned long free = 0;
    switch (cell.col) {
    case kName: {
        contents.outShowSelection = true;
        contents.outTextStyle = bold;
        contents.inIndent = kNameIndent;
        UFile::GetVolumeName(mVolume, contents.outTextString);
        FSSpec root;
        // The icon is shown only when both the root spec and its icon are found.
        if (UFile::GetVolumeSpec(mVolume, &root) == noErr && GetIconRefFromFile(&root, &ioRecord.iconRef, nullptr) == noErr)
            contents.outHasIcon = true;
        ioRecord.textColor = NameColor(UFile::IsServer(mVolume), UFile::IsVolumeLocked(mVolume));
        break;
    }
    case kTotal:
    case kUsed:
    case kFree:
        // When the sizes cannot be read, the cell stays empty and is not right-aligned.
        if (UFile::GetSizeInVolume(mVolume, &used, &free) != noErr)
            break;
        // Total is used plus free.
        CMainWindow::GetSize(cell.col == kTotal ? used + free : cell.col == kUsed ? used : free, contents.outTextString);
        SetRightAligned(contents);
        break;
    case kFiles:
    case kFolders: {
        HVolumeParam pb{};
        // A failed query counts as 0, and a count of 0 leaves the cell empty, though it is still
        // right-aligned.
        const long count = UFile::GetVolumeInfo(mVolume, &pb, nullptr) != noErr ? 0
                           : cell.col == kFiles                                 ? pb.ioVFilCnt
                                                                                : pb.ioVDirCnt;
        if (count != 0)
            CStr255::ConvLongToString(count, contents.outTextString, kFormatGroupThousands);
        SetRightAligned(contents);
        break;
    }
    // Column 7 has no text; DrawExtra draws its bar.
    default:
        break;
    }
}

void CVolumesFileItem::DrawExtra(const STableCell& cell, const Rect& cellFrame, SOutlineDrawContentsExtra&)
{
    const unsigned long largest = static_cast<CListVolumes*>(GetOutlineTable())->GetLargestTotal();
    // A largest total of 0 means no size was read yet, and skipping it also keeps the scaling from
    // dividing by zero.
    if (cell.col != kBarColumn || largest == 0)
        return;
    Rect bar = cellFrame;
    bar.left = SInt16(bar.left + kBarLeftInset);
    bar.top = SInt16(bar.top + kBarVerticalInset);
    bar.bottom = SInt16(bar.bottom - kBarVerticalInset);
    // The bar reaches the table's content right edge, not the cell's, so it fills the rest of the
    // row.
    bar.right = SInt16(GetOutlineTable()->GetContentFrame().right - kBarRightMargin);
    const SInt16 width = SInt16(bar.right - bar.left);
    unsigned long used = 0;
    unsigned long free = 0;
    // Nothing is drawn when the bar has no width or height or the sizes cannot be read.
    if (width <= 0 || bar.bottom <= bar.top || UFile::GetSizeInVolume(mVolume, &used, &free) != noErr)
        return;
    const SInt16 left = bar.left;
    // The outer bar's length is the volume's total against the largest. The blue inner part, inset
    // one pixel at the top, left and bottom, is the used space on the same scale.
    bar.right = BarEdge(left, width, used + free, largest);
    UDrawingWindows::DrawColoredRect(UDrawing::kColorLightGrey5, 50, &bar,
                                     UDrawingWindows::kBevelSunken | UDrawingWindows::kFrameBlack);
    Rect usedPart = {SInt16(bar.top + 1), SInt16(left + 1), SInt16(bar.bottom - 1), BarEdge(left, width, used, largest)};
    UDrawingWindows::DrawColoredRect(UDrawing::kColorBlue, 50, &usedPart, 0);
}
