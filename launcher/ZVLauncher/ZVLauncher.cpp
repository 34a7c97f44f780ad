// ZVLauncher: the window a started disc opens, listing its applications.

#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

#include <cstdio>

#include "launcher/MainController.h"

namespace {

// Qt ends the process when it reaches no display; a person at a console gets a reason
// instead. An explicit Qt platform is taken as it is.
bool HasDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return true;
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty() &&
        QFileInfo::exists(QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).absoluteFilePath(wayland)))
        return true;
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return false;
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!HasDisplay()) {
        std::fprintf(stderr, "ZVLauncher needs a graphical desktop session, and none is running here.\n"
                             "Start the desktop first, or restart the machine with \"reboot\".\n");
        return 1;
    }
    QApplication application(argc, argv);
    MainController controller(QStringLiteral("/Applications/"), QStringLiteral("/usr/share/applications"));
    controller.MainWindow()->show();
    return application.exec();
}
