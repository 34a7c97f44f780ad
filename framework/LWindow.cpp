/*
 * Ties each LWindow to its top-level widget. A single application-wide event filter, installed by
 * the first window built, sees every Qt event. It tracks the space bar and resumes or suspends all
 * windows when the application's activation changes. It also hands presses, keys, close requests
 * and activation to the LWindow whose widget is the event widget's top-level window. Closing goes
 * through the event loop and ends in delete this. The destructor hides the widget, blocks its
 * signals, schedules its deletion and deletes the sub-panes before the commander part.
 */
#include "framework/LWindow.h"

#include <QLayout>

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

#include <memory>

#include "framework/UDesktop.h"
#include "framework/UEventLoop.h"
#include "framework/UException.h"
#include "framework/UKeyboard.h"
#include "framework/UPascalText.h"
#include "framework/UReanimator.h"

// Qt's events of the application's windows, handed to their windows' hooks.
class LWindow::Events : public QObject {
public:
    static void Install()
    {
        // The static guard keeps the filter to one. Before the application exists, Install does
        // nothing and the next window's constructor tries again.
        static QPointer<Events> installed;
        if (installed || qApp == nullptr)
            return;
        installed = new Events(qApp);
        qApp->installEventFilter(installed);
    }

    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Auto-repeats are skipped, so the held state follows only the real press and release.
            if (key->key() == Qt::Key_Space && !key->isAutoRepeat())
                UKeyboard::SetSpaceBarDown(event->type() == QEvent::KeyPress);
        }
        if (event->type() == QEvent::ApplicationStateChange) {
            const bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
            // A release while another application had the keyboard never reaches us.
            if (!active)
                UKeyboard::SetSpaceBarDown(false);
            // The loop runs over a copy, so windows added or removed by Resume or Suspend do not
            // disturb it.
            for (LWindow* window : std::vector<LWindow*>(UDesktop::GetWindowList()))
                active ? window->Resume() : window->Suspend();
            // Qt still delivers the state change.
            return false;
        }
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget == nullptr)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A press the receiver ignores goes on to its parents: one click is told once.
            if (LWindow* window = FetchWindowObject(widget); window != nullptr && IsNewPress(event))
                window->ClickInContent(MakeEvent(mouseDown, static_cast<QMouseEvent*>(event)->modifiers()));
            // The window only observes the press, and the widget still gets it.
            return false;
        case QEvent::KeyPress:
            // Only keys that have reached the top-level widget are handled here, and they are
            // consumed only when the window's HandleKeyPress takes them.
            return widget->isWindow() && HandleKey(widget, static_cast<QKeyEvent*>(event));
        case QEvent::Close:
            return widget->isWindow() && Close(widget, event);
        case QEvent::WindowActivate:
            if (LWindow* window = widget->isWindow() ? FetchWindowObject(widget) : nullptr)
                window->Activate();
            return false;
        case QEvent::WindowDeactivate:
            if (LWindow* window = widget->isWindow() ? FetchWindowObject(widget) : nullptr)
                window->Deactivate();
            return false;
        default:
            return false;
        }
    }

private:
    using QObject::QObject;

    static bool IsNewPress(QEvent* event)
    {
        // Qt hands the same event object to each parent in turn, and the filter sees it each time.
        // The address together with the timestamp marks a press already told.
        static const QEvent* lastPress = nullptr;
        static quint64 lastTimestamp = 0;
        const quint64 timestamp = static_cast<QMouseEvent*>(event)->timestamp();
        if (event == lastPress && timestamp == lastTimestamp)
            return false;
        lastPress = event;
        lastTimestamp = timestamp;
        return true;
    }

    static EventRecord MakeEvent(UInt16 what, Qt::KeyboardModifiers modifiers)
    {
        EventRecord record;
        record.what = what;
        record.when = UEventLoop::Ticks();
        const QPoint mouse = QCursor::pos();
        // The point is in global screen coordinates, with v taken from y.
        record.where = {SInt16(mouse.y()), SInt16(mouse.x())};
        record.modifiers = UEventLoop::ModifiersFrom(modifiers);
        return record;
    }

    // Keys that reach the window itself: the focused widget did not want them.
    static bool HandleKey(QWidget* widget, QKeyEvent* key)
    {
        LWindow* window = FetchWindowObject(widget);
        if (window == nullptr || key->text().isEmpty())
            return false;
        // 3 is the keyDown value set in the record's what field.
        constexpr UInt16 keyDown = 3;
        EventRecord record = MakeEvent(keyDown, key->modifiers());
        // The message holds the low byte of the first character, so 'a' gives 0x61.
        record.message = UInt32(key->text().at(0).unicode() & 0xFF);
        // The keypad's Enter key is sent as 0x03, whatever its text.
        if (key->key() == Qt::Key_Enter)
            record.message = 0x03;
        return window->HandleKeyPress(record);
    }

    // The window decides, later: it may delete itself and its widget.
    static bool Close(QWidget* widget, QEvent* event)
    {
        LWindow* window = FetchWindowObject(widget);
        if (window == nullptr)
            return false;
        // Ignoring the event keeps Qt from closing the widget now. CloseLater decides at the next
        // pass of the loop.
        event->ignore();
        window->CloseLater(true);
        return true;
    }
};

LWindow::LWindow(QWidget* widget)
    : LView(widget), LCommander(LCommander::GetDefaultCommander()), mAttributes(UInt32(GetNumberProperty("attributes")))
{
    UDesktop::AddWindow(this);
    Events::Install();
}

LWindow::~LWindow()
{
    UDesktop::RemoveWindow(this);
    if (QWidget* widget = GetWidget()) {
        // The panes' listeners may be gone already: nothing may broadcast from here on.
        for (QObject* child : widget->findChildren<QObject*>())
            child->blockSignals(true);
        // A window may be closed from a handler of one of its own buttons, which Qt
        // still uses after the handler: the widgets go at the next pass of the loop.
        widget->hide();
        widget->deleteLater();
    }
    // The panes that are commanders too (tables) go first: as sub-commanders, the
    // window's commander part would delete them once more.
    DeleteSubPanes();
}

LWindow* LWindow::CreateWindow(ResIDT resID, LCommander* superCommander)
{
    // Set before the description is read, so the window's constructor picks up superCommander.
    LCommander::SetDefaultCommander(superCommander);
    std::unique_ptr<LPane> root = UReanimator::ReadObjects(resID);
    auto* window = dynamic_cast<LWindow*>(root.get());
    // If the description's root is not a window, root's unique_ptr deletes it on the throw.
    if (window == nullptr)
        throw LException(err_NilPointer);
    window->FinishCreate();
    // Ownership is released only after FinishCreate, so an exception from FinishCreate still
    // deletes the window.
    root.release();
    if (window->HasAttribute(windAttr_ShowNew))
        window->Show();
    return window;
}

Boolean LWindow::IsActive() const
{
    return GetWidget() != nullptr && GetWidget()->isActiveWindow();
}

Boolean LWindow::HasHelpTexts() const
{
    if (GetWidget() == nullptr)
        return false;
    const QList<QWidget*> widgets = GetWidget()->findChildren<QWidget*>();
    return std::any_of(widgets.begin(), widgets.end(),
                       [](const QWidget* widget) { return widget->property("helpText").isValid(); });
}

void LWindow::Select()
{
    QWidget* widget = GetWidget();
    if (widget == nullptr)
        return;
    widget->show();
    widget->raise();
    widget->activateWindow();
    UDesktop::MoveToFront(this);
    LCommander::SwitchTarget(this);
}

void LWindow::Activate()
{
    UDesktop::MoveToFront(this);
    // The target moves to the window only when it is not already on duty.
    if (!IsOnDuty())
        LCommander::SwitchTarget(this);
}

void LWindow::AttemptClose()
{
    // AttemptQuitSelf may refuse, and then the window stays open.
    if (AttemptQuitSelf(0))
        DoClose();
}

void LWindow::DoClose()
{
    // The caller must not touch the window after this.
    delete this;
}

void LWindow::CloseLater(Boolean attempt)
{
    // The guard reads null once the widget is deleted.
    QPointer<QWidget> guard = GetWidget();
    QMetaObject::invokeMethod(
        qApp,
        [this, guard, attempt] {
            // Its widget outlives a deleted window for a while: the window must still be open.
            if (!guard || FetchWindowObject(guard) != this)
                return;
            attempt ? AttemptClose() : DoClose();
        },
        Qt::QueuedConnection);
}

void LWindow::GetDescriptor(Str255 outDescriptor) const
{
    UPascalText::FromQString(GetWidget() ? GetWidget()->windowTitle() : QString(), outDescriptor);
}

void LWindow::SetDescriptor(ConstStr255Param title)
{
    if (GetWidget())
        GetWidget()->setWindowTitle(UPascalText::ToQString(title));
}

void LWindow::AdjustToContent(Boolean shrink)
{
    QWidget* widget = GetWidget();
    QLayout* layout = widget != nullptr ? widget->layout() : nullptr;
    if (layout == nullptr)
        return;
    layout->activate();
    // The width never falls below the layout's minimum. The height comes from height-for-width
    // when the layout has it, and otherwise from the size hint.
    const int width = std::max(widget->width(), layout->minimumSize().width());
    int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->sizeHint().height();
    height = std::max(height, layout->minimumSize().height());
    // Without shrink, a window taller than its content keeps its height.
    if (!shrink)
        height = std::max(height, widget->height());
    if (width != widget->width() || height != widget->height())
        widget->resize(width, height);
}

void LWindow::GetGlobalBounds(Rect& outBounds) const
{
    const QRect geometry = GetWidget() ? GetWidget()->geometry() : QRect();
    // Screen coordinates in the order top, left, bottom, right.
    outBounds = {SInt16(geometry.top()), SInt16(geometry.left()), SInt16(geometry.top() + geometry.height()),
                 SInt16(geometry.left() + geometry.width())};
}

void LWindow::DoSetPosition(Point topLeft)
{
    if (QWidget* widget = GetWidget())
        widget->setGeometry(QRect(QPoint(topLeft.h, topLeft.v), widget->size()));
}

void LWindow::DoSetBounds(const Rect& bounds)
{
    if (QWidget* widget = GetWidget())
        widget->setGeometry(QRect(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top));
}

Boolean LWindow::ObeyCommand(CommandT command, void* ioParam)
{
    if (command == cmd_Close) {
        AttemptClose();
        return true;
    }
    // All other commands go to LCommander.
    return LCommander::ObeyCommand(command, ioParam);
}

void LWindow::FindCommandStatus(CommandT command, Boolean& outEnabled)
{
    if (command == cmd_Close)
        outEnabled = true;
    else
        LCommander::FindCommandStatus(command, outEnabled);
}

LWindow* LWindow::FetchWindowObject(const QWidget* widget)
{
    // The match is on the top-level widget, found by a linear search of the desktop's window list.
    const QWidget* root = widget ? widget->window() : nullptr;
    for (LWindow* window : UDesktop::GetWindowList()) {
        if (window->GetWidget() == root)
            return window;
    }
    return nullptr;
}

void LWindow::AdjustMouse(const EventRecord& event)
{
    const QPoint global(event.where.h, event.where.v);
    // With no window under the mouse, nothing is adjusted.
    LWindow* window = UDesktop::FindWindowAt(event.where);
    if (window == nullptr)
        return;
    // The global point is mapped into the window's content coordinates.
    const QPoint port = window->GetWidget()->mapFromGlobal(global);
    window->AdjustContentMouse({SInt16(port.y()), SInt16(port.x())}, event);
}
