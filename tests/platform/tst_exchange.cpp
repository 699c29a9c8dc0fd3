// Where an exchange with the instrument begins: a command runs at once when
// no exchange runs; given inside a running exchange (its pauses and waits turn
// the event loop) it is refused with the busy notice, queued for the end of
// that exchange, or runs after abandoning it, as its kind says. Queued
// commands run in the order given, each once, never inside the exchange they
// waited for.
#include "platform/clock.h"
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
    // exchange and runs once it has ended.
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
        bool abandonedByDisconnect = false;
        {
            const ExchangeScope exchange;
            QVERIFY(!beginExchange(ExchangeCommand::PanelKey, command(QStringLiteral("F1"))));
            QVERIFY(!beginExchange(ExchangeCommand::Transfer, command(QStringLiteral("download"))));
            QVERIFY(!beginExchange(ExchangeCommand::PanelKey, command(QStringLiteral("F1"))));
            QVERIFY(!beginExchange(ExchangeCommand::Edit, command(QStringLiteral("apply"))));
            QVERIFY(!beginExchange(ExchangeCommand::KnobStep, command(QStringLiteral("knob 0"))));
            QVERIFY(!beginExchange(ExchangeCommand::Options, command(QStringLiteral("options"))));
            QVERIFY(!exchangeAbandoned());
            QVERIFY(!beginExchange(ExchangeCommand::Disconnect, command(QStringLiteral("disconnect"))));
            abandonedByDisconnect = exchangeAbandoned();
            QVERIFY(!beginExchange(ExchangeCommand::PanelKey, command(QStringLiteral("F2"))));
            QCoreApplication::processEvents();
            QVERIFY(ran.isEmpty());
        }
        QVERIFY(abandonedByDisconnect);
        // Nothing runs inside the code that ended the exchange.
        QVERIFY(ran.isEmpty());
        QVERIFY(commandsQueued());
        QCoreApplication::processEvents();
        QCOMPARE(ran, (QStringList{QStringLiteral("F1"), QStringLiteral("F1"), QStringLiteral("knob 0"),
                                   QStringLiteral("disconnect"), QStringLiteral("F2")}));
        QCOMPARE(notices, QList<BusyNotice>({BusyNotice::Refused, BusyNotice::Refused, BusyNotice::Refused,
                                             BusyNotice::Stopping}));
        QVERIFY(!commandsQueued());
        QCoreApplication::processEvents();
        QCOMPARE(ran.size(), 5);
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
};

QTEST_MAIN(TestExchange)
#include "tst_exchange.moc"
