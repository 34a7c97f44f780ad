/*
 * Exercises CCompareWindow over two loop-mounted volumes made for each test, so that file sizes,
 * times, owners and modes can be set freely, which needs root. Each test writes trees onto both
 * volumes, opens the window on their volume numbers and steps its idle handler with a
 * test-controlled tick count until the comparison stops. Results are then read back through the
 * list's CompareStruct records and the window's text panes. HookedList is registered under the
 * type LCmp so a test can act at the moment the walk adds its first record, for example by
 * unmounting a volume or moving the clock.
 */
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "lists/CCompareFileItem.h"
#include "platform/DateTimeUtils.h"
#include "platform/LThread.h"
#include "platform/MacRoman.h"
#include "framework/URegistrar.h"
#include "lists/CCompareWindow.h"
#include "lists/CListCompare.h"
#include "tests/lists/ListsTestSupport.h"
#include "tests/platform/FilesTestSupport.h"

namespace {

using namespace liststest;
namespace fs = std::filesystem;

// Missing parent folders are created first, and the ofstream truncates a file that already exists.
void Write(const fs::path& path, const std::string& content)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << content;
}

// Two volumes compared in window 231, driven as the event loop drives it.
class CCompareWindowTest : public ListWindowTest {
protected:
    // The volume names carry the pid so runs in parallel do not clash; ShowsEveryKindOfDifference
    // expects the first volume's name "CmpA" plus the pid in a pane.
    void SetUp() override
    {
        ListWindowTest::SetUp();
        // TearDown still runs after a skip; mWindow and both volumes are then null, so its deletes
        // and resets do nothing.
        if (!testsupport::RunningAsRoot())
            GTEST_SKIP() << "loop volumes need root";
        const std::string stem = std::to_string(getpid());
        mFirst = std::make_unique<testsupport::LoopVolume>("CmpA" + stem);
        mSecond = std::make_unique<testsupport::LoopVolume>("CmpB" + stem);
    }

    void TearDown() override
    {
        // The window goes before the volumes, so a comparison still walking them is let go while
        // they are mounted.
        delete mWindow;
        // A comparison let go ends at its next turn.
        LThread::Yield();
        // Later tests get the real tick count back.
        SetTickCountForTesting(std::nullopt);
        // The volumes go in the reverse of their creation order.
        mSecond.reset();
        mFirst.reset();
        ListWindowTest::TearDown();
    }

    // Both sides alike, the second's copy taking the first's time.
    void WriteBoth(const std::string& relative, const std::string& content)
    {
        Write(*mFirst / relative, content);
        Write(*mSecond / relative, content);
        // Copying the time leaves the two files identical, so only what a test changes afterwards
        // makes them differ.
        fs::last_write_time(*mSecond / relative, fs::last_write_time(*mFirst / relative));
    }

    void Open(SInt16 first, SInt16 second)
    {
        // dynamic_cast yields null if the resource builds another class, and the ASSERT then stops
        // the test before StartComparison.
        mWindow = dynamic_cast<CCompareWindow*>(LWindow::CreateWindow(CCompareWindow::kResID, nullptr));
        ASSERT_NE(mWindow, nullptr);
        mWindow->StartComparison(first, second);
    }

    void Open() { Open(filestest::VolumeOf(*mFirst), filestest::VolumeOf(*mSecond)); }

    // One idle call of the window, 15 ticks after the last, the threads' turn first.
    void Idle() { IdleAfter15Ticks(*mWindow, mTicks); }

    void RunToEnd()
    {
        // Capped at 100000 idle calls so a comparison that never ends fails the ASSERT instead of
        // hanging the run.
        for (int pass = 0; pass < 100000 && mWindow->IsComparing(); ++pass)
            Idle();
        ASSERT_FALSE(mWindow->IsComparing());
    }

    CListCompare& List() { return *mWindow->GetList(); }

    std::string NameOf(const LOutlineItem* row)
    {
        // The row holds a 1-based index into the list's records, the same numbering the loop in
        // AVolumeUnmountedDuringTheComparisonEndsItWithWhatWasFound uses.
        const CompareStruct entry = List().GetList().GetItem(static_cast<const CCompareFileItem*>(row)->GetIndex());
        // Names are kept as MacRoman Pascal strings and turned into UTF-8 for comparison with
        // std::string.
        return UTF8FromMacRoman(Str255View(entry.name));
    }

    // "name" and its bits, for each row under `parent` (the first level without).
    std::vector<std::pair<std::string, int>> Rows(const LOutlineItem* parent = nullptr)
    {
        // Rows come in the order the outline shows them, and the int is the record's differences
        // bit set.
        const auto& rows = parent ? parent->GetSubItems() : List().GetFirstLevelItems();
        std::vector<std::pair<std::string, int>> shown;
        for (const auto& row : rows) {
            const CompareStruct entry = List().GetList().GetItem(static_cast<const CCompareFileItem*>(row.get())->GetIndex());
            shown.emplace_back(NameOf(row.get()), entry.differences);
        }
        return shown;
    }

    // The first row at that level whose name matches exactly, or nullptr.
    LOutlineItem* Row(const std::string& name, const LOutlineItem* parent = nullptr)
    {
        const auto& rows = parent ? parent->GetSubItems() : List().GetFirstLevelItems();
        for (const auto& row : rows) {
            if (NameOf(row.get()) == name)
                return row.get();
        }
        return nullptr;
    }

    std::string PaneText(PaneIDT paneID)
    {
        Str255 text;
        mWindow->GetItemString(paneID, text);
        return UTF8FromMacRoman(Str255View(text));
    }

    void SetBoxes(bool sizes, bool dates, bool fileOwners, bool folderOwners)
    {
        mWindow->SetItemValue(CCompareWindow::kSizesBox, sizes);
        mWindow->SetItemValue(CCompareWindow::kDatesBox, dates);
        mWindow->SetItemValue(CCompareWindow::kFileOwnersBox, fileOwners);
        mWindow->SetItemValue(CCompareWindow::kFolderOwnersBox, folderOwners);
        Idle();
    }

    void DoubleClick(const LOutlineItem* row)
    {
        // A point 30 pixels inside the left edge of the row's first column, halfway down, in the
        // content widget's coordinates.
        const Rect frame = List().GetCellFrame(row, 1);
        const QPointF where(frame.left + 30, (frame.top + frame.bottom) / 2);
        QWidget* content = List().GetContentWidget();
        const QPointF global = content->mapToGlobal(where);
        QMouseEvent press(QEvent::MouseButtonPress, where, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, where, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QMouseEvent second(QEvent::MouseButtonDblClick, where, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The order Qt sees for a real double click: press, release, double-click, release. The
        // same release event is sent twice.
        for (QMouseEvent* event : {&press, &release, &second, &release})
            QCoreApplication::sendEvent(content, event);
    }

    std::unique_ptr<testsupport::LoopVolume> mFirst;
    std::unique_ptr<testsupport::LoopVolume> mSecond;
    CCompareWindow* mWindow = nullptr;
    // The fake tick count that Idle passes on. The hook in ClosingTheWindowStopsTheComparison adds
    // 100 to it.
    UInt32 mTicks = 1000;
};

TEST_F(CCompareWindowTest, ShowsEveryKindOfDifference)
{
    WriteBoth("same/equal.txt", "equal");
    WriteBoth("changed/sizes.txt", "size");
    // The second copy is made longer and then given the first's time again, so only the size
    // differs.
    Write(*mSecond / "changed/sizes.txt", "longer size");
    fs::last_write_time(*mSecond / "changed/sizes.txt", fs::last_write_time(*mFirst / "changed/sizes.txt"));
    WriteBoth("changed/dates.txt", "date");
    // One second later on the second volume, so only the date differs.
    fs::last_write_time(*mSecond / "changed/dates.txt",
                        fs::last_write_time(*mFirst / "changed/dates.txt") + std::chrono::seconds(1));
    WriteBoth("changed/owner.txt", "owner");
    ASSERT_EQ(chown((*mSecond / "changed/owner.txt").c_str(), 1234, 1234), 0);
    WriteBoth("changed/mode.txt", "mode");
    // Only the mode differs. The expected rows below show it under kFileOwnerDiffers.
    fs::permissions(*mSecond / "changed/mode.txt", fs::perms::owner_all);
    fs::create_directories(*mFirst / "owned folder");
    fs::create_directories(*mSecond / "owned folder");
    // Only the folder's owner differs, with uid 1234 and gid 0.
    ASSERT_EQ(chown((*mSecond / "owned folder").c_str(), 1234, 0), 0);
    Write(*mFirst / "only first/inside.txt", "1");
    Write(*mSecond / "only second/deeper/g.txt", "2");
    // Two names that are a file on one side and a folder on the other, one each way round.
    Write(*mFirst / "file then folder", "f");
    Write(*mSecond / "file then folder/inner.txt", "i");
    Write(*mFirst / "folder then file/kid.txt", "k");
    Write(*mSecond / "folder then file", "f");

    Open();
    // The progress pane shows while the comparison runs; once it ends it is hidden and the counts
    // pane shows.
    EXPECT_TRUE(mWindow->FindPaneByID(CCompareWindow::kProgress)->IsVisible());
    RunToEnd();
    EXPECT_FALSE(mWindow->FindPaneByID(CCompareWindow::kProgress)->IsVisible());
    EXPECT_TRUE(mWindow->FindPaneByID(CCompareWindow::kCounts)->IsVisible());
    EXPECT_EQ(PaneText(CCompareWindow::kFirstName), "CmpA" + std::to_string(getpid()));

    // Every box is ticked: every kind shows; the folder whose content is identical does not.
    const std::vector<std::pair<std::string, int>> expected = {
        {"changed", 0}, {"file then folder", kFileAndFolder}, {"folder then file", kFileAndFolder},
        {"only first", kOnlyOnFirst}, {"only second", kOnlyOnSecond}, {"owned folder", kFolderOwnerDiffers}};
    // "changed" carries no bits of its own but is listed because items below it differ. Rows are
    // in name order.
    EXPECT_EQ(Rows(), expected);
    LOutlineItem* changed = Row("changed");
    ASSERT_NE(changed, nullptr);
    changed->Expand();
    EXPECT_EQ(Rows(changed), (std::vector<std::pair<std::string, int>>{{"dates.txt", kDateDiffers},
                                                                        {"mode.txt", kFileOwnerDiffers},
                                                                        {"owner.txt", kFileOwnerDiffers},
                                                                        {"sizes.txt", kSizeDiffers}}));
    EXPECT_EQ(PaneText(CCompareWindow::kCounts), "13");

    // A file on the first volume and a folder on the second: no rows beneath; the other
    // way round, the first volume's folder content.
    LOutlineItem* fileThenFolder = Row("file then folder");
    // The row can be expanded even though the second side's folder yields nothing beneath it.
    ASSERT_TRUE(fileThenFolder->CanExpand());
    fileThenFolder->Expand();
    EXPECT_TRUE(fileThenFolder->GetSubItems().empty());
    LOutlineItem* folderThenFile = Row("folder then file");
    folderThenFile->Expand();
    EXPECT_EQ(Rows(folderThenFile), (std::vector<std::pair<std::string, int>>{{"kid.txt", kOnlyOnFirst}}));
    LOutlineItem* onlySecond = Row("only second");
    onlySecond->Expand();
    Row("deeper", onlySecond)->Expand();
    EXPECT_EQ(Rows(Row("deeper", onlySecond)),
              (std::vector<std::pair<std::string, int>>{{"g.txt", kOnlyOnSecond}}));

    // Selecting a row tells what each side holds, and counts what is shown beneath it.
    List().SelectItem(Row("owner.txt", changed));
    // "owner" is five bytes long, so the first side's info begins with its size, "5 - ".
    EXPECT_EQ(PaneText(CCompareWindow::kFirstInfo).substr(0, 4), "5 - ");
    // The test runs as root, so the file written on the first volume is owned by root(0), user and
    // group.
    EXPECT_NE(PaneText(CCompareWindow::kFirstInfo).find("root(0) root(0) -rw-r--r--"), std::string::npos)
        << PaneText(CCompareWindow::kFirstInfo);
    // Only the uid in parentheses is checked, since uid 1234 need not have a user name.
    EXPECT_NE(PaneText(CCompareWindow::kSecondInfo).find("(1234) "), std::string::npos)
        << PaneText(CCompareWindow::kSecondInfo);
    List().SelectItem(changed);
    EXPECT_EQ(PaneText(CCompareWindow::kFirstInfo).substr(0, 10), "root(0) ro");
    EXPECT_EQ(PaneText(CCompareWindow::kCounts), "4 / 13");
    List().UnselectAllCells();
    // With nothing selected the info pane is empty and the counts go back to the plain total.
    EXPECT_EQ(PaneText(CCompareWindow::kFirstInfo), "");
    EXPECT_EQ(PaneText(CCompareWindow::kCounts), "13");

    // Shown and made active so the grab looks like a live window. The image is kept for people to
    // look at, and nothing is asserted on it.
    mWindow->Show();
    QApplication::setActiveWindow(mWindow->GetWidget());
    List().SelectItem(Row("owner.txt", changed));
    SaveForInspection(mWindow->GetWidget()->grab().toImage(), "compare-window");
}

TEST_F(CCompareWindowTest, OwnersAndModesShowOnlyWithTheirBoxes)
{
    WriteBoth("files/owner.txt", "owner");
    ASSERT_EQ(chown((*mSecond / "files/owner.txt").c_str(), 1234, 1234), 0);
    WriteBoth("files/setuid", "program");
    fs::permissions(*mFirst / "files/setuid", fs::perms::owner_all);
    // The two copies differ only in the set-uid bit.
    fs::permissions(*mSecond / "files/setuid", fs::perms::owner_all | fs::perms::set_uid);
    fs::create_directories(*mFirst / "folder");
    fs::create_directories(*mSecond / "folder");
    // The folders differ only in mode.
    fs::permissions(*mSecond / "folder", fs::perms::owner_all);
    // A file only on the second volume, which shows whichever owner boxes are ticked.
    Write(*mSecond / "new.txt", "new");
    Open();
    RunToEnd();

    struct Case {
        bool fileOwners;
        bool folderOwners;
        std::vector<std::string> shown;
    };
    // Sizes and dates stay ticked. "files" shows only with the file owners box and "folder" only
    // with the folder owners box, because owners and modes are their only differences.
    for (const Case& c : {Case{false, false, {"new.txt"}}, Case{true, false, {"files", "new.txt"}},
                          Case{false, true, {"folder", "new.txt"}}, Case{true, true, {"files", "folder", "new.txt"}}}) {
        // SetBoxes ends with an Idle, which gives the window its turn to rebuild the rows.
        SetBoxes(true, true, c.fileOwners, c.folderOwners);
        std::vector<std::string> shown;
        for (const auto& [name, bits] : Rows())
            shown.push_back(name);
        EXPECT_EQ(shown, c.shown) << "file owners " << c.fileOwners << ", folder owners " << c.folderOwners;
    }
    Row("files")->Expand();
    EXPECT_EQ(Rows(Row("files")), (std::vector<std::pair<std::string, int>>{{"owner.txt", kFileOwnerDiffers},
                                                                             {"setuid", kFileOwnerDiffers}}));
    List().SelectItem(Row("setuid", Row("files")));
    // The set-uid bit appears in the second side's mode text.
    EXPECT_NE(PaneText(CCompareWindow::kSecondInfo).find("urws------"), std::string::npos)
        << PaneText(CCompareWindow::kSecondInfo);
}

TEST_F(CCompareWindowTest, IdenticalVolumesAndAVolumeWithItselfShowNothing)
{
    WriteBoth("a/b/c.txt", "same");
    WriteBoth("d.txt", "same");
    // The second pass compares the first volume with itself. The window is deleted and nulled each
    // pass, so TearDown does not delete it again.
    for (const bool itself : {false, true}) {
        const SInt16 first = filestest::VolumeOf(*mFirst);
        Open(first, itself ? first : filestest::VolumeOf(*mSecond));
        RunToEnd();
        EXPECT_TRUE(List().GetFirstLevelItems().empty()) << "itself " << itself;
        EXPECT_EQ(PaneText(CCompareWindow::kCounts), "0") << "itself " << itself;
        delete mWindow;
        mWindow = nullptr;
    }
}

TEST_F(CCompareWindowTest, ANestingDeeperThanTheListGoesEndsInARowNotCompared)
{
    fs::path deep = *mFirst / "deep";
    // The folder chain goes five levels past kDeepestCompareLevel.
    for (long level = 0; level < kDeepestCompareLevel + 5; ++level)
        deep /= "n";
    Write(deep / "bottom.txt", "x");
    Open();
    RunToEnd();
    LOutlineItem* row = Row("deep");
    // "deep" sits at level 0, so each of the kDeepestCompareLevel passes moves one level down,
    // ending on the row at that deepest level.
    for (long level = 1; level <= kDeepestCompareLevel; ++level) {
        ASSERT_NE(row, nullptr) << "level " << level;
        row->Expand();
        ASSERT_EQ(row->GetSubItems().size(), 1u) << "level " << level;
        row = row->GetSubItems()[0].get();
    }
    const CompareStruct last = List().GetList().GetItem(static_cast<CCompareFileItem*>(row)->GetIndex());
    EXPECT_EQ(last.level, kDeepestCompareLevel);
    // The last row is both only on the first volume and not compared.
    EXPECT_EQ(last.differences, kOnlyOnFirst | kNotCompared);
    row->Expand();
    EXPECT_TRUE(row->GetSubItems().empty()) << "a folder beyond the list's levels was walked";
    List().SelectItem(row);
    // rfind with position 0 checks that the text starts with "Not compared".
    EXPECT_EQ(PaneText(CCompareWindow::kFirstInfo).rfind("Not compared", 0), 0u) << PaneText(CCompareWindow::kFirstInfo);
}

// The list of window 231 that runs the test's hook once, at the walk's first record.
class HookedList : public CListCompare {
public:
    using CListCompare::CListCompare;
    // The base adds the record first, so it is already in the list when the hook runs.
    void AddItem(const CompareStruct& record) override
    {
        CListCompare::AddItem(record);
        if (sHook)
            std::exchange(sHook, nullptr)();
    }
    // Shared by every HookedList; each test that sets it sets it back to nullptr.
    static inline std::function<void()> sHook;
};

TEST_F(CCompareWindowTest, AVolumeUnmountedDuringTheComparisonEndsItWithWhatWasFound)
{
    // The contents differ in length, so each of a to d differs between the volumes.
    for (const char* name : {"a", "b", "c", "d"}) {
        Write(*mFirst / name / "f.txt", "first");
        Write(*mSecond / name / "f.txt", "second side");
    }
    URegistrar::RegisterClass<HookedList>(MakeOSType("LCmp"));
    // MNT_DETACH takes the volume away at once, even while the walk holds files on it open. The
    // hook runs when the first record is added.
    HookedList::sHook = [this] { EXPECT_EQ(umount2(mSecond->MountPoint().c_str(), MNT_DETACH), 0); };
    Open();
    RunToEnd();
    HookedList::sHook = nullptr;
    const std::string counts = PaneText(CCompareWindow::kCounts);
    EXPECT_NE(counts.find("ended early"), std::string::npos) << counts;
    ASSERT_GT(List().GetList().GetCount(), 0);
    for (long index = 1; index <= List().GetList().GetCount(); ++index) {
        const std::string name = UTF8FromMacRoman(Str255View(List().GetList().GetItem(index).name));
        // Only names that sort before "b" may appear, so nothing under b, c or d was recorded
        // after the unmount.
        EXPECT_LT(name, "b") << name << " was reported after the volume went";
    }
}

TEST_F(CCompareWindowTest, ClosingTheWindowStopsTheComparison)
{
    for (const char* name : {"a", "b", "c"})
        Write(*mFirst / name / "f.txt", "first");
    URegistrar::RegisterClass<HookedList>(MakeOSType("LCmp"));
    for (const bool started : {false, true}) {
        // Started: the walk hands control back after its first record, and the window goes then.
        HookedList::sHook = [this] { SetTickCountForTesting(mTicks += 100); };
        // The thread count before the window opens; once the comparison has ended, the count must
        // come back to this.
        const std::size_t threads = LThread::CountThreads();
        Open();
        // When not started, the window goes before any idle call, so the comparison never got a
        // turn with it.
        if (started) {
            Idle();
            ASSERT_TRUE(mWindow->IsComparing());
            ASSERT_GT(List().GetList().GetCount(), 0);
        }
        delete mWindow;
        mWindow = nullptr;
        // The thread's next turns end it without touching the window's list.
        for (int pass = 0; pass < 10; ++pass)
            LThread::Yield();
        EXPECT_EQ(LThread::CountThreads(), threads) << "the comparison did not end; started " << started;
    }
    HookedList::sHook = nullptr;
}

TEST_F(CCompareWindowTest, ADoubleClickShowsTheItemInTheFileManager)
{
    Write(*mFirst / "only first.txt", "1");
    testsupport::TempFolder bin;
    bin.WriteFile("dbus-send", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (bin / "dbus-send.log").string() + "\"\n", 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin.Path().string() + ":" + path).c_str(), 1);
    Open();
    RunToEnd();
    mWindow->Show();
    LOutlineItem* row = Row("only first.txt");
    ASSERT_NE(row, nullptr);
    DoubleClick(row);
    // WaitUntil polls, since the script runs in another process.
    const bool revealed = testsupport::WaitUntil([&] {
        return testsupport::ReadFile(bin / "dbus-send.log").find("file://" + (*mFirst / "only%20first.txt").string()) !=
               std::string::npos;
    });
    // PATH is put back before the expectations are checked.
    setenv("PATH", path.c_str(), 1);
    EXPECT_TRUE(revealed) << testsupport::ReadFile(bin / "dbus-send.log");
    EXPECT_TRUE(row->IsSelected());
}

} // namespace
