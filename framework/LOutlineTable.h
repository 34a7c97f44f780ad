#pragma once
// An outline table: rows (LOutlineItem) that expand and collapse, in columns of set
// widths and rows of one height, selected by whole rows. The pane's widget is a
// container from a description; the table puts its tree view into it.
//
// The view asks for rows only as it shows them, and a row's sub-rows exist only while
// it is expanded, so a table over a list of hundreds of thousands of records opens at
// once. Inserting many rows under one row, or at the first level, is one change for
// the view when done inside an StInsertBatch (expanding a row does that itself).
//
// The framework parts of the outline classes: the geometry (SetColumnCount,
// SetColWidth, SetRowHeight, SetIndentStep) and the row selector (ClickSelect, the
// keyboard's arrows, page keys and home/end, which scroll and select).
//
// The table is a commander under its window: it becomes the target when it takes the
// keyboard, and the Select All key is the command cmd_SelectAll, sent to the target.

#include <QModelIndex>
#include <QPointer>

#include <memory>
#include <vector>

#include "framework/LCommander.h"
#include "framework/LOutlineItem.h"
#include "framework/LPane.h"

class LOutlineTable : public LPane, public LCommander {
public:
    explicit LOutlineTable(QWidget* container);
    ~LOutlineTable() override;

    void SetColumnCount(UInt32 columns);
    UInt32 GetColumnCount() const { return mColumnCount; }
    // Columns `fromCol` to `toCol`, from 1.
    void SetColWidth(UInt16 width, UInt32 fromCol, UInt32 toCol);
    void SetRowHeight(UInt16 height);
    // How much further right each level lies than the one above it.
    void SetIndentStep(UInt16 pixels);

    // Takes the row. Under `superItem` (null: the first level), after `afterItem`
    // (null: first). Answers the row.
    LOutlineItem* InsertItem(std::unique_ptr<LOutlineItem> item, LOutlineItem* superItem, LOutlineItem* afterItem);
    // Deletes the row with its sub-rows.
    void RemoveItem(LOutlineItem* item);
    void RemoveAllItems();
    const std::vector<std::unique_ptr<LOutlineItem>>& GetFirstLevelItems() const { return mRoot.GetSubItems(); }

    // The rows inserted after the last row under `superItem` during its life reach
    // the view as one change. One batch at a time.
    class StInsertBatch {
    public:
        StInsertBatch(LOutlineTable& table, LOutlineItem* superItem);
        ~StInsertBatch();
        StInsertBatch(const StInsertBatch&) = delete;
        StInsertBatch& operator=(const StInsertBatch&) = delete;

    private:
        LOutlineTable& mTable;
    };

    // The selected rows, in the order of the table.
    std::vector<LOutlineItem*> GetSelectedItems() const;
    // Null without selection.
    LOutlineItem* GetFirstSelectedItem() const;
    Boolean IsSelected(const LOutlineItem* item) const;
    void SelectItem(LOutlineItem* item);
    void UnselectAllCells();
    // The click's selection: the row alone; with shift, the rows from the last chosen
    // one; with command, the row added or taken away. A control-click (which opens a
    // row's menu) selects the row alone.
    void ClickSelect(LOutlineItem* item, const SMouseDownEvent& mouseDown);

    // The window is active, so the selection shows as such.
    Boolean IsActive() const;
    // The row's place on screen, scrolling as needed.
    void ScrollItemIntoView(const LOutlineItem* item);
    // Empty when the cell is not on show.
    Rect GetCellFrame(const LOutlineItem* item, UInt32 col) const;
    // The part of the content on show, in the content's coordinates.
    Rect GetContentFrame() const;
    // Redrawn at the next pass of the event loop.
    void RefreshRect(const Rect& area);
    // The table takes the keyboard, and is the target, whenever its window becomes
    // active (after FinishCreate, when it has its window).
    void BecomeLatentKeyboardTarget();

    // The table's scrolled content, where cells are drawn and clicked.
    QWidget* GetContentWidget() const;

protected:
    // After every change of the selection.
    virtual void SelectionChanged() {}
    // Under the window as its commander.
    void FinishCreateSelf() override;

private:
    friend class LOutlineItem;
    class Model;
    class View;
    class Delegate;

    void ExpandItem(LOutlineItem* item);
    void CollapseItem(LOutlineItem* item);
    void DeleteSubItems(LOutlineItem* item);
    LOutlineItem* ItemAt(const QModelIndex& index) const;
    QModelIndex IndexOf(const LOutlineItem* item, int column = 0) const;

    LOutlineItem mRoot; // the first level's rows are its sub-rows
    UInt32 mColumnCount = 1;
    std::vector<UInt16> mColumnWidths;
    UInt16 mRowHeight = 18;
    std::unique_ptr<Model> mModel;
    QPointer<View> mView; // a child of the container
    LOutlineItem* mBatchItem = nullptr;
    Boolean mInBatch = false;
    size_t mBatchShown = 0; // rows of the batch's super row that the view knows
};
