// The controller pane's Download against an instrument that answers a query
// with something that is not an answer to it, through the loaded main window
// over the serial link and the simulator, in both languages: the download
// ends at that reply with nothing changed (settings, tree, inverts, the
// control file's state, the instrument's active channel), says once which
// setting could not be read, keeps the link, and the next Upload sends what
// the tree held before.
#include "shell/exchangefixture.h"

#include "controller/ctrltreenodes.h"
#include "controller/frmctrllist.h"
#include "texts/busytexts.h"

#include <QToolButton>

namespace {

QStringList treeTexts(CtrlTreeView *tree)
{
    QStringList out;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        out << (*it)->text(0);
    return out;
}

// A record unlike the instrument's reset state in every setting the rows
// touch, so that a setting taken from the instrument would show.
void knownRecord(CtrlSettings &s)
{
    s.CH1Coupling = word(Word::WordDC);
    s.CH1VoltDiv = QStringLiteral("100mV");
    s.CH1Offset = QStringLiteral("0.00mV");
    s.CH2Probe = QStringLiteral("10X");
    s.TimeDiv = QStringLiteral("500.0us");
    s.EdgeCoupling = word(Word::WordAC);
    s.EdgeSlope = word(Word::WordFalling);
    s.EdgeLevel = QStringLiteral("2.50div");
    s.Holdoff = QStringLiteral("5.00us");
    s.AcqAverages = QStringLiteral("32");
    s.CH1Invert = word(Word::WordOn);
    for (int c = 0; c < 16; ++c) {
        s.LAChanPos[16 - c] = QString::number(c);
        s.LAChanOn[16 - c] = word(Word::WordOn);
    }
    s.TrigMethod = word(Word::WordEdge); // the upload sends the method in force
    for (int k = 1; k <= 16; ++k)
        s.PatCode[k] = QStringLiteral("L");
    s.PatCode[9] = QStringLiteral("H"); // D7
}

} // namespace

class TestDownloadReplies : public QObject {
    Q_OBJECT

private slots:
    void init() { resetApp(); }

    void refusedDownloadChangesNothing_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("setting"); // as the tree names it in lang
        QTest::addColumn<QByteArray>("uploaded"); // a line the next Upload sends
        struct Row {
            const char *tag;
            const char *query;
            QByteArray reply;
            const char *english;
            const char *chinese;
            const char *uploaded;
        };
        const Row rows[] = {
            {"coupling XX", ":CHANNEL1:COUPLING?", "XX", "CH1 Coupling", "CH1 耦合", ":CHANNEL1:COUPLING DC"},
            {"volts/div abc", ":CHANNEL1:SCALE?", "abc", "CH1 Volt/Div", "CH1 档位", ":CHANNEL1:SCALE 100MV"},
            {"time/div after NUL FF 13 9C", ":TIMEBASE:SCALE?", QByteArray("\0\xff\x13\x9c#5.000e-04", 15),
             "Time Base Time/Div", "水平系统 时基", ":TIMEBASE:SCALE 500.0US"},
            {"probe ?", ":CHANNEL2:PROBE?", "?", "CH2 Probe", "CH2 探头", ":CHANNEL2:PROBE 10"},
            {"trigger coupling HFR", ":TRIGGER:EDGE:COUPLING?", "HFR", "Trigger EDGE Coupling",
             "触发系统 边沿触发 耦合", ":TRIGGER:EDGE:COUPLING AC"},
            {"edge slope #~POSITIVE", ":TRIGGER:EDGE:SLOPE?", "#~POSITIVE", "Trigger EDGE Slope",
             "触发系统 边沿触发 边沿类型", ":TRIGGER:EDGE:SLOPE NEGATIVE"},
            {"holdoff junk", ":TRIGGER:HOLDOFF?", "junk", "Trigger Holdoff", "触发系统 触发释抑",
             ":TRIGGER:HOLDOFF 5.00US"},
            {"averages x64", ":ACQUIRE:AVERAGES?", "x64", "Acquire Averages", "采样系统 平均次数",
             ":ACQUIRE:AVERAGES 32"},
            {"location garbage", ":LA:LOCATION?", "garbage", "LA Position", "LA 位置",
             ":LA:LOCATION 1985229328,4275878552"},
            {"marked location", ":LA:LOCATION?", "1985229328,>4275878552", "LA Position", "LA 位置",
             ":LA:LOCATION 1985229328,4275878552"},
            {"status >255", ":LA:STATUS?", ">255", "LA Channel", "LA 通道设置", ":LA:STATUS 65535"},
            {"status <0", ":LA:STATUS?", "<0", "LA Channel", "LA 通道设置", ":LA:STATUS 65535"},
            {"marked pattern", ":TRIGGER:PATTERN:PATTERN?", ">128,192,Chan6,Positive", "Trigger PATTERN Code",
             "触发系统 码型触发 码型", ":TRIGGER:PATTERN:PATTERN 128,65535"},
            {"duration pattern *", ":TRIGGER:DURATION:PATTERN?", "*", "Trigger DURATION Code",
             "触发系统 持续时间触发 码型", ":TRIGGER:PATTERN:PATTERN 128,65535"},
            // A level in divisions is never reckoned with a scale read anew
            // while the level was not: 0.25 V stays 0.25 V.
            {"marked level", ":TRIGGER:EDGE:LEVEL?", ">2.500e-01", "Trigger EDGE Level",
             "触发系统 边沿触发 触发电平", ":TRIGGER:EDGE:LEVEL .25"},
            {"marked offset", ":CHANNEL2:OFFSET?", "<-1.000e+02", "CH2 Offset", "CH2 偏移",
             ":CHANNEL2:OFFSET 0.00MV"},
            {"marked holdoff", ":TRIGGER:HOLDOFF?", ">1.000e+01", "Trigger Holdoff", "触发系统 触发释抑",
             ":TRIGGER:HOLDOFF 5.00US"},
            {"1e600 level", ":TRIGGER:EDGE:LEVEL?", "1e600", "Trigger EDGE Level", "触发系统 边沿触发 触发电平",
             ":TRIGGER:EDGE:LEVEL .25"},
            {"1e308 level", ":TRIGGER:EDGE:LEVEL?", "1e308", "Trigger EDGE Level", "触发系统 边沿触发 触发电平",
             ":TRIGGER:EDGE:LEVEL .25"},
            // The active channel goes back to the instrument as it came: a
            // reply that names no channel refuses the download like any other.
            {"active channel junk", ":CHANNEL:ACTIVE?", "junk", "Active Channel", "当前通道",
             ":CHANNEL1:COUPLING DC"},
            {"active channel FF NUL CH", ":CHANNEL:ACTIVE?", QByteArray("\xff\0CH", 4), "Active Channel", "当前通道",
             ":CHANNEL1:COUPLING DC"},
            // The transfer's first run state is judged as the download's own.
            {"marked run state", ":TRIGGER:STATUS?", "****", "Running Control Run|Stop", "运行控制 运行|停止",
             ":CHANNEL1:COUPLING DC"},
            {"volts/div with junk after it", ":CHANNEL1:SCALE?", "5.000e-01xyz", "CH1 Volt/Div", "CH1 档位",
             ":CHANNEL1:SCALE 100MV"},
            {"volts/div with a unit", ":CHANNEL1:SCALE?", "500mV", "CH1 Volt/Div", "CH1 档位", ":CHANNEL1:SCALE 100MV"},
            {"volts/div zero", ":CHANNEL1:SCALE?", "0", "CH1 Volt/Div", "CH1 档位", ":CHANNEL1:SCALE 100MV"},
            {"volts/div negative", ":CHANNEL1:SCALE?", "-5.000e-01", "CH1 Volt/Div", "CH1 档位", ":CHANNEL1:SCALE 100MV"},
            {"volts/div 1e-30", ":CHANNEL1:SCALE?", "1e-30", "CH1 Volt/Div", "CH1 档位", ":CHANNEL1:SCALE 100MV"},
            {"delay 12abc", ":TIMEBASE:OFFSET?", "12abc", "Time Base Delay", "水平系统 位移", ":TIMEBASE:SCALE 500.0US"},
        };
        for (const Row &r : rows) {
            for (int lang : {1, 0}) {
                QTest::addRow("%s, %s", r.tag, lang == 1 ? "English" : "Chinese")
                    << lang << QByteArray(r.query) << r.reply
                    << QString::fromUtf8(lang == 1 ? r.english : r.chinese) << QByteArray(r.uploaded);
            }
        }
    }

    void refusedDownloadChangesNothing()
    {
        QFETCH(int, lang);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        QFETCH(QString, setting);
        QFETCH(QByteArray, uploaded);
        ExchangeFixture f(lang);
        QVERIFY(app().link.LinkConnected);
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        knownRecord(app().Settings);
        if (query.endsWith(":PATTERN?"))
            app().Settings.TrigMethod = word(Word::WordPattern);
        BuildCtrlTree();
        // The instrument: 1 V/div on CH1 and a 0.25 V level, another active
        // channel, every other setting as reset.
        for (const char *line : {":CHANNEL1:SCALE 1", ":TRIGGER:EDGE:LEVEL 0.25", ":CHANNEL:ACTIVE CHANNEL2"})
            f.sim.handle(line, Qm4100Sim::Framing::LengthPrefix);
        f.sim.clearLog();
        Qm4100Sim::Faults faults;
        faults.delayMs = ReplyDelayMs;
        faults.textReplyTo.insert(query, reply);
        f.sim.setFaults(faults);
        const CtrlSettings before = app().Settings;
        const QStringList tree = treeTexts(f.tree());
        app().ctrl.CtrlFileModified = false;

        pane->cmdDownload()->click();
        handlePendingEvents();

        // Ended at that reply: nothing asked or sent after it.
        QCOMPARE(f.simLines().last(), QString::fromLatin1(query));
        QCOMPARE(f.sim.count(query), 1);
        QVERIFY(app().Settings == before); // the inverts included
        QCOMPARE(treeTexts(f.tree()), tree);
        QVERIFY(!app().ctrl.CtrlFileModified);
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().first().text, downloadRefusedText(lang, setting));
        QVERIFY(f.fakeUi.messages().first().text.contains(setting));
        QVERIFY(app().link.LinkConnected);
        QCOMPARE(f.sim.activeChannel(), 2);
        QVERIFY(f.simLines().filter(QStringLiteral(":CHANNEL:ACTIVE ")).isEmpty());

        // The next Upload sends what the tree held.
        f.sim.setFaults(Qm4100Sim::Faults{});
        f.sim.clearLog();
        pane->cmdUpload()->click();
        handlePendingEvents();
        QVERIFY2(f.simLines().contains(QString::fromLatin1(uploaded)), qPrintable(f.simLines().join(u'\n')));
        QCOMPARE(f.fakeUi.messages().size(), 1);
    }

    // A running instrument reports its trigger state: any word but "STOP" is
    // running, so the download is taken whole with the run word, from the
    // controller's Download and from Auto Set (which ends in a download).
    void runningWordsAreDownloaded_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<bool>("autoSet");
        for (const char *status : {"WAIT", "AUTO", "T'D"}) {
            for (int lang : {1, 0}) {
                for (bool autoSet : {false, true})
                    QTest::addRow("%s, %s%s", status, lang ? "English" : "Chinese", autoSet ? ", Auto Set" : "")
                        << lang << QByteArray(status) << autoSet;
            }
        }
    }
    void runningWordsAreDownloaded()
    {
        QFETCH(int, lang);
        QFETCH(QByteArray, status);
        QFETCH(bool, autoSet);
        ExchangeFixture f(lang);
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        knownRecord(app().Settings);
        app().Settings.RunStop = word(Word::WordStop);
        BuildCtrlTree();
        f.sim.handle(":CHANNEL:ACTIVE CHANNEL2", Qm4100Sim::Framing::LengthPrefix);
        f.sim.clearLog();
        Qm4100Sim::Faults faults;
        faults.delayMs = ReplyDelayMs;
        faults.textReplyTo.insert(":TRIGGER:STATUS?", status);
        f.sim.setFaults(faults);
        app().ctrl.CtrlFileModified = false;

        if (autoSet)
            f.pressNode(1, 3);
        else
            pane->cmdDownload()->click();
        handlePendingEvents();

        QVERIFY2(f.fakeUi.messages().isEmpty(), qPrintable(f.fakeUi.messages().value(0).text));
        QCOMPARE(app().Settings.RunStop, word(Word::WordRun));
        if (!autoSet)
            QCOMPARE(app().Settings.CH1VoltDiv, QStringLiteral("1.00V")); // the instrument's, not the record's
        QVERIFY(app().ctrl.CtrlFileModified);
        QCOMPARE(f.simLines().last(), QStringLiteral(":CHANNEL:ACTIVE CHANNEL2"));
        QVERIFY(f.simLines().contains(QStringLiteral(":DISPLAY:GRID?")));
        if (autoSet)
            QCOMPARE(f.simLines().first(), QStringLiteral(":AUTO"));
    }

    // The same instrument without the bad reply: the download is taken
    // whole (the rows above fail for the bad reply alone).
    void validDownloadIsTaken()
    {
        ExchangeFixture f;
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        knownRecord(app().Settings);
        BuildCtrlTree();
        for (const char *line : {":CHANNEL1:SCALE 1", ":TRIGGER:EDGE:LEVEL 0.25", ":CHANNEL:ACTIVE CHANNEL2"})
            f.sim.handle(line, Qm4100Sim::Framing::LengthPrefix);
        f.sim.clearLog();
        app().ctrl.CtrlFileModified = false;
        pane->cmdDownload()->click();
        handlePendingEvents();
        QVERIFY(f.fakeUi.messages().isEmpty());
        const CtrlSettings &s = app().Settings;
        QCOMPARE(s.CH1VoltDiv, QStringLiteral("1.00V"));
        QCOMPARE(s.EdgeLevel, QStringLiteral("0.25div"));
        QCOMPARE(s.CH1Coupling, word(Word::WordAC));
        QCOMPARE(s.CH1Invert, word(Word::WordOff));
        QVERIFY(app().ctrl.CtrlFileModified);
        QCOMPARE(f.simLines().last(), QStringLiteral(":CHANNEL:ACTIVE CHANNEL2"));
    }
};

QTEST_MAIN(TestDownloadReplies)
#include "tst_downloadreplies.moc"
