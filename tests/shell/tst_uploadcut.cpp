// The controller pane's Upload in the loaded main window, over the serial link
// and the simulator, when not every line of it goes out: an instrument that
// falls silent, a read-back that holds no value, Disconnect or closing the
// program. Whatever ended it, the user is told once, in the language in force,
// that the instrument now holds only part of the settings; an upload whose
// every line went out says nothing of the kind, whatever comes after its last
// line.
#include "shell/exchangefixture.h"

#include "controller/ctrltreenodes.h"
#include "controller/frmctrllist.h"

#include <QToolButton>

namespace {

const QString CutEnglish = QStringLiteral("The upload was cut short: the instrument now holds only part of the settings.");
const QString CutChinese = QStringLiteral("上传已中断：仪器现在只保存了部分设置。");

QString cutText(int lang)
{
    return lang == 0 ? CutChinese : CutEnglish;
}

// What the user reads when the link gave up a reply during the upload.
QString silenceText(int lang)
{
    return (lang == 0 ? QStringLiteral("不能读取设备数据！") : QStringLiteral("Can't Read data from Device!"))
        + u'\n' + cutText(lang);
}

// The setting a query reads, as the tree names it in lang.
QString settingOf(int lang, const QString &query)
{
    struct Row {
        const char *query, *english, *chinese;
    };
    static const Row rows[] = {
        {":CHANNEL1:SCALE?", "CH1 Volt/Div", "CH1 档位"},
        {":CHANNEL2:SCALE?", "CH2 Volt/Div", "CH2 档位"},
        {":CHANNEL1:OFFSET?", "CH1 Offset", "CH1 偏移"},
        {":TRIGGER:EDGE:SOURCE?", "Trigger EDGE Source", "触发系统 边沿触发 信源选择"},
    };
    for (const Row &r : rows) {
        if (query == QLatin1String(r.query))
            return QString::fromUtf8(lang == 0 ? r.chinese : r.english);
    }
    return QStringLiteral("<no name for %1>").arg(query);
}

// What the user reads when the reply to query was not valid for line.
QString invalidText(int lang, const QString &query, const QString &line)
{
    return (lang == 0 ? QStringLiteral("无法读取设置“%1”：仪器的应答无效。%2 未能发送。")
                      : QStringLiteral("The setting \"%1\" could not be read: the instrument's reply is not valid. "
                                       "%2 was not sent."))
               .arg(settingOf(lang, query), line)
        + u'\n' + cutText(lang);
}

// The lines the upload sent, up to the ones Disconnect sends.
QStringList uploadLines(const ExchangeFixture &f)
{
    QStringList lines = f.simLines();
    const qsizetype lock = lines.indexOf(QStringLiteral(":KEY:LOCK DISABLE"));
    return lock >= 0 ? lines.mid(0, lock) : lines;
}

// Sets the alternate trigger, EDGE on both channels, in the words of the
// language in force, and shows it in the tree.
void useAlternateTrigger()
{
    CtrlSettings &s = app().Settings;
    s.TrigMethod = word(Word::WordAlternative);
    s.AltCH1Type = word(Word::WordEdge);
    s.AltCH2Type = word(Word::WordEdge);
    BuildCtrlTree();
}

const char *const LastLine = ":DISPLAY:GRID FULL";

} // namespace

class TestUploadCut : public QObject {
    Q_OBJECT
private slots:
    // An upload that ends before its last line: a query that gets no reply
    // (one time-out; the link is lost), a read-back that holds no value (the
    // upload ends there, before the level that needed it, and the link is
    // kept), Disconnect half-way. One message each, telling the whole story;
    // nothing of the upload goes out after what ended it.
    void cutShortIsSaidOnce_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<bool>("alternate");    // the alternate trigger, else EDGE on CH1
        QTest::addColumn<int>("silentFrom");    // > 0: no reply to the n-th query and after
        QTest::addColumn<QByteArray>("query");  // the query answered with reply
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("disconnect");   // Disconnect after the tenth line
        QTest::addColumn<QString>("endsAt");    // the last line of the upload
        QTest::addColumn<QString>("held");      // the line the invalid reply held back
        for (int lang : {1, 0}) {
            const QString in = lang ? QStringLiteral(" (English)") : QStringLiteral(" (Chinese)");
            const auto row = [&](const char *name) -> QTestData & { return QTest::newRow(qPrintable(name + in)) << lang; };
            // Silence.
            row("silent from the source query")
                << false << 2 << QByteArray() << QByteArray() << false << ":TRIGGER:EDGE:SOURCE?" << "";
            row("silent from the offset query")
                << false << 4 << QByteArray() << QByteArray() << false << ":CHANNEL1:OFFSET?" << "";
            row("silent from the first query, before any setting")
                << false << 1 << QByteArray() << QByteArray() << false << ":TRIGGER:STATUS?" << "";
            // Read-backs that hold no value.
            row("marked scale") << false << 0 << QByteArray(":CHANNEL1:SCALE?") << QByteArray(">1.000e+00") << false
                                << ":CHANNEL1:SCALE?" << ":TRIGGER:EDGE:LEVEL";
            row("scale of no number") << false << 0 << QByteArray(":CHANNEL1:SCALE?") << QByteArray("abc") << false
                                      << ":CHANNEL1:SCALE?" << ":TRIGGER:EDGE:LEVEL";
            row("scale of 0") << false << 0 << QByteArray(":CHANNEL1:SCALE?") << QByteArray("0.000e+00") << false
                              << ":CHANNEL1:SCALE?" << ":TRIGGER:EDGE:LEVEL";
            row("empty scale") << false << 0 << QByteArray(":CHANNEL1:SCALE?") << QByteArray() << false
                               << ":CHANNEL1:SCALE?" << ":TRIGGER:EDGE:LEVEL";
            row("offset of junk") << false << 0 << QByteArray(":CHANNEL1:OFFSET?") << QByteArray("junk") << false
                                  << ":CHANNEL1:OFFSET?" << ":TRIGGER:EDGE:LEVEL";
            // A number with anything after it, or beyond any volts/div: no
            // level is ever made from the number it starts with.
            row("scale with a unit") << false << 0 << QByteArray(":CHANNEL1:SCALE?") << QByteArray("500mV") << false
                                     << ":CHANNEL1:SCALE?" << ":TRIGGER:EDGE:LEVEL";
            row("scale with junk after it") << false << 0 << QByteArray(":CHANNEL1:SCALE?")
                                            << QByteArray("5.000e-01xyz") << false << ":CHANNEL1:SCALE?"
                                            << ":TRIGGER:EDGE:LEVEL";
            row("scale of 1e-30") << false << 0 << QByteArray(":CHANNEL1:SCALE?") << QByteArray("1e-30") << false
                                  << ":CHANNEL1:SCALE?" << ":TRIGGER:EDGE:LEVEL";
            row("negative scale") << false << 0 << QByteArray(":CHANNEL1:SCALE?") << QByteArray("-5.000e-01") << false
                                  << ":CHANNEL1:SCALE?" << ":TRIGGER:EDGE:LEVEL";
            row("offset with junk after it") << false << 0 << QByteArray(":CHANNEL1:OFFSET?")
                                             << QByteArray("1.0e-01xyz") << false << ":CHANNEL1:OFFSET?"
                                             << ":TRIGGER:EDGE:LEVEL";
            row("source word of no trigger") << false << 0 << QByteArray(":TRIGGER:EDGE:SOURCE?") << QByteArray("XX")
                                             << false << ":TRIGGER:EDGE:SOURCE?" << ":TRIGGER:EDGE:LEVEL";
            row("source in its command form") << false << 0 << QByteArray(":TRIGGER:EDGE:SOURCE?")
                                              << QByteArray("CHANNEL1") << false << ":TRIGGER:EDGE:SOURCE?"
                                              << ":TRIGGER:EDGE:LEVEL";
            row("alternate trigger, marked CH2 scale")
                << true << 0 << QByteArray(":CHANNEL2:SCALE?") << QByteArray("<1.000e+00") << false
                << ":CHANNEL2:SCALE?" << ":TRIGGER:ALTERNATION:EDGE:LEVEL";
            // The user.
            row("Disconnect half-way") << false << 0 << QByteArray() << QByteArray() << true << "" << "";
        }
    }
    void cutShortIsSaidOnce()
    {
        QFETCH(int, lang);
        QFETCH(bool, alternate);
        QFETCH(int, silentFrom);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        QFETCH(bool, disconnect);
        QFETCH(QString, endsAt);
        QFETCH(QString, held);
        ExchangeFixture f(lang);
        QVERIFY(app().link.LinkConnected);
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        if (alternate)
            useAlternateTrigger();
        f.sim.clearLog();
        Qm4100Sim::Faults faults = f.sim.faults();
        faults.silentFromQuery = silentFrom;
        if (!query.isEmpty())
            faults.textReplyTo.insert(query, reply);
        f.sim.setFaults(faults);
        bool disconnected = false;
        f.atTurn = [&] {
            if (disconnect && !disconnected && app().transfer.TransferBusy && f.sim.lines().size() >= 10) {
                disconnected = true;
                QVERIFY(nativeinput::queueClick(f.toolButton("Disconnect")));
            }
        };
        pane->cmdUpload()->click();
        f.atTurn = {};
        handlePendingEvents();

        QCOMPARE(f.fakeUi.messages().size(), 1);
        const RecordedMessage &told = f.fakeUi.messages().first();
        QCOMPARE(told.icon, MsgIcon::Exclamation);
        const QStringList lines = uploadLines(f);
        QVERIFY2(!lines.contains(LastLine), qPrintable(lines.join(u'|')));
        if (disconnect) {
            QVERIFY(disconnected);
            QCOMPARE(told.text, cutText(lang));
            QVERIFY(!app().link.LinkConnected);
            return;
        }
        // Nothing went out after what ended it.
        QCOMPARE(lines.last(), endsAt);
        if (held.isEmpty()) {
            QCOMPARE(told.text, silenceText(lang));
            QVERIFY(!f.sim.log().last().answered);
            QVERIFY(!app().link.LinkConnected);
        } else {
            QCOMPARE(told.text, invalidText(lang, endsAt, held));
            QCOMPARE(lines.filter(held + u' ').size(), alternate ? 1 : 0); // CH1's level went out
            QVERIFY(app().link.LinkConnected);
        }
    }

    // The run state every transfer asks first is judged too: a reply that is
    // none ends the upload before its first line, and the user is told which
    // setting the instrument did not answer and that the first line was not
    // sent (nothing of the settings went out, so nothing is said of a part).
    void invalidRunStateSendsNothing_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QByteArray>("status");
        for (int lang : {1, 0})
            for (const char *status : {"****", "RUN NOW", ""})
                QTest::addRow("'%s', %s", status, lang ? "English" : "Chinese") << lang << QByteArray(status);
    }
    void invalidRunStateSendsNothing()
    {
        QFETCH(int, lang);
        QFETCH(QByteArray, status);
        ExchangeFixture f(lang);
        QVERIFY(app().link.LinkConnected);
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        app().Settings.RunStop = word(Word::WordStop);
        f.sim.clearLog();
        Qm4100Sim::Faults faults = f.sim.faults();
        faults.textReplyTo.insert(":TRIGGER:STATUS?", status);
        f.sim.setFaults(faults);
        pane->cmdUpload()->click();
        handlePendingEvents();

        QCOMPARE(uploadLines(f), QStringList{":TRIGGER:STATUS?"});
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().first().text,
                 lang ? QStringLiteral("The setting \"Running Control Run|Stop\" could not be read: the instrument's "
                                       "reply is not valid. :STOP was not sent.")
                      : QStringLiteral("无法读取设置“运行控制 运行|停止”：仪器的应答无效。:STOP 未能发送。"));
        QVERIFY(app().link.LinkConnected);
    }

    // Every line of the upload went out: nothing is said of a part, not even
    // when Disconnect or closing the program comes after the last line, while
    // the upload is still ending.
    void wholeUploadSaysNothing_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("after"); // what the user does after the last line
        for (int lang : {1, 0}) {
            const QString in = lang ? QStringLiteral(" (English)") : QStringLiteral(" (Chinese)");
            QTest::newRow(qPrintable("nothing" + in)) << lang << QString();
            QTest::newRow(qPrintable("Disconnect" + in)) << lang << QStringLiteral("disconnect");
            QTest::newRow(qPrintable("closing the program" + in)) << lang << QStringLiteral("close");
        }
    }
    void wholeUploadSaysNothing()
    {
        QFETCH(int, lang);
        QFETCH(QString, after);
        ExchangeFixture f(lang);
        QVERIFY(app().link.LinkConnected);
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        f.sim.clearLog();
        f.fakeUi.setFallbackAnswer(MsgAnswer::No); // closing: no save
        bool acted = false;
        bool duringUpload = false;
        f.atTurn = [&] {
            if (after.isEmpty() || acted || f.sim.lines().isEmpty() || f.sim.lines().last() != LastLine)
                return;
            acted = true;
            duringUpload = app().transfer.TransferBusy && exchangeRunning();
            if (after == QLatin1String("disconnect"))
                QVERIFY(nativeinput::queueClick(f.toolButton("Disconnect")));
            else
                QMetaObject::invokeMethod(f.main.get(), "close", Qt::QueuedConnection);
        };
        pane->cmdUpload()->click();
        f.atTurn = {};
        handlePendingEvents();

        const QStringList lines = uploadLines(f);
        QCOMPARE(lines.last(), QString::fromLatin1(LastLine));
        QCOMPARE(lines.first(), QStringLiteral(":TRIGGER:STATUS?"));
        QVERIFY(lines.contains(QStringLiteral(":TRIGGER:EDGE:LEVEL 0")));
        for (const RecordedMessage &m : f.fakeUi.messages()) {
            QVERIFY2(!m.text.contains(CutEnglish) && !m.text.contains(CutChinese), qPrintable(m.text));
            QCOMPARE(m.buttons, MsgButtons::YesNoCancel); // the save question alone
        }
        if (after.isEmpty()) {
            QVERIFY(f.fakeUi.messages().isEmpty());
            QVERIFY(app().link.LinkConnected);
            return;
        }
        QVERIFY(acted);
        QVERIFY(duringUpload);
        if (after == QLatin1String("disconnect")) {
            QVERIFY(!app().link.LinkConnected);
            QCOMPARE(f.sim.lines().last(), QByteArray(":KEY:LOCK DISABLE")); // the Disconnect acted
        } else {
            QVERIFY(!f.main->isVisible());
        }
    }
};

QTEST_MAIN(TestUploadCut)
#include "tst_uploadcut.moc"
