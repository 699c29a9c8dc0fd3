#include "platform/print/pictureoutput.h"
#include "platform/ui/modalclose.h"
#include "platform/ui/savepath.h"
#include "platform/ui/qtui.h"
#include "support/scriptedui.h"
#include "texts/toolkitlanguage.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QLabel>
#include <QCompleter>
#include <QLineEdit>
#include <QMessageBox>
#include <QFileDialog>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QFileSystemModel>
#include <QPointer>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QWindow>

#include <optional>

#include <sys/stat.h>

#include <QtTest>

namespace {

// The inode of a folder, as an inotify watch names it.
quint64 inode(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

// The inodes every inotify watch of this process is on.
QSet<quint64> watchedFolders()
{
    QSet<quint64> out;
    const QDir fds(QStringLiteral("/proc/self/fdinfo"));
    for (const QString &fd : fds.entryList(QDir::Files)) {
        QFile f(fds.filePath(fd));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.startsWith("inotify wd:"))
                continue;
            const qsizetype at = line.indexOf(" ino:");
            if (at < 0)
                continue;
            const qsizetype from = at + 5;
            const qsizetype to = line.indexOf(' ', from);
            bool ok = false;
            const quint64 ino = line.mid(from, to < 0 ? -1 : to - from).toULongLong(&ok, 16);
            if (ok)
                out.insert(ino);
        }
    }
    return out;
}

} // namespace

class TestUi : public QObject {
    Q_OBJECT
private slots:
    // Qt's own dialog settings go to the test folders, not the user's.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void init() { setUi(&fake_); }
    void cleanup()
    {
        setUi(nullptr);
        fake_.clear();
    }

    void recordsMessageAndAnswersAsScripted()
    {
        fake_.answerMessage(MsgAnswer::No);
        fake_.answerMessage(MsgAnswer::Cancel);
        QCOMPARE(ui().message(MsgIcon::Question, "Save", "Save changes?", MsgButtons::YesNoCancel),
                 MsgAnswer::No);
        QCOMPARE(ui().message(MsgIcon::Exclamation, "Link", "Read failed", MsgButtons::OkCancel),
                 MsgAnswer::Cancel);
        QCOMPARE(fake_.messages().size(), 2);
        const RecordedMessage &m = fake_.messages().at(1);
        QCOMPARE(m.icon, MsgIcon::Exclamation);
        QCOMPARE(m.title, QStringLiteral("Link"));
        QCOMPARE(m.text, QStringLiteral("Read failed"));
        QCOMPARE(m.buttons, MsgButtons::OkCancel);
        QCOMPARE(m.answer, MsgAnswer::Cancel);
        QCOMPARE(fake_.pendingAnswers(), 0);
    }

    // Asked to, the scripted dialogs take the keyboard as real ones do:
    // while one is asked for, the window that had the keyboard has lost it
    // (its control got the focus-out) and the events pending have been
    // handled; once answered, the keyboard is back where it was. Without
    // that, nothing moves.
    void scriptedDialogsTakeTheKeyboardWhenAsked()
    {
        QWidget window;
        auto *edit = new QLineEdit(&window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), edit);
        QList<Qt::FocusReason> focusOuts;
        struct FocusOuts : QObject {
            QList<Qt::FocusReason> *seen;
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::FocusOut)
                    *seen << static_cast<QFocusEvent *>(e)->reason();
                return false;
            }
        } watch;
        watch.seen = &focusOuts;
        edit->installEventFilter(&watch);
        bool posted = false;
        QList<QWidget *> focusWhileAsked;
        fake_.onMessage = [&](const RecordedMessage &) { focusWhileAsked << QApplication::focusWidget(); };
        fake_.onDialog = [&] { focusWhileAsked << QApplication::focusWidget(); };

        QMetaObject::invokeMethod(&window, [&posted] { posted = true; }, Qt::QueuedConnection);
        ui().message(MsgIcon::None, QStringLiteral("T"), QStringLiteral("plain"));
        QVERIFY(focusOuts.isEmpty());
        QCOMPARE(focusWhileAsked.last(), edit);
        QVERIFY(!posted); // no loop of its own

        fake_.setTakesFocus(true);
        ui().message(MsgIcon::None, QStringLiteral("T"), QStringLiteral("taking the keyboard"));
        QCOMPARE(focusOuts, QList<Qt::FocusReason>({Qt::ActiveWindowFocusReason}));
        QVERIFY(focusWhileAsked.last() != edit);
        QVERIFY(posted); // the events pending were handled meanwhile
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(window.isActiveWindow());
        fake_.cancelFile();
        ui().openFile({});
        QCOMPARE(focusOuts.size(), 2);
        QVERIFY(focusWhileAsked.last() != edit);
        QCOMPARE(QApplication::focusWidget(), edit);
        edit->removeEventFilter(&watch);
        fake_.setTakesFocus(false);
        fake_.onMessage = {};
        fake_.onDialog = {};
    }

    void unscriptedMessageTakesFirstButtonOrFallback_data()
    {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("expected");
        QTest::newRow("ok") << int(MsgButtons::Ok) << int(MsgAnswer::Ok);
        QTest::newRow("okcancel") << int(MsgButtons::OkCancel) << int(MsgAnswer::Ok);
        QTest::newRow("yesno") << int(MsgButtons::YesNo) << int(MsgAnswer::Yes);
        QTest::newRow("yesnocancel") << int(MsgButtons::YesNoCancel) << int(MsgAnswer::Yes);
        QTest::newRow("retry") << int(MsgButtons::RetryCancel) << int(MsgAnswer::Retry);
    }
    void unscriptedMessageTakesFirstButtonOrFallback()
    {
        QFETCH(int, buttons);
        QFETCH(int, expected);
        QCOMPARE(ui().message(MsgIcon::None, "t", "x", MsgButtons(buttons)), MsgAnswer(expected));
        fake_.setFallbackAnswer(MsgAnswer::Cancel);
        QCOMPARE(ui().message(MsgIcon::None, "t", "x", MsgButtons(buttons)), MsgAnswer::Cancel);
    }

    void fileDialogsAnswerOrCancel()
    {
        fake_.answerFile("/tmp/a.kvd");
        FileDialogRequest req{"Open", "Data Sheet (*.kvd)", "/tmp", {}, "kvd"};
        FileDialogResult r = ui().openFile(req);
        QVERIFY(r.accepted);
        QCOMPARE(r.path, QStringLiteral("/tmp/a.kvd"));
        r = ui().saveFile(req); // nothing scripted: cancelled
        QVERIFY(!r.accepted);
        QVERIFY(r.path.isEmpty());
        QCOMPARE(fake_.fileDialogs().size(), 2);
        QVERIFY(!fake_.fileDialogs().at(0).save);
        QVERIFY(fake_.fileDialogs().at(1).save);
        QCOMPARE(fake_.fileDialogs().at(1).request.filter, QStringLiteral("Data Sheet (*.kvd)"));
    }

    // The names a save dialog's answer stands for: the chosen filter's suffix
    // is added to a name typed without one.
    void savePaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("saved");
        QTest::newRow("no suffix") << "/d/shot" << "BitMap Files (*.bmp)" << "/d/shot.bmp";
        QTest::newRow("Chinese label") << "/d/图" << "位图文件 (*.bmp)" << "/d/图.bmp";
        QTest::newRow("no label") << "/d/a" << "(*.csv)" << "/d/a.csv";
        QTest::newRow("first of two patterns") << "/d/a" << "Tables (*.xls *.txt)" << "/d/a.xls";
        QTest::newRow("suffix typed stays") << "/d/a.png" << "BitMap Files (*.bmp)" << "/d/a.png";
        QTest::newRow("other suffix of the list stays") << "/d/a.txt" << "Excel (*.xls)" << "/d/a.txt";
        QTest::newRow("dotted folder") << "/d.x/a" << "CSV Files (*.csv)" << "/d.x/a.csv";
        QTest::newRow("all files *.*") << "/d/a" << "All Files (*.*)" << "/d/a";
        QTest::newRow("all files *") << "/d/a" << "All Files (*)" << "/d/a";
        QTest::newRow("no filter") << "/d/a" << "" << "/d/a";
        QTest::newRow("pattern, not a suffix") << "/d/a" << "Logs (log*)" << "/d/a";
        // A dot anywhere in the name keeps it as typed: the dialog asked about that name.
        QTest::newRow("trailing dot") << "/d/shot." << "BitMap Files (*.bmp)" << "/d/shot.";
        QTest::newRow("leading dot") << "/d/.shot" << "CSV Files (*.csv)" << "/d/.shot";
        QTest::newRow("two dots at the end") << "/d/a.b." << "CSV Files (*.csv)" << "/d/a.b.";
        QTest::newRow("dotted folder, trailing dot") << "/d/x.y/shot." << "(*.csv)" << "/d/x.y/shot.";
    }

    // The file an export writes is the one the real save dialog confirmed:
    // for every name typed, the path the dialog hands back (with its default
    // suffix added, and checked for a file to replace) is the path saved.
    void savedPathIsTheDialogs_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("plain") << "shot";
        QTest::newRow("suffix") << "shot.png";
        QTest::newRow("trailing dot") << "shot.";
        QTest::newRow("two trailing dots") << "shot..";
        QTest::newRow("leading dot") << ".shot";
        QTest::newRow("dot only inside") << "a.b.c";
        QTest::newRow("Chinese") << "图.";
    }
    void savedPathIsTheDialogs()
    {
        QFETCH(QString, typed);
        QTemporaryDir dir;
        for (const QString &filter : {QStringLiteral("BitMap Files (*.bmp)"), QStringLiteral("CSV Files (*.csv)")}) {
            FileDialogRequest req{"Export", filter, dir.path(), {}, {}};
            auto dlg = QtUi::makeFileDialog(nullptr, req, true);
            dlg->setOption(QFileDialog::DontUseNativeDialog);
            dlg->selectFile(dir.filePath(typed));
            const QStringList chosen = dlg->selectedFiles();
            QCOMPARE(chosen.size(), 1);
            FileDialogResult r{true, chosen.first(), dlg->selectedNameFilter()};
            QCOMPARE(ChosenSavePath(r), chosen.first());
            // And the name as typed (the scripted dialog's answer) is saved under the same path.
            r.path = dir.filePath(typed);
            QCOMPARE(ChosenSavePath(r), chosen.first());
        }
    }

    // A bitmap export to "shot." writes "shot.", the file the dialog asked
    // about, and leaves a file "shot..bmp" as it was.
    void exportWritesTheConfirmedFile()
    {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("shot..bmp"));
        {
            QFile f(other);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keep");
        }
        QImage picture(8, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        fake_.answerFile(dir.filePath(QStringLiteral("shot.")));
        QVERIFY(ExportPanelPicture(picture, 1));
        QVERIFY(fake_.messages().isEmpty());
        QFile kept(other);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        QCOMPARE(QImage(dir.filePath(QStringLiteral("shot.")), "BMP").pixel(0, 0), QColor(Qt::red).rgb());
    }
    void savePaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, filter);
        QFETCH(QString, saved);
        FileDialogResult r{true, path, filter};
        QCOMPARE(ChosenSavePath(r), saved);
    }

    // The scripted dialog answers with the filter it is told to choose, the
    // first when told none, as a real dialog starts on it.
    void scriptedFilterChoice()
    {
        FileDialogRequest req{"Export", "Excel (*.xls);;Text Files (*.txt);;All Files (*.*)", {}, {}, {}};
        fake_.answerFile("/tmp/a");
        fake_.answerFile("/tmp/b", 1);
        QCOMPARE(ui().saveFile(req).selectedFilter, QStringLiteral("Excel (*.xls)"));
        QCOMPARE(ui().saveFile(req).selectedFilter, QStringLiteral("Text Files (*.txt)"));
    }

    // The real save dialog of an export adds the suffix of the filter the
    // user picks (and so asks before replacing that file); a document's
    // save keeps its own suffix whatever the filter.
    void saveDialogSuffixFollowsTheFilter()
    {
        FileDialogRequest req{"Export", "Excel (*.xls);;Text Files (*.txt);;All Files (*.*)", {}, {}, {}};
        auto dlg = QtUi::makeFileDialog(nullptr, req, true);
        QCOMPARE(dlg->defaultSuffix(), QStringLiteral("xls"));
        auto *types = dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(dlg->selectedNameFilter(), QStringLiteral("Text Files (*.txt)"));
        QCOMPARE(dlg->defaultSuffix(), QStringLiteral("txt"));
        QTest::keyClick(types, Qt::Key_Down);
        QVERIFY(dlg->defaultSuffix().isEmpty());
        // Opening a file adds nothing.
        QVERIFY(QtUi::makeFileDialog(nullptr, req, false)->defaultSuffix().isEmpty());

        req.defaultSuffix = QStringLiteral("kvd");
        dlg = QtUi::makeFileDialog(nullptr, req, true);
        QCOMPARE(dlg->defaultSuffix(), QStringLiteral("kvd"));
        QTest::keyClick(dlg->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")), Qt::Key_Down);
        QCOMPARE(dlg->defaultSuffix(), QStringLiteral("kvd"));
    }

    // One dialog serves every open and save, set up for each request as a new
    // dialog would be: nothing of an earlier request stays but the folder it
    // was left in. Answered, it watches no folder any more (a watch woke the
    // idle program at every file made or removed there, and a path typed into
    // its name box lists, and watched, each level of it) and writes nothing
    // to disk (Qt writes its dialog settings when a dialog is destroyed). A
    // folder it read before is read again (and watched while it is open)
    // once a later request shows it.
    void oneFileDialogServesEveryRequest()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inner")));
        const QString inner = dir.filePath(QStringLiteral("inner"));
        const QString picked = dir.filePath(QStringLiteral("capture.wfm"));
        {
            QFile f(picked);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // What Qt's dialog settings hold before (in the test's own folders).
        const QString untouched = QStringLiteral("file:///kelvo-never-visited");
        {
            QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
            qt.setValue(QStringLiteral("FileDialog/lastVisited"), untouched);
        }
        QtUi real;
        const FileDialogRequest open{"Open Waveform Files", "Waveform Files (*.wfm)", dir.path(), {}, {}};
        QFileDialog &first = real.fileDialog(open, false);
        QCOMPARE(first.acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(first.fileMode(), QFileDialog::ExistingFile);
        first.selectFile(picked);
        QCOMPARE(first.selectedFiles(), QStringList{picked});
        // A folder that is not the one shown read as well, as the name box's
        // completion reads each level of a path typed into it.
        QFileSystemModel *listing = first.findChild<QFileSystemModel *>();
        QVERIFY(listing);
        QSet<QString> loaded;
        connect(listing, &QFileSystemModel::directoryLoaded, this, [&loaded](const QString &path) { loaded.insert(path); });
        QVERIFY(listing->canFetchMore(listing->index(inner)));
        listing->fetchMore(listing->index(inner));
        QVERIFY(!listing->canFetchMore(listing->index(inner))); // read
        QVERIFY(watchedFolders().contains(inode(dir.path())));  // and watched while the dialog is in use
        QVERIFY(watchedFolders().contains(inode(inner)));
        // The listing's own thread has read both (the user looked at them):
        // a folder whose reading is still queued there is not watched again
        // when it is asked for once more.
        QTRY_VERIFY(loaded.contains(QDir(dir.path()).absolutePath()) && loaded.contains(QDir(inner).absolutePath()));

        real.answered(first);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // What the hidden dialog still has to do (its listing's sorting, its
        // views' layout) reads no folder again.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!watchedFolders().contains(inode(dir.path())));
        QVERIFY(!watchedFolders().contains(inode(inner)));
        {
            QSettings qt(QSettings::UserScope, QStringLiteral("QtProject"));
            QCOMPARE(qt.value(QStringLiteral("FileDialog/lastVisited")).toString(), untouched);
        }

        const FileDialogRequest save{"Save To CSV file", "CSV Files (*.csv);;All Files (*.*)", {}, {}, {}};
        QFileDialog &second = real.fileDialog(save, true);
        QCOMPARE(&second, &first);
        QCOMPARE(second.windowTitle(), QStringLiteral("Save To CSV file"));
        QCOMPARE(second.nameFilters(), (QStringList{"CSV Files (*.csv)", "All Files (*.*)"}));
        QCOMPARE(second.acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(second.fileMode(), QFileDialog::AnyFile);
        QCOMPARE(second.defaultSuffix(), QStringLiteral("csv"));
        QVERIFY(!second.selectedFiles().contains(picked)); // the waveform file is not offered to be overwritten
        QVERIFY(second.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text().isEmpty());
        QCOMPARE(QDir(second.directory()).absolutePath(), QDir(dir.path()).absolutePath()); // the folder stays
        QCOMPARE(real.rememberedFolder(), QDir(dir.path()).absolutePath());
        // The folder it shows is read afresh and watched again; the one read
        // before is read again once shown.
        QVERIFY(watchedFolders().contains(inode(dir.path())));
        QVERIFY(listing->canFetchMore(listing->index(inner)));

        // Open again: no suffix, whatever filter is picked.
        QFileDialog &third = real.fileDialog({"Open", "Excel (*.xls);;Text Files (*.txt)", {}, {}, {}}, false);
        QVERIFY(third.defaultSuffix().isEmpty());
        auto *types = third.findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QTest::keyClick(types, Qt::Key_Down);
        QCOMPARE(third.selectedNameFilter(), QStringLiteral("Text Files (*.txt)"));
        QVERIFY(third.defaultSuffix().isEmpty());
        // A proposed name is selected.
        const FileDialogRequest named{"Save", "Waveform Files (*.wfm)", dir.path(), QStringLiteral("capture.wfm"), {}};
        QCOMPARE(real.fileDialog(named, true).selectedFiles(), QStringList{picked});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        int dialogs = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            dialogs += qobject_cast<QFileDialog *>(w) != nullptr;
        QCOMPARE(dialogs, 1);

        // Answered while its name box offered a list of names: the list goes
        // with the answer (the dialog is only hidden).
        QFileDialog &last = real.fileDialog(named, true);
        auto *lastName = last.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(lastName && lastName->completer() && lastName->completer()->popup());
        QWidget *names = lastName->completer()->popup();
        names->show();
        QVERIFY(names->isVisible());
        QtUi::closeFileDialogPopups(last);
        QVERIFY(!names->isVisible());
    }

    // A dialog made after a language switch shows the toolkit's words of the
    // new language in its side pane too, both ways.
    void aFileDialogSpeaksTheLanguageInForce()
    {
        const QString computer = QStringLiteral("Computer");
        applyToolkitLanguage(0);
        const QString chinese = QCoreApplication::translate("QFileSystemModel", "Computer");
        applyToolkitLanguage(1);
        if (chinese == computer)
            QSKIP("the toolkit's Chinese texts are not installed");
        QtUi real;
        const auto sidePane = [&real](int lang) {
            applyToolkitLanguage(lang);
            QFileDialog &dlg = real.fileDialog({"Open", "Data Sheet (*.kvd)", {}, {}, {}}, false);
            QStringList shown;
            if (auto *pane = dlg.findChild<QAbstractItemView *>(QStringLiteral("sidebar")))
                for (int r = 0; r < pane->model()->rowCount(); ++r)
                    shown << pane->model()->index(r, 0).data().toString();
            return shown;
        };
        QVERIFY(sidePane(1).contains(computer));
        const QStringList inChinese = sidePane(0);
        QVERIFY2(inChinese.contains(chinese) && !inChinese.contains(computer), qPrintable(inChinese.join(", ")));
        QVERIFY(sidePane(1).contains(computer));
        applyToolkitLanguage(1);
    }

    // The page setup dialog is titled in the language in force, as the File
    // menu's entry that opens it is.
    void pageSetupTitleFollowsTheLanguage()
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat); // no printer of the machine
        QCOMPARE(QtUi::makePageSetupDialog(nullptr, &printer)->windowTitle(), QStringLiteral("Page Setup"));
        applyToolkitLanguage(0);
        const QString chinese = QtUi::makePageSetupDialog(nullptr, &printer)->windowTitle();
        applyToolkitLanguage(1);
        QCOMPARE(chinese, QStringLiteral("打印设置"));
        QCOMPARE(QtUi::makePageSetupDialog(nullptr, &printer)->windowTitle(), QStringLiteral("Page Setup"));
    }

    // A modal dialog closed without waiting on the window system: the other
    // windows are free once it is hidden, it is modal again at its next
    // showing, and the window under the pointer gets the enter event that
    // the closing owes it, after what follows the answer. A window opened
    // over the dialog and closed leaves the dialog modal. (The first closing
    // is the toolkit's own, for the enter events it gives by itself.)
    void aModalDialogClosesAtOnceAndLeavesNothingBehind()
    {
        EnterScene scene(QRect(0, 0, 320, 240), QRect(500, 400, 200, 100));
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        EnterCounter &entered = scene.entered;
        QDialog &dialog = scene.modal;
        QCursor::setPos(scene.window.mapToGlobal(QPoint(160, 120)));
        std::optional<QuickModalClose> quick;
        int toolkitsEnters = -1;
        for (const bool quickly : {false, true, true}) {
            if (quickly && !quick)
                quick.emplace(&dialog, true);
            const int quickBefore = quick ? quick->quickCloses() : 0;
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QVERIFY(dialog.windowHandle()->isModal());
            QCOMPARE(QGuiApplication::modalWindow(), dialog.windowHandle());

            // A box over the dialog, closed: the dialog still holds the rest.
            QMessageBox box(QMessageBox::Question, QStringLiteral("Replace?"), QStringLiteral("Replace it?"),
                            QMessageBox::Yes | QMessageBox::No, &dialog);
            box.setWindowModality(Qt::ApplicationModal);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QCOMPARE(QGuiApplication::modalWindow(), box.windowHandle());
            box.hide();
            QCOMPARE(QGuiApplication::modalWindow(), dialog.windowHandle());
            QVERIFY(dialog.windowHandle()->isModal());
            QCOMPARE(quick ? quick->quickCloses() : 0, quickBefore);

            QCoreApplication::processEvents();
            const int before = entered.count;
            dialog.hide();
            QCOMPARE(quick ? quick->quickCloses() : 0, quickBefore + (quickly ? 1 : 0));
            QCOMPARE(QGuiApplication::modalWindow(), nullptr);
            QVERIFY(dialog.windowHandle()->isModal()); // modal again when shown again
            if (quickly)
                QCOMPARE(entered.count, before); // not before what follows the answer,
            QCoreApplication::processEvents();
            const int firstTurn = entered.count - before;
            QCoreApplication::processEvents();
            const int secondTurn = entered.count - before - firstTurn;
            if (!quickly) {
                toolkitsEnters = firstTurn;
                QCOMPARE(secondTurn, 0);
            } else {
                QCOMPARE(firstTurn, toolkitsEnters); // nor in the turn that shows it
                QCOMPARE(secondTurn, 1);
            }
        }
    }

    // The window under the pointer gets it, and the widget under the pointer
    // in it; a window held by a modal window gets nothing, the modal window
    // itself does (a file dialog opened from a dialog closes over it).
    void enterGoesToTheWindowUnderThePointer()
    {
        EnterScene scene(QRect(160, 0, 160, 240), QRect(600, 500, 100, 80));
        QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
        const QWidget &window = scene.window;
        EnterCounter &entered = scene.entered;
        QDialog &modal = scene.modal;
        EnterCounter modalEntered;
        modal.installEventFilter(&modalEntered);

        struct Case {
            QPoint at;
            bool modalOpen;
            int enters;
            int modalEnters;
        };
        const Case cases[] = {
            {window.mapToGlobal(QPoint(10, 10)), false, 0, 0},   // beside the target
            {window.mapToGlobal(QPoint(200, 120)), false, 1, 0}, // over it
            {window.mapToGlobal(QPoint(200, 120)), true, 0, 0},  // held by a modal window
            {QPoint(650, 540), true, 0, 1},                      // over the modal window
            {QPoint(1000, 900), false, 0, 0},                    // over no window
        };
        for (const Case &c : cases) {
            modal.setVisible(c.modalOpen);
            if (c.modalOpen)
                QVERIFY(QTest::qWaitForWindowExposed(&modal));
            QCursor::setPos(c.at);
            QCoreApplication::processEvents(); // what moving the pointer sent
            const int before = entered.count;
            const int modalBefore = modalEntered.count;
            enterWindowUnderPointer();
            QCOMPARE(entered.count - before, c.enters);
            QCOMPARE(modalEntered.count - modalBefore, c.modalEnters);
        }
    }

    void inputAnswersOrCancels()
    {
        fake_.answerInput("Wave 3");
        fake_.cancelInput();
        InputResult r = ui().input("Rename", "Name:", "Wave 1");
        QVERIFY(r.accepted);
        QCOMPARE(r.text, QStringLiteral("Wave 3"));
        r = ui().input("Rename", "Name:", "Wave 1");
        QVERIFY(!r.accepted);
        QCOMPARE(fake_.inputs().at(1).initial, QStringLiteral("Wave 1"));
    }

    // Every box is wide enough for its whole title in a window manager's
    // title bar (the title in bold beside the frame's icon and its buttons,
    // each about a line high). The warning, error and question boxes show
    // their icon; a plain box shows none, not even the program's own.
    void messageBoxesHoldTheirTitleAndTheirIcon_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain, short") << int(MsgIcon::None) << "Kelvoscope" << "No printer is available.";
        QTest::newRow("plain, Chinese") << int(MsgIcon::None) << "Kelvoscope" << QStringLiteral("没有可用的打印机。");
        QTest::newRow("plain, one word") << int(MsgIcon::None) << "Kelvoscope" << "OK";
        QTest::newRow("exclamation") << int(MsgIcon::Exclamation) << "Kelvoscope" << "Please Connect Oscilloscope First!";
        QTest::newRow("critical, Chinese") << int(MsgIcon::Critical) << "Kelvoscope" << QStringLiteral("写入失败");
        QTest::newRow("long title") << int(MsgIcon::Question) << "Kelvoscope - Data Sheet Untitle" << "Save?";
    }
    void messageBoxesHoldTheirTitleAndTheirIcon()
    {
        QFETCH(int, icon);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QPixmap program(32, 32);
        program.fill(Qt::cyan);
        QApplication::setWindowIcon(QIcon(program));
        const auto box = QtUi::makeMessageBox(nullptr, MsgIcon(icon), title, text, MsgButtons::Ok);
        box->setWindowModality(Qt::NonModal); // shown to size itself, not run
        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetrics fm(bold);
        const int needed = fm.horizontalAdvance(title) + 5 * fm.height();
        QVERIFY2(box->width() >= needed, qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(needed)));
        if (MsgIcon(icon) == MsgIcon::None) {
            QCOMPARE(box->icon(), QMessageBox::NoIcon);
            QVERIFY(box->iconPixmap().isNull());
            // Nothing drawn where an icon would stand.
            const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgboxex_icon_label"));
            QVERIFY(!label || !label->isVisible() || label->pixmap().isNull());
        } else {
            QVERIFY(!box->iconPixmap().isNull());
        }
        box->close();
        QApplication::setWindowIcon(QIcon());
    }

private:
    struct EnterCounter : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Enter)
                ++count;
            return false;
        }
    };
    // A window at (40, 40) with a widget at targetRect that counts its enter
    // events, and an application-modal dialog at modalRect, not shown.
    struct EnterScene {
        EnterCounter entered; // outlives the window it watches
        QWidget window;
        QDialog modal;
        EnterScene(const QRect &targetRect, const QRect &modalRect)
        {
            window.setGeometry(40, 40, 320, 240);
            auto *target = new QWidget(&window);
            target->setGeometry(targetRect);
            target->installEventFilter(&entered);
            window.show();
            modal.setWindowModality(Qt::ApplicationModal);
            modal.setGeometry(modalRect);
        }
    };
    ScriptedUi fake_;
};

QTEST_MAIN(TestUi)
#include "tst_ui.moc"
