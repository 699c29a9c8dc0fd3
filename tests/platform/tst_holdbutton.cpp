// Press-and-hold controls (the viewer's scale steps, the replay interval's
// + and -, the panel's knob arrows, a slider's handle): the release ends the
// hold when it comes, also in the middle of an exchange with the instrument,
// however long after the press; a window opened over theirs during the hold
// (a message box of the step the press started) takes the mouse, and the
// hold ends then, not repeating on.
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

class TestHoldButton : public QObject {
    Q_OBJECT
private slots:
    // Pressed before an exchange and let go during it, long after the press:
    // the release ends the hold (or the drag) there and then, and the control
    // is drawn released.
    void theReleaseEndsTheHoldAtOnce_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("heldMs");
        QTest::newRow("step button, held 0.3 s") << QStringLiteral("step") << 300;
        QTest::newRow("step button, held 3 s") << QStringLiteral("step") << 3000;
        QTest::newRow("knob arrow, held 1.6 s") << QStringLiteral("knob") << 1600;
        QTest::newRow("knob arrow, held 3 s") << QStringLiteral("knob") << 3000;
        QTest::newRow("slider dragged, held 2 s") << QStringLiteral("slider") << 2000;
    }
    void theReleaseEndsTheHoldAtOnce()
    {
        QFETCH(QString, control);
        QFETCH(int, heldMs);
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
        const auto down = [target] {
            if (auto *s = qobject_cast<QSlider *>(target))
                return s->isSliderDown();
            return static_cast<QAbstractButton *>(target)->isDown();
        };
        {
            const ExchangeScope before; // an exchange has run since the start
        }
        QCoreApplication::processEvents();
        QVERIFY(nativeinput::queueMouseButton(target, true));
        QCoreApplication::processEvents();
        QVERIFY(down());
        {
            const ExchangeScope exchange;
            clock.advance(heldMs);
            QVERIFY(nativeinput::queueMouseButton(target, false));
            QCoreApplication::processEvents();
            QCOMPARE(released->size(), 1);
            QVERIFY(!down());
            clock.advance(3000);
        }
        QCoreApplication::processEvents();
        QCOMPARE(released->size(), 1);
        QVERIFY(!down());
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
