#pragma once
// One row of an outline table (LOutlineTable). A row owns the rows beneath it, and
// these exist only while it is expanded: Expand builds them with ExpandSelf, Collapse
// deletes them. So a long list costs only the rows that are on show.
//
// Cells are drawn and clicked through the hooks below, in the coordinates of the
// table (its scrolled content). The framework draws the disclosure triangle beside
// the first column and tracks clicks on it; a row draws the rest of its cells.

#include <memory>
#include <vector>

#include "framework/Events.h"
#include "framework/FrameworkTypes.h"
#include "platform/QuickdrawTypes.h"

class LOutlineTable;

// A cell of a row: `row` is the row's place among the rows of its super row (or the
// table's first level), `col` its column; both from 1.
struct STableCell {
    UInt32 row;
    UInt32 col;
};

// What a cell shows, and where: filled by the row, laid out by PrepareDrawContents.
struct SOutlineDrawContents {
    Boolean outShowSelection;
    Boolean outHasIcon;
    SInt16 outIconTransform;
    SInt16 outIconAlign;
    Str255 outTextString;
    SInt16 outTextStyle; // QuickDraw face bits
    SInt16 outTextJustification;
    Boolean outDoJustifiedDrawing; // wrapped in the text rectangle instead of one cut line
    SInt16 inIndent; // pixels the content lies right of the cell's left edge
    SInt16 prBaseline;
    Str255 prDisplayText; // the text cut to fit
    SInt16 prTextWidth; // 0: no text to draw
    Rect prTextRect;
    Rect prIconRect;
};

class LOutlineItem {
public:
    LOutlineItem() = default;
    virtual ~LOutlineItem();
    LOutlineItem(const LOutlineItem&) = delete;
    LOutlineItem& operator=(const LOutlineItem&) = delete;

    // Null until the row is inserted into a table.
    LOutlineTable* GetOutlineTable() const { return mTable; }
    // Null for a row of the first level.
    LOutlineItem* GetSuperItem() const { return mSuperItem != nullptr && mSuperItem->mSuperItem != nullptr ? mSuperItem : nullptr; }
    const std::vector<std::unique_ptr<LOutlineItem>>& GetSubItems() const { return mSubItems; }
    // 0 for a row of the first level.
    UInt32 GetIndentDepth() const;

    virtual Boolean CanExpand() const { return false; }
    Boolean IsExpanded() const { return mExpanded; }
    void Expand();
    void Collapse();

    Boolean IsSelected() const;

    // The cell as the table asks for it: laid out in the cell's frame.
    virtual void GetDrawContents(const STableCell& cell, SOutlineDrawContents& ioContents);
    // The default draws the text of GetDrawContents.
    virtual void DrawCell(const STableCell& cell, const Rect& cellFrame);
    // Drawn under the row's cells; the row's frame spans every column.
    virtual void DrawRowAdornments(const Rect&) {}
    // A press of the button in the cell (outside the disclosure triangle); one of the
    // right button comes as a control-click. The default
    // takes the whole cell as content (TrackContentClick, hitText true).
    virtual void ClickCell(const STableCell& cell, const SMouseDownEvent& mouseDown);
    // Selects the row as the click says (LOutlineTable::ClickSelect) and redraws the
    // table, then hands a double click to DoubleClick, a single one that left the row
    // selected to SingleClick. Rows are not dragged.
    virtual void TrackContentClick(const STableCell& cell, const SMouseDownEvent& mouseDown,
                                   const SOutlineDrawContents& contents, Boolean hitText);
    // After the selection changed: redraws what shows it.
    virtual void RefreshSelection(const STableCell& cell);

    virtual void SingleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean) {}
    virtual void DoubleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean) {}
    // A click on no part of the row: the selection is emptied.
    virtual void TrackEmptyClick(const STableCell& cell, const SMouseDownEvent& mouseDown);

protected:
    // Inserts the rows beneath this one (LOutlineTable::InsertItem).
    virtual void ExpandSelf() {}

    // Empties the contents; the icon is centred, the text drawn flush left.
    void ResetDrawContents(const STableCell& cell, SOutlineDrawContents& ioContents);
    // Lays out the icon (16 × 16, one pixel from the left) and text rectangles, the baseline and the display
    // text in the cell's frame, moved right by the contents' indent.
    void PrepareDrawContents(const STableCell& cell, SOutlineDrawContents& ioContents);
    // The cell's frame; empty for a cell not on show.
    Rect GetCellFrame(const STableCell& cell) const;

private:
    friend class LOutlineTable;

    LOutlineTable* mTable = nullptr;
    LOutlineItem* mSuperItem = nullptr;
    std::vector<std::unique_ptr<LOutlineItem>> mSubItems;
    UInt32 mRow = 0; // place among the super row's rows, from 0
    Boolean mExpanded = false;
};
