// A reply that comes after its time-out, and the Connect the user makes at
// once after the failure, on both serial links: the serial-port control (the
// in-process stand-in) and a VISA serial resource (the asrl backend on a
// pseudo-terminal). The instrument answers its lines one by one, as the
// simulator program does: the late reply holds back the replies after it, so
// the reply to "*IDN?" comes behind it. The connect waits for what the link
// still owes, then takes the identity by its form, passing over the late
// reply; where the identity cannot come within the link's waits, the connect
// fails, unlocks the keys it locked and turns the lamp off before it says so.
#include "linkfixture.h"
#include "support/ptyinstrument.h"

#include "platform/serialport/serialdevices.h"
#include "texts/stringres.h"

class TestLateReconnect : public QObject {
    Q_OBJECT

    // The link goes over a VISA serial resource: the asrl backend on the
    // pseudo-terminal of pty, chosen as the resource.
    static void useVisaSerial(LinkFixture &f, PtyInstrument &pty)
    {
        qputenv("KELVOSCOPE_EXTRA_PORTS", pty.pty.slave.toLocal8Bit());
        resetVisa(); // the machine's own serial ports and ours
        unregisterVisaBackend(QStringLiteral("usbtmc"));
        OpenVisaRM();
        const QString mine = QStringLiteral("ASRL%1::INSTR").arg(serialDeviceList().indexOf(pty.pty.slave) + 1);
        setResourceChooser([mine](const QStringList &names) {
            QVERIFY(names.contains(mine));
            chooserAccepted(mine);
        });
        app().link.ResourceName = mine;
        app().link.ResourceIndex = 1;
        app().link.IoType = 0;
        setPump([&f, &pty] {
            pty.serve();
            f.clock.advance(10);
        });
    }

private slots:
    void init()
    {
        resetApp();
        savedExtra_ = qgetenv("KELVOSCOPE_EXTRA_PORTS");
    }
    void cleanup()
    {
        if (savedExtra_.isNull())
            qunsetenv("KELVOSCOPE_EXTRA_PORTS");
        else
            qputenv("KELVOSCOPE_EXTRA_PORTS", savedExtra_);
    }

    void aLateReplyIsNeverTheIdentity_data()
    {
        QTest::addColumn<bool>("serialControl");
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<bool>("firstConnects");
        // A reply of which nothing came is awaited within the bound of its
        // wait: its time-out and twice the longest text reply's line time
        // (4.5 s over the serial control, 10.5 s over the VISA serial
        // resource, at 9600 baud), and the identity its own time-out after
        // its line (4 s, 10 s): a reply 10 s (serial control) or 25 s (VISA
        // serial) late holds the identity back past both. The device clear of
        // the VISA connect ends what the link was owed: it waits for nothing.
        QTest::newRow("serial control, 5 s late") << true << 5000 << true;
        QTest::newRow("serial control, 8 s late") << true << 8000 << true;
        QTest::newRow("serial control, 10 s late") << true << 10000 << false;
        QTest::newRow("visa serial, 13 s late") << false << 13000 << true;
        QTest::newRow("visa serial, 15 s late") << false << 15000 << true;
        QTest::newRow("visa serial, 25 s late") << false << 25000 << false;
    }
    void aLateReplyIsNeverTheIdentity()
    {
        QFETCH(bool, serialControl);
        QFETCH(int, lateMs);
        QFETCH(bool, firstConnects);
        LinkFixture f;
        std::unique_ptr<PtyInstrument> pty;
        if (serialControl) {
            f.useSerial();
        } else {
            pty = std::make_unique<PtyInstrument>(f.sim);
            QVERIFY(pty->pty.ok());
            useVisaSerial(f, *pty);
        }
        QVERIFY(f.connect());

        // A query whose reply comes late: the link is lost, and the user told.
        Qm4100Sim::Faults late;
        late.lateReplyTo = ":TIMEBASE:SCALE?";
        late.delayMs = lateMs;
        f.sim.setFaults(late);
        QCOMPARE(QueryString(QStringLiteral(":TIMEBASE:SCALE?")), QString());
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(app().link.LinkConnected, qint16(0));
        f.fakeUi.clear();
        f.sim.clearLog();

        // What the instrument had received, and the lamp, when the user is
        // first told.
        QList<QByteArray> linesWhenTold;
        bool lampOffWhenTold = false;
        f.fakeUi.onMessage = [&](const RecordedMessage &) {
            if (f.fakeUi.messages().size() > 1)
                return;
            if (pty)
                pty->drain(); // what the program wrote before it told
            linesWhenTold = f.lines();
            lampOffWhenTold = !linkIndicator().connectedLampOn() && linkIndicator().disconnectedLampOn();
        };
        // Connect at once.
        ConnectInstrument();
        if (firstConnects) {
            QCOMPARE(app().link.LinkConnected, qint16(-1));
            QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
            QCOMPARE(f.sim.count("*IDN?"), 1);
            QCOMPARE(f.sim.setting(":KEY:LOCK"), QByteArray("ENABLE"));
            QVERIFY(linkIndicator().connectedLampOn());
        } else {
            // No identity within the waits: the keys are unlocked and the lamp
            // is off before the user is told.
            // (The VISA read that timed out says so first.)
            QCOMPARE(app().link.LinkConnected, qint16(0));
            QCOMPARE(f.fakeUi.messages().size(), serialControl ? 1 : 2);
            QCOMPARE(f.fakeUi.messages().last().text, QStringLiteral("Device not found!"));
            QCOMPARE(linesWhenTold, (QList<QByteArray>{":KEY:LOCK ENABLE", ":WAVeform:POINts:MODE NORmal", "*IDN?",
                                                       ":KEY:LOCK DISABLE"}));
            QVERIFY(lampOffWhenTold);
            QCOMPARE(f.sim.setting(":KEY:LOCK"), QByteArray("DISABLE"));
            // A second Connect: the late reply and the first identity have
            // come meanwhile, and neither misleads it.
            f.fakeUi.clear();
            ConnectInstrument();
            QCOMPARE(app().link.LinkConnected, qint16(-1));
            QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
        }
        f.fakeUi.onMessage = {};
        QCOMPARE(int(app().link.LaModel), 1);
        QCOMPARE(int(app().link.BandwidthClass), 3);
        // The next query gets its own reply.
        f.sim.clearFaults();
        QCOMPARE(QueryString(QStringLiteral(":TRIGGER:STATUS?")).trimmed(), QStringLiteral("RUN"));
        QVERIFY(f.fakeUi.messages().isEmpty());
        setResourceChooser({});
        setPump({});
    }

    // A connect whose identity came but whose next query (":MATH:DISPLAY?")
    // got no reply: the connection is not made, and the keys it locked are
    // unlocked before the user is told, on every link; the lamp is off by
    // then, and MATH counts as off. A Connect after it works.
    void aConnectThatFailsAfterItsIdentityUnlocksFirst_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("serial control") << QStringLiteral("serial control");
        QTest::newRow("visa serial") << QStringLiteral("visa serial");
        QTest::newRow("usb") << QStringLiteral("usb");
    }
    void aConnectThatFailsAfterItsIdentityUnlocksFirst()
    {
        QFETCH(QString, link);
        LinkFixture f;
        std::unique_ptr<PtyInstrument> pty;
        if (link == QLatin1String("serial control")) {
            f.useSerial();
        } else if (link == QLatin1String("usb")) {
            f.useVisa();
        } else {
            pty = std::make_unique<PtyInstrument>(f.sim);
            QVERIFY(pty->pty.ok());
            useVisaSerial(f, *pty);
        }
        f.sim.setMathDisplay(true);
        app().Settings.MathDisplay = word(Word::WordOn);
        Qm4100Sim::Faults silent;
        silent.silentFromQuery = 2; // "*IDN?" is answered, ":MATH:DISPLAY?" not
        f.sim.setFaults(silent);
        QList<QByteArray> linesWhenTold;
        QString lockWhenTold;
        bool lampOffWhenTold = false;
        f.fakeUi.onMessage = [&](const RecordedMessage &) {
            if (pty)
                pty->drain(); // what the program wrote before it told
            linesWhenTold = f.lines();
            lockWhenTold = QString::fromLatin1(f.sim.setting(":KEY:LOCK"));
            lampOffWhenTold = !linkIndicator().connectedLampOn() && linkIndicator().disconnectedLampOn();
        };
        ConnectInstrument();
        f.fakeUi.onMessage = {};
        QCOMPARE(app().link.LinkConnected, qint16(0));
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().first().text, QStringLiteral("Can't Read data from Device!"));
        QCOMPARE(linesWhenTold, (QList<QByteArray>{":KEY:LOCK ENABLE", ":WAVeform:POINts:MODE NORmal", "*IDN?",
                                                   ":MATH:DISPLAY?", ":KEY:LOCK DISABLE"}));
        QCOMPARE(lockWhenTold, QStringLiteral("DISABLE"));
        QVERIFY(lampOffWhenTold);
        QCOMPARE(app().Settings.MathDisplay, word(Word::WordOff));

        // The instrument answers again: a Connect makes the connection.
        f.sim.clearFaults();
        f.fakeUi.clear();
        ConnectInstrument();
        QCOMPARE(app().link.LinkConnected, qint16(-1));
        QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
        QCOMPARE(f.sim.setting(":KEY:LOCK"), QByteArray("ENABLE"));
        setResourceChooser({});
        setPump({});
    }

    // The device clear of a VISA connect over a serial resource flushes what
    // the port held and ends what the link was owed: a Connect right after a
    // reply was given up (a Stop 100 ms into its wait, nothing of it come)
    // sends its first line at once, without waiting out that reply's bound,
    // and says nothing.
    void aConnectAfterTheDeviceClearWaitsForNothing()
    {
        LinkFixture f;
        auto pty = std::make_unique<PtyInstrument>(f.sim);
        QVERIFY(pty->pty.ok());
        useVisaSerial(f, *pty);
        QVERIFY(f.connect());
        Qm4100Sim::Faults silent;
        silent.noReply = true;
        f.sim.setFaults(silent);
        const qint64 asked = f.clock.nowMs();
        setPump([&] {
            pty->serve();
            if (f.clock.nowMs() >= asked + 100)
                abandonExchange();
            f.clock.advance(10);
        });
        QCOMPARE(QueryString(QStringLiteral(":TIMEBASE:SCALE?")), QString());
        QVERIFY(f.fakeUi.messages().isEmpty());
        QCOMPARE(app().link.LinkConnected, qint16(-1));
        setPump([&] {
            pty->serve();
            f.clock.advance(10);
        });

        f.sim.clearFaults();
        pty->heardAt.clear();
        const qint64 connectAt = f.clock.nowMs();
        QVERIFY(connectAt < asked + 1000);
        ConnectInstrument();
        QCOMPARE(app().link.LinkConnected, qint16(-1));
        QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
        // Its lines go out one after the other, the identity after the
        // pauses of the two before it (the pseudo-terminal passes lines on
        // in its own time: heard a few hundred ms late at most), not after
        // the bound of the reply given up (10.5 s after its query).
        QVERIFY(pty->heardAt.size() >= 3);
        QCOMPARE(pty->heardAt[0].first, QByteArray(":KEY:LOCK ENABLE"));
        QCOMPARE(pty->heardAt[2].first, QByteArray("*IDN?"));
        QVERIFY2(pty->heardAt[2].second - connectAt < 2000, qPrintable(QString::number(pty->heardAt[2].second - connectAt)));
        setResourceChooser({});
        setPump({});
    }

private:
    QByteArray savedExtra_;
};

QTEST_MAIN(TestLateReconnect)
#include "tst_latereconnect.moc"
