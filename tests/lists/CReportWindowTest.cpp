// The report window on the package's description: the summary, the failures nested in
// their folders on a real volume, the reveal of a double-clicked item, and the report
// files the application is handed, good or not.

#include <unistd.h>

#include <QAbstractButton>
#include <QMouseEvent>
#include <QTimer>

#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "app/CApp.h"
#include "engine/UReportFile.h"
#include "framework/LDialogBox.h"
#include "framework/LStdButton.h"
#include "framework/QuickDraw.h"
#include "framework/UDesktop.h"
#include "lists/CListReport.h"
#include "lists/CReportFileItem.h"
#include "lists/CReportWindow.h"
#include "platform/Files.h"
#include "tests/lists/ListsTestSupport.h"
#include "tests/support/LoopVolume.h"
#include "tests/support/TestSupport.h"
#include "toolkit/CListStructs.h"

namespace {

using namespace liststest;
namespace fs = std::filesystem;

// One log line as the tests describe it. Here folders carry error 0 and failing items carry a
// nonzero error number, which selects their message.
struct Entry {
    const char* name;
    int level;
    bool folder;
    int error;
};

// Builds a log with UReportFile's own entry builder, one entry per Entry in order. Each entry is
// added with its own length, since entries differ in size with their names.
std::unique_ptr<CListStructs> MakeLog(std::initializer_list<Entry> entries)
{
    std::unique_ptr<CListStructs> log(UReportFile::NewLog());
    for (const Entry& e : entries) {
        Str255 name;
        PString(e.name, name);
        const LogEntryStruct entry = UReportFile::MakeLogEntry(name, e.level, e.folder, SInt16(e.error));
        log->AddStructToList(&entry, entry.length);
    }
    return log;
}

// The fixed counts are what TheSummaryTellsHowTheRunEnded reads back: 1,200 new, 34 replaced, 2
// deleted, 1,234 files and 5 × 1024 KB, shown as 5.00 MB. Volume 0 is passed where no item has to
// be found on disk.
ReportHeaderStruct MakeHeader(short volume, UInt32 errors)
{
    ReportHeaderStruct header;
    header.vRefNum = volume;
    header.startDate = 3'900'000'000u;
    header.filesHandled = 1234;
    header.kilobytesHandled = 5 * 1024;
    header.newFiles = 1200;
    header.replacedFiles = 34;
    header.deletedFiles = 2;
    header.errors = errors;
    header.finished = 1;
    const std::string title = "Clone of Source";
    // Stored as a Pascal string: the length byte first, then the characters.
    header.title[0] = UInt8(title.size());
    std::copy(title.begin(), title.end(), header.title + 1);
    return header;
}

short VolumeOf(const fs::path& path)
{
    FSRef ref{};
    // The failure is recorded without stopping the test. The zeroed ref then gives volume 0.
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr) << path;
    return ref.vRefNum;
}

// Every open window with the report window's pane ID, including those opened through the viewer or
// as documents, which the tests do not hold themselves.
std::vector<LWindow*> ReportWindows()
{
    std::vector<LWindow*> windows;
    for (LWindow* window : UDesktop::GetWindowList()) {
        if (window->GetPaneID() == CReportWindow::kWindowID)
            windows.push_back(window);
    }
    return windows;
}

class CReportWindowTest : public ListWindowTest {
protected:
    void TearDown() override
    {
        // Deletes every report window still open, whoever opened it, before the base fixture tears
        // down.
        for (LWindow* window : ReportWindows())
            delete window;
        ListWindowTest::TearDown();
    }

    CReportWindow* Open(const ReportHeaderStruct& header, CListStructs& log)
    {
        auto* window = dynamic_cast<CReportWindow*>(LWindow::CreateWindow(CReportWindow::kWindowID, nullptr));
        EXPECT_NE(window, nullptr);
        // SetReportData may trim the log passed by reference; the first test checks the log's own
        // count afterwards.
        window->SetReportData(header, log);
        // Settling the layouts first gives the window's height and the cell frames their final
        // values before the tests measure them.
        SettleLayouts();
        return window;
    }

    static LOutlineItem* Row(const std::vector<std::unique_ptr<LOutlineItem>>& rows, const std::string& name)
    {
        for (const auto& row : rows) {
            // Matches only the given rows, by the text of column 1.
            if (CellText(row.get(), 1) == name)
                return row.get();
        }
        return nullptr;
    }

    static void Save(CReportWindow* window, const std::string& name)
    {
        SaveForInspection(window->GetWidget()->grab().toImage(), name);
    }
};

TEST_F(CReportWindowTest, FailuresThreeLevelsDeepOpenInTheirFolders)
{
    // The pid in the name keeps concurrent runs from sharing a volume. letter.txt and .hidden are
    // created for real, while gone.txt never is, so only gone.txt is missing from disk.
    testsupport::LoopVolume volume("VarnoReport" + std::to_string(getpid()));
    fs::create_directories(volume / "Users/alice/Documents");
    std::ofstream(volume / "Users/alice/Documents/letter.txt") << "text";
    std::ofstream(volume / "Users/alice/.hidden") << "text";
    std::unique_ptr<CListStructs> log = MakeLog({
        {"Users", 0, true, 0},
        {"alice", 1, true, 0},
        {"Documents", 2, true, 0},
        {"letter.txt", 3, false, 5},
        {"gone.txt", 3, false, 2},
        {".hidden", 2, false, 4},
        {"Library", 0, true, 0}, // entered after the last failure
        {"Caches", 1, true, 0},
    });
    // The header reports 3 errors, one for each failing entry in the log.
    CReportWindow* window = Open(MakeHeader(VolumeOf(volume.MountPoint()), 3), *log);
    CListReport* list = window->GetList();
    // Worked: eight entries go in, and the two folders that follow the last failing item,
    // "Library" and "Caches", are dropped, leaving six.
    EXPECT_EQ(log->GetCount(), 6) << "the folders after the last failure are dropped";
    EXPECT_EQ(list->GetEntries().GetCount(), 6);

    // Dropping "Library" leaves "Users" as the only first-level row.
    ASSERT_EQ(list->GetFirstLevelItems().size(), 1u);
    LOutlineItem* users = list->GetFirstLevelItems()[0].get();
    EXPECT_EQ(CellText(users, 1), "Users");
    // A folder that did not fail has no text in the error column.
    EXPECT_EQ(CellText(users, 2), "");
    ASSERT_TRUE(users->CanExpand());
    users->Expand();
    LOutlineItem* alice = Row(users->GetSubItems(), "alice");
    ASSERT_NE(alice, nullptr);
    alice->Expand();
    ASSERT_EQ(alice->GetSubItems().size(), 2u);
    LOutlineItem* documents = Row(alice->GetSubItems(), "Documents");
    LOutlineItem* hidden = Row(alice->GetSubItems(), ".hidden");
    ASSERT_NE(documents, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->CanExpand());
    documents->Expand();
    ASSERT_EQ(documents->GetSubItems().size(), 2u);
    LOutlineItem* letter = Row(documents->GetSubItems(), "letter.txt");
    LOutlineItem* gone = Row(documents->GetSubItems(), "gone.txt");
    ASSERT_NE(letter, nullptr);
    ASSERT_NE(gone, nullptr);

    // The error column shows string n of the error list for error n: 5 for letter.txt and 4 for
    // .hidden.
    Str255 expected;
    GetIndString(expected, CListReport::kErrorStrings, 5);
    EXPECT_EQ(CellText(letter, 2), Text(expected));
    GetIndString(expected, CListReport::kErrorStrings, 4);
    EXPECT_EQ(CellText(hidden, 2), Text(expected));

    SOutlineDrawContentsExtra record;
    EXPECT_TRUE(ContentsOf(letter, 1, record)->contents.outHasIcon) << "an item that is there shows its icon";
    EXPECT_FALSE(ContentsOf(gone, 1, record)->contents.outHasIcon) << "an item gone keeps its stored name only";
    // The outline style bit is expected on the .hidden row, which the message calls invisible.
    EXPECT_EQ(ContentsOf(hidden, 1, record)->contents.outTextStyle & outline, outline) << "an invisible item";

    // The spec can be filled only for an item that exists on the volume.
    FSSpec item;
    ASSERT_TRUE(list->GetItemSpec(static_cast<CReportFileItem*>(letter)->GetIndex(), &item));
    EXPECT_EQ(Text(item.name), "letter.txt");
    // The previous call filled item, so a vRefNum of 0 here shows the failed lookup wrote over it.
    EXPECT_FALSE(list->GetItemSpec(static_cast<CReportFileItem*>(gone)->GetIndex(), &item));
    EXPECT_EQ(item.vRefNum, 0);

    // 360 is the height with a list; AReportWithoutErrorsShowsOnlyItsSummary expects
    // kSummaryHeight instead.
    EXPECT_EQ(window->GetWidget()->height(), 360) << "a report with errors shows its list";
    Save(window, "report-failures");
}

TEST_F(CReportWindowTest, DoubleClickRevealsTheItemInTheFileManager)
{
    testsupport::LoopVolume volume("VarnoReveal" + std::to_string(getpid()));
    std::ofstream(volume / "broken.txt") << "text";
    testsupport::TempFolder bin;
    bin.WriteFile("dbus-send", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + (bin / "dbus-send.log").string() + "\"\n", 0755);
    // The script's folder is put first so it is found before any real dbus-send. If PATH is unset,
    // /usr/bin:/bin follows it.
    const std::string path = bin.Path().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The old value is saved first and put back at the end of the test.
    setenv("PATH", path.c_str(), 1);

    std::unique_ptr<CListStructs> log = MakeLog({{"broken.txt", 0, false, 3}});
    CReportWindow* window = Open(MakeHeader(VolumeOf(volume.MountPoint()), 1), *log);
    LOutlineItem* row = window->GetList()->GetFirstLevelItems().at(0).get();
    SOutlineDrawContentsExtra record;
    // The click lands in the middle of the name's text rectangle, in the content widget's
    // coordinates.
    const Rect text = ContentsOf(row, 1, record)->contents.prTextRect;
    const QPoint where((text.left + text.right) / 2, (text.top + text.bottom) / 2);
    QWidget* content = window->GetList()->GetContentWidget();
    const QPointF global = content->mapToGlobal(QPointF(where));
    QMouseEvent press(QEvent::MouseButtonPress, where, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, where, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent twice(QEvent::MouseButtonDblClick, where, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Press, release, double-click, release is the sequence of a real double click, so the release
    // event is sent twice.
    for (QMouseEvent* event : {&press, &release, &twice, &release})
        QCoreApplication::sendEvent(content, event);

    const fs::path logFile = bin / "dbus-send.log";
    // Polls, because the script runs as a separate process and its log can appear after the events
    // return.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(logFile).find("broken.txt") != std::string::npos; }))
        << testsupport::ReadFile(logFile);
    EXPECT_NE(testsupport::ReadFile(logFile).find("ShowItems"), std::string::npos);
    setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(CReportWindowTest, TheSummaryTellsHowTheRunEnded)
{
    struct Case {
        const char* name;
        UInt8 finished;
        UInt8 cancelled;
        int stateIndex; // of string list 133; 0: the description's own text
    };
    // The third case shows that a run which did not finish is reported as unfinished even when it
    // is also marked cancelled.
    const Case cases[] = {
        {"finished", 1, 0, 0},
        {"cancelled", 1, 1, 1},
        {"did not finish, though marked cancelled", 0, 1, 2},
    };
    for (const Case& c : cases) {
        ReportHeaderStruct header = MakeHeader(0, 1);
        header.finished = c.finished;
        header.cancelled = c.cancelled;
        std::unique_ptr<CListStructs> log = MakeLog({{"file", 0, false, 1}});
        CReportWindow* window = Open(header, *log);
        Str255 state;
        // Index 0 is also fetched, but that case compares against "Finished." instead.
        GetIndString(state, 133, SInt16(c.stateIndex));
        EXPECT_EQ(PaneText(window, 6), c.stateIndex == 0 ? "Finished." : Text(state)) << c.name;
        // The counts come from MakeHeader with one error; 1,200 shows the thousands separator.
        EXPECT_EQ(PaneText(window, 3), "1,200 new, 34 replaced, 2 deleted, 1 errors") << c.name;
        // Worked: 5 × 1024 KB is 5.00 MB.
        EXPECT_EQ(PaneText(window, 7), "1,234 files, 5.00 MB") << c.name;
        EXPECT_FALSE(PaneText(window, 8).empty()) << c.name;
        Str255 title;
        window->GetDescriptor(title);
        EXPECT_EQ(Text(title), "Clone of Source") << c.name;
        Save(window, std::string("report-") + (c.stateIndex == 0 ? "finished" : c.stateIndex == 1 ? "cancelled" : "unfinished"));
        // Deleted inside the loop, so each case looks only at its own window.
        delete window;
    }
}

TEST_F(CReportWindowTest, AReportWithoutErrorsShowsOnlyItsSummary)
{
    // The log holds only folders and no failure, so the rule that drops trailing folders empties
    // it.
    std::unique_ptr<CListStructs> log = MakeLog({{"Applications", 0, true, 0}, {"Tools", 1, true, 0}});
    CReportWindow* window = Open(MakeHeader(0, 0), *log);
    EXPECT_EQ(window->GetWidget()->height(), CReportWindow::kSummaryHeight);
    EXPECT_EQ(window->GetList()->GetEntries().GetCount(), 0);
    EXPECT_TRUE(window->GetList()->GetFirstLevelItems().empty());
    EXPECT_TRUE(window->IsVisible());
    Save(window, "report-no-errors");
}

TEST_F(CReportWindowTest, ALogEndingWithAFileErrorKeepsEveryEntry)
{
    // The log ends with a failing file, so no folder trails the last failure and all four entries
    // stay. "a" and "c" give the two first-level rows.
    std::unique_ptr<CListStructs> log =
        MakeLog({{"a", 0, true, 0}, {"b", 1, true, 0}, {"c", 0, true, 0}, {"file", 1, false, 6}});
    CReportWindow* window = Open(MakeHeader(0, 1), *log);
    EXPECT_EQ(window->GetList()->GetEntries().GetCount(), 4);
    EXPECT_EQ(window->GetList()->GetFirstLevelItems().size(), 2u);
}

TEST_F(CReportWindowTest, EachReportOpensAWindowOfItsOwnThroughTheViewer)
{
    // The application opens reports through this pointer, and the test requires it to be
    // ShowReport.
    ASSERT_EQ(CApp::sReportViewer, &CReportWindow::ShowReport);
    CApp::sReportViewer(MakeHeader(0, 1), MakeLog({{"one", 0, false, 1}}));
    CApp::sReportViewer(MakeHeader(0, 1), MakeLog({{"two", 0, false, 1}}));
    // Worked: two calls give two windows, so an open report window is never reused.
    SettleLayouts();
    const std::vector<LWindow*> windows = ReportWindows();
    ASSERT_EQ(windows.size(), 2u);
    for (LWindow* window : windows)
        EXPECT_TRUE(window->IsVisible());
}

// Report files handed to the application, as the desktop hands them over.
class ReportDocumentTest : public CReportWindowTest {
protected:
    void SetUp() override
    {
        CReportWindowTest::SetUp();
        // Points the settings at a temporary folder before CApp is built, so the application does
        // not touch the user's configuration.
        setenv("XDG_CONFIG_HOME", mConfig.Path().c_str(), 1);
        mApplication = std::make_unique<CApp>();
        // Registers the list windows' classes once the application exists.
        UListWindows::RegisterClasses();
    }

    void TearDown() override
    {
        // The application goes first, while the variable is still set; then the base teardown
        // deletes any report windows.
        mApplication.reset();
        unsetenv("XDG_CONFIG_HOME");
        CReportWindowTest::TearDown();
    }

    // Opens the file as a document; the text of the alert it brings, if any, answered with OK.
    std::optional<std::string> OpenDocument(const fs::path& path)
    {
        // Stays empty when no alert appears, which is how a good file is told apart from a bad
        // one.
        std::optional<std::string> alert;
        QTimer timer;
        // A timer can fire only while an event loop runs, which here happens inside OpenDocument
        // while its alert waits. The first pass that finds the alert records it and answers it.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            for (LWindow* window : UDesktop::GetWindowList()) {
                auto* dialog = dynamic_cast<LDialogBox*>(window);
                // Skips every window except a visible dialog with that pane ID.
                if (dialog == nullptr || window->GetPaneID() != 24995 || !window->IsVisible())
                    continue;
                alert = PaneText(window, 3);
                SaveForInspection(window->GetWidget()->grab().toImage(), "report-unreadable");
                timer.stop();
                // Clicking the default button closes the alert, which lets OpenDocument return.
                qobject_cast<QAbstractButton*>(dialog->GetDefaultButton()->GetWidget())->click();
                return;
            }
        });
        // Polls every 20 ms. The timer is destroyed when this function returns, which stops it
        // even if no alert came.
        timer.start(20);
        FSRef ref{};
        FSSpec spec{};
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
        // Asks for no catalog fields (0) and only fills the FSSpec that OpenDocument takes.
        EXPECT_EQ(FSGetCatalogInfo(&ref, 0, nullptr, nullptr, &spec, nullptr), noErr);
        mApplication->OpenDocument(&spec);
        return alert;
    }

    testsupport::TempFolder mConfig;
    testsupport::TempFolder mFiles;
    std::unique_ptr<CApp> mApplication;
};

TEST_F(ReportDocumentTest, AFileThatIsNoGoodReportGivesItsReasonAndOpensNothing)
{
    std::unique_ptr<CListStructs> log = MakeLog({{"file", 0, false, 1}});
    const std::vector<UInt8> good = UReportFile::Encode(MakeHeader(0, 1), *log);
    std::vector<UInt8> newer = good;
    // A copy of the good bytes with byte 11 set to 2; this case expects the message about a
    // version the program does not read.
    newer[11] = 2;
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
        const char* reason;
    };
    // The cases are: the first 100 bytes of a good file, the altered copy, 200 'x' bytes, and the
    // good file missing its last 3 bytes, which leaves the header whole and the list short.
    const Case cases[] = {
        {"cut short", std::vector<UInt8>(good.begin(), good.begin() + 100), "ends inside its header"},
        {"newer version", newer, "of a version this program does not read"},
        {"no report", std::vector<UInt8>(200, 'x'), "is not a report file"},
        {"list cut short", std::vector<UInt8>(good.begin(), good.end() - 3), "its list of items cannot be read"},
    };
    for (const Case& c : cases) {
        const fs::path file = mFiles / (std::string(c.name) + ".report");
        // Written in binary, under a name made from the case and the .report extension.
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        const std::optional<std::string> alert = OpenDocument(file);
        ASSERT_TRUE(alert.has_value()) << c.name;
        // Each alert has to name the file as well as give its reason.
        EXPECT_NE(alert->find(file.filename().string()), std::string::npos) << c.name << ": " << *alert;
        EXPECT_NE(alert->find(c.reason), std::string::npos) << c.name << ": " << *alert;
        // A file that fails to read opens no window at all.
        EXPECT_TRUE(ReportWindows().empty()) << c.name;
    }
}

TEST_F(ReportDocumentTest, AGoodReportFileOpensItsWindow)
{
    std::unique_ptr<CListStructs> log = MakeLog({{"file", 0, false, 1}});
    const std::vector<UInt8> bytes = UReportFile::Encode(MakeHeader(0, 1), *log);
    // The name has no .report extension, and the file still opens.
    const fs::path file = mFiles / "Varno Report";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A good file brings no alert.
    EXPECT_FALSE(OpenDocument(file).has_value());
    ASSERT_EQ(ReportWindows().size(), 1u);
    EXPECT_EQ(CellText(dynamic_cast<CReportWindow*>(ReportWindows()[0])->GetList()->GetFirstLevelItems().at(0).get(), 1),
              "file");
}

} // namespace
