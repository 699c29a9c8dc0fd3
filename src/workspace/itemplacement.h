#pragma once
// Where a new item window opens in the main window's item area. Every item
// window kind gets the same treatment when its window is first opened:
//  - at least the size its design gives: the window's sizeHint() (a window
//    kind returns its design size there), and never below its minimum;
//  - wholly inside the item area: cascaded from the top left by the number of
//    windows open, moved back in where it would stick out, and made smaller
//    where the area is smaller than the window (down to its minimum);
//  - a minimum size for its frame, so that the user cannot make it smaller
//    than the size at which its controls still stand apart.

#include <QList>
#include <QRect>
#include <QSize>

#include <functional>

class QMdiSubWindow;
class QWidget;

// The frame's rectangle in an area: want and minimum are the frame's sizes,
// others the number of item windows already open in the area.
QRect itemWindowRect(QSize want, QSize minimum, const QRect &area, int others);

// Where a window's frame draws its title's text: for the window of the given
// index (in the list given with it) and a frame of the given width, the
// rectangle the text takes, from the frame's top left. Its right edge is how
// far from its left the frame must show for the title to be read; its bottom,
// how far from its top.
using TitleTextRect = std::function<QRect(qsizetype window, int width)>;

// The rectangles of tiled windows in area, in the windows' order, from their
// smallest sizes. sideBySide tiles them in columns of the area's height,
// otherwise in rows of its width. Where their smallest sizes do not let them
// share one line, the windows wrap into as few lines as do fit (two lines of
// columns, say; the even cuts first, 3 + 2 before 4 + 1), each line as deep
// as its deepest window needs. Where no cut in their order fits, a few
// windows may be grouped otherwise (a tall one with the short ones); where
// no grid of that way fits at all, the other way's grid is taken. Every
// window gets at least its minimum; what is left of a line (and of the area
// across the lines) is shared equally among those that need no more than
// their share.
// Only where no grid fits at all do the windows overlap (*fits, when given,
// is then false): each window at its minimum, the windows of a line (and the
// lines) spread over the area, each one over the end of the one before it
// but, where the area leaves room, never over the text of its title (where
// titleText says it is drawn), nor a line over the title bars of the line
// before it. Taken is the first, of the grids of either way (the way asked
// for first, the fewest lines first), that shows the most titles' whole
// texts, and then most of its least shown window. Beyond the grids of the
// windows in their order are lines of them packed otherwise (the deepest
// windows in the first lines, where later lines would push them past the
// area's edge), for when no grid shows every title: every title readable
// comes before the grid's shape. *stacking (when given) holds how the
// windows lie, by their indexes, from the lowest to the one on top: each line
// over the one before it, each window over the one before it in its line
// (their order, for a grid of them in their order).
// Only a window larger than the area reaches beyond it.
QList<QRect> tiledRects(const QList<QSize> &minimums, const QRect &area, bool sideBySide,
                        const TitleTextRect &titleText, bool *fits = nullptr, QList<int> *stacking = nullptr);

// The rectangles of cascaded windows in area, in their order, the last one on
// top: each one step right and step down from the one before, so that each
// window's title bar shows whole above the next one. Each window takes the
// size it wants, made smaller (down to its minimum) where it would reach past
// the area's right or bottom edge. Where the windows' minimums leave no room
// for the steps right, those steps shrink (to none); the steps down never do,
// so that a window of many may reach below the area.
QList<QRect> cascadedRects(const QList<QSize> &wanted, const QList<QSize> &minimums, const QRect &area, QSize step);

// Places window (an item window inside a sub-window of the main window's item
// area) as above. Does nothing to a window outside an item area.
void placeNewItemWindow(QWidget *window);

// Where the frames draw their titles' texts (see TitleTextRect), as their
// style draws them: the title bar's label part the style gives, the text's
// width in the title bar's font, and the text's place in the label (centred,
// or at its start or end) as the style's own drawing puts it.
TitleTextRect titleTextsOf(const QList<QMdiSubWindow *> &frames);

// The frame of an item window: its sub-window in the item area, or the window
// itself when it has none.
QWidget *itemFrame(QWidget *window);

// Puts a new item window into the main window's item area, in a sub-window of
// its own (nothing happens without a main window). With deleteFrameOnClose the
// sub-window goes with its window when closed; otherwise a close only hides it
// and the window's own unload decides when both go.
void addToItemArea(QWidget *window, bool deleteFrameOnClose);

// Shows an item window in its frame, raised and active in the item area.
void showItemWindow(QWidget *window);
