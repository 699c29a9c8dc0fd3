/*
 * Reads and saves the stored top-left of the transfer dialog, centres a dialog, and places a
 * dialog over a picture so it covers none of a list of rectangles. TransferDialogPlace reads the
 * two stored coordinates through StoredCoordinate and passes them through KeepOnScreen;
 * SaveTransferDialogPlace writes both back in one store call. PlaceClearOf keeps its point unless
 * that point covers something, then falls back to PlaceOver.
 */
#include "transfer/dialogplace.h"

#include "platform/settingsstore.h"
#include "values/rounding.h"

#include <algorithm>
#include <cmath>

// Text that is not a finite number, or that rounds outside the signed 16-bit range (for example
// "40000"), gives fallback instead.
int StoredCoordinate(const QString &text, int fallback)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return fallback;
    const double whole = RoundHalfEven(v);
    if (whole < -32768.0 || whole > 32767.0)
        return fallback;
    return int(whole);
}

// Each axis is checked alone: x equal to screenWidth is kept, while x beyond it, or so far left
// that the whole dialog is off screen, resets to 400 (y likewise to 600).
QPoint KeepOnScreen(QPoint p, int screenWidth, int screenHeight, int dialogWidth, int dialogHeight)
{
    if (p.x() > screenWidth || p.x() < -dialogWidth)
        p.setX(400);
    if (p.y() > screenHeight || p.y() < -dialogHeight)
        p.setY(600);
    return p;
}

QPoint TransferDialogPlace(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight)
{
    const QString section = QString::fromLatin1(ProgressSection);
    const int left = StoredCoordinate(
        GetSetting(section, QString::fromLatin1(ProgressLeftKey), QString::number(DefaultProgressLeft)),
        DefaultProgressLeft);
    const int top = StoredCoordinate(
        GetSetting(section, QString::fromLatin1(ProgressTopKey), QString::number(DefaultProgressTop)),
        DefaultProgressTop);
    return KeepOnScreen(QPoint(left, top), screenWidth, screenHeight, dialogWidth, dialogHeight);
}

void SaveTransferDialogPlace(QPoint topLeft)
{
    const QString section = QString::fromLatin1(ProgressSection);
    // Both together, in one write of the store.
    SaveSettings(section, {{QString::fromLatin1(ProgressLeftKey), QString::number(topLeft.x())},
                           {QString::fromLatin1(ProgressTopKey), QString::number(topLeft.y())}});
}

QPoint CentredDialogPlace(int screenWidth, int screenHeight, int dialogWidth, int dialogHeight)
{
    // A dialog wider than the screen gives a negative left, which KeepOnScreen keeps unless it is
    // below -dialogWidth.
    const float left = float(screenWidth - dialogWidth) / 2.0f;
    const int top = int(RoundHalfEven(double(screenHeight - dialogHeight) / 2.0));
    return KeepOnScreen(QPoint(int(RoundHalfEven(double(left))), top), screenWidth, screenHeight,
                        dialogWidth, dialogHeight);
}

namespace {
// An empty keepClear list always counts as clear.
bool coversNone(QPoint p, QSize dialog, const QList<QRect> &keepClear)
{
    const QRect r(p, dialog);
    for (const QRect &k : keepClear)
        if (r.intersects(k))
            return false;
    return true;
}
} // namespace

QPoint PlaceOver(QSize dialog, const QRect &picture, const QList<QRect> &keepClear, const QRect &screen,
                 QPoint fallback)
{
    if (picture.isEmpty())
        return fallback;
    auto inside = [&](QPoint p) {
        if (screen.isEmpty())
            return p;
        // The max keeps std::clamp's lower bound at or below its upper bound, so a dialog larger
        // than the screen sticks to the left or top edge.
        p.setX(std::clamp(p.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - dialog.width())));
        p.setY(std::clamp(p.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - dialog.height())));
        return p;
    };
    const int left = picture.center().x() + 1 - dialog.width() / 2;
    // The margin is half the spare height, held to 0..8: a 300-high picture with a 100-high dialog
    // gives 8, and a 110-high picture gives 5.
    const int margin = std::max(0, std::min(8, (picture.height() - dialog.height()) / 2));
    const QPoint tries[] = {
        QPoint(left, picture.bottom() + 1 - margin - dialog.height()),
        QPoint(left, picture.center().y() + 1 - dialog.height() / 2),
        QPoint(left, picture.top() + margin),
    };
    // Bottom, centre and top are tried in that order, and the first clamped spot that covers
    // nothing wins.
    for (const QPoint &p : tries) {
        const QPoint q = inside(p);
        if (coversNone(q, dialog, keepClear))
            return q;
    }
    return fallback;
}

QPoint PlaceClearOf(QPoint at, QSize dialog, const QRect &picture, const QList<QRect> &keepClear,
                    const QRect &screen)
{
    if (coversNone(at, dialog, keepClear) || picture.isEmpty())
        return at;
    return PlaceOver(dialog, picture, keepClear, screen, at);
}
