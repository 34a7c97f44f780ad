/*
 * Draws and hit-tests one outline row from a record that is rebuilt for every draw, refresh and
 * click: GetDrawContentsExtra resets it, lets the subclass fill it, then lays it out. DrawCell
 * paints the icon, then the text, then the subclass's extra. RefreshSelection invalidates the same
 * icon and text rectangles the drawing uses, and ClickCell sorts a click by those rectangles. Each
 * record is a local of one such call, so its icon reference is released when that call returns.
 */
#include "ui/COutlineItem.h"

#include "framework/Icons.h"
#include "framework/LOutlineTable.h"
#include "framework/QuickDraw.h"
#include "toolkit/UDrawing.h"
#include "ui/UDrawingWindows.h"

namespace {

// Pixels between the text rectangle's left edge and the text; justified text also loses them on
// the right.
constexpr SInt16 kTextMargin = 3;

// A point on the rectangle's right or bottom edge falls outside it.
Boolean PointInRect(Point where, const Rect& r)
{
    return where.h >= r.left && where.h < r.right && where.v >= r.top && where.v < r.bottom;
}

} // namespace

// Copying is deleted, so no second record can release the same count.
SOutlineDrawContentsExtra::~SOutlineDrawContentsExtra()
{
    if (iconRef != nullptr)
        ReleaseIconRef(iconRef);
}

void COutlineItem::GetDrawContentsExtra(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord)
{
    // Reset first, so nothing from an earlier fill is left in the record. The layout step comes
    // after the subclass has filled in its contents.
    ResetDrawContentsExtra(cell, ioRecord);
    GetDrawContentsExtraSelf(cell, ioRecord);
    PrepareDrawContentsExtra(cell, ioRecord);
}

void COutlineItem::ResetDrawContentsExtra(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord)
{
    ResetDrawContents(cell, ioRecord.contents);
    // The old reference is released before the pointer is cleared, so a refill loses no count and
    // the destructor never releases it a second time.
    if (ioRecord.iconRef != nullptr)
        ReleaseIconRef(ioRecord.iconRef);
    ioRecord.iconRef = nullptr;
    ioRecord.cIconID = 0;
}

void COutlineItem::PrepareDrawContentsExtra(const STableCell& cell, SOutlineDrawContentsExtra& ioRecord)
{
    PrepareDrawContents(cell, ioRecord.contents);
}

void COutlineItem::GetDrawContents(const STableCell& cell, SOutlineDrawContents& ioContents)
{
    // Only the plain contents are handed back; the icon reference and colour icon ID stay in the
    // local record, whose destructor releases the reference.
    SOutlineDrawContentsExtra record;
    GetDrawContentsExtra(cell, record);
    ioContents = record.contents;
}

Boolean COutlineItem::ShowsSelection(const SOutlineDrawContentsExtra& record) const
{
    return record.contents.outShowSelection && IsSelected();
}

void COutlineItem::DrawCell(const STableCell& cell, const Rect& cellFrame)
{
    SOutlineDrawContentsExtra record;
    GetDrawContentsExtra(cell, record);
    DrawIcon(cell, cellFrame, record);
    DrawText(cell, cellFrame, record);
    DrawExtra(cell, cellFrame, record);
}

void COutlineItem::DrawIcon(const STableCell&, const Rect& cellFrame, SOutlineDrawContentsExtra& ioRecord)
{
    SOutlineDrawContents& contents = ioRecord.contents;
    if (!contents.outHasIcon)
        return;
    // The selected transform is added to this record's own copy, so it holds for this draw only.
    if (ShowsSelection(ioRecord))
        contents.outIconTransform = SInt16(contents.outIconTransform | kTransformSelected);
    if (contents.prIconRect.right >= cellFrame.right)
        return;
    // The two tests are independent: a subclass that sets both gets the icon reference plotted
    // first and the colour icon over it.
    if (ioRecord.iconRef != nullptr) {
        PlotIconRef(&contents.prIconRect, contents.outIconAlign, contents.outIconTransform,
                    kIconServicesNormalUsageFlag, ioRecord.iconRef);
    }
    if (ioRecord.cIconID != 0) {
        // Only the icon reference takes the transform. A selected colour icon gets a grey
        // rectangle painted under it instead, and here IsSelected alone decides, not the
        // show-selection flag.
        if (IsSelected())
            UDrawingWindows::DrawColoredRect(UDrawing::kColorLightGrey5, 50, &contents.prIconRect, 0);
        // The colour icon is loaded from its resource on every draw and disposed right after
        // plotting.
        if (CIconHandle icon = GetCIcon(ioRecord.cIconID)) {
            PlotCIcon(&contents.prIconRect, icon);
            DisposeCIcon(icon);
        }
    }
}

void COutlineItem::DrawText(const STableCell&, const Rect&, SOutlineDrawContentsExtra& ioRecord)
{
    const SOutlineDrawContents& contents = ioRecord.contents;
    // With no text width, neither the text nor its highlight is drawn.
    if (contents.prTextWidth <= 0)
        return;
    RGBColor savedColor;
    // The caller's foreground colour is saved here and restored at the end, since the highlight
    // and the black text both change it.
    GetForeColor(&savedColor);
    if (ShowsSelection(ioRecord)) {
        // The Mac's highlight mode swapped the white under the text for the highlight
        // colour; painting that colour first gives the same picture.
        RGBColor highlight;
        LMGetHiliteRGB(&highlight);
        RGBForeColor(&highlight);
        PenNormal();
        if (GetOutlineTable()->IsActive())
            PaintRect(&contents.prTextRect);
        else
            FrameRect(&contents.prTextRect);
    }
    // The text is always drawn in black, whether or not it lies on the highlight.
    const RGBColor black = {0, 0, 0};
    RGBForeColor(&black);
    TextFace(contents.outTextStyle);
    if (contents.outDoJustifiedDrawing) {
        Rect box = contents.prTextRect;
        box.left = SInt16(box.left + kTextMargin);
        box.right = SInt16(box.right - kTextMargin);
        // For a text rectangle from 0 to 20, the box runs from 1 to 21: the same height, one pixel
        // lower.
        box.top = SInt16(box.top + 1);
        box.bottom = SInt16(box.bottom + 1); // inset by 1, then lowered by 2
        // outTextString is a Pascal string: its first byte is the length, and the text follows.
        TETextBox(contents.outTextString + 1, contents.outTextString[0], &box, contents.outTextJustification);
    } else {
        MoveTo(SInt16(contents.prTextRect.left + kTextMargin), contents.prBaseline);
        DrawString(contents.prDisplayText);
    }
    // The style goes back to plain, so later drawing in the port does not inherit it.
    TextFace(normal);
    RGBForeColor(&savedColor);
}

void COutlineItem::RefreshSelection(const STableCell& cell)
{
    SOutlineDrawContentsExtra record;
    GetDrawContentsExtra(cell, record);
    const SOutlineDrawContents& contents = record.contents;
    if (!contents.outShowSelection)
        return;
    // The icon rectangle is refreshed only when either kind of icon is there. The text rectangle
    // is always refreshed, even when it has no width.
    if (contents.outHasIcon && (record.iconRef != nullptr || record.cIconID != 0))
        GetOutlineTable()->RefreshRect(contents.prIconRect);
    GetOutlineTable()->RefreshRect(contents.prTextRect);
}

void COutlineItem::ClickCell(const STableCell& cell, const SMouseDownEvent& mouseDown)
{
    SOutlineDrawContentsExtra record;
    GetDrawContentsExtra(cell, record);
    const SOutlineDrawContents& contents = record.contents;
    const Point where = mouseDown.whereLocal;
    // Icon hits are tested first, so where the icon and text rectangles overlap, the icon decides.
    if (contents.outHasIcon && PointInRect(where, contents.prIconRect)) {
        // A colour icon counts as part of the text.
        if (record.iconRef != nullptr) {
            TrackContentClick(cell, mouseDown, contents, false);
            return;
        }
        // A hit on the icon rectangle that has the has-icon flag but neither kind of icon falls
        // through to the text test.
        if (record.cIconID != 0) {
            TrackContentClick(cell, mouseDown, contents, true);
            return;
        }
    }
    if (contents.prTextWidth > 0 && PointInRect(where, contents.prTextRect)) {
        TrackContentClick(cell, mouseDown, contents, true);
        return;
    }
    // Anything else, including a hit on a text rectangle of zero width, counts as empty space.
    TrackEmptyClick(cell, mouseDown);
}
