// The walk over every query line the program sends: each transfer (the
// waveform, data table and measurement loads, the settings download and
// upload), each setting editor with its read-backs (through the controller
// pane and its dialogs) and the direct actions that read back (Set Trig to
// 50%, LA Reset) run once against the simulator to learn the lines they
// send; then every query among them is answered, one after the other, with
// each valid and each invalid row of the shared table for its reply's form
// (support/replyrows.h). A reader that keeps a rule of its own, or believes a
// reply the judge refuses, or refuses one the documents allow, fails here,
// whoever adds it.
//
// What an invalid reply must do is the same everywhere: the activity ends at
// that reply (no line after it), commits nothing, keeps the link, and tells
// the user once, naming the setting the reply was to answer. The
// measurement readings and their info line keep their own way: a reading
// that is not valid shows the invalid mark, and the readings go on.
#include "editors/editorsfixture.h"
#include "editors/edittable.h"
#include "support/replyrows.h"

#include "controller/ctrlcommands.h"
#include "transfer/transferstate.h"
#include "transfer/transferrunner.h"
#include "transfer/uploaddownload.h"
#include "values/normvalue.h"
#include "values/numbertext.h"
#include "values/replycheck.h"
#include "values/replynames.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

enum class Way {
    Transfer, // a load: RequestComplete, the slot unchanged, loadRefusedText
    Download, // the settings and the tree unchanged, downloadRefusedText
    Upload,   // the upload held back from the level on, uploadInvalidReplyText
    Edit,     // an edit or a direct action: the settings and the tree unchanged
    Measure,  // the measurement: marks in place of what is not valid
};

struct Activity {
    QString name;
    Way way = Way::Transfer;
    QStringList sim;       // simulator lines before it
    QString settings;      // settings members before it (edittable.h)
    std::function<void(EditorsFixture &)> run;
};

// The lines that ask for a block or the identity: no reply form of ours.
bool judgedHere(const QByteArray &line)
{
    return line.contains('?') && !line.startsWith("*IDN?") && !line.startsWith(":SYSTEM:DATA?")
           && !line.startsWith(":WAVEFORM:DATA?") && !line.startsWith(":LCD:DATA?");
}

// The alternate trigger's channel a query of the log at index addresses: the
// last ":TRIGGER:ALTERNATION:SOURCE CHANNELn" before it.
int altChannelAt(const QList<QByteArray> &lines, qsizetype index)
{
    for (qsizetype i = index; i >= 0; --i) {
        if (lines[i].startsWith(":TRIGGER:ALTERNATION:SOURCE CHANNEL"))
            return lines[i].back() - '0';
    }
    return 0;
}

// Picks a list entry, types, or both, and presses OK.
void act(CtrlDialog &d, const QString &action)
{
    const QString verb = action.section(u':', 0, 0);
    const QString rest = resolved(action.section(u':', 1));
    if (verb == QLatin1String("pick") || verb == QLatin1String("user")) {
        const int index = d.Combo()->findText(verb == QLatin1String("user") ? word(Word::WordUser) : rest,
                                              Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(index >= 0, qPrintable(action));
        d.Combo()->setCurrentIndex(index);
    }
    if (verb == QLatin1String("type") || verb == QLatin1String("user")) {
        d.inputTxt()->selectAll();
        QTest::keyClicks(d.inputTxt(), rest);
    }
    QTest::mouseClick(d.cmdOK(), Qt::LeftButton);
}

// An edit through the pane: the node double-clicked, its dialog answered.
std::function<void(EditorsFixture &)> edit(int group, int item, const QString &action)
{
    return [=](EditorsFixture &f) {
        QTreeWidgetItem *node = f.tree()->node(group, item);
        QVERIFY2(node, qPrintable(QStringLiteral("no node %1,%2").arg(group).arg(item)));
        f.script = [&](QDialog &d) {
            if (auto *c = qobject_cast<CtrlDialog *>(&d))
                act(*c, action);
            else if (auto *a = qobject_cast<CtrlDialogAdjust *>(&d))
                QTest::mouseClick(a->cmdAdjustOK(), Qt::LeftButton);
        };
        f.doubleClick(node);
        f.script = {};
    };
}

// A direct action of the tree (no dialog).
std::function<void(EditorsFixture &)> action(int group, int item)
{
    return [=](EditorsFixture &f) {
        QTreeWidgetItem *node = f.tree()->node(group, item);
        QVERIFY2(node, qPrintable(QStringLiteral("no node %1,%2").arg(group).arg(item)));
        f.doubleClick(node);
    };
}

// The transfer dialog's working part, run at once: its first query, the
// request, its commit point. (The dialog itself saves its place in the
// settings file at every close, which costs real time a walk of thousands of
// transfers cannot spend; the windows' own tests show it.)
void runTransferNow(int kind)
{
    TransferRequest &t = app().transfer;
    t.RequestKind = kind;
    t.CurrentDoc = 0;
    t.TransferDone = false;
    TransferRunner runner;
    runner.load();
    const LinkExchange exchange;
    runner.dispatch();
}

// A load as its window runs it: the request, and when it was not complete,
// the window's one message.
std::function<void(EditorsFixture &)> load(int kind)
{
    return [=](EditorsFixture &) {
        {
            const LinkExchange exchange;
            app().xfer.RequestComplete = false;
            runTransferNow(kind);
        }
        if (!app().xfer.RequestComplete)
            reportMissingBlock();
    };
}

QList<Activity> activities()
{
    const auto a = [](const QString &name, Way way, const QStringList &sim, const QString &settings,
                      std::function<void(EditorsFixture &)> run) {
        return Activity{name, way, sim, settings, std::move(run)};
    };
    const QString alt = QStringLiteral(":TRIGGER:ALTERNATION:");
    const QString altEdgeSlope = QStringLiteral("TrigMethod=@WordAlternative;AltCH1Type=@WordEdge;AltCH2Type=@WordSlope");
    const QString altPulseVideo = QStringLiteral("TrigMethod=@WordAlternative;AltCH1Type=@WordPulse;AltCH2Type=@WordVideo");
    const QStringList altSim{alt + "SOURCE CHANNEL2", alt + "TYPE SLOPE"};
    const QStringList altSim2{alt + "SOURCE CHANNEL1", alt + "TYPE PULSE", alt + "SOURCE CHANNEL2", alt + "TYPE VIDEO"};
    const auto trigger = [](const char *method) { return QStringLiteral("TrigMethod=@Word") + QLatin1String(method); };
    return {
        // The loads.
        a("waveform", Way::Transfer, {}, {}, load(6)),
        a("waveform, alternate trigger", Way::Transfer, {":TRIGGER:MODE ALTERNATION"}, {}, load(6)),
        a("waveform, X-Y", Way::Transfer, {":TIMEBASE:FORMAT XY"}, {}, load(6)),
        a("data table CH1", Way::Transfer, {}, {}, load(3)),
        a("data table CH2, alternate trigger", Way::Transfer, {":TRIGGER:MODE ALTERNATION"}, {}, load(4)),
        a("data table LA", Way::Transfer, {}, {}, load(5)),
        a("measurement CH1", Way::Measure, {}, {}, load(1)),
        a("measurement CH2, alternate trigger", Way::Measure, {":TRIGGER:MODE ALTERNATION"}, {}, load(2)),
        // The settings transfers (a trigger source on each channel, so that
        // every scale and level row runs).
        a("download", Way::Download, {":TRIGGER:PULSE:SOURCE CHANNEL2", ":TRIGGER:SLOPE:SOURCE CHANNEL2"}, {},
          [](EditorsFixture &) { CtrlDownloadCommand(); }),
        a("upload, EDGE", Way::Upload, {}, trigger("Edge"), [](EditorsFixture &) { CtrlUploadCommand(); }),
        a("upload, PULSE", Way::Upload, {":TRIGGER:PULSE:SOURCE CHANNEL2"}, trigger("Pulse"),
          [](EditorsFixture &) { CtrlUploadCommand(); }),
        a("upload, VIDEO", Way::Upload, {}, trigger("Video"), [](EditorsFixture &) { CtrlUploadCommand(); }),
        a("upload, SLOPE", Way::Upload, {":TRIGGER:SLOPE:SOURCE CHANNEL2"}, trigger("Slope"),
          [](EditorsFixture &) { CtrlUploadCommand(); }),
        a("upload, alternate trigger", Way::Upload, {}, altEdgeSlope, [](EditorsFixture &) { CtrlUploadCommand(); }),
        // The setting editors.
        a("Run|Stop in roll", Way::Edit, {":TIMEBASE:FORMAT SCANNING"}, {}, edit(1, 2, "pick:@WordStop")),
        a("CH1 Display", Way::Edit, {}, {}, edit(2, 2, "pick:@WordOff")),
        a("CH1 Volt/Div", Way::Edit, {}, {}, edit(2, 3, {})),
        a("CH1 Offset", Way::Edit, {}, {}, edit(2, 4, "type:0.25")),
        a("CH2 Probe", Way::Edit, {}, {}, edit(3, 7, "pick:10X")),
        a("LA Display", Way::Edit, {}, {}, edit(4, 9, "pick:@WordOn")),
        a("LA Position D0", Way::Edit, {}, {}, edit(10, 20, "pick:7")),
        a("LA Threshold", Way::Edit, {}, {}, edit(4, 11, "user:0.5")),
        a("Time Base Time/Div", Way::Edit, {}, {}, edit(5, 15, "pick:1.000ms")),
        a("Time Base Delay", Way::Edit, {}, {}, edit(5, 16, "type:0.002")),
        a("Time Base Format", Way::Edit, {}, {}, edit(5, 18, "pick:Roll")),
        a("Time Base CH1 Time/Div", Way::Edit, {}, altEdgeSlope, edit(13, 15, "pick:1.000ms")),
        a("Time Base CH2 Delay", Way::Edit, {}, altEdgeSlope, edit(14, 16, "type:0.0005")),
        a("Acquire Sampling Mode", Way::Edit, {}, {}, edit(7, 3, "pick:@WordEqualTime")),
        a("Display Type", Way::Edit, {}, {}, edit(8, 2, "pick:@WordDots")),
        a("Trigger Method EDGE", Way::Edit, {":TRIGGER:EDGE:SOURCE CHANNEL1"}, trigger("Pulse"),
          edit(6, 2, "pick:@WordEdge")),
        a("Trigger Method PULSE", Way::Edit, {":TRIGGER:PULSE:SOURCE CHANNEL2"}, trigger("Edge"),
          edit(6, 2, "pick:@WordPulse")),
        a("Trigger Method VIDEO", Way::Edit, {}, trigger("Edge"), edit(6, 2, "pick:@WordVideo")),
        a("Trigger Method SLOPE", Way::Edit, {":TRIGGER:SLOPE:SOURCE CHANNEL2"}, trigger("Edge"),
          edit(6, 2, "pick:@WordSlope")),
        a("Trigger Method PATTERN", Way::Edit, {}, trigger("Edge"), edit(6, 2, "pick:@WordPattern")),
        a("Trigger Method DURATION", Way::Edit, {}, trigger("Edge"), edit(6, 2, "pick:@WordDuration")),
        a("Trigger Method alternate, EDGE and SLOPE", Way::Edit, altSim, altEdgeSlope.section(u';', 1),
          edit(6, 2, "pick:@WordAlternative")),
        a("Trigger Method alternate, PULSE and VIDEO", Way::Edit, altSim2, altPulseVideo.section(u';', 1),
          edit(6, 2, "pick:@WordAlternative")),
        a("Trigger EDGE Level", Way::Edit, {}, trigger("Edge"), edit(6, 7, "pick:2.00div")),
        a("Trigger EDGE Holdoff", Way::Edit, {}, trigger("Edge"), edit(6, 9, "type:0.001")),
        a("Trigger PULSE Pulse Width", Way::Edit, {}, trigger("Pulse"), edit(6, 5, "type:0.0001")),
        a("Trigger VIDEO Video Standard", Way::Edit, {}, trigger("Video"), edit(6, 7, "pick:PAL/SECAM")),
        a("Trigger SLOPE Level A", Way::Edit, {":TRIGGER:SLOPE:SOURCE CHANNEL2"}, trigger("Slope"),
          edit(6, 9, "pick:1.00div")),
        a("Trigger SLOPE Time", Way::Edit, {}, trigger("Slope"), edit(6, 5, "type:0.0001")),
        a("Trigger DURATION Time", Way::Edit, {}, trigger("Duration"), edit(6, 23, "type:0.0001")),
        a("Trigger CH1 Trig type", Way::Edit, {}, altEdgeSlope, edit(19, 5, "pick:@WordPulse")),
        a("Trigger CH1 EDGE Level", Way::Edit, {}, altEdgeSlope, edit(19, 17, "pick:2.00div")),
        a("Trigger CH2 SLOPE Holdoff", Way::Edit, altSim, altEdgeSlope, edit(20, 21, "type:0.001")),
        a("Trigger CH2 VIDEO Video Standard", Way::Edit, altSim2, altPulseVideo, edit(20, 15, "pick:PAL/SECAM")),
        // The direct actions that read back.
        a("Set Trig to 50%, EDGE", Way::Edit, {}, trigger("Edge"), action(1, 4)),
        a("Set Trig to 50%, PULSE", Way::Edit, {":TRIGGER:PULSE:SOURCE DIGITAL3"}, trigger("Pulse"), action(1, 4)),
        a("Set Trig to 50%, VIDEO", Way::Edit, {}, trigger("Video"), action(1, 4)),
        a("Set Trig to 50%, SLOPE", Way::Edit, {}, trigger("Slope"), action(1, 4)),
        a("Set Trig to 50%, alternate", Way::Edit, altSim, altEdgeSlope, action(1, 4)),
        a("LA Reset", Way::Edit, {}, {}, action(4, 12)),
    };
}

struct Walker {
    EditorsFixture &f;
    const Activity &a;
    CtrlSettings settingsBefore;
    WaveDoc waveBefore;
    QStringList treeBefore;

    QStringList treeTexts() const
    {
        QStringList out;
        for (QTreeWidgetItemIterator it(f.tree()); *it; ++it)
            out << (*it)->text(0);
        return out;
    }

    // The activity from a fresh instrument and the record, with query
    // answered by reply (no query: every reply the simulator's own).
    void run(const QByteArray &query = {}, const QByteArray &reply = {})
    {
        f.sim.reset();
        for (const QString &l : a.sim)
            f.sim.handle(l.toLatin1(), Qm4100Sim::Framing::VisaUsb);
        app().Settings.reset();
        QVERIFY(setMembers(a.settings));
        app().Sheet.WaveDocs[0] = WaveDoc{};
        WaveDoc &w = app().Sheet.WaveDocs[0];
        w.ShowCH1 = true;
        w.ShowCH2 = true;
        w.ShowLA = true;
        f.rebuild();
        app().ctrl.CtrlFileModified = false;
        app().xfer.RequestComplete = false;
        settingsBefore = app().Settings;
        waveBefore = w;
        treeBefore = treeTexts();
        f.sim.clearLog();
        Qm4100Sim::Faults faults;
        if (!query.isEmpty())
            faults.textReplyTo.insert(query, reply);
        f.sim.setFaults(faults);
        f.fakeUi.clear();
        a.run(f);
        f.sim.setFaults(Qm4100Sim::Faults{});
    }

    QString messages() const
    {
        QStringList out;
        for (const RecordedMessage &m : f.fakeUi.messages())
            out << m.text;
        return out.join(u'|');
    }

    // The activity took the replies: nothing was refused.
    QString acceptedCheck() const
    {
        if (!f.fakeUi.messages().isEmpty())
            return QStringLiteral("a message: ") + messages();
        if (!app().link.LinkConnected)
            return QStringLiteral("the link was lost");
        if (!exchangeInvalidReply().isEmpty())
            return QStringLiteral("refused as not valid: ") + exchangeInvalidReply();
        switch (a.way) {
        case Way::Transfer:
        case Way::Measure:
        case Way::Download:
            if (!app().xfer.RequestComplete)
                return QStringLiteral("not complete");
            break;
        case Way::Upload:
            if (!app().updown.UploadWhole)
                return QStringLiteral("not every line went out");
            break;
        case Way::Edit:
            break;
        }
        return QString();
    }

    // The activity ended at query's reply, committed nothing and named name.
    QString refusedCheck(const QByteArray &query, const QString &name) const
    {
        const QList<QByteArray> lines = f.sim.lines();
        if (lines.isEmpty() || lines.last() != query)
            return QStringLiteral("a line after it: ") + QString::fromLatin1(lines.isEmpty() ? "" : lines.last());
        if (!app().link.LinkConnected)
            return QStringLiteral("the link was lost");
        if (f.fakeUi.messages().size() != 1)
            return QStringLiteral("not one message: ") + messages();
        const QString text = f.fakeUi.messages().first().text;
        if (!text.contains(QStringLiteral("\"%1\"").arg(name)) || !text.contains(QLatin1String("reply is not valid")))
            return QStringLiteral("the message names no %1: %2").arg(name, text);
        switch (a.way) {
        case Way::Transfer:
        case Way::Measure:
            if (app().xfer.RequestComplete || !(app().Sheet.WaveDocs[0] == waveBefore)
                || !(app().Settings == settingsBefore))
                return QStringLiteral("something was taken");
            break;
        case Way::Download:
        case Way::Edit:
            if (!(app().Settings == settingsBefore) || treeTexts() != treeBefore || app().ctrl.CtrlFileModified)
                return QStringLiteral("the settings or the tree changed");
            break;
        case Way::Upload:
            if (app().updown.UploadWhole)
                return QStringLiteral("the upload went out whole");
            break;
        }
        return QString();
    }

    // A measurement reading or info value: the mark in place of what is not
    // valid, the readings going on to their end.
    QString markCheck(const QByteArray &query, bool valid, const QByteArray &reply) const
    {
        if (!f.fakeUi.messages().isEmpty())
            return QStringLiteral("a message: ") + messages();
        if (!app().xfer.RequestComplete)
            return QStringLiteral("not complete");
        const MeasTable &m = app().xfer.MeasSlot;
        QString shown;
        if (query.startsWith(":MEASURE:")) {
            const QByteArray keyword = query.mid(9, query.indexOf('?') - 9);
            for (int i = 0; i < MeasCount; ++i) {
                if (measDefinition(i) && keyword == measDefinition(i)->instrumentWord)
                    shown = m[i].Value;
            }
            const QString answer = ReplyAnswer(QString::fromLatin1(reply));
            const bool stars = !answer.isEmpty() && answer.count(u'*') == answer.size();
            const bool percent = keyword.endsWith("DUTYCYCLE") || keyword.endsWith("SHOOT");
            const bool noFrequency = keyword == "FREQUENCY" && ReadNumber(answer) <= 0;
            if (!valid && shown != (percent && stars ? answer : InvalidMark.toString()))
                return QStringLiteral("reading shown as %1").arg(shown);
            if (valid && !noFrequency && shown.contains(u'*'))
                return QStringLiteral("a valid reading shown as %1").arg(shown);
        } else {
            shown = app().xfer.MeasInfo;
            if (valid == shown.contains(InvalidMark))
                return QStringLiteral("info line %1").arg(shown);
        }
        return QString();
    }
};

} // namespace

class TestReplyWalk : public QObject {
    Q_OBJECT

private slots:
    void walk_data()
    {
        QTest::addColumn<int>("index");
        const QList<Activity> all = activities();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].name)) << i;
    }

    void walk()
    {
        QFETCH(int, index);
        const Activity a = activities().at(index);
        EditorsFixture f(LanguageEnglish);
        QVERIFY(f.connected);
        // The settings transfers' dialog: its working part, armed as the
        // dialog arms it; the controller's wait runs it.
        std::unique_ptr<TransferRunner> runner;
        app().ctrl.hooks.showTransfer = [&runner](const QString &) {
            runner = std::make_unique<TransferRunner>();
            runner->load();
        };
        InstallSettingsTransfer();
        Walker w{f, a, {}, {}, {}};

        // The activity as the instrument answers it: every query it sends
        // has a reply form, and the activity takes the replies.
        w.run();
        QVERIFY2(w.acceptedCheck().isEmpty(), qPrintable(w.acceptedCheck()));
        const QList<QByteArray> lines = f.sim.lines();
        QList<QByteArray> queries;
        for (const QByteArray &l : lines) {
            if (!judgedHere(l) || queries.contains(l))
                continue;
            ReplyForm form;
            QVERIFY2(ReplyFormOf(QString::fromLatin1(l), &form), l.constData());
            queries << l;
        }
        QVERIFY(!queries.isEmpty());

        QStringList faults;
        for (const QByteArray &q : queries) {
            ReplyForm form;
            ReplyFormOf(QString::fromLatin1(q), &form);
            const ReplyRows *rows = replyRowsOf(form);
            QVERIFY2(rows, q.constData());
            const QString name = ReplyName(QString::fromLatin1(q), altChannelAt(lines, lines.indexOf(q)));
            const bool marks = a.way == Way::Measure && q != ":TRIGGER:STATUS?";
            const auto check = [&](const QByteArray &reply, bool valid) {
                w.run(q, reply);
                QString fault;
                if (marks)
                    fault = w.markCheck(q, valid, reply);
                else
                    fault = valid ? w.acceptedCheck() : w.refusedCheck(q, name);
                if (!fault.isEmpty())
                    faults << QStringLiteral("%1 = '%2' (%3): %4")
                                  .arg(QString::fromLatin1(q), QString::fromLatin1(reply.toPercentEncoding(" ")),
                                       valid ? QStringLiteral("valid") : QStringLiteral("invalid"), fault);
            };
            for (const QByteArray &v : rows->valid)
                check(v, true);
            for (const QByteArray &v : rows->invalid + invalidForEveryForm())
                check(v, false);
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }
};

QTEST_MAIN(TestReplyWalk)
#include "tst_replywalk.moc"
