#pragma once
// Whether the item windows of an item area show their titles, judged from the
// drawing itself: where a frame's title text inks (its title bar drawn with
// its title and with a blank one, compared), and what of that lies in the
// area's view, uncovered by every window above the frame in the stacking
// order.

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegion>
#include <QStringList>

// The rectangle the title's text of frame inks, from the frame's top left;
// empty when its title bar draws no text.
inline QRect titleInk(QMdiSubWindow *frame)
{
    const QRect bar(0, 0, frame->width(), frame->contentsMargins().top());
    const QString title = frame->windowTitle();
    const QImage with = frame->grab(bar).toImage();
    frame->setWindowTitle(QStringLiteral(" "));
    const QImage without = frame->grab(bar).toImage();
    frame->setWindowTitle(title);
    QRect ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

// What is in view of rect (in the area's viewport) under the windows that lie
// above frame.
inline QRegion inViewUnder(QMdiArea *area, QMdiSubWindow *frame, const QRect &rect)
{
    const QList<QMdiSubWindow *> stack = area->subWindowList(QMdiArea::StackingOrder);
    QRegion seen = QRegion(rect).intersected(area->viewport()->rect());
    for (qsizetype k = stack.indexOf(frame) + 1; k > 0 && k < stack.size(); ++k)
        if (stack[k]->isVisible())
            seen -= stack[k]->geometry();
    return seen;
}

// The shown, not minimised item windows whose title cannot be read whole:
// a text shortened to fit its title bar, or any of its ink out of view.
// Each as its title, where its text inks and where it lies.
inline QStringList hiddenTitles(QMdiArea *area)
{
    QStringList out;
    const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
    for (QMdiSubWindow *frame : area->subWindowList(QMdiArea::StackingOrder)) {
        if (!frame->isVisible() || frame->isMinimized())
            continue;
        const QRect ink = titleInk(frame).translated(frame->pos());
        const QRect at = frame->geometry();
        const QString where = QStringLiteral("%1 (text %2,%3 %4x%5, window %6,%7 %8x%9)")
                                  .arg(frame->windowTitle())
                                  .arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())
                                  .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        if (ink.isEmpty() || ink.width() < metrics.horizontalAdvance(frame->windowTitle()) - 3)
            out << where + QStringLiteral(": not drawn whole");
        else if (inViewUnder(area, frame, ink) != QRegion(ink))
            out << where + QStringLiteral(": covered");
    }
    return out;
}
