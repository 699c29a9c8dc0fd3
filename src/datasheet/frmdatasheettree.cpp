/*
 * Builds the Data Browser pane: a one-column tree whose node labels can be edited, plus a popup
 * menu of sheet commands that call into the sheet command functions. The constructor registers the
 * tree with setDataSheetTree and then fills it through DataSheetPaneLoaded. The destructor
 * unregisters the tree only if it is still the registered one. A right button press selects the
 * node under it, and the context-menu request then prepares the popup and shows it. A committed
 * label goes to ChangeFormName, which may hand back a different name. A double click defers
 * SetActiveForm until the tree has finished with the click.
 */
#include "datasheet/frmdatasheettree.h"

#include "app/appstate.h"
#include "datasheet/sheetcommands.h"
#include "datasheet/sheetitems.h"
#include "platform/ui/showwhendone.h"
#include "texts/loadlanguage.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The label editor of the tree's nodes. Tab (and Shift+Tab) ends a label
// edit as Enter does: the name is committed and the editor closed, and no
// edit of the next node begins (a label edit is one node's).
class LabelEditDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
                emit commitData(editor);
                emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

} // namespace

frmDataSheetTree::frmDataSheetTree(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmDataSheetTree"));
    setWindowTitle(QStringLiteral("Data Sheet"));
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("DataSheetTree"));
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    tree_->setRootIsDecorated(true);
    // A double click is not an edit trigger. Labels are edited by clicking a node that is already
    // selected, or with the platform's edit key, so a double click is left free to bring the
    // item's window forward.
    tree_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree is the delegate's parent, so the tree owns it and deletes it.
    tree_->setItemDelegate(new LabelEditDelegate(tree_));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 7, 0, 0);
    layout->addWidget(tree_);

    menu_ = new QMenu(this);
    menu_->setObjectName(QStringLiteral("pop_mnu1"));
    // Each action gets an object name, because entry() and PrepareTreePopup look actions up by
    // name. The connection's context is the menu the action is added to, so the slot stops being
    // called once that menu is destroyed.
    auto add = [](QMenu *m, const char *name, const char *text, auto slot) {
        QAction *a = m->addAction(QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, m, slot);
        return a;
    };
    add(menu_, "mnuNewDataSheet", "&New Data Sheet", [] { NewDataSheet(); });
    add(menu_, "mnuOpenDataSheet", "&Open Data Sheet", [] { OpenDataSheetWithDialog(); });
    menu_->addSeparator()->setObjectName(QStringLiteral("mnuPopBar0"));
    add(menu_, "mnuSaveDataSheet", "&Save Data Sheet", [] { SaveDataSheet(); });
    add(menu_, "mnuSaveDataSheetAs", "Sa&ve Data Sheet As", [] { SaveDataSheetAs(); });
    menu_->addSeparator()->setObjectName(QStringLiteral("mnuPopBar1"));
    addNewMenu_ = menu_->addMenu(QStringLiteral("&Add New"));
    addNewMenu_->setObjectName(QStringLiteral("mnuAddNew"));
    // The submenu's own action gets a different name, so entry() special-cases "mnuAddNew" and
    // returns menuAction().
    addNewMenu_->menuAction()->setObjectName(QStringLiteral("mnuAddNewAction"));
    add(addNewMenu_, "mnuAddNewWaveform", "&Waveform", [] { AddNewWaveform(); });
    add(addNewMenu_, "mnuAddNewMeasure", "&Measure", [] { AddNewMeasure(); });
    add(addNewMenu_, "mnuAddNewData", "&Data", [] { AddNewData(); });
    add(addNewMenu_, "mnuAddNewPlayBack", "&Record", [] { AddNewRecord(); });
    add(addNewMenu_, "mnuAddNewMemoryWave", "M&emory waveform", [] { AddNewMemoryWave(); });
    add(menu_, "mnuRename", "Re&name", [this] { mnuRename_Click(); });
    menu_->addSeparator()->setObjectName(QStringLiteral("mnuPopBar3"));
    add(menu_, "mnuRemove", "&Remove", [this] { mnuRemove_Click(); });
    menu_->addSeparator()->setObjectName(QStringLiteral("mnuPopBar4"));
    QAction *sorted = add(menu_, "mnuSorted", "So&rted", [this] { mnuSorted_Click(); });
    // The check mark is not kept in step by itself. PrepareTreePopup and mnuSorted_Click copy
    // app().sheetui.Sorted into it.
    sorted->setCheckable(true);

    // A right click selects the node it is on first, as in every tree of the
    // desktop; the popup then acts on that node. On no node the selection
    // stays. The click does nothing else (no label edit, no opening).
    tree_->viewport()->installEventFilter(this);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        PrepareTreePopup();
        menu_->popup(tree_->viewport()->mapToGlobal(pos));
    });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this] { DataSheetTree_DblClick(); });
    // A label edit the user ends: the delegate commits the text to the node,
    // then the sheet takes it. The editor closes after this: the sheet shows
    // what the edit brings only then (ChangeFormName).
    connect(tree_->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        // An edit always begins on the current node, either by clicking the selected node or
        // through Rename, so that node is the one being renamed.
        QTreeWidgetItem *node = tree_->currentItem();
        if (!node)
            return;
        QString text = node->text(0);
        // The view's own commitData handler was connected when the delegate was set, so it runs
        // first and stores the typed text in the node. text(0) therefore already holds the new
        // name.
        DataSheetTree_AfterLabelEdit(text);
        // ChangeFormName may replace the text. For example, the root's fixed name is restored, or
        // the old name is kept while a transfer runs. The node is rewritten only if the selection
        // has not moved meanwhile.
        if (node == tree_->currentItem() && node->text(0) != text)
            node->setText(0, text);
    });

    // The tree must be registered first, because the loader returns at once when no tree is
    // registered.
    setDataSheetTree(tree_);
    DataSheetPaneLoaded();
}

frmDataSheetTree::~frmDataSheetTree()
{
    // If another pane's tree has since been registered, it is left in place.
    if (app().sheetui.DataSheetTreeCtl == tree_)
        setDataSheetTree(nullptr);
}

bool frmDataSheetTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tree_->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // Buttons other than the right one reach the tree unchanged.
            if (mouse->button() != Qt::RightButton)
                break;
            // Only the press selects a node. The press, release and double click of the right
            // button are all swallowed, so it never starts a label edit or an activation.
            if (event->type() == QEvent::MouseButtonPress)
                if (QTreeWidgetItem *node = tree_->itemAt(mouse->position().toPoint()); node && node != tree_->currentItem())
                    tree_->setCurrentItem(node);
            return true;
        }
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QAction *frmDataSheetTree::entry(const char *name) const
{
    if (QString::fromLatin1(name) == QLatin1String("mnuAddNew"))
        return addNewMenu_->menuAction();
    return menu_->findChild<QAction *>(QString::fromLatin1(name));
}

void frmDataSheetTree::PrepareTreePopup()
{
    DataSheet &s = app().Sheet;
    // The sheet counts as open only when its node exists and belongs to this tree.
    const bool open = s.SheetNode && s.SheetNode->treeWidget() == tree_;
    QAction *remove = entry("mnuRemove");
    QAction *rename = entry("mnuRename");
    QAction *bar3 = menu_->findChild<QAction *>(QStringLiteral("mnuPopBar3"));
    QAction *bar4 = menu_->findChild<QAction *>(QStringLiteral("mnuPopBar4"));
    const auto showItemEntries = [&](bool on) {
        for (QAction *a : {remove, rename, bar3, bar4})
            if (a)
                a->setVisible(on);
    };
    for (const char *name : {"mnuSaveDataSheet", "mnuSaveDataSheetAs", "mnuAddNew", "mnuSorted"})
        entry(name)->setEnabled(open);
    if (!open) {
        showItemEntries(false);
        return;
    }
    QTreeWidgetItem *selected = tree_->currentItem();
    QString name;
    bool named = false;
    // kind is read only after findItemOfNode has filled it.
    SheetItemKind kind;
    int slot = 0;
    // The sheet node is named from the sheet's Name, and an item node from its item's name. For
    // the root, or when nothing is selected, named stays false and Remove and Rename are hidden.
    if (selected && selected == s.SheetNode) {
        name = s.Name;
        named = true;
    } else if (findItemOfNode(selected, &kind, &slot)) {
        name = itemName(s, kind, slot);
        named = true;
    }
    showItemEntries(named);
    if (named) {
        const int lang = languageIndex();
        // For any other language index, the captions from the previous popup stay.
        if (lang == LanguageChinese) {
            remove->setText(QStringLiteral("移除(") + name + u')');
            rename->setText(QStringLiteral("重命名(") + name + u')');
        } else if (lang == LanguageEnglish) {
            remove->setText(QStringLiteral("&Remove(") + name + u')');
            rename->setText(QStringLiteral("Re&name(") + name + u')');
        }
    }
    entry("mnuSorted")->setChecked(app().sheetui.Sorted);
}

void frmDataSheetTree::mnuRemove_Click()
{
    RemoveSelected();
}

void frmDataSheetTree::mnuRename_Click()
{
    // The editor opens straight away, and its commit takes the same path through the commitData
    // handler.
    if (QTreeWidgetItem *node = tree_->currentItem())
        tree_->editItem(node, 0);
}

void frmDataSheetTree::mnuSorted_Click()
{
    // The flag is toggled through setSheetSorted, which also sorts the tree. The check mark is
    // then copied from the stored flag.
    setSheetSorted(!app().sheetui.Sorted);
    entry("mnuSorted")->setChecked(app().sheetui.Sorted);
}

void frmDataSheetTree::DataSheetTree_DblClick()
{
    // The item's window comes to the front, with the keyboard, once the tree
    // has done with the double click; on the node double-clicked.
    QTreeWidgetItem *node = tree_->currentItem();
    showWhenDone(QStringLiteral("activated item"), [this, node] {
        if (tree_->currentItem() == node)
            SetActiveForm();
    }, this);
}

void frmDataSheetTree::DataSheetTree_AfterLabelEdit(QString &newString)
{
    // On return, newString holds the name the node is to keep. It can differ from what was typed.
    ChangeFormName(newString);
}
