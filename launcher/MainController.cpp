/*
 * Builds and runs the launcher's window: a tree of the applications from ApplicationsModel, with
 * buttons and a menu that launch or raise an application, restart, shut down or open the startup
 * disk chooser. A one-second timer keeps a RunningApplications snapshot fresh, so the view can
 * repaint and the Launch button can read "Show" for a running application. Every quit path (the
 * menu, the window's close, an application Quit event) passes through eventFilter and
 * ApplicationShouldTerminate. Until applicationShouldQuit is set, these refuse the quit and open
 * the confirmation sheet. A confirmed sheet calls SheetDidEnd, which sets that flag, runs halt or
 * reboot and then leaves the event loop.
 */
#include "launcher/MainController.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include "launcher/ApplicationPackage.h"
#include "launcher/ApplicationsModel.h"
#include "launcher/DesktopEntry.h"
#include "launcher/StartupController.h"
#include "launcher/WindowRaiser.h"

namespace {

// Values of each power button's "tag" property, read back by SheetDidEnd. Any other context, such
// as qApp with no tag, reads as 0 and so counts as a restart.
constexpr int kShutdownTag = 1;
constexpr int kRestartTag = 2;

// The "CFBundleExecutable" of the package the launcher runs from.
QString OwnName()
{
    // The package is two folders above the executable's folder: a path "/a/b/c" becomes "/a". When
    // its info has no CFBundleExecutable, the name falls back to the launcher's own.
    const QString package = QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1String("/../.."));
    const QString name = ApplicationPackage(package).InfoString(QStringLiteral("CFBundleExecutable"));
    return name.isEmpty() ? QStringLiteral("ZVLauncher") : name;
}

// QProcess::execute blocks the whole interface until the command returns.
void RunAndWait(const QString& command)
{
    // The machine goes down; whatever the command answers, the launcher ends after it.
    QProcess::execute(command, {});
}

} // namespace

MainController::MainController(const QString& applicationsFolder, const QString& desktopEntriesFolder)
    : mainWin(new QMainWindow), mRunningTimer(new QTimer(this))
{
    // The first snapshot is taken before the model, which is handed mRunning, is built.
    mRunning.Refresh();
    mModel = new ApplicationsModel(ApplicationsList(OwnName()), applicationsFolder, desktopEntriesFolder, mRunning,
                                   this);
    BuildWindow();
    // A running application's row changes as it starts and ends.
    connect(mRunningTimer, &QTimer::timeout, this, &MainController::RefreshRunning);
    // Polls every 1000 ms; RefreshRunning repaints only when the snapshot has changed.
    mRunningTimer->start(1000);
}

MainController::~MainController()
{
    // The window is created without a parent, so the controller owns it. Deleting it also deletes
    // the views, the buttons and any StartupController parented to it.
    delete mainWin;
}

void MainController::BuildWindow()
{
    mainWin->setObjectName(QStringLiteral("mainWin"));
    mainWin->setWindowTitle(QStringLiteral("ZVLauncher"));

    applicationsList = new QTreeView;
    applicationsList->setObjectName(QStringLiteral("applicationsList"));
    applicationsList->setModel(mModel);
    applicationsList->setHeaderHidden(true);
    applicationsList->setIndentation(20);
    applicationsList->setUniformRowHeights(true);
    // Icons fill a row's height but one pixel, in both directions.
    applicationsList->setIconSize(QSize(ApplicationsModel::kRowHeight - 1, ApplicationsModel::kRowHeight - 1));
    applicationsList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    applicationsList->setExpandsOnDoubleClick(true);
    connect(applicationsList->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainController::OutlineViewSelectionDidChange);
    // Double-clicking a folder only expands it; any other record launches. LaunchApplication works
    // on the current selection rather than on `index`.
    connect(applicationsList, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const ApplicationRecord* record = mModel->Record(index);
            record != nullptr && record->type != ApplicationRecord::Type::Directory &&
            record->type != ApplicationRecord::Type::DesktopFolder)
            LaunchApplication();
    });
    // A folder is listed afresh each time it opens.
    connect(applicationsList, &QTreeView::collapsed, mModel, &ApplicationsModel::Forget);

    auto* startupButton = new QPushButton(tr("Startup Disk…"));
    startupButton->setObjectName(QStringLiteral("startupDiskButton"));
    restartButton = new QPushButton(tr("Restart"));
    restartButton->setObjectName(QStringLiteral("restartButton"));
    // SheetDidEnd tells restart from shutdown by this property of the button that opened the
    // sheet.
    restartButton->setProperty("tag", kRestartTag);
    shutdownButton = new QPushButton(tr("Shutdown"));
    shutdownButton->setObjectName(QStringLiteral("shutdownButton"));
    shutdownButton->setProperty("tag", kShutdownTag);
    launchButton = new QPushButton(tr("Launch"));
    launchButton->setObjectName(QStringLiteral("launchButton"));
    // Disabled until the selection is an application; as the default button, Return triggers it.
    launchButton->setEnabled(false);
    launchButton->setDefault(true);
    connect(startupButton, &QPushButton::clicked, this, &MainController::ShowStartupDiskWin);
    connect(restartButton, &QPushButton::clicked, this, &MainController::RestartSystem);
    connect(shutdownButton, &QPushButton::clicked, this, &MainController::ShutdownSystem);
    connect(launchButton, &QPushButton::clicked, this, &MainController::LaunchApplication);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(startupButton);
    buttons->addStretch(1);
    buttons->addWidget(restartButton);
    buttons->addWidget(shutdownButton);
    buttons->addWidget(launchButton);
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->addWidget(applicationsList, 1);
    layout->addLayout(buttons);
    mainWin->setCentralWidget(central);

    QMenu* menu = mainWin->menuBar()->addMenu(QStringLiteral("ZVLauncher"));
    menu->addAction(tr("Startup Disk…"), this, &MainController::ShowStartupDiskWin);
    menu->addSeparator();
    // The menu's quit only asks: ApplicationShouldTerminate opens the restart sheet unless a quit
    // is already confirmed.
    QAction* quit = menu->addAction(tr("Quit ZVLauncher"), this, &MainController::ApplicationShouldTerminate);
    quit->setShortcut(QKeySequence::Quit);
    quit->setMenuRole(QAction::QuitRole);

    mainWin->resize(420, 480);
    if (const QScreen* screen = mainWin->screen())
        mainWin->move(screen->availableGeometry().center() - mainWin->rect().center());
    mainWin->installEventFilter(this);
    // The filter on qApp sees every event of the application, which is why eventFilter checks both
    // the type and the watched object.
    qApp->installEventFilter(this);
}

bool MainController::eventFilter(QObject* watched, QEvent* event)
{
    // Closing the window or quitting the application is the quit of the launcher. A
    // refused quit must not reach the windows, which it would close one by one.
    if ((event->type() == QEvent::Close && watched == mainWin) || (event->type() == QEvent::Quit && watched == qApp)) {
        if (!ApplicationShouldTerminate())
            event->ignore();
        // A Close or Quit event arrives accepted. An accepted one is let through so the window
        // closes or the loop ends; an ignored one is swallowed.
        return !event->isAccepted();
    }
    return QObject::eventFilter(watched, event);
}

bool MainController::ApplicationShouldTerminate()
{
    if (applicationShouldQuit)
        return true;
    // qApp has no "tag", so a confirmed quit sheet restarts the machine.
    OpenSheet(qApp, tr("Restart"), tr("If you quit ZVLauncher, your machine will restart."));
    return false;
}

void MainController::RefreshRunning()
{
    // Only a changed snapshot repaints the rows, at most once a second.
    if (mRunning.Refresh())
        applicationsList->viewport()->update();
}

QModelIndex MainController::SelectedIndex() const
{
    // The first selected row, or an invalid index when nothing is selected.
    return applicationsList->selectionModel()->selectedRows().value(0);
}

void MainController::OutlineViewSelectionDidChange()
{
    const QModelIndex selected = SelectedIndex();
    const ApplicationRecord* record = mModel->Record(selected);
    const bool isApplication = record != nullptr && (record->type == ApplicationRecord::Type::Application ||
                                                     record->type == ApplicationRecord::Type::DesktopEntry);
    launchButton->setEnabled(isApplication);
    // A fresh snapshot, so the button reads "Show" for an application that started since the last
    // tick.
    mRunning.Refresh();
    const bool running = isApplication && mRunning.IsRunning(mModel->RunningPath(selected));
    launchButton->setText(running ? tr("Show") : tr("Launch"));
}

void MainController::LaunchApplication()
{
    const QModelIndex selected = SelectedIndex();
    const ApplicationRecord* record = mModel->Record(selected);
    if (record == nullptr)
        return;
    mRunning.Refresh();
    // A running application is brought forward, not started twice; launch errors are not reported.
    const QList<pid_t> processes = mRunning.Processes(mModel->RunningPath(selected));
    // A running match wins over every launch path. Next come desktop entries, then any package
    // whatever its record type, then a plain file only when its record is an Application.
    if (!processes.isEmpty()) {
        WindowRaiser::Raise(processes);
    } else if (record->type == ApplicationRecord::Type::DesktopEntry) {
        if (const std::optional<DesktopEntry> entry = DesktopEntry::Read(record->fullPath))
            entry->Launch();
    } else if (ApplicationPackage::IsPackage(record->fullPath)) {
        QProcess::startDetached(ApplicationPackage(record->fullPath).Executable(), {});
    } else if (record->type == ApplicationRecord::Type::Application) {
        QProcess::startDetached(record->fullPath, {});
    }
    // Nothing stays selected afterwards, so the button stays disabled until a new row is chosen.
    applicationsList->clearSelection();
    launchButton->setEnabled(false);
}

void MainController::RestartSystem()
{
    // The button is the context, so its tag decides the command once the sheet is confirmed.
    OpenSheet(restartButton, tr("Restart"),
              tr("Your machine will restart, you can hold the option key to choose the startup disk."));
}

void MainController::ShutdownSystem()
{
    OpenSheet(shutdownButton, tr("Shutdown"), tr("Are you sure you want to shutdown the computer?"));
}

void MainController::OpenSheet(QObject* context, const QString& defaultButton, const QString& message)
{
    // One question at a time: a second quit while a sheet is up waits for its answer.
    if (mSheetOpen)
        return;
    mSheetOpen = true;
    // Parented to the window and window-modal, it shows as a sheet on it. open() returns at once,
    // so the event loop keeps running.
    auto* sheet = new QMessageBox(QMessageBox::Warning, tr("Warning !"), tr("Warning !"), QMessageBox::NoButton,
                                  mainWin);
    sheet->setObjectName(QStringLiteral("alertSheet"));
    sheet->setInformativeText(message);
    // A message box sizes itself to its buttons: the message would wrap at every few words.
    sheet->setStyleSheet(QStringLiteral("QLabel#qt_msgbox_informativelabel { min-width: 320px; }"));
    QPushButton* confirm = sheet->addButton(defaultButton, QMessageBox::AcceptRole);
    // Escape and the close button give Cancel, so only the confirm button reaches SheetDidEnd.
    sheet->setEscapeButton(sheet->addButton(tr("Cancel"), QMessageBox::RejectRole));
    sheet->setDefaultButton(confirm);
    sheet->setWindowModality(Qt::WindowModal);
    // The box deletes itself once closed, so each call builds a new one.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QMessageBox::finished, this, [this, sheet, confirm, context] {
        // Cleared first, so after a cancelled sheet the next quit or power button can ask again.
        mSheetOpen = false;
        if (sheet->clickedButton() == confirm)
            SheetDidEnd(context);
    });
    sheet->open();
}

void MainController::SheetDidEnd(QObject* context)
{
    // Set before the command runs, so the quit that follows passes ApplicationShouldTerminate and
    // eventFilter.
    applicationShouldQuit = true;
    // Only the Shutdown button's tag halts. Restart, and a quit confirmed with qApp as context,
    // reboot.
    if (context->property("tag").toInt() == kShutdownTag) {
        RunAndWait(QStringLiteral("/sbin/halt"));
        // Halting leaves the loop with status 1; a reboot leaves it with 0 through quit().
        QCoreApplication::exit(1);
        return;
    }
    RunAndWait(QStringLiteral("/sbin/reboot"));
    QCoreApplication::quit();
}

void MainController::ShowStartupDiskWin()
{
    // Built on first use and kept while open. StartupSheetDidEnd drops it, so the next opening
    // lists the volumes afresh.
    if (!startController) {
        startController = new StartupController(mainWin);
        connect(startController, &StartupController::StartupSheetClose, this, &MainController::StartupSheetDidEnd);
    }
    startController->open();
}

void MainController::StartupSheetDidEnd()
{
    // deleteLater, because the dialog is still emitting the signal that called this. The QPointer
    // also becomes null if the dialog is destroyed another way.
    if (startController)
        startController->deleteLater();
    startController = nullptr;
}
