#pragma once
// The Window menu's arrangements of the item windows in the main window's
// item area (itemplacement.h lays them out): Cascade, Tile either way, the
// minimised windows in a row. An arrangement is remembered while the windows
// lie as it left them, so that a change of the area's size that the user did
// not make (a language switch gives the menu and tool bars new heights)
// arranges them again.

#include <QList>
#include <QPointer>
#include <QRect>

#include <functional>
#include <utility>

class QMdiArea;
class QMdiSubWindow;

class ItemArrangement {
public:
    // How the Window menu last arranged the item windows.
    enum class Kind { None, Cascade, TileHorizontal, TileVertical };

    explicit ItemArrangement(QMdiArea *area) : area_(area) {}

    // Arranges the shown, not minimised item windows as how says, and
    // remembers where each one was put. Cascade: in the order they were
    // opened, the one being worked in last, on top. TileHorizontal: one above
    // the other, each the full width; TileVertical: side by side, each the
    // full height.
    void arrange(Kind how);
    // The minimised windows in a row along the bottom edge.
    void arrangeIcons();
    // The arrangement the item windows still show: None when a window was
    // opened, closed, moved or resized since arrange().
    Kind inForce() const;
    // Runs change, which gives the area another size (a language switch);
    // windows arranged from the Window menu, and left so, are arranged again
    // in the area as it is after it.
    void keepThrough(const std::function<void()> &change);

private:
    void cascade();
    void tile(bool sideBySide);
    void scrollToActiveWindow();

    QMdiArea *area_;
    Kind arranged_ = Kind::None;
    QList<std::pair<QPointer<QMdiSubWindow>, QRect>> places_;
};
