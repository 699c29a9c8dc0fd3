/*
 * Builds and holds the controller pane's setting tree as a QTreeWidget, and gives the free node
 * functions their way into it. One view at a time is the current one, kept in a function-local
 * static; each node function looks up that view and does nothing, or returns null, false or empty
 * text, when none is set. build() turns a flat layout into items and records them in a grid by
 * (group, item) and in a table of sixteen LA channel slots, so later lookups never walk the tree.
 * The node pictures are drawn once and cached.
 */
#include "controller/ctrltree.h"

#include "app/appstate.h"
#include "controller/ctrltreenodes.h"
#include "texts/stringres.h"

#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace {

// The current view lives in a function-local static. The destructor clears it only while it still
// points at the view being destroyed, so a newer current view is left in place.
CtrlTreeView *&currentTree()
{
    static CtrlTreeView *tree = nullptr;
    return tree;
}

// Makes 2 * points vertices that alternate between the outer and inner radius, starting straight
// up at -pi/2. For points = 8 that is 16 vertices spaced 22.5 degrees apart.
QPolygonF star(QPointF c, double outer, double inner, int points)
{
    QPolygonF p;
    for (int k = 0; k < 2 * points; ++k) {
        const double r = (k % 2 == 0) ? outer : inner;
        const double a = -M_PI / 2 + k * M_PI / points;
        p << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    return p;
}

// The eight 16 x 16 node pictures (1..8; 5 and 7 are kept for completeness).
QIcon picture(int n)
{
    // The cache is indexed by picture number, so slot 0 is never used. A number outside 1..8 gives
    // a null icon, which build() sets on the item as no picture.
    static std::array<QIcon, 9> icons;
    if (n < 1 || n > 8)
        return {};
    if (!icons[n].isNull())
        return icons[n];
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (n) {
    case 1: // hammer and screwdriver
        p.setPen(QPen(QColor(120, 80, 40), 2));
        p.drawLine(3, 13, 10, 6);
        p.setPen(QPen(Qt::darkGray, 3));
        p.drawLine(8, 3, 13, 8);
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.drawLine(13, 13, 9, 9);
        p.setPen(QPen(Qt::gray, 1));
        p.drawLine(9, 9, 4, 4);
        break;
    case 2: // cyan diamond
        p.setBrush(Qt::cyan);
        p.setPen(Qt::darkCyan);
        p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(15, 8), QPointF(8, 15), QPointF(1, 8)}));
        break;
    case 3: // green square
        p.setBrush(QColor(0, 170, 0));
        p.setPen(Qt::darkGreen);
        p.drawRect(3, 3, 10, 10);
        break;
    case 4: // blue eight-pointed star
    case 5: // magenta eight-pointed star
        p.setBrush(n == 4 ? QColor(40, 80, 220) : QColor(220, 40, 200));
        p.setPen(Qt::NoPen);
        p.drawPolygon(star(QPointF(8, 8), 7.5, 3.5, 8));
        break;
    case 6: // keyboard
        p.setBrush(Qt::lightGray);
        p.setPen(Qt::black);
        p.drawRect(1, 4, 14, 8);
        for (int x = 3; x < 14; x += 3)
            p.drawPoint(x, 7);
        p.drawLine(4, 10, 11, 10);
        break;
    case 7: // small blue square
        p.setBrush(QColor(40, 80, 220));
        p.setPen(Qt::NoPen);
        p.drawRect(5, 5, 6, 6);
        break;
    case 8: // blue ball
        p.setBrush(QColor(40, 80, 220));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(8, 8), 5, 5);
        break;
    }
    p.end();
    icons[n] = QIcon(pm);
    return icons[n];
}

// Both indices must fall in 0..CtrlTreeIdRange-1, the bounds of the nodes_ grid that node() reads.
bool validId(int g, int i)
{
    return g >= 0 && g < CtrlTreeIdRange && i >= 0 && i < CtrlTreeIdRange;
}

QTreeWidgetItem *nodeAt(int g, int i)
{
    CtrlTreeView *t = CtrlTreeView::current();
    return t ? t->node(g, i) : nullptr;
}

QTreeWidgetItem *nodeAt(CtrlNodeId id)
{
    CtrlTreeView *t = CtrlTreeView::current();
    if (!t)
        return nullptr;
    return id.valid() ? t->node(id.group, id.item) : t->root();
}

// Without the hook, the LA nodes are taken as present.
bool laPresent()
{
    const auto &hook = app().ctrl.hooks.laPresent;
    return hook ? hook() : true;
}

} // namespace

CtrlTreeView::CtrlTreeView(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("CtrlTreeView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setIconSize(QSize(16, 16));
    // Only the program changes node texts: the editors read the value back by
    // splitting a node's text at " [".
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(true);
}

CtrlTreeView::~CtrlTreeView()
{
    if (currentTree() == this)
        currentTree() = nullptr;
}

CtrlTreeView *CtrlTreeView::current()
{
    return currentTree();
}

void CtrlTreeView::setCurrent(CtrlTreeView *tree)
{
    currentTree() = tree;
}

// building_ stays true for the whole rebuild. The grid and the LA table are emptied along with
// clear(), because clear() deletes the items they point at.
void CtrlTreeView::build(const std::vector<CtrlNodeSpec> &layout)
{
    building_ = true;
    clear();
    root_ = nullptr;
    for (auto &row : nodes_)
        row.fill(nullptr);
    laChannels_.fill(nullptr);

    // The nodes are made apart from the tree and handed to it at once: a
    // node made in the tree would tell the view of its making and of each of
    // its texts, pictures and flags, one by one.
    std::vector<QTreeWidgetItem *> made;
    made.reserve(layout.size());
    QList<QTreeWidgetItem *> topLevel;
    for (const CtrlNodeSpec &spec : layout) {
        QTreeWidgetItem *item = nullptr;
        // A negative parent makes a top-level item, and the first one becomes root_. Any other
        // parent indexes made, which holds only the specs seen so far, so a parent must come
        // earlier in the layout than its children.
        if (spec.parent < 0) {
            item = new QTreeWidgetItem;
            topLevel << item;
            if (!root_)
                root_ = item;
        } else {
            item = new QTreeWidgetItem(made[size_t(spec.parent)]);
        }
        item->setText(0, spec.text);
        item->setIcon(0, picture(spec.picture));
        item->setData(0, PictureRole, spec.picture);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        // A spec whose id is outside the grid is still made and shown, but node() cannot find it
        // and returns null.
        if (spec.id.valid() && validId(spec.id.group, spec.id.item))
            nodes_[size_t(spec.id.group)][size_t(spec.id.item)] = item;
        // Only LA channels 0..15 get a slot; any other value leaves the item out of the table.
        if (spec.laChannel >= 0 && spec.laChannel < 16)
            laChannels_[size_t(spec.laChannel)] = item;
        made.push_back(item);
    }
    // Each top-level item goes in with its whole subtree in a single call, which also attaches the
    // children built under it.
    addTopLevelItems(topLevel);
    if (root_)
        root_->setExpanded(true);
    building_ = false;
}

QTreeWidgetItem *CtrlTreeView::node(int group, int item) const
{
    return validId(group, item) ? nodes_[size_t(group)][size_t(item)] : nullptr;
}

QTreeWidgetItem *CtrlTreeView::laChannel(int n) const
{
    return (n >= 0 && n < 16) ? laChannels_[size_t(n)] : nullptr;
}

// Joins the texts from the top item down with backslashes. For example, root "A" with child "B"
// gives "A\B".
QString CtrlTreeView::fullPath(const QTreeWidgetItem *item)
{
    QStringList parts;
    for (const QTreeWidgetItem *i = item; i; i = i->parent())
        parts.prepend(i->text(0));
    return parts.join(u'\\');
}

// ---- the node functions of controller/ctrltreenodes.h ----

void BuildCtrlTree()
{
    CtrlTreeView *t = CtrlTreeView::current();
    if (!t)
        return;
    t->build(CtrlTreeLayout(app().Settings, laPresent()));
}

// Slot k of CtrlTreeExpanded belongs to entry k of CtrlTreeExpandedNodes(). A node missing from
// the tree leaves its slot holding the value saved before.
void SaveCtrlTreeExpanded()
{
    const auto &ids = CtrlTreeExpandedNodes();
    for (size_t k = 0; k < ids.size(); ++k)
        if (QTreeWidgetItem *n = nodeAt(ids[k]))
            app().ctrl.CtrlTreeExpanded[k] = n->isExpanded();
}

void RestoreCtrlTreeExpanded()
{
    const auto &ids = CtrlTreeExpandedNodes();
    for (size_t k = 0; k < ids.size(); ++k)
        if (QTreeWidgetItem *n = nodeAt(ids[k]))
            n->setExpanded(app().ctrl.CtrlTreeExpanded[k]);
}

// The order matters: the state must be saved before BuildCtrlTree(), because building deletes the
// old items and every node is rebuilt expanded only at the root.
void RebuildCtrlTreeKeepingExpanded()
{
    SaveCtrlTreeExpanded();
    BuildCtrlTree();
    RestoreCtrlTreeExpanded();
}

bool HasCtrlNode(int group, int item)
{
    return nodeAt(group, item) != nullptr;
}

QString CtrlNodeText(int group, int item)
{
    QTreeWidgetItem *n = nodeAt(group, item);
    return n ? n->text(0) : QString();
}

void SetCtrlNodeText(int group, int item, const QString &text)
{
    if (QTreeWidgetItem *n = nodeAt(group, item))
        n->setText(0, text);
}

void SetCtrlNodeSetting(int group, int item, const QString &label, const QString &value)
{
    SetCtrlNodeText(group, item, CtrlSettingText(label, value));
}

bool CtrlNodeExpanded(int group, int item)
{
    QTreeWidgetItem *n = nodeAt(group, item);
    return n && n->isExpanded();
}

void SetCtrlNodeExpanded(int group, int item, bool expanded)
{
    if (QTreeWidgetItem *n = nodeAt(group, item))
        n->setExpanded(expanded);
}

QString CtrlTreeRootText()
{
    // A default CtrlNodeId is not valid, and nodeAt() maps it to the root item.
    QTreeWidgetItem *n = nodeAt(CtrlNodeId{});
    return n ? n->text(0) : QString();
}

bool CtrlTreeRootExpanded()
{
    QTreeWidgetItem *n = nodeAt(CtrlNodeId{});
    return n && n->isExpanded();
}

void SetCtrlTreeRootExpanded(bool expanded)
{
    if (QTreeWidgetItem *n = nodeAt(CtrlNodeId{}))
        n->setExpanded(expanded);
}

// This is false when there is no current view, and also when channel n has no node or lies outside
// 0..15.
bool HasLaChannelNode(int n)
{
    CtrlTreeView *t = CtrlTreeView::current();
    return t && t->laChannel(n);
}

QString LaChannelNodeText(int n)
{
    CtrlTreeView *t = CtrlTreeView::current();
    QTreeWidgetItem *i = t ? t->laChannel(n) : nullptr;
    return i ? i->text(0) : QString();
}

void SetLaChannelNodeText(int n, const QString &text)
{
    CtrlTreeView *t = CtrlTreeView::current();
    if (QTreeWidgetItem *i = t ? t->laChannel(n) : nullptr)
        i->setText(0, text);
}

