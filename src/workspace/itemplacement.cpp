#include "workspace/itemplacement.h"

#include "app/appstate.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QImage>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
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
// much of the one before it as any other does. Where keeps are given (for
// each window, how much of its start must stay in view: its title), no
// window covers that much of the one before it, as long as total leaves room
// for it: the windows move as little from the even spread as that takes.
struct Spread {
    QList<int> starts;
    QList<int> lengths;
};

// The latest each window of a line may start so that it and every later one,
// each past the kept start of the one before it, end within total; empty
// where the first can start nowhere for that.
QList<qint64> latestStarts(const QList<int> &minimums, const QList<int> &keeps, int total)
{
    const qsizetype n = minimums.size();
    QList<qint64> latest(n);
    for (qsizetype i = n - 1; i >= 0; --i) {
        latest[i] = qint64(total) - minimums[i];
        if (i + 1 < n)
            latest[i] = std::min(latest[i], latest[i + 1] - std::max(keeps.value(i), 0));
    }
    qint64 earliest = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (earliest > latest[i])
            return {};
        earliest += std::max(keeps.value(i), 0);
    }
    return latest;
}

Spread spreadLengths(const QList<int> &minimums, int total, const QList<int> &keeps = {})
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
    if (keeps.size() != n)
        return out;
    const QList<qint64> latest = latestStarts(minimums, keeps, total);
    if (latest.isEmpty())
        return out; // no room to keep every title in view
    qint64 previous = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qint64 first = i == 0 ? 0 : previous + std::max(keeps[i - 1], 0);
        previous = std::clamp<qint64>(out.starts[i], first, latest[i]);
        out.starts[i] = int(previous);
    }
    return out;
}

// How much of a window's start, along its width or its height, shows its
// title's text.
int titleKeep(const TitleTextRect &titleText, qsizetype window, int width, bool alongWidth)
{
    if (!titleText)
        return 0;
    const QRect text = titleText(window, width);
    if (text.isEmpty())
        return 0;
    return std::max(alongWidth ? text.right() + 1 : text.bottom() + 1, 0);
}

// What of the start of each window of a line (as deep as need across it) the
// next one over it leaves in view: its title's text (windows side by side) or
// its title bar's depth to the text's foot (windows one under the other).
QList<int> keepsAlong(const QList<QSize> &minimums, const QList<int> &line, int need, bool sideBySide,
                      const TitleTextRect &titleText)
{
    QList<int> keeps;
    for (const int i : line)
        keeps << (sideBySide ? titleKeep(titleText, i, minimums[i].width(), true)
                             : titleKeep(titleText, i, need, false));
    return keeps;
}

// What a line over the one before it leaves in view of that line: below its
// title bars (lines one under the other), or right of its titles' texts
// (lines side by side, each window as wide as its line).
int lineKeep(const QList<QSize> &minimums, const QList<int> &line, int need, bool sideBySide,
             const TitleTextRect &titleText)
{
    int keep = 0;
    for (const int i : line)
        keep = std::max(keep, sideBySide ? titleKeep(titleText, i, minimums[i].width(), false)
                                         : titleKeep(titleText, i, need, true));
    return keep;
}

// The windows' rectangles for the lines of t: each line across the area's
// whole length and as deep as its deepest window needs; the lines share the
// area's depth. Where a line's windows (or the lines) do not fit, they keep
// their minimums and overlap, spread over the area (spreadLengths), each
// clear of the title's text of the one before it where the area has room.
QList<QRect> layOut(const QList<QSize> &minimums, const QRect &area, const Tiling &t, const TitleTextRect &titleText)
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
    QList<int> lineKeeps;
    for (qsizetype l = 0; l < t.lines.size(); ++l)
        lineKeeps << lineKeep(minimums, t.lines[l], needs[l], sideBySide, titleText);
    const Spread lines = spreadLengths(needs, across(area.size()), lineKeeps);
    QList<QRect> out(minimums.size());
    for (qsizetype l = 0; l < t.lines.size(); ++l) {
        const QList<int> &line = t.lines[l];
        QList<int> mins;
        for (const int i : line)
            mins << along(minimums[i]);
        const Spread windows = spreadLengths(mins, along(area.size()),
                                             keepsAlong(minimums, line, needs[l], sideBySide, titleText));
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

// How overlapping windows show: each window is covered by those that lie
// above it and by the area's edges. First
// how many show their title's whole text, where it is drawn, then how much of
// the least shown one is in view, from 0 to 1.
struct Shown {
    int titles = 0;
    double least = 1.0;
    bool operator>(const Shown &o) const
    {
        if (titles != o.titles)
            return titles > o.titles;
        return least > o.least;
    }
};

// How the windows of t lie, from the lowest up: line by line, the windows of
// each line in their order (for a cut of the windows in their order, simply
// their order).
QList<int> stackingOf(const Tiling &t)
{
    QList<int> out;
    for (const QList<int> &line : t.lines)
        out << line;
    return out;
}

Shown shownOf(const QList<QRect> &rects, const QList<int> &stacking, const QRect &area, const TitleTextRect &titleText)
{
    Shown out;
    for (qsizetype k = 0; k < stacking.size() && titleText; ++k) {
        const int i = stacking[k];
        const QRect text = titleText(i, rects[i].width()).translated(rects[i].topLeft());
        bool readable = !text.isEmpty() && area.contains(text);
        for (qsizetype above = k + 1; above < stacking.size() && readable; ++above)
            readable = !rects[stacking[above]].intersects(text);
        out.titles += readable ? 1 : 0;
    }
    double &least = out.least;
    for (qsizetype k = 0; k < stacking.size(); ++k) {
        const QRect &r = rects[stacking[k]];
        QRegion shown = QRegion(r).intersected(area);
        for (qsizetype above = k + 1; above < stacking.size(); ++above)
            shown -= rects[stacking[above]];
        qint64 pixels = 0;
        for (const QRect &part : shown)
            pixels += qint64(part.width()) * part.height();
        const qint64 whole = std::max<qint64>(qint64(r.width()) * r.height(), 1);
        least = std::min(least, double(pixels) / double(whole));
    }
    return out;
}

// Beyond the grids of the windows in their order: the windows taken in the
// order given into lines, each line as full as it can be (up to most) while
// every title of it stays in view.
Tiling packedTiling(const QList<QSize> &minimums, const QRect &area, bool sideBySide, const QList<int> &order, int most,
                    const TitleTextRect &titleText)
{
    auto along = [sideBySide](QSize s) { return sideBySide ? s.width() : s.height(); };
    auto across = [sideBySide](QSize s) { return sideBySide ? s.height() : s.width(); };
    Tiling t{sideBySide, {}};
    QList<int> line;
    for (const int i : order) {
        QList<int> longer = line;
        longer << i;
        std::sort(longer.begin(), longer.end());
        int need = 0;
        QList<int> mins;
        for (const int k : longer) {
            need = std::max(need, across(minimums[k]));
            mins << along(minimums[k]);
        }
        if (!line.isEmpty()
            && (line.size() >= most
                || latestStarts(mins, keepsAlong(minimums, longer, need, sideBySide, titleText), along(area.size()))
                       .isEmpty())) {
            t.lines << line;
            line = {i};
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        t.lines << line;
    return t;
}

// Where no grid fits, the grid of either way (the way asked for first, the
// fewest lines first, the even cuts first) that shows the most titles whole,
// then most of its least shown window. Past eight windows only the even cut
// of each number of lines is tried (every cut of twelve would be 2,048 for
// each way). Beyond those grids, the windows packed into lines in their order
// or the deepest first (a tall window only fits in an early line when the
// lines after it each leave a title bar of it in view), each line up to one,
// two, ... windows: the first of all these that shows the most.
Tiling mostShownTiling(const QList<QSize> &minimums, const QRect &area, bool sideBySide, const TitleTextRect &titleText)
{
    const int n = int(minimums.size());
    QList<Tiling> candidates;
    for (const bool way : {sideBySide, !sideBySide}) {
        for (int lines = 1; lines <= n; ++lines) {
            QList<LineCounts> cuts = cutsInto(n, lines);
            if (n > 8)
                cuts.resize(std::min<qsizetype>(cuts.size(), 1));
            for (const LineCounts &cut : cuts)
                candidates << tilingOf(cut, way);
        }
    }
    for (const bool way : {sideBySide, !sideBySide}) {
        QList<int> inOrder(n);
        for (int i = 0; i < n; ++i)
            inOrder[i] = i;
        QList<int> deepest = inOrder;
        std::stable_sort(deepest.begin(), deepest.end(), [&](int a, int b) {
            return way ? minimums[a].height() > minimums[b].height() : minimums[a].width() > minimums[b].width();
        });
        for (const QList<int> &order : {inOrder, deepest})
            for (int most = 1; most <= n; ++most)
                candidates << packedTiling(minimums, area, way, order, most, titleText);
    }
    std::optional<Tiling> best;
    Shown bestShown{-1, -1.0};
    for (const Tiling &t : candidates) {
        const Shown shown = shownOf(layOut(minimums, area, t, titleText), stackingOf(t), area, titleText);
        if (shown > bestShown) {
            best = t;
            bestShown = shown;
        }
    }
    return *best;
}

} // namespace

QList<QRect> tiledRects(const QList<QSize> &minimums, const QRect &area, bool sideBySide,
                        const TitleTextRect &titleText, bool *fits, QList<int> *stacking)
{
    const int n = int(minimums.size());
    if (fits)
        *fits = true;
    if (stacking) {
        stacking->clear();
        for (int i = 0; i < n; ++i)
            *stacking << i;
    }
    if (n == 0)
        return {};
    // The fewest lines of the way asked for that show every window whole;
    // failing that, the other way's grid (five windows too high for one
    // column and too wide for three may still fit in two); failing that too,
    // the lines that show every title and most of each window, overlapping.
    std::optional<Tiling> t = fittingTiling(minimums, area.size(), sideBySide);
    if (!t)
        t = fittingTiling(minimums, area.size(), !sideBySide);
    if (t)
        return layOut(minimums, area, *t, titleText);
    if (fits)
        *fits = false;
    const Tiling shown = mostShownTiling(minimums, area, sideBySide, titleText);
    if (stacking)
        *stacking = stackingOf(shown);
    return layOut(minimums, area, shown, titleText);
}

QList<QRect> cascadedRects(const QList<QSize> &wanted, const QList<QSize> &minimums, const QRect &area, QSize step)
{
    const qsizetype n = std::min(wanted.size(), minimums.size());
    // The step right as long as every window, at its minimum, still ends
    // within the area's width at its place.
    qint64 right = std::max(step.width(), 0);
    for (qsizetype k = 1; k < n; ++k)
        right = std::min<qint64>(right, std::max<qint64>((qint64(area.width()) - minimums[k].width()) / k, 0));
    const qint64 down = std::max(step.height(), 0);
    QList<QRect> out;
    for (qsizetype k = 0; k < n; ++k) {
        const int x = int(area.left() + k * right);
        const int y = int(area.top() + k * down);
        const int w = std::max(minimums[k].width(), std::min(wanted[k].width(), area.right() + 1 - x));
        const int h = std::max(minimums[k].height(), std::min(wanted[k].height(), area.bottom() + 1 - y));
        out << QRect(x, y, w, h);
    }
    return out;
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

namespace {

// The title bar of frame at the given width, as the frame hands it to its
// style to draw: inside the border of a style that draws one round it.
QStyleOptionTitleBar titleBarOf(QMdiSubWindow *frame, int width, const QFont &font)
{
    QStyleOptionTitleBar option;
    option.initFrom(frame);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = frame->windowFlags();
    option.titleBarState = int(frame->windowState());
    option.icon = frame->windowIcon();
    option.text = frame->windowTitle();
    option.fontMetrics = QFontMetrics(font);
    const QStyle *style = frame->style();
    const int height = style->pixelMetric(QStyle::PM_TitleBarHeight, &option, frame);
    const int border = style->styleHint(QStyle::SH_TitleBar_NoBorder, &option, frame) ? 0 : 4;
    option.rect = QRect(border, border, width - 2 * border, height);
    return option;
}

// Where the style puts a title's text in its title bar's label, as its own
// drawing shows: centred in the label, at its start or at its end, and how
// many pixels from there.
struct TitlePlacement {
    bool known = false;
    Qt::Alignment align = Qt::AlignHCenter;
    int offset = 0;
};

TitlePlacement titlePlacementOf(QMdiSubWindow *frame, const QFont &font)
{
    QStyleOptionTitleBar option = titleBarOf(frame, 480, font);
    const QStyle *style = frame->style();
    const QRect label = style->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, frame);
    const QString probe = QStringLiteral("MMMMMM");
    const auto drawn = [&](const QString &text) {
        QImage image(option.rect.right() + 1, option.rect.bottom() + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setFont(font);
        option.text = text;
        style->drawComplexControl(QStyle::CC_TitleBar, &option, &painter, frame);
        return image;
    };
    const QImage with = drawn(probe);
    const QImage without = drawn(QString());
    int inkLeft = with.width();
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < inkLeft; ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                inkLeft = x;
    TitlePlacement out;
    if (label.isEmpty() || inkLeft == with.width())
        return out; // no text drawn: the whole label counts
    const int width = QFontMetrics(font).horizontalAdvance(probe);
    const std::pair<Qt::Alignment, int> places[] = {{Qt::AlignHCenter, label.left() + (label.width() - width) / 2},
                                                     {Qt::AlignLeft, label.left()},
                                                     {Qt::AlignRight, label.right() + 1 - width}};
    out.known = true;
    int nearest = INT_MAX;
    for (const auto &[align, left] : places) {
        if (std::abs(inkLeft - left) < nearest) {
            nearest = std::abs(inkLeft - left);
            out.align = align;
            out.offset = inkLeft - left;
        }
    }
    return out;
}

} // namespace

TitleTextRect titleTextsOf(const QList<QMdiSubWindow *> &frames)
{
    if (frames.isEmpty())
        return {};
    // The font a frame draws its title in.
    const QFont font = QApplication::font("QMdiSubWindowTitleBar");
    const TitlePlacement placement = titlePlacementOf(frames.first(), font);
    const QList<QPointer<QMdiSubWindow>> held(frames.begin(), frames.end());
    auto known = std::make_shared<QHash<std::pair<qsizetype, int>, QRect>>();
    return [font, placement, held, known](qsizetype window, int width) {
        const auto key = std::make_pair(window, width);
        if (const auto it = known->constFind(key); it != known->constEnd())
            return *it;
        QRect text;
        if (QMdiSubWindow *frame = held.value(window)) {
            const QStyleOptionTitleBar option = titleBarOf(frame, width, font);
            text = frame->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarLabel, frame);
            if (placement.known && !text.isEmpty()) {
                // The text's width in the title bar's font (or the frame's
                // own, should that be wider), within the label; a pixel
                // either side for its shadow and smoothing.
                const int wide = std::min(std::max(QFontMetrics(font).horizontalAdvance(option.text),
                                                   frame->fontMetrics().horizontalAdvance(option.text)),
                                          text.width());
                int left = text.left();
                if (placement.align == Qt::AlignHCenter)
                    left += (text.width() - wide) / 2;
                else if (placement.align == Qt::AlignRight)
                    left = text.right() + 1 - wide;
                text = QRect(left + placement.offset - 1, text.top(), wide + 2, text.height());
            }
        }
        known->insert(key, text);
        return text;
    };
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
