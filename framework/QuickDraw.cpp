/*
 * Carries out the QuickDraw calls on a QPainter through one file-wide current port, which
 * StPaintPort sets for its scope and puts back afterwards, so ports nest like a stack. Pen, colour
 * and text calls only record state in the GrafPort; the drawing calls read it at draw time, and
 * most of them do nothing while no port is current. Fills go through FillWithPen so that the XOR
 * pen modes apply. Region, picture and icon handles are heap wrappers around QRegion and QImage;
 * the caller owns them until the matching Dispose or Release call.
 */
#include "framework/QuickDraw.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>

#include "framework/UPascalText.h"
#include "framework/UReanimator.h"
#include "platform/MacRoman.h"

// Made by NewRgn and freed only by DisposeRgn.
struct OpaqueRgnHandle {
    QRegion region;
};

// Serves both pictures and colour icons; only LoadImage makes one.
struct OpaquePicHandle {
    QImage image;
};

namespace {

// Points at the GrafPort inside the innermost live StPaintPort; null when none is alive.
GrafPort* sCurrentPort = nullptr;

// RGBColor channels run from 0 to 0xFFFF, as QRgba64 expects; the alpha is left at its default, so
// colours are opaque.
QColor ToQColor(const RGBColor& color)
{
    return QColor::fromRgba64(color.red, color.green, color.blue);
}

// Rect is top, left, bottom, right with bottom and right excluded: {10, 20, 30, 50} becomes
// QRect(20, 10, 30, 20).
QRect ToQRect(const Rect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Fills with the pen colour in the pen mode.
void FillWithPen(GrafPort& port, const QRect& area)
{
    // A rectangle with no width or height (right ≤ left, bottom ≤ top) paints nothing.
    if (area.isEmpty())
        return;
    QPainter& painter = port.Painter();
    // Only patXor and srcXor XOR with the destination; every other mode paints the colour over it.
    // The composition mode is put back to SourceOver afterwards, which the other calls draw with.
    const bool xorMode = port.penMode == patXor || port.penMode == srcXor;
    if (xorMode)
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(area, ToQColor(port.foreColor));
    if (xorMode)
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace

// mOwnPainter is declared before mPainter, so it is already built when mPainter takes its address;
// the painter ends when the port goes.
GrafPort::GrafPort(QPaintDevice* device) : mDevice(device), mOwnPainter(std::in_place, device), mPainter(&*mOwnPainter) {}

// mOwnPainter stays empty, so the borrowed painter is left running when the port goes.
GrafPort::GrafPort(QPainter& painter) : mDevice(painter.device()), mPainter(&painter) {}

QFont GrafPort::TextFontNow() const
{
    // Only size and face choose the font; the port's font number plays no part.
    return QDFont(textSize, textFace);
}

QFont QDFont(SInt16 size, SInt16 face)
{
    QFont font = QApplication::font();
    // A size of 0 or below keeps the application font's own size.
    if (size > 0)
        font.setPixelSize(size);
    font.setBold(face & bold);
    font.setItalic(face & italic);
    font.setUnderline(face & underline);
    return font;
}

// The previous current port is kept and restored by the destructor, so StPaintPorts must end in
// the reverse order they began.
StPaintPort::StPaintPort(QPaintDevice* device) : mPort(device), mSavedPort(sCurrentPort)
{
    sCurrentPort = &mPort;
}

StPaintPort::StPaintPort(QPainter& painter) : mPort(painter), mSavedPort(sCurrentPort)
{
    sCurrentPort = &mPort;
}

StPaintPort::~StPaintPort()
{
    sCurrentPort = mSavedPort;
}

GrafPort* GetPort()
{
    return sCurrentPort;
}

void RGBForeColor(const RGBColor* color)
{
    if (sCurrentPort)
        sCurrentPort->foreColor = *color;
}

void GetForeColor(RGBColor* outColor)
{
    *outColor = sCurrentPort ? sCurrentPort->foreColor : RGBColor{0, 0, 0};
}

void RGBBackColor(const RGBColor* color)
{
    if (sCurrentPort)
        sCurrentPort->backColor = *color;
}

void GetBackColor(RGBColor* outColor)
{
    *outColor = sCurrentPort ? sCurrentPort->backColor : RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
}

void LMGetHiliteRGB(RGBColor* outColor)
{
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    // Mixes one part of the channel with two parts white, then scales 8 bits to 16 (×257): 0
    // becomes 170, i.e. 43690; 255 stays 65535.
    const auto lighten = [](int channel) { return UInt16((channel + 2 * 255) / 3 * 257); };
    *outColor = {lighten(highlight.red()), lighten(highlight.green()), lighten(highlight.blue())};
}

void PenNormal()
{
    if (sCurrentPort)
        sCurrentPort->penMode = patCopy;
}

void PenMode(SInt16 mode)
{
    if (sCurrentPort)
        sCurrentPort->penMode = mode;
}

void MoveTo(SInt16 h, SInt16 v)
{
    // Point holds v before h.
    if (sCurrentPort)
        sCurrentPort->penLocation = {v, h};
}

void LineTo(SInt16 h, SInt16 v)
{
    if (!sCurrentPort)
        return;
    const Point from = sCurrentPort->penLocation;
    // Horizontal and vertical lines become one-pixel rectangles, so both ends are included and the
    // pen mode applies: from (5,10) to (9,10) fills 5×1 pixels. Diagonals use QPainter's one-pixel
    // cosmetic pen in the fore colour.
    if (from.h == h || from.v == v) {
        // Straight lines cover every pixel from one end to the other, both included.
        const QRect span(QPoint(std::min(from.h, h), std::min(from.v, v)), QPoint(std::max(from.h, h), std::max(from.v, v)));
        FillWithPen(*sCurrentPort, span);
    } else {
        QPainter& painter = sCurrentPort->Painter();
        painter.setPen(QPen(ToQColor(sCurrentPort->foreColor), 0));
        painter.drawLine(from.h, from.v, h, v);
    }
    // The pen ends on the line's last point, ready for the next LineTo.
    sCurrentPort->penLocation = {v, h};
}

void PaintRect(const Rect* r)
{
    if (sCurrentPort)
        FillWithPen(*sCurrentPort, ToQRect(*r));
}

void FrameRect(const Rect* r)
{
    if (!sCurrentPort || r->right <= r->left || r->bottom <= r->top)
        return;
    const QRect area = ToQRect(*r);
    // QRect's bottom() and right() are the last rows inside: for {0,0,10,20} they are 9 and 19.
    // The side strips start one row down and end one row short, so the corners belong to the top
    // and bottom rows only.
    FillWithPen(*sCurrentPort, QRect(area.left(), area.top(), area.width(), 1));
    FillWithPen(*sCurrentPort, QRect(area.left(), area.bottom(), area.width(), 1));
    FillWithPen(*sCurrentPort, QRect(area.left(), area.top() + 1, 1, area.height() - 2));
    FillWithPen(*sCurrentPort, QRect(area.right(), area.top() + 1, 1, area.height() - 2));
}

void EraseRect(const Rect* r)
{
    // Erasing always copies the back colour, whatever the pen mode.
    if (sCurrentPort)
        sCurrentPort->Painter().fillRect(ToQRect(*r), ToQColor(sCurrentPort->backColor));
}

void InvertRect(const Rect* r)
{
    if (!sCurrentPort)
        return;
    QPainter& painter = sCurrentPort->Painter();
    // XOR with white inverts every colour channel; a second inversion restores the pixels.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.fillRect(ToQRect(*r), Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void ClipRect(const Rect* r)
{
    // Replaces any clip set before; it does not intersect with it.
    if (sCurrentPort)
        sCurrentPort->Painter().setClipRect(ToQRect(*r));
}

void TextFont(SInt16 font)
{
    if (sCurrentPort)
        sCurrentPort->textFont = font;
}

void TextSize(SInt16 size)
{
    if (sCurrentPort)
        sCurrentPort->textSize = size;
}

void TextFace(SInt16 face)
{
    if (sCurrentPort)
        sCurrentPort->textFace = face;
}

void TextMode(SInt16 mode)
{
    if (sCurrentPort)
        sCurrentPort->textMode = mode;
}

void GetFontInfo(FontInfo* outInfo)
{
    // Without a port the application font's metrics are used, so text can be measured outside
    // drawing.
    const QFontMetrics metrics(sCurrentPort ? sCurrentPort->TextFontNow() : QApplication::font());
    *outInfo = {SInt16(metrics.ascent()), SInt16(metrics.descent()), SInt16(metrics.maxWidth()),
                SInt16(metrics.leading())};
}

SInt16 StringWidth(ConstStr255Param text)
{
    const QFontMetrics metrics(sCurrentPort ? sCurrentPort->TextFontNow() : QApplication::font());
    return SInt16(metrics.horizontalAdvance(UPascalText::ToQString(text)));
}

void DrawString(ConstStr255Param text)
{
    if (!sCurrentPort)
        return;
    QPainter& painter = sCurrentPort->Painter();
    const QString string = UPascalText::ToQString(text);
    const QFont font = sCurrentPort->TextFontNow();
    const QPoint origin(sCurrentPort->penLocation.h, sCurrentPort->penLocation.v);
    painter.setFont(font);
    painter.setPen(ToQColor(sCurrentPort->foreColor));
    // The outline face strokes the glyph outlines with the pen and no fill; save and restore keep
    // the antialiasing and brush to this text.
    if (sCurrentPort->textFace & outline) {
        QPainterPath path;
        path.addText(origin, font, string);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.restore();
    } else {
        painter.drawText(origin, string);
    }
    // The painter's font was set to this text's font just above, so the advance measures what was
    // drawn.
    sCurrentPort->penLocation.h += SInt16(painter.fontMetrics().horizontalAdvance(string));
}

void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 justification)
{
    // Zero or negative lengths draw nothing.
    if (!sCurrentPort || length <= 0)
        return;
    // The text is length-bounded Mac Roman bytes, not a C string; it is converted to UTF-8 before
    // Qt sees it.
    const std::string_view bytes(static_cast<const char*>(text), std::size_t(length));
    // teFlushDefault, teFlushLeft and any other value align left.
    int alignment = Qt::AlignLeft;
    if (justification == teCenter)
        alignment = Qt::AlignHCenter;
    else if (justification == teFlushRight)
        alignment = Qt::AlignRight;
    QPainter& painter = sCurrentPort->Painter();
    painter.setFont(sCurrentPort->TextFontNow());
    painter.setPen(ToQColor(sCurrentPort->foreColor));
    painter.drawText(ToQRect(*box), alignment | Qt::AlignTop | Qt::TextWordWrap,
                     QString::fromStdString(UTF8FromMacRoman(bytes)));
}

Boolean GetPixel(SInt16 h, SInt16 v)
{
    // Only a port drawing into a QImage can be read back; on a widget the answer is false.
    const auto* image = sCurrentPort ? dynamic_cast<const QImage*>(sCurrentPort->Device()) : nullptr;
    if (image == nullptr)
        return false;
    // Local coordinates go through the painter's transform to reach the image's pixel.
    const QPoint pixel = sCurrentPort->Painter().transform().map(QPoint(h, v));
    // Pixels outside the image answer false; dark means a grey value below 128.
    return image->valid(pixel) && qGray(image->pixel(pixel)) < 128;
}

RgnHandle NewRgn()
{
    return new OpaqueRgnHandle;
}

void DisposeRgn(RgnHandle region)
{
    delete region;
}

void RectRgn(RgnHandle region, const Rect* r)
{
    region->region = QRegion(ToQRect(*r));
}

void UnionRgn(RgnHandle a, RgnHandle b, RgnHandle result)
{
    // united returns a new region before the assignment, so `result` may be `a` or `b`.
    result->region = a->region.united(b->region);
}

Boolean EmptyRgn(RgnHandle region)
{
    return region->region.isEmpty();
}

void SetClip(RgnHandle region)
{
    if (sCurrentPort)
        sCurrentPort->Painter().setClipRegion(region->region);
}

namespace {

OpaquePicHandle* LoadImage(const char* type, SInt16 id)
{
    // For example, type "PICT" and ID 128 give <resource folder>/PICT/128.png.
    const std::filesystem::path path = UReanimator::GetResourceFolder() / type / (std::to_string(id) + ".png");
    QImage image(QString::fromStdString(path.string()));
    // QImage is null when the file is missing or cannot be decoded; then no handle is made.
    return image.isNull() ? nullptr : new OpaquePicHandle{image};
}

} // namespace

PicHandle GetPicture(SInt16 pictureID)
{
    return LoadImage("PICT", pictureID);
}

void ReleasePicture(PicHandle picture)
{
    delete picture;
}

void GetPictureFrame(PicHandle picture, Rect* outFrame)
{
    *outFrame = {0, 0, SInt16(picture->image.height()), SInt16(picture->image.width())};
}

void DrawPicture(PicHandle picture, const Rect* r)
{
    // A null picture draws nothing; the image is scaled to fill the rectangle.
    if (sCurrentPort && picture)
        sCurrentPort->Painter().drawImage(ToQRect(*r), picture->image);
}

CIconHandle GetCIcon(SInt16 iconID)
{
    return LoadImage("cicn", iconID);
}

void DisposeCIcon(CIconHandle icon)
{
    delete icon;
}

void PlotCIcon(const Rect* r, CIconHandle icon)
{
    // The icon keeps its own size; only the rectangle's top left is used.
    if (sCurrentPort && icon)
        sCurrentPort->Painter().drawImage(QPoint(r->left, r->top), icon->image);
}
