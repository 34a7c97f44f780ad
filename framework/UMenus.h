#pragma once
// Menus of a window description: a QAction with the property `command` (a number, or a
// four-character code) sends that command to the target commander when chosen. While a
// menu is open its items show whether their commands are enabled now; the command
// is checked again when sent, so a shortcut never runs a disabled command.
//
// A pop-up menu is built for the moment it is shown: menu `menuID` (its object name
// "menu<ID>") with one item per Pascal string. It runs in the framework's event loop,
// so cooperative threads go on while it is open.

#include <vector>

#include "platform/MacTypes.h"
#include "platform/QuickdrawTypes.h"

class QWidget;

class UMenus {
public:
    static void ConnectCommands(QWidget* root);
    // The item chosen, from 1; 0 when the menu was left without a choice or has no items.
    static long PopUpMenuSelect(SInt16 menuID, const std::vector<ConstStringPtr>& items, Point whereGlobal);
};
