// The launcher's controller in a process of its own, answering its sheets as a person
// would: `launcher_probe ACTION APPLICATIONS` with ACTION one of "restart", "shutdown"
// and "quit" (the sheet is confirmed) or "startup" (the first volume, the startup
// volume, is chosen and set). Ends with the launcher's own status, 5 once the startup
// sheet has closed, 3 when nothing ends it within 30 seconds.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "launcher/MainController.h"

namespace {

void Later(const std::function<void()>& step)
{
    QTimer::singleShot(0, step);
}

void ConfirmSheet(QMainWindow* window)
{
    Later([window] { window->findChild<QMessageBox*>("alertSheet")->defaultButton()->click(); });
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    QApplication application(argc, argv);
    MainController controller(QString::fromLocal8Bit(argv[2]), QStringLiteral("/nonexistent"));
    QMainWindow* window = controller.MainWindow();
    window->show();
    const std::string action = argv[1];
    Later([&] {
        if (action == "restart" || action == "shutdown") {
            window->findChild<QPushButton*>(QString::fromStdString(action + "Button"))->click();
            ConfirmSheet(window);
        } else if (action == "quit") {
            QCoreApplication::quit();
            ConfirmSheet(window);
        } else if (action == "startup") {
            window->findChild<QPushButton*>("startupDiskButton")->click();
            auto* chooser = window->findChild<QDialog*>("StartupDisk");
            QObject::connect(chooser, &QDialog::finished, [] { Later([] { QCoreApplication::exit(5); }); });
            qobject_cast<QAbstractButton*>(chooser->findChild<QTableWidget*>("DiskList")->cellWidget(0, 0))->click();
            chooser->findChild<QPushButton*>("SetButton")->click();
        }
    });
    QTimer::singleShot(30000, [] { QCoreApplication::exit(3); });
    const int status = application.exec();
    std::printf("ended %d\n", status);
    return status;
}
