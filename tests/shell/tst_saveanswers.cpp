// The answers given to the save questions of a close, and what they still
// spare: a document answered No is spared while it holds what it held then;
// one saved (or with nothing to save) is never spared once it holds changes
// again. A logout's answers also stop at the user's next key, button or wheel
// in the program, and only at those: the release of the key that answered the
// question, a pointer passing over a window, or the program's own events
// leave them standing.
#include "shell/saveanswers.h"

#include "support/nativeinput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

class TestSaveAnswers : public QObject {
    Q_OBJECT
private slots:
    void whatTheAnswersStillSpare_data()
    {
        QTest::addColumn<bool>("untilTheUserWorks");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("spared");
        const auto row = [](const char *name, bool until, const char *after, bool spared) {
            QTest::newRow(name) << until << QString::fromLatin1(after) << spared;
        };
        row("nothing", true, "", true);
        row("the sheet changed", false, "change", false);
        row("the sheet changed and changed back", false, "change back", true);
        row("a logout's answers, a key pressed", true, "key press", false);
        row("a logout's answers, a button pressed", true, "click", false);
        row("a logout's answers, the wheel turned", true, "wheel", false);
        row("a logout's answers, a key released alone", true, "key release", true);
        row("a logout's answers, the program's own key event", true, "posted key", true);
        row("a close's answers, a key pressed", false, "key press", true);
        row("forgotten", false, "forget", false);
    }
    void whatTheAnswersStillSpare()
    {
        QFETCH(bool, untilTheUserWorks);
        QFETCH(QString, after);
        QFETCH(bool, spared);
        QByteArray sheet = "sheet as answered";
        QByteArray ctrl = "control file as answered";
        SaveAnswers answers([&] { return sheet; }, [&] { return ctrl; }, untilTheUserWorks);
        QWidget window;
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!answers.sparesSheet());
        // The sheet answered No; the control file saved (nothing kept).
        answers.answered(true, false);
        QVERIFY(answers.sparesSheet());
        QVERIFY(!answers.sparesCtrl());
        if (after == QLatin1String("change")) {
            sheet += " and changed";
        } else if (after == QLatin1String("change back")) {
            sheet += " and changed";
            QVERIFY(!answers.sparesSheet());
            sheet.chop(12);
        } else if (after == QLatin1String("key press")) {
            QVERIFY(nativeinput::queueKeyEvent(&window, QEvent::KeyPress, Qt::Key_A));
        } else if (after == QLatin1String("key release")) {
            QVERIFY(nativeinput::queueKeyEvent(&window, QEvent::KeyRelease, Qt::Key_Return));
        } else if (after == QLatin1String("click")) {
            QVERIFY(nativeinput::queueClick(&window));
        } else if (after == QLatin1String("wheel")) {
            QVERIFY(nativeinput::queueWheel(&window));
        } else if (after == QLatin1String("posted key")) {
            QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
        } else if (after == QLatin1String("forget")) {
            answers.forget();
        }
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCOMPARE(answers.sparesSheet(), spared);
        // The control file, saved then, holds what it held: it has nothing
        // to be spared for; once it holds changes again it is asked about.
        QVERIFY(!answers.sparesCtrl());
    }
};

QTEST_MAIN(TestSaveAnswers)
#include "tst_saveanswers.moc"
