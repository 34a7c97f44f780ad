// ZVLauncher: the window a started disc opens, listing its applications.

#include <QApplication>
#include <QMainWindow>

#include <cstdio>
#include <cstdlib>

#include "launcher/MainController.h"

namespace {

// Qt ends the process when it finds no display; the person at a console gets a reason.
bool HasDisplay()
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (const char* value = std::getenv(variable); value != nullptr && *value != '\0')
            return true;
    }
    return false;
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
