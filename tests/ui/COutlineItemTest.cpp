/*
 * Tests how outline rows draw their icon and text and how they tell clicks apart, using a table
 * built from window description 3007. TestRow supplies fixed contents through
 * GetDrawContentsExtraSelf and records every click the table passes to it. The fixture finds table
 * pane 5, gives it three columns of widths 200, 17 and 18, and shows the window. The tests add
 * rows, grab the content widget as an image and compare pixel regions against the rectangles the
 * row reports. They also send synthetic Qt mouse events and check selection messages and highlight
 * colours in an active and an inactive window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>

#include <set>
#include <string>
#include <vector>

#include "framework/LWindow.h"
#include "framework/QuickDraw.h"
#include "framework/URegistrar.h"
#include "tests/support/WindowTestSupport.h"
#include "platform/MacRoman.h"
#include "ui/COutlineItem.h"
#include "ui/COutlineTable.h"

namespace {

using namespace windowtest;

// A row can show no icon, an icon reference from the system icons, or a colour icon given by
// resource ID.
enum class Icon { None, Reference, Colour };

// hasIcon is kept apart from icon so that a row can supply an icon while leaving the flag off.
struct RowLook {
    Icon icon;
    Boolean hasIcon;
    const char* text;
};

// A row that shows what it is told in every column and records the clicks it tracks.
class TestRow : public COutlineItem {
public:
    explicit TestRow(RowLook look) : mLook(look) {}

    struct Click {
        bool doubleClick;
        bool hitText;
    };
    // One entry per SingleClick or DoubleClick, in the order received, with the Boolean turned
    // into a bool.
    std::vector<Click> mClicks;
    // Clicks that reached neither the icon nor the text; the base handling still runs after the
    // count.
    int mEmptyClicks = 0;

    void SingleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean hitText) override
    {
        mClicks.push_back({false, hitText != 0});
    }
    void DoubleClick(const STableCell&, const SMouseDownEvent&, const SOutlineDrawContents&, Boolean hitText) override
    {
        mClicks.push_back({true, hitText != 0});
    }
    void TrackEmptyClick(const STableCell& cell, const SMouseDownEvent& mouseDown) override
    {
        ++mEmptyClicks;
        // The base class's handling still runs, and the click test relies on it to clear the
        // selection.
        COutlineItem::TrackEmptyClick(cell, mouseDown);
    }

protected:
    // The cell is ignored, so every column of the row gets the same flag, icon and text. This is
    // what lets the narrow columns show whether the icon fits.
    void GetDrawContentsExtraSelf(const STableCell&, SOutlineDrawContentsExtra& ioRecord) override
    {
        ioRecord.contents.outShowSelection = true;
        ioRecord.contents.outHasIcon = mLook.hasIcon;
        if (mLook.icon == Icon::Reference)
            GetIconRef(0, kSystemIconsCreator, kGenericFolderIcon, &ioRecord.iconRef);
        if (mLook.icon == Icon::Colour)
            ioRecord.cIconID = 600;
        TextToStr255(mLook.text, ioRecord.contents.outTextString);
    }

private:
    RowLook mLook;
};

class MessageListener : public LListener {
public:
    // Keeps each message with its parameter so a test can check both.
    void ListenToMessage(MessageT message, void* ioParam) override { mReceived.emplace_back(message, ioParam); }
    std::vector<std::pair<MessageT, void*>> mReceived;
};

class OutlineItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Registered before CreateWindow, so the description's table can be created as this class.
        URegistrar::RegisterClass<COutlineTable>(MakeOSType("COut"));
        mWindow = LWindow::CreateWindow(3007, nullptr);
        ASSERT_NE(mWindow, nullptr);
        mTable = dynamic_cast<COutlineTable*>(mWindow->FindPaneByID(5));
        ASSERT_NE(mTable, nullptr);
        // A wide column, one just too narrow for an icon, one just wide enough.
        mTable->SetColumnCount(3);
        mTable->SetColWidth(200, 1, 1);
        mTable->SetColWidth(17, 2, 2);
        mTable->SetColWidth(18, 3, 3);
        mTable->SetRowHeight(20);
        // The window is shown so grabs paint the table and the window can be made active later.
        mWindow->GetWidget()->show();
    }

    // mTable points into the window and is not deleted separately.
    void TearDown() override { delete mWindow; }

    TestRow* AddRow(RowLook look)
    {
        // Inserting after the last first-level item keeps rows in the order they were added; the
        // first row goes in with no item to follow.
        LOutlineItem* last = mTable->GetFirstLevelItems().empty() ? nullptr : mTable->GetFirstLevelItems().back().get();
        // The item returned is the TestRow just made, so the static_cast holds.
        return static_cast<TestRow*>(mTable->InsertItem(std::make_unique<TestRow>(look), nullptr, last));
    }

    // A single click is a press and a release. twice adds a double-click event and a second
    // release, reusing the release event.
    void Click(QPoint where, bool twice = false)
    {
        QWidget* content = mTable->GetContentWidget();
        // QMouseEvent needs the global position as well as the local one.
        const QPointF global = content->mapToGlobal(QPointF(where));
        QMouseEvent press(QEvent::MouseButtonPress, where, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, where, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QMouseEvent second(QEvent::MouseButtonDblClick, where, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(content, &press);
        QCoreApplication::sendEvent(content, &release);
        if (twice) {
            QCoreApplication::sendEvent(content, &second);
            QCoreApplication::sendEvent(content, &release);
        }
    }

    // The rectangles in the returned record are in the content widget's coordinates, so they can
    // cut regions straight out of a grabbed image.
    SOutlineDrawContents ContentsOf(TestRow* row, UInt32 col)
    {
        SOutlineDrawContentsExtra record;
        row->GetDrawContentsExtra({1, col}, record);
        return record.contents;
    }

    QImage Grab() { return mTable->GetContentWidget()->grab().toImage(); }

    // Rect's right and bottom are exclusive, so right - left is the width; left 10 and right 30
    // give 20 pixels.
    static QImage Part(const QImage& image, const Rect& r)
    {
        return image.copy(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
    }

    // A region with a single colour is blank, so more than one colour means something was drawn
    // there.
    static std::set<QRgb> Colours(const QImage& image)
    {
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        }
        return colours;
    }

    // Members are set up before SetUp runs, so the test descriptions are in place when
    // CreateWindow looks for window 3007.
    StResourceFolder mDescriptions{TestDescriptions()};
    LWindow* mWindow = nullptr;
    COutlineTable* mTable = nullptr;
};

TEST_F(OutlineItemTest, AnIconShowsOnlyWithItsFlagAndWhereItFits)
{
    TestRow* plain = AddRow({Icon::None, false, "Name"});
    TestRow* flagOff = AddRow({Icon::Colour, false, "Name"});
    TestRow* colour = AddRow({Icon::Colour, true, "Name"});
    TestRow* reference = AddRow({Icon::Reference, true, "Name"});
    const QImage grabbed = Grab();
    SaveForInspection(grabbed, "outline-icons");

    // Cuts out a row's cells from column 1 to the right edge of column 3, the whole row.
    const auto rowImage = [&](TestRow* row) {
        Rect frame = mTable->GetCellFrame(row, 1);
        frame.right = mTable->GetCellFrame(row, 3).right;
        return Part(grabbed, frame);
    };
    // flagOff supplies an icon but clears the flag, so its pixels must match a row with no icon at
    // all.
    EXPECT_EQ(rowImage(flagOff), rowImage(plain)) << "an icon without the has-icon flag was drawn";
    EXPECT_NE(rowImage(colour), rowImage(plain));

    const Rect colourIcon = ContentsOf(colour, 1).prIconRect;
    EXPECT_GT(Colours(Part(grabbed, colourIcon)).size(), 1u) << "the colour icon is missing";
    EXPECT_GT(Colours(Part(grabbed, ContentsOf(reference, 1).prIconRect)).size(), 1u)
        << "the icon reference is missing";
    EXPECT_LT(colourIcon.right, ContentsOf(colour, 1).prTextRect.right);
    EXPECT_LE(colourIcon.right, ContentsOf(colour, 1).prTextRect.left) << "the icon lies left of the text";

    // Column 2 is 17 wide: the icon would reach its right edge, so the whole cell must stay one
    // colour.
    EXPECT_EQ(Colours(Part(grabbed, mTable->GetCellFrame(colour, 2))).size(), 1u)
        << "an icon reaching the cell's right edge was drawn";
    EXPECT_GT(Colours(Part(grabbed, mTable->GetCellFrame(colour, 3))).size(), 1u)
        << "an icon that fits a column of 18 was not drawn";
}

TEST_F(OutlineItemTest, ClicksOnTheIconTheTextAndEmptySpaceAreToldApart)
{
    TestRow* colour = AddRow({Icon::Colour, true, "Colour"});
    TestRow* reference = AddRow({Icon::Reference, true, "Reference"});
    const auto centre = [](const Rect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };

    struct Case {
        const char* name;
        TestRow* row;
        QPoint where;
        bool hitText;
    };
    // A click on the colour icon counts as a text hit, one on the icon reference does not.
    const Case cases[] = {
        {"colour icon", colour, centre(ContentsOf(colour, 1).prIconRect), true},
        {"icon reference", reference, centre(ContentsOf(reference, 1).prIconRect), false},
        {"text", reference, centre(ContentsOf(reference, 1).prTextRect), true},
    };
    for (const Case& c : cases) {
        c.row->mClicks.clear();
        Click(c.where);
        ASSERT_EQ(c.row->mClicks.size(), 1u) << c.name;
        EXPECT_FALSE(c.row->mClicks[0].doubleClick) << c.name;
        EXPECT_EQ(c.row->mClicks[0].hitText, c.hitText) << c.name;
        EXPECT_TRUE(c.row->IsSelected()) << c.name;
        Click(c.where, true);
        // The double click sends press, release, double-click and release. The press adds a single
        // click, so 1 + 2 = 3 entries, the third being the double click.
        ASSERT_EQ(c.row->mClicks.size(), 3u) << c.name;
        EXPECT_TRUE(c.row->mClicks[2].doubleClick) << c.name;
    }

    // Right of the text, inside the cell.
    const Rect text = ContentsOf(reference, 1).prTextRect;
    reference->mClicks.clear();
    // A double click right of the text produces two empty clicks, from the press and the
    // double-click event. Neither reaches SingleClick or DoubleClick, and the selection is
    // cleared.
    Click(QPoint(text.right + 20, (text.top + text.bottom) / 2), true);
    EXPECT_TRUE(reference->mClicks.empty()) << "a click on empty space reached SingleClick or DoubleClick";
    EXPECT_EQ(reference->mEmptyClicks, 2);
    EXPECT_EQ(mTable->GetFirstSelectedItem(), nullptr) << "an empty click keeps the selection";
}

TEST_F(OutlineItemTest, TheSelectionMessageIsBroadcastOnlyWhenSet)
{
    TestRow* row = AddRow({Icon::None, true, "Name"});
    MessageListener listener;
    mTable->AddListener(&listener);
    mTable->SelectItem(row);
    // With no selection message set, the message is 0 and nothing is broadcast.
    EXPECT_TRUE(listener.mReceived.empty()) << "message 0 was broadcast";

    // The row is unselected first so the next SelectItem changes the selection again.
    mTable->UnselectAllCells();
    mTable->SetSelectionMsg(MakeOSType("RSel"));
    mTable->SelectItem(row);
    ASSERT_EQ(listener.mReceived.size(), 1u);
    EXPECT_EQ(listener.mReceived[0].first, MessageT(MakeOSType("RSel")));
    // The table passes itself as the message's parameter.
    EXPECT_EQ(listener.mReceived[0].second, static_cast<void*>(mTable));
}

TEST_F(OutlineItemTest, ASelectedRowShowsItsTextOnTheHighlightOnlyInAnActiveWindow)
{
    TestRow* row = AddRow({Icon::None, true, "Selected"});
    mTable->SelectItem(row);
    RGBColor hilite;
    LMGetHiliteRGB(&hilite);
    // RGBColor holds 16-bit channels, which fromRgba64 takes directly.
    const QRgb highlight = QColor::fromRgba64(hilite.red, hilite.green, hilite.blue).rgb();
    const Rect text = ContentsOf(row, 1).prTextRect;
    // A pixel of the frame, and one inside it left of the first letter.
    const QPoint edge(text.left, (text.top + text.bottom) / 2);
    const QPoint inside(text.left + 1, (text.top + text.bottom) / 2);

    // Both calls are made, and IsActive is asserted, so the pixel checks run only once the table
    // really is active.
    mWindow->GetWidget()->activateWindow();
    QApplication::setActiveWindow(mWindow->GetWidget());
    ASSERT_TRUE(mTable->IsActive());
    QImage grabbed = Grab();
    SaveForInspection(grabbed, "outline-selection-active");
    EXPECT_EQ(grabbed.pixel(edge), highlight);
    EXPECT_EQ(grabbed.pixel(inside), highlight) << "an active window fills the text's rectangle";

    QApplication::setActiveWindow(nullptr);
    ASSERT_FALSE(mTable->IsActive());
    grabbed = Grab();
    SaveForInspection(grabbed, "outline-selection-inactive");
    EXPECT_EQ(grabbed.pixel(edge), highlight) << "the frame of an inactive selection";
    // Left of the first letter, an active window paints the highlight and an inactive one does
    // not.
    EXPECT_NE(grabbed.pixel(inside), highlight) << "an inactive window frames the text only";
}

} // namespace
