#include "workspace/itemplacement.h"

#include "app/appstate.h"

#include <QAction>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QRegion>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

constexpr int kCascadeStep = 24;  // pixels between cascaded windows
constexpr int kCascadeSteps = 8;  // then the cascade starts again at the top left

// The frame's minimum follows its window's: captions set after the window
// opened (a language applied, a file's texts) may need more room than the
// window's first minimum gave.
class FrameMinimum final : public QObject {
public:
    FrameMinimum(QMdiSubWindow *sub, QWidget *window) : QObject(sub), sub_(sub), window_(window)
    {
        setObjectName(QStringLiteral("frameMinimum"));
        // A window with a layout hears of its own changes; a window without
        // one tells its frame when its minimum changes.
        window->installEventFilter(this);
        sub->installEventFilter(this);
    }
    static QSize frameOf(QMdiSubWindow *sub)
    {
        QMargins m = sub->contentsMargins();
        if (QLayout *l = sub->layout())
            m += l->contentsMargins();
        return QSize(m.left() + m.right(), m.top() + m.bottom());
    }
    static QSize minimumOf(QWidget *window)
    {
        return window->minimumSize().expandedTo(window->minimumSizeHint()).expandedTo(QSize(1, 1));
    }
    void apply()
    {
        if (!window_ || window_->parentWidget() != sub_)
            return; // the window has gone, or moved to another frame
        if (sub_->isMinimized())
            return; // its title bar alone; the minimum returns with the window
        const QSize wanted = minimumOf(window_) + frameOf(sub_);
        if (sub_->minimumSize() == wanted)
            return;
        sub_->setMinimumSize(wanted);
        if (sub_->width() < wanted.width() || sub_->height() < wanted.height())
            sub_->resize(sub_->size().expandedTo(wanted));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((watched == window_ || watched == sub_) && event->type() == QEvent::LayoutRequest)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    QMdiSubWindow *sub_;
    QPointer<QWidget> window_;
};

// The frame of an item window. Qt writes the texts of a frame's system menu
// (Restore, Move, Size, ...) once, when the frame is made; on a language
// switch the frame takes them again from a frame made under the new
// translations.
class ItemFrame final : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;

protected:
    void changeEvent(QEvent *event) override
    {
        // Minimised, the frame shrinks to its title bar, which the window's
        // minimum would otherwise hold open below it; restored, the minimum
        // comes back.
        const bool stateChange = event->type() == QEvent::WindowStateChange;
        if (stateChange && isMinimized())
            setMinimumSize(0, 0);
        QMdiSubWindow::changeEvent(event);
        if (stateChange && !isMinimized())
            if (auto *m = findChild<FrameMinimum *>(QStringLiteral("frameMinimum"), Qt::FindDirectChildrenOnly))
                m->apply();
        if (event->type() == QEvent::LanguageChange)
            retitleSystemMenu();
    }

private:
    void retitleSystemMenu()
    {
        QMenu *menu = systemMenu();
        if (!menu)
            return;
        QMdiSubWindow fresh;
        const QList<QAction *> now = fresh.systemMenu() ? fresh.systemMenu()->actions() : QList<QAction *>();
        const QList<QAction *> mine = menu->actions();
        if (now.size() != mine.size())
            return;
        for (qsizetype i = 0; i < mine.size(); ++i)
            mine[i]->setText(now[i]->text());
    }
};

// Shares total among windows of the given minimums: each gets its minimum,
// and those whose minimum is below an equal share get that share of what the
// larger ones leave. When the minimums add up to more than total, each gets
// its minimum.
QList<int> shareLength(const QList<int> &minimums, int total)
{
    const qsizetype n = minimums.size();
    QList<int> out(minimums);
    QList<qsizetype> order(n);
    for (qsizetype i = 0; i < n; ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return minimums[a] > minimums[b]; });
    int left = total;
    qsizetype count = n;
    qsizetype k = 0;
    // The largest minimums above an equal share of what remains keep them.
    for (; k < n && count > 0; ++k) {
        const int m = minimums[order[k]];
        if (qint64(m) * count <= left)
            break;
        left -= m;
        --count;
    }
    if (count == 0 || left <= 0)
        return out;
    // The rest share what remains; the odd pixels go to the first of them.
    QList<qsizetype> rest(order.begin() + k, order.end());
    std::sort(rest.begin(), rest.end());
    const int each = left / int(count);
    int odd = left % int(count);
    for (qsizetype i : rest) {
        out[i] = each + (odd > 0 ? 1 : 0);
        if (odd > 0)
            --odd;
    }
    return out;
}

} // namespace

namespace {

// How many windows go into each line, in the windows' order.
using LineCounts = QList<int>;

// Every way of cutting n windows into `lines` lines of at least one, the
// even cuts first (the largest line as small as it can be, then the fuller
// lines first: 3 + 2 before 2 + 3). Past a dozen windows only the even cut.
QList<LineCounts> cutsInto(int n, int lines)
{
    QList<LineCounts> out;
    if (lines < 1 || lines > n)
        return out;
    if (n <= 12) {
        LineCounts c;
        std::function<void(int)> walk = [&](int left) {
            const int line = int(c.size());
            if (line == lines - 1) {
                c << left;
                out << c;
                c.removeLast();
                return;
            }
            for (int k = left - (lines - line - 1); k >= 1; --k) {
                c << k;
                walk(left - k);
                c.removeLast();
            }
        };
        walk(n);
        std::stable_sort(out.begin(), out.end(), [](const LineCounts &x, const LineCounts &y) {
            return *std::max_element(x.begin(), x.end()) < *std::max_element(y.begin(), y.end());
        });
    } else {
        LineCounts c;
        for (int line = 0; line < lines; ++line)
            c << n / lines + (line < n % lines ? 1 : 0);
        out << c;
    }
    return out;
}

// Windows in lines: each line the indexes of its windows, in their order.
struct Tiling {
    bool sideBySide = true;
    QList<QList<int>> lines;
};

bool linesFit(const QList<QList<int>> &lines, const QList<QSize> &minimums, QSize area, bool sideBySide)
{
    auto along = [sideBySide](QSize s) { return sideBySide ? s.width() : s.height(); };
    auto across = [sideBySide](QSize s) { return sideBySide ? s.height() : s.width(); };
    qint64 acrossUsed = 0;
    for (const QList<int> &line : lines) {
        qint64 sum = 0;
        int need = 0;
        for (const int i : line) {
            sum += along(minimums[i]);
            need = std::max(need, across(minimums[i]));
        }
        if (sum > along(area))
            return false;
        acrossUsed += need;
    }
    return acrossUsed <= across(area);
}

// The windows in their order, cut into lines of the counts given.
Tiling tilingOf(const LineCounts &cut, bool sideBySide)
{
    Tiling t{sideBySide, {}};
    int first = 0;
    for (const int count : cut) {
        QList<int> line;
        for (int i = first; i < first + count; ++i)
            line << i;
        t.lines << line;
        first += count;
    }
    return t;
}

// The first cut of the windows in their order, in the fewest lines, that
// shows every window whole in the area: each line holds its windows'
// smallest lengths, and the lines their smallest extents.
std::optional<Tiling> fittingCut(const QList<QSize> &minimums, QSize area, bool sideBySide)
{
    const int n = int(minimums.size());
    for (int lines = 1; lines <= n; ++lines) {
        for (const LineCounts &cut : cutsInto(n, lines)) {
            const Tiling t = tilingOf(cut, sideBySide);
            if (linesFit(t.lines, minimums, area, sideBySide))
                return t;
        }
    }
    return std::nullopt;
}

// Failing a cut in order, any grouping of a few windows into lines (a tall
// window with the narrow ones, the wide ones apart): the fewest lines, the
// largest line as small as can be. Each line keeps its windows in their
// order, and the lines follow their first windows' order.
std::optional<Tiling> fittingGrouping(const QList<QSize> &minimums, QSize area, bool sideBySide)
{
    const int n = int(minimums.size());
    if (n > 8)
        return std::nullopt; // 4,140 groupings of eight; beyond, too many to try
    std::optional<Tiling> best;
    int bestLines = n + 1;
    int bestLargest = n + 1;
    // Every grouping once, as the group number of each window (each window
    // in a group already used or in the next new one).
    QList<int> group(n, 0);
    std::function<void(int, int)> walk = [&](int i, int groups) {
        if (groups > bestLines)
            return;
        if (i == n) {
            QList<QList<int>> lines(groups);
            for (int k = 0; k < n; ++k)
                lines[group[k]] << k;
            int largest = 0;
            for (const QList<int> &line : lines)
                largest = std::max(largest, int(line.size()));
            if ((groups < bestLines || (groups == bestLines && largest < bestLargest))
                && linesFit(lines, minimums, area, sideBySide)) {
                best = Tiling{sideBySide, lines};
                bestLines = groups;
                bestLargest = largest;
            }
            return;
        }
        for (int g = 0; g <= groups && g < n; ++g) {
            group[i] = g;
            walk(i + 1, std::max(groups, g + 1));
        }
    };
    walk(0, 0);
    return best;
}

std::optional<Tiling> fittingTiling(const QList<QSize> &minimums, QSize area, bool sideBySide)
{
    if (auto t = fittingCut(minimums, area, sideBySide))
        return t;
    return fittingGrouping(minimums, area, sideBySide);
}

// Lengths of windows side by side in total, and where each starts. Where
// their minimums let them, they share total (shareLength) one after the
// other. Where they do not, each keeps its minimum and they overlap, spread
// evenly from the start of total to its end: each later window covers as
// much of the one before it as any other does, and the left (or top) part
// of every window, its title bar's start, stays in view.
struct Spread {
    QList<int> starts;
    QList<int> lengths;
};

Spread spreadLengths(const QList<int> &minimums, int total)
{
    const qsizetype n = minimums.size();
    Spread out;
    qint64 sum = 0;
    for (const int m : minimums)
        sum += m;
    if (sum <= total) {
        out.lengths = shareLength(minimums, total);
        int at = 0;
        for (const int length : out.lengths) {
            out.starts << at;
            at += length;
        }
        return out;
    }
    out.lengths = minimums;
    // What reaches beyond total, taken back between neighbours; the odd
    // pixels from the first gaps.
    const qint64 over = sum - total;
    const qint64 gaps = std::max<qint64>(n - 1, 1);
    // Where a window is shorter than what its neighbour takes back, the
    // next one would start before it: each starts within total where it
    // can (one longer than total at its start).
    qint64 at = 0;
    for (qsizetype i = 0; i < n; ++i) {
        out.starts << int(std::clamp<qint64>(at, 0, std::max<qint64>(total - minimums[i], 0)));
        const qint64 back = over / gaps + (i < over % gaps ? 1 : 0);
        at += minimums[i] - (i + 1 < n ? back : 0);
    }
    return out;
}

// The windows' rectangles for the lines of t: each line across the area's
// whole length and as deep as its deepest window needs; the lines share the
// area's depth. Where a line's windows (or the lines) do not fit, they keep
// their minimums and overlap, spread over the area (spreadLengths).
QList<QRect> layOut(const QList<QSize> &minimums, const QRect &area, const Tiling &t)
{
    const bool sideBySide = t.sideBySide;
    auto along = [sideBySide](QSize s) { return sideBySide ? s.width() : s.height(); };
    auto across = [sideBySide](QSize s) { return sideBySide ? s.height() : s.width(); };
    QList<int> needs;
    for (const QList<int> &line : t.lines) {
        int need = 0;
        for (const int i : line)
            need = std::max(need, across(minimums[i]));
        needs << need;
    }
    const Spread lines = spreadLengths(needs, across(area.size()));
    QList<QRect> out(minimums.size());
    for (qsizetype l = 0; l < t.lines.size(); ++l) {
        const QList<int> &line = t.lines[l];
        QList<int> mins;
        for (const int i : line)
            mins << along(minimums[i]);
        const Spread windows = spreadLengths(mins, along(area.size()));
        for (qsizetype k = 0; k < line.size(); ++k) {
            const int i = line[k];
            const int alongAt = windows.starts[k];
            const int acrossAt = lines.starts[l];
            const int length = windows.lengths[k];
            // A line deeper than the area (a window larger than it) takes
            // the others of the line no further than the area's edge.
            const int depth = std::max(std::min(lines.lengths[l], across(area.size()) - acrossAt),
                                       across(minimums[i]));
            out[i] = sideBySide ? QRect(area.left() + alongAt, area.top() + acrossAt, length, depth)
                                : QRect(area.left() + acrossAt, area.top() + alongAt, depth, length);
        }
    }
    return out;
}

// How a grid of overlapping windows shows them: each window is covered by
// those after it (the later ones lie on top) and by the area's edges. First
// how many show the start of their title bar (their icon and a few letters),
// then how many show their title (the middle of the title bar, where a
// title stands centred), then how much of the least shown one is in view,
// from 0 to 1.
struct Shown {
    int titles = 0;
    int titleStarts = 0;
    double least = 1.0;
    bool operator>(const Shown &o) const
    {
        if (titleStarts != o.titleStarts)
            return titleStarts > o.titleStarts;
        if (titles != o.titles)
            return titles > o.titles;
        return least > o.least;
    }
};

Shown shownOf(const QList<QRect> &rects, const QRect &area)
{
    constexpr int titleHeight = 20; // a frame's title bar, at its top
    constexpr int titleStart = 80;  // its icon and a few letters
    constexpr int halfTitle = 40;   // half of a short title, either side of the middle
    Shown out;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        // How far the title bar shows whole from its left end.
        const QRect &r = rects[i];
        const QRect bar(r.left(), r.top(), r.width(), titleHeight);
        if (!area.contains(bar.topLeft()) || !area.contains(bar.bottomLeft()))
            continue;
        int shown = std::min(r.width(), area.right() + 1 - r.left());
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            if (rects[j].intersects(bar))
                shown = std::min(shown, std::max(rects[j].left() - r.left(), 0));
        out.titleStarts += shown >= titleStart ? 1 : 0;
        out.titles += shown >= r.width() / 2 + halfTitle ? 1 : 0;
    }
    double &least = out.least;
    for (qsizetype i = 0; i < rects.size(); ++i) {
        QRegion shown = QRegion(rects[i]).intersected(area);
        for (qsizetype j = i + 1; j < rects.size(); ++j)
            shown -= rects[j];
        qint64 pixels = 0;
        for (const QRect &r : shown)
            pixels += qint64(r.width()) * r.height();
        const qint64 whole = std::max<qint64>(qint64(rects[i].width()) * rects[i].height(), 1);
        least = std::min(least, double(pixels) / double(whole));
    }
    return out;
}

// Where no grid fits, the grid of either way (the way asked for first, the
// fewest lines first, the even cuts first) that shows the most title bars'
// starts, then the most titles, then most of its least shown window. Past
// eight windows only the even cut of each number of lines is tried (every
// cut of twelve would be 2,048 for each way).
Tiling mostShownTiling(const QList<QSize> &minimums, const QRect &area, bool sideBySide)
{
    const int n = int(minimums.size());
    std::optional<Tiling> best;
    Shown bestShown{-1, -1, -1.0};
    for (const bool way : {sideBySide, !sideBySide}) {
        for (int lines = 1; lines <= n; ++lines) {
            QList<LineCounts> cuts = cutsInto(n, lines);
            if (n > 8)
                cuts.resize(std::min<qsizetype>(cuts.size(), 1));
            for (const LineCounts &cut : cuts) {
                const Tiling t = tilingOf(cut, way);
                const Shown shown = shownOf(layOut(minimums, area, t), area);
                if (shown > bestShown) {
                    best = t;
                    bestShown = shown;
                }
            }
        }
    }
    return *best;
}

} // namespace

QList<QRect> tiledRects(const QList<QSize> &minimums, const QRect &area, bool sideBySide, bool *fits)
{
    const int n = int(minimums.size());
    if (fits)
        *fits = true;
    if (n == 0)
        return {};
    // The fewest lines of the way asked for that show every window whole;
    // failing that, the other way's grid (five windows too high for one
    // column and too wide for three may still fit in two); failing that too,
    // the grid that shows most of each window, overlapping.
    std::optional<Tiling> t = fittingTiling(minimums, area.size(), sideBySide);
    if (!t)
        t = fittingTiling(minimums, area.size(), !sideBySide);
    if (t)
        return layOut(minimums, area, *t);
    if (fits)
        *fits = false;
    return layOut(minimums, area, mostShownTiling(minimums, area, sideBySide));
}

QRect itemWindowRect(QSize want, QSize minimum, const QRect &area, int others)
{
    const QSize size(std::max(minimum.width(), std::min(want.width(), area.width())),
                     std::max(minimum.height(), std::min(want.height(), area.height())));
    const int step = (std::max(others, 0) % kCascadeSteps) * kCascadeStep;
    // Moved back in where it would stick out; the top left stays inside when
    // even the minimum is larger than the area.
    const int x = std::max(area.left(), std::min(area.left() + step, area.right() + 1 - size.width()));
    const int y = std::max(area.top(), std::min(area.top() + step, area.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

void placeNewItemWindow(QWidget *window)
{
    auto *sub = window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
    QMdiArea *area = sub ? sub->mdiArea() : nullptr;
    if (!area)
        return;
    // The frame around the window: title bar and borders (the sub-window's
    // margins), and what its layout adds.
    const QSize frame = FrameMinimum::frameOf(sub);
    const QSize minimum = FrameMinimum::minimumOf(window);
    const QSize design = window->sizeHint().expandedTo(minimum);
    sub->setMinimumSize(minimum + frame);
    if (!sub->findChild<QObject *>(QStringLiteral("frameMinimum"), Qt::FindDirectChildrenOnly))
        new FrameMinimum(sub, window);
    int others = 0;
    for (QMdiSubWindow *w : area->subWindowList())
        others += w != sub && w->isVisible() && !w->isMinimized();
    if (sub->isMaximized() || sub->isMinimized())
        sub->showNormal();
    sub->setGeometry(itemWindowRect(design + frame, minimum + frame, area->viewport()->rect(), others));
}

QWidget *itemFrame(QWidget *window)
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        return sub;
    return window;
}

void addToItemArea(QWidget *window, bool deleteFrameOnClose)
{
    // The item area is the main window's central widget.
    auto *main = qobject_cast<QMainWindow *>(app().shell.MainForm.data());
    auto *area = main ? qobject_cast<QMdiArea *>(main->centralWidget()) : nullptr;
    if (!area)
        return;
    auto *sub = new ItemFrame;
    sub->setAttribute(Qt::WA_DeleteOnClose, deleteFrameOnClose);
    sub->setWidget(window);
    area->addSubWindow(sub);
}

void showItemWindow(QWidget *window)
{
    QWidget *frame = itemFrame(window);
    frame->show();
    window->show();
    frame->raise();
    if (auto *sub = qobject_cast<QMdiSubWindow *>(frame))
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
}
