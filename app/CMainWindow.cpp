/*
 * Runs the main window: a multi-panel view holding a welcome panel and the configuring panels,
 * whose controls are linked to the window as listener after every switch. Control messages map
 * onto commands (kButtonCommands) or onto action-menu selections (kMenuShortcuts). ObeyCommand
 * then switches panels, starts actions or opens the comparison through CApp::sComparisonOpener.
 * The window counts as busy while mThread is set or mNextVolumeNumber or mBuilderState is
 * non-zero, and it then refuses panel changes by command and quitting. The position and the last
 * settings kept in CApp::sPreferences are restored at creation.
 */
#include "app/CMainWindow.h"

#include "app/CApp.h"
#include "app/CDiskImage.h"
#include "engine/CActionThread.h"
#include "framework/LMultiPanelView.h"
#include "framework/UException.h"
#include "framework/UReanimator.h"
#include "lists/CEditListWindow.h"
#include "toolkit/CListStructs.h"
#include "platform/Resources.h"
#include "toolkit/CStr255.h"

namespace {

// The resource list whose controls are linked to the window as listener.
constexpr ResIDT kControlList = 128;
constexpr ResIDT kWindowStrings = 129;

// Turns a four-character literal, plus its terminator, into a command code; being constexpr, it
// can serve as a case label.
constexpr CommandT Command(const char (&code)[5])
{
    return CommandT(MakeOSType(code));
}

// The buttons of the three modes: highlighted and normal variant, and the group's
// further member.
struct ModeButtons {
    PaneIDT highlighted;
    PaneIDT normal;
    PaneIDT other;
};
// Ordered clone, restore, tools; SetPanel reaches an entry as mode - 1.
constexpr ModeButtons kModeButtons[] = {{4, 5, 8}, {6, 7, 9}, {10, 11, 12}};

// Control messages that select an item of an action menu.
struct MenuShortcut {
    MessageT message;
    PaneIDT menu;
    SInt16 item;
};
// Item numbers are one-based positions in the named action menu.
constexpr MenuShortcut kMenuShortcuts[] = {
    {MakeOSType("Clo1"), CMainWindow::kCloneActionMenu, 1},   {MakeOSType("Clo3"), CMainWindow::kCloneActionMenu, 3},
    {MakeOSType("Clo4"), CMainWindow::kCloneActionMenu, 4},   {MakeOSType("Clo5"), CMainWindow::kCloneActionMenu, 5},
    {MakeOSType("Res1"), CMainWindow::kRestoreActionMenu, 1}, {MakeOSType("Res2"), CMainWindow::kRestoreActionMenu, 2},
    {MakeOSType("Res3"), CMainWindow::kRestoreActionMenu, 3}, {MakeOSType("Too1"), CMainWindow::kToolsActionMenu, 1},
    {MakeOSType("Too2"), CMainWindow::kToolsActionMenu, 2},   {MakeOSType("Too4"), CMainWindow::kToolsActionMenu, 4},
    {MakeOSType("Too6"), CMainWindow::kToolsActionMenu, 6},
};

// Control messages obeyed as the command of the same number.
constexpr CommandT kButtonCommands[] = {Command("Copy"), Command("Comp"), Command("MToo"), Command("ImPn"),
                                        Command("PgPn"), Command("Rest"), Command("Stop"), Command("Tool"),
                                        Command("Welc"), Command("WebS")};

constexpr CommandT cmd_Compare = Command("Comp");

} // namespace

CMainWindow::CMainWindow(QWidget* widget) : CWindow(widget) {}

// The thread is asked to cancel but not waited for. CApp::sMainWindow is cleared only when it
// still points to this window.
CMainWindow::~CMainWindow()
{
    if (mThread != nullptr)
        mThread->CancelThread();
    mThread = nullptr;
    if (CApp::sMainWindow == this)
        CApp::sMainWindow = nullptr;
}

Boolean CMainWindow::IsBusy()
{
    return mThread != nullptr || mNextVolumeNumber != 0 || mBuilderState != 0;
}

void CMainWindow::FinishCreateSelf()
{
    CWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kControlList);
    // Each panel from clone to builder is switched to once without resizing; the welcome panel is
    // then shown with the full resize, and mCurrentPanel ends there.
    for (SInt32 panel = kClonePanel; panel <= kBuilderPanel; ++panel)
        SetPanel(panel, true);
    SetPanel(kWelcomePanel, false);
    SwitchTarget(this);
    Str255 text;
    CApp::GetVersion(text);
    SetItemString(1, text);
    SetItemString(2, kWindowStrings, 1);
    const PreferencesStruct& preferences = CApp::sPreferences;
    // A windowTop of 0 means no position is stored.
    if (preferences.windowTop != 0)
        RestoreWindowPosition({preferences.windowTop, preferences.windowLeft});
    SetPeriodicalDelay(15);
    StartIdling();
    for (PaneIDT menu : {kCloneSourceMenu, kCloneDestinationMenu, kRestoreTargetMenu, kRestoreBackupMenu})
        UpdateMountedVolumesList(this, menu);
    // Runs last, so the menus it selects items in have just been filled with the mounted volumes.
    SetCurrentSettings(preferences.currentSettings);
}

void CMainWindow::SetPanel(SInt32 panel, Boolean switchOnly)
{
    SwitchTarget(this);
    auto* view = ThrowIfNil_(dynamic_cast<LMultiPanelView*>(FindPaneByID(kPanelsView)));
    // Choosing the panel already shown goes to the welcome panel instead.
    if (panel == view->GetCurrentIndex())
        panel = kWelcomePanel;
    const SInt32 oldMode = mMode;
    switch (panel) {
    case kWelcomePanel:
        mMode = kWelcomeMode;
        break;
    case kClonePanel:
        mMode = kCloneMode;
        mSettings.actionKind = ActionSettingsStruct::kClone;
        mSettings.cloneAction = 0;
        break;
    case kRestorePanel:
        mMode = kRestoreMode;
        mSettings.actionKind = ActionSettingsStruct::kRestore;
        mSettings.restoreAction = 0;
        break;
    case kToolsPanel:
        mMode = kToolsMode;
        mSettings.actionKind = ActionSettingsStruct::kTools;
        mSettings.toolsAction = 0;
        break;
    default:
        break;
    }
    // Changing mode resets mSeenVolumeCount.
    if (mMode != oldMode)
        mSeenVolumeCount = 0;
    // switchOnly skips the mode buttons and the resize.
    if (switchOnly) {
        view->SwitchToPanel(SInt16(panel));
    } else {
        for (SInt32 mode = kCloneMode; mode <= kToolsMode; ++mode) {
            const ModeButtons& buttons = kModeButtons[mode - 1];
            // Of each mode's pair, only one is visible: the highlighted variant for the current
            // mode and the normal one for the others.
            SetItemVisible(buttons.highlighted, mode == mMode);
            SetItemVisible(buttons.normal, mode != mMode);
        }
        view->Hide();
        view->SwitchToPanel(SInt16(panel));
        SDimension16 viewSize;
        view->GetFrameSize(viewSize);
        // The window's height changes by the new panel's height minus the view's current height.
        ResizeForPanel(view->GetPanelSize(SInt16(panel)).height, viewSize.height);
        view->Show();
    }
    mCurrentPanel = panel;
    for (const ModeButtons& buttons : kModeButtons)
        AddListenerToItem(buttons.highlighted, this);
    // The newly shown panel's controls are linked on every switch, found by the panel's resource
    // ID.
    UReanimator::LinkListenerToControls(this, view, view->GetPanelResID(SInt16(panel)));
    SwitchTarget(this);
}

// Example: a window 300 high with a view 200 high and a panel 250 high becomes 350 high. The
// resize is animated unless instantResize is set.
void CMainWindow::ResizeForPanel(SInt16 panelHeight, SInt16 viewHeight)
{
    // A panel not built from a description of its own keeps the view's size.
    if (panelHeight == 0)
        return;
    Rect bounds;
    GetGlobalBounds(bounds);
    const SInt16 height = SInt16(bounds.bottom - bounds.top + panelHeight - viewHeight);
    SmoothResizeWindow(height, CApp::sPreferences.instantResize == 0, true);
}

// Does nothing when viewID names no multi-panel view; with `resize`, the window follows the new
// panel's height as in SetPanel.
void CMainWindow::SetSubPanel(PaneIDT viewID, SInt32 panel, Boolean resize)
{
    auto* view = dynamic_cast<LMultiPanelView*>(FindPaneByID(viewID));
    if (view == nullptr)
        return;
    view->Hide();
    SDimension16 before;
    view->GetFrameSize(before);
    view->SwitchToPanel(SInt16(panel));
    if (resize)
        ResizeForPanel(view->GetPanelSize(SInt16(panel)).height, before.height);
    view->Show();
    UReanimator::LinkListenerToControls(this, view, view->GetPanelResID(SInt16(panel)));
}

// All three panes of each mode are enabled or disabled together.
void CMainWindow::SetButtonsModeState(Boolean clone, Boolean restore, Boolean tools)
{
    const Boolean enabled[] = {clone, restore, tools};
    for (int mode = 0; mode < 3; ++mode) {
        for (PaneIDT pane : {kModeButtons[mode].highlighted, kModeButtons[mode].normal, kModeButtons[mode].other})
            SetItemEnable(pane, enabled[mode]);
    }
}

Boolean CMainWindow::DoAlert(ResIDT alertID, ConstStr255Param p0, ConstStr255Param p1, ConstStr255Param p2,
                             ConstStr255Param p3)
{
    return DoStandardDialogOver(this, alertID, p0, p1, p2, p3);
}

void CMainWindow::SetCurrentSettings(const ActionStruct& settings)
{
    // Nothing stored, or a panel that is not a configuring one.
    if (settings.panel < kWelcomePanel || settings.panel > kToolsPanel)
        return;
    // Switching goes through SetPanel, so a stored panel equal to the one shown brings the welcome
    // panel instead.
    SetPanel(settings.panel, false);
    switch (settings.panel) {
    case kClonePanel:
        SetPopupmenuSelection(kCloneActionMenu, settings.cloneAction);
        SetPopupmenuSelection(kCloneSourceMenu, settings.sourceItem);
        SetPopupmenuSelection(kCloneDestinationMenu, settings.destinationItem);
        break;
    case kRestorePanel:
        SetPopupmenuSelection(kRestoreActionMenu, settings.restoreAction);
        SetPopupmenuSelection(kRestoreTargetMenu, settings.sourceItem);
        SetPopupmenuSelection(kRestoreBackupMenu, settings.destinationItem);
        break;
    case kToolsPanel:
        // The tools panel's volumes are kept in the restore panel's menus.
        SetPopupmenuSelection(kToolsActionMenu, settings.toolsAction);
        SetPopupmenuSelection(kRestoreTargetMenu, settings.sourceItem);
        SetPopupmenuSelection(kRestoreBackupMenu, settings.destinationItem);
        break;
    default:
        break;
    }
}

// The mouse position is ignored; the text is looked up by pane ID alone, starting from an empty
// string.
PaneIDT CMainWindow::GetToolTipsForItem(Point, PaneIDT paneID, Str255 outText)
{
    outText[0] = 0;
    return CWindow::GetToolTipsForItem({0, 0}, paneID, outText);
}

// Refused while busy. The requested panel is stored first, then overwritten with mCurrentPanel;
// for example, choosing the clone panel while it is shown stores the welcome panel.
void CMainWindow::ShowPanelByCommand(SInt32 panel)
{
    if (IsBusy())
        return;
    CApp::sPreferences.currentSettings.panel = SInt16(panel);
    SetPanel(panel, false);
    // Choosing the shown panel again showed the welcome panel: that is what is kept.
    CApp::sPreferences.currentSettings.panel = SInt16(mCurrentPanel);
}

Boolean CMainWindow::ObeyCommand(CommandT command, void* ioParam)
{
    switch (command) {
    case Command("Welc"):
        ShowPanelByCommand(kWelcomePanel);
        return true;
    case Command("ImPn"):
        ShowPanelByCommand(kClonePanel);
        return true;
    case Command("PgPn"):
        ShowPanelByCommand(kRestorePanel);
        return true;
    case Command("Tool"):
        ShowPanelByCommand(kToolsPanel);
        return true;
    case Command("Copy"):
        DoCopy();
        return true;
    case Command("Rest"):
        DoRestore();
        return true;
    case Command("MToo"):
        // Tools action 4 is the comparison, the item ComX selects, so 'MToo' then acts as
        // cmd_Compare.
        if (mSettings.toolsAction == 4)
            return ObeyCommand(cmd_Compare, ioParam);
        DoTools();
        return true;
    case cmd_Compare: {
        // GetVolumeOfItem gives 0 for no volume. The opener is called only with two volumes and a
        // registered opener, and the command counts as handled either way.
        const SInt16 first = GetVolumeOfItem(mSourceIndex);
        const SInt16 second = GetVolumeOfItem(mDestinationIndex);
        if (first != 0 && second != 0 && CApp::sComparisonOpener != nullptr)
            CApp::sComparisonOpener(this, first, second);
        return true;
    }
    case Command("Stop"):
        StopRun();
        return true;
    case Command("DupX"):
        // DupX, ResX and ComX switch to their mode's panel when needed, then select the action
        // item.
        if (mMode != kCloneMode)
            ObeyCommand(Command("ImPn"), ioParam);
        SetPopupmenuSelection(kCloneActionMenu, 1);
        return true;
    case Command("ResX"):
        if (mMode != kRestoreMode)
            ObeyCommand(Command("PgPn"), ioParam);
        SetPopupmenuSelection(kRestoreActionMenu, 1);
        return true;
    case Command("ComX"):
        if (mMode != kToolsMode)
            ObeyCommand(Command("Tool"), ioParam);
        SetPopupmenuSelection(kToolsActionMenu, 4);
        return true;
    default:
        return CWindow::ObeyCommand(command, ioParam);
    }
}

void CMainWindow::StopRun()
{
    // A running burn is signalled separately from the thread.
    if (mBurning && mDiskImage != nullptr)
        mDiskImage->KillProcess();
    // A running builder is moved to state 7; an idle one (0) stays idle.
    if (mBuilderState != 0)
        mBuilderState = 7;
    if (mThread != nullptr) {
        // A finished thread waits for the window to collect it: only a pause is woken.
        if (mThread->IsSuspended() && !mThread->ThreadFinished())
            mThread->Resume();
        mThread->CancelThread();
    }
}

void CMainWindow::FindCommandStatus(CommandT command, Boolean& outEnabled)
{
    switch (command) {
    case Command("DupX"):
    case Command("ResX"):
    case Command("ComX"):
    case cmd_Quit:
        // Only mThread and mBuilderState count here, unlike IsBusy, which also checks
        // mNextVolumeNumber.
        outEnabled = mThread == nullptr && mBuilderState == 0;
        break;
    case Command("Stop"):
        outEnabled = mThread != nullptr;
        break;
    case cmd_Compare:
        // Without two volumes chosen there is nothing to compare.
        outEnabled = CApp::sComparisonOpener != nullptr && GetVolumeOfItem(mSourceIndex) != 0 &&
                     GetVolumeOfItem(mDestinationIndex) != 0;
        break;
    default:
        CWindow::FindCommandStatus(command, outEnabled);
        break;
    }
}

Boolean CMainWindow::AttemptQuitSelf(SInt32)
{
    return !IsBusy();
}

void CMainWindow::AttemptClose()
{
    // Closing the window quits the application, through the quit command and its busy checks.
    ProcessCommand(cmd_Quit);
}

// Uses the same file name as ReadBootableLists for the chosen list. Nothing opens when the list
// doesn't exist or the Resources folder can't be found. The window gets the source item's volume,
// the file's FSSpec and the list, which stays owned by CApp.
void CMainWindow::OpenEditListWindow(Boolean minimal)
{
    const char* name = minimal                                              ? "BootableMini.data"
                       : CApp::SystemVersion() >= CApp::kModernSystemVersion ? "BootableCD104.data"
                                                                             : "BootableCD.data";
    FSSpec file{};
    CListStructs* list = minimal ? CApp::sListBootableMini.get() : CApp::sListBootableCD.get();
    if (list == nullptr || !CApp::GetListFileSpec(name, &file))
        return;
    auto* window = dynamic_cast<CEditListWindow*>(LWindow::CreateWindow(CEditListWindow::kResID, CApp::sApplication));
    if (window != nullptr)
        window->SetSettings(GetVolumeOfItem(mSourceIndex), &file, list);
}

void CMainWindow::ListenToMessage(MessageT message, void* ioParam)
{
    // A button message carries its command's own code, so it is obeyed directly and ends the
    // search.
    for (CommandT command : kButtonCommands) {
        if (MessageT(command) == message) {
            ObeyCommand(command, ioParam);
            return;
        }
    }
    for (const MenuShortcut& shortcut : kMenuShortcuts) {
        if (shortcut.message == message) {
            SetPopupmenuSelection(shortcut.menu, shortcut.item);
            return;
        }
    }
    // ReDr refreshes panes 21, 31, 41 and 51, then still goes on to the checks below.
    if (message == MakeOSType("ReDr")) {
        for (PaneIDT pane : {21, 31, 41, 51})
            RefreshItem(pane);
    }
    if (message == MakeOSType("TBur"))
        BurnExistingImage();
    // Every message that the loops above did not consume also reaches ListenToBuilder.
    ListenToBuilder(message);
    // SeCD edits the full list and SDsk the minimal one.
    if (message == MakeOSType("SeCD") || message == MakeOSType("SDsk"))
        OpenEditListWindow(message == MakeOSType("SDsk"));
}
