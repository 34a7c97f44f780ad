/*
 * Checks LOutlineTable against the Qt tree view it drives, using PathItem rows that build their
 * children only when expanded and count each build in a counter shared through the fixture. The
 * fixture registers TestTable so the window built from the test descriptions yields one, finds it
 * as pane 5, then sets two columns, row height and indent and shows the window. Clicks are
 * synthesized Qt mouse events sent to the table's content widget at points taken from
 * GetCellFrame, so they follow the view's real event path. The tests cover lazy children, batched
 * inserts reaching the model as one change, where clicks go, and selection by modifier keys.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTreeView>

#include <string>
#include <vector>

#include "framework/LOutlineTable.h"
#include "framework/LWindow.h"
#include "framework/URegistrar.h"
#include "tests/support/WindowTestSupport.h"

namespace {

using namespace windowtest;

// A row named by its path ("2/1"); every row with fewer than `mDepth` levels above it
// expands into `mFanOut` rows, built only when it is expanded.
class PathItem : public LOutlineItem {
public:
    PathItem(std::string path, int depth, int fanOut, int* expansions)
        : mPath(std::move(path)), mDepth(depth), mFanOut(fanOut), mExpansions(expansions)
    {
    }

    // Expandable by depth alone: a row with depth left shows a triangle even when its fan-out is
    // 0.
    Boolean CanExpand() const override { return mDepth > 0; }

    const std::string mPath;
    // One entry per content click, so tests can see which column was hit and whether it was the
    // second click of a double click.
    std::vector<std::pair<UInt32, UInt16>> mClicks; // column, click count
    int mEmptyClicks = 0;

    void TrackContentClick(const STableCell& cell, const SMouseDownEvent& mouseDown, const SOutlineDrawContents& contents,
                           Boolean hitText) override
    {
        // Records the click, then calls the base so the table's own click handling still runs.
        mClicks.emplace_back(cell.col, mouseDown.clickCount);
        LOutlineItem::TrackContentClick(cell, mouseDown, contents, hitText);
    }

    void TrackEmptyClick(const STableCell& cell, const SMouseDownEvent& mouseDown) override
    {
        ++mEmptyClicks;
        LOutlineItem::TrackEmptyClick(cell, mouseDown);
    }

protected:
    // Called each time the row is expanded; bumps the shared counter so tests can tell a fresh
    // build from rows kept from before.
    void ExpandSelf() override
    {
        ++*mExpansions;
        LOutlineItem* after = nullptr;
        // Each child goes after the one inserted before it, so path "1" with fan-out 4 gives "1/1"
        // to "1/4" in order, each one level shallower.
        for (int index = 1; index <= mFanOut; ++index) {
            after = GetOutlineTable()->InsertItem(
                std::make_unique<PathItem>(mPath + "/" + std::to_string(index), mDepth - 1, mFanOut, mExpansions), this,
                after);
        }
    }

private:
    int mDepth;
    int mFanOut;
    int* mExpansions;
};

class TestTable : public LOutlineTable {
public:
    using LOutlineTable::LOutlineTable;
    int mSelectionChanges = 0;

protected:
    // Counts every selection change the table reports.
    void SelectionChanged() override { ++mSelectionChanges; }
};

class OutlineTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before the window is built so that the descriptions can create a TestTable.
        URegistrar::RegisterClass<TestTable>(MakeOSType("TOut"));
        mWindow = LWindow::CreateWindow(1008, nullptr);
        ASSERT_NE(mWindow, nullptr);
        // dynamic_cast yields null if pane 5 is missing or not a TestTable, which stops the test
        // here.
        mTable = dynamic_cast<TestTable*>(mWindow->FindPaneByID(5));
        ASSERT_NE(mTable, nullptr);
        mTable->SetColumnCount(2);
        mTable->SetColWidth(200, 1, 1);
        mTable->SetColWidth(60, 2, 2);
        mTable->SetRowHeight(20);
        mTable->SetIndentStep(12);
        mWindow->GetWidget()->show();
    }

    void TearDown() override { delete mWindow; }

    PathItem* AddTopRows(int count, int depth, int fanOut)
    {
        LOutlineItem* after = nullptr;
        for (int index = 1; index <= count; ++index)
            after = mTable->InsertItem(std::make_unique<PathItem>(std::to_string(index), depth, fanOut, &mExpansions),
                                       nullptr, after);
        // Hands back the first top-level row, which the tests expand or click.
        return static_cast<PathItem*>(mTable->GetFirstLevelItems().front().get());
    }

    // The tree view is the parent of the table's content widget.
    QTreeView* View() const { return qobject_cast<QTreeView*>(mTable->GetContentWidget()->parentWidget()); }

    void Click(QPoint where, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool twice = false)
    {
        QWidget* content = mTable->GetContentWidget();
        QMouseEvent press(QEvent::MouseButtonPress, where, content->mapToGlobal(QPointF(where)), Qt::LeftButton,
                          Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(content, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, where, content->mapToGlobal(QPointF(where)), Qt::LeftButton,
                            Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(content, &release);
        // A double click follows Qt's own order: press, release, double-click event, release
        // again.
        if (twice) {
            QMouseEvent second(QEvent::MouseButtonDblClick, where, content->mapToGlobal(QPointF(where)), Qt::LeftButton,
                               Qt::LeftButton, modifiers);
            QCoreApplication::sendEvent(content, &second);
            QCoreApplication::sendEvent(content, &release);
        }
    }

    QPoint InsideCell(const LOutlineItem* item, UInt32 col) const
    {
        const Rect frame = mTable->GetCellFrame(item, col);
        // 4 pixels in from the cell's left edge and halfway down, well inside the text area rather
        // than on the triangle.
        return QPoint(frame.left + 4, (frame.top + frame.bottom) / 2);
    }

    // Constructed with the fixture, before SetUp builds the window from the descriptions.
    StResourceFolder mDescriptions{TestDescriptions()};
    LWindow* mWindow = nullptr;
    TestTable* mTable = nullptr;
    int mExpansions = 0;
};

TEST_F(OutlineTableTest, RowsBeneathARowExistOnlyWhileItIsExpanded)
{
    // Three top rows, two levels deep, each expanding into four.
    PathItem* first = AddTopRows(3, 2, 4);
    EXPECT_TRUE(first->GetSubItems().empty());
    EXPECT_EQ(View()->model()->rowCount(), 3);

    first->Expand();
    ASSERT_EQ(first->GetSubItems().size(), 4u);
    EXPECT_EQ(mExpansions, 1);
    EXPECT_TRUE(View()->isExpanded(View()->model()->index(0, 0)));
    auto* grandchild = static_cast<PathItem*>(first->GetSubItems()[1].get());
    EXPECT_EQ(grandchild->mPath, "1/2");
    // A child of a top row sits one indent level in.
    EXPECT_EQ(grandchild->GetIndentDepth(), 1u);
    EXPECT_EQ(grandchild->GetSuperItem(), first);
    first->Expand();
    EXPECT_EQ(mExpansions, 1) << "an expanded row is not built again";

    first->Collapse();
    EXPECT_TRUE(first->GetSubItems().empty()) << "collapsing deletes the rows beneath";
    EXPECT_FALSE(View()->isExpanded(View()->model()->index(0, 0)));
    // Expanding through the view rather than the item must also build the children, so the count
    // rises to 2.
    View()->expand(View()->model()->index(0, 0));
    EXPECT_EQ(first->GetSubItems().size(), 4u) << "the view's own expansion builds them again";
    EXPECT_EQ(mExpansions, 2);
}

TEST_F(OutlineTableTest, ManyRowsInsertedInABatchReachTheViewAsOneChange)
{
    // Two top rows that cannot expand; fan-out 0 builds none.
    AddTopRows(2, 1, 0);
    std::vector<std::pair<int, int>> inserted;
    QObject::connect(View()->model(), &QAbstractItemModel::rowsInserted,
                     [&inserted](const QModelIndex&, int first, int last) { inserted.emplace_back(first, last); });
    LOutlineItem* after = mTable->GetFirstLevelItems().back().get();
    {
        // A null parent puts the batch at the top level, after the two rows already there.
        LOutlineTable::StInsertBatch batch(*mTable, nullptr);
        for (int index = 0; index < 100000; ++index)
            after = mTable->InsertItem(std::make_unique<PathItem>("x", 0, 0, &mExpansions), nullptr, after);
        EXPECT_EQ(View()->model()->rowCount(), 2) << "rows of a batch under way are not shown";
    }
    // All 100000 rows arrive as one insertion: first row 2, last 2 + 100000 − 1 = 100001.
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{2, 100001}}));
    EXPECT_EQ(View()->model()->rowCount(), 100002);

    // A row inserted in the middle outside a batch keeps every row's place right.
    mTable->InsertItem(std::make_unique<PathItem>("middle", 0, 0, &mExpansions), nullptr,
                       mTable->GetFirstLevelItems().front().get());
    // Inserted after the front row, so it lands at index 1 and pushes "2" down to row 2.
    EXPECT_EQ(static_cast<PathItem*>(mTable->GetFirstLevelItems()[1].get())->mPath, "middle");
    const QModelIndex third = View()->model()->index(2, 0);
    // The model index's internal pointer is the item itself, so the view's row 2 must be "2".
    EXPECT_EQ(static_cast<PathItem*>(third.internalPointer())->mPath, "2");
    mTable->RemoveItem(mTable->GetFirstLevelItems()[1].get());
    // Removing the middle row brings the count back from 100003 to 100002 and "2" back to row 1.
    EXPECT_EQ(View()->model()->rowCount(), 100002);
    EXPECT_EQ(static_cast<PathItem*>(View()->model()->index(1, 0).internalPointer())->mPath, "2");
}

TEST_F(OutlineTableTest, ClicksInACellGoToItsRowAndTheTriangleStaysTheTables)
{
    // Three top rows, each expandable into two children.
    PathItem* first = AddTopRows(3, 1, 2);
    auto* second = static_cast<PathItem*>(mTable->GetFirstLevelItems()[1].get());

    Click(InsideCell(second, 2));
    ASSERT_EQ(second->mClicks.size(), 1u);
    EXPECT_EQ(second->mClicks[0], std::make_pair(UInt32(2), UInt16(1)));
    EXPECT_EQ(mTable->GetFirstSelectedItem(), second);
    EXPECT_TRUE(second->IsSelected());

    Click(InsideCell(first, 1), Qt::NoModifier, true);
    ASSERT_EQ(first->mClicks.size(), 2u);
    EXPECT_EQ(first->mClicks[1], std::make_pair(UInt32(1), UInt16(2))) << "the second click of a double click";
    // The row still gets both clicks, but expanding is left to the triangle.
    EXPECT_FALSE(first->IsExpanded()) << "a double click does not expand by itself";

    // Left of the first column's cell lies the disclosure triangle.
    const Rect cell = mTable->GetCellFrame(first, 1);
    // 6 pixels left of the first column's cell lands on the disclosure area, which the table
    // handles itself.
    Click(QPoint(cell.left - 6, (cell.top + cell.bottom) / 2));
    EXPECT_TRUE(first->IsExpanded());
    EXPECT_EQ(first->mClicks.size(), 2u) << "the triangle's click reached the row";
}

TEST_F(OutlineTableTest, ClickSelectionFollowsTheModifierKeys)
{
    // With row 1 expanded the shown order is 1, 1/1, 1/2, 2, 3, 4, 5; row() indexes top-level rows
    // only, so row(2) is "3".
    PathItem* first = AddTopRows(5, 1, 2);
    first->Expand();
    const auto row = [this](std::size_t index) { return mTable->GetFirstLevelItems()[index].get(); };
    const auto paths = [this] {
        std::vector<std::string> selected;
        for (LOutlineItem* item : mTable->GetSelectedItems())
            selected.push_back(static_cast<PathItem*>(item)->mPath);
        return selected;
    };

    Click(InsideCell(row(2), 1));
    EXPECT_EQ(paths(), std::vector<std::string>{"3"});
    Click(InsideCell(first, 1), Qt::ShiftModifier);
    // From the anchor "3" a shift click on "1" takes in every shown row between them, children of
    // "1" included.
    EXPECT_EQ(paths(), (std::vector<std::string>{"1", "1/1", "1/2", "2", "3"})) << "a range runs through shown rows";
    // Control toggles one row at a time: "2" goes out here and "5" comes in below.
    Click(InsideCell(row(1), 1), Qt::ControlModifier);
    EXPECT_EQ(paths(), (std::vector<std::string>{"1", "1/1", "1/2", "3"}));
    Click(InsideCell(row(4), 1), Qt::ControlModifier);
    EXPECT_EQ(paths(), (std::vector<std::string>{"1", "1/1", "1/2", "3", "5"}));
    // A plain click drops the whole selection and keeps only the clicked row.
    Click(InsideCell(row(3), 1));
    EXPECT_EQ(paths(), std::vector<std::string>{"4"});

    const int changes = mTable->mSelectionChanges;
    mTable->RemoveAllItems();
    EXPECT_GT(mTable->mSelectionChanges, changes) << "emptying the table drops the selection, and says so";
    EXPECT_EQ(mTable->GetFirstSelectedItem(), nullptr);
}

} // namespace
