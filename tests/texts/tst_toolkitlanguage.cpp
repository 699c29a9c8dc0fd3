// Qt's own texts follow the program's language: the buttons of the message
// boxes and the file dialogs (and the type their list gives a folder) are
// Chinese in the Chinese interface, at start-up and after a switch from the
// Help menu, and English again after switching back.

#include "datasheet/sheetcommands.h"
#include "platform/ui/qtui.h"
#include "shell/shellfixture.h"
#include "texts/loadlanguage.h"
#include "texts/toolkitlanguage.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileInfo>
#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <algorithm>

namespace {

struct ToolkitTexts {
    QString yes, no, cancel, lookIn, save;
    QString folderType, driveType; // the file dialog's type column
};

ToolkitTexts toolkitTexts()
{
    ToolkitTexts t;
    const auto box = QtUi::makeMessageBox(nullptr, MsgIcon::Question, QStringLiteral("Kelvoscope"),
                                          QStringLiteral("?"), MsgButtons::YesNoCancel);
    t.yes = box->button(QMessageBox::Yes)->text();
    t.no = box->button(QMessageBox::No)->text();
    t.cancel = box->button(QMessageBox::Cancel)->text();
    FileDialogRequest req;
    req.title = QStringLiteral("Save");
    req.filter = QStringLiteral("Data Sheet (*.kvd)");
    const auto dlg = QtUi::makeFileDialog(nullptr, req, true);
    if (auto *label = dlg->findChild<QLabel *>(QStringLiteral("lookInLabel")))
        t.lookIn = label->text();
    if (auto *buttons = dlg->findChild<QDialogButtonBox *>())
        if (QPushButton *b = buttons->button(QDialogButtonBox::Save))
            t.save = b->text();
    // The type its list gives a folder and the root, as the dialog's model
    // asks its icon provider for them.
    if (const QAbstractFileIconProvider *types = dlg->iconProvider()) {
        t.folderType = types->type(QFileInfo(QDir::tempPath()));
        t.driveType = types->type(QFileInfo(QDir::rootPath()));
    }
    return t;
}

// The texts of a frame's system menu (Restore, Move, Size, ...).
QStringList systemMenuTexts(QMdiSubWindow *sub)
{
    QStringList out;
    if (QMenu *menu = sub->systemMenu())
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                out << a->text();
    return out;
}

// The texts Qt gives a frame made now.
QStringList freshSystemMenuTexts()
{
    QMdiSubWindow fresh;
    return systemMenuTexts(&fresh);
}

} // namespace

class TestToolkitLanguage : public QObject {
    Q_OBJECT
private slots:
    void followsTheLanguageMenu()
    {
        ShellFixture f;
        auto w = f.loadMain();
        ToolkitTexts t = toolkitTexts();
        QCOMPARE(t.yes, QStringLiteral("&Yes"));
        QCOMPARE(t.lookIn, QStringLiteral("Look in:"));
        QCOMPARE(t.folderType, QStringLiteral("Folder"));

        w->action(QStringLiteral("mnuLanguageChinese"))->trigger();
        QCOMPARE(languageIndex(), LanguageChinese);
        t = toolkitTexts();
        QCOMPARE(t.yes, QStringLiteral("是(&Y)"));
        QCOMPARE(t.no, QStringLiteral("否(&N)"));
        QCOMPARE(t.cancel, QStringLiteral("取消"));
        QCOMPARE(t.lookIn, QStringLiteral("查找范围："));
        QCOMPARE(t.save, QStringLiteral("保存(&S)"));
        QCOMPARE(t.folderType, QStringLiteral("文件夹"));
        QCOMPARE(t.driveType, QStringLiteral("驱动器"));

        w->action(QStringLiteral("mnuLanguageEnglish"))->trigger();
        t = toolkitTexts();
        QCOMPARE(t.yes, QStringLiteral("&Yes"));
        QCOMPARE(t.cancel, QStringLiteral("Cancel"));
        QCOMPARE(t.lookIn, QStringLiteral("Look in:"));
        QCOMPARE(t.save, QStringLiteral("&Save"));
        QCOMPARE(t.folderType, QStringLiteral("Folder"));
        QCOMPARE(t.driveType, QStringLiteral("Drive"));
    }

    // The system menu of an item window's frame follows a switch, in
    // whichever language the window was opened.
    void itemFrameMenuFollowsTheSwitch()
    {
        ShellFixture f;
        auto w = f.loadMain();
        const QStringList english = freshSystemMenuTexts();
        for (const char *t : {"&Restore", "&Move", "&Size", "&Close"})
            QVERIFY2(english.contains(QLatin1String(t)), t);
        w->action(QStringLiteral("mnuLanguageChinese"))->trigger();
        const QStringList chinese = freshSystemMenuTexts();
        for (const char *t : {"恢复", "移动", "大小", "关闭"})
            QVERIFY2(chinese.join(QLatin1Char(' ')).contains(QString::fromUtf8(t)), t);

        AddNewItem(SheetItemKind::Measure);
        f.clock.advance(600);
        QCOMPARE(w->mdiArea()->subWindowList().size(), 1);
        QMdiSubWindow *sub = w->mdiArea()->subWindowList()[0];
        QCOMPARE(systemMenuTexts(sub), chinese);
        w->action(QStringLiteral("mnuLanguageEnglish"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(systemMenuTexts(sub), english);
        w->action(QStringLiteral("mnuLanguageChinese"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        QCOMPARE(systemMenuTexts(sub), chinese);
        w->action(QStringLiteral("mnuLanguageEnglish"))->trigger();
    }

    // Started in Chinese with every kind of item window open, then switched
    // to English: no text that the program or Qt shows (captions, tips,
    // menus, the names screen readers get) is left Chinese. Item names are
    // the user's and stay, in the windows' titles too; so does the language
    // menu's own "中文".
    void everyTextFollowsTheSwitchToEnglish()
    {
        ShellFixture f;
        f.store(LanguageSection, LanguageKey, QStringLiteral("0"));
        LoadLanguageSetting();
        auto w = f.loadMain();
        w->show();
        for (SheetItemKind kind : {SheetItemKind::Measure, SheetItemKind::Wave, SheetItemKind::Replay,
                                   SheetItemKind::StoredWave, SheetItemKind::Data})
            AddNewItem(kind);
        f.clock.advance(600);
        QCOMPARE(w->mdiArea()->subWindowList().size(), 5);
        const DataSheet &sheet = app().Sheet;
        const QStringList names{sheet.MeasDocs[0].Name, sheet.WaveDocs[0].Name, sheet.Replays[0].Name,
                                sheet.StoredWaves[0].Name, sheet.DataDocs[0].Name};
        // One of them maximized: its frame's buttons join the menu bar.
        w->mdiArea()->subWindowList()[0]->showMaximized();
        QCoreApplication::sendPostedEvents();
        w->action(QStringLiteral("mnuLanguageEnglish"))->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);

        auto chinese = [](const QString &t) {
            return std::any_of(t.begin(), t.end(), [](QChar c) { return c.unicode() >= 0x2E80; });
        };
        QStringList left;
        auto check = [&](const QObject *o, const char *what, const QString &t) {
            QString rest = t;
            for (const QString &name : names)
                rest.remove(name);
            if (chinese(rest) && t != QStringLiteral("中文"))
                left << QStringLiteral("%1 %2 %3: %4")
                            .arg(QString::fromLatin1(o->metaObject()->className()), o->objectName(),
                                 QLatin1String(what), t);
        };
        for (QWidget *x : QApplication::allWidgets()) {
            check(x, "title", x->windowTitle());
            check(x, "tip", x->toolTip());
            check(x, "status tip", x->statusTip());
            check(x, "accessible name", x->accessibleName());
            check(x, "accessible description", x->accessibleDescription());
            if (auto *b = qobject_cast<QAbstractButton *>(x))
                check(x, "text", b->text());
            if (auto *l = qobject_cast<QLabel *>(x))
                check(x, "text", l->text());
            if (auto *g = qobject_cast<QGroupBox *>(x))
                check(x, "title", g->title());
            if (auto *m = qobject_cast<QMenu *>(x))
                check(x, "title", m->title());
            for (const QAction *a : x->actions()) {
                check(a, "text", a->text());
                check(a, "tip", a->toolTip());
            }
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    // A text of ours in either language into the other and back, its parts
    // kept; a part that is a text of ours follows only where it stands for
    // one (a printer named like a text keeps its name); other texts stay.
    void ownTextsInEitherLanguage_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("chinese");
        const char *rows[][3] = {
            {"plain", "The page was sent to the printer.", "此页已发送到打印机。"},
            {"a printer's name", "The page was sent to the printer \"Lab: 2%1\".", "此页已发送到打印机“Lab: 2%1”。"},
            {"a printer named like a text", "The printer \"Status\" could not print the page.",
             "打印机“Status”无法打印此页。"},
            {"an error after its text", "Write failed: the device is not open", "写入失败：设备未打开"},
            {"two parts", "Cannot open /dev/ttyS0: access is denied or the device is in use",
             "无法打开 /dev/ttyS0：无访问权限或设备正被占用"},
            {"a system's error kept", "Cannot open /dev/ttyS0: Input/output error", "无法打开 /dev/ttyS0：Input/output error"},
            {"the status prefix", "Status: ", "状态："},
            {"a status event", "Status: Change in CTS Detected", "状态：检测到 CTS 变化"},
            {"not ours", "Out of paper", "Out of paper"},
            {"empty", "", ""},
        };
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromUtf8(r[1]) << QString::fromUtf8(r[2]);
    }
    void ownTextsInEitherLanguage()
    {
        QFETCH(QString, english);
        QFETCH(QString, chinese);
        for (const QString &from : {english, chinese}) {
            QCOMPARE(ownTextIn(from, LanguageEnglish), english);
            QCOMPARE(ownTextIn(from, LanguageChinese), chinese);
            QCOMPARE(ownTextIn(from, 7), from);
        }
    }

    void chineseFromStartUp()
    {
        ShellFixture f;
        f.store(LanguageSection, LanguageKey, QStringLiteral("0"));
        LoadLanguageSetting();
        auto w = f.loadMain();
        QCOMPARE(toolkitTexts().yes, QStringLiteral("是(&Y)"));
        w->action(QStringLiteral("mnuLanguageEnglish"))->trigger();
        QCOMPARE(toolkitTexts().yes, QStringLiteral("&Yes"));
    }
};

QTEST_MAIN(TestToolkitLanguage)
#include "tst_toolkitlanguage.moc"
