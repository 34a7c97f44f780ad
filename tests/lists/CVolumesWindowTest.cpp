// The volumes window on the package's description and the machine's real volumes,
// with loop-mounted ones that come and go: its rows, its refresh, the eject button,
// the size bar and the colour of a name. Other programs may mount volumes meanwhile,
// so rows are found by their volumes, not counted.

#include <unistd.h>

#include <QImage>

#include <fstream>

#include <memory>
#include <optional>
#include <vector>

#include "app/CApp.h"
#include "app/CMainWindow.h"
#include "framework/LStdButton.h"
#include "framework/QuickDraw.h"
#include "filesystem/UFile.h"
#include "framework/Events.h"
#include "framework/UDesktop.h"
#include "framework/URegistrar.h"
#include "lists/CListVolumes.h"
#include "lists/CVolumesFileItem.h"
#include "lists/CVolumesWindow.h"
#include "platform/DateTimeUtils.h"
#include "tests/lists/ListsTestSupport.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "toolkit/UDiv.h"
#include "toolkit/UDrawing.h"

namespace {

using namespace liststest;
namespace fs = std::filesystem;

std::string Label(const std::string& name)
{
    // Keeps the pid's last five digits so parallel runs get distinct names; for example, pid
    // 1234567 adds "34567".
    return name + std::to_string(getpid() % 100000);
}

class CVolumesWindowTest : public ListWindowTest {
protected:
    void TearDown() override
    {
        // mWindow may still be null, which delete accepts. The tick override is cleared so later
        // tests see the real clock.
        delete mWindow;
        SetTickCountForTesting(std::nullopt);
        ListWindowTest::TearDown();
    }

    CVolumesWindow* Open()
    {
        // Kept in mWindow so TearDown deletes it.
        mWindow = dynamic_cast<CVolumesWindow*>(LWindow::CreateWindow(CVolumesWindow::kWindowID, nullptr));
        EXPECT_NE(mWindow, nullptr);
        SettleLayouts();
        return mWindow;
    }

    // One idle call, `ticks` after the last.
    void Idle(UInt32 ticks = CVolumesWindow::kRefreshTicks)
    {
        // mTicks starts at 1000 and only grows, so each call moves both the overridden tick count
        // and the event's time forward by exactly ticks.
        mTicks += ticks;
        SetTickCountForTesting(mTicks);
        EventRecord event{};
        event.when = mTicks;
        mWindow->SpendTime(event);
    }

    CListVolumes* List() { return mWindow->GetList(); }

    // The row of the volume mounted at `mountPoint`; null when there is none.
    CVolumesFileItem* RowOf(const fs::path& mountPoint)
    {
        // Rows are matched by mount path instead of index, since other volumes may come and go
        // during the test.
        for (std::size_t i = 0; i < List()->GetRowCount(); ++i) {
            char path[1024];
            if (UFile::GetVolumePath(List()->GetRow(i)->GetVolume(), path) == noErr && fs::path(path) == mountPoint)
                return List()->GetRow(i);
        }
        return nullptr;
    }

    void AddToSelection(LOutlineItem* row)
    {
        SMouseDownEvent click{};
        // A click with the command modifier adds the row to the selection instead of replacing it;
        // the test after this checks for two selected rows.
        click.macEvent.modifiers = cmdKey;
        List()->ClickSelect(row, click);
    }

    // The tests call Idle before reading this state.
    Boolean EjectEnabled() { return mWindow->FindPaneByID(CVolumesWindow::kEjectButton)->IsEnabled(); }

    static bool Mounted(const fs::path& mountPoint)
    {
        // Both checks must hold: the path resolves, and it appears in /proc/self/mounts. The
        // spaces around the path keep a mount at /mnt/a from matching a line for /mnt/ab.
        return FSPathMakeRef(reinterpret_cast<const UInt8*>(mountPoint.c_str()), nullptr, nullptr) == noErr &&
               testsupport::ReadFile("/proc/self/mounts").find(" " + mountPoint.string() + " ") != std::string::npos;
    }

    CVolumesWindow* mWindow = nullptr;
    UInt32 mTicks = 1000;
};

TEST_F(CVolumesWindowTest, TheStartupVolumeIsTheFirstRowAndIsNeverEjected)
{
    Open();
    ASSERT_GE(List()->GetRowCount(), 1u);
    // Row 0 is always the first volume, and it is still row 0 after the eject message below.
    EXPECT_EQ(List()->GetRow(0)->GetVolume(), UFile::GetNthVolumeVRefNum(1));
    EXPECT_TRUE(mWindow->FindPaneByID(CVolumesWindow::kEjectButton)->IsVisible());
    Idle();
    EXPECT_FALSE(EjectEnabled()) << "nothing selected";
    List()->SelectItem(List()->GetRow(0));
    Idle();
    EXPECT_FALSE(EjectEnabled()) << "only the startup volume selected";
    // Sent straight to the window, bypassing the disabled button; the startup volume stays
    // mounted.
    mWindow->ListenToMessage(CVolumesWindow::msg_Eject, nullptr);
    EXPECT_TRUE(Mounted("/"));
    EXPECT_EQ(List()->GetRow(0)->GetVolume(), UFile::GetNthVolumeVRefNum(1));
}

TEST_F(CVolumesWindowTest, OnlyTheSelectedRowsPastTheFirstAreEjected)
{
    auto kept = std::make_unique<testsupport::LoopVolume>(Label("VarnoKept"));
    auto ejected = std::make_unique<testsupport::LoopVolume>(Label("VarnoEject"));
    const fs::path keptPoint = kept->MountPoint();
    const fs::path ejectedPoint = ejected->MountPoint();
    Open();
    ASSERT_NE(RowOf(keptPoint), nullptr);
    ASSERT_NE(RowOf(ejectedPoint), nullptr);

    // The selection is the startup row plus the row to eject, with the startup row selected first.
    List()->SelectItem(List()->GetRow(0));
    AddToSelection(RowOf(ejectedPoint));
    ASSERT_EQ(List()->GetSelectedItems().size(), 2u);
    Idle();
    // The button stays disabled when the first selected row is the startup volume.
    EXPECT_FALSE(EjectEnabled()) << "the selection starts at the startup volume";
    // The message ejects the other selected volume, skips the startup volume, and leaves the
    // unselected one mounted.
    mWindow->ListenToMessage(CVolumesWindow::msg_Eject, nullptr);
    EXPECT_FALSE(Mounted(ejectedPoint));
    EXPECT_TRUE(Mounted(keptPoint));
    EXPECT_TRUE(Mounted("/"));
    // The ejected volume's row goes away only at this idle, when the rows are rebuilt.
    Idle();
    EXPECT_EQ(RowOf(ejectedPoint), nullptr) << "the rows are rebuilt at the next idle";
    ASSERT_NE(RowOf(keptPoint), nullptr);

    // The button, once a row past the first is the first selected.
    List()->SelectItem(RowOf(keptPoint));
    Idle();
    ASSERT_TRUE(EjectEnabled());
    SaveForInspection(mWindow->GetWidget()->grab().toImage(), "volumes-selected");
    // Clicking the button ejects the volume once it is enabled.
    dynamic_cast<LStdButton*>(mWindow->FindPaneByID(CVolumesWindow::kEjectButton))->SimulateHotSpotClick();
    EXPECT_FALSE(Mounted(keptPoint));
    Idle();
    EXPECT_EQ(RowOf(keptPoint), nullptr);
}

TEST_F(CVolumesWindowTest, AVolumeInUseStaysWithItsRowAndTheRefusalBeeps)
{
    testsupport::LoopVolume busy(Label("VarnoBusy"));
    // Keeping a file open on the volume makes the unmount refuse.
    std::ofstream held(busy / "open file");
    ASSERT_TRUE(held.is_open());
    // Static so the captureless lambda below can use it. Reset because a static keeps its value
    // across runs of the test.
    static int beeps = 0;
    beeps = 0;
    const auto savedHook = UDiv::sBeepHook;
    // Counts the beeps in place of sounding them.
    UDiv::sBeepHook = [](short) { ++beeps; };
    Open();
    ASSERT_NE(RowOf(busy.MountPoint()), nullptr);
    List()->SelectItem(RowOf(busy.MountPoint()));
    mWindow->ListenToMessage(CVolumesWindow::msg_Eject, nullptr);
    // Restored right after the eject, so the counting hook covers only that call.
    UDiv::sBeepHook = savedHook;
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(Mounted(busy.MountPoint()));
    Idle();
    // A refused eject keeps its row across the next refresh.
    EXPECT_NE(RowOf(busy.MountPoint()), nullptr);
}

TEST_F(CVolumesWindowTest, ANewVolumeGetsItsRowWithin30TicksAndAnUnacceptedOneNever)
{
    Open();
    // This first idle sets the baseline that the 30-tick count starts from.
    Idle();
    testsupport::LoopVolume added(Label("VarnoAdded"));
    // A volume named Network is mounted only to check that it never gets a row.
    testsupport::LoopVolume network("Network");
    ASSERT_TRUE(Mounted(network.MountPoint()));
    // Worked: 29 ticks after the baseline, the window has not looked yet.
    Idle(CVolumesWindow::kRefreshTicks - 1);
    EXPECT_EQ(RowOf(added.MountPoint()), nullptr) << "the window looks every 30 ticks only";
    // The 30th tick triggers the refresh that adds the new volume's row.
    Idle(1);
    CVolumesFileItem* row = RowOf(added.MountPoint());
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(CellText(row, 1), Label("VarnoAdded"));
    EXPECT_EQ(RowOf(network.MountPoint()), nullptr) << "a volume named Network is not accepted";

    unsigned long used = 0;
    unsigned long free = 0;
    ASSERT_EQ(UFile::GetSizeInVolume(row->GetVolume(), &used, &free), noErr);
    Str255 size;
    // Column 2 shows the total, used + free, formatted by CMainWindow::GetSize; column 4 shows the
    // free space formatted the same way.
    CMainWindow::GetSize(used + free, size);
    EXPECT_EQ(CellText(row, 2), Text(size));
    CMainWindow::GetSize(free, size);
    EXPECT_EQ(CellText(row, 4), Text(size));
    EXPECT_NE(CellText(row, 5), "") << "a fresh ext4 counts a few files";
    EXPECT_EQ(CellText(row, 7), "");
}

TEST(CVolumesFileItemTest, BarsAreProportionalToTheLargestVolumeRoundedToTheNearestPixel)
{
    struct Case {
        SInt16 left;
        SInt16 width;
        unsigned long kilobytes;
        unsigned long largest;
        SInt16 right;
    };
    // Worked rule: right = left + width × kilobytes / largest, rounded to the nearest pixel, for
    // example 101 × 2000 / 4000 = 50.5 → 51. The last case's product, 300 × 3,000,000,000 = 9 ×
    // 10^11, does not fit in 32 bits.
    const Case cases[] = {
        {10, 100, 4000, 4000, 110}, // the largest spans the whole width
        {10, 100, 2000, 4000, 60},  // half
        {0, 101, 2000, 4000, 51},   // 50.5 rounds up
        {0, 99, 2000, 4000, 50},    // 49.5 rounds up
        {0, 100, 1334, 4000, 33},   // 33.35 rounds down
        {0, 100, 0, 4000, 0},
        {0, 300, 3000000000ul, 4000000000ul, 225}, // volumes of terabytes
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CVolumesFileItem::BarEdge(c.left, c.width, c.kilobytes, c.largest), c.right)
            << c.kilobytes << " of " << c.largest << " over " << c.width;
    }
}

TEST_F(CVolumesWindowTest, TheLargestVolumesBarReachesTheTablesRightEdge)
{
    Open();
    // Settled again so the content widget is fully laid out before it is grabbed.
    SettleLayouts();
    const QImage grabbed = List()->GetContentWidget()->grab().toImage();
    SaveForInspection(mWindow->GetWidget()->grab().toImage(), "volumes");
    const Rect content = List()->GetContentFrame();
    for (std::size_t i = 0; i < List()->GetRowCount(); ++i) {
        CVolumesFileItem* row = List()->GetRow(i);
        unsigned long used = 0;
        unsigned long free = 0;
        // Only a row whose volume is the largest has a bar that spans the full width, so every
        // other row is skipped.
        if (UFile::GetSizeInVolume(row->GetVolume(), &used, &free) != noErr || used + free != List()->GetLargestTotal())
            continue;
        // The middle of the bar cell's height is sampled, where the bar is drawn.
        const Rect cell = List()->GetCellFrame(row, CVolumesFileItem::kBarColumn);
        const int y = (cell.top + cell.bottom) / 2;
        // Worked: the frame's last black pixel is at right − 3, and the pixel at right − 2 is not
        // black.
        EXPECT_EQ(grabbed.pixel(content.right - 3, y), qRgb(0, 0, 0)) << "the bar's frame ends 2 pixels from the edge";
        EXPECT_NE(grabbed.pixel(content.right - 2, y), qRgb(0, 0, 0));
        // One such row is enough. Reaching FAIL means no row matched the largest total.
        return;
    }
    FAIL() << "no row has the largest size";
}

TEST(CVolumesFileItemColourTest, ALockedVolumeIsRedEvenOnAServerAndAServerBlue)
{
    RGBColor red;
    RGBColor blue;
    UDrawing::GetRGBColor(UDrawing::kColorRed, 50, &red);
    UDrawing::GetRGBColor(UDrawing::kColorBlue, 50, &blue);
    const RGBColor black = {0, 0, 0};
    struct Case {
        Boolean server;
        Boolean locked;
        RGBColor color;
    };
    // Locked wins over server: the case with both set expects red, not blue. The plain case
    // expects black.
    const Case cases[] = {{false, false, black}, {true, false, blue}, {false, true, red}, {true, true, red}};
    for (const Case& c : cases) {
        const RGBColor color = CVolumesFileItem::NameColor(c.server, c.locked);
        EXPECT_TRUE(color.red == c.color.red && color.green == c.color.green && color.blue == c.color.blue)
            << "server " << int(c.server) << ", locked " << int(c.locked);
    }
}

TEST_F(CVolumesWindowTest, AReadOnlyVolumesNameIsRed)
{
    // Mounted read-only ("ro"), so the name should be drawn in red.
    testsupport::LoopVolume locked(Label("VarnoLocked"), testsupport::LoopVolume::Kind::Ext4, 16, {}, "ro");
    Open();
    CVolumesFileItem* row = RowOf(locked.MountPoint());
    ASSERT_NE(row, nullptr);
    SOutlineDrawContentsExtra record;
    ContentsOf(row, 1, record);
    RGBColor red;
    UDrawing::GetRGBColor(UDrawing::kColorRed, 50, &red);
    EXPECT_EQ(record.textColor.red, red.red);
    EXPECT_EQ(record.textColor.green, red.green);
    EXPECT_EQ(record.textColor.blue, red.blue);
    // The name is drawn in plain bold with no other style bits, and with its icon.
    EXPECT_EQ(record.contents.outTextStyle, bold);
    EXPECT_TRUE(record.contents.outHasIcon);
    // Scrolled into view only so the saved image shows the row.
    List()->ScrollItemIntoView(row);
    SettleLayouts();
    SaveForInspection(mWindow->GetWidget()->grab().toImage(), "volumes-locked");
}

// The table hands Clear and Select All to the window, which leaves the rows, the
// selection and the volumes as they are.
TEST_F(CVolumesWindowTest, TheTableHandsClearAndSelectAllToTheWindow)
{
    // Records every message the window hears and then passes it on unchanged.
    class HearingWindow : public CVolumesWindow {
    public:
        using CVolumesWindow::CVolumesWindow;
        void ListenToMessage(MessageT message, void* ioParam) override
        {
            mHeard.push_back(message);
            CVolumesWindow::ListenToMessage(message, ioParam);
        }
        std::vector<MessageT> mHeard;
    };
    // Registered under the window's class ID, so Open builds this subclass, which the dynamic_cast
    // below checks.
    URegistrar::RegisterClass<HearingWindow>(MakeOSType("WVol"));
    testsupport::LoopVolume volume(Label("VarnoClr"));
    Open();
    auto* window = dynamic_cast<HearingWindow*>(mWindow);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(RowOf(volume.MountPoint()), nullptr);
    List()->SelectItem(RowOf(volume.MountPoint()));
    // Each command must reach the window exactly once, as a message equal to the command, and
    // leave the selection and the mount as they were.
    for (const CommandT command : {cmd_Clear, cmd_SelectAll}) {
        SCOPED_TRACE(command);
        window->mHeard.clear();
        EXPECT_TRUE(List()->ObeyCommand(command, nullptr));
        EXPECT_EQ(window->mHeard, std::vector<MessageT>{MessageT(command)});
        EXPECT_EQ(List()->GetSelectedItems(), std::vector<LOutlineItem*>{RowOf(volume.MountPoint())});
        EXPECT_TRUE(Mounted(volume.MountPoint()));
    }
}

// The application's command brings the one volumes window to the front.
TEST_F(CVolumesWindowTest, TheCommandOpensOneWindowOnly)
{
    testsupport::TempFolder config;
    // Set before CApp is built, so the application keeps its settings in the temporary folder.
    setenv("XDG_CONFIG_HOME", config.Path().c_str(), 1);
    auto application = std::make_unique<CApp>();
    UListWindows::RegisterClasses();
    const CommandT listVolumes = CommandT(MakeOSType("LisV"));
    Boolean enabled = false;
    application->FindCommandStatus(listVolumes, enabled);
    EXPECT_TRUE(enabled);
    // The command is obeyed twice; a second window would show up in the count below.
    EXPECT_TRUE(application->ObeyCommand(listVolumes, nullptr));
    EXPECT_TRUE(application->ObeyCommand(listVolumes, nullptr));
    int windows = 0;
    for (LWindow* window : UDesktop::GetWindowList()) {
        // Keeps the window found so it can be deleted before the application.
        if (window->GetPaneID() == CVolumesWindow::kWindowID) {
            ++windows;
            mWindow = dynamic_cast<CVolumesWindow*>(window);
        }
    }
    EXPECT_EQ(windows, 1);
    ASSERT_NE(mWindow, nullptr);
    EXPECT_TRUE(mWindow->IsVisible());
    // Deleted and set to null here, so TearDown's delete does nothing and nothing is left for the
    // application's destruction to meet.
    delete mWindow;
    mWindow = nullptr;
    application.reset();
    unsetenv("XDG_CONFIG_HOME");
}

} // namespace
