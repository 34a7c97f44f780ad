/*
 * Links a pane to its Qt widget through a guarded pointer: once the widget is gone, each query
 * answers empty, zero or false and each change does nothing. The pane ID is read at construction
 * from the widget's "paneID" property by GetNumberProperty, which also turns four-character text
 * into an integer. InterceptEvents installs an event filter, owned by the widget, that sends
 * paints to DrawSelf and left presses to ClickSelf. The destructor deletes that filter and cuts
 * the tracked connections, so neither can reach the pane after it is gone. ID lookups climb the
 * super-view chain outward.
 */
#include "framework/LPane.h"

#include <QLayout>

#include <QMouseEvent>
#include <QVariant>

#include <algorithm>

#include "framework/LView.h"
#include "framework/LWindow.h"
#include "framework/QuickDraw.h"
#include "framework/UEventLoop.h"
#include "framework/UPascalText.h"

class LPane::EventFilter : public QObject {
public:
    // The widget is the filter's parent, so Qt deletes the filter along with the widget, and the
    // pane's guarded pointer then reads null.
    EventFilter(LPane* pane, Boolean paint, Boolean clicks)
        : QObject(pane->mWidget), mPane(pane), mPaint(paint), mClicks(clicks)
    {
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (mPaint && event->type() == QEvent::Paint) {
            StPaintPort port(mPane->mWidget);
            mPane->DrawSelf();
            // Answering true keeps Qt from painting the widget itself.
            return true;
        }
        if (mClicks && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // Other buttons, and presses on a disabled pane, go on to Qt's own handling.
            if (mouse->button() != Qt::LeftButton || !mPane->IsEnabled())
                return false;
            // Qt sends the second press of a double click as its own event type, which is turned
            // into a click count of 2 here.
            const UInt16 clickCount = mouse->type() == QEvent::MouseButtonDblClick ? 2 : 1;
            mPane->ClickSelf(UEventLoop::MouseDownFrom(*mouse, *mPane->mWidget, clickCount));
            return true;
        }
        return false;
    }

private:
    LPane* mPane;
    Boolean mPaint;
    Boolean mClicks;
};

LPane::LPane(QWidget* widget) : mWidget(widget), mPaneID(GetNumberProperty(widget, "paneID")) {}

LPane::~LPane()
{
    for (const auto& connection : mConnections)
        QObject::disconnect(connection);
    // Deleting through the guarded pointer does nothing when the widget has already deleted the
    // filter.
    delete mEventFilter.data();
}

LWindow* LPane::GetWindow()
{
    // The topmost super view is answered only if it is a window, so a pane that hangs in no window
    // gives null.
    LPane* pane = this;
    while (pane->mSuperView != nullptr)
        pane = pane->mSuperView;
    return dynamic_cast<LWindow*>(pane);
}

LPane* LPane::FindPaneByID(PaneIDT paneID)
{
    // With the default ID of 0, a pane whose description has no "paneID" is never found.
    return paneID != 0 && paneID == mPaneID ? this : nullptr;
}

LPane* LPane::FindPaneByIDOutward(PaneIDT paneID)
{
    // Each level's FindPaneByID is virtual, so a view on the way searches its sub-panes before the
    // search moves outward.
    for (LPane* pane = this; pane != nullptr; pane = pane->mSuperView) {
        if (LPane* found = pane->FindPaneByID(paneID))
            return found;
    }
    return nullptr;
}

void LPane::GetDescriptor(Str255 outDescriptor) const
{
    UPascalText::FromQString(mWidget ? mWidget->property("text").toString() : QString(), outDescriptor);
}

void LPane::GetHelpText(Str255 outText) const
{
    UPascalText::FromQString(mWidget ? mWidget->property("helpText").toString() : QString(), outText);
}

void LPane::SetDescriptor(ConstStr255Param descriptor)
{
    if (mWidget)
        mWidget->setProperty("text", UPascalText::ToQString(descriptor));
}

void LPane::Show()
{
    if (mWidget)
        mWidget->setVisible(true);
}

void LPane::Hide()
{
    if (mWidget)
        mWidget->setVisible(false);
}

Boolean LPane::IsVisible() const
{
    return mWidget && mWidget->isVisible();
}

void LPane::Enable()
{
    if (mWidget)
        mWidget->setEnabled(true);
    EnableSelf();
}

void LPane::Disable()
{
    if (mWidget)
        mWidget->setEnabled(false);
    DisableSelf();
}

Boolean LPane::IsEnabled() const
{
    return mWidget && mWidget->isEnabled();
}

void LPane::Refresh()
{
    if (mWidget)
        mWidget->update();
}

void LPane::Draw()
{
    if (mWidget)
        mWidget->repaint();
}

void LPane::GetFrameSize(SDimension16& outSize) const
{
    // The size the window's layout gives the pane now, also before it is first shown.
    if (mWidget && mWidget->window()->layout() != nullptr)
        mWidget->window()->layout()->activate();
    // Without a widget the size is 0 by 0.
    const QSize size = mWidget ? mWidget->size() : QSize();
    outSize = {SInt16(size.width()), SInt16(size.height())};
}

void LPane::ResizeFrameTo(SInt16 width, SInt16 height)
{
    if (mWidget)
        mWidget->resize(width, height);
}

void LPane::CalcPortFrameRect(Rect& outRect) const
{
    outRect = {0, 0, 0, 0};
    if (!mWidget)
        return;
    // A top-level widget sits at the origin of its own content. Here a widget at x 10, y 20, sized
    // 100 by 30, gives the Rect {20, 10, 50, 110} (top, left, bottom, right).
    const QPoint topLeft = mWidget->isWindow() ? QPoint() : mWidget->mapTo(mWidget->window(), QPoint());
    outRect = {SInt16(topLeft.y()), SInt16(topLeft.x()), SInt16(topLeft.y() + mWidget->height()),
               SInt16(topLeft.x() + mWidget->width())};
}

void LPane::CalcLocalFrameRect(Rect& outRect) const
{
    SDimension16 size;
    GetFrameSize(size);
    outRect = {0, 0, size.height, size.width};
}

Boolean LPane::PointIsInFrame(Point wherePort) const
{
    Rect frame;
    CalcPortFrameRect(frame);
    // Bottom and right are exclusive: with the frame above, a point at v 50 lies outside.
    return wherePort.v >= frame.top && wherePort.v < frame.bottom && wherePort.h >= frame.left &&
           wherePort.h < frame.right;
}

void LPane::FinishCreate()
{
    FinishCreateSelf();
}

void LPane::InterceptEvents(Boolean paint, Boolean clicks)
{
    // A second call replaces the earlier filter, so only the latest paint and click choice holds.
    delete mEventFilter.data();
    if (!mWidget)
        return;
    mEventFilter = new EventFilter(this, paint, clicks);
    mWidget->installEventFilter(mEventFilter);
}

SInt32 LPane::GetNumberProperty(const QObject* object, const char* name, SInt32 defaultValue)
{
    const QVariant value = object ? object->property(name) : QVariant();
    // An absent property gives the default.
    if (!value.isValid())
        return defaultValue;
    bool isNumber = false;
    // toInt succeeds for numeric variants and for numeric text.
    const SInt32 number = value.toInt(&isNumber);
    if (isNumber)
        return number;
    const QString text = value.toString();
    // Only four characters that each fit in one byte are packed, the first into the high byte, so
    // "abcd" gives 0x61626364. Any other text gives the default.
    if (text.size() == 4 && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; })) {
        return SInt32((UInt32(text[0].unicode()) << 24) | (UInt32(text[1].unicode()) << 16) |
                      (UInt32(text[2].unicode()) << 8) | UInt32(text[3].unicode()));
    }
    return defaultValue;
}

void LPane::TrackConnection(QMetaObject::Connection connection)
{
    // The destructor disconnects these before the pane goes.
    mConnections.push_back(connection);
}
