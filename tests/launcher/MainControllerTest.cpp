/*
 * Tests the launcher's main window through MainController. The controller is built over a
 * temporary Applications folder (passed with a trailing slash) and a folder of desktop entries.
 * Helpers find widgets by object name and read the outline's model, in which every row's text
 * starts with a space. The tests cover listing, fresh listing on expand, the launch button's text
 * and state, highlighting of running applications, launching, how rows look, the confirmation
 * sheets and the startup disk sheet. Sheet tests drive a real event loop through RunSteps so each
 * sheet is inspected while it is open.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <functional>

#include "launcher/MainController.h"
#include "launcher/RunningApplications.h"
#include "tests/launcher/LauncherTestSupport.h"

namespace {

using namespace launchertest;

class MainControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(mApplications / "Applications");
        fs::create_directories(mApplications / "desktop");
    }

    fs::path Applications() const { return mApplications / "Applications"; }
    fs::path DesktopEntries() const { return mApplications / "desktop"; }

    // The controller is made on first use rather than in SetUp, so each test can fill the folders
    // before the window lists them. The window is shown so that visibility checks and grabs work.
    MainController& Controller()
    {
        if (!mController) {
            mController = std::make_unique<MainController>(QString::fromStdString(Applications().string() + "/"),
                                                           QString::fromStdString(DesktopEntries().string()));
            mController->MainWindow()->show();
        }
        return *mController;
    }
    QTreeView* Outline() { return Controller().MainWindow()->findChild<QTreeView*>("applicationsList"); }
    QPushButton* Button(const char* name) { return Controller().MainWindow()->findChild<QPushButton*>(name); }
    QAbstractItemModel* Model() { return Outline()->model(); }

    // Collects the column 0 text of each child of parent; the default parent is the top level.
    QStringList Rows(const QModelIndex& parent = {})
    {
        QStringList rows;
        for (int row = 0; row < Model()->rowCount(parent); ++row)
            rows.append(Model()->index(row, 0, parent).data().toString());
        return rows;
    }
    // Returns the first child of parent whose text matches exactly, leading space included. When
    // none matches it returns an invalid index, which as a parent in Rows means the top level.
    QModelIndex Row(const QString& shown, const QModelIndex& parent = {})
    {
        for (int row = 0; row < Model()->rowCount(parent); ++row) {
            if (Model()->index(row, 0, parent).data().toString() == shown)
                return Model()->index(row, 0, parent);
        }
        return {};
    }
    // ClearAndSelect together with Rows replaces the selection with the whole row.
    void Select(const QModelIndex& index)
    {
        Outline()->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Found by object name on the main window; null while no sheet exists.
    QMessageBox* Sheet() { return Controller().MainWindow()->findChild<QMessageBox*>("alertSheet"); }

    testsupport::TempFolder mApplications;
    std::unique_ptr<MainController> mController;
};

// Worked case: the top level shows Editor and Utilities but not Documents, which holds only a text
// file, and Desktop Applications comes last. Packages appear by their CFBundleName, such as "Disk
// Check", and folders by their name. The order of the first two is not fixed, so they are sorted
// before the compare.
TEST_F(MainControllerTest, ListsTheApplicationsFolderThenTheDesktopsApplications)
{
    MakePackage(Applications(), "Editor.app", "Editor");
    MakePackage(Applications() / "Utilities/Disk", "Check.app", "Disk Check");
    WriteFile(Applications() / "Documents/readme.txt", "text");
    WriteFile(DesktopEntries() / "term.desktop", "[Desktop Entry]\nType=Application\nName=Terminal\nExec=true\n");

    QStringList top = Rows();
    ASSERT_EQ(top.size(), 3);
    EXPECT_EQ(top.last(), " Desktop Applications");
    top.removeLast();
    top.sort();
    EXPECT_EQ(top, (QStringList{" Editor", " Utilities"}));
    // A folder's children are read after expanding it, because that is when they are listed.
    Outline()->expand(Row(" Desktop Applications"));
    EXPECT_EQ(Rows(Row(" Desktop Applications")), QStringList{" Terminal"});
    const QModelIndex utilities = Row(" Utilities");
    Outline()->expand(utilities);
    Outline()->expand(Row(" Disk", utilities));
    EXPECT_EQ(Rows(Row(" Disk", utilities)), QStringList{" Disk Check"});
    SaveForInspection(Controller().MainWindow()->grab().toImage(), "launcher-outline");
}

// An empty desktop entries folder adds no Desktop Applications row.
TEST_F(MainControllerTest, WithoutDesktopEntriesNoDesktopFolderIsShown)
{
    MakePackage(Applications(), "Editor.app", "Editor");
    EXPECT_EQ(Rows(), QStringList{" Editor"});
}

// Go is added after Games was first expanded. Collapsing and expanding again must show it, so a
// listing is not kept between openings.
TEST_F(MainControllerTest, AFolderIsListedAfreshEachTimeItOpens)
{
    MakePackage(Applications() / "Games", "Chess.app", "Chess");
    QModelIndex games = Row(" Games");
    Outline()->expand(games);
    EXPECT_EQ(Rows(games), QStringList{" Chess"});

    MakePackage(Applications() / "Games", "Go.app", "Go");
    Outline()->collapse(games);
    Outline()->expand(games);
    QStringList rows = Rows(games);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{" Chess", " Go"}));
}

// The button is enabled only for a launchable row; a folder row or an empty selection leaves it
// disabled.
TEST_F(MainControllerTest, TheLaunchButtonFollowsTheSelection)
{
    MakePackage(Applications(), "Editor.app", "Editor");
    MakePackage(Applications() / "Games", "Chess.app", "Chess");
    QPushButton* launch = Button("launchButton");
    EXPECT_FALSE(launch->isEnabled());
    EXPECT_EQ(launch->text(), "Launch");

    Select(Row(" Editor"));
    EXPECT_TRUE(launch->isEnabled());
    Select(Row(" Games"));
    EXPECT_FALSE(launch->isEnabled());
    Outline()->selectionModel()->clearSelection();
    EXPECT_FALSE(launch->isEnabled());
}

// Both packages copy /bin/sleep, but only Sleeper is started, from its path inside the package, so
// the launcher can tie the running process to that package.
TEST_F(MainControllerTest, ARunningApplicationIsShownAndItsRowStandsOut)
{
    const fs::path package = MakePackage(Applications(), "Sleeper.app", "Sleeper", "/bin/sleep");
    MakePackage(Applications(), "Idle.app", "Idle", "/bin/sleep");
    QProcess sleeper;
    sleeper.start(QString::fromStdString((package / "Contents/MacOS/Sleeper").string()), {"60"});
    ASSERT_TRUE(sleeper.waitForStarted());

    Select(Row(" Sleeper"));
    EXPECT_EQ(Button("launchButton")->text(), "Show");
    EXPECT_TRUE(Button("launchButton")->isEnabled());
    // A running row has white text and some background set, while an idle row has no background.
    EXPECT_EQ(Row(" Sleeper").data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));
    EXPECT_TRUE(Row(" Sleeper").data(Qt::BackgroundRole).isValid());

    Select(Row(" Idle"));
    SaveForInspection(Controller().MainWindow()->grab().toImage(), "launcher-running");
    EXPECT_EQ(Button("launchButton")->text(), "Launch");
    EXPECT_FALSE(Row(" Idle").data(Qt::BackgroundRole).isValid());

    // Show brings it forward: no second copy is started.
    Select(Row(" Sleeper"));
    // Clicking Show must not start another copy: RunningApplications still counts one process for
    // the package path. The process is then killed and waited for so it does not outlive the test.
    Button("launchButton")->click();
    RunningApplications running;
    running.Refresh();
    EXPECT_EQ(running.Processes(QString::fromStdString(package.string())).size(), 1);
    sleeper.kill();
    sleeper.waitForFinished();
}

// Launches a package, a plain executable in Applications and a desktop entry, each of which writes
// its own marker file. WaitUntil polls because launching does not wait for the program.
TEST_F(MainControllerTest, LaunchingStartsTheApplicationAndClearsTheSelection)
{
    const fs::path marker = mApplications / "launched";
    MakePackage(Applications(), "Writer.app", "Writer", "#!/bin/sh\necho package > '" + marker.string() + "'\n");
    WriteFile(DesktopEntries() / "touch.desktop", "[Desktop Entry]\nType=Application\nName=Toucher\nExec=/bin/sh -c "
                                                  "\"echo entry > '" + (mApplications / "entry").string() + "'\"\n");
    WriteFile(Applications() / "rescue", "#!/bin/sh\necho file > '" + (mApplications / "file").string() + "'\n", 0755);

    Select(Row(" Writer"));
    Button("launchButton")->click();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(marker) == "package\n"; }));
    // A launch clears the selection, which in turn disables the button.
    EXPECT_FALSE(Outline()->selectionModel()->hasSelection());
    EXPECT_FALSE(Button("launchButton")->isEnabled());

    Select(Row(" rescue"));
    Button("launchButton")->click();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(mApplications / "file") == "file\n"; }));

    const QModelIndex desktop = Row(" Desktop Applications");
    Outline()->expand(desktop);
    const QModelIndex toucher = Row(" Toucher", desktop);
    Select(toucher);
    // The view's doubleClicked signal is emitted directly, as a double click would, and that must
    // launch the entry too.
    emit Outline()->doubleClicked(toucher);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::ReadFile(mApplications / "entry") == "entry\n"; }));
}

// Info.plist is rewritten to name "editor" as the icon file, so the red PNG in Resources becomes
// the row's icon; the centre pixel of a 16-pixel pixmap must be red. A plain executable still gets
// a non-null icon. The font has about 0.3 letter spacing, and the icon height is one less than the
// row's size hint.
TEST_F(MainControllerTest, RowsShowTheirNameAfterASpaceWithTheirIcon)
{
    const fs::path package = MakePackage(Applications(), "Editor.app", "Editor");
    WriteFile(package / "Contents/Info.plist", "<plist><dict><key>CFBundleName</key><string>Editor</string>"
                                               "<key>CFBundleIconFile</key><string>editor</string></dict></plist>");
    QImage red(32, 32, QImage::Format_RGB32);
    red.fill(Qt::red);
    fs::create_directories(package / "Contents/Resources");
    ASSERT_TRUE(red.save(QString::fromStdString((package / "Contents/Resources/editor.png").string())));
    WriteFile(Applications() / "tool", "#!/bin/sh\n", 0755);

    const QModelIndex editor = Row(" Editor");
    const QIcon icon = editor.data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.pixmap(16).toImage().pixelColor(8, 8), QColor(Qt::red));
    EXPECT_FALSE(Row(" tool").data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_NEAR(editor.data(Qt::FontRole).value<QFont>().letterSpacing(), 0.3, 0.01);
    EXPECT_EQ(Outline()->iconSize().height(), editor.data(Qt::SizeHintRole).toSize().height() - 1);
}

// Runs the event loop: `steps` one after the other, then the loop ends with 7 unless
// the launcher ended it first.
int RunSteps(const std::vector<std::function<void()>>& steps)
{
    // Zero-delay timers fire in the order they were queued, so the steps run in list order and the
    // exit(7) queued after them runs last.
    for (const auto& step : steps)
        QTimer::singleShot(0, step);
    QTimer::singleShot(0, [] { QCoreApplication::exit(7); });
    return QCoreApplication::exec();
}

// `ask` opens the sheet, `confirm` is the default button's text, and `message` is the informative
// text.
struct SheetCase {
    const char* what;
    std::function<void(MainController&)> ask;
    const char* confirm;
    const char* message;
};

class MainControllerSheets : public MainControllerTest, public ::testing::WithParamInterface<SheetCase> {};

// The first step opens the sheet, and a later loop turn inspects it and cancels it through its
// escape button. A failing ASSERT inside a step returns only from that lambda, so the exit step
// still runs. The button texts are sorted because their order is not fixed.
TEST_P(MainControllerSheets, CancellingTheSheetLeavesTheLauncherRunning)
{
    const SheetCase& sheetCase = GetParam();
    QString title, informative;
    QStringList buttons;
    const int ended = RunSteps({
        [&] { sheetCase.ask(Controller()); },
        [&] {
            QMessageBox* sheet = Sheet();
            ASSERT_NE(sheet, nullptr);
            ASSERT_TRUE(sheet->isVisible());
            EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
            title = sheet->text();
            informative = sheet->informativeText();
            for (QAbstractButton* button : sheet->buttons())
                buttons.append(button->text());
            EXPECT_EQ(sheet->defaultButton()->text(), sheetCase.confirm);
            SaveForInspection(Controller().MainWindow()->grab().toImage(),
                              std::string("sheet-window-") + sheetCase.what);
            SaveForInspection(sheet->grab().toImage(), std::string("sheet-") + sheetCase.what);
            sheet->escapeButton()->click();
        },
    });
    EXPECT_EQ(ended, 7) << sheetCase.what;
    EXPECT_TRUE(Controller().MainWindow()->isVisible()) << sheetCase.what;
    EXPECT_EQ(title, "Warning !");
    EXPECT_EQ(informative, sheetCase.message);
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{"Cancel", sheetCase.confirm}));
}

// Quitting, closing the window and the Quit shortcut all give the restart sheet, because leaving
// the launcher restarts the machine.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainControllerSheets,
    ::testing::Values(
        SheetCase{"restart",
                  [](MainController& c) { c.MainWindow()->findChild<QPushButton*>("restartButton")->click(); },
                  "Restart", "Your machine will restart, you can hold the option key to choose the startup disk."},
        SheetCase{"shutdown",
                  [](MainController& c) { c.MainWindow()->findChild<QPushButton*>("shutdownButton")->click(); },
                  "Shutdown", "Are you sure you want to shutdown the computer?"},
        SheetCase{"quit", [](MainController&) { QCoreApplication::quit(); }, "Restart",
                  "If you quit ZVLauncher, your machine will restart."},
        SheetCase{"close", [](MainController& c) { c.MainWindow()->close(); }, "Restart",
                  "If you quit ZVLauncher, your machine will restart."},
        SheetCase{"quit-shortcut",
                  [](MainController& c) {
                      // Triggers every action bound to the standard Quit key sequence.
                      for (QAction* action : c.MainWindow()->findChildren<QAction*>()) {
                          if (action->shortcut() == QKeySequence::Quit)
                              action->trigger();
                      }
                  },
                  "Restart", "If you quit ZVLauncher, your machine will restart."}),
    [](const auto& info) {
        // Parameter names may hold only letters, digits and underscores, so hyphens are removed:
        // quit-shortcut becomes quitshortcut.
        std::string name = info.param.what;
        std::erase(name, '-');
        return name;
    });

// The controller is made before the loop runs. Two quits are queued before the check, and only one
// QMessageBox may exist afterwards.
TEST_F(MainControllerTest, AQuitWhileTheSheetIsUpAsksOnce)
{
    int sheets = 0;
    Controller();
    const int ended = RunSteps({
        [&] { QCoreApplication::quit(); },
        [&] { QCoreApplication::quit(); },
        [&] {
            sheets = int(Controller().MainWindow()->findChildren<QMessageBox*>().size());
            ASSERT_NE(Sheet(), nullptr);
            Sheet()->escapeButton()->click();
        },
    });
    EXPECT_EQ(ended, 7);
    EXPECT_EQ(sheets, 1);
}

TEST_F(MainControllerTest, TheStartupDiskSheetOpensAndClosesAgain)
{
    Button("startupDiskButton")->click();
    QDialog* chooser = Controller().MainWindow()->findChild<QDialog*>("StartupDisk");
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->isVisible());
    EXPECT_EQ(chooser->windowModality(), Qt::WindowModal);
    chooser->findChild<QPushButton*>("CancelButton")->click();
    // Cancel only schedules the chooser's deletion; sending the posted DeferredDelete events runs
    // it, so the lookup finds nothing. A second click must make a new chooser.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Controller().MainWindow()->findChild<QDialog*>("StartupDisk"), nullptr);

    Button("startupDiskButton")->click();
    EXPECT_NE(Controller().MainWindow()->findChild<QDialog*>("StartupDisk"), nullptr);
}

} // namespace
