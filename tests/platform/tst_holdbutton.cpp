// Press-and-hold buttons (the viewer's scale steps, the replay interval's
// + and -, the panel's knob arrows) when their release never comes: a window
// opened over theirs during the hold (a message box of the step the press
// started) takes the mouse, and the hold must end then, not repeat on; or
// the release went to another window: the hold ends once the mouse button is
// up.
#include "panel/panelkeys.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/ui/holdbutton.h"
#include "support/nativeinput.h"

#include <QSignalSpy>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <memory>

// Eats the releases the window system gives a window.
class LoseReleases : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *e) override { return e->type() == QEvent::MouseButtonRelease; }
};

class TestHoldButton : public QObject {
    Q_OBJECT
private slots:
    // Pressed before an exchange and let go during it, long after the press:
    // the release waits for the exchange and then ends the hold (or the drag).
    void theReleaseEndsTheHoldWhateverItsAge_data()
    {
        QTest::addColumn<QString>("control");
        QTest::newRow("step button") << QStringLiteral("step");
        QTest::newRow("knob arrow") << QStringLiteral("knob");
        QTest::newRow("slider dragged") << QStringLiteral("slider");
    }
    void theReleaseEndsTheHoldWhateverItsAge()
    {
        QFETCH(QString, control);
        VirtualClock clock;
        setAppClock(&clock);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QWidget *target = nullptr;
        std::unique_ptr<QSignalSpy> released;
        if (control == QLatin1String("knob")) {
            auto *k = new KnobButton(QStringLiteral(">"), &window);
            released = std::make_unique<QSignalSpy>(k, &KnobButton::knobReleased);
            target = k;
        } else if (control == QLatin1String("step")) {
            auto *h = new HoldButton(&window);
            released = std::make_unique<QSignalSpy>(h, &QAbstractButton::released);
            target = h;
        } else {
            auto *s = new QSlider(Qt::Horizontal, &window);
            s->setMinimumWidth(200);
            s->setRange(0, 100);
            s->setValue(50); // the handle in the middle, where the press lands
            released = std::make_unique<QSignalSpy>(s, &QSlider::sliderReleased);
            target = s;
        }
        layout->addWidget(target);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            const ExchangeScope warmUp; // the gate stands
        }
        QCoreApplication::processEvents();
        QVERIFY(nativeinput::queueMouseButton(target, true));
        QCoreApplication::processEvents();
        {
            const ExchangeScope exchange;
            clock.advance(1000);
            QVERIFY(nativeinput::queueMouseButton(target, false));
            QCoreApplication::processEvents();
            QCOMPARE(released->size(), 0); // held while the exchange runs
            clock.advance(2 * HeldInputMaxAgeMs);
            QCOMPARE(released->size(), 0);
        }
        QCoreApplication::processEvents();
        QCOMPARE(released->size(), 1);
        if (auto *s = qobject_cast<QSlider *>(target))
            QVERIFY(!s->isSliderDown());
        else
            QVERIFY(!static_cast<QAbstractButton *>(target)->isDown());
        setAppClock(nullptr);
    }
    // The window system's release never comes to the button's window (the
    // pointer was taken away from it): the hold ends by itself within a
    // check of the mouse button, and never while the button is down.
    void aLostReleaseEndsTheHold_data()
    {
        QTest::addColumn<bool>("knob");
        QTest::newRow("step button") << false;
        QTest::newRow("knob arrow") << true;
    }
    void aLostReleaseEndsTheHold()
    {
        QFETCH(bool, knob);
        VirtualClock clock;
        setAppClock(&clock);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QAbstractButton *button = nullptr;
        std::unique_ptr<QSignalSpy> released;
        if (knob) {
            auto *k = new KnobButton(QStringLiteral(">"), &window);
            released = std::make_unique<QSignalSpy>(k, &KnobButton::knobReleased);
            button = k;
        } else {
            auto *h = new HoldButton(&window);
            released = std::make_unique<QSignalSpy>(h, &QAbstractButton::released);
            button = h;
        }
        layout->addWidget(button);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(nativeinput::queueMouseButton(button, true));
        QCoreApplication::processEvents();
        QVERIFY(button->isDown());
        clock.advance(5000); // held: the hold goes on
        QVERIFY(button->isDown());
        QCOMPARE(released->size(), 0);
        // The window system takes the button up, but the window never gets
        // the release.
        LoseReleases lose;
        window.windowHandle()->installEventFilter(&lose);
        QVERIFY(nativeinput::queueMouseButton(button, false));
        QCoreApplication::processEvents();
        QCOMPARE(released->size(), 0); // the release did not come to the button
        clock.advance(250); // the mouse button is looked at meanwhile
        QCOMPARE(released->size(), 1);
        QVERIFY(!button->isDown());
        clock.advance(5000);
        QCOMPARE(released->size(), 1);
        setAppClock(nullptr);
    }
    void aWindowOpenedOverItEndsTheHold_data()
    {
        QTest::addColumn<bool>("knob");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("step button, blocked") << false << true;
        QTest::newRow("step button, released") << false << false;
        QTest::newRow("knob arrow, blocked") << true << true;
        QTest::newRow("knob arrow, released") << true << false;
    }
    void aWindowOpenedOverItEndsTheHold()
    {
        QFETCH(bool, knob);
        QFETCH(bool, blocked);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        QAbstractButton *button = nullptr;
        std::unique_ptr<QSignalSpy> pressed, released;
        if (knob) {
            auto *k = new KnobButton(QStringLiteral(">"), &window);
            pressed = std::make_unique<QSignalSpy>(k, &KnobButton::knobPressed);
            released = std::make_unique<QSignalSpy>(k, &KnobButton::knobReleased);
            button = k;
        } else {
            auto *h = new HoldButton(&window);
            pressed = std::make_unique<QSignalSpy>(h, &QAbstractButton::pressed);
            released = std::make_unique<QSignalSpy>(h, &QAbstractButton::released);
            button = h;
        }
        layout->addWidget(button);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mousePress(button, Qt::LeftButton);
        QCOMPARE(pressed->size(), 1);
        QCOMPARE(released->size(), 0);
        QVERIFY(button->isDown());
        if (blocked) {
            QEvent e(QEvent::WindowBlocked);
            QCoreApplication::sendEvent(&window, &e);
            QCOMPARE(released->size(), 1);
            QVERIFY(!button->isDown());
            // A release that comes after all clicks nothing.
            QTest::mouseRelease(button, Qt::LeftButton);
            QCOMPARE(clicked.size(), 0);
            // The next hold is watched again.
            QEvent u(QEvent::WindowUnblocked);
            QCoreApplication::sendEvent(&window, &u);
            const qsizetype before = released->size();
            QTest::mousePress(button, Qt::LeftButton);
            QCOMPARE(pressed->size(), 2);
            QCoreApplication::sendEvent(&window, &e);
            QCOMPARE(released->size(), before + 1);
        } else {
            QTest::mouseRelease(button, Qt::LeftButton);
            QCOMPARE(released->size(), 1);
            QVERIFY(!button->isDown());
            // Blocked after the hold has ended: nothing more.
            QEvent e(QEvent::WindowBlocked);
            QCoreApplication::sendEvent(&window, &e);
            QCOMPARE(released->size(), 1);
        }
    }
};

QTEST_MAIN(TestHoldButton)
#include "tst_holdbutton.moc"
