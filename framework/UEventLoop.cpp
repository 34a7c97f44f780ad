/*
 * Runs one pass of the framework's event loop on top of Qt. Only the main thread does a pass: Qt
 * events, then deferred deletions, then attachments, then mouse tracking and periodicals. A
 * cooperative thread asking for a pass yields instead, counted in sThreadsWaiting. When the count
 * of ready threads is no more than those waiting, the main thread blocks in processEvents; the
 * wake timer limits that wait to the sleep time.
 */
#include "framework/UEventLoop.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "framework/Events.h"
#include "framework/LAttachment.h"
#include "framework/LPeriodical.h"
#include "framework/LWindow.h"
#include "platform/DateTimeUtils.h"
#include "platform/LThread.h"

namespace {

// In ticks of 1/60 s: 6 ticks is 100 ms.
UInt32 sSleepTicks = 6;
// Cooperative threads switched out in a pass of their own: ready, yet with no work.
std::size_t sThreadsWaiting = 0;
// Wakes a pass that waits for events once the sleep time is over.
QPointer<QTimer> sWakeTimer;

std::vector<LAttachment*>& Attachments()
{
    static std::vector<LAttachment*> attachments;
    return attachments;
}

// 6 ticks give 6 × 1000 / 60 = 100 ms; 0 ticks give 0, hence the floor of 1 ms where the timer is
// started.
int SleepMilliseconds()
{
    return int(sSleepTicks * 1000 / 60);
}

void StartWakeTimer()
{
    if (sWakeTimer || QCoreApplication::instance() == nullptr)
        return;
    // Parented to the application, so it is deleted with it and the QPointer turns null. Its
    // timeouts only wake a waiting processEvents.
    sWakeTimer = new QTimer(QCoreApplication::instance());
    sWakeTimer->start(std::max(SleepMilliseconds(), 1));
}

EventRecord NullEvent()
{
    EventRecord event;
    event.when = UEventLoop::Ticks();
    const QPoint mouse = QCursor::pos();
    event.where = {SInt16(mouse.y()), SInt16(mouse.x())};
    event.modifiers = UEventLoop::ModifiersFrom(QGuiApplication::queryKeyboardModifiers());
    return event;
}

} // namespace

void UEventLoop::ProcessNextEvent()
{
    if (!LThread::GetCurrentThread()->IsMainThread()) {
        ++sThreadsWaiting;
        LThread::Yield();
        --sThreadsWaiting;
        return;
    }
    StartWakeTimer();
    // For example, two ready threads both waiting in ProcessNextEvent give 2 ≤ 2: no thread has
    // work, so the pass waits for events.
    const bool onlyEventsToWaitFor = LThread::CountReadyThreads() <= sThreadsWaiting;
    QCoreApplication::processEvents(onlyEventsToWaitFor ? QEventLoop::WaitForMoreEvents : QEventLoop::AllEvents);
    // Objects queued with deleteLater, such as closed windows, go in every pass rather than
    // whenever Qt reaches them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // An attachment may remove another while it runs.
    const std::vector<LAttachment*> attachments = Attachments();
    for (LAttachment* attachment : attachments) {
        if (std::find(Attachments().begin(), Attachments().end(), attachment) != Attachments().end())
            attachment->Execute();
    }
    // The mouse hook, the repeaters and the idlers all see the same null event.
    const EventRecord idle = NullEvent();
    LWindow::AdjustMouse(idle);
    LPeriodical::DevoteTimeToRepeaters(idle);
    LPeriodical::DevoteTimeToIdlers(idle);
}

void UEventLoop::ProcessPendingEvents()
{
    if (!LThread::GetCurrentThread()->IsMainThread()) {
        LThread::Yield();
        return;
    }
    // Neither attachments nor periodicals run here.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void UEventLoop::SetSleepTime(UInt32 ticks)
{
    sSleepTicks = ticks;
    // A running timer takes the new interval at once.
    if (sWakeTimer)
        sWakeTimer->setInterval(std::max(SleepMilliseconds(), 1));
}

UInt32 UEventLoop::GetSleepTime()
{
    return sSleepTicks;
}

void UEventLoop::AddAttachment(LAttachment* attachment)
{
    // Adding an attachment twice keeps one entry.
    if (std::find(Attachments().begin(), Attachments().end(), attachment) == Attachments().end())
        Attachments().push_back(attachment);
}

void UEventLoop::RemoveAttachment(LAttachment* attachment)
{
    std::erase(Attachments(), attachment);
}

UInt32 UEventLoop::Ticks()
{
    return TickCount();
}

UInt16 UEventLoop::ModifiersFrom(Qt::KeyboardModifiers modifiers)
{
    // The command key is the Control key here, as Qt maps it on the Mac.
    UInt16 result = 0;
    // Qt's Control becomes cmdKey and Meta becomes controlKey.
    if (modifiers & Qt::ControlModifier)
        result |= cmdKey;
    if (modifiers & Qt::ShiftModifier)
        result |= shiftKey;
    if (modifiers & Qt::AltModifier)
        result |= optionKey;
    if (modifiers & Qt::MetaModifier)
        result |= controlKey;
    return result;
}

SMouseDownEvent UEventLoop::MouseDownFrom(const QMouseEvent& mouse, const QWidget& widget, UInt16 clickCount)
{
    const QPoint local = mouse.position().toPoint();
    // wherePort is relative to the pane's top-level window.
    const QPoint port = widget.mapTo(widget.window(), local);
    const QPoint global = mouse.globalPosition().toPoint();
    SMouseDownEvent result{};
    result.whereLocal = {SInt16(local.y()), SInt16(local.x())};
    result.wherePort = {SInt16(port.y()), SInt16(port.x())};
    result.macEvent.what = mouseDown;
    result.macEvent.when = Ticks();
    result.macEvent.where = {SInt16(global.y()), SInt16(global.x())};
    result.macEvent.modifiers = ModifiersFrom(mouse.modifiers());
    result.clickCount = clickCount;
    return result;
}
