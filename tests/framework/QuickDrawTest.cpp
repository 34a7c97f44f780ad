/*
 * Exercises the QuickDraw-style drawing calls by drawing into white Qt images and checking exactly
 * which pixels changed. WhiteImage and MarkedPixels are the shared harness: a test draws while an
 * StPaintPort or StGWorldPort is alive, then compares the non-white pixels, in row-major order,
 * with the coverage it expects. The tests cover lines and rectangles, how ports nest, text metrics
 * and styles, wrapped text boxes, offscreen worlds, colour icons, icon services, and a pane that
 * draws itself in a test window.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QMouseEvent>

#include <functional>
#include <vector>

#include "framework/Icons.h"
#include "framework/QDOffscreen.h"
#include "framework/QuickDraw.h"
#include "tests/framework/FrameworkTestSupport.h"

namespace {

using namespace frameworktest;

constexpr RGBColor kBlack = {0, 0, 0};
// Opaque ARGB32 values as QImage::pixel returns them for the Format_ARGB32 images built by
// WhiteImage, so plain equality works.
constexpr QRgb kWhitePixel = 0xFFFFFFFF;
constexpr QRgb kBlackPixel = 0xFF000000;

QImage WhiteImage(int width = 10, int height = 10)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

// The pixels that are not white, as (x, y).
std::vector<std::pair<int, int>> MarkedPixels(const QImage& image)
{
    std::vector<std::pair<int, int>> marked;
    // Rows are the outer loop, so the result is ordered by y and then x, and every expected list
    // below is written in that order.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != kWhitePixel)
                marked.emplace_back(x, y);
        }
    }
    return marked;
}

TEST(QuickDraw, LinesAndRectanglesCoverThePixelsQuickDrawDoes)
{
    struct Case {
        const char* what;
        std::function<void()> draw;
        std::vector<std::pair<int, int>> marked;
    };
    const Rect small = {1, 2, 3, 5}; // top, left, bottom, right
    // Rect {1, 2, 3, 5} covers x 2 to 4 and y 1 to 2, because the bottom and right edges are
    // excluded, which gives these six pixels.
    const std::vector<std::pair<int, int>> smallArea = {{2, 1}, {3, 1}, {4, 1}, {2, 2}, {3, 2}, {4, 2}};
    // A line marks both end points, whichever way it runs. A framed 3×3 rectangle marks its ring
    // of eight pixels and leaves (1, 1) white. A rectangle whose top equals its bottom draws
    // nothing. Inverting twice, or painting twice in XOR mode, restores white.
    const Case cases[] = {
        {"horizontal line, both ends", [] { MoveTo(1, 1); LineTo(3, 1); }, {{1, 1}, {2, 1}, {3, 1}}},
        {"vertical line drawn upward", [] { MoveTo(2, 3); LineTo(2, 1); }, {{2, 1}, {2, 2}, {2, 3}}},
        {"a point", [] { MoveTo(4, 4); LineTo(4, 4); }, {{4, 4}}},
        {"painted rectangle, bottom and right excluded", [&] { PaintRect(&small); }, smallArea},
        {"framed rectangle", [] { const Rect r = {0, 0, 3, 3}; FrameRect(&r); },
         {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}},
        {"inverted rectangle", [&] { InvertRect(&small); }, smallArea},
        {"inverted twice", [&] { InvertRect(&small); InvertRect(&small); }, {}},
        {"empty rectangle", [] { const Rect r = {3, 3, 3, 6}; PaintRect(&r); FrameRect(&r); }, {}},
        {"xor pen over itself", [&] { PenMode(patXor); PaintRect(&small); PaintRect(&small); }, {}},
    };
    // Each case gets a fresh image and its own port, and the port's scope ends before the image is
    // read.
    for (const Case& c : cases) {
        QImage image = WhiteImage();
        {
            StPaintPort port(&image);
            RGBForeColor(&kBlack);
            c.draw();
        }
        EXPECT_EQ(MarkedPixels(image), c.marked) << c.what;
        // Only the first marked pixel is checked for exact black; the others only have to be
        // non-white.
        if (!c.marked.empty()) {
            EXPECT_EQ(image.pixel(c.marked[0].first, c.marked[0].second), kBlackPixel) << c.what;
        }
    }
}

// With no current port, these drawing calls must neither draw nor fail, and GetPort stays null.
TEST(QuickDraw, CallsOutsideAPortDoNothingAndPortsNest)
{
    const Rect r = {0, 0, 5, 5};
    PaintRect(&r);
    MoveTo(1, 1);
    LineTo(3, 3);
    EXPECT_EQ(GetPort(), nullptr);

    QImage outer = WhiteImage(), inner = WhiteImage();
    StPaintPort outerPort(&outer);
    const RGBColor red = {0xFFFF, 0, 0};
    RGBForeColor(&red);
    {
        // The inner port starts with its own black foreground. When it is destroyed, the red set
        // on the outer port must be current again.
        StPaintPort innerPort(&inner);
        RGBColor color;
        GetForeColor(&color);
        EXPECT_EQ(color.red, 0) << "a new port starts black";
    }
    RGBColor color;
    GetForeColor(&color);
    EXPECT_EQ(color.red, 0xFFFF) << "the outer port came back";
}

TEST(QuickDraw, DrawStringMovesThePenByTheStringsWidth)
{
    QImage image = WhiteImage(200, 40);
    StPaintPort port(&image);
    // A length-prefixed string: the first byte is the count, five, of the characters after it.
    const unsigned char text[] = "\x05" "Varno";
    TextFace(bold);
    const SInt16 width = StringWidth(text);
    EXPECT_GT(width, 0);
    MoveTo(10, 30);
    DrawString(text);
    // The pen moves from h 10 by exactly the width StringWidth measured with the same bold face.
    EXPECT_EQ(port.Port().penLocation.h, 10 + width);
    FontInfo info;
    GetFontInfo(&info);
    EXPECT_GT(info.ascent, 0);
}

TEST(QuickDraw, OutlineFaceDrawsTheGlyphsHollow)
{
    const unsigned char text[] = "\x04" "MWMW";
    // Counts the inked pixels for one face, each time on a new image and port, so the two counts
    // can be compared directly.
    const auto inked = [&text](SInt16 face) {
        QImage image = WhiteImage(120, 40);
        {
            StPaintPort port(&image);
            TextSize(28);
            TextFace(face);
            MoveTo(4, 32);
            DrawString(text);
        }
        return MarkedPixels(image).size();
    };
    const std::size_t plain = inked(bold);
    const std::size_t hollow = inked(bold | outline);
    EXPECT_GT(hollow, 0u);
    // An outlined glyph inks only its edges, so it must mark some pixels but fewer than the filled
    // bold glyph.
    EXPECT_LT(hollow, plain) << "outlined glyphs are filled";
}

TEST(QuickDraw, TextBoxWrapsItsTextWithinTheBox)
{
    QImage image = WhiteImage(200, 120);
    const char text[] = "several words that need more than one line";
    const Rect box = {10, 10, 110, 90};
    {
        StPaintPort port(&image);
        // The length excludes the terminating null that sizeof counts.
        TETextBox(text, SInt32(sizeof text - 1), &box, teFlushLeft);
    }
    const std::vector<std::pair<int, int>> marked = MarkedPixels(image);
    ASSERT_FALSE(marked.empty());
    int lowest = 0;
    // Every inked pixel must fall inside the box, with left and top inclusive and right and bottom
    // exclusive, and the lowest inked row is tracked.
    for (const auto& [x, y] : marked) {
        EXPECT_TRUE(x >= box.left && x < box.right && y >= box.top && y < box.bottom) << x << ", " << y;
        lowest = std::max(lowest, y);
    }
    FontInfo info;
    GetFontInfo(&info);
    // Ink lower than one line height below the top of the box shows that a second line was drawn.
    EXPECT_GT(lowest, box.top + info.ascent + info.descent) << "the text was not wrapped";
}

TEST(QuickDraw, OffscreenWorldReadsBackInItsOwnCoordinates)
{
    GWorldPtr world = nullptr;
    const Rect empty = {5, 5, 5, 9};
    // An empty bounds rectangle (top equals bottom) is refused with paramErr, and no world is
    // returned.
    EXPECT_EQ(NewGWorld(&world, 1, &empty), paramErr);
    EXPECT_EQ(world, nullptr);

    const Rect bounds = {10, 20, 30, 40};
    // The bounds run h 20 to 39 and v 10 to 29, and GetPixel takes h before v in these same
    // coordinates, so (20, 10) is the world's top-left pixel.
    ASSERT_EQ(NewGWorld(&world, 1, &bounds), noErr);
    {
        StGWorldPort port(world);
        EXPECT_FALSE(GetPixel(20, 10)) << "a new world is white";
        const Rect corner = {10, 20, 11, 22};
        // Paints h 20 and 21 on row 10 only. The checks that follow show that the exclusive right
        // edge (h 22) and bottom edge (v 11) stay white, and that a point outside the world reads
        // false.
        PaintRect(&corner);
        EXPECT_TRUE(GetPixel(20, 10));
        EXPECT_TRUE(GetPixel(21, 10));
        EXPECT_FALSE(GetPixel(22, 10));
        EXPECT_FALSE(GetPixel(20, 11));
        EXPECT_FALSE(GetPixel(0, 0)) << "outside the world";
    }
    DisposeGWorld(world);
}

TEST(QuickDraw, ColourIconKeepsItsSizeAtTheRectanglesCorner)
{
    StResourceFolder descriptions(TestDescriptions());
    // ID 699 has no description, so no icon is built.
    EXPECT_EQ(GetCIcon(699), nullptr);
    CIconHandle icon = GetCIcon(600);
    ASSERT_NE(icon, nullptr);
    QImage image = WhiteImage();
    {
        StPaintPort port(&image);
        const Rect r = {2, 3, 10, 10};
        PlotCIcon(&r, icon);
    }
    DisposeCIcon(icon);
    const auto marked = MarkedPixels(image);
    // The icon keeps its own 4×3 size rather than stretching to the 7×8 rectangle. It starts at
    // the rectangle's top-left, (3, 2), and its last pixel is (6, 4).
    ASSERT_EQ(marked.size(), 12u) << "4 × 3 pixels";
    EXPECT_EQ(marked.front(), std::make_pair(3, 2));
    EXPECT_EQ(marked.back(), std::make_pair(6, 4));
}

// Mean HSL lightness over opaque pixels that are not white; -1 when no pixel qualifies.
double AverageBrightness(const QImage& image)
{
    double sum = 0;
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor color = image.pixelColor(x, y);
            if (color.alpha() == 255 && color.rgb() != kWhitePixel) {
                sum += color.lightnessF();
                ++count;
            }
        }
    }
    return count ? sum / count : -1;
}

TEST(Icons, GenericFolderIconIsPlottedAndDarkenedWhenSelected)
{
    IconRef folder = nullptr;
    ASSERT_EQ(GetIconRef(0, kSystemIconsCreator, kGenericFolderIcon, &folder), noErr);
    const Rect frame = {0, 0, 32, 32};
    QImage normalImage = WhiteImage(32, 32), selectedImage = WhiteImage(32, 32);
    {
        StPaintPort port(&normalImage);
        // The same folder icon is plotted into two images, once plain and once with the selected
        // transform, so the two results can be compared.
        EXPECT_EQ(PlotIconRef(&frame, kAlignAbsoluteCenter, kTransformNone, kIconServicesNormalUsageFlag, folder), noErr);
    }
    {
        StPaintPort port(&selectedImage);
        PlotIconRef(&frame, kAlignAbsoluteCenter, kTransformSelected, kIconServicesNormalUsageFlag, folder);
    }
    EXPECT_FALSE(MarkedPixels(normalImage).empty()) << "nothing was drawn";
    EXPECT_LT(AverageBrightness(selectedImage), AverageBrightness(normalImage));
    SaveForInspection(normalImage, "icon-folder");
    // One acquire and two releases balance the reference added here and the one GetIconRef
    // returned.
    EXPECT_EQ(AcquireIconRef(folder), noErr);
    EXPECT_EQ(ReleaseIconRef(folder), noErr);
    EXPECT_EQ(ReleaseIconRef(folder), noErr);
}

TEST(Icons, NoIconPlotsNothing)
{
    IconRef none = nullptr;
    QImage image = WhiteImage();
    StPaintPort port(&image);
    const Rect r = {0, 0, 10, 10};
    // A null IconRef is refused with paramErr.
    EXPECT_EQ(PlotIconRef(&r, 0, 0, 0, none), paramErr);
}

using PaneDrawingTest = WindowTest;

// The WindowTest fixture supplies mWindow, the window built for these tests.
TEST_F(PaneDrawingTest, PaneThatDrawsItselfPaintsItsFrameAndTakesItsClicks)
{
    auto* drawn = Find<DrawnPane>(40);
    ASSERT_NE(drawn, nullptr);
    const QImage grabbed = mWindow->GetWidget()->grab().toImage();
    SaveForInspection(grabbed, "window-1000");
    Rect frame;
    drawn->CalcPortFrameRect(frame);
    EXPECT_EQ(frame.left, 280);
    EXPECT_EQ(frame.top, 205);
    // The grab is in device pixels while the frame is in window coordinates, so every point is
    // scaled by the device pixel ratio.
    const qreal ratio = grabbed.devicePixelRatio();
    // One pixel inside the top-left and bottom-right corners must be opaque red, and the pixel
    // just past the bottom-right corner must not be.
    EXPECT_EQ(grabbed.pixel(QPoint(frame.left + 1, frame.top + 1) * ratio), 0xFFFF0000);
    EXPECT_EQ(grabbed.pixel(QPoint(frame.right - 1, frame.bottom - 1) * ratio), 0xFFFF0000);
    EXPECT_NE(grabbed.pixel(QPoint(frame.right + 1, frame.bottom + 1) * ratio), 0xFFFF0000);

    QWidget* widget = drawn->GetWidget();
    // The press is at widget-local (7, 9), and the pane must report that same point as its last
    // click, with a click count of 1.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(7, 9), widget->mapToGlobal(QPointF(7, 9)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    EXPECT_EQ(drawn->mClicks, 1);
    EXPECT_EQ(drawn->mLastClick.h, 7);
    EXPECT_EQ(drawn->mLastClick.v, 9);
    EXPECT_EQ(drawn->mLastClickCount, 1);
    QMouseEvent second(QEvent::MouseButtonDblClick, QPointF(7, 9), widget->mapToGlobal(QPointF(7, 9)), Qt::LeftButton,
                       Qt::LeftButton, Qt::NoModifier);
    // Qt delivers the second click of a double click as a double-click event, which the pane
    // counts as a second click with a count of 2.
    QCoreApplication::sendEvent(widget, &second);
    EXPECT_EQ(drawn->mClicks, 2) << "the second click of a double click";
    EXPECT_EQ(drawn->mLastClickCount, 2);

    drawn->Disable();
    // The same press sent after Disable must leave the click count unchanged.
    QCoreApplication::sendEvent(widget, &press);
    EXPECT_EQ(drawn->mClicks, 2) << "a disabled pane took a click";
}

} // namespace
