// Where an exchange with the instrument begins: a command runs at once when
// no exchange runs; given inside a running exchange (its pauses and waits turn
// the event loop) it is refused with the busy notice, queued for the end of
// that exchange, or runs after abandoning it, as its kind says. Queued
// commands run in the order given, each once, never inside the exchange they
// waited for.
#include "platform/clock.h"
#include "platform/exchange.h"
#include "platform/pump.h"

#include <QtTest>

class TestExchange : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        setBusyNotice({});
        QCoreApplication::processEvents();
    }

    // With no exchange running every command runs at once, before the call
    // returns, and nothing is said.
    void aCommandRunsAtOnceWhenNoneRuns()
    {
        QList<BusyNotice> notices;
        setBusyNotice([&](BusyNotice n, bool on) {
            if (on)
                notices << n;
        });
        for (ExchangeCommand c : {ExchangeCommand::Transfer, ExchangeCommand::PanelKey,
                                  ExchangeCommand::Disconnect, ExchangeCommand::Language}) {
            bool ran = false;
            QVERIFY(beginExchange(c, [&] { ran = exchangeRunning() ? false : true; }));
            QVERIFY(ran);
        }
        QVERIFY(notices.isEmpty());
        QVERIFY(!commandsQueued());
    }

    // Given inside an exchange: a transfer, an edit, a connect... are refused
    // (the busy notice, once per command) and never run later; panel keys and
    // knob steps wait and then run, in order, one per command, after the
    // exchange, in a later turn of the event loop; Disconnect abandons the
    // exchange, drops the keys and steps queued before it (each told so) and
    // those given after it, and runs once it has ended, once however often it
    // was given.
    void aCommandGivenInsideAnExchange()
    {
        QList<BusyNotice> notices;
        setBusyNotice([&](BusyNotice n, bool on) {
            if (on)
                notices << n;
        });
        QStringList ran;
        const auto command = [&](const QString &name) {
            return [&ran, name] { ran << (exchangeRunning() ? name + QStringLiteral(" inside") : name); };
        };
        QStringList dropped;
        const auto drop = [&](const QString &name) { return [&dropped, name] { dropped << name; }; };
        bool abandonedByDisconnect = false;
        {
            const ExchangeScope exchange;
            QVERIFY(!beginExchange(ExchangeCommand::PanelKey, command(QStringLiteral("F1")), drop(QStringLiteral("F1"))));
            QVERIFY(!beginExchange(ExchangeCommand::Transfer, command(QStringLiteral("download"))));
            QVERIFY(!beginExchange(ExchangeCommand::PanelKey, command(QStringLiteral("F1")), drop(QStringLiteral("F1"))));
            QVERIFY(!beginExchange(ExchangeCommand::Edit, command(QStringLiteral("apply"))));
            QVERIFY(!beginExchange(ExchangeCommand::KnobStep, command(QStringLiteral("knob 0")),
                                   drop(QStringLiteral("knob 0"))));
            QVERIFY(!beginExchange(ExchangeCommand::Options, command(QStringLiteral("options"))));
            QVERIFY(!exchangeAbandoned());
            QVERIFY(dropped.isEmpty());
            QVERIFY(!beginExchange(ExchangeCommand::Disconnect, command(QStringLiteral("disconnect"))));
            abandonedByDisconnect = exchangeAbandoned();
            QCOMPARE(dropped, (QStringList{QStringLiteral("F1"), QStringLiteral("F1"), QStringLiteral("knob 0")}));
            QVERIFY(!beginExchange(ExchangeCommand::PanelKey, command(QStringLiteral("F2")), drop(QStringLiteral("F2"))));
            QVERIFY(!beginExchange(ExchangeCommand::Disconnect, command(QStringLiteral("disconnect"))));
            QCoreApplication::processEvents();
            QVERIFY(ran.isEmpty());
        }
        QVERIFY(abandonedByDisconnect);
        QCOMPARE(dropped, (QStringList{QStringLiteral("F1"), QStringLiteral("F1"), QStringLiteral("knob 0"),
                                       QStringLiteral("F2")}));
        // Nothing runs inside the code that ended the exchange.
        QVERIFY(ran.isEmpty());
        QVERIFY(commandsQueued());
        QCoreApplication::processEvents();
        QCOMPARE(ran, QStringList{QStringLiteral("disconnect")});
        QCOMPARE(notices, QList<BusyNotice>({BusyNotice::Refused, BusyNotice::Refused, BusyNotice::Refused,
                                             BusyNotice::Stopping}));
        QVERIFY(!commandsQueued());
        QCoreApplication::processEvents();
        QCOMPARE(ran.size(), 1);
        QCOMPARE(dropped.size(), 4);
    }

    // Disconnect and closing given during an exchange both run once it has
    // ended, in the order given, before what waited for the exchange's end
    // otherwise (a window to destroy); a key given once they have run goes
    // out again.
    void abandonFirstRunsFirstOnceItHasUnwound()
    {
        QStringList ran;
        {
            const ExchangeScope exchange;
            afterExchange([&] { ran << QStringLiteral("destroy a window"); });
            beginExchange(ExchangeCommand::Disconnect, [&] { ran << QStringLiteral("disconnect"); });
            beginExchange(ExchangeCommand::CloseProgram, [&] { ran << QStringLiteral("close"); });
            beginExchange(ExchangeCommand::CloseProgram, [&] { ran << QStringLiteral("close again"); });
        }
        QCoreApplication::processEvents();
        QCOMPARE(ran, (QStringList{QStringLiteral("disconnect"), QStringLiteral("close"),
                                   QStringLiteral("destroy a window")}));
        QVERIFY(beginExchange(ExchangeCommand::PanelKey, [&] { ran << QStringLiteral("F1"); }));
        QCOMPARE(ran.last(), QStringLiteral("F1"));
    }

    // A queued command that begins an exchange of its own runs it whole
    // before the next queued one; a command queued during it goes behind
    // those queued before; a command given while others still wait (no
    // exchange running) lets them run first, never overtaking them.
    void queuedCommandsKeepTheirOrder()
    {
        QStringList ran;
        {
            const ExchangeScope frame;
            beginExchange(ExchangeCommand::PanelKey, [&] {
                const ExchangeScope line;
                ran << QStringLiteral("F1");
                beginExchange(ExchangeCommand::KnobStep, [&] { ran << QStringLiteral("knob"); });
                QVERIFY(!ran.contains(QStringLiteral("knob")));
            });
            beginExchange(ExchangeCommand::PanelKey, [&] { ran << QStringLiteral("F2"); });
        }
        // Ended, the queue not yet run: a key given now runs behind it, at
        // once; so does an upload.
        QVERIFY(ran.isEmpty());
        QVERIFY(beginExchange(ExchangeCommand::PanelKey, [&] { ran << QStringLiteral("F3"); }));
        QVERIFY(beginExchange(ExchangeCommand::Transfer, [&] { ran << QStringLiteral("upload"); }));
        QCOMPARE(ran, (QStringList{QStringLiteral("F1"), QStringLiteral("F2"), QStringLiteral("knob"),
                                   QStringLiteral("F3"), QStringLiteral("upload")}));
        QCoreApplication::processEvents();
        QCOMPARE(ran.size(), 5);
    }

    // afterExchange: at once with none running; otherwise with the queue
    // once the exchange has ended.
    void afterTheExchange()
    {
        int calls = 0;
        afterExchange([&] { ++calls; });
        QCOMPARE(calls, 1);
        {
            const ExchangeScope exchange;
            afterExchange([&] { ++calls; });
            QCoreApplication::processEvents();
            QCOMPARE(calls, 1);
        }
        QCoreApplication::processEvents();
        QCOMPARE(calls, 2);
    }

    // The first invalid reply of an exchange is the one it keeps, named, and
    // whether it was a block of another size than asked (its message says
    // so); it stands between exchanges, and the next exchange starts clear.
    void theFirstInvalidReplyIsKept()
    {
        {
            const LinkExchange exchange;
            QVERIFY(!exchangeFailed());
            noteBlockInvalid(QStringLiteral("CH1 Waveform Data"));
            QVERIFY(exchangeFailed());
            noteReplyInvalid(QStringLiteral("CH1 Volt/Div")); // after the first: not kept
            QCOMPARE(exchangeInvalidReply(), QStringLiteral("CH1 Waveform Data"));
            QVERIFY(exchangeInvalidBlock());
        }
        QCOMPARE(exchangeInvalidReply(), QStringLiteral("CH1 Waveform Data"));
        QVERIFY(exchangeInvalidBlock());
        {
            const LinkExchange exchange;
            QVERIFY(exchangeInvalidReply().isEmpty());
            QVERIFY(!exchangeInvalidBlock());
            noteReplyInvalid(QStringLiteral("CH1 Volt/Div"));
            noteBlockInvalid(QStringLiteral("Setup Data"));
            QCOMPARE(exchangeInvalidReply(), QStringLiteral("CH1 Volt/Div"));
            QVERIFY(!exchangeInvalidBlock());
        }
        {
            // A block refused after a reply that did not come names nothing:
            // the exchange had failed already.
            const LinkExchange exchange;
            noteReplyMissing();
            noteBlockInvalid(QStringLiteral("Setup Data"));
            QVERIFY(exchangeInvalidReply().isEmpty());
            QVERIFY(!exchangeInvalidBlock());
        }
    }
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
