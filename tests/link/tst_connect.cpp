// Connecting, identifying and disconnecting against the in-process simulator,
// over the sim VISA backend and over the serial stand-in.
#include "linkfixture.h"

#include "texts/stringres.h"

namespace {

// The three lines every connect sends first, in this order; the tests compare f.lines() with this
// list plus whatever follows it, so the order counts.
const QList<QByteArray> IdentifyLines{":KEY:LOCK ENABLE", ":WAVeform:POINts:MODE NORmal", "*IDN?"};

} // namespace

class TestConnect : public QObject {
    Q_OBJECT
private slots:
    // Resets the application before each test function, so link state and settings left by one row
    // cannot leak into the next.
    void init() { resetApp(); }

    void identification_data()
    {
        // Each row feeds one identity reply to the simulator; rows with laModel and bandwidth at
        // -1 expect the marks set in identification() (7 and 9) to survive untouched.
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<int>("laModel");   // -1: left as it was
        QTest::addColumn<int>("bandwidth"); // -1: left as it was
        QTest::addColumn<bool>("colour");

        // In "KARVO TECHNOLOGIES,QM4102CD" the maker and comma take 19 characters, so Q is the
        // 20th, the digits "10" are the 23rd and 24th (bandwidth class 3), and C is the 26th
        // (colour).
        QTest::newRow("colour instrument") << QByteArray("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01") << true << 1 << 3 << true;
        QTest::newRow("monochrome instrument") << QByteArray("KARVO TECHNOLOGIES,QM4102MD,SN000001,00.04.01") << true << 1 << 3 << false;
        QTest::newRow("maker in lower case") << QByteArray("karvo technologies,QM4102CD,SN000001,00.04.01") << true << 1 << 3 << true;
        // The 26th character here is a lower-case "c", so the check for colour fails although the
        // maker and model are otherwise accepted.
        QTest::newRow("model in lower case: 26th character as received")
            << QByteArray("karvo technologies,qm4102cd,SN000001,00.04.01") << true << 1 << 3 << false;
        QTest::newRow("model ending D-EDU") << QByteArray("KARVO TECHNOLOGIES,QM4202CD-EDU,SN000001,00.04.01") << true << 1 << 4 << true;
        // The maker is accepted but the model is not: LaModel is set to 0 and BandwidthClass is
        // still written, yet the connect fails.
        QTest::newRow("model ending in another letter") << QByteArray("KARVO TECHNOLOGIES,QM4102C,SN000001,00.04.01") << false << 0 << 3 << true;
        QTest::newRow("model ending -EDU without D") << QByteArray("KARVO TECHNOLOGIES,QM4102C-EDU,SN1,1") << false << 0 << 3 << true;
        QTest::newRow("bandwidth 02") << QByteArray("KARVO TECHNOLOGIES,QM4022CD,SN000001,00.04.01") << true << 1 << 0 << true;
        QTest::newRow("bandwidth 04") << QByteArray("KARVO TECHNOLOGIES,QM4042CD,SN000001,00.04.01") << true << 1 << 1 << true;
        QTest::newRow("bandwidth 06") << QByteArray("KARVO TECHNOLOGIES,QM4062CD,SN000001,00.04.01") << true << 1 << 2 << true;
        QTest::newRow("bandwidth 10") << QByteArray("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01") << true << 1 << 3 << true;
        QTest::newRow("bandwidth 15") << QByteArray("KARVO TECHNOLOGIES,QM4152CD,SN000001,00.04.01") << true << 1 << 3 << true;
        QTest::newRow("bandwidth 20") << QByteArray("KARVO TECHNOLOGIES,QM4202CD,SN000001,00.04.01") << true << 1 << 4 << true;
        // A bandwidth number outside the table gives class 5, as bandwidthClasses() also checks;
        // the connect still succeeds.
        QTest::newRow("bandwidth 05: not in the table") << QByteArray("KARVO TECHNOLOGIES,QM4052MD,SN000001,00.04.01") << true << 1 << 5 << false;
        QTest::newRow("bandwidth 30: not in the table") << QByteArray("KARVO TECHNOLOGIES,QM4302CD,SN000001,00.04.01") << true << 1 << 5 << true;
        QTest::newRow("26th character another letter") << QByteArray("KARVO TECHNOLOGIES,QM4102XD,SN000001,00.04.01") << true << 1 << 3 << false;
        // Too short to hold a 26th character: no colour, class 5, yet the connection is made.
        QTest::newRow("reply shorter than 26 characters") << QByteArray("KARVO TECHNOLOGIES,QM4D,,") << true << 1 << 5 << false;
        // Refused before any field is read, so LaModel and BandwidthClass keep their marks.
        QTest::newRow("empty reply") << QByteArray("") << false << -1 << -1 << false;
        QTest::newRow("no comma") << QByteArray("KARVO TECHNOLOGIES QM4102CD") << false << -1 << -1 << false;
        QTest::newRow("maker alone, no comma") << QByteArray("KARVO TECHNOLOGIES") << false << -1 << -1 << false;
        // The colour column is true here, but IsColorDisplay is expected to equal colour &&
        // connected, so false is checked.
        QTest::newRow("another maker") << QByteArray("ACME INSTRUMENTS,QM4102CD,SN000001,00.04.01") << false << -1 << -1 << true;
        QTest::newRow("blank after the maker") << QByteArray("KARVO TECHNOLOGIES ,QM4102CD,SN000001,00.04.01") << false << -1 << -1 << false;
        QTest::newRow("maker with a prefix") << QByteArray("THE KARVO TECHNOLOGIES,QM4102CD,SN1,1") << false << -1 << -1 << false;
        // Fewer than the four fields of an identity: no identity at all, so
        // nothing is learnt of the instrument.
        QTest::newRow("no second comma") << QByteArray("KARVO TECHNOLOGIES,QM4102CD") << false << -1 << -1 << true;
        QTest::newRow("three fields") << QByteArray("KARVO TECHNOLOGIES,QM4102CD,SN000001") << false << -1 << -1 << true;
    }
    void identification()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, connected);
        QFETCH(int, laModel);
        QFETCH(int, bandwidth);
        QFETCH(bool, colour);
        LinkFixture f;
        f.useVisa();
        f.sim.setIdentityText(reply);
        f.sim.setMathDisplay(true);
        LinkState &l = app().link;
        // Holds the values a refused reply must leave alone, so LaModel 7 and BandwidthClass 9
        // show that nothing was written.
        l.LaModel = 7; // marks: facts a refused maker must leave alone
        l.BandwidthClass = 9;
        // Set to 0 so that the 25 expected after a connect can only come from the connect itself.
        l.ScreenTop = 0;
        // What the instrument had received, and what the lamp showed, when
        // the user was told.
        QList<QByteArray> linesWhenTold;
        bool lampOnWhenTold = false;
        // Captures what had been sent, and the lamp state, at the moment the message appears;
        // lampOnWhenTold is true unless the lamps show exactly "disconnected".
        f.fakeUi.onMessage = [&](const RecordedMessage &) {
            linesWhenTold = f.lines();
            lampOnWhenTold = linkIndicator().connectedLampOn() || !linkIndicator().disconnectedLampOn();
        };

        ConnectInstrument();
        // Cleared so the captured lines and lamp state stay those of the connect's own message.
        f.fakeUi.onMessage = {};
        QCOMPARE(l.LinkConnected != 0, connected);
        QCOMPARE(l.LinkConnecting, qint16(0));
        QCOMPARE(l.LinkOpened, qint16(-1)); // the session stays open either way
        QCOMPARE(linkIndicator().connectedLampOn(), connected);
        QCOMPARE(linkIndicator().disconnectedLampOn(), !connected);
        QCOMPARE(int(l.LaModel), laModel < 0 ? 7 : laModel);
        QCOMPARE(int(l.BandwidthClass), bandwidth < 0 ? 9 : bandwidth);
        // A successful connect sets ScreenTop to 25; a failed one leaves it at 0.
        QCOMPARE(int(l.ScreenTop), connected ? 25 : 0);
        // LaPresent ends at -1 whether or not the identity was accepted.
        QCOMPARE(l.LaPresent, qint16(-1));
        if (connected) {
            QVERIFY(f.fakeUi.messages().isEmpty());
            // The simulator has math display on, so the fourth line, the math query, turns the
            // setting "ON".
            QCOMPARE(f.lines(), (IdentifyLines + QList<QByteArray>{":MATH:DISPLAY?"}));
            QCOMPARE(app().Settings.MathDisplay, QStringLiteral("ON"));
        } else {
            QCOMPARE(f.fakeUi.messages().size(), 1);
            const RecordedMessage &m = f.fakeUi.messages().first();
            QCOMPARE(m.icon, MsgIcon::Exclamation);
            QCOMPARE(m.title, QStringLiteral("Connect to Oscilloscope"));
            QCOMPARE(m.text, QStringLiteral("Device not found!"));
            // The keys it locked are unlocked, and the lamp is off, before
            // the user is told.
            QCOMPARE(f.lines(), IdentifyLines + QList<QByteArray>{":KEY:LOCK DISABLE"});
            // Equal to the final log, so nothing went out after the user was told.
            QCOMPARE(linesWhenTold, f.lines());
            QVERIFY(!lampOnWhenTold);
            QCOMPARE(f.sim.setting(":KEY:LOCK"), QByteArray("DISABLE"));
            // A failed connect counts MATH as off even though the simulator has it on.
            QCOMPARE(app().Settings.MathDisplay, QStringLiteral("OFF"));
        }
        // IsColorDisplay asks again; a refused instrument is behind the closed
        // gate, so nothing goes out and the answer is false.
        f.sim.clearLog();
        QCOMPARE(IsColorDisplay(), colour && connected);
        QCOMPARE(f.lines(), connected ? QList<QByteArray>{"*IDN?"} : QList<QByteArray>{});
    }

    void refusedIdentityInChinese()
    {
        // Language 0 gives the Chinese texts checked below; fixtures built without a language show
        // the English ones.
        LinkFixture f(0);
        f.useVisa();
        f.sim.setIdentity("ACME", "QM4102CD");
        ConnectInstrument();
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().first().title, QStringLiteral("连接示波器"));
        QCOMPARE(f.fakeUi.messages().first().text, QStringLiteral("设备未找到!"));
        QCOMPARE(app().Settings.MathDisplay, wordLiteral(Word::WordOff, 0));
        // Guards the comparison above against passing on two empty strings.
        QVERIFY(!app().Settings.MathDisplay.isEmpty());
    }

    void connectAndDisconnect_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::addColumn<int>("connectMs");
        // Over VISA: 200 + 50 after the key lock, 200 after the point mode.
        QTest::newRow("sim VISA backend, USB kind") << false << 450;
        // Over the serial port at 9600 (3.125 ms a character): pacing of 16, 28,
        // 5 and 14 characters and their LFs (53 + 91 + 19 + 47 ms), 100 after
        // each command, 50 after the key lock; the replies come at once.
        QTest::newRow("serial stand-in") << true << 53 + 100 + 50 + 91 + 100 + 19 + 47;
    }
    // The time a connect takes is read from the fixture's clock, so the pauses give exact,
    // repeatable sums.
    void connectAndDisconnect()
    {
        QFETCH(bool, serial);
        QFETCH(int, connectMs);
        LinkFixture f(0);
        if (serial)
            f.useSerial();
        else
            f.useVisa();
        f.sim.setMathDisplay(false);
        const qint64 t0 = f.clock.nowMs();
        ConnectInstrument();
        // The elapsed fixture time must match the row exactly: 450 over VISA, 460 over serial.
        QCOMPARE(f.clock.nowMs() - t0, qint64(connectMs));
        QCOMPARE(app().link.LinkConnected, qint16(-1));
        QCOMPARE(app().Settings.MathDisplay, wordLiteral(Word::WordOff, 0));
        QCOMPARE(f.sim.setting(":KEY:LOCK"), QByteArray("ENABLE"));
        DisconnectInstrument();
        QCOMPARE(app().link.LinkConnected, qint16(0));
        QVERIFY(linkIndicator().disconnectedLampOn());
        QCOMPARE(f.sim.setting(":KEY:LOCK"), QByteArray("DISABLE"));
        // Five lines in all: the three of the identity, the math query, and the unlock sent by the
        // first disconnect.
        QCOMPARE(f.lines(), (IdentifyLines + QList<QByteArray>{":MATH:DISPLAY?", ":KEY:LOCK DISABLE"}));
        if (serial) {
            QCOMPARE(f.serial->settings(), QStringLiteral("9600,n,8,1"));
            QVERIFY(f.serial->portOpen()); // the port stays open
        }
        // Disconnecting again sends nothing and keeps the lamps off.
        QSignalSpy lamps(&linkIndicator(), &LinkIndicator::lampsChanged);
        DisconnectInstrument();
        // Still five after the second disconnect, so it sent nothing.
        QCOMPARE(f.sim.lines().size(), 5);
        // The second disconnect still emits lampsChanged exactly once, with false.
        QCOMPARE(lamps.size(), 1);
        QCOMPARE(lamps.first().at(0).toBool(), false);
        QVERIFY(f.fakeUi.messages().isEmpty());
        // A new connect opens again.
        ConnectInstrument();
        QCOMPARE(app().link.LinkConnected, qint16(-1));
    }

    // The link fails after the key lock went out (a cable pulled in its
    // pause): the transport says so once, the rest of the sequence goes
    // nowhere, and the identification fails.
    void aLinkThatFailsDuringTheSequenceSaysItOnce_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("serial") << true;
        QTest::newRow("visa") << false;
    }
    void aLinkThatFailsDuringTheSequenceSaysItOnce()
    {
        QFETCH(bool, serial);
        LinkFixture f;
        if (serial)
            f.useSerial();
        else
            f.useVisa();
        // Made on the application's clock, so the timer fires as the connect's own pauses advance
        // time, 1 ms in, during the pause after the key lock.
        auto pull = appClock().makeTimer();
        pull->setSingleShot(true);
        pull->onTimeout = [&] {
            if (serial)
                f.serial->setFailOutput(true);
            else
                f.backend->resource(QString::fromLatin1(SimUsb1))->writeStatus = VI_ERROR_IO;
        };
        pull->start(1);
        ConnectInstrument();
        // Confirms the timer fired during the connect.
        QVERIFY(!pull->isActive());
        QCOMPARE(app().link.LinkConnected, qint16(0));
        // Only the key lock reached the instrument before the link failed.
        QCOMPARE(f.lines(), QList<QByteArray>{":KEY:LOCK ENABLE"});
        QStringList said;
        for (const RecordedMessage &m : f.fakeUi.messages())
            said << m.text;
        // Two messages: one from the transport, then the failed identification's own.
        QCOMPARE(said.size(), 2);
        QCOMPARE(said.last(), QStringLiteral("Device not found!"));
    }

    void mathDisplayOnInBothLanguages_data()
    {
        QTest::addColumn<int>("lang");
        QTest::newRow("Chinese") << 0;
        QTest::newRow("English") << 1;
    }
    void mathDisplayOnInBothLanguages()
    {
        QFETCH(int, lang);
        // The language under test; the expected "on" word is taken in that same language.
        LinkFixture f(lang);
        f.useSerial();
        f.sim.setMathDisplay(true);
        ConnectInstrument();
        QCOMPARE(app().Settings.MathDisplay, wordLiteral(Word::WordOn, lang));
    }

    void serialSilenceFailsTheIdentification()
    {
        LinkFixture f;
        f.useSerial();
        Qm4100Sim::Faults faults;
        faults.noReply = true;
        f.sim.setFaults(faults);
        ConnectInstrument();
        QCOMPARE(app().link.LinkConnected, qint16(0));
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().first().text, QStringLiteral("Device not found!"));
        // The keys it locked are unlocked: the port still takes lines.
        QCOMPARE(f.lines(), IdentifyLines + QList<QByteArray>{":KEY:LOCK DISABLE"});
    }

    void beforeAnyConnect()
    {
        LinkFixture f;
        f.useVisa();
        // With no connection, IsColorDisplay answers false and sends nothing, as the f.lines()
        // check below shows.
        QCOMPARE(IsColorDisplay(), false);
        // Disconnecting without a connection sends nothing and leaves the disconnected lamp on.
        DisconnectInstrument();
        QVERIFY(f.lines().isEmpty());
        QVERIFY(linkIndicator().disconnectedLampOn());
        QCOMPARE(app().link.LinkConnected, qint16(0));
    }

    // The screen's colour is read from an identity only: a reply that is no
    // identity says nothing of it, even with a "C" at the model's place.
    void colourOnlyFromAnIdentity_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("colour");
        QTest::newRow("identity") << QByteArray("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01") << true;
        QTest::newRow("no fields") << QByteArray("KARVO TECHNOLOGIES QM4102CD SN000001 00.04.01") << false;
        // 27 characters with "C" as the 26th, yet no colour, because there are no fields.
        QTest::newRow("a number") << QByteArray("1234567890123456789012345C7") << false;
        QTest::newRow("three fields") << QByteArray("KARVO TECHNOLOGIES,QM4102CD,SN000001") << false;
    }
    void colourOnlyFromAnIdentity()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, colour);
        LinkFixture f;
        f.useVisa();
        // Connects with the simulator's default identity; the reply is changed only afterwards,
        // for IsColorDisplay alone.
        ConnectInstrument();
        QVERIFY(app().link.LinkConnected);
        f.sim.setIdentityText(reply);
        f.sim.clearLog();
        QCOMPARE(IsColorDisplay(), colour);
        // Each IsColorDisplay call sends one fresh "*IDN?".
        QCOMPARE(f.lines(), QList<QByteArray>{"*IDN?"});
    }

    void bandwidthClasses()
    {
        // Only 2, 4, 6, 10, 15 and 20 have classes, 0 to 4, with 10 and 15 both giving 3; every
        // other number, including 0, 10.5 and -10, gives class 5.
        const QList<QPair<double, int>> table{{2, 0}, {4, 1}, {6, 2}, {10, 3}, {15, 3}, {20, 4},
                                              {0, 5}, {1, 5}, {5, 5}, {25, 5}, {10.5, 5}, {-10, 5}};
        for (const auto &[number, cls] : table)
            QCOMPARE(bandwidthClassOf(number), cls);
    }
};

// Generates main, which runs each private slot, calling init before each and once per data row.
QTEST_MAIN(TestConnect)
#include "tst_connect.moc"
