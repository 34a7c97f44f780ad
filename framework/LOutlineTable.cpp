/*
 * Shows LOutlineItem rows in a Qt QTreeView. The rows form a tree under the hidden root row mRoot.
 * Model exposes them to Qt, each index's internal pointer naming its row and the row's mRow giving
 * its place. Delegate and View hand painting and clicks back to the rows, and the view's selection
 * model holds the selection. InsertItem, RemoveItem, RemoveAllItems and DeleteSubItems bracket
 * each change with the model's begin and end calls and renumber mRow. Expanding runs the row's
 * ExpandSelf inside an StInsertBatch, so Qt learns of the new rows in one insert when the batch
 * ends.
 */
#include "framework/LOutlineTable.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

#include "framework/LWindow.h"
#include "framework/QuickDraw.h"
#include "framework/UEventLoop.h"

namespace {

// Qt's rectangle (left, top, width, height) becomes QuickDraw's (top, left, bottom, right):
// QRect(10, 20, 30, 5) gives {20, 10, 25, 40}. An invalid one, as visualRect gives for a row Qt
// does not show, becomes the empty rect.
Rect ToRect(const QRect& r)
{
    if (!r.isValid())
        return {0, 0, 0, 0};
    return {SInt16(r.top()), SInt16(r.left()), SInt16(r.top() + r.height()), SInt16(r.left() + r.width())};
}

QRect ToQRect(const Rect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

// The rows as Qt's model: an index's internal pointer is its row.
class LOutlineTable::Model : public QAbstractItemModel {
public:
    explicit Model(LOutlineTable& table) : mTable(table) {}

    // The super row is the parent's internal pointer, or the root for the first level; a row or
    // column out of range gives the invalid index.
    QModelIndex index(int row, int column, const QModelIndex& parent) const override
    {
        const LOutlineItem* super = parent.isValid() ? mTable.ItemAt(parent) : &mTable.mRoot;
        if (row < 0 || row >= ShownRows(super) || column < 0 || column >= columnCount(parent))
            return {};
        return createIndex(row, column, super->mSubItems[std::size_t(row)].get());
    }

    QModelIndex parent(const QModelIndex& child) const override
    {
        // First-level rows have the root as super row, which Qt knows as the invalid index; other
        // parents are named at column 0.
        const LOutlineItem* super = child.isValid() ? mTable.ItemAt(child)->mSuperItem : nullptr;
        if (super == nullptr || super == &mTable.mRoot)
            return {};
        return MakeIndex(super, 0);
    }

    int rowCount(const QModelIndex& parent) const override
    {
        // Only cells of column 0 have rows beneath them in the tree.
        if (parent.column() > 0)
            return 0;
        return ShownRows(parent.isValid() ? mTable.ItemAt(parent) : &mTable.mRoot);
    }

    int columnCount(const QModelIndex&) const override { return int(mTable.mColumnCount); }

    bool hasChildren(const QModelIndex& parent) const override
    {
        if (!parent.isValid())
            return !mTable.mRoot.mSubItems.empty();
        // A row that can expand reports children before its rows exist, so the disclosure triangle
        // shows, and expanding it builds them.
        return parent.column() == 0 && mTable.ItemAt(parent)->CanExpand();
    }

    // Cells carry no data: the delegate draws each one through its row.
    QVariant data(const QModelIndex&, int) const override { return {}; }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    QModelIndex MakeIndex(const LOutlineItem* item, int column) const
    {
        return createIndex(int(item->mRow), column, const_cast<LOutlineItem*>(item));
    }

    // Rows of a batch not yet announced are not shown.
    int ShownRows(const LOutlineItem* super) const
    {
        // During a batch for this super row, Qt is told only of the rows counted in mBatchShown;
        // the rest appear when the batch ends.
        if (mTable.mInBatch && super == mTable.mBatchItem)
            return int(mTable.mBatchShown);
        return int(super->mSubItems.size());
    }

    using QAbstractItemModel::beginInsertRows;
    using QAbstractItemModel::beginRemoveRows;
    using QAbstractItemModel::beginResetModel;
    using QAbstractItemModel::endInsertRows;
    using QAbstractItemModel::endRemoveRows;
    using QAbstractItemModel::endResetModel;

private:
    LOutlineTable& mTable;
};

// Cells are drawn by their rows.
class LOutlineTable::Delegate : public QStyledItemDelegate {
public:
    Delegate(LOutlineTable& table, QObject* parent) : QStyledItemDelegate(parent), mTable(table) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        LOutlineItem* item = mTable.ItemAt(index);
        // The painter's state is saved and restored around the port, so the row's drawing leaves
        // it as the view set it.
        painter->save();
        {
            StPaintPort port(*painter);
            // The row gets its cell numbered from 1: its place among its super row's rows, and the
            // Qt column plus one.
            item->DrawCell({item->mRow + 1, UInt32(index.column() + 1)}, ToRect(option.rect));
        }
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // Every cell asks for its column's set width and the table's row height, which uniform row
        // heights let Qt take for all rows.
        return QSize(mTable.mColumnWidths[std::size_t(index.column())], mTable.mRowHeight);
    }

private:
    LOutlineTable& mTable;
};

// The tree view: rows drawn on their adornments, and clicks in a cell handed to its row.
class LOutlineTable::View : public QTreeView {
public:
    View(LOutlineTable& table, QWidget* parent) : QTreeView(parent), mTable(table)
    {
        // Whole rows are selected, several at a time, with no editing; double clicks do not
        // expand, and fixed sections keep the widths SetColumnCount and SetColWidth give.
        setUniformRowHeights(true);
        setHeaderHidden(true);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setExpandsOnDoubleClick(false);
        setAllColumnsShowFocus(true);
        header()->setMinimumSectionSize(1);
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(QHeaderView::Fixed);
    }

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row's frame runs from column 0's left edge to the last column's right edge, in
        // viewport coordinates; adornments are drawn first so that the cells paint over them.
        const int columns = model()->columnCount(index.parent());
        const int left = columnViewportPosition(0);
        const int right = columnViewportPosition(columns - 1) + columnWidth(columns - 1);
        painter->save();
        {
            StPaintPort port(*painter);
            mTable.ItemAt(index)->DrawRowAdornments(ToRect(QRect(left, option.rect.y(), right - left, option.rect.height())));
        }
        painter->restore();
        // Each cell is painted in its own visual rect, which for column 0 starts after the
        // indentation; a cell whose rect is empty is skipped.
        for (int column = 0; column < columns; ++column) {
            const QModelIndex cell = index.siblingAtColumn(column);
            QStyleOptionViewItem cellOption = option;
            cellOption.rect = visualRect(cell);
            if (!cellOption.rect.isEmpty())
                itemDelegate()->paint(painter, cellOption, cell);
        }
        // The indentation and disclosure triangle are drawn in the space between the row's left
        // edge and its first cell.
        const int cellLeft = visualRect(index).left();
        if (cellLeft > left)
            drawBranches(painter, QRect(left, option.rect.y(), cellLeft - left, option.rect.height()), index);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        // mOwnPress records whether a row took the press, so that the moves and release that
        // follow are kept from Qt as well.
        mOwnPress = HandToRow(*event, 1);
        if (!mOwnPress)
            QTreeView::mousePressEvent(event);
    }

    void focusInEvent(QFocusEvent* event) override
    {
        // Taking the focus makes the table the target of commands.
        LCommander::SwitchTarget(&mTable);
        QTreeView::focusInEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Select All goes through the command chain as cmd_SelectAll instead of Qt's own handling.
        if (event->matches(QKeySequence::SelectAll)) {
            LCommander::ProcessCommand(cmd_SelectAll);
            return;
        }
        QTreeView::keyPressEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        mOwnPress = HandToRow(*event, 2);
        if (!mOwnPress)
            QTreeView::mouseDoubleClickEvent(event);
    }

    // A press the rows took does not drag a selection.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!mOwnPress)
            QTreeView::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The flag is cleared on each release, so the next press starts anew.
        if (!std::exchange(mOwnPress, false))
            QTreeView::mouseReleaseEvent(event);
    }

private:
    // Presses of the left button, and single ones of the right, inside a cell; the rest
    // (the disclosure triangle, the space below the rows) stays Qt's.
    bool HandToRow(const QMouseEvent& event, UInt16 clickCount)
    {
        const QPoint where = event.position().toPoint();
        const QModelIndex index = indexAt(where);
        // Only a single press of the right button counts; a right double click stays Qt's.
        const bool secondary = event.button() == Qt::RightButton && clickCount == 1;
        // The press must fall inside the cell's own visual rect, so a press in the indentation of
        // a row that indexAt finds stays Qt's.
        if ((event.button() != Qt::LeftButton && !secondary) || !index.isValid() || !visualRect(index).contains(where))
            return false;
        // The click count is 1 for a press and 2 for a double click, and the position is in the
        // viewport's coordinates, the same as the cell frames.
        SMouseDownEvent click = UEventLoop::MouseDownFrom(event, *viewport(), clickCount);
        // The Mac reports a secondary click as a control-click.
        if (secondary)
            click.macEvent.modifiers |= controlKey;
        LOutlineItem* item = mTable.ItemAt(index);
        item->ClickCell({item->mRow + 1, UInt32(index.column() + 1)}, click);
        return true;
    }

    LOutlineTable& mTable;
    bool mOwnPress = false;
};

// The table starts with one column 100 pixels wide; the view is made in the container and fills it
// with no margins.
LOutlineTable::LOutlineTable(QWidget* container)
    : LPane(container), mColumnWidths(1, 100), mModel(std::make_unique<Model>(*this)),
      mView(new View(*this, container))
{
    mRoot.mTable = this;
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mView);
    mView->setItemDelegate(new Delegate(*this, mView));
    mView->setModel(mModel.get());
    // Expanding and collapsing in Qt, by the triangle or keys, run ExpandItem and CollapseItem,
    // which build or delete the rows. The expand and collapse those methods call on the view fire
    // these signals again, and they return at once because mExpanded is already set.
    TrackConnection(QObject::connect(mView, &QTreeView::expanded, [this](const QModelIndex& index) {
        ExpandItem(ItemAt(index));
    }));
    TrackConnection(QObject::connect(mView, &QTreeView::collapsed, [this](const QModelIndex& index) {
        CollapseItem(ItemAt(index));
    }));
    TrackConnection(QObject::connect(
        mView->selectionModel(), &QItemSelectionModel::selectionChanged,
        [this](const QItemSelection& selected, const QItemSelection& deselected) {
            // Every cell newly selected or deselected is refreshed by its row; SelectionChanged
            // then runs once per change.
            for (const QItemSelection* change : {&selected, &deselected}) {
                for (const QModelIndex& index : change->indexes()) {
                    LOutlineItem* item = ItemAt(index);
                    item->RefreshSelection({item->mRow + 1, UInt32(index.column() + 1)});
                }
            }
            SelectionChanged();
        }));
}

LOutlineTable::~LOutlineTable()
{
    // The view may outlive the table until its window's widgets go: it must not ask for
    // rows, nor report the selection it loses, nor make the table the target.
    if (mView) {
        // Signals are blocked before the model is dropped, because dropping it clears the
        // selection, which would otherwise be reported.
        mView->selectionModel()->blockSignals(true);
        mView->setModel(nullptr);
        mView->setFocusPolicy(Qt::NoFocus);
        mView->clearFocus();
    }
}

void LOutlineTable::FinishCreateSelf()
{
    SetSuperCommander(GetWindow());
}

void LOutlineTable::SetColumnCount(UInt32 columns)
{
    // SetColumnCount keeps at least one column, and new columns start at 100 pixels. A reset makes
    // Qt relearn the columns, and the widths are applied after it, once the header has its
    // sections.
    mModel->beginResetModel();
    mColumnCount = std::max<UInt32>(columns, 1);
    mColumnWidths.resize(mColumnCount, 100);
    mModel->endResetModel();
    for (UInt32 column = 0; column < mColumnCount; ++column)
        mView->header()->resizeSection(int(column), mColumnWidths[column]);
}

void LOutlineTable::SetColWidth(UInt16 width, UInt32 fromCol, UInt32 toCol)
{
    // Columns count from 1 and the range is inclusive; columns past the count are passed over, so
    // SetColWidth(50, 2, 9) on three columns sets columns 2 and 3.
    for (UInt32 column = fromCol; column <= toCol && column <= mColumnCount; ++column) {
        mColumnWidths[column - 1] = width;
        mView->header()->resizeSection(int(column - 1), width);
    }
}

void LOutlineTable::SetRowHeight(UInt16 height)
{
    mRowHeight = height;
    // Laying the items out again makes Qt ask the delegate for the new height.
    mView->doItemsLayout();
}

void LOutlineTable::SetIndentStep(UInt16 pixels)
{
    mView->setIndentation(pixels);
}

LOutlineItem* LOutlineTable::InsertItem(std::unique_ptr<LOutlineItem> item, LOutlineItem* superItem,
                                        LOutlineItem* afterItem)
{
    // With no afterItem the row goes first; otherwise just after afterItem, which must be a row of
    // the same super row. After the row at place 2 the new one takes place 3, and the rows from 3
    // on are renumbered.
    LOutlineItem* super = superItem != nullptr ? superItem : &mRoot;
    const std::size_t row = afterItem != nullptr ? afterItem->mRow + 1 : 0;
    LOutlineItem* inserted = item.get();
    inserted->mTable = this;
    inserted->mSuperItem = super;
    // In a batch for this super row, a row at or past the announced count is left for the batch's
    // end; one before it is announced now and counted into mBatchShown.
    const bool announced = !(mInBatch && super == mBatchItem && row >= mBatchShown);
    if (announced)
        mModel->beginInsertRows(IndexOf(super), int(row), int(row));
    auto& rows = super->mSubItems;
    rows.insert(rows.begin() + std::ptrdiff_t(row), std::move(item));
    for (std::size_t index = row; index < rows.size(); ++index)
        rows[index]->mRow = UInt32(index);
    if (announced) {
        if (mInBatch && super == mBatchItem)
            ++mBatchShown;
        mModel->endInsertRows();
    }
    return inserted;
}

void LOutlineTable::RemoveItem(LOutlineItem* item)
{
    LOutlineItem* super = item->mSuperItem;
    const int row = int(item->mRow);
    // Erasing the row deletes it together with every row beneath it; if it was among a batch's
    // announced rows, that count drops by one.
    mModel->beginRemoveRows(IndexOf(super), row, row);
    auto& rows = super->mSubItems;
    rows.erase(rows.begin() + row);
    for (std::size_t index = std::size_t(row); index < rows.size(); ++index)
        rows[index]->mRow = UInt32(index);
    if (mInBatch && super == mBatchItem && std::size_t(row) < mBatchShown)
        --mBatchShown;
    mModel->endRemoveRows();
}

void LOutlineTable::RemoveAllItems()
{
    const bool hadSelection = mView->selectionModel()->hasSelection();
    mModel->beginResetModel();
    mRoot.mSubItems.clear();
    if (mInBatch && mBatchItem == &mRoot)
        mBatchShown = 0;
    mModel->endResetModel();
    // A reset empties the selection without telling.
    if (hadSelection)
        SelectionChanged();
}

LOutlineTable::StInsertBatch::StInsertBatch(LOutlineTable& table, LOutlineItem* superItem) : mTable(table)
{
    // The batch records its super row and that row's current count; rows inserted past that count
    // are announced together in the destructor.
    mTable.mBatchItem = superItem != nullptr ? superItem : &mTable.mRoot;
    mTable.mBatchShown = mTable.mBatchItem->mSubItems.size();
    mTable.mInBatch = true;
}

LOutlineTable::StInsertBatch::~StInsertBatch()
{
    LOutlineItem* super = mTable.mBatchItem;
    const std::size_t shown = mTable.mBatchShown;
    const std::size_t rows = super->mSubItems.size();
    // All rows from the announced count to the end are announced in one insert. The batch ends
    // between the begin and end calls, so ShownRows gives the old count while Qt prepares and the
    // full count after.
    if (rows > shown)
        mTable.mModel->beginInsertRows(mTable.IndexOf(super), int(shown), int(rows - 1));
    mTable.mInBatch = false;
    mTable.mBatchItem = nullptr;
    if (rows > shown)
        mTable.mModel->endInsertRows();
}

void LOutlineTable::ExpandItem(LOutlineItem* item)
{
    // Only a collapsed row that can expand is expanded; mExpanded is set first, so the view's
    // expanded signal finds nothing left to do.
    if (item->mExpanded || !item->CanExpand())
        return;
    item->mExpanded = true;
    {
        // The batch closes before the view expands the index, so Qt already knows the new rows
        // when it shows them.
        StInsertBatch batch(*this, item);
        item->ExpandSelf();
    }
    mView->expand(IndexOf(item));
}

void LOutlineTable::CollapseItem(LOutlineItem* item)
{
    if (!item->mExpanded)
        return;
    item->mExpanded = false;
    // The view collapses first; then the sub rows, with everything beneath them, are deleted.
    mView->collapse(IndexOf(item));
    DeleteSubItems(item);
}

void LOutlineTable::DeleteSubItems(LOutlineItem* item)
{
    if (item->mSubItems.empty())
        return;
    mModel->beginRemoveRows(IndexOf(item), 0, int(item->mSubItems.size() - 1));
    item->mSubItems.clear();
    mModel->endRemoveRows();
}

std::vector<LOutlineItem*> LOutlineTable::GetSelectedItems() const
{
    // Rows are selected whole, so the ranges' first column names them.
    std::vector<QModelIndex> rows;
    // A row can appear in several selection ranges, so its index may be collected more than once.
    for (const QItemSelectionRange& range : mView->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(mModel->index(row, 0, range.parent()));
    }
    // Top to bottom: compare the rows' places level by level from the first.
    const auto path = [](QModelIndex index) {
        std::vector<int> places;
        for (; index.isValid(); index = index.parent())
            places.insert(places.begin(), index.row());
        return places;
    };
    // Places compare level by level, so the row at [0, 2] comes before [1], which comes before [1,
    // 0], matching the order on screen.
    std::sort(rows.begin(), rows.end(), [&](const QModelIndex& a, const QModelIndex& b) { return path(a) < path(b); });
    // Sorting has brought duplicate indexes together, where unique removes them.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::vector<LOutlineItem*> items;
    for (const QModelIndex& index : rows)
        items.push_back(ItemAt(index));
    return items;
}

LOutlineItem* LOutlineTable::GetFirstSelectedItem() const
{
    const std::vector<LOutlineItem*> items = GetSelectedItems();
    return items.empty() ? nullptr : items.front();
}

Boolean LOutlineTable::IsSelected(const LOutlineItem* item) const
{
    const QModelIndex index = IndexOf(item);
    // isRowSelected holds only when every column of the row is selected, which whole-row selection
    // ensures.
    return index.isValid() && mView->selectionModel()->isRowSelected(index.row(), index.parent());
}

void LOutlineTable::SelectItem(LOutlineItem* item)
{
    const QModelIndex index = IndexOf(item);
    // Setting the current index also marks the row that later shift-clicks extend from.
    mView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void LOutlineTable::UnselectAllCells()
{
    mView->selectionModel()->clearSelection();
}

void LOutlineTable::ClickSelect(LOutlineItem* item, const SMouseDownEvent& mouseDown)
{
    QItemSelectionModel* selection = mView->selectionModel();
    const QModelIndex index = IndexOf(item);
    const UInt16 modifiers = mouseDown.macEvent.modifiers;
    // Shift with a current row selects a range; command toggles the clicked row alone; a plain
    // click selects only it.
    if ((modifiers & shiftKey) && selection->currentIndex().isValid()) {
        // Every row shown between the last chosen one and this one.
        QModelIndex from = selection->currentIndex().siblingAtColumn(0);
        QModelIndex to = index;
        // from is made the upper of the two on screen, so walking down reaches to: with the
        // current row shown 5th and a click on the 2nd, the walk runs from 2nd to 5th.
        if (mView->visualRect(from).top() > mView->visualRect(to).top())
            std::swap(from, to);
        QItemSelection range;
        // indexBelow follows the rows as shown, entering expanded rows and passing over those
        // under collapsed ones.
        for (QModelIndex row = from; row.isValid(); row = mView->indexBelow(row)) {
            range.select(row, row);
            if (row == to)
                break;
        }
        selection->select(range, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The clicked row becomes current without changing the selection, so a following
        // shift-click extends from it.
        selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    } else if (modifiers & cmdKey) {
        selection->setCurrentIndex(index, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    } else {
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

Boolean LOutlineTable::IsActive() const
{
    return GetWidget() != nullptr && GetWidget()->isActiveWindow();
}

void LOutlineTable::ScrollItemIntoView(const LOutlineItem* item)
{
    mView->scrollTo(IndexOf(item));
}

Rect LOutlineTable::GetCellFrame(const LOutlineItem* item, UInt32 col) const
{
    if (col < 1 || col > mColumnCount)
        return {0, 0, 0, 0};
    // The frame is in the viewport's coordinates; a column outside 1 to the count, or a row Qt
    // does not show, gives the empty rect.
    return ToRect(mView->visualRect(IndexOf(item, int(col - 1))));
}

Rect LOutlineTable::GetContentFrame() const
{
    // The content frame is the viewport's own rect, with its origin at 0, 0.
    return ToRect(mView->viewport()->rect());
}

void LOutlineTable::RefreshRect(const Rect& area)
{
    mView->viewport()->update(ToQRect(area));
}

void LOutlineTable::BecomeLatentKeyboardTarget()
{
    // Qt keeps the focus widget of an inactive window for when it is activated.
    mView->setFocus(Qt::OtherFocusReason);
    // As its window's latent sub-commander, the table can become the target again when the window
    // is activated.
    if (LCommander* window = GetSuperCommander())
        window->SetLatentSub(this);
}

QWidget* LOutlineTable::GetContentWidget() const
{
    return mView->viewport();
}

LOutlineItem* LOutlineTable::ItemAt(const QModelIndex& index) const
{
    // The internal pointer is the row that createIndex stored; an invalid index gives null.
    return static_cast<LOutlineItem*>(index.internalPointer());
}

QModelIndex LOutlineTable::IndexOf(const LOutlineItem* item, int column) const
{
    // Null, the root and rows of another table have no index; the root is Qt's invalid parent.
    if (item == nullptr || item == &mRoot || item->mTable != this)
        return {};
    return mModel->MakeIndex(item, column);
}
