#include "workspace/panetree.h"

#include <QEvent>
#include <QHeaderView>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QTreeView>

namespace {

// Keeps the column at least as wide as the view, so that a row's selection
// reaches the view's right edge while no row is wider.
class ViewWidthFloor final : public QObject {
public:
    ViewWidthFloor(QWidget *viewport, QHeaderView *header) : QObject(viewport), viewport_(viewport), header_(header) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == viewport_ && header_)
            header_->setMinimumSectionSize(qMax(1, viewport_->width()));
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *viewport_;
    QPointer<QHeaderView> header_;
};

// The column sized to the rows, from now on, and never narrower than the view.
void sizeColumnToRows(QTreeView *tree)
{
    QHeaderView *header = tree->header();
    tree->viewport()->installEventFilter(new ViewWidthFloor(tree->viewport(), header));
    header->setMinimumSectionSize(qMax(1, tree->viewport()->width()));
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // At once, so that the next painting already shows the rows whole.
    header->resizeSections(QHeaderView::ResizeToContents);
}

// Sizes a hidden tree's column when the tree is first shown. Sized while
// hidden (the panes, until the main window is on screen), the column would
// measure every row again at each batch of rows added, for nobody to see,
// while the start-up waits.
class SizeColumnOnShow final : public QObject {
public:
    explicit SizeColumnOnShow(QTreeView *tree) : QObject(tree), tree_(tree) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == tree_ && event->type() == QEvent::Show) {
            tree_->removeEventFilter(this);
            sizeColumnToRows(tree_);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView *tree_;
};

} // namespace

void ShowWholeRows(QTreeView *tree)
{
    if (!tree)
        return;
    tree->header()->setStretchLastSection(false);
    tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (tree->isVisible())
        sizeColumnToRows(tree);
    else
        tree->installEventFilter(new SizeColumnOnShow(tree));
}

int WholeRowsWidth(const QTreeView *tree)
{
    if (!tree)
        return 0;
    const int bar = tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    // (QTreeView keeps its override protected; the view's is public.)
    const auto *view = static_cast<const QAbstractItemView *>(tree);
    return view->sizeHintForColumn(0) + 2 * tree->frameWidth() + bar;
}
