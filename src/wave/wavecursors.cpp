/*
 * Converts cursor positions between graticule divisions and picture pixels, and runs the mouse on
 * them. A press sets the drag flags of the cursors near the pointer, each move turns the pointer
 * pixel back into divisions for the dragged cursor (or only chooses a hover pointer shape), and a
 * release clears the flags, so calls come as press, moves, release. Before drawing, ClampCursors
 * bounds the stored divisions, and CursorLinePixels gives drawing pixels kept 2 pixels inside the
 * frame.
 */
#include "wave/wavecursors.h"

#include <cmath>
#include <tuple>

namespace {

// The picture's margin round the graticule and a division at zoom 1, pixels.
constexpr double Margin = 25;
constexpr double Division = 25;

// Strict on both sides: a cursor at pixel 50 is near pointers 47.x to 52.x, but a pointer at 53
// gives 53 < 53, which is false.
bool near(double c, double p) { return c - 3 < p && p < c + 3; }

// The pointer gives its position in single precision.
double single(double v) { return double(float(v)); }

// Below lo becomes lo (so does a value that is not a number), then above hi
// becomes hi.
double clamp(double v, double lo, double hi)
{
    // Any comparison with a NaN is false, so a NaN fails this test and becomes lo.
    if (!(v >= lo))
        v = lo;
    if (v > hi)
        v = hi;
    return v;
}

} // namespace

// Example: 4 divisions at zoom 2 gives 25 + 50 * 4 = 225, and CursorDivisionsOfX(225, 2) = 200 /
// 50 = 4 again.
double CursorPixelX(double divisions, double zoom) { return Margin + Division * zoom * divisions; }
double CursorPixelY(double divisions, double zoom) { return Margin + Division * zoom * divisions; }
double CursorDivisionsOfX(double pixel, double zoom) { return (pixel - Margin) / (Division * zoom); }
double CursorDivisionsOfY(double pixel, double zoom) { return (pixel - Margin) / (Division * zoom); }

void WaveCursors::load()
{
    // Pixels of the design picture (381 x 333) at zoom 1, as divisions of the
    // graticule the first layout scales them onto (350 x 250 at zoom 1).
    const auto x = [](double px) { return (px - Margin) / 381 * 350 / Division; };
    const auto y = [](double py) { return (py - Margin) / 333 * 250 / Division; };
    constexpr double divX = 300.0 / 12;
    constexpr double divY = 200.0 / 8;
    CursorX1 = x(divX + 25 + 2);
    CursorX2 = x(divX * 11 + 25 - 3);
    CursorY1 = y(divY + 25 + 9);
    CursorY2 = y(divY * 7 + 25 + 59);
    CursorX1Low = x(divX * 2 + 25 + 4);
    CursorX2Low = x(divX * 10 + 25 - 5);
    CursorY1Low = y(200.0 / 16 * 11 + 25);
    CursorY2Low = y(200.0 / 16 * 18 + 25 + 4);
}

void WaveCursors::press(double x, double y, double zoom, bool split)
{
    // The split line at 4 divisions is 25 + 25Z * 4 = 100Z + 25. It is rounded to single precision
    // like the pointer so that both sides compare alike.
    const double mid = single(100 * zoom + 25);
    // An unsplit picture only uses the upper set. On a split one, a press exactly on the line
    // counts as lower.
    const bool upper = !split || y < mid;
    const auto nearX = [&](double d) { return near(CursorPixelX(d, zoom), x); };
    const auto nearY = [&](double d) { return near(CursorPixelY(d, zoom), y); };
    if (CursorXOn) {
        if (upper) {
            if (nearX(CursorX1))
                DragX1 = true;
            else if (nearX(CursorX2))
                DragX2 = true;
        } else {
            if (nearX(CursorX1Low))
                DragX1Low = true;
            else if (nearX(CursorX2Low))
                DragX2Low = true;
        }
    }
    // Checked apart from the X test, so one press can grab an X and a Y cursor together.
    if (CursorYOn) {
        if (upper) {
            if (nearY(CursorY1))
                DragY1 = true;
            else if (nearY(CursorY2))
                DragY2 = true;
        } else {
            if (nearY(CursorY1Low))
                DragY1Low = true;
            else if (nearY(CursorY2Low))
                DragY2Low = true;
        }
    }
}

int WaveCursors::move(double x, double y, double zoom, bool split, bool *redraw)
{
    *redraw = false;
    // With both sets hidden, any drag flag still set is ignored and nothing is redrawn.
    if (!CursorXOn && !CursorYOn)
        return CursorPointer::Default;
    x = single(x);
    y = single(y);
    // Drags are tried upper X, lower X, upper Y, lower Y, and the first one found returns, so a
    // single move moves only one cursor.
    if (DragX1 || DragX2) {
        (DragX1 ? CursorX1 : CursorX2) = CursorDivisionsOfX(x, zoom);
        *redraw = true;
        return CursorPointer::WestEast;
    }
    if (DragX1Low || DragX2Low) {
        (DragX1Low ? CursorX1Low : CursorX2Low) = CursorDivisionsOfX(x, zoom);
        *redraw = true;
        return CursorPointer::WestEast;
    }
    if (DragY1 || DragY2) {
        (DragY1 ? CursorY1 : CursorY2) = CursorDivisionsOfY(y, zoom);
        *redraw = true;
        return CursorPointer::NorthSouth;
    }
    if (DragY1Low || DragY2Low) {
        (DragY1Low ? CursorY1Low : CursorY2Low) = CursorDivisionsOfY(y, zoom);
        *redraw = true;
        return CursorPointer::NorthSouth;
    }

    // The graticule's right and bottom edges are 12 and 8 divisions: 25 + 25Z * 12 = 300Z + 25 and
    // 25 + 25Z * 8 = 200Z + 25.
    const double right = single(300 * zoom + 25);
    const double bottom = single(200 * zoom + 25);
    const double mid = single(100 * zoom + 25);
    const auto nearX = [&](double d) { return near(CursorPixelX(d, zoom), x); };
    const auto nearY = [&](double d) { return near(CursorPixelY(d, zoom), y); };
    // A Y hover is tested across the full height, whatever the half. Because it comes before the X
    // tests, a crossing shows NorthSouth.
    if (CursorYOn && 25 < x && x < right
        && (nearY(CursorY1) || nearY(CursorY2) || (split && (nearY(CursorY1Low) || nearY(CursorY2Low)))))
        return CursorPointer::NorthSouth;
    if (CursorXOn) {
        if (!split && 25 < y && y < bottom && (nearX(CursorX1) || nearX(CursorX2)))
            return CursorPointer::WestEast;
        // On a split picture, each X pair only answers within its own half, with the bounds
        // exclusive.
        if (split && 25 < y && y < mid && (nearX(CursorX1) || nearX(CursorX2)))
            return CursorPointer::WestEast;
        if (split && mid < y && y < bottom && (nearX(CursorX1Low) || nearX(CursorX2Low)))
            return CursorPointer::WestEast;
    }
    return CursorPointer::Default;
}

void WaveCursors::release()
{
    DragX1 = DragX2 = DragY1 = DragY2 = false;
    DragX1Low = DragX2Low = DragY1Low = DragY2Low = false;
}

void ClampCursorPlaces(CursorPlaces &d, bool xOn, bool yOn, bool split)
{
    // The upper X pair is clamped even while hidden. The lower X pair is clamped only when shown
    // and split.
    d.x1 = clamp(d.x1, 0, CursorDivisionsX);
    d.x2 = clamp(d.x2, 0, CursorDivisionsX);
    if (xOn && split) {
        d.x1Low = clamp(d.x1Low, 0, CursorDivisionsX);
        d.x2Low = clamp(d.x2Low, 0, CursorDivisionsX);
    }
    if (!yOn)
        return;
    if (!split) {
        d.y1 = clamp(d.y1, 0, CursorDivisionsY);
        d.y2 = clamp(d.y2, 0, CursorDivisionsY);
        return;
    }
    // The split line is at 4 divisions: the upper Y pair is kept in 0..4 and the lower pair in
    // 4..8.
    const double mid = CursorDivisionsY / 2;
    d.y1 = clamp(d.y1, 0, mid);
    d.y2 = clamp(d.y2, 0, mid);
    d.y1Low = clamp(d.y1Low, mid, CursorDivisionsY);
    d.y2Low = clamp(d.y2Low, mid, CursorDivisionsY);
}

void ClampCursors(WaveCursors &c, bool split)
{
    CursorPlaces d{c.CursorX1, c.CursorX2, c.CursorY1, c.CursorY2, c.CursorX1Low, c.CursorX2Low, c.CursorY1Low, c.CursorY2Low};
    ClampCursorPlaces(d, c.CursorXOn, c.CursorYOn, split);
    std::tie(c.CursorX1, c.CursorX2, c.CursorY1, c.CursorY2, c.CursorX1Low, c.CursorX2Low, c.CursorY1Low, c.CursorY2Low) =
        std::tie(d.x1, d.x2, d.y1, d.y2, d.x1Low, d.x2Low, d.y1Low, d.y2Low);
}

CursorLines CursorLinePixels(const WaveCursors &c, double zoom, bool split)
{
    // At zoom 1, an X cursor at 12 divisions lies at pixel 325 and is drawn at 323. One at 0
    // divisions lies at 25 and is drawn at 27.
    const double xHi = 300 * zoom + 23;
    const auto x = [&](double d) { return clamp(CursorPixelX(d, zoom), 27, xHi); };
    const double mid = 100 * zoom + 25;
    // Split: the upper band ends 2 pixels above the line and the lower band starts 2 below it.
    // Unsplit: the upper band reaches 2 pixels above the bottom.
    const double upperHi = split ? mid - 2 : 200 * zoom + 23;
    const auto y = [&](double d, double lo, double hi) { return clamp(CursorPixelY(d, zoom), lo, hi); };
    CursorLines l;
    l.x1 = x(c.CursorX1);
    l.x2 = x(c.CursorX2);
    l.x1Low = x(c.CursorX1Low);
    l.x2Low = x(c.CursorX2Low);
    l.y1 = y(c.CursorY1, 27, upperHi);
    l.y2 = y(c.CursorY2, 27, upperHi);
    l.y1Low = y(c.CursorY1Low, mid + 2, 200 * zoom + 23);
    l.y2Low = y(c.CursorY2Low, mid + 2, 200 * zoom + 23);
    return l;
}
