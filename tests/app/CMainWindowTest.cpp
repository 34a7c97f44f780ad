// The main window in this process, on the package's resources and the machine's real
// volumes plus loop-mounted ones: its panels and commands, the volume menus and their
// rules, the size texts, and a clone driven through the window as a person would.

#include "tests/app/MainWindowTestSupport.h"

#include <QPainter>

#include "engine/CCompareList.h"
#include "lists/CCompareFileItem.h"
#include "lists/CCompareWindow.h"
#include "lists/CListCompare.h"
#include "lists/CReportWindow.h"
#include "lists/UListWindows.h"
#include "ui/CToolTips.h"

namespace {

using namespace mainwindowtest;
using CMainWindowTest = MainWindowFixture;

// Opening the window must show the welcome panel and mode, and every panel number from 1 to 6 must
// already exist in the multi-panel view, not only the one that is shown.
TEST_F(CMainWindowTest, OpensOnTheWelcomePanelWithEveryPanelBuilt)
{
    OpenWindow();
    EXPECT_EQ(ShownPanel(), CMainWindow::kWelcomePanel);
    EXPECT_EQ(mWindow->GetMode(), CMainWindow::kWelcomeMode);
    auto* view = dynamic_cast<LMultiPanelView*>(mWindow->FindPaneByID(CMainWindow::kPanelsView));
    for (SInt16 panel = 1; panel <= 6; ++panel)
        EXPECT_NE(view->GetPanel(panel), nullptr) << panel;
    // Pane 2 must hold exactly this text, while pane 1 only has to be non-empty, so its wording
    // can change without failing the test.
    EXPECT_EQ(PaneText(2), "https://varno.example.org/");
    EXPECT_FALSE(PaneText(1).empty());
    Grab("panel1-welcome");
}

TEST_F(CMainWindowTest, ChoosingTheShownPanelAgainReturnsToTheWelcomePanel)
{
    OpenWindow();
    // The rows run in order and each expectation depends on the panel the row before left. For
    // example, the second "ImPn" finds the clone panel already shown, so it goes back to the
    // welcome panel; "Welc" on the welcome panel stays there.
    const struct {
        const char* command;
        SInt32 panel;
        SInt32 mode;
    } steps[] = {
        {"ImPn", CMainWindow::kClonePanel, CMainWindow::kCloneMode},
        {"ImPn", CMainWindow::kWelcomePanel, CMainWindow::kWelcomeMode},
        {"PgPn", CMainWindow::kRestorePanel, CMainWindow::kRestoreMode},
        {"Tool", CMainWindow::kToolsPanel, CMainWindow::kToolsMode},
        {"Tool", CMainWindow::kWelcomePanel, CMainWindow::kWelcomeMode},
        {"Welc", CMainWindow::kWelcomePanel, CMainWindow::kWelcomeMode},
    };
    for (const auto& step : steps) {
        EXPECT_TRUE(mWindow->ObeyCommand(Command(step.command), nullptr));
        EXPECT_EQ(ShownPanel(), step.panel) << step.command;
        EXPECT_EQ(mWindow->GetMode(), step.mode) << step.command;
        // The preferences' current settings follow every switch, including the return to the
        // welcome panel, so the panel stored is always the one shown.
        EXPECT_EQ(CApp::sPreferences.currentSettings.panel, step.panel) << step.command;
    }
}

// Each configuring panel is shown in turn, given idle time and settled layouts, then measured. The
// window's height is kept per panel, and the shown panel must be at least as tall as its minimum
// size hint.
TEST_F(CMainWindowTest, EachPanelResizesTheWindowToItsOwnHeight)
{
    OpenWindow();
    // Indexed by panel - 1. Entry 0 stays empty because the welcome panel is not grabbed here.
    const char* names[] = {"", "panel2-clone", "panel3-restore", "panel4-tools"};
    // Only entries 1 to 3 are filled, by the clone, restore and tools panels; entry 0 stays 0.
    int heights[4] = {};
    for (SInt32 panel : {CMainWindow::kClonePanel, CMainWindow::kRestorePanel, CMainWindow::kToolsPanel}) {
        // The literal 2 and 3 pick the clone and restore commands; the tools panel takes the last
        // branch.
        mWindow->ObeyCommand(Command(panel == 2 ? "ImPn" : panel == 3 ? "PgPn" : "Tool"), nullptr);
        for (int pass = 0; pass < 3; ++pass)
            Idle();
        // Layouts are settled before measuring, so the height read is the panel's final one.
        SettleLayouts();
        heights[panel - 1] = mWindow->GetWidget()->height();
        const QWidget* shown =
            dynamic_cast<LMultiPanelView*>(mWindow->FindPaneByID(CMainWindow::kPanelsView))->GetCurrentPanel()->GetWidget();
        // A panel shorter than its own size hint would have part of its contents cut off by the
        // window.
        EXPECT_GE(shown->height(), shown->minimumSizeHint().height()) << panel << ": the panel is cut";
        Grab(names[panel - 1]);
    }
    // The progress and builder panels are set directly, without a command, and are only grabbed;
    // their heights are not checked.
    mWindow->SetPanel(CMainWindow::kProgressPanel, false);
    Grab("panel5-progress");
    mWindow->SetPanel(CMainWindow::kBuilderPanel, false);
    Grab("panel6-builder");
    // Only the clone and tools heights are compared. If they were equal, the test could not show
    // that the window follows each panel's height.
    EXPECT_NE(heights[1], heights[3]) << "the clone and tools panels differ in height";
}

// The window's heights as each step of a resize drew it.
class DrawnHeights : public QObject {
public:
    // The filter is installed on construction and removed on destruction, so only paints during
    // the object's lifetime are recorded; the test keeps it inside a block for that reason.
    explicit DrawnHeights(QWidget* window) : mWindow(window) { window->installEventFilter(this); }
    ~DrawnHeights() override { mWindow->removeEventFilter(this); }
    const std::vector<int>& Heights() const { return mHeights; }

protected:
    // Records the window's height at each paint, skipping a height equal to the last one recorded;
    // paints at 300, 300 and 317 give {300, 317}. Returning false lets the paint still reach the
    // window.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && (mHeights.empty() || mHeights.back() != mWindow->height()))
            mHeights.push_back(mWindow->height());
        return false;
    }

private:
    QWidget* mWindow;
    std::vector<int> mHeights;
};

// With instantResize 0, the switch from the welcome to the tools panel must be painted in steps of
// exactly kStep; with 1 or 2, no height between the two may be painted. A new window is opened and
// deleted for each case.
TEST_F(CMainWindowTest, APanelChangeResizesInStepsUnlessInstantResizeIsSet)
{
    // Every drawn step must differ from the one before by exactly this many pixels.
    const int kStep = 17;
    const struct {
        UInt8 instantResize;
        bool stepped;
    } cases[] = {{0, true}, {1, false}, {2, false}};
    for (const auto& c : cases) {
        // Set before OpenWindow so that the new window uses this case's value.
        CApp::sPreferences.instantResize = c.instantResize;
        OpenWindow();
        SettleLayouts();
        const int welcomeHeight = mWindow->GetWidget()->height();
        std::vector<int> heights;
        {
            // The heights are copied out before the block ends, because the recorder removes its
            // filter when it is destroyed.
            DrawnHeights drawn(mWindow->GetWidget());
            // The heights are read as soon as the command returns, so a stepped resize has to be
            // painted inside this call.
            mWindow->ObeyCommand(Command("Tool"), nullptr);
            heights = drawn.Heights();
        }
        const int toolsHeight = mWindow->GetWidget()->height();
        // At least two full steps apart, so that a stepped resize draws at least two heights
        // before the last one.
        ASSERT_GT(std::abs(toolsHeight - welcomeHeight), 2 * kStep) << "the panels differ by several steps";
        // The direction is +1 when the tools panel is taller and -1 when it is shorter; it sets
        // the sign of each expected step.
        const int direction = toolsHeight > welcomeHeight ? 1 : -1;
        // The last height, the panel's, is drawn or not; the steps before it are.
        if (!heights.empty() && heights.back() == toolsHeight)
            heights.pop_back();
        // Example: welcome 300, tools 360, direction 1, drawn {317, 334, 351, 360}. After 360 is
        // dropped, the front is 300 + 17, each difference is 17, and 360 - 351 = 9 lies in (0,
        // 17].
        const std::string name = "instantResize " + std::to_string(c.instantResize);
        if (!c.stepped) {
            EXPECT_TRUE(heights.empty()) << name << ": drawn at " << ::testing::PrintToString(heights);
        } else {
            ASSERT_GE(heights.size(), 2u) << name;
            // The first step starts from the welcome panel's height: nothing else moved.
            EXPECT_EQ(heights.front(), welcomeHeight + direction * kStep) << name;
            // Every step after the first must differ by exactly one step in the same direction.
            for (std::size_t i = 1; i < heights.size(); ++i)
                EXPECT_EQ(heights[i] - heights[i - 1], direction * kStep) << name << ", step " << i;
            // The last drawn step stops short of the panel's height by more than zero and at most
            // one step, so only the final move to the target is partial.
            EXPECT_GT(direction * (toolsHeight - heights.back()), 0) << name;
            EXPECT_LE(direction * (toolsHeight - heights.back()), kStep) << name;
        }
        // Each case needs a fresh window that reads its own preference value when it opens.
        delete mWindow;
        mWindow = nullptr;
    }
}

// Tips come from the window's own lookup, not from Qt's tool tip property. The middle of each
// listed pane must map back to that pane's ID and to its tip text.
TEST_F(CMainWindowTest, TheControlsShowTheTipsOfTheirDescriptionsThroughTheWindowsToolTips)
{
    OpenWindow();
    mWindow->ObeyCommand(Command("ImPn"), nullptr);
    Idle();
    SettleLayouts();
    const struct {
        PaneIDT pane;
        const char* tip;
    } cases[] = {
        {4, "Copy a volume onto another, or bring an earlier copy up to date"},
        {7, "Make a volume the same as a copy made earlier"},
        {11, "Build a startable disc, copy a minimal system or compare two volumes"},
        {CMainWindow::kCloneActionMenu, "What the clone does with the destination"},
        {CMainWindow::kCloneSourceMenu, "The volume to copy"},
        {102, "Start copying the source onto the destination"},
    };
    for (const auto& c : cases) {
        LPane* pane = mWindow->FindPaneByID(c.pane);
        ASSERT_NE(pane, nullptr) << c.pane;
        // Qt's own tip would show whatever the preferences say.
        EXPECT_TRUE(pane->GetWidget()->toolTip().isEmpty()) << c.pane;
        Rect frame;
        pane->CalcPortFrameRect(frame);
        // Point takes the vertical coordinate first. A frame of top 10, left 20, bottom 30, right
        // 120 gives {20, 70}.
        const Point middle = {SInt16((frame.top + frame.bottom) / 2), SInt16((frame.left + frame.right) / 2)};
        Str255 text;
        // The lookup returns the ID of the pane under the point and fills `text` with its tip.
        EXPECT_EQ(mWindow->GetToolTipsItemInWindow(middle, text), c.pane) << c.pane;
        EXPECT_EQ(Text(text), c.tip) << c.pane;
    }

    // The mouse resting over the destination menu for a second shows its tip.
    CToolTips::sActive = true;
    // The static state is reset so that DoToolTips starts a fresh wait, with no pane and tick
    // zero, whatever an earlier test left.
    CToolTips::sPaneID = 0;
    CToolTips::sTicks = 0;
    Rect frame;
    LPane* destinations = mWindow->FindPaneByID(CMainWindow::kCloneDestinationMenu);
    destinations->CalcPortFrameRect(frame);
    // A point inside the destination menu, near its lower left, in window coordinates.
    const Point where = {SInt16(frame.bottom - 4), SInt16(frame.left + 20)};
    Str255 text;
    const PaneIDT pane = mWindow->GetToolTipsItemInWindow(where, text);
    EventRecord event;
    // The event's `where` is in global coordinates, with v taken from y and h from x, while
    // `where` passed to DoToolTips stays local to the window.
    const QPoint global = mWindow->GetWidget()->mapToGlobal(QPoint(where.h, where.v));
    event.where = {SInt16(global.y()), SInt16(global.x())};
    // Two calls 61 ticks apart, just over a second at 60 ticks a second. The first call starts the
    // wait over the pane, and the second shows the tip.
    for (UInt32 tick : {5000u, 5061u}) {
        SetTickCountForTesting(tick);
        event.when = tick;
        CToolTips::DoToolTips(where, event, pane, text, mWindow);
    }
    ASSERT_NE(CToolTips::sToolTipsWindow, nullptr);
    // Pane 1 of the tip window holds the text.
    EXPECT_EQ(WindowPaneText(CToolTips::sToolTipsWindow, 1),
              "Where the copy goes; greyed-out volumes cannot take it");
    SettleLayouts();
    // The tip drawn over the window where it shows, for a person to look at.
    const QWidget* window = mWindow->GetWidget();
    QWidget* tip = CToolTips::sToolTipsWindow->GetWidget();
    // The picture covers both frames. It is scaled by the device pixel ratio so that high-density
    // screens keep their detail, and each grab is drawn at its offset from the union's top left.
    const QRect both = window->frameGeometry().united(tip->frameGeometry());
    QPixmap shot(both.size() * window->devicePixelRatioF());
    shot.setDevicePixelRatio(window->devicePixelRatioF());
    shot.fill(Qt::transparent);
    QPainter painter(&shot);
    painter.drawPixmap(window->pos() - both.topLeft(), mWindow->GetWidget()->grab());
    painter.drawPixmap(tip->pos() - both.topLeft(), tip->grab());
    painter.end();
    SaveGrab(shot, "panel2-clone-tool-tip");
    // The tip window is deleted so that later tests start without one.
    CToolTips::DeleteToolTipsWindow(nullptr);
}

// Stored settings naming the tools panel, action 2 and item 1 must be restored when the window
// opens: the shown panel and the menu choices.
TEST_F(CMainWindowTest, StoredPanelsRestoreTheirMenus)
{
    ActionStruct stored;
    stored.panel = CMainWindow::kToolsPanel;
    stored.toolsAction = 2;
    stored.sourceItem = 1;
    stored.destinationItem = 1;
    CApp::sPreferences.currentSettings = stored;
    OpenWindow();
    EXPECT_EQ(ShownPanel(), CMainWindow::kToolsPanel);
    EXPECT_EQ(Menu(CMainWindow::kToolsActionMenu)->GetCurrentMenuItem(), 2);
    // The tools panel keeps its volumes in the restore panel's menus.
    EXPECT_EQ(Menu(CMainWindow::kRestoreTargetMenu)->GetCurrentMenuItem(), 1);
}

TEST_F(CMainWindowTest, MenuCommandsSelectTheirActionsAndDupXStaysInMode1)
{
    OpenWindow();
    mWindow->ObeyCommand(Command("ImPn"), nullptr);
    // Item 4 is chosen first, so the test can see DupX set the action back to 1 while the clone
    // panel stays shown.
    Menu(CMainWindow::kCloneActionMenu)->SetCurrentMenuItem(4);
    mWindow->ObeyCommand(Command("DupX"), nullptr);
    EXPECT_EQ(ShownPanel(), CMainWindow::kClonePanel) << "DupX in mode 1 does not switch panels";
    EXPECT_EQ(Menu(CMainWindow::kCloneActionMenu)->GetCurrentMenuItem(), 1);

    // ComX leaves the clone panel for the tools panel with action 4, and ResX shows the restore
    // panel with action 1.
    mWindow->ObeyCommand(Command("ComX"), nullptr);
    EXPECT_EQ(ShownPanel(), CMainWindow::kToolsPanel);
    EXPECT_EQ(Menu(CMainWindow::kToolsActionMenu)->GetCurrentMenuItem(), 4);
    mWindow->ObeyCommand(Command("ResX"), nullptr);
    EXPECT_EQ(ShownPanel(), CMainWindow::kRestorePanel);
    EXPECT_EQ(Menu(CMainWindow::kRestoreActionMenu)->GetCurrentMenuItem(), 1);
}

TEST_F(CMainWindowTest, CommandsEnabledWhileIdleAndWindowsNotBuiltAreDisabled)
{
    OpenWindow();
    const struct {
        const char* command;
        Boolean enabled;
    } cases[] = {{"DupX", true}, {"ResX", true}, {"ComX", true}, {"Stop", false}, {"Comp", false}};
    for (const auto& c : cases) {
        // Each flag starts as the opposite of the expected value, so the check only passes if
        // FindCommandStatus sets it.
        Boolean enabled = !c.enabled;
        mWindow->FindCommandStatus(Command(c.command), enabled);
        EXPECT_EQ(enabled, c.enabled) << c.command;
    }
    Boolean quit = false;
    mWindow->FindCommandStatus(cmd_Quit, quit);
    EXPECT_TRUE(quit);
    // While nothing runs, quitting is allowed; the clone test below expects the opposite during a
    // run.
    EXPECT_TRUE(mWindow->AttemptQuitSelf(0));
    // The compare action of the tools panel: the tools panel shows it.
    mWindow->ObeyCommand(Command("ComX"), nullptr);
    Idle();
    // MToo must be handled, and the tools panel must stay shown after it.
    EXPECT_TRUE(mWindow->ObeyCommand(Command("MToo"), nullptr));
    EXPECT_EQ(ShownPanel(), CMainWindow::kToolsPanel);
}

// Stop with no run is still handled (true); it leaves the panel as it was, starts no thread and
// leaves the window not busy.
TEST_F(CMainWindowTest, StopWithNothingRunningDoesNothing)
{
    OpenWindow();
    mWindow->ObeyCommand(Command("ImPn"), nullptr);
    EXPECT_TRUE(mWindow->ObeyCommand(Command("Stop"), nullptr));
    EXPECT_EQ(ShownPanel(), CMainWindow::kClonePanel);
    EXPECT_EQ(mWindow->GetThread(), nullptr);
    EXPECT_FALSE(mWindow->IsBusy());
}

// Sizes are in kilobytes with 1024 per unit: below 1024 they show as whole KB with a thousands
// comma, then MB, then GB from 1048576, with two decimals. 1048575 / 1024 = 1023.999…, shown as
// 1,023.99, so the figure is cut, not rounded. 5767168 KB is 5.50 GB.
TEST_F(CMainWindowTest, SizesShowAsKilobytesMegabytesAndGigabytes)
{
    const struct {
        unsigned long kilobytes;
        const char* text;
    } cases[] = {{0, "0 KB"},           {1023, "1,023 KB"},       {1024, "1.00 MB"},
                 {1048575, "1,023.99 MB"}, {1048576, "1.00 GB"}, {5 * 1048576 + 524288, "5.50 GB"}};
    for (const auto& c : cases) {
        Str255 text;
        CMainWindow::GetSize(c.kilobytes, text);
        EXPECT_EQ(Text(text), c.text) << c.kilobytes;
    }
    Str255 text;
    // The count gets a thousands comma, and 2048 KB shows as 2.00 MB.
    CMainWindow::GetNumAndSize(12345, 2048, text);
    EXPECT_EQ(Text(text), "12,345 files, 2.00 MB");
}

// Volumes of the tests: where a menu shows them, and which may be chosen.
class CMainWindowVolumesTest : public CMainWindowTest {
protected:
    // The skip comes before the base SetUp, so nothing of the fixture is set up without root.
    void SetUp() override
    {
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "loop volumes need root";
        CMainWindowTest::SetUp();
    }

    void ChooseVolumes(const testsupport::LoopVolume& source, const testsupport::LoopVolume& destination)
    {
        Choose({{CMainWindow::kCloneSourceMenu, &source}, {CMainWindow::kCloneDestinationMenu, &destination}});
    }

    // The clone panel shown and polled once, with its menus built for the mounted volumes.
    void ShowClonePanel()
    {
        // One idle pass after showing the clone panel, so that its menus are built for the volumes
        // mounted at that moment.
        OpenWindow();
        mWindow->ObeyCommand(Command("ImPn"), nullptr);
        Idle();
    }
};

TEST_F(CMainWindowVolumesTest, InvalidItemsAreDisabledAndAnInvalidFirstChoiceMovesToItemTwo)
{
    testsupport::LoopVolume writable("VarnoSpare", testsupport::LoopVolume::Kind::Ext4, 16);
    testsupport::LoopVolume locked("VarnoLocked", testsupport::LoopVolume::Kind::Ext4, 16, {}, "ro");
    ShowClonePanel();
    LPopupButton* sources = Menu(CMainWindow::kCloneSourceMenu);
    LPopupButton* destinations = Menu(CMainWindow::kCloneDestinationMenu);
    // At least three destination items: the startup volume plus the two loop volumes.
    ASSERT_GE(destinations->GetMaxValue(), 3);
    // The startup volume, item 1, is a source but no destination of a clone.
    EXPECT_TRUE(sources->IsItemEnabled(1));
    EXPECT_FALSE(destinations->IsItemEnabled(1));
    // The first choice, item 1, goes to item 2; when the volume the machine lists
    // second is no destination either, the choice goes back to item 1.
    EXPECT_EQ(destinations->GetCurrentMenuItem(), destinations->IsItemEnabled(2) ? 2 : 1);

    // ItemOf gives 0 when no item of the menu is at the mount point, which the asserts below rule
    // out.
    const SInt16 writableItem = ItemOf(CMainWindow::kCloneDestinationMenu, writable.MountPoint());
    const SInt16 lockedItem = ItemOf(CMainWindow::kCloneDestinationMenu, locked.MountPoint());
    ASSERT_NE(writableItem, 0);
    ASSERT_NE(lockedItem, 0);
    EXPECT_TRUE(destinations->IsItemEnabled(writableItem)) << "a writable volume is a destination";
    EXPECT_FALSE(destinations->IsItemEnabled(lockedItem)) << "a locked volume is no destination";
    EXPECT_TRUE(sources->IsItemEnabled(lockedItem)) << "but a source";
}

TEST_F(CMainWindowVolumesTest, CompareOpensTheComparisonOfTheChosenVolumes)
{
    testsupport::LoopVolume first("VarnoCmpA");
    testsupport::LoopVolume second("VarnoCmpB");
    // A single file only on the first volume, so the comparison should have exactly one
    // first-level row, marked as only on the first.
    std::ofstream(first / "only here.txt") << "first";
    // The list window classes are registered so that Comp can create its window.
    UListWindows::RegisterClasses();
    ShowClonePanel();
    ChooseVolumes(first, second);
    Boolean enabled = false;
    // Comp is enabled once two volumes are chosen.
    mWindow->FindCommandStatus(Command("Comp"), enabled);
    EXPECT_TRUE(enabled);
    // Collects the compare windows from the desktop list. It is called again after each command,
    // so it sees windows opened since.
    const auto compareWindows = [] {
        std::vector<CCompareWindow*> windows;
        for (LWindow* window : UDesktop::GetWindowList()) {
            if (auto* compare = dynamic_cast<CCompareWindow*>(window))
                windows.push_back(compare);
        }
        return windows;
    };
    ASSERT_TRUE(mWindow->ObeyCommand(Command("Comp"), nullptr));
    ASSERT_EQ(compareWindows().size(), 1u);
    CCompareWindow* compare = compareWindows()[0];
    // Idles the compare window for up to 10000 passes while it is still comparing, with the
    // fixture's tick count passed in.
    for (int pass = 0; pass < 10000 && compare->IsComparing(); ++pass)
        IdleAfter15Ticks(*compare, mTicks);
    const auto& rows = compare->GetList()->GetFirstLevelItems();
    ASSERT_EQ(rows.size(), 1u);
    // The row's index leads back to the compare list's entry, which holds the name and the
    // differences.
    const CompareStruct entry =
        compare->GetList()->GetList().GetItem(static_cast<CCompareFileItem*>(rows[0].get())->GetIndex());
    EXPECT_EQ(Text(entry.name), "only here.txt");
    EXPECT_EQ(entry.differences, kOnlyOnFirst);
    // Deleted so that the tools panel's command is seen to open exactly one new window.
    delete compare;

    // The tools panel's compare action opens it too.
    mWindow->ObeyCommand(Command("ComX"), nullptr);
    // The compare action is shown before MToo is sent.
    Idle();
    ASSERT_TRUE(mWindow->ObeyCommand(Command("MToo"), nullptr));
    ASSERT_EQ(compareWindows().size(), 1u);
    delete compareWindows()[0];
    LThread::Yield();
}

TEST_F(CMainWindowVolumesTest, TheChoiceMovesBackWhenItsItemBecomesInvalid)
{
    testsupport::LoopVolume first("VarnoFirst");
    testsupport::LoopVolume second("VarnoSecond");
    ShowClonePanel();
    const SInt16 item = ItemOf(CMainWindow::kCloneDestinationMenu, second.MountPoint());
    // The chosen item must be after item 1, so that item - 1 is a valid item to move back to.
    ASSERT_GT(item, 1);
    Menu(CMainWindow::kCloneDestinationMenu)->SetCurrentMenuItem(item);
    // Remounting the volume read-only makes it unfit as a destination while it stays listed.
    ASSERT_EQ(testsupport::RunProcess({"mount", "-o", "remount,ro", second.MountPoint().string()}).exitStatus, 0);
    // The menu is rebuilt directly, without waiting for an idle pass.
    mWindow->UpdateMountedVolumesList(mWindow, CMainWindow::kCloneDestinationMenu);
    EXPECT_FALSE(Menu(CMainWindow::kCloneDestinationMenu)->IsItemEnabled(item));
    EXPECT_EQ(Menu(CMainWindow::kCloneDestinationMenu)->GetCurrentMenuItem(), item - 1);
}

TEST_F(CMainWindowVolumesTest, NetworkIsNeverListedVolumesAndDevOnlyOffADisc)
{
    testsupport::LoopVolume network("Network");
    testsupport::LoopVolume volumes("Volumes");
    testsupport::LoopVolume dev("dev");
    const struct {
        Boolean bootableCD;
        bool networkListed, volumesListed, devListed;
    } cases[] = {{false, false, true, true}, {true, false, false, false}};
    for (const auto& c : cases) {
        // Set before each window opens, so that each window builds its menus with this value.
        CApp::sBootableCD = c.bootableCD;
        ShowClonePanel();
        EXPECT_EQ(ItemOf(CMainWindow::kCloneSourceMenu, network.MountPoint()) != 0, c.networkListed) << int(c.bootableCD);
        EXPECT_EQ(ItemOf(CMainWindow::kCloneSourceMenu, volumes.MountPoint()) != 0, c.volumesListed) << int(c.bootableCD);
        EXPECT_EQ(ItemOf(CMainWindow::kCloneSourceMenu, dev.MountPoint()) != 0, c.devListed) << int(c.bootableCD);
        // Each case needs a new window whose menus are built with its own flag.
        delete mWindow;
        mWindow = nullptr;
    }
}

TEST_F(CMainWindowVolumesTest, SevenHundredMegabytesNeedTwoCDsAndOneDVD)
{
    testsupport::LoopVolume big("VarnoBig", testsupport::LoopVolume::Kind::Ext4, 800);
    // fallocate reserves 700 MB without writing it, on an 800 MB volume.
    ASSERT_EQ(testsupport::RunProcess({"fallocate", "-l", "700M", (big / "data").string()}).exitStatus, 0);
    // Flushes the volume so that the used space read for the size texts includes the file.
    ASSERT_EQ(testsupport::RunProcess({"sync"}).exitStatus, 0);
    ShowClonePanel();
    Choose({{CMainWindow::kCloneSourceMenu, &big}});
    // At 700 MB the text asks for two CDs or one DVD.
    EXPECT_EQ(PaneText(60), "Needs 2 CD or 1 DVD");
    EXPECT_NE(PaneText(23).find(" used, "), std::string::npos) << PaneText(23);
    EXPECT_EQ(PaneText(108), "Everything on “VarnoBig” is copied.");
}

void WriteFile(const fs::path& path, const std::string& content)
{
    // Parent folders are made first, so that callers can write paths several folders deep.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

// rsync's list of what differs, less the report, lost+found, the record that bless
// leaves, and the root folder's own time, which a volume's root does not take from
// its source.
std::string Differences(const testsupport::LoopVolume& source, const testsupport::LoopVolume& destination)
{
    // A dry run (-n) of an archive copy with ACLs and extended attributes. --delete also lists
    // what exists only at the destination, and --itemize-changes writes one line per difference;
    // an empty result means the two trees match.
    const testsupport::ProcessResult differences = testsupport::RunProcess(
        {"rsync", "-aAXn", "--delete", "--itemize-changes", "--exclude=/Varno Report", "--exclude=/lost+found",
         "--exclude=/.varno-bless",
         source.MountPoint().string() + "/", destination.MountPoint().string() + "/"});
    EXPECT_EQ(differences.exitStatus, 0) << differences.output;
    std::string lines;
    std::istringstream in(differences.output);
    for (std::string line; std::getline(in, line);) {
        // Empty lines and the root folder's time-only line are dropped.
        if (!line.empty() && line != ".d..t...... ./")
            lines += line + "\n";
    }
    return lines;
}

// What reached the report viewer's place.
struct ShownReport {
    // Set once RecordReport has been called. Tests reset the whole struct before a run.
    bool shown = false;
    ReportHeaderStruct header{};
    long entries = 0;
};
// RecordReport writes here, so a test can read what the report viewer received.
ShownReport sShownReport;

void RecordReport(const ReportHeaderStruct& header, std::unique_ptr<CListStructs> log)
{
    // With no log, the entry count is 0.
    sShownReport = {true, header, log != nullptr ? log->GetCount() : 0};
}

TEST_F(CMainWindowVolumesTest, ACloneChosenInTheMenusAndStartedWithTheButtonCopiesTheVolume)
{
    testsupport::LoopVolume source("VarnoSource", testsupport::LoopVolume::Kind::Ext4, 32);
    testsupport::LoopVolume destination("VarnoCopy", testsupport::LoopVolume::Kind::Ext4, 32);
    WriteFile(source / "etc/hostname", "machine\n");
    // Larger than the small file, so that the copy takes several steps.
    WriteFile(source / "home/alice/notes.txt", std::string(300000, 'n'));
    fs::create_directories(source / "var/empty");
    // A different owner, so that rsync's archive comparison also checks that owners were kept.
    ASSERT_EQ(chown((source / "home/alice/notes.txt").c_str(), 1000, 1000), 0);
    // A file only at the destination. The clone must ask before deleting its folder, and dialog
    // 256 must name that folder.
    WriteFile(destination / "Old stuff/kept.txt", "only at the destination");
    // The report window opens as in the application.
    UListWindows::RegisterClasses();

    ShowClonePanel();
    ChooseVolumes(source, destination);
    auto* cloneButton = dynamic_cast<LStdButton*>(mWindow->FindPaneByID(102));
    ASSERT_NE(cloneButton, nullptr);
    ASSERT_TRUE(cloneButton->IsEnabled());

    std::string deletedFolders;
    // Answers are arranged before the click, because the dialog runs its own loop inside the
    // click.
    AnswerDialog(256, msg_OK, &deletedFolders);
    cloneButton->SimulateHotSpotClick();
    EXPECT_NE(deletedFolders.find("Old stuff"), std::string::npos) << deletedFolders;
    ASSERT_NE(mWindow->GetThread(), nullptr);
    EXPECT_EQ(ShownPanel(), CMainWindow::kProgressPanel);
    Boolean stopEnabled = false;
    mWindow->FindCommandStatus(Command("Stop"), stopEnabled);
    EXPECT_TRUE(stopEnabled);
    // While a run goes on, quitting is refused.
    EXPECT_FALSE(mWindow->AttemptQuitSelf(0)) << "no quit while a run goes on";

    for (int pass = 0; pass < 3; ++pass)
        Idle();
    Grab("panel5-progress-running");

    std::string closing;
    // The closing alert 254 shows when the run ends; it is answered with OK and its text kept.
    AnswerDialog(254, msg_OK, &closing);
    // Up to 100000 idle passes, until the window has let go of its thread.
    for (int pass = 0; pass < 100000 && mWindow->GetThread() != nullptr; ++pass)
        Idle();
    ASSERT_EQ(mWindow->GetThread(), nullptr);
    EXPECT_FALSE(closing.empty()) << "the run ends with its alert";
    EXPECT_EQ(ShownPanel(), CMainWindow::kClonePanel);

    // rsync finds nothing left to change between source and destination.
    EXPECT_EQ(Differences(source, destination), "");
    EXPECT_FALSE(fs::exists(destination / "Old stuff"));

    // This run's report, in a window of its own.
    std::vector<CReportWindow*> reports;
    for (LWindow* window : UDesktop::GetWindowList()) {
        if (auto* report = dynamic_cast<CReportWindow*>(window))
            reports.push_back(report);
    }
    ASSERT_EQ(reports.size(), 1u) << "the end of the run opens its report window";
    CReportWindow* report = reports.front();
    EXPECT_TRUE(report->IsVisible());
    Str255 title;
    report->GetDescriptor(title);
    EXPECT_EQ(Text(title), "Everything on “VarnoSource” is copied.") << "the clone panel's description";
    // Two files copied, the folder only at the destination deleted with what it held.
    EXPECT_EQ(WindowPaneText(report, 3), "2 new, 0 replaced, 1 deleted, 0 errors");
    // Pane 6 gives the run's end state, and pane 7 must start with the file count.
    EXPECT_EQ(WindowPaneText(report, 6), "Finished.");
    // rfind from position 0 returns 0 only when the text starts with "3 files, ".
    EXPECT_EQ(WindowPaneText(report, 7).rfind("3 files, ", 0), 0u) << WindowPaneText(report, 7);
    SettleLayouts();
    SaveGrab(report->GetWidget()->grab(), "report-after-clone");
    delete report;
}

TEST_F(CMainWindowVolumesTest, StopEndsTheRunAsCancelledWithoutATemporaryFile)
{
    testsupport::LoopVolume source("VarnoSource", testsupport::LoopVolume::Kind::Ext4, 32);
    testsupport::LoopVolume destination("VarnoCopy", testsupport::LoopVolume::Kind::Ext4, 32);
    // Twenty files of 100000 bytes, each filled with its own letter from 'a', so that the run has
    // many steps.
    for (int i = 0; i < 20; ++i)
        WriteFile(source / ("data/file" + std::to_string(i)), std::string(100000, char('a' + i)));
    sShownReport = {};
    // The report goes to RecordReport instead of a viewer, so the test can check it.
    CApp::sReportViewer = RecordReport;
    ShowClonePanel();
    ChooseVolumes(source, destination);
    mWindow->ObeyCommand(Command("Copy"), nullptr);
    ASSERT_NE(mWindow->GetThread(), nullptr);
    // The run waits out its pause before its first step: stopped there, it only ends.
    Idle();
    ASSERT_NE(mWindow->GetThread(), nullptr);
    // Stop comes after the first idle pass and while the thread still exists.
    mWindow->ObeyCommand(Command("Stop"), nullptr);
    std::string closing;
    // The cancel alert shows during the later idle passes, so it can still be answered after Stop.
    AnswerDialog(253, msg_OK, &closing);
    for (int pass = 0; pass < 100000 && mWindow->GetThread() != nullptr; ++pass)
        Idle();
    ASSERT_EQ(mWindow->GetThread(), nullptr);
    EXPECT_FALSE(closing.empty()) << "the cancelled run's alert";
    ASSERT_TRUE(sShownReport.shown);
    // The report's header marks the run as cancelled.
    EXPECT_NE(sShownReport.header.cancelled, 0);
    // The temporary file is left neither in the data folder nor at the root.
    EXPECT_FALSE(fs::exists(destination / "data/QOREVTemporaryFile1247853912Zx"));
    EXPECT_FALSE(fs::exists(destination / "QOREVTemporaryFile1247853912Zx"));
    EXPECT_EQ(ShownPanel(), CMainWindow::kClonePanel);
}

TEST_F(CMainWindowVolumesTest, TheSameVolumeTwiceIsRefused)
{
    testsupport::LoopVolume only("VarnoOnly");
    ShowClonePanel();
    // Into a folder of itself, a volume would copy its own copy again.
    for (SInt16 action : {SInt16(1), SInt16(3), SInt16(4)}) {
        // Each of actions 1, 3 and 4 is chosen, with an idle pass before the volumes are chosen
        // again.
        Menu(CMainWindow::kCloneActionMenu)->SetCurrentMenuItem(action);
        Idle();
        ChooseVolumes(only, only);
        std::string refusal;
        // Refusal dialog 250 must appear, and no thread or panel change may follow.
        AnswerDialog(250, msg_OK, &refusal);
        mWindow->ObeyCommand(Command("Copy"), nullptr);
        EXPECT_FALSE(refusal.empty()) << action;
        EXPECT_EQ(mWindow->GetThread(), nullptr) << action;
        EXPECT_EQ(ShownPanel(), CMainWindow::kClonePanel) << action;
    }
}

// Runs idle calls until the run is collected; false when it never ends.
bool RunsToItsEnd(CMainWindow& window, const std::function<void()>& idle)
{
    // Up to 100000 idle calls. The result is false if the window is still busy after them.
    for (int pass = 0; pass < 100000 && window.IsBusy(); ++pass)
        idle();
    return !window.IsBusy();
}

TEST_F(CMainWindowVolumesTest, AFullDestinationShowsItsAlertAndTheRunEndsWithoutTheCancelAlert)
{
    testsupport::LoopVolume source("VarnoSource", testsupport::LoopVolume::Kind::Ext4, 64);
    testsupport::LoopVolume destination("VarnoSmall", testsupport::LoopVolume::Kind::Ext4, 16);
    // 24 MB in two files of 12 MB, more than the 16 MB destination can hold.
    WriteFile(source / "big/first.bin", std::string(12 << 20, 'a'));
    WriteFile(source / "big/second.bin", std::string(12 << 20, 'b'));
    sShownReport = {};
    CApp::sReportViewer = RecordReport;
    ShowClonePanel();
    ChooseVolumes(source, destination);
    // Without the users' folders the room is not checked before the run.
    mWindow->SetItemValue(111, 1);
    Idle();
    std::string full, cancelled, tool;
    // The cancel alert is answered only to learn whether it shows; the test expects it not to.
    AnswerDialog(253, msg_OK, &cancelled);
    // The clone's end starts bless and kextcache; an alert about one of them is not this
    // test's concern, but left unanswered it would hold the idle calls.
    AnswerDialog(24990, msg_OK, &tool);
    // Answers are arranged before the command, so that each dialog's loop is answered inside the
    // run.
    mWindow->ObeyCommand(Command("Copy"), nullptr);
    // The alert answers by itself after its time, which the idle calls let pass.
    ASSERT_TRUE(RunsToItsEnd(*mWindow, [this, &full] {
        Idle();
        for (LWindow* window : UDesktop::GetWindowList()) {
            // While alert 3204 is shown, its pane 3 text is kept; it must name the destination.
            if (window->GetPaneID() == 3204 && window->IsVisible())
                full = WindowPaneText(window, 3);
        }
    }));
    EXPECT_NE(full.find("VarnoSmall"), std::string::npos) << full;
    EXPECT_EQ(cancelled, "") << "a full destination has said why the run stops";
    ASSERT_TRUE(sShownReport.shown);
    // A run ended by a full destination still counts as cancelled in the report.
    EXPECT_NE(sShownReport.header.cancelled, 0);
    EXPECT_EQ(ShownPanel(), CMainWindow::kClonePanel);
    // Any tool alert is only printed.
    if (!tool.empty())
        std::cerr << "told after the run: " << tool << '\n';
}

TEST_F(CMainWindowVolumesTest, ADestinationThatKeepsIgnoringOwnersIsRefusedWhenTheUserSaysSo)
{
    // Skipped where vfat volumes cannot be made.
    if (!testsupport::LoopVolume::Supported(testsupport::LoopVolume::Kind::Vfat))
        GTEST_SKIP() << "no vfat";
    testsupport::LoopVolume source("VarnoSource");
    testsupport::LoopVolume destination("VARNOFAT", testsupport::LoopVolume::Kind::Vfat);
    ShowClonePanel();
    ChooseVolumes(source, destination);
    // Pane 34 warns about the destination as soon as it is chosen.
    EXPECT_FALSE(PaneText(34).empty()) << "the destination's warning";
    std::string warning;
    // Answering OK to warning 251 refuses the copy, so no thread starts and the clone panel stays
    // shown.
    AnswerDialog(251, msg_OK, &warning);
    mWindow->ObeyCommand(Command("Copy"), nullptr);
    EXPECT_NE(warning.find("VARNOFAT"), std::string::npos) << warning;
    EXPECT_EQ(mWindow->GetThread(), nullptr);
    EXPECT_EQ(ShownPanel(), CMainWindow::kClonePanel);
}

TEST_F(CMainWindowVolumesTest, ARestoreFromSeveralVolumesCancelledBeforeTheFirstEndsWithoutAReport)
{
    testsupport::LoopVolume target("VarnoTarget");
    sShownReport = {};
    CApp::sReportViewer = RecordReport;
    OpenWindow();
    mWindow->ObeyCommand(Command("PgPn"), nullptr);
    Idle();
    // Restore action 3 takes its backup from several volumes, so the run waits for its first
    // volume.
    Menu(CMainWindow::kRestoreActionMenu)->SetCurrentMenuItem(3);
    Idle();
    Choose({{CMainWindow::kRestoreTargetMenu, &target}});
    std::string confirmation, asked, closing;
    AnswerDialog(263, msg_OK, &confirmation);
    mWindow->ObeyCommand(Command("Rest"), nullptr);
    EXPECT_NE(confirmation.find("VarnoTarget"), std::string::npos) << confirmation;
    ASSERT_TRUE(mWindow->IsBusy()) << "waiting for its first volume";
    EXPECT_EQ(ShownPanel(), CMainWindow::kProgressPanel);
    // Dialog 262 asks for volume number 1; Cancel stops before any copying starts.
    AnswerDialog(262, msg_Cancel, &asked);
    AnswerDialog(254, msg_OK, &closing);
    ASSERT_TRUE(RunsToItsEnd(*mWindow, [this] { Idle(); }));
    EXPECT_NE(asked.find("number 1"), std::string::npos) << asked;
    EXPECT_FALSE(closing.empty());
    // A run cancelled before its first volume passes no report to the viewer.
    EXPECT_FALSE(sShownReport.shown) << "no run, no report";
    EXPECT_EQ(ShownPanel(), CMainWindow::kRestorePanel);
}

TEST_F(CMainWindowVolumesTest, AVolumeUnmountedWhileChosenStartsNothingAndLeavesTheMenus)
{
    testsupport::LoopVolume source("VarnoSource");
    testsupport::LoopVolume destination("VarnoGone");
    ShowClonePanel();
    ChooseVolumes(source, destination);
    // The destination is unmounted after being chosen, before Copy.
    ASSERT_EQ(testsupport::RunProcess({"umount", destination.MountPoint().string()}).exitStatus, 0);
    // Copy starts no thread, and the clone panel stays shown.
    mWindow->ObeyCommand(Command("Copy"), nullptr);
    EXPECT_EQ(mWindow->GetThread(), nullptr);
    EXPECT_EQ(ShownPanel(), CMainWindow::kClonePanel);
    // The next idle pass rebuilds the menus: the destination drops out while the source stays.
    Idle();
    EXPECT_EQ(ItemOf(CMainWindow::kCloneDestinationMenu, destination.MountPoint()), 0);
    EXPECT_NE(ItemOf(CMainWindow::kCloneSourceMenu, source.MountPoint()), 0);
}

TEST_F(CMainWindowTest, AStoredPanelThatIsNoConfiguringPanelIsIgnored)
{
    // Panel 5 exists but is the progress panel grabbed above; 9 and -1 are outside 1 to 6. All
    // three must give the welcome panel.
    for (SInt16 panel : {SInt16(5), SInt16(9), SInt16(-1)}) {
        CApp::sPreferences.currentSettings.panel = panel;
        OpenWindow();
        EXPECT_EQ(ShownPanel(), CMainWindow::kWelcomePanel) << panel;
        delete mWindow;
        mWindow = nullptr;
    }
}

TEST_F(CMainWindowVolumesTest, TheMinimalSystemIsCopiedFromAVolumeThatHoldsASystem)
{
    testsupport::LoopVolume system("VarnoSystem", testsupport::LoopVolume::Kind::Ext4, 32);
    testsupport::LoopVolume plain("VarnoPlain");
    testsupport::LoopVolume destination("VarnoMinimal", testsupport::LoopVolume::Kind::Ext4, 32);
    WriteFile(system / "etc/os-release", "NAME=Test\n");
    WriteFile(system / "boot/vmlinuz-6.1.0", "kernel");
    WriteFile(plain / "etc/os-release", "NAME=Test, but no kernel\n");
    sShownReport = {};
    CApp::sReportViewer = RecordReport;
    OpenWindow();
    mWindow->ObeyCommand(Command("Tool"), nullptr);
    Idle();
    Menu(CMainWindow::kToolsActionMenu)->SetCurrentMenuItem(2);
    Idle();
    LPopupButton* sources = Menu(CMainWindow::kToolsSourceMenu);
    // Item 1 is the startup volume.
    EXPECT_TRUE(sources->IsItemEnabled(1)) << "the startup volume always holds a system";
    const SInt16 systemItem = ItemOf(CMainWindow::kToolsSourceMenu, system.MountPoint());
    ASSERT_NE(systemItem, 0);
    // The volume with a release file and a kernel under boot is enabled as a source; the one with
    // only the release file is disabled.
    EXPECT_TRUE(sources->IsItemEnabled(systemItem));
    EXPECT_FALSE(sources->IsItemEnabled(ItemOf(CMainWindow::kToolsSourceMenu, plain.MountPoint())));

    Choose({{CMainWindow::kToolsSourceMenu, &system}, {CMainWindow::kToolsDestinationMenu, &destination}});
    // Pane 252 must be enabled once a source and a destination are chosen.
    ASSERT_TRUE(mWindow->FindPaneByID(252)->IsEnabled());
    std::string closing;
    AnswerDialog(254, msg_OK, &closing);
    mWindow->ObeyCommand(Command("MToo"), nullptr);
    ASSERT_NE(mWindow->GetThread(), nullptr);
    ASSERT_TRUE(RunsToItsEnd(*mWindow, [this] { Idle(); }));
    EXPECT_FALSE(closing.empty());
    ASSERT_TRUE(sShownReport.shown);
    // The minimal copy must end with no errors in its report.
    EXPECT_EQ(sShownReport.header.errors, 0u);
    EXPECT_EQ(ShownPanel(), CMainWindow::kToolsPanel);
}

TEST_F(CMainWindowTest, TheDiscSizeOfAnImageSeriesIsAChoiceOrANumberKeptInRange)
{
    OpenWindow();
    mWindow->ObeyCommand(Command("ImPn"), nullptr);
    Idle();
    Menu(CMainWindow::kCloneActionMenu)->SetCurrentMenuItem(5);
    Idle();
    const struct {
        SInt16 choice;
        const char* typed;
        const char* shown;
        UInt32 megabytes;
        bool fieldEnabled;
    } cases[] = {
        {1, nullptr, "647", 647, false},     {2, nullptr, "4470", 4470, false}, {3, "0", "1", 1, true},
        {3, "123456", "99999", 99999, true}, {3, "700", "700", 700, true},
    };
    for (const auto& c : cases) {
        // Menu 140 picks the disc size and field 141 shows it. Choices 1 and 2 fix the field at
        // 647 and 4470 and disable it; choice 3 enables it for typing.
        Menu(140)->SetCurrentMenuItem(c.choice);
        Idle();
        if (c.typed != nullptr) {
            Str255 typed;
            TextToStr255(c.typed, typed);
            // Typed values are kept between 1 and 99999: 0 becomes 1 and 123456 becomes 99999,
            // both in the field and in the settings.
            mWindow->SetItemString(141, typed);
            Idle();
        }
        EXPECT_EQ(PaneText(141), c.shown) << c.choice << " " << (c.typed ? c.typed : "");
        EXPECT_EQ(mWindow->GetSettings().discSizeMB, c.megabytes) << c.shown;
        EXPECT_EQ(mWindow->FindPaneByID(141)->IsEnabled(), c.fieldEnabled) << c.shown;
    }
    EXPECT_TRUE(mWindow->FindPaneByID(102)->IsEnabled()) << "a series of disk images needs no destination";
}

TEST_F(CMainWindowVolumesTest, ARestoreConfirmedMakesTheTargetTheSameAsItsBackup)
{
    testsupport::LoopVolume backup("VarnoBackup", testsupport::LoopVolume::Kind::Ext4, 32);
    testsupport::LoopVolume target("VarnoTarget", testsupport::LoopVolume::Kind::Ext4, 32);
    WriteFile(backup / "etc/hostname", "machine\n");
    WriteFile(backup / "home/alice/notes.txt", std::string(200000, 'r'));
    // Only the dates tell a changed file, and dates a second apart count as the same.
    WriteFile(target / "etc/hostname", "a damaged name\n");
    // An old modification time for the damaged copy, so that its date differs from the backup's
    // and the restore replaces it.
    ASSERT_EQ(testsupport::RunProcess({"touch", "-d", "2020-01-01", (target / "etc/hostname").string()}).exitStatus, 0);
    // A file only at the target, which the restore must remove.
    WriteFile(target / "tmp/since the backup", "goes");
    sShownReport = {};
    CApp::sReportViewer = RecordReport;
    OpenWindow();
    mWindow->ObeyCommand(Command("PgPn"), nullptr);
    Idle();
    Choose({{CMainWindow::kRestoreTargetMenu, &target}, {CMainWindow::kRestoreBackupMenu, &backup}});
    // Pane 219 describes the restore using both volume names.
    EXPECT_EQ(PaneText(219), "“VarnoTarget” is made the same as “VarnoBackup” again.");
    std::string confirmation, closing;
    AnswerDialog(263, msg_OK, &confirmation);
    AnswerDialog(254, msg_OK, &closing);
    mWindow->ObeyCommand(Command("Rest"), nullptr);
    EXPECT_NE(confirmation.find("VarnoTarget"), std::string::npos) << confirmation;
    ASSERT_TRUE(RunsToItsEnd(*mWindow, [this] { Idle(); }));
    EXPECT_FALSE(closing.empty());
    ASSERT_TRUE(sShownReport.shown);
    EXPECT_EQ(sShownReport.header.errors, 0u);
    EXPECT_EQ(Differences(backup, target), "");
    EXPECT_EQ(ShownPanel(), CMainWindow::kRestorePanel);
}

// Each image of the series is made beside the package (here the test program), mounted
// under its name and filled until it is full; the full one is ejected and offered for
// burning, and the clone goes on onto the next.
TEST_F(CMainWindowVolumesTest, ACloneOntoASeriesOfDiskImagesSpreadsTheSourceOverTwoImages)
{
    // The pid in the name keeps the images and mount points of concurrent runs apart.
    const std::string name = "VS" + std::to_string(getpid());
    testsupport::LoopVolume source(name, testsupport::LoopVolume::Kind::Ext4, 64);
    // Three 5 MB files on 16 MB images, so the source must spread over more than one image.
    const std::string contents[] = {std::string(5 << 20, '1'), std::string(5 << 20, '2'), std::string(5 << 20, '3')};
    for (int n = 0; n < 3; ++n)
        WriteFile(source / ("files/" + std::to_string(n) + ".bin"), contents[n]);
    FSSpec package{};
    char packagePath[1024];
    ASSERT_EQ(UFile::GetThisAppPackageFSSpec(&package), noErr);
    ASSERT_TRUE(UFile::CreatePathFromFSSpec(&package, packagePath, sizeof packagePath));
    const fs::path images = fs::path(packagePath).parent_path() / "Varno Disk Images";
    // Image n is named with "#00" and n, and is mounted under /media with the same name.
    const auto imageOf = [&](int n) { return images / (name + "#00" + std::to_string(n) + ".dmg"); };
    const auto mounted = [&](int n) { return fs::path("/media") / (name + "#00" + std::to_string(n)); };
    struct Cleanup {
        std::function<void()> clean;
        ~Cleanup() { clean(); }
    } cleanup{[&] {
        // Unmounts and removes the mount points and images 1 to 3, then the folder, if it has
        // become empty.
        for (int n = 1; n <= 3; ++n) {
            testsupport::RunProcess({"umount", mounted(n).string()});
            fs::remove(mounted(n));
            fs::remove(imageOf(n));
        }
        std::error_code kept; // the folder stays when something else is in it
        fs::remove(images, kept);
    }};
    // Also run before the test, to clear what an earlier run left.
    cleanup.clean();

    sShownReport = {};
    CApp::sReportViewer = RecordReport;
    ShowClonePanel();
    Menu(CMainWindow::kCloneActionMenu)->SetCurrentMenuItem(5);
    Idle();
    Choose({{CMainWindow::kCloneSourceMenu, &source}});
    Menu(140)->SetCurrentMenuItem(3);
    Idle();
    Str255 size;
    TextToStr255("16", size);
    mWindow->SetItemString(141, size);
    Idle();
    // The typed 16 must reach the settings before Copy.
    ASSERT_EQ(mWindow->GetSettings().discSizeMB, 16u);

    std::string burn, closing;
    // The burn offer is cancelled, so nothing is burned and the images stay.
    AnswerDialog(260, msg_Cancel, &burn);
    AnswerDialog(254, msg_OK, &closing);
    mWindow->ObeyCommand(Command("Copy"), nullptr);
    ASSERT_TRUE(RunsToItsEnd(*mWindow, [&] {
        // The mount is given its time on the machine's clock, not on the test's.
        if (PaneText(310) == "Mounting the disk image…") {
            // Waits on the real clock until one of the mount points is mounted.
            testsupport::WaitUntil([&] {
                for (int n = 1; n <= 3; ++n) {
                    if (testsupport::RunProcess({"mountpoint", "-q", mounted(n).string()}).exitStatus == 0)
                        return true;
                }
                return false;
            });
        }
        Idle();
    }));
    EXPECT_FALSE(burn.empty()) << "the full image was offered for burning";
    EXPECT_FALSE(closing.empty());
    ASSERT_TRUE(sShownReport.shown);
    EXPECT_EQ(sShownReport.header.errors, 0u);
    // No disk image is left on the window after the run.
    EXPECT_EQ(mWindow->GetDiskImage(), nullptr);
    ASSERT_TRUE(fs::exists(imageOf(1)));
    ASSERT_TRUE(fs::exists(imageOf(2)));
    // Two images suffice, so a third is never made.
    EXPECT_FALSE(fs::exists(imageOf(3)));

    // Each file of the source is on exactly one image, whole.
    int found[3] = {};
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        // Each image was ejected, so its mount point is no longer mounted.
        EXPECT_NE(testsupport::RunProcess({"mountpoint", "-q", mounted(n).string()}).exitStatus, 0) << "ejected";
        // The package's own hdiutil attaches the image; the test then reads under the mount point,
        // so the image must be mounted there.
        const testsupport::ProcessResult attached =
            testsupport::RunProcess({(PackageResources() / "hdiutil").string(), "attach", imageOf(n).string()});
        ASSERT_EQ(attached.exitStatus, 0) << attached.output;
        for (int file = 0; file < 3; ++file) {
            const fs::path copy = mounted(n) / ("files/" + std::to_string(file) + ".bin");
            if (fs::exists(copy)) {
                ++found[file];
                EXPECT_TRUE(testsupport::ReadFile(copy) == contents[file]) << copy;
            }
        }
        testsupport::RunProcess({(PackageResources() / "hdiutil").string(), "detach", mounted(n).string()});
    }
    // Each of the three files must be found on exactly one image.
    EXPECT_EQ(std::vector<int>(found, found + 3), (std::vector<int>{1, 1, 1}));
}

// The processes this one started that are still there, ended or not.
std::vector<pid_t> Children()
{
    // Lists every /proc entry whose stat names this process as parent, including children that
    // have ended but have not been collected.
    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string stat = testsupport::ReadFile(entry.path() / "stat");
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const std::size_t end = stat.rfind(") ");
        // Entries whose stat has no ") " are skipped.
        if (end == std::string::npos)
            continue;
        // "12 (a) b) S 34 …" is cut after its last ") ", leaving "S 34 …": the state is S and the
        // parent is 34.
        std::istringstream fields(stat.substr(end + 2));
        char state = 0;
        pid_t parent = 0;
        // The child's pid is taken from the name of its /proc folder.
        if (fields >> state >> parent && parent == getpid())
            children.push_back(std::atoi(entry.path().filename().c_str()));
    }
    return children;
}

// After a clone onto a volume without a system the tools that make it startable are
// collected as they end, the window going on meanwhile, and a tool that failed is told.
TEST_F(CMainWindowVolumesTest, TheToolsStartedAfterACloneAreCollectedAndAFailureIsTold)
{
    // The package's resources, with a bless that fails.
    testsupport::TempFolder resources;
    // Every resource except bless is linked into the temporary folder, and bless becomes a script
    // that exits with 3.
    for (const auto& entry : fs::directory_iterator(PackageResources())) {
        if (entry.path().filename() != "bless")
            fs::create_symlink(entry.path(), resources.Path() / entry.path().filename());
    }
    resources.WriteFile("bless", "#!/bin/sh\nexit 3\n", 0755);
    SetResourceFolderForTesting(resources.Path().string());
    // The pid in the labels keeps the volumes apart from other runs.
    const std::string label = "VarnoTools" + std::to_string(getpid());
    testsupport::LoopVolume source(label + "S", testsupport::LoopVolume::Kind::Ext4, 16);
    testsupport::LoopVolume destination(label + "D", testsupport::LoopVolume::Kind::Ext4, 16);
    WriteFile(source / "notes.txt", "no system here");
    // Those of this test only: earlier tests' windows may have left theirs.
    const std::vector<pid_t> earlier = Children();
    const auto started = [&earlier] {
        std::vector<pid_t> children = Children();
        // Children present before the test are taken out, leaving only those started since.
        std::erase_if(children, [&](pid_t child) { return std::count(earlier.begin(), earlier.end(), child) != 0; });
        return children;
    };
    ShowClonePanel();
    ChooseVolumes(source, destination);
    std::string finished;
    AnswerDialog(254, msg_OK, &finished);
    std::string failure;
    // The tool failure alert 24990 is answered and its text kept.
    AnswerDialog(24990, msg_OK, &failure);
    // The clone is started with its button, as a person would.
    dynamic_cast<LStdButton*>(mWindow->FindPaneByID(102))->SimulateHotSpotClick();
    for (int pass = 0; pass < 100000 && mWindow->GetThread() != nullptr; ++pass)
        Idle();
    ASSERT_EQ(mWindow->GetThread(), nullptr);
    EXPECT_FALSE(finished.empty());

    // kextcache ends well and bless does not: both are collected, bless is told.
    EXPECT_TRUE(testsupport::WaitUntil([&] {
        // Idle passes go on until every new child is collected and the failure has been told.
        Idle();
        return started().empty() && !failure.empty();
    })) << "children left " << testing::PrintToString(started());
    // The alert names bless in curly quotes and does not mention kextcache, which ended well.
    EXPECT_NE(failure.find("\u201Cbless\u201D"), std::string::npos) << failure;
    EXPECT_EQ(failure.find("kextcache"), std::string::npos) << failure;
}

} // namespace
