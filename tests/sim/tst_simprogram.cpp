// qm4100-sim, the program: serves the instrument on a pseudo-terminal that a
// client opens with QSerialPort, in both framings of binary replies.

#include "support/pty.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// Bounded waits on a real process and a real device: a few seconds at most.
constexpr int kWaitMs = 5000;

// Collects bytes until a newline has arrived or kWaitMs has passed, and returns all of it,
// including anything that came after the newline in the same read; an exact comparison with one
// line therefore also shows that nothing more came with it. On timeout it returns whatever came,
// possibly nothing.
QByteArray readLine(QSerialPort &port)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (!got.contains('\n') && t.elapsed() < kWaitMs) {
        // Waits only when nothing is buffered, so bytes that are already there are taken at once,
        // and each wait is capped at 100 ms so the overall deadline is checked often.
        if (port.bytesAvailable() == 0)
            port.waitForReadyRead(100);
        got += port.readAll();
    }
    return got;
}

// Collects until at least count bytes have come or kWaitMs has passed. It may return fewer bytes
// on timeout, or more if extra bytes follow, so callers compare the size or content they expect.
QByteArray readCount(QSerialPort &port, int count)
{
    QByteArray got;
    QElapsedTimer t;
    t.start();
    while (got.size() < count && t.elapsed() < kWaitMs) {
        if (port.bytesAvailable() == 0)
            port.waitForReadyRead(100);
        got += port.readAll();
    }
    // anything more than asked for would show here
    port.waitForReadyRead(100);
    got += port.readAll();
    return got;
}

} // namespace

// Each test starts its own simulator process, opens its pseudo-terminal with QSerialPort, and ends
// the process itself, so no state carries over between tests or data rows.
class TstSimProgram : public QObject {
    Q_OBJECT

private:
    // Starts the simulator with the given options and returns the first line it writes on standard
    // output, which the tests expect to be the device path. It returns an empty string when the
    // process does not start, so the callers' "/dev/" check fails.
    QString startSim(QProcess &p, const QStringList &args)
    {
        p.start(QStringLiteral(KELVO_SIM_BINARY), args);
        if (!p.waitForStarted(kWaitMs))
            return QString();
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < kWaitMs) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        // Only the text before the newline is kept; later output is left in the process's buffer.
        return QString::fromUtf8(out.left(out.indexOf('\n')));
    }

    // Ends the simulator with SIGTERM and requires a normal exit with code 0, so the program must
    // handle the signal rather than be killed by it.
    void stopSim(QProcess &p)
    {
        p.terminate();   // SIGTERM
        QVERIFY(p.waitForFinished(kWaitMs));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

private slots:
    // One row per framing; the bool says whether binary replies carry a 4-byte length prefix or
    // end in LF as a VISA serial resource reads them.
    void servesOverPseudoTerminal_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("prefix");
        // With no framing option, the program behaves as with --framing=prefix.
        QTest::newRow("default") << QStringList{} << true;
        QTest::newRow("prefix") << QStringList{"--framing=prefix"} << true;
        QTest::newRow("visa") << QStringList{"--framing=visa"} << false;
    }

    void servesOverPseudoTerminal()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, prefix);
        QProcess sim;
        const QString path = startSim(sim, args);
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));

        QSerialPort port;
        port.setPortName(path);
        QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
        // A pseudo-terminal has no line rate of its own; the value only has to be one that
        // QSerialPort accepts.
        port.setBaudRate(9600);

        port.write("*IDN?\n");
        // The exact default identity line; readLine would also have returned any stray bytes that
        // came with it.
        QCOMPARE(readLine(port), QByteArray("KARVO TECHNOLOGIES,QM4102CD,SN000001,00.04.01\n"));

        // a set is not answered; its query gives the value back
        port.write(":CHANNEL1:SCALE 500MV\n");
        port.write(":CHANNEL1:SCALE?\n");
        QCOMPARE(readLine(port), QByteArray("5.000e-01\n"));

        // the setup block in the framing asked for
        port.write(":SYSTEM:DATA?\n");
        // Asks for the size expected in each framing; readCount then waits a further 100 ms so
        // that any surplus would raise the size.
        const QByteArray setup = readCount(port, prefix ? 120 : 113);
        if (prefix) {
            QCOMPARE(setup.size(), 120);
            // The prefix is a little-endian count of the bytes after it: 0x74 is 116, and 4 + 116
            // gives the 120 bytes read.
            QCOMPARE(setup.left(4), QByteArray("\x74\x00\x00\x00", 4));
        } else {
            QCOMPARE(setup.size(), 113);
            QCOMPARE(setup.back(), '\n');
        }
        port.write(":WAVEFORM:DATA? CHANNEL1\n");
        // The two framings differ by exactly the 4-byte prefix (605 − 601); the waveform block
        // ends in LF in both.
        const QByteArray block = readCount(port, prefix ? 605 : 601);
        QCOMPARE(block.size(), prefix ? 605 : 601);
        QCOMPARE(block.back(), '\n');

        // an unknown query is not answered; the next one is
        port.write(":NOSUCH:THING?\n");
        port.write(":TRIGGER:STATUS?\n");
        // Receiving the trigger status at once shows that the refused query left nothing pending.
        QCOMPARE(readLine(port), QByteArray("RUN\n"));

        port.close();
        stopSim(sim);
        // Standard error is read only after the process has ended, so it holds everything the
        // program reported during the session.
        QVERIFY(sim.readAllStandardError().contains("refused: :NOSUCH:THING?"));
    }

    // SIGTERM and SIGINT end the program at once whatever it is doing, and its
    // device goes with it.
    void stopsAtOnce_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("send");      // what the client writes first
        QTest::addColumn<QByteArray>("waitFor");   // "reply": the first bytes of it; "stderr": a refusal
        QTest::addColumn<bool>("closeFirst");      // the client closes the device before the signal
        QTest::addColumn<int>("signal");
        // The client never reads these replies, so the program is still busy with output when the
        // signal arrives.
        const QByteArray screens = ":LCD:DATA?\n:LCD:DATA?\n:LCD:DATA?\n";   // far more than the device holds
        QTest::newRow("idle, SIGTERM") << QStringList{} << QByteArray() << QByteArray() << false << SIGTERM;
        QTest::newRow("idle, SIGINT") << QStringList{} << QByteArray() << QByteArray() << false << SIGINT;
        QTest::newRow("reply not read, SIGTERM") << QStringList{} << screens << QByteArray("reply") << false
                                                 << SIGTERM;
        QTest::newRow("reply not read, SIGINT") << QStringList{"--framing=visa"} << screens << QByteArray("reply")
                                                << false << SIGINT;
        QTest::newRow("reply left by a closed client") << QStringList{} << screens << QByteArray("reply") << true
                                                       << SIGTERM;
        // 600000 ms is ten minutes, far beyond kWaitMs, so the *IDN? reply is still being held
        // when the signal is sent.
        QTest::newRow("late reply held") << QStringList{"--delay-ms=600000"} << QByteArray("BOGUS\n*IDN?\n")
                                         << QByteArray("stderr") << false << SIGTERM;
        // With --split as well, the held setup reply is one that would come in pieces.
        QTest::newRow("split reply held") << QStringList{"--split", "--delay-ms=600000"}
                                          << QByteArray("BOGUS\n:SYSTEM:DATA?\n") << QByteArray("stderr") << false
                                          << SIGINT;
    }

    void stopsAtOnce()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, send);
        QFETCH(QByteArray, waitFor);
        QFETCH(bool, closeFirst);
        QFETCH(int, signal);
        QProcess sim;
        const QString path = startSim(sim, args);
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        QSerialPort port;
        port.setPortName(path);
        QVERIFY(port.open(QIODevice::ReadWrite));
        // Taken while the device is open and passed to ptyNodeGone after the exit, so the check
        // can be made against this node and not only against its path.
        const timespec made = ptyNodeChangeTime(path);
        if (!send.isEmpty()) {
            port.write(send);
            QVERIFY(port.waitForBytesWritten(kWaitMs));
        }
        // An empty waitFor (the idle rows) sends the signal without waiting for anything.
        if (waitFor == "reply") {
            // the reply has begun; from here on the client takes nothing more
            QVERIFY(port.waitForReadyRead(kWaitMs));
        } else if (waitFor == "stderr") {
            // the refusal is reported just before the next line's reply is held
            QByteArray err;
            QElapsedTimer t;
            t.start();
            // QProcess::waitForReadyRead waits on the current read channel, so it is switched to
            // standard error before waiting for the refusal.
            sim.setReadChannel(QProcess::StandardError);
            while (!err.contains("refused: BOGUS") && t.elapsed() < kWaitMs) {
                sim.waitForReadyRead(100);
                err += sim.readAllStandardError();
            }
            QVERIFY(err.contains("refused: BOGUS"));
        }
        if (closeFirst)
            port.close();
        // QProcess::terminate can send only SIGTERM, so the row's signal is sent with kill; SIGINT
        // as well must give exit code 0.
        QCOMPARE(::kill(pid_t(sim.processId()), signal), 0);
        QVERIFY2(sim.waitForFinished(kWaitMs), "the simulator did not end on the signal");
        QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
        QCOMPARE(sim.exitCode(), 0);
        // Without this check, a program that exited but left its device node behind would pass.
        QVERIFY2(ptyNodeGone(path, made), qPrintable(path + " is still there"));
    }

    // An unknown framing value gives exit code 2, and since no device path is written, no client
    // could have started.
    void rejectsUnknownOption()
    {
        QProcess sim;
        sim.start(QStringLiteral(KELVO_SIM_BINARY), {"--framing=usb"});
        QVERIFY(sim.waitForFinished(kWaitMs));
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(sim.readAllStandardOutput().isEmpty());
    }

    // Each block starts its own simulator with one fault option and stops it before the next
    // block.
    void faultOptions()
    {
        // a length prefix split across reads still adds up to the whole block
        {
            QProcess sim;
            const QString path = startSim(sim, {"--split"});
            QSerialPort port;
            port.setPortName(path);
            QVERIFY(port.open(QIODevice::ReadWrite));
            port.write(":SYSTEM:DATA?\n");
            QVERIFY(port.waitForReadyRead(kWaitMs));
            const QByteArray first = port.readAll();
            // the first piece comes alone (the simulator pauses 50 ms between pieces)
            QVERIFY2(first.size() == 2 || first.size() == 4, qPrintable(QString::number(first.size())));
            // 118 is what remains after a 2-byte first piece; with a 4-byte one, readCount returns
            // the remaining 116 at its deadline, and the sum is checked either way.
            const QByteArray rest = readCount(port, 118);
            QCOMPARE(first.size() + rest.size(), 120);
            // Joined, the pieces must give the same prefix as an unsplit reply: 116 bytes follow
            // it.
            QCOMPARE((first + rest).left(4), QByteArray("\x74\x00\x00\x00", 4));
            port.close();
            stopSim(sim);
        }
        // no reply at all, another identity
        {
            QProcess sim;
            const QString path = startSim(sim, {"--no-reply"});
            QSerialPort port;
            port.setPortName(path);
            QVERIFY(port.open(QIODevice::ReadWrite));
            port.write("*IDN?\n");
            // 300 ms of silence is taken to mean no reply.
            QVERIFY(!port.waitForReadyRead(300));
            port.close();
            stopSim(sim);
        }
        {
            QProcess sim;
            // A custom identity with VISA framing: the identity text is returned as given,
            // followed by LF.
            const QString path = startSim(sim, {"--identity=ACME,QM4102CD,SN1,1", "--framing=visa"});
            QSerialPort port;
            port.setPortName(path);
            QVERIFY(port.open(QIODevice::ReadWrite));
            port.write("*IDN?\n");
            QCOMPARE(readLine(port), QByteArray("ACME,QM4102CD,SN1,1\n"));
            port.close();
            stopSim(sim);
        }
    }

    // Value faults by option; SIGUSR1 silences the instrument, SIGUSR2 makes
    // it answer again; --help tells of both.
    void valueFaultsAndSilenceAtRunTime()
    {
        QProcess sim;
        // The mark is added only to the reply of the query named by --value-fault-to; the
        // :CHANNEL1:OFFSET? reply that follows must stay unmarked.
        const QString path = startSim(sim, {"--value-mark=<", "--value-fault-to=:CHANNEL2:OFFSET?"});
        QSerialPort port;
        port.setPortName(path);
        QVERIFY(port.open(QIODevice::ReadWrite));
        port.write(":CHANNEL2:OFFSET?\n");
        QCOMPARE(readLine(port), QByteArray("<0.000e+00\n"));
        port.write(":CHANNEL1:OFFSET?\n");
        QCOMPARE(readLine(port), QByteArray("0.000e+00\n"));
        ::kill(pid_t(sim.processId()), SIGUSR1);
        // The 100 ms pause lets the program handle the signal before the next line reaches it.
        QTest::qWait(100);
        port.write("*IDN?\n");
        QVERIFY(!port.waitForReadyRead(300));
        ::kill(pid_t(sim.processId()), SIGUSR2);
        QTest::qWait(100);
        port.write(":CHANNEL2:OFFSET?\n");
        // After SIGUSR2 the program answers again, and the value fault still applies.
        QCOMPARE(readLine(port), QByteArray("<0.000e+00\n"));
        port.close();
        stopSim(sim);

        QProcess absurd;
        // 1e600 is beyond the range of a double, so the value can come back only as the text
        // given; the reply must repeat it exactly.
        const QString path2 = startSim(absurd, {"--absurd-value=1e600", "--value-fault-to=:TRIGGER:EDGE:LEVEL?"});
        QSerialPort port2;
        port2.setPortName(path2);
        QVERIFY(port2.open(QIODevice::ReadWrite));
        port2.write(":TRIGGER:EDGE:LEVEL?\n");
        QCOMPARE(readLine(port2), QByteArray("1e600\n"));
        port2.close();
        stopSim(absurd);

        QProcess help;
        help.start(QStringLiteral(KELVO_SIM_BINARY), {"--help"});
        QVERIFY(help.waitForFinished(kWaitMs));
        QCOMPARE(help.exitCode(), 0);
        const QByteArray text = help.readAllStandardOutput();
        // The help text must mention both signals and the value options; "\\xFF" in the source is
        // the text \xFF, which shows the escape form.
        for (const char *word : {"SIGUSR1", "SIGUSR2", "--value-mark", "--absurd-value", "--late-reply-to",
                                 "--reply=QUERY=TEXT", "\\xFF"})
            QVERIFY2(text.contains(word), word);
    }

    // --reply answers the queries it names with the text given, C escapes
    // undone (bytes no keyboard gives among them); the other queries as the
    // instrument holds them. Repeatable; the last given for a query holds.
    void replyOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArrayList>("queries");
        QTest::addColumn<QByteArrayList>("replies");
        QTest::newRow("a word no setting has")
            << QStringList{"--reply=:CHANNEL1:COUPLING?=XX"}
            << QByteArrayList{":CHANNEL1:COUPLING?", ":CHANNEL2:COUPLING?"}
            << QByteArrayList{"XX\n", "AC\n"};
        // The argument holds C escapes; once they are undone, the reply is NUL, 0xFF, 0x13, 0x9C,
        // ten characters of "#5.000e-04" and LF, 15 bytes in all. The length is given because a
        // NUL would otherwise end the literal.
        QTest::newRow("NUL, 0xFF and more in hex")
            << QStringList{"--reply=:TIMEBASE:SCALE?=\\0\\xFF\\x13\\x9c#5.000e-04"}
            << QByteArrayList{":TIMEBASE:SCALE?"}
            << QByteArrayList{QByteArray("\0\xFF\x13\x9C#5.000e-04\n", 15)};
        // The argument text is a\=b\101\\\r: the escaped '=' becomes '=', octal 101 becomes 'A',
        // the doubled backslash becomes one backslash, and \r becomes CR, followed by the LF the
        // program adds.
        QTest::newRow("octal, escaped '=' and backslash, a CR")
            << QStringList{"--reply=:CHANNEL2:PROBE?=a\\=b\\101\\\\\\r"}
            << QByteArrayList{":CHANNEL2:PROBE?"} << QByteArrayList{"a=bA\\\r\n"};
        // The query ends at the first '=' that is not escaped; every later '=' belongs to the
        // reply text.
        QTest::newRow("an '=' in the text needs no escape")
            << QStringList{"--reply=:ACQUIRE:AVERAGES?=x=64"} << QByteArrayList{":ACQUIRE:AVERAGES?"}
            << QByteArrayList{"x=64\n"};
        QTest::newRow("empty text: the line end alone")
            << QStringList{"--reply=:LA:LOCATION?="} << QByteArrayList{":LA:LOCATION?"} << QByteArrayList{"\n"};
        // :CHANNEL1:OFFSET? has no --reply, so its value comes from the instrument state, as with
        // no option.
        QTest::newRow("repeated, the last for a query holds")
            << QStringList{"--reply=:TRIGGER:HOLDOFF?=junk", "--reply=:CHANNEL1:SCALE?=abc",
                           "--reply=:TRIGGER:HOLDOFF?=?", "--framing=visa"}
            << QByteArrayList{":CHANNEL1:SCALE?", ":TRIGGER:HOLDOFF?", ":CHANNEL1:OFFSET?"}
            << QByteArrayList{"abc\n", "?\n", "0.000e+00\n"};
    }
    void replyOption()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArrayList, queries);
        QFETCH(QByteArrayList, replies);
        QProcess sim;
        const QString path = startSim(sim, args);
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        QSerialPort port;
        port.setPortName(path);
        QVERIFY(port.open(QIODevice::ReadWrite));
        for (qsizetype i = 0; i < queries.size(); ++i) {
            port.write(queries[i] + '\n');
            // readCount waits for the exact reply length, and comparing the whole array also
            // catches any byte beyond it.
            QCOMPARE(readCount(port, int(replies[i].size())), replies[i]);
        }
        port.close();
        stopSim(sim);
    }

    // --log=FILE: every line received, set or query, known or not, is
    // appended to the file as it comes, after the time of day it came (ms
    // since the epoch); a file that cannot be opened ends the program.
    void logOption()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString log = dir.filePath(QStringLiteral("lines.log"));
        QProcess sim;
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const QString path = startSim(sim, {QStringLiteral("--log=") + log});
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        QSerialPort port;
        port.setPortName(path);
        QVERIFY(port.open(QIODevice::ReadWrite));
        // All three lines go out in one write; only the query for the scale is answered, and its
        // reply is read before stopping so that every line has been received first.
        port.write(":CHANNEL1:SCALE 500MV\n:NOSUCH:THING?\n:CHANNEL1:SCALE?\n");
        QCOMPARE(readLine(port), QByteArray("5.000e-01\n"));
        port.close();
        stopSim(sim);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        // Three logged lines, each ending in '\n', give a fourth, empty element after the split.
        QCOMPARE(lines.size(), 4);
        QVERIFY(lines.last().isEmpty());
        const QByteArrayList sent{":CHANNEL1:SCALE 500MV", ":NOSUCH:THING?", ":CHANNEL1:SCALE?"};
        qint64 last = before;
        for (int i = 0; i < 3; ++i) {
            // Each line is the time in ms, a space, then the received line exactly as it came,
            // without its newline.
            const qsizetype blank = lines[i].indexOf(' ');
            bool ok = false;
            const qint64 at = lines[i].left(blank).toLongLong(&ok);
            // Times must lie between the start of the test and its end and must never go back from
            // one line to the next.
            QVERIFY2(ok && at >= last && at <= after, lines[i].constData());
            QCOMPARE(lines[i].mid(blank + 1), sent[i]);
            last = at;
        }

        QProcess refused;
        // The directory does not exist, so the file cannot be opened; this gives exit code 1,
        // whereas a malformed option gives 2.
        refused.start(QStringLiteral(KELVO_SIM_BINARY), {QStringLiteral("--log=") + dir.filePath("no/such/dir/x")});
        QVERIFY(refused.waitForFinished(kWaitMs));
        QCOMPARE(refused.exitCode(), 1);
        QVERIFY(refused.readAllStandardError().contains("cannot open"));
    }

    // --block-size gives the block of a query line the bytes it names,
    // shorter or longer than its own, whole: after a length prefix that says
    // so, or as a VISA serial resource reads it (the setup block's 113-byte
    // form resized, its LF last). The other blocks stay as they are. Its help
    // tells of it; a size that is no number ends the program.
    void blockSizeOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("bytes");     // what comes, prefix included
        QTest::addColumn<QByteArray>("head"); // its first bytes
        QTest::addColumn<bool>("endsInLf");
        // The prefix 0x63 0x02 is 0x263, which is 611, and 4 + 611 gives 615; this block keeps its
        // final LF.
        QTest::newRow("CH1 611 after its prefix")
            << QStringList{"--block-size=:WAVEFORM:DATA? CHANNEL1=611"} << QByteArray(":WAVEFORM:DATA? CHANNEL1")
            << 615 << QByteArray("\x63\x02\x00\x00", 4) << true;
        // 0x64 is 100, followed by the 100 bytes; the setup block resized under a prefix does not
        // end in LF.
        QTest::newRow("setup 100 after its prefix")
            << QStringList{"--block-size=:SYSTEM:DATA?=100"} << QByteArray(":SYSTEM:DATA?") << 104
            << QByteArray("\x64\x00\x00\x00", 4) << false;
        // The option names only the setup query, so the waveform block keeps its own 601 bytes
        // (0x259) after the prefix.
        QTest::newRow("the setup block as others keep it")
            << QStringList{"--block-size=:SYSTEM:DATA?=100"} << QByteArray(":WAVEFORM:DATA? CHANNEL1") << 605
            << QByteArray("\x59\x02\x00\x00", 4) << true;
        // 120 is the resized length of the 113-byte VISA form, and its LF is still last.
        QTest::newRow("setup form 120 on a VISA serial resource")
            << QStringList{"--framing=visa", "--block-size=:SYSTEM:DATA?=120"} << QByteArray(":SYSTEM:DATA?") << 120
            << QByteArray() << true;
        QTest::newRow("CH1 500 on a VISA serial resource")
            << QStringList{"--block-size=:WAVEFORM:DATA? CHANNEL1=500", "--framing=visa"}
            << QByteArray(":WAVEFORM:DATA? CHANNEL1") << 500 << QByteArray() << true;
    }
    void blockSizeOption()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, query);
        QFETCH(int, bytes);
        QFETCH(QByteArray, head);
        QFETCH(bool, endsInLf);
        QProcess sim;
        const QString path = startSim(sim, args);
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        QSerialPort port;
        port.setPortName(path);
        QVERIFY(port.open(QIODevice::ReadWrite));
        port.write(query + '\n');
        const QByteArray got = readCount(port, bytes);
        QCOMPARE(got.size(), qsizetype(bytes));
        QVERIFY(got.startsWith(head));
        QCOMPARE(got.endsWith('\n'), endsInLf);
        // Nothing more came: the next reply is its own.
        port.write("*IDN?\n");
        // Starting with the identity shows that the resized block left no bytes before it.
        QVERIFY(readLine(port).startsWith("KARVO"));
        // SIGHUP turns the fault off for the lines after it; the next one on
        // again.
        const int own = query == ":SYSTEM:DATA?" ? (args.contains("--framing=visa") ? 113 : 120)
                                                  : (args.contains("--framing=visa") ? 601 : 605);
        // The first SIGHUP turns the fault off, so the block's own size is expected; the second
        // turns it on again, so the size from the option returns.
        for (const int want : {own, bytes}) {
            ::kill(pid_t(sim.processId()), SIGHUP);
            QTest::qWait(100);
            port.write(query + '\n');
            QCOMPARE(readCount(port, want).size(), qsizetype(want));
            port.write("*IDN?\n");
            QVERIFY(readLine(port).startsWith("KARVO"));
        }
        port.close();
        stopSim(sim);
    }
    void unaskedOption_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<int>("bytes"); // the reply's own
        QTest::addColumn<int>("afterMs");
        QTest::newRow("setup block, same write")
            << QStringList{"--unasked=:SYSTEM:DATA?=ALTERNATION"} << QByteArray(":SYSTEM:DATA?") << 120 << 0;
        QTest::newRow("CH1 block, 300 ms later, VISA serial")
            << QStringList{"--framing=visa", "--unasked=:WAVEFORM:DATA? CHANNEL1=ON", "--unasked-ms=300"}
            << QByteArray(":WAVEFORM:DATA? CHANNEL1") << 601 << 300;
        // The reply of :TIMEBASE:FORMAT? is 4 bytes before the unasked text.
        QTest::newRow("text reply, 300 ms later")
            << QStringList{"--unasked-ms=300", "--unasked=:TIMEBASE:FORMAT?=1.000e+00"} << QByteArray(":TIMEBASE:FORMAT?")
            << 4 << 300;
    }
    void unaskedOption()
    {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, query);
        QFETCH(int, bytes);
        QFETCH(int, afterMs);
        // Takes the text after the query: for --unasked=:SYSTEM:DATA?=ALTERNATION, section 2 and
        // beyond is "ALTERNATION", and the program ends it with LF. The filter does not match
        // --unasked-ms.
        const QByteArray unasked = args.filter("--unasked=").first().section('=', 2).toLatin1() + '\n';
        QProcess sim;
        // --log without a file sends the received lines to standard error, which the count at the
        // end reads.
        const QString path = startSim(sim, args + QStringList{"--log"});
        QVERIFY2(path.startsWith("/dev/"), qPrintable(path));
        QSerialPort port;
        port.setPortName(path);
        QVERIFY(port.open(QIODevice::ReadWrite));
        QElapsedTimer t;
        t.start();
        // The next line is heard at once; its reply waits behind the unasked one.
        port.write(query + '\n' + "*IDN?\n");
        QByteArray all;
        qint64 unaskedAt = -1;
        // The identity reply ends in "01\n", which the unasked texts used here do not. Polling
        // every 10 ms keeps the recorded time close to when the unasked text arrived.
        while (!all.endsWith("01\n") && t.elapsed() < kWaitMs) {
            port.waitForReadyRead(10);
            all += port.readAll();
            // Set once, as soon as the reply's own bytes and the whole unasked text are in.
            if (unaskedAt < 0 && all.size() >= bytes + unasked.size())
                unaskedAt = t.elapsed();
        }
        // The unasked text must come straight after the reply's own bytes, and the identity reply
        // straight after that.
        QCOMPARE(all.mid(bytes, unasked.size()), unasked);
        QVERIFY(all.mid(bytes + unasked.size()).startsWith("KARVO"));
        QVERIFY2(unaskedAt >= afterMs, qPrintable(QString::number(unaskedAt)));
        // SIGHUP turns it off for the lines after it; the next one on again.
        for (const bool on : {false, true}) {
            ::kill(pid_t(sim.processId()), SIGHUP);
            QTest::qWait(100);
            port.write(query + '\n' + "*IDN?\n");
            QByteArray again;
            QElapsedTimer u;
            u.start();
            while (!again.endsWith("01\n") && u.elapsed() < kWaitMs) {
                port.waitForReadyRead(100);
                again += port.readAll();
            }
            // With the fault off, the identity reply follows the block directly; with it on, the
            // unasked text comes between them again.
            QCOMPARE(again.mid(bytes).startsWith(unasked), on);
            QVERIFY(again.mid(bytes + (on ? unasked.size() : 0)).startsWith("KARVO"));
        }
        port.close();
        stopSim(sim);
        const QByteArray log = sim.readAllStandardError();
        // *IDN? is sent three times, once before the loop and once per SIGHUP pass, and each must
        // be logged.
        QCOMPARE(log.count("qm4100-sim: line: *IDN?"), 3);
    }
    // A fault option the program cannot take ends it as any unknown option
    // does, and says the option's form.
    void optionRefusedAndTold_data()
    {
        QTest::addColumn<QString>("arg");
        QTest::addColumn<QByteArray>("form");
        // Each refusal must cite the form of the option concerned; the --unasked-ms rows cite the
        // --unasked form.
        const QByteArray reply("--reply=QUERY=TEXT");
        QTest::newRow("reply: no query") << "--reply==XX" << reply;
        QTest::newRow("reply: no '='") << "--reply=:CHANNEL1:COUPLING?" << reply;
        // An escaped '=' does not end the query, so this argument has no text at all and is
        // refused.
        QTest::newRow("reply: only an escaped '='") << "--reply=:CHANNEL1:COUPLING?\\=XX" << reply;
        QTest::newRow("reply: unknown escape") << "--reply=:CHANNEL1:COUPLING?=\\q" << reply;
        QTest::newRow("reply: backslash at the end") << "--reply=:CHANNEL1:COUPLING?=XX\\" << reply;
        QTest::newRow("reply: hex without digits") << "--reply=:CHANNEL1:COUPLING?=\\xZ" << reply;
        // Octal 400 is 256, which does not fit in a byte.
        QTest::newRow("reply: octal above a byte") << "--reply=:CHANNEL1:COUPLING?=\\400" << reply;
        const QByteArray blockSize("--block-size=QUERY=N");
        QTest::newRow("block size: not a number") << "--block-size=:SYSTEM:DATA?=abc" << blockSize;
        QTest::newRow("block size: no '='") << "--block-size=:SYSTEM:DATA?" << blockSize;
        QTest::newRow("block size: no query") << "--block-size==12" << blockSize;
        const QByteArray unasked("--unasked=QUERY=TEXT");
        QTest::newRow("unasked ms: not a number") << "--unasked-ms=abc" << unasked;
        QTest::newRow("unasked ms: below 0") << "--unasked-ms=-1" << unasked;
        QTest::newRow("unasked: no '='") << "--unasked=XX" << unasked;
        QTest::newRow("unasked: no query") << "--unasked==XX" << unasked;
    }
    void optionRefusedAndTold()
    {
        QFETCH(QString, arg);
        QFETCH(QByteArray, form);
        QProcess sim;
        sim.start(QStringLiteral(KELVO_SIM_BINARY), {arg});
        QVERIFY(sim.waitForFinished(kWaitMs));
        // Refused like an unknown option: exit code 2 and nothing on standard output, so no device
        // path is given.
        QCOMPARE(sim.exitCode(), 2);
        QVERIFY(sim.readAllStandardOutput().isEmpty());
        QVERIFY(sim.readAllStandardError().contains(form));
    }

    // --help names every fault option and the signals that turn them.
    void helpNamesTheFaultOptions()
    {
        QProcess help;
        help.start(QStringLiteral(KELVO_SIM_BINARY), {"--help"});
        QVERIFY(help.waitForFinished(kWaitMs));
        const QByteArray text = help.readAllStandardOutput();
        // Both --log forms are checked, the one that writes to standard error and the one that
        // names a file.
        for (const char *word : {"--reply=QUERY=TEXT", "--block-size=QUERY=N", "SIGHUP", "--unasked=QUERY=TEXT",
                                 "--unasked-ms=N", "--log", "--log=FILE"})
            QVERIFY2(text.contains(word), word);
    }

    void monochromeOption()
    {
        QProcess sim;
        const QString path = startSim(sim, {"--mono"});
        QVERIFY(!path.isEmpty());
        QSerialPort port;
        port.setPortName(path);
        QVERIFY(port.open(QIODevice::ReadWrite));
        port.write("*IDN?\n");
        // Index 25 is the character that the default identity line holds as 'C'; with --mono it
        // must be 'M'.
        QCOMPARE(readLine(port).at(25), 'M');
        port.close();
        stopSim(sim);
    }
};

// A test runner without a GUI: QProcess, QSerialPort and the event loop need only the core
// application.
QTEST_GUILESS_MAIN(TstSimProgram)
#include "tst_simprogram.moc"
