#include "app/appstate.h"
#include "datasheet/frmdatasheettree.h"
#include "datasheet/sheetcommands.h"
#include "datasheet/sheetitems.h"
#include "replay/frmrecordplay.h"
#include "shell/shellfixture.h"
#include "support/nativeinput.h"
#include "texts/stringres.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

// The Data Browser pane offscreen: its tree, popup menu, label edits, double
// clicks and sorting; and the main window's close prompt going through the
// sheet's own save.
class TestFrmDataSheetTree : public QObject {
    Q_OBJECT

    QStringList log_;

    QStringList children() const
    {
        QStringList names;
        QTreeWidgetItem *s = app().Sheet.SheetNode;
        for (int i = 0; s && i < s->childCount(); ++i)
            names << s->child(i)->text(0);
        return names;
    }

    void fakeWindows()
    {
        ItemWindowHooks &w = app().sheetui.windows;
        w.open = [this](SheetItemKind k, int slot) {
            log_ << QStringLiteral("open %1 %2").arg(int(k)).arg(slot);
            itemWindowOpen(app().Sheet, k, slot) = true;
        };
        w.close = [this](SheetItemKind k, int slot) {
            log_ << QStringLiteral("close %1 %2").arg(int(k)).arg(slot);
            itemWindowOpen(app().Sheet, k, slot) = false;
        };
        w.setCaption = [this](SheetItemKind, int, const QString &c) { log_ << QStringLiteral("caption ") + c; };
    }

    // The label editors of tree that are on screen.
    static int openEditors(const QTreeWidget *tree)
    {
        int n = 0;
        for (const QLineEdit *e : tree->findChildren<QLineEdit *>())
            n += e->isVisible() ? 1 : 0;
        return n;
    }

    enum EditEnd { EndByEnter, EndByTab, EndByClick };

    // A label edit as the user makes it: the node made the tree's current
    // one, F2, text typed over the label, the edit ended by Enter, by Tab or
    // by a click on the node other, then the turns of the event loop that
    // follow.
    static void labelEdit(QTreeWidget *tree, QTreeWidgetItem *node, const QString &text, EditEnd end,
                          QTreeWidgetItem *other)
    {
        tree->setCurrentItem(node);
        tree->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(tree, Qt::Key_F2);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        QVERIFY(tree->isAncestorOf(editor));
        editor->selectAll();
        QTest::keyClicks(editor, text);
        switch (end) {
        case EndByEnter: QTest::keyClick(editor, Qt::Key_Return); break;
        case EndByTab: QTest::keyClick(editor, Qt::Key_Tab); break;
        case EndByClick:
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(other).center());
            break;
        }
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

private slots:
    void init() { log_.clear(); }

    void paneMenusAndTree()
    {
        LinkFixture f;
        fakeWindows();
        app().sheetui.addRecentSheetFile = [](const QString &) {};
        frmDataSheetTree pane;
        pane.show();
        QTreeWidget *tree = pane.DataSheetTree();
        QCOMPARE(app().sheetui.DataSheetTreeCtl, tree);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Data Sheet"));
        QCOMPARE(app().Sheet.SheetNode->text(0), QStringLiteral("Untitle"));

        // Add New entries add their items.
        pane.entry("mnuAddNewWaveform")->trigger();
        pane.entry("mnuAddNewData")->trigger();
        pane.entry("mnuAddNewPlayBack")->trigger();
        QCOMPARE(children(), QStringList({"Wave0", "Data0", "Record0"}));

        // Root selected: no Remove or Rename.
        tree->setCurrentItem(app().Sheet.RootNode);
        pane.PrepareTreePopup();
        QVERIFY(!pane.entry("mnuRemove")->isVisible());
        QVERIFY(!pane.entry("mnuRename")->isVisible());
        QVERIFY(pane.entry("mnuSaveDataSheet")->isEnabled());
        QVERIFY(pane.entry("mnuAddNew")->isEnabled());

        // An item selected: the entries name it; Remove removes it.
        tree->setCurrentItem(app().Sheet.DataDocs[0].Node);
        pane.PrepareTreePopup();
        QVERIFY(pane.entry("mnuRemove")->isVisible());
        QCOMPARE(pane.entry("mnuRemove")->text(), QStringLiteral("&Remove(Data0)"));
        QCOMPARE(pane.entry("mnuRename")->text(), QStringLiteral("Re&name(Data0)"));
        pane.entry("mnuRemove")->trigger();
        QCOMPARE(children(), QStringList({"Wave0", "Record0"}));
        QCOMPARE(app().Sheet.DataDocCount, qint16(0));

        // Double click opens the item's window with the node's text.
        log_.clear();
        app().Sheet.WaveDocs[0].WindowOpen = false;
        tree->setCurrentItem(app().Sheet.WaveDocs[0].Node);
        pane.DataSheetTree_DblClick();
        QVERIFY(log_.isEmpty()); // once the tree has done with the double click
        QCoreApplication::processEvents();
        QCOMPARE(log_, QStringList({"open 0 0", "caption Wave0"}));

        // A label edit ended in the tree renames the item.
        tree->editItem(app().Sheet.WaveDocs[0].Node, 0);
        auto *editor = tree->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("Scope A"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits through a queued call
        QCOMPARE(app().Sheet.WaveDocs[0].Name, QStringLiteral("Scope A"));
        QCOMPARE(app().Sheet.WaveDocs[0].Node->text(0), QStringLiteral("Scope A"));
        QCoreApplication::processEvents(); // the window once the edit has ended
        QVERIFY(log_.contains(QStringLiteral("caption Scope A")));
        // The root's label comes back.
        tree->setCurrentItem(app().Sheet.RootNode);
        QString text = QStringLiteral("X");
        pane.DataSheetTree_AfterLabelEdit(text);
        QCOMPARE(text, QStringLiteral("Data Sheet"));

        // Sorted keeps later items in order; off keeps the present order.
        pane.entry("mnuSorted")->trigger();
        QVERIFY(pane.entry("mnuSorted")->isChecked());
        QCOMPARE(children(), QStringList({"Record0", "Scope A"}));
        pane.entry("mnuAddNewMeasure")->trigger();
        QCOMPARE(children(), QStringList({"Measure0", "Record0", "Scope A"}));
        // Alphabetical whatever the letters' case: a small letter does not
        // go behind every capital.
        tree->setCurrentItem(app().Sheet.MeasDocs[0].Node);
        QString lower = QStringLiteral("pulse");
        pane.DataSheetTree_AfterLabelEdit(lower);
        app().Sheet.MeasDocs[0].Node->setText(0, lower); // as the tree keeps the typed label
        QCOMPARE(children(), QStringList({"pulse", "Record0", "Scope A"}));
        pane.entry("mnuSorted")->trigger();
        pane.entry("mnuAddNewData")->trigger();
        QCOMPARE(children(), QStringList({"pulse", "Record0", "Scope A", "Data0"}));

        // Closing the sheet from the popup.
        app().Sheet.Modified = false;
        tree->setCurrentItem(app().Sheet.SheetNode);
        pane.PrepareTreePopup();
        QCOMPARE(pane.entry("mnuRemove")->text(), QStringLiteral("&Remove(Untitle)"));
        pane.entry("mnuRemove")->trigger();
        QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
        pane.PrepareTreePopup();
        QVERIFY(!pane.entry("mnuSaveDataSheet")->isEnabled());
        QVERIFY(!pane.entry("mnuSaveDataSheetAs")->isEnabled());
        QVERIFY(!pane.entry("mnuAddNew")->isEnabled());
        QVERIFY(!pane.entry("mnuSorted")->isEnabled());
        QVERIFY(!pane.entry("mnuRemove")->isVisible());
        pane.entry("mnuNewDataSheet")->trigger();
        QCOMPARE(tree->topLevelItem(0)->childCount(), 1);
    }

    // A right click on a node that is not selected selects it first, then
    // opens the popup for it, with Remove and Rename naming it, as in every
    // tree of the desktop; the click arrives as the window system queues it.
    void rightClickSelectsTheNodeFirst_data()
    {
        QTest::addColumn<int>("before"); // 0 another item, 1 the root, 2 the sheet, 3 none
        QTest::newRow("another item selected") << 0;
        QTest::newRow("the root selected") << 1;
        QTest::newRow("the sheet selected") << 2;
        QTest::newRow("nothing selected") << 3;
    }
    void rightClickSelectsTheNodeFirst()
    {
        QFETCH(int, before);
        LinkFixture f;
        fakeWindows();
        frmDataSheetTree pane;
        pane.resize(300, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QTreeWidget *tree = pane.DataSheetTree();
        AddNewWaveform();
        AddNewData();
        QTreeWidgetItem *wave = app().Sheet.WaveDocs[0].Node;
        QTreeWidgetItem *data = app().Sheet.DataDocs[0].Node;
        QTreeWidgetItem *selected[] = {wave, app().Sheet.RootNode, app().Sheet.SheetNode, nullptr};
        tree->setCurrentItem(selected[before]);
        QCOMPARE(tree->currentItem(), selected[before]);
        log_.clear();
        // Every row clicks elsewhere on the node: no click makes a double click
        // with the last row's.
        const QRect dataRect = tree->visualItemRect(data);
        const QPoint onData(dataRect.left() + 10 + 30 * before, dataRect.center().y());
        QVERIFY(nativeinput::queueClick(tree->viewport(), onData, Qt::RightButton));
        QCOMPARE(tree->currentItem(), selected[before]); // nothing delivered yet
        QCoreApplication::processEvents();
        QCOMPARE(tree->currentItem(), data);
        QVERIFY(data->isSelected());
        QVERIFY(pane.pop_mnu1()->isVisible());
        QVERIFY(pane.entry("mnuRemove")->isVisible());
        QVERIFY(pane.entry("mnuRename")->isVisible());
        QCOMPARE(pane.entry("mnuRemove")->text(), QStringLiteral("&Remove(Data0)"));
        QCOMPARE(pane.entry("mnuRename")->text(), QStringLiteral("Re&name(Data0)"));
        QVERIFY(tree->findChildren<QLineEdit *>().isEmpty()); // no label edit began
        pane.pop_mnu1()->close();
        QVERIFY2(log_.isEmpty(), qPrintable(log_.join(QLatin1Char('|')))); // no window opened
        pane.entry("mnuRemove")->trigger();
        QCOMPARE(children(), QStringList({"Wave0"}));
        log_.clear();
        // A right double click opens no window; a right click below the last
        // node keeps the selection and the popup names it.
        tree->setCurrentItem(wave);
        QTest::mouseDClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(wave).center());
        QCoreApplication::processEvents(); // where a window would come
        QVERIFY(log_.isEmpty());
        const QPoint below(onData.x(), tree->visualItemRect(wave).bottom() + 40);
        QVERIFY(!tree->itemAt(below));
        QVERIFY(nativeinput::queueClick(tree->viewport(), below, Qt::RightButton));
        QCoreApplication::processEvents();
        QCOMPARE(tree->currentItem(), wave);
        QVERIFY(pane.pop_mnu1()->isVisible());
        QCOMPARE(pane.entry("mnuRemove")->text(), QStringLiteral("&Remove(Wave0)"));
        pane.pop_mnu1()->close();
        // The left button still selects.
        AddNewData();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(app().Sheet.DataDocs[0].Node).center());
        QCOMPARE(tree->currentItem(), app().Sheet.DataDocs[0].Node);
    }

    // Renaming through the tree as the user does it, with message boxes that
    // take the keyboard as real ones do. The edit ends first (its editor
    // closed), then whatever it shows comes, once: the root keeps its word
    // and says so in one message; the sheet and an item take the name; an
    // item's window (closed before or open) comes to the front with it. No
    // edit is committed a second time inside the first (Qt would warn that it
    // closes an editor not its own), and a later rename goes through.
    void labelEditThroughTheTree_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("node"); // root, sheet, open (item), closed (item)
        QTest::addColumn<int>("end");
        const char *ends[] = {"Enter", "Tab", "a click elsewhere"};
        for (int lang : {1, 0})
            for (const char *node : {"root", "sheet", "open", "closed"})
                for (int end : {EndByEnter, EndByTab, EndByClick})
                    QTest::addRow("%s, %s, %s", lang ? "English" : "Chinese", node, ends[end])
                        << lang << QString::fromLatin1(node) << end;
    }
    void labelEditThroughTheTree()
    {
        QFETCH(int, lang);
        QFETCH(QString, node);
        QFETCH(int, end);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor")));
        ShellFixture f(lang);
        auto w = f.loadMain();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        f.fakeUi.setTakesFocus(true);
        DataSheet &s = app().Sheet;
        AddNewItem(SheetItemKind::Replay);
        AddNewItem(SheetItemKind::Replay);
        f.clock.advance(1);
        QVERIFY(ReplayWindow(0) && ReplayWindow(1));
        if (node == QLatin1String("closed")) {
            CloseReplayWindow(0);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!ReplayWindow(0));
        }
        s.Modified = false;
        QTreeWidget *tree = app().sheetui.DataSheetTreeCtl;
        QVERIFY(tree && tree->window() == w.get());
        QTreeWidgetItem *edited = node == QLatin1String("root")    ? s.RootNode
                                  : node == QLatin1String("sheet") ? s.SheetNode
                                                                   : s.Replays[0].Node;
        // What the tree shows when a message is shown.
        QList<int> editorsAtMessage;
        f.fakeUi.onMessage = [&](const RecordedMessage &) { editorsAtMessage << openEditors(tree); };

        labelEdit(tree, edited, QStringLiteral("Abc"), EditEnd(end), s.Replays[1].Node);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(openEditors(tree), 0);
        if (edited == s.RootNode) {
            const QString word = lang == 0 ? QStringLiteral("数据浏览器") : QStringLiteral("Data Sheet");
            QCOMPARE(s.RootNode->text(0), word);
            QCOMPARE(f.fakeUi.messages().size(), 1);
            QCOMPARE(f.fakeUi.messages()[0].text,
                     lang == 0 ? QStringLiteral("根目录名称不可被修改！") : QStringLiteral("Name of Root Can't Change!"));
            QCOMPARE(f.fakeUi.messages()[0].icon, MsgIcon::Exclamation);
            QCOMPARE(editorsAtMessage, QList<int>({0}));
            QVERIFY(!s.Modified);
        } else {
            QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
            QCOMPARE(edited->text(0), QStringLiteral("Abc"));
            QVERIFY(s.Modified);
            if (edited == s.SheetNode) {
                QCOMPARE(s.Name, QStringLiteral("Abc"));
            } else {
                QCOMPARE(s.Replays[0].Name, QStringLiteral("Abc"));
                QVERIFY(ReplayWindow(0));
                QCOMPARE(ReplayWindow(0)->windowTitle(), QStringLiteral("Abc"));
                QVERIFY(w->mdiArea()->activeSubWindow());
                QCOMPARE(w->mdiArea()->activeSubWindow()->widget(), ReplayWindow(0));
            }
        }

        // A later rename of an item through the tree goes through.
        const qsizetype shown = f.fakeUi.messages().size();
        labelEdit(tree, s.Replays[1].Node, QStringLiteral("Later"), EndByEnter, nullptr);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(openEditors(tree), 0);
        QCOMPARE(s.Replays[1].Name, QStringLiteral("Later"));
        QCOMPARE(s.Replays[1].Node->text(0), QStringLiteral("Later"));
        QVERIFY(ReplayWindow(1));
        QCOMPARE(ReplayWindow(1)->windowTitle(), QStringLiteral("Later"));
        QCOMPARE(f.fakeUi.messages().size(), shown);
        if (edited == s.RootNode)
            QCOMPARE(s.RootNode->text(0), lang == 0 ? QStringLiteral("数据浏览器") : QStringLiteral("Data Sheet"));
    }

    void aLaterPaneRebuildsTheTree()
    {
        LinkFixture f;
        {
            frmDataSheetTree pane;
            AddNewWaveform();
            AddNewMemoryWave();
        }
        QCOMPARE(app().sheetui.DataSheetTreeCtl, nullptr);
        QVERIFY(!app().Sheet.SheetNode && !app().Sheet.WaveDocs[0].Node);
        frmDataSheetTree again;
        QCOMPARE(children(), QStringList({"Wave0", "Memory Wave0"}));
        QCOMPARE(app().Sheet.WaveDocCount, qint16(1));
    }

    // The sheet node of an untitled sheet follows a language switch made from
    // the menu, in the tree and in the popup's entries; a sheet the user named
    // keeps its name. Neither counts as a change to the sheet.
    void untitledSheetFollowsTheLanguage_data()
    {
        QTest::addColumn<int>("startLang");
        QTest::addColumn<QString>("name"); // empty: left untitled
        QTest::newRow("English start, untitled") << 1 << QString();
        QTest::newRow("Chinese start, untitled") << 0 << QString();
        QTest::newRow("English start, named") << 1 << QStringLiteral("Bench A");
        QTest::newRow("Chinese start, named") << 0 << QStringLiteral("Bench A");
    }
    void untitledSheetFollowsTheLanguage()
    {
        QFETCH(int, startLang);
        QFETCH(QString, name);
        ShellFixture f(startLang);
        auto w = f.loadMain();
        w->show();
        QTreeWidget *tree = app().sheetui.DataSheetTreeCtl;
        QVERIFY(tree);
        QTreeWidgetItem *sheetNode = tree->topLevelItem(0)->child(0);
        QCOMPARE(sheetNode, app().Sheet.SheetNode);
        const QString untitled[2] = {QStringLiteral("未标题"), QStringLiteral("Untitle")};
        QCOMPARE(sheetNode->text(0), untitled[startLang]);
        if (!name.isEmpty()) {
            tree->setCurrentItem(sheetNode);
            QString typed = name;
            ChangeFormName(typed);
            sheetNode->setText(0, typed); // as the tree keeps the typed label
        }
        app().Sheet.Modified = false;
        auto *pane = qobject_cast<frmDataSheetTree *>(w->pane(QStringLiteral("DataSheet"))->widget());
        QVERIFY(pane);
        for (int lang : {1 - startLang, startLang}) {
            w->action(QString::fromLatin1(lang == 0 ? "mnuLanguageChinese" : "mnuLanguageEnglish"))->trigger();
            const QString shown = name.isEmpty() ? untitled[lang] : name;
            QCOMPARE(sheetNode->text(0), shown);
            QCOMPARE(app().Sheet.Name, shown);
            tree->setCurrentItem(sheetNode);
            pane->PrepareTreePopup();
            QCOMPARE(pane->entry("mnuRemove")->text(),
                     (lang == 0 ? QStringLiteral("移除(") : QStringLiteral("&Remove(")) + shown + u')');
            QVERIFY(!app().Sheet.Modified);
        }
        // A new sheet made after the switches is named in the language in force.
        QCOMPARE(word(Word::ItemUntitled), untitled[startLang]);
    }

    void mainWindowClosePromptSavesTheSheet()
    {
        ShellFixture f;
        auto w = f.loadMain();
        w->show();
        QVERIFY(w->pane(QStringLiteral("DataSheet"))->widget()->inherits("frmDataSheetTree"));
        QCOMPARE(app().Sheet.SheetNode->text(0), QStringLiteral("Untitle"));
        AddNewWaveform();
        QVERIFY(app().Sheet.Modified);
        // Yes, then the save dialog cancelled: the program stays open.
        f.fakeUi.answerMessage(MsgAnswer::Yes);
        f.fakeUi.cancelFile();
        QVERIFY(!f.closeMain(*w));
        QVERIFY(app().Sheet.Modified);
        // Yes and a failing save: still open.
        f.fakeUi.answerMessage(MsgAnswer::Yes);
        f.fakeUi.answerFile(f.dir.filePath(QStringLiteral("missing/s.kvd")));
        QVERIFY(!f.closeMain(*w));
        QVERIFY(app().Sheet.Modified);
        // Yes and a real save: written, then closed.
        const QString path = f.dir.filePath(QStringLiteral("s.kvd"));
        f.fakeUi.answerMessage(MsgAnswer::Yes);
        f.fakeUi.answerFile(path);
        QVERIFY(f.closeMain(*w));
        QVERIFY(QFile::exists(path));
        QVERIFY(!app().Sheet.Modified);
        QCOMPARE(app().shell.RecentSheet.Captions[0], path);
    }
};

QTEST_MAIN(TestFrmDataSheetTree)
#include "tst_frmdatasheettree.moc"
