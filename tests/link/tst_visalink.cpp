// The VISA link over the in-process simulator: finding, choosing and opening
// the resource, the interface kind, and the waveform, setup and screen reads
// over USB-kind and serial-kind resources.
#include "linkfixture.h"

namespace {

// Lines the simulator logs for each connect that runs in full, in this order. Tests compare an
// instrument's log with this list to show that the whole connect sequence reached that instrument.
const QList<QByteArray> ConnectLines{":KEY:LOCK ENABLE", ":WAVeform:POINts:MODE NORmal", "*IDN?", ":MATH:DISPLAY?"};

// Reads one attribute of the link's current VISA session. The status of viGetAttribute is ignored,
// so a failed read returns 0.
ViAttrState attribute(ViAttr attr)
{
    ViAttrState v = 0;
    viGetAttribute(app().link.VisaSession, attr, &v);
    return v;
}

} // namespace

class TestVisaLink : public QObject {
    Q_OBJECT
private slots:
    // Every test starts from a reset application state, so link fields one test sets never leak
    // into the next.
    void init() { resetApp(); }

    // With one resource found and no earlier choice, the connect opens it without asking. The
    // chooser is not called, index 1 and the name are stored, the USB kind 1 is set and the
    // timeout attribute reads 10000. One device clear is sent, then the connect lines, with no
    // message.
    void oneResourceOpensWithoutChooser()
    {
        LinkFixture f;
        f.useVisa();
        bool chooserShown = false;
        // The callback only records that it ran; being called at all fails the test.
        setResourceChooser([&](const QStringList &) { chooserShown = true; });
        ConnectInstrument();
        QVERIFY(!chooserShown);
        const LinkState &l = app().link;
        QCOMPARE(l.LinkConnected, qint16(-1));
        QCOMPARE(l.ResourceIndex, qint16(1));
        QCOMPARE(l.ResourceName, QString::fromLatin1(SimUsb1));
        QCOMPARE(l.VisaInterfaceType, qint16(1));
        QCOMPARE(attribute(VI_ATTR_TMO_VALUE), ViAttrState(10000));
        QCOMPARE(f.sim.deviceClears(), 1);
        QCOMPARE(f.lines(), ConnectLines);
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // The earlier choice names a resource that is not listed. The connect does not fall back to
    // the one present resource: it keeps the stale name, fails with one "Device Init" message and
    // sends nothing.
    void oneResourceKeepsTheEarlierChoice()
    {
        LinkFixture f;
        f.useVisa();
        app().link.ResourceIndex = 1;
        app().link.ResourceName = QString::fromLatin1(SimUsb2); // no longer present
        ConnectInstrument();
        QCOMPARE(app().link.LinkConnected, qint16(0));
        QCOMPARE(app().link.LinkOpened, qint16(0));
        QCOMPARE(app().link.ResourceName, QString::fromLatin1(SimUsb2));
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().first().title, QStringLiteral("Device Init"));
        QVERIFY(f.lines().isEmpty());
    }

    // The options dialog, opened and cancelled, leaves ResourceIndex 1 with
    // no name: the one resource found must still be opened.
    void oneResourceWithAnIndexButNoNameOpensIt()
    {
        LinkFixture f;
        f.useVisa();
        app().link.ResourceIndex = 1;
        // Clearing the name is the only difference from the previous test: an index alone does not
        // count as a choice.
        app().link.ResourceName.clear();
        ConnectInstrument();
        QCOMPARE(app().link.LinkConnected, qint16(-1));
        QCOMPARE(app().link.ResourceIndex, qint16(1));
        QCOMPARE(app().link.ResourceName, QString::fromLatin1(SimUsb1));
        QVERIFY(f.fakeUi.messages().isEmpty());
        QCOMPARE(f.lines(), ConnectLines);
    }

    // With two resources, the chooser gets both names in listing order. Picking the serial one
    // opens it with kind 0 and a baud rate parsed from BaudRateText.
    void severalResourcesGoToTheChooser()
    {
        LinkFixture f;
        f.useVisa(SimUsb1);
        Qm4100Sim second;
        f.backend->addResource(QString::fromLatin1(SimAsrl1), &second);
        app().link.BaudRateText = QStringLiteral("19200");
        QStringList shown;
        setResourceChooser([&](const QStringList &names) {
            shown = names;
            // Accepting index 1 selects SimAsrl1, so the connect lines must reach the second
            // simulator and none the fixture's own.
            chooserAccepted(names.at(1));
        });
        ConnectInstrument();
        QCOMPARE(shown, (QStringList{QString::fromLatin1(SimUsb1), QString::fromLatin1(SimAsrl1)}));
        const LinkState &l = app().link;
        QCOMPARE(l.LinkConnected, qint16(-1));
        QCOMPARE(l.ResourceName, QString::fromLatin1(SimAsrl1));
        QCOMPARE(l.VisaInterfaceType, qint16(0));
        // The baud attribute set on the serial resource is the number parsed from "19200".
        QCOMPARE(f.backend->resource(QString::fromLatin1(SimAsrl1))->baud, ViAttrState(19200));
        QCOMPARE(second.lines(), ConnectLines);
        QVERIFY(f.lines().isEmpty());
    }

    // Cancelling the chooser leaves all three link flags at 0 and the disconnected lamp lit, with
    // no message and nothing sent.
    void cancelledChooserEndsSilently()
    {
        LinkFixture f;
        f.useVisa(SimUsb1);
        f.useVisa(SimUsb2);
        app().link.OkCancel = -1; // an earlier OK must not count
        setResourceChooser([](const QStringList &) { chooserCancelled(); });
        ConnectInstrument();
        QCOMPARE(app().link.LinkConnected, qint16(0));
        QCOMPARE(app().link.LinkOpened, qint16(0));
        QCOMPARE(app().link.LinkConnecting, qint16(0));
        QVERIFY(linkIndicator().disconnectedLampOn());
        QVERIFY(f.fakeUi.messages().isEmpty());
        QVERIFY(f.lines().isEmpty());
    }

    // Accepting with an empty name is handled as a failed open and reported with the "Device Init"
    // message.
    void chooserOkWithoutSelectionFailsTheOpen()
    {
        LinkFixture f;
        f.useVisa(SimUsb1);
        f.useVisa(SimUsb2);
        setResourceChooser([](const QStringList &) { chooserAccepted(QString()); });
        ConnectInstrument();
        QCOMPARE(app().link.LinkConnected, qint16(0));
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().first().text, QStringLiteral("Can't Connect to Device!"));
        QCOMPARE(f.fakeUi.messages().first().title, QStringLiteral("Device Init"));
    }

    // Seventy resources are registered, but the list given to the chooser, and ResourceCount, stop
    // at ResourceListSize. The last name shown ends in SN000064, and choosing it connects
    // sims.at(64).
    void resourceListIsBounded()
    {
        LinkFixture f;
        std::vector<std::unique_ptr<Qm4100Sim>> sims;
        for (int i = 0; i < 70; ++i) {
            sims.push_back(std::make_unique<Qm4100Sim>());
            // Names are zero-padded to six digits, so listing order follows i; for example, i = 64
            // gives SN000064.
            f.backend->addResource(QStringLiteral("USB0::0xFFFF::0x4100::SN%1::INSTR").arg(i, 6, 10, QLatin1Char('0')),
                                   sims.back().get());
        }
        QStringList shown;
        setResourceChooser([&](const QStringList &names) {
            shown = names;
            chooserAccepted(names.last());
        });
        ConnectInstrument();
        QCOMPARE(shown.size(), ResourceListSize);
        QCOMPARE(app().link.ResourceCount, ResourceListSize);
        QCOMPARE(shown.last(), QStringLiteral("USB0::0xFFFF::0x4100::SN000064::INSTR"));
        QCOMPARE(app().link.LinkConnected, qint16(-1));
        QCOMPARE(sims.at(64)->lines(), ConnectLines);
    }

    // The kind comes from the resource prefix, without regard to case. USB gives 1 and ASRL gives
    // 0. Anything else gives 5, including an empty name or one too short to hold the prefix.
    void interfaceKind_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("kind");
        QTest::newRow("USB") << QString::fromLatin1(SimUsb1) << 1;
        QTest::newRow("usb lower case") << QStringLiteral("usb0::1::2::3::INSTR") << 1;
        QTest::newRow("ASRL") << QStringLiteral("ASRL1::INSTR") << 0;
        QTest::newRow("asrl lower case") << QStringLiteral("asrl2::instr") << 0;
        QTest::newRow("GPIB") << QStringLiteral("GPIB0::7::INSTR") << 5;
        QTest::newRow("empty") << QString() << 5;
        QTest::newRow("too short") << QStringLiteral("AS") << 5;
    }
    void interfaceKind()
    {
        QFETCH(QString, resource);
        QFETCH(int, kind);
        SetVisaInterfaceKind(resource);
        QCOMPARE(int(app().link.VisaInterfaceType), kind);
    }

    // For the same count, USB returns that many points (601, 513, 1201) and serial returns one
    // fewer (600, 1200).
    void waveformBlocks_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("points");
        QTest::newRow("usb CHANNEL1") << QString::fromLatin1(SimUsb1) << QByteArray("CHANNEL1") << 601 << 601;
        QTest::newRow("usb FFT") << QString::fromLatin1(SimUsb1) << QByteArray("FFT") << 513 << 513;
        QTest::newRow("usb DIGITAL") << QString::fromLatin1(SimUsb1) << QByteArray("DIGITAL") << 1201 << 1201;
        QTest::newRow("serial CHANNEL1") << QString::fromLatin1(SimAsrl1) << QByteArray("CHANNEL1") << 601 << 600;
        QTest::newRow("serial DIGITAL") << QString::fromLatin1(SimAsrl1) << QByteArray("DIGITAL") << 1201 << 1200;
    }
    void waveformBlocks()
    {
        QFETCH(QString, resource);
        QFETCH(QByteArray, source);
        QFETCH(int, count);
        QFETCH(int, points);
        LinkFixture f;
        f.useVisa(qPrintable(resource));
        // The math display is set before the connect, whose lines include the ":MATH:DISPLAY?"
        // query.
        f.sim.setMathDisplay(true);
        QVERIFY(f.connect());
        SendCommand(QStringLiteral(":WAVEFORM:DATA? ") + QString::fromLatin1(source));
        int n = 0;
        // An empty string from VisaReadWaveBlock means success; n receives the point count.
        QCOMPARE(VisaReadWaveBlock(n, count), QString());
        QCOMPARE(n, points);
        const QByteArray block = f.sim.waveformBlock(source);
        // WorkPts is filled from index 1, and point i holds block byte i-1 read as unsigned, so a
        // byte 0xFF compares as 255, not -1.
        for (int i = 1; i <= n; ++i)
            QCOMPARE(app().link.WorkPts[size_t(i)], int(quint8(block[i - 1])));
        QVERIFY(f.fakeUi.messages().isEmpty());
        QCOMPARE(app().link.LinkConnected, qint16(-1));
    }

    void serialBlockEndingAtTheCountIsWhole()
    {
        // The last read of an exact count stops at the count without an LF:
        // all bytes are in, so the block counts.
        LinkFixture f;
        f.useVisa(SimAsrl1);
        QVERIFY(f.connect());
        Qm4100Sim::Faults faults;
        faults.shortBlockBy = 1;    // no LF at the end
        faults.overlongBlockBy = 1; // ... but one more byte in its place
        f.sim.setFaults(faults);
        SendCommand(QStringLiteral(":WAVEFORM:DATA? CHANNEL1"));
        int n = 0;
        VisaReadWaveBlock(n, 601);
        QCOMPARE(n, 600);
        QVERIFY(f.fakeUi.messages().isEmpty());

        // With the same faults still set, a serial setup read also succeeds: the first 112 bytes
        // match the simulator and the last 4 are zero.
        SendCommand(QStringLiteral(":SYSTEM:DATA?"));
        // reset clears LastSetup, so the comparison cannot pass on bytes left from an earlier
        // read.
        app().link.LastSetup.reset();
        VisaReadSystemData();
        QVERIFY(f.fakeUi.messages().isEmpty());
        const QByteArray got = app().link.LastSetup.encode();
        QCOMPARE(got.left(112), f.sim.setupBlock().left(112));
        QCOMPARE(got.mid(112), QByteArray(4, '\0'));
    }

    void usbBlockLongerThanItsReadIsRefused()
    {
        // The message goes on past the count the read asked: the block is
        // longer than asked. It is read to its end and refused by the name
        // of its query; the link says nothing and stays, and the next query
        // gets its own reply.
        LinkFixture f;
        f.useVisa();
        QVERIFY(f.connect());
        {
            // exchangeFailed and exchangeInvalidReply are read while this LinkExchange object is
            // still in scope.
            const LinkExchange exchange;
            SendCommand(QStringLiteral(":WAVEFORM:DATA? CHANNEL1"));
            int n = -1;
            // n keeps its -1 because a refused block stores no count.
            VisaReadWaveBlock(n, 600); // one byte less than the block
            QCOMPARE(n, -1);
            QVERIFY(exchangeFailed());
            QCOMPARE(exchangeInvalidReply(), QStringLiteral("CH1 Waveform Data"));
        }
        QVERIFY(f.fakeUi.messages().isEmpty());
        QCOMPARE(app().link.LinkConnected, qint16(-1));
        // The status query gets its own "RUN\n", which shows that the overlong block's remaining
        // bytes were drained and not taken as this reply.
        QCOMPARE(QueryString(QStringLiteral(":TRIGGER:STATUS?")), QStringLiteral("RUN\n"));
    }

    // The screen reply is read as a waveform block that is larger than WorkPts. The stored count
    // must still fit the buffer, which holds points 1 to WorkPtsSize-1.
    void waveformCountIsBounded()
    {
        LinkFixture f;
        f.useVisa();
        QVERIFY(f.connect());
        SendCommand(QStringLiteral(":LCD:DATA?")); // 74881 bytes: more than the work buffer
        int n = 0;
        VisaReadWaveBlock(n, 74881);
        QVERIFY(n <= WorkPtsSize - 1);
    }

    void setupBlock_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::newRow("usb: the whole block") << QString::fromLatin1(SimUsb1);
        QTest::newRow("serial: the 113-byte form converted") << QString::fromLatin1(SimAsrl1);
    }
    void setupBlock()
    {
        QFETCH(QString, resource);
        LinkFixture f;
        f.useVisa(qPrintable(resource));
        f.sim.setMathDisplay(true);
        f.sim.setMathFunction(2);
        QVERIFY(f.connect());
        // Filling with 0x77 first means every byte compared afterwards was written by this read.
        app().link.LastSetup.overwrite(QByteArray(116, '\x77'));
        SendCommand(QStringLiteral(":SYSTEM:DATA?"));
        QCOMPARE(VisaReadSystemData(), QString());
        QByteArray expected = f.sim.setupBlock();
        // For serial, the expected block is the simulator's first 112 bytes followed by four
        // zeros, which is the layout ParaConv produces.
        if (resource.startsWith(QLatin1String("ASRL")))
            expected = expected.left(112) + QByteArray(4, '\0');
        QCOMPARE(app().link.LastSetup.encode(), expected);
        // Math function 2, set in the simulator, must come back in MathOperation.
        QCOMPARE(app().link.LastSetup.MathOperation, quint8(2));
        QVERIFY(f.fakeUi.messages().isEmpty());
    }

    // ParaConv copies the first 112 bytes of a SetupFormBytes form into the 116-byte block, zeroes
    // the last 4 and returns 0. The bytes 1, 2, 3 and so on make any shift visible.
    void paraConvTakesTheFirst112Bytes()
    {
        quint8 raw[SetupFormBytes];
        for (int i = 0; i < SetupFormBytes; ++i)
            raw[i] = quint8(i + 1);
        SetupBlock b;
        // The 0x55 fill shows that the trailing zeros were written by ParaConv and were not
        // already there.
        b.overwrite(QByteArray(116, '\x55'));
        QCOMPARE(ParaConv(raw, b), 0);
        const QByteArray out = b.encode();
        QCOMPARE(out.left(112), QByteArray(reinterpret_cast<const char *>(raw), 112));
        QCOMPARE(out.mid(112), QByteArray(4, '\0'));
    }

    // A VISA screen read sends one ":LCD:DATA?" line, pauses 200 ms on the virtual clock and
    // processes events once. It fills ScreenReadBytes, of which the first ScreenImageBytes equal
    // the simulator's image.
    void screenImage()
    {
        LinkFixture f;
        f.useVisa();
        QVERIFY(f.connect());
        QByteArray buffer;
        int pumps = 0;
        setPump([&] { ++pumps; });
        const qint64 t0 = f.clock.nowMs();
        ReadScreenImage(buffer);
        QCOMPARE(f.clock.nowMs() - t0, qint64(200)); // the command's pause
        QCOMPARE(pumps, 1);                           // events processed once after the read
        QCOMPARE(buffer.size(), qsizetype(ScreenReadBytes));
        QCOMPARE(buffer.left(ScreenImageBytes), f.sim.screenImage());
        QCOMPARE(f.lines(), (QList<QByteArray>{":LCD:DATA?"}));

        // Over the serial-port control nothing is sent or read.
        f.sim.clearLog();
        // With IoType set to serial, ReadScreenImage returns at once: the buffer keeps its five
        // 'u' bytes and the log stays empty.
        app().link.IoType = IoTypeSerial;
        QByteArray untouched(5, 'u');
        ReadScreenImage(untouched);
        QCOMPARE(untouched, QByteArray(5, 'u'));
        QVERIFY(f.lines().isEmpty());
    }

    // CloseVisaDevice closes only the session, and CloseVisaAll also closes the resource manager.
    // A handle used after its close returns VI_ERROR_INV_OBJECT.
    void closeSessionAndManager()
    {
        LinkFixture f;
        f.useVisa();
        QVERIFY(f.connect());
        DisconnectInstrument();
        // The session handle is saved before the close so that the closed handle itself can be
        // tested.
        const ViSession vi = app().link.VisaSession;
        CloseVisaDevice();
        ViByte b[4];
        QCOMPARE(viRead(vi, b, 4, nullptr), VI_ERROR_INV_OBJECT);
        // A connect after closing the device opens a new session under the manager that is still
        // open.
        QVERIFY(f.connect()); // a new connect opens a new session
        const ViSession rm = app().link.DefaultRM;
        CloseVisaAll();
        ViChar desc[VI_FIND_BUFLEN];
        QCOMPARE(viFindRsrc(rm, VisaSearchExpr, nullptr, nullptr, desc), VI_ERROR_INV_OBJECT);
    }
};

QTEST_MAIN(TestVisaLink)
#include "tst_visalink.moc"
