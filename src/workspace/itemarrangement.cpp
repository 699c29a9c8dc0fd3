#include "workspace/itemarrangement.h"

#include "workspace/itemplacement.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

namespace {

// The item windows an arrangement lays out: those shown and not minimised,
// in the order they were opened.
QList<QMdiSubWindow *> shownItemWindows(const QMdiArea *mdi)
{
    QList<QMdiSubWindow *> ws;
    for (QMdiSubWindow *w : mdi->subWindowList())
        if (w->isVisible() && !w->isMinimized())
            ws << w;
    return ws;
}

// The rectangles layOut gives for the item area: the whole area, as it is
// once nothing sticks out of it and its scroll bars have gone (unscrolled
// first, so that the windows land where the area starts). Windows that reach
// beyond it bring a scroll bar, which takes its room from the other
// direction: one reaching below the area, from its width; one reaching past
// its right edge, from its height. They are laid out again in what is left.
QList<QRect> layOutInArea(QMdiArea *mdi, const std::function<QList<QRect>(const QRect &area)> &layOut)
{
    mdi->horizontalScrollBar()->setValue(0);
    mdi->verticalScrollBar()->setValue(0);
    const QRect area(QPoint(0, 0), mdi->contentsRect().size());
    QList<QRect> rects = layOut(area);
    QRect reach;
    for (const QRect &r : rects)
        reach |= r;
    if (area.contains(reach))
        return rects;
    const int bar = mdi->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, mdi);
    return layOut(
        area.adjusted(0, 0, reach.bottom() > area.bottom() ? -bar : 0, reach.right() > area.right() ? -bar : 0));
}

} // namespace

void ItemArrangement::arrange(Kind how)
{
    switch (how) {
    case Kind::Cascade: cascade(); break;
    case Kind::TileHorizontal: tile(false); break; // one above the other, each the full width
    case Kind::TileVertical: tile(true); break;    // side by side, each the full height
    case Kind::None: return;
    }
    // Where each window was put, to tell later whether they still lie so.
    arranged_ = how;
    places_.clear();
    for (QMdiSubWindow *w : shownItemWindows(area_))
        places_.append({w, w->geometry()});
}

ItemArrangement::Kind ItemArrangement::inForce() const
{
    if (arranged_ == Kind::None)
        return Kind::None;
    const QList<QMdiSubWindow *> shown = shownItemWindows(area_);
    if (shown.size() != places_.size())
        return Kind::None;
    for (const auto &[w, place] : places_)
        if (!w || !shown.contains(w.data()) || w->geometry() != place)
            return Kind::None;
    return arranged_;
}

void ItemArrangement::keepThrough(const std::function<void()> &change)
{
    const Kind arranged = inForce();
    change();
    if (arranged == Kind::None)
        return;
    // The bars' new heights laid out now (the status bar sets its own as it
    // lays itself out), so that the area has its new size; and the item
    // windows' new least sizes, which reach their frames a level of
    // nesting at a time (a text tells its box, the box its window, the
    // window its frame), each level as its layout is laid out.
    int depth = 0;
    for (QWidget *w : area_->findChildren<QWidget *>()) {
        int d = 0;
        for (QWidget *p = w; p && p != area_; p = p->parentWidget())
            ++d;
        depth = std::max(depth, d);
    }
    for (int level = 0; level <= depth; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout *l = area_->window()->layout()) {
        l->invalidate();
        l->activate();
    }
    arrange(arranged);
}

void ItemArrangement::cascade()
{
    // The shown item windows in the order they were opened, the one being
    // worked in last: it ends the cascade, on top, as a desktop's cascade
    // leaves it. Minimised windows stay where they lie.
    QList<QMdiSubWindow *> ws = shownItemWindows(area_);
    if (ws.isEmpty())
        return;
    QMdiSubWindow *active = area_->activeSubWindow();
    if (ws.removeOne(active))
        ws << active;
    else
        active = nullptr;
    QList<QSize> wanted;
    QList<QSize> minimums;
    int titleBar = 0;
    for (QMdiSubWindow *w : ws) {
        w->showNormal();
        wanted << w->sizeHint();
        minimums << w->minimumSize().expandedTo(w->minimumSizeHint());
        // Each step down a whole title bar (the frame above the window).
        titleBar = std::max(titleBar, w->contentsMargins().top());
    }
    const QSize step(titleBar, titleBar);
    const QList<QRect> rects = layOutInArea(
        area_, [&](const QRect &area) { return cascadedRects(wanted, minimums, area, step); });
    for (qsizetype i = 0; i < ws.size(); ++i) {
        ws[i]->setGeometry(rects[i]);
        ws[i]->raise();
    }
    if (active && area_->activeSubWindow() != active)
        area_->setActiveSubWindow(active);
}

void ItemArrangement::tile(bool sideBySide)
{
    // The shown, not minimised item windows share the area.
    const QList<QMdiSubWindow *> ws = shownItemWindows(area_);
    if (ws.isEmpty())
        return;
    QList<QSize> minimums;
    for (QMdiSubWindow *w : ws) {
        w->showNormal();
        minimums << w->minimumSize().expandedTo(w->minimumSizeHint());
    }
    bool fits = true;
    QList<int> stacking;
    const TitleTextRect titles = titleTextsOf(ws);
    const QList<QRect> rects = layOutInArea(area_, [&](const QRect &area) {
        return tiledRects(minimums, area, sideBySide, titles, &fits, &stacking);
    });
    for (qsizetype i = 0; i < ws.size(); ++i)
        ws[i]->setGeometry(rects[i]);
    if (!fits) {
        // Overlapping windows lie as they were laid out, each one over the
        // end of the one below it, so that every one shows its title.
        for (const int i : stacking)
            ws[i]->raise();
        scrollToActiveWindow();
    }
}

void ItemArrangement::scrollToActiveWindow()
{
    // Where the windows cannot all show whole, the one being worked in does:
    // the area scrolls to it (its top left corner first when it is larger).
    QMdiSubWindow *active = area_->activeSubWindow();
    if (!active || !active->isVisible())
        return;
    const QRect view = area_->viewport()->rect();
    const QRect at = active->geometry();
    const auto shift = [](int start, int end, int viewStart, int viewEnd) {
        if (start < viewStart || end - start > viewEnd - viewStart)
            return start - viewStart;
        return end > viewEnd ? end - viewEnd : 0;
    };
    const int dx = shift(at.left(), at.right(), view.left(), view.right());
    const int dy = shift(at.top(), at.bottom(), view.top(), view.bottom());
    if (dx)
        area_->horizontalScrollBar()->setValue(area_->horizontalScrollBar()->value() + dx);
    if (dy)
        area_->verticalScrollBar()->setValue(area_->verticalScrollBar()->value() + dy);
}

void ItemArrangement::arrangeIcons()
{
    const QRect area = area_->viewport()->rect();
    int x = 0;
    for (QMdiSubWindow *w : area_->subWindowList()) {
        if (!w->isMinimized())
            continue;
        w->move(x, area.height() - w->height());
        x += w->width();
    }
}
