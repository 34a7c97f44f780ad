#pragma once
// The launcher's window: the outline of the applications, launching or bringing one
// forward, restart, shut down and the startup disk chooser. The disc it runs from is
// read-only, so the launcher never just quits: quitting restarts the machine once the
// person confirms it. Restart and shut down run the system's /sbin/reboot and
// /sbin/halt and wait for them.

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

#include "launcher/RunningApplications.h"

class ApplicationsModel;
class QMainWindow;
class QPushButton;
class QTimer;
class QTreeView;
class StartupController;

class MainController : public QObject {
    Q_OBJECT
public:
    // `applicationsFolder` ends with "/"; `desktopEntriesFolder` holds the desktop's entries.
    MainController(const QString& applicationsFolder, const QString& desktopEntriesFolder);
    ~MainController() override;

    QMainWindow* MainWindow() const { return mainWin; }

    // The quit, whoever asks (the menu, the window's close button, the desktop): allowed
    // only once a restart, shutdown or quit has been confirmed; else the quit sheet opens.
    bool ApplicationShouldTerminate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWindow();
    QModelIndex SelectedIndex() const;
    void LaunchApplication();
    void OutlineViewSelectionDidChange();
    void RestartSystem();
    void ShutdownSystem();
    void ShowStartupDiskWin();
    void StartupSheetDidEnd();
    void OpenSheet(QObject* context, const QString& defaultButton, const QString& message);
    void SheetDidEnd(QObject* context);
    void RefreshRunning();

    QMainWindow* mainWin;
    QTreeView* applicationsList;
    QPushButton* launchButton;
    QPushButton* restartButton;
    QPushButton* shutdownButton;
    ApplicationsModel* mModel;
    RunningApplications mRunning;
    QTimer* mRunningTimer;
    bool applicationShouldQuit = false;
    bool mSheetOpen = false;
    QPointer<StartupController> startController;
};
