#include "platform/clock.h"
#include "platform/ui/showwhendone.h"
#include "support/scriptedui.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <QtTest>

#include <memory>

// What a handler shows from the middle of a widget's operation waits for a
// later turn of the event loop, and comes once.
class TestShowWhenDone : public QObject {
    Q_OBJECT

    ScriptedUi fake_;

private slots:
    void init() { setUi(&fake_); }
    void cleanup()
    {
        setUi(nullptr);
        fake_.clear();
        fake_.setTakesFocus(false);
        fake_.onMessage = {};
    }

    // Nothing is shown by the handing over itself; a later turn shows each
    // key once, in the order handed over; the same key handed over once its
    // show has run is a show of its own.
    void aLaterTurnShowsEachKeyOnce()
    {
        QStringList log;
        showWhenDone(QStringLiteral("a"), [&log] { log << QStringLiteral("a1"); });
        showWhenDone(QStringLiteral("b"), [&log] { log << QStringLiteral("b"); });
        showWhenDone(QStringLiteral("a"), [&log] { log << QStringLiteral("a2"); });
        QVERIFY(log.isEmpty());
        QCOMPARE(showsWaiting(), 2);
        QCoreApplication::processEvents();
        QCOMPARE(log, QStringList({"a1", "b"}));
        QCOMPARE(showsWaiting(), 0);
        QCoreApplication::processEvents();
        QCOMPARE(log, QStringList({"a1", "b"}));
        showWhenDone(QStringLiteral("a"), [&log] { log << QStringLiteral("a3"); });
        QCoreApplication::processEvents();
        QCOMPARE(log, QStringList({"a1", "b", "a3"}));
    }

    // The same message (icon, title, text) waiting is shown once; another
    // text, icon or title is a message of its own. Each is a box with OK.
    void theSameMessageWaitingIsShownOnce()
    {
        messageWhenDone(MsgIcon::Exclamation, QStringLiteral("Kelvoscope"), QStringLiteral("Invalid Zoom Factor!"));
        messageWhenDone(MsgIcon::Exclamation, QStringLiteral("Kelvoscope"), QStringLiteral("Invalid Zoom Factor!"));
        messageWhenDone(MsgIcon::Critical, QStringLiteral("Kelvoscope"), QStringLiteral("Invalid Zoom Factor!"));
        messageWhenDone(MsgIcon::Exclamation, QStringLiteral("Other"), QStringLiteral("Invalid Zoom Factor!"));
        messageWhenDone(MsgIcon::Exclamation, QStringLiteral("Kelvoscope"), QStringLiteral("Invalid Numeric!"));
        QVERIFY(fake_.messages().isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(fake_.messages().size(), 4);
        const QList<RecordedMessage> &m = fake_.messages();
        QCOMPARE(m[0].icon, MsgIcon::Exclamation);
        QCOMPARE(m[0].title, QStringLiteral("Kelvoscope"));
        QCOMPARE(m[0].text, QStringLiteral("Invalid Zoom Factor!"));
        QCOMPARE(m[1].icon, MsgIcon::Critical);
        QCOMPARE(m[2].title, QStringLiteral("Other"));
        QCOMPARE(m[3].text, QStringLiteral("Invalid Numeric!"));
        for (const RecordedMessage &r : m)
            QCOMPARE(r.buttons, MsgButtons::Ok);
    }

    // Shows waiting together come one after the other: the second only once
    // the first has closed, not inside its loop. One handed over while a
    // show is open waits for a turn of its own and is not lost, unless it is
    // that same show (its key) again.
    void eachShowAfterTheOneBefore()
    {
        VirtualClock clock;
        setAppClock(&clock);
        QStringList log;
        fake_.holdNextDialog(50); // the first box stays open a while, its own loop turning
        showWhenDone(QStringLiteral("first"), [&log] {
            log << QStringLiteral("first opens");
            showWhenDone(QStringLiteral("first"), [&log] { log << QStringLiteral("first again"); });
            showWhenDone(QStringLiteral("third"), [&log] { log << QStringLiteral("third"); });
            ui().message(MsgIcon::None, QStringLiteral("T"), QStringLiteral("first"));
            log << QStringLiteral("first closed");
        });
        showWhenDone(QStringLiteral("second"), [&log] { log << QStringLiteral("second"); });
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        setAppClock(nullptr);
        QCOMPARE(log.mid(0, 2), QStringList({"first opens", "third"})); // the first box's loop turned
        QCOMPARE(log.mid(2), QStringList({"first closed", "second"}));
        QCoreApplication::processEvents();
        QCOMPARE(log.size(), 4);
    }

    // A show of the same turn still waits while the one before it is open:
    // handed over again from inside that one's loop, it is the show that
    // waits, and comes once, in its place.
    void aShowWaitingBehindAnOpenOneIsNotShownTwice()
    {
        VirtualClock clock;
        setAppClock(&clock);
        QStringList log;
        QList<int> waitingInA;
        fake_.holdNextDialog(50);
        showWhenDone(QStringLiteral("a"), [&log, &waitingInA] {
            log << QStringLiteral("a");
            waitingInA << showsWaiting();
            showWhenDone(QStringLiteral("b"), [&log] { log << QStringLiteral("b again"); });
            waitingInA << showsWaiting();
            ui().message(MsgIcon::None, QStringLiteral("T"), QStringLiteral("a"));
        });
        showWhenDone(QStringLiteral("b"), [&log] { log << QStringLiteral("b"); });
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        setAppClock(nullptr);
        QCOMPARE(log, QStringList({"a", "b"}));
        QCOMPARE(waitingInA, QList<int>({1, 1}));
        QCOMPARE(showsWaiting(), 0);
    }

    // A show whose window is gone by its turn is dropped.
    void aShowOfAWindowGoneIsDropped()
    {
        QStringList log;
        auto window = std::make_unique<QWidget>();
        showWhenDone(QStringLiteral("gone"), [&log] { log << QStringLiteral("gone"); }, window.get());
        showWhenDone(QStringLiteral("kept"), [&log] { log << QStringLiteral("kept"); }, this);
        window.reset();
        QCoreApplication::processEvents();
        QCOMPARE(log, QStringList({"kept"}));
    }

    // Other dialogs installed drop what waits for the ones before.
    void otherDialogsDropWhatWaits()
    {
        QStringList log;
        messageWhenDone(MsgIcon::None, QStringLiteral("T"), QStringLiteral("old"));
        showWhenDone(QStringLiteral("x"), [&log] { log << QStringLiteral("x"); });
        ScriptedUi other;
        setUi(&other);
        QCOMPARE(showsWaiting(), 0);
        QCoreApplication::processEvents();
        QVERIFY(log.isEmpty());
        QVERIFY(other.messages().isEmpty());
        QVERIFY(fake_.messages().isEmpty());
        // What is handed over from now on shows.
        messageWhenDone(MsgIcon::None, QStringLiteral("T"), QStringLiteral("new"));
        QCoreApplication::processEvents();
        QCOMPARE(other.messages().size(), 1);
        setUi(&fake_);
    }

    // From a line edit's editing-finished (Enter, then the focus leaving as
    // the box takes the keyboard): the message comes after the key has been
    // handled, once, and the keyboard comes back to the box.
    void fromALineEditsEditingFinished()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new QLineEdit(&window);
        auto *other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus(Qt::OtherFocusReason);
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::focusWidget(), edit);
        int finished = 0;
        connect(edit, &QLineEdit::editingFinished, this, [&finished] {
            ++finished;
            messageWhenDone(MsgIcon::Exclamation, QStringLiteral("T"), QStringLiteral("refused"));
        });
        fake_.setTakesFocus(true);
        bool inKey = false;
        QList<bool> shownInKey;
        fake_.onMessage = [&](const RecordedMessage &) { shownInKey << inKey; };
        QTest::keyClicks(edit, QStringLiteral("x"));
        inKey = true;
        QTest::keyClick(edit, Qt::Key_Return);
        inKey = false;
        QCOMPARE(finished, 1);
        QVERIFY(fake_.messages().isEmpty());
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(fake_.messages().size(), 1);
        QCOMPARE(shownInKey, QList<bool>({false}));
        QCOMPARE(QApplication::focusWidget(), edit);
    }
};

QTEST_MAIN(TestShowWhenDone)
#include "tst_showwhendone.moc"
