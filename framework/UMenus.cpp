/*
 * Ties the QActions of a widget tree to commander commands through their `command` property. Each
 * action that has a command sends it when triggered. Each menu sets its items' enabled state just
 * before it shows and enables them all again when it hides. PopUpMenuSelect builds a temporary
 * menu and runs the framework's event loop until the menu closes.
 */
#include "framework/UMenus.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include "framework/LCommander.h"
#include "framework/LPane.h"
#include "framework/UEventLoop.h"
#include "framework/UPascalText.h"

namespace {

CommandT CommandOf(const QAction* action)
{
    // Actions without the property count as cmd_Nothing and are left alone.
    return LPane::GetNumberProperty(action, "command", cmd_Nothing);
}

} // namespace

void UMenus::ConnectCommands(QWidget* root)
{
    for (QAction* action : root->findChildren<QAction*>()) {
        if (CommandOf(action) == cmd_Nothing)
            continue;
        QObject::connect(action, &QAction::triggered, action, [action] {
            // The command is read again at trigger time, so a later change of the property takes
            // effect.
            LCommander::ProcessCommand(CommandOf(action));
        });
    }
    for (QMenu* menu : root->findChildren<QMenu*>()) {
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] {
            for (QAction* action : menu->actions()) {
                if (const CommandT command = CommandOf(action); command != cmd_Nothing)
                    action->setEnabled(LCommander::IsCommandEnabled(command));
            }
        });
        // Re-enabling on hide keeps shortcuts working while the menu is closed.
        QObject::connect(menu, &QMenu::aboutToHide, menu, [menu] {
            for (QAction* action : menu->actions()) {
                if (CommandOf(action) != cmd_Nothing)
                    action->setEnabled(true);
            }
        });
    }
}

long UMenus::PopUpMenuSelect(SInt16 menuID, const std::vector<ConstStringPtr>& items, Point whereGlobal)
{
    if (items.empty())
        return 0;
    QMenu menu;
    menu.setObjectName(QStringLiteral("menu%1").arg(menuID));
    for (ConstStringPtr item : items) {
        // A name is shown as it is, never as a shortcut's marker.
        menu.addAction(UPascalText::ToQString(item).replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
    long chosen = 0;
    QObject::connect(&menu, &QMenu::triggered, &menu,
                     [&menu, &chosen](QAction* action) { chosen = menu.actions().indexOf(action) + 1; });
    menu.popup(QPoint(whereGlobal.h, whereGlobal.v));
    // Runs until the menu closes, whether by a choice or not; `chosen` stays 0 if nothing was
    // picked.
    while (menu.isVisible())
        UEventLoop::ProcessNextEvent();
    return chosen;
}
