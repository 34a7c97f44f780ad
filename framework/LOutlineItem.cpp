/*
 * Gives an outline row its default indent, cell layout, drawing and click handling.
 * GetDrawContents resets the contents and lays them out in the cell frame the owning table
 * reports. DrawCell draws the cut text, and ClickCell passes the whole cell to TrackContentClick,
 * which has the table select and redraw before calling the row's click hooks. Expanding,
 * collapsing, selection and frames are all asked of the table through mTable.
 */
#include "framework/LOutlineItem.h"

#include <QFontMetrics>

#include <algorithm>

#include "framework/Icons.h"
#include "framework/LOutlineTable.h"
#include "framework/QuickDraw.h"
#include "framework/UPascalText.h"

namespace {

constexpr SInt16 kIconSize = 16;
constexpr SInt16 kIconMargin = 1; // a 16-pixel icon fits a column of 18
constexpr SInt16 kTextMargin = 3; // each side of the text inside its rectangle

} // namespace

LOutlineItem::~LOutlineItem() = default;

UInt32 LOutlineItem::GetIndentDepth() const
{
    UInt32 depth = 0;
    // The table's hidden root is the super row of first-level rows, so the loop stops before
    // counting it: a first-level row gets 0, and its sub row gets 1.
    for (const LOutlineItem* item = mSuperItem; item != nullptr && item->mSuperItem != nullptr; item = item->mSuperItem)
        ++depth;
    return depth;
}

void LOutlineItem::Expand()
{
    if (mTable != nullptr)
        mTable->ExpandItem(this);
}

void LOutlineItem::Collapse()
{
    if (mTable != nullptr)
        mTable->CollapseItem(this);
}

Boolean LOutlineItem::IsSelected() const
{
    return mTable != nullptr && mTable->IsSelected(this);
}

Rect LOutlineItem::GetCellFrame(const STableCell& cell) const
{
    return mTable != nullptr ? mTable->GetCellFrame(this, cell.col) : Rect{0, 0, 0, 0};
}

void LOutlineItem::ResetDrawContents(const STableCell&, SOutlineDrawContents& ioContents)
{
    ioContents = SOutlineDrawContents{};
    ioContents.outIconAlign = kAlignAbsoluteCenter;
    ioContents.outTextJustification = teFlushLeft;
}

void LOutlineItem::PrepareDrawContents(const STableCell& cell, SOutlineDrawContents& ioContents)
{
    const Rect frame = GetCellFrame(cell);
    const SInt16 left = SInt16(frame.left + ioContents.inIndent);
    SInt16 textLeft = left;
    if (ioContents.outHasIcon) {
        // The icon is centred vertically: in a frame 18 high from top 10 it spans 11 to 27.
        const SInt16 top = SInt16(frame.top + (frame.bottom - frame.top - kIconSize) / 2);
        ioContents.prIconRect = {top, SInt16(left + kIconMargin), SInt16(top + kIconSize),
                                 SInt16(left + kIconMargin + kIconSize)};
        // With the contents' left at L, the icon spans L+1 to L+17 and the text starts at L+18.
        textLeft = SInt16(ioContents.prIconRect.right + kIconMargin);
    }
    const QFontMetrics metrics(QDFont(0, ioContents.outTextStyle));
    // A text line is the font's ascent plus descent with one pixel above and below; the baseline
    // lies one pixel plus the ascent below its top.
    const SInt16 textHeight = SInt16(metrics.ascent() + metrics.descent() + 2);
    const SInt16 textTop = SInt16(frame.top + (frame.bottom - frame.top - textHeight) / 2);
    ioContents.prBaseline = SInt16(textTop + 1 + metrics.ascent());
    // The room leaves a 3-pixel margin on each side: with right edge 200 and text left 118 it is
    // 76, and wider text is cut with an ellipsis at its end. With no room the display text is
    // empty and prTextWidth 0, so DrawCell draws nothing.
    const int room = frame.right - textLeft - 2 * kTextMargin;
    const QString text = UPascalText::ToQString(ioContents.outTextString);
    const QString shown = room > 0 ? metrics.elidedText(text, Qt::ElideRight, room) : QString();
    UPascalText::FromQString(shown, ioContents.prDisplayText);
    ioContents.prTextWidth = shown.isEmpty() ? 0 : SInt16(metrics.horizontalAdvance(shown) + 2 * kTextMargin);
    // Justified drawing takes the rest of the frame; otherwise the rectangle hugs the text and its
    // margins, but not past the frame's right edge.
    const SInt16 textRight =
        ioContents.outDoJustifiedDrawing ? frame.right : SInt16(std::min<int>(frame.right, textLeft + ioContents.prTextWidth));
    ioContents.prTextRect = {textTop, textLeft, SInt16(textTop + textHeight), textRight};
}

void LOutlineItem::GetDrawContents(const STableCell& cell, SOutlineDrawContents& ioContents)
{
    ResetDrawContents(cell, ioContents);
    PrepareDrawContents(cell, ioContents);
}

void LOutlineItem::DrawCell(const STableCell& cell, const Rect&)
{
    SOutlineDrawContents contents;
    GetDrawContents(cell, contents);
    if (contents.prTextWidth <= 0)
        return;
    MoveTo(SInt16(contents.prTextRect.left + kTextMargin), contents.prBaseline);
    DrawString(contents.prDisplayText);
}

void LOutlineItem::ClickCell(const STableCell& cell, const SMouseDownEvent& mouseDown)
{
    SOutlineDrawContents contents;
    GetDrawContents(cell, contents);
    TrackContentClick(cell, mouseDown, contents, true);
}

void LOutlineItem::TrackContentClick(const STableCell& cell, const SMouseDownEvent& mouseDown,
                                     const SOutlineDrawContents& contents, Boolean hitText)
{
    // Selection and redraw come first, so the hooks see the state after the click; a single click
    // that left the row unselected, such as a command-click that toggled it off, reaches neither
    // hook.
    mTable->ClickSelect(this, mouseDown);
    mTable->Draw();
    if (mouseDown.clickCount > 1)
        DoubleClick(cell, mouseDown, contents, hitText);
    else if (IsSelected())
        SingleClick(cell, mouseDown, contents, hitText);
}

void LOutlineItem::RefreshSelection(const STableCell& cell)
{
    if (mTable != nullptr)
        mTable->RefreshRect(GetCellFrame(cell));
}

void LOutlineItem::TrackEmptyClick(const STableCell&, const SMouseDownEvent&)
{
    mTable->UnselectAllCells();
}
