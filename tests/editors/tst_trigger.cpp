// The trigger's setting editors end to end: a node of the Trigger group (or
// of its CH1 and CH2 sub-groups under the alternate trigger) double-clicked in
// the pane offscreen, a value chosen or typed, OK; the exact lines and pauses
// reach the simulator, and the settings, the nodes and the tree's shape
// follow, in both languages.
#include "editorsfixture.h"
#include "edittable.h"

#include "texts/messagetable.h"

#include <QtTest>

namespace {

// Picks the entry "=text" (resolved; "=" alone leaves the list without a
// selection) or types "#text", then presses OK.
void act(CtrlDialog &d, const QString &input)
{
    if (input == QLatin1String("=")) {
        QCOMPARE(d.choice(), QString()); // the current value is no entry
    } else if (input.startsWith(u'=')) {
        const QString text = resolved(input.mid(1));
        const int index = d.Combo()->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(index >= 0, qPrintable(QStringLiteral("no entry ") + text));
        d.Combo()->setCurrentIndex(index);
    } else {
        d.inputTxt()->selectAll();
        QTest::keyClicks(d.inputTxt(), input.mid(1));
    }
    QTest::mouseClick(d.cmdOK(), Qt::LeftButton);
}

// "a>b=ms": virtual milliseconds from log line a to log line b ("*IDN?" is 0).
QString gapCheck(const EditorsFixture &f, const QString &spec)
{
    const qsizetype gt = spec.indexOf(u'>'), eq = spec.indexOf(u'=');
    const int a = spec.left(gt).toInt(), b = spec.mid(gt + 1, eq - gt - 1).toInt();
    const qint64 want = spec.mid(eq + 1).toLongLong();
    if (b >= f.sim.log().size())
        return QStringLiteral("no line %1").arg(b);
    const qint64 got = f.gap(a, b);
    return got == want ? QString() : QStringLiteral("gap %1: %2 ms, expected %3").arg(spec).arg(got).arg(want);
}

// "HEADER=value" of the simulator's settings; "1:HEADER=value" of the
// alternation settings of channel 1 (2: channel 2).
QString simCheck(const EditorsFixture &f, const QString &spec)
{
    const qsizetype eq = spec.indexOf(u'=');
    QString header = spec.left(eq);
    QByteArray got;
    if (header.at(1) == u':') {
        const int ch = header.left(1).toInt();
        header = header.mid(2);
        got = f.sim.altSetting(ch, header.toLatin1());
    } else {
        got = f.sim.setting(header.toLatin1());
    }
    const QString want = spec.mid(eq + 1);
    return QString::fromLatin1(got) == want ? QString()
                                            : QStringLiteral("%1 = %2, expected %3").arg(header, QString::fromLatin1(got), want);
}

bool hasNode(const QString &spec)
{
    const QStringList id = spec.split(u',');
    return HasCtrlNode(id.at(0).toInt(), id.at(1).toInt());
}

const int Cmd = VisaCommandPauseMs; // the pause every command line takes

QString ms(int extra)
{
    return QString::number(Cmd + extra);
}

} // namespace

// Data-driven trigger tests. Most data functions call columns() and add rows through row(), which
// doubles each row for both languages. The matching test slot only calls runRow(), which builds a
// fresh fixture, edits one node and runs every check named in the row. The other slots carry their
// own columns and loops.
class TestTrigger : public QObject {
    Q_OBJECT

    void columns()
    {
        // Shared columns of the runRow-based data functions. Their order must match the streaming
        // order in row() and the names fetched in runRow().
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("simSetup");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("gaps");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("nodes");
        QTest::addColumn<QStringList>("sims");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<QStringList>("replies");
    }

    // One row in both languages.
    void row(const QString &name, const QString &setup, const QStringList &simSetup, const QString &node,
             const QString &input, const QStringList &lines, const QStringList &gaps, const QStringList &members,
             const QStringList &nodes, const QStringList &sims, const QStringList &absent = {},
             const QStringList &replies = {})
    {
        // Adds each row twice. A nonzero lang gets the " (English)" suffix and zero gets "
        // (Chinese)", so the two rows have distinct names.
        for (int lang : {LanguageEnglish, LanguageChinese})
            QTest::newRow(qPrintable(name + (lang ? QStringLiteral(" (English)") : QStringLiteral(" (Chinese)"))))
                << lang << setup << simSetup << node << input << lines << gaps << members << nodes << sims << absent
                << replies;
    }

    // Runs the row: settings and simulator set up, the node edited, then every
    // check of the row.
    void runRow()
    {
        // These fetch names must match columns(); a missing or mistyped column fails the row at
        // fetch time.
        QFETCH(int, lang);
        QFETCH(QString, setup);
        QFETCH(QStringList, simSetup);
        QFETCH(QString, node);
        QFETCH(QString, input);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, gaps);
        QFETCH(QStringList, members);
        QFETCH(QStringList, nodes);
        QFETCH(QStringList, sims);
        QFETCH(QStringList, absent);
        QFETCH(QStringList, replies);
        // Each row gets a fresh fixture in its language, so no simulator log, setting or message
        // carries over from an earlier row.
        EditorsFixture f(lang);
        QVERIFY(f.connected);
        // "query=reply": the instrument's reply to query replaced.
        ReplacedReplies replaced;
        // Splits at the first '=' only, so a reply may itself contain '='. The ReplacedReplies
        // object stays in scope to the end of runRow, across the edit.
        for (const QString &r : replies) {
            const qsizetype eq = r.indexOf(u'=');
            replaced.replies.insert(r.left(eq), r.mid(eq + 1));
        }
        // The simulator state is set first, then the program's settings, then the tree is rebuilt
        // so that it shows them before the edit.
        for (const QString &l : simSetup)
            f.simSet(l.toLatin1());
        QVERIFY(setMembers(setup));
        f.rebuild();
        // node is "group,item", for example "6,7".
        const QStringList id = node.split(u',');
        bool closed = false;
        // The callback runs with the open dialog. closed is read right after OK, so it records
        // whether the apply shut the dialog.
        f.edit(id.at(0).toInt(), id.at(1).toInt(), [&](CtrlDialog &d) {
            act(d, input);
            closed = !d.isVisible();
        });
        // A dialog still open means the apply refused the input; every runRow row expects it to
        // close.
        QVERIFY(closed);
        // The log must equal the identification query followed by the row's lines, in order. A
        // line too many, too few or out of order fails the row.
        QCOMPARE(f.simLines(), QStringList{"*IDN?"} + lines);
        // Each check helper returns an empty string on success. It is called a second time only to
        // print its text when the check fails.
        for (const QString &g : gaps)
            QVERIFY2(gapCheck(f, g).isEmpty(), qPrintable(gapCheck(f, g)));
        for (const QString &m : members)
            QVERIFY2(memberCheck(m).isEmpty(), qPrintable(memberCheck(m)));
        for (const QString &n : nodes)
            QVERIFY2(nodeCheck(n).isEmpty(), qPrintable(nodeCheck(n)));
        for (const QString &s : sims)
            QVERIFY2(simCheck(f, s).isEmpty(), qPrintable(simCheck(f, s)));
        for (const QString &a : absent)
            QVERIFY2(!hasNode(a), qPrintable(QStringLiteral("node %1 still shown").arg(a)));
        // No stored setting may be infinite or NaN after any edit; the holdoff-limit rows lean on
        // this check.
        QVERIFY(!settingsHoldInfOrNan());
        // Every runRow row expects the edit to mark the control file modified. The failure tests
        // below check the opposite.
        QVERIFY(app().ctrl.CtrlFileModified);
        // Every runRow row also expects the edit to show no message.
        QVERIFY(f.fakeUi.messages().isEmpty());
        // The node edited (or the one its rebuild names) is the selected one.
        QVERIFY(f.tree()->currentItem());
    }

private slots:
    // The instrument names no trigger source (an empty line, or no reply at
    // all): no level can be formed, so none is sent (never a level of 0 V in
    // place of the one chosen). The user is told the read failed, once, and
    // the setting, its node and the control file's modified flag stay as
    // they were.
    void levelWithoutASourceChangesNothing_data()
    {
        // Each row is one level edit, per language and link, whose source read-back yields no
        // usable source.
        QTest::addColumn<int>("lang");
        QTest::addColumn<bool>("serial");    // no reply over the serial link; else an empty line over VISA
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("simSetup");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("member"); // as it stood: "Member=value"
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("method"); // the command token
        // Four method setups, each with a named source and a stored level. The test expects these
        // to stay unchanged.
        const QString edge = QStringLiteral("TrigMethod=@WordEdge;EdgeSource=CH1;EdgeLevel=1.00div");
        const QString pulse = QStringLiteral("TrigMethod=@WordPulse;PulseSource=CH2;PulseLevel=-0.50div");
        const QString video = QStringLiteral("TrigMethod=@WordVideo;VideoSource=EXT5;VideoLevel=0.20div");
        const QString slope = QStringLiteral("TrigMethod=@WordSlope;SlopeSource=CH1;SlopeLevelA=0.40div;"
                                             "SlopeLevelB=-0.40div");
        // Five rows for each language and link, 20 rows in all.
        for (int lang : {LanguageEnglish, LanguageChinese}) {
            for (bool serial : {false, true}) {
                // Row-name prefix: "english, " for a nonzero lang, then the link.
                const QByteArray n = QByteArray(lang ? "english, " : "chinese, ") + (serial ? "serial, " : "visa, ");
                // The level items: edge level is item 7, pulse and video level item 8, slope
                // levels A and B items 9 and 10, all in group 6.
                QTest::newRow(n + "edge level") << lang << serial << edge
                    << QStringList{":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE CHANNEL1"} << 7
                    << "EdgeLevel=1.00div" << "@ItemLevel" << "EDGE:LEVEL";
                QTest::newRow(n + "pulse level") << lang << serial << pulse
                    << QStringList{":TRIGGER:MODE PULSE", ":TRIGGER:PULSE:SOURCE CHANNEL2"} << 8
                    << "PulseLevel=-0.50div" << "@ItemLevel" << "PULSE:LEVEL";
                // Video's source is EXT5 here, so no channel scale would be asked even if the
                // source were answered.
                QTest::newRow(n + "video level") << lang << serial << video
                    << QStringList{":TRIGGER:MODE VIDEO", ":TRIGGER:VIDEO:SOURCE EXT5"} << 8
                    << "VideoLevel=0.20div" << "@ItemLevel" << "VIDEO:LEVEL";
                // Levels A and B ask the source twice; the second reply forms the level.
                QTest::newRow(n + "slope level A") << lang << serial << slope
                    << QStringList{":TRIGGER:MODE SLOPE", ":TRIGGER:SLOPE:SOURCE CHANNEL1"} << 9
                    << "SlopeLevelA=0.40div" << "@ItemLevelA" << "SLOPE:LEVELA";
                // The slope rows share one setup and differ only in which level node is edited.
                QTest::newRow(n + "slope level B") << lang << serial << slope
                    << QStringList{":TRIGGER:MODE SLOPE", ":TRIGGER:SLOPE:SOURCE CHANNEL1"} << 10
                    << "SlopeLevelB=-0.40div" << "@ItemLevelB" << "SLOPE:LEVELB";
            }
        }
    }
    // Sets up the source and level, edits the level, and checks that only the source query went
    // out and that exactly one message was shown.
    void levelWithoutASourceChangesNothing()
    {
        QFETCH(int, lang);
        QFETCH(bool, serial);
        QFETCH(QString, setup);
        QFETCH(QStringList, simSetup);
        QFETCH(int, item);
        QFETCH(QString, member);
        QFETCH(QString, label);
        QFETCH(QString, method);
        // The link kind follows the row: Serial or Visa.
        EditorsFixture f(lang, serial ? LinkKind::Serial : LinkKind::Visa);
        QVERIFY(f.connected);
        for (const QString &l : simSetup)
            f.simSet(l.toLatin1());
        QVERIFY(setMembers(setup));
        f.rebuild();
        // Cleared after setup so that any later true value comes from the edit alone.
        app().ctrl.CtrlFileModified = false;
        // The stored value, for example "1.00div" from "EdgeLevel=1.00div".
        const QString value = member.mid(member.indexOf(u'=') + 1);
        // For the edge row this gives "6,7|@ItemLevel|1.00div": the node must show this before the
        // edit and still after it.
        const QString nodeSpec = QStringLiteral("6,%1|%2|%3").arg(item).arg(label, value);
        QVERIFY2(nodeCheck(nodeSpec).isEmpty(), qPrintable(nodeCheck(nodeSpec)));
        // The simulator's stored level, for example under ":TRIGGER:EDGE:LEVEL", kept to compare
        // after the edit.
        const QByteArray levelBefore = f.sim.setting(":TRIGGER:" + method.toLatin1());
        // "EDGE:LEVEL" gives ":TRIGGER:EDGE:SOURCE?", and "SLOPE:LEVELA" gives
        // ":TRIGGER:SLOPE:SOURCE?".
        const QString sourceLine = QStringLiteral(":TRIGGER:") + method.left(method.indexOf(u':')) + QStringLiteral(":SOURCE?");

        // Over VISA the instrument answers an empty line; over the serial link
        // it does not answer at all (a time-out: the link is lost, and the
        // first reply that does not come ends the apply).
        ReplacedReplies replaced;
        // Only the VISA rows replace the source's reply with an empty line; the serial rows rely
        // on the silence set in the dialog.
        if (!serial)
            replaced.replies.insert(sourceLine, QString());
        bool closed = false;
        f.edit(6, item, [&](CtrlDialog &d) {
            // Picks 2.00div, a level that differs from every stored one, so a level that went out
            // would show in the simulator's setting.
            const int index = d.Combo()->findText(QStringLiteral("2.00div"), Qt::MatchExactly);
            QVERIFY(index >= 0);
            d.Combo()->setCurrentIndex(index);
            // The silence is set only once the dialog is open and the choice made, just before OK.
            if (serial) {
                Qm4100Sim::Faults faults;
                faults.silentFromQuery = 2; // every query after "*IDN?"
                f.sim.setFaults(faults);
            }
            QTest::mouseClick(d.cmdOK(), Qt::LeftButton);
            closed = !d.isVisible();
        });
        QVERIFY(closed);
        // Nothing is asked after the source's reply: an empty line is no
        // source, and not a valid reply either.
        const QStringList expected{"*IDN?", sourceLine};
        QCOMPARE(f.simLines(), expected);
        // The simulator's level must be byte for byte what it was.
        QCOMPARE(f.sim.setting(":TRIGGER:" + method.toLatin1()), levelBefore);
        QVERIFY2(memberCheck(member).isEmpty(), qPrintable(memberCheck(member)));
        QVERIFY2(nodeCheck(nodeSpec).isEmpty(), qPrintable(nodeCheck(nodeSpec)));
        QVERIFY(!app().ctrl.CtrlFileModified);
        // Exactly one message, whichever link.
        QCOMPARE(f.fakeUi.messages().size(), 1);
        // Silence loses the link, which says so; an empty line is no valid
        // source, and the edit names it.
        const QString type = method.left(method.indexOf(u':'));
        // The English and Chinese names of the source setting. Any type other than EDGE, PULSE or
        // VIDEO takes the slope word.
        const QString english = QStringLiteral("Trigger %1 Source").arg(type);
        const QString chinese = QStringLiteral("触发系统 %1 信源选择")
                                    .arg(type == QLatin1String("EDGE")    ? QStringLiteral("边沿触发")
                                         : type == QLatin1String("PULSE") ? QStringLiteral("脉宽触发")
                                         : type == QLatin1String("VIDEO") ? QStringLiteral("视频触发")
                                                                          : QStringLiteral("斜率触发"));
        // Nothing had been sent before the source's reply: the setting could
        // not be read, and nothing is said of a command.
        QCOMPARE(f.fakeUi.messages().at(0).text,
                 serial ? message(Msg::MsgReadFailed) : refused(lang, lang ? english : chinese));
        QCOMPARE(f.fakeUi.messages().at(0).icon, MsgIcon::Exclamation);
        // Serial silence must drop the link, while the VISA empty line must leave it connected.
        QCOMPARE(app().link.LinkConnected != 0, !serial);
    }

    // The source answered, its channel's scale not (a time-out over the
    // serial link: the link is lost, the user told once). The level never
    // went out: the setting, its node and the file's flag stay as they were.
    void levelWithoutAScaleChangesNothing_data()
    {
        // Serial only, in English: the source is answered and the scale is not.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("simSetup");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("lines");
        // The expected log ends at the scale of the reported source: CH1 for edge and slope, CH2
        // for pulse.
        QTest::newRow("edge level") << QStringLiteral("TrigMethod=@WordEdge;EdgeSource=CH1;EdgeLevel=1.00div")
            << QStringList{":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE CHANNEL1"} << 7 << "EdgeLevel=1.00div"
            << "@ItemLevel" << "EDGE:LEVEL" << QStringList{"*IDN?", ":TRIGGER:EDGE:SOURCE?", ":CHANNEL1:SCALE?"};
        QTest::newRow("pulse level") << QStringLiteral("TrigMethod=@WordPulse;PulseSource=CH2;PulseLevel=-0.50div")
            << QStringList{":TRIGGER:MODE PULSE", ":TRIGGER:PULSE:SOURCE CHANNEL2"} << 8 << "PulseLevel=-0.50div"
            << "@ItemLevel" << "PULSE:LEVEL" << QStringList{"*IDN?", ":TRIGGER:PULSE:SOURCE?", ":CHANNEL2:SCALE?"};
        // The slope row lists only the first round of source and scale; the test appends the
        // second.
        QTest::newRow("slope level A")
            << QStringLiteral("TrigMethod=@WordSlope;SlopeSource=CH1;SlopeLevelA=0.40div;SlopeLevelB=-0.40div")
            << QStringList{":TRIGGER:MODE SLOPE", ":TRIGGER:SLOPE:SOURCE CHANNEL1"} << 9 << "SlopeLevelA=0.40div"
            << "@ItemLevelA" << "SLOPE:LEVELA"
            << QStringList{"*IDN?", ":TRIGGER:SLOPE:SOURCE?", ":CHANNEL1:SCALE?"};
    }
    // Sets up a level whose source is answered and whose scale is not, edits it, and expects one
    // read-failure message and a lost link.
    void levelWithoutAScaleChangesNothing()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, simSetup);
        QFETCH(int, item);
        QFETCH(QString, member);
        QFETCH(QString, label);
        QFETCH(QString, method);
        QFETCH(QStringList, lines);
        // A fixed language and a serial link: only the serial link can go silent through the
        // simulator's faults.
        EditorsFixture f(LanguageEnglish, LinkKind::Serial);
        QVERIFY(f.connected);
        for (const QString &l : simSetup)
            f.simSet(l.toLatin1());
        QVERIFY(setMembers(setup));
        f.rebuild();
        app().ctrl.CtrlFileModified = false;
        const QString value = member.mid(member.indexOf(u'=') + 1);
        const QString nodeSpec = QStringLiteral("6,%1|%2|%3").arg(item).arg(label, value);
        const QByteArray levelBefore = f.sim.setting(":TRIGGER:" + method.toLatin1());
        // Levels A and B ask the source and its scale twice: the second
        // scale is the one not answered.
        const bool slope = method.startsWith(QLatin1String("SLOPE"));
        bool closed = false;
        f.edit(6, item, [&](CtrlDialog &d) {
            const int index = d.Combo()->findText(QStringLiteral("2.00div"), Qt::MatchExactly);
            QVERIFY(index >= 0);
            d.Combo()->setCurrentIndex(index);
            Qm4100Sim::Faults faults;
            // Counting "*IDN?" as query 1. Outside slope, query 2 is the source and query 3, the
            // scale, goes unanswered. For slope, queries 2 and 3 are the first source and scale, 4
            // the second source, and 5, the second scale, goes unanswered.
            faults.silentFromQuery = slope ? 5 : 3; // "*IDN?" and the source are answered
            f.sim.setFaults(faults);
            QTest::mouseClick(d.cmdOK(), Qt::LeftButton);
            closed = !d.isVisible();
        });
        QVERIFY(closed);
        QStringList expected = lines;
        // For slope the expected log becomes IDN, source, scale, source, scale, matching the five
        // queries counted above.
        if (slope)
            expected << expected.at(1) << expected.at(2);
        QCOMPARE(f.simLines(), expected);
        QCOMPARE(f.sim.setting(":TRIGGER:" + method.toLatin1()), levelBefore);
        QVERIFY2(memberCheck(member).isEmpty(), qPrintable(memberCheck(member)));
        QVERIFY2(nodeCheck(nodeSpec).isEmpty(), qPrintable(nodeCheck(nodeSpec)));
        QVERIFY(!app().ctrl.CtrlFileModified);
        QCOMPARE(f.fakeUi.messages().size(), 1);
        // The read failure is the only message, and its text is the generic one with no setting
        // named.
        QCOMPARE(f.fakeUi.messages().at(0).text, message(Msg::MsgReadFailed));
        // A silent serial link ends disconnected.
        QVERIFY(!app().link.LinkConnected);
    }

    // A stored value that is no entry of the list selects nothing; OK then
    // has no value to send for a sensitivity (the choice itself) or a sweep
    // (no token for the empty word). The edit sends no command without its
    // argument and changes nothing: the setting, its node and the control
    // file's modified flag stay as they were, and no message is shown.
    void noValueToSendChangesNothing_data()
    {
        // Each row is a stored value that no list entry holds; OK is pressed with nothing
        // selected.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("simSetup");
        QTest::addColumn<QString>("node");   // "group,item"
        QTest::addColumn<QString>("member"); // as it stood: "Member=value"
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("lines"); // after "*IDN?"
        // No row sends anything, so every lines list is empty and the log holds only the
        // identification query.
        QTest::newRow("edge sensitivity") << "EdgeSensitivity=0.05div" << QStringList{} << "6,8"
                                          << "EdgeSensitivity=0.05div" << "@ItemSensitivity" << QStringList{};
        QTest::newRow("slope sensitivity") << "TrigMethod=@WordSlope;SlopeSensitivity=2.00div"
                                           << QStringList{":TRIGGER:MODE SLOPE"} << "6,11"
                                           << "SlopeSensitivity=2.00div" << "@ItemSensitivity" << QStringList{};
        // "Sweep" is not an entry of the sweep list, so the list opens with no selection.
        QTest::newRow("edge sweep") << "EdgeSweep=Sweep" << QStringList{} << "6,5" << "EdgeSweep=Sweep"
                                    << "@ItemMode" << QStringList{};
        // The list never offers EXT5, which the instrument may report.
        QTest::newRow("edge source EXT5") << "EdgeSource=EXT5" << QStringList{":TRIGGER:EDGE:SOURCE EXT5"} << "6,3"
                                          << "EdgeSource=EXT5" << "@ItemSource" << QStringList{};
        QTest::newRow("video source EXT5") << "TrigMethod=@WordVideo;VideoSource=EXT5"
                                           << QStringList{":TRIGGER:MODE VIDEO", ":TRIGGER:VIDEO:SOURCE EXT5"} << "6,3"
                                           << "VideoSource=EXT5" << "@ItemSource" << QStringList{};
        // The alternate rows use CH2 sensitivity at 20,20 and CH1 video line at 19,14. The values
        // 0.00div and 0 are not list entries.
        QTest::newRow("alternate CH2 sensitivity")
            << "TrigMethod=@WordAlternative;AltCH2EdgeSensitivity=0.00div"
            << QStringList{":TRIGGER:MODE ALTERNATION"} << "20,20" << "AltCH2EdgeSensitivity=0.00div"
            << "@ItemSensitivity" << QStringList{};
        QTest::newRow("alternate CH1 video line")
            << "TrigMethod=@WordAlternative;AltCH1Type=@WordVideo;AltCH1VideoLine=0"
            << QStringList{":TRIGGER:MODE ALTERNATION"} << "19,14" << "AltCH1VideoLine=0" << "@ItemLineNumber"
            << QStringList{};
    }
    // Opens each row's node with no entry selected, presses OK, and expects nothing sent, stored,
    // marked or shown.
    void noValueToSendChangesNothing()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, simSetup);
        QFETCH(QString, node);
        QFETCH(QString, member);
        QFETCH(QString, label);
        QFETCH(QStringList, lines);
        // Both languages run inside one test call, each with its own fixture.
        for (int lang : {LanguageEnglish, LanguageChinese}) {
            EditorsFixture f(lang);
            QVERIFY(f.connected);
            for (const QString &l : simSetup)
                f.simSet(l.toLatin1());
            QVERIFY(setMembers(setup));
            f.rebuild();
            // Cleared after setup so that the later check sees only what OK did.
            app().ctrl.CtrlFileModified = false;
            const QString value = member.mid(member.indexOf(u'=') + 1);
            // For example "6,8|@ItemSensitivity|0.05div".
            const QString nodeSpec = node + QStringLiteral("|%1|%2").arg(label, value);
            QVERIFY2(nodeCheck(nodeSpec).isEmpty(), qPrintable(nodeCheck(nodeSpec)));
            const QStringList id = node.split(u',');
            bool closed = false;
            f.edit(id.at(0).toInt(), id.at(1).toInt(), [&](CtrlDialog &d) {
                // "=" first checks that the list starts with no selection, then presses OK.
                act(d, QStringLiteral("="));
                closed = !d.isVisible();
            });
            QVERIFY(closed);
            // lines is empty in every row, so only "*IDN?" may appear.
            QCOMPARE(f.simLines(), QStringList{"*IDN?"} + lines);
            QVERIFY2(memberCheck(member).isEmpty(), qPrintable(memberCheck(member)));
            QVERIFY2(nodeCheck(nodeSpec).isEmpty(), qPrintable(nodeCheck(nodeSpec)));
            QVERIFY(!app().ctrl.CtrlFileModified);
            // No message either, unlike the refused and unconfirmed cases.
            QVERIFY(f.fakeUi.messages().isEmpty());
        }
    }

    // Every item of every method of the main trigger.
    void mainItems_data()
    {
        // Columns must be added before any row.
        columns();
        // The edge setup: CH1 source, a stored level and a 1.00us holdoff. edgeSim gives CH1 a
        // scale of 0.5 and an offset of 0.25 for the level rows below.
        const QString edge = QStringLiteral("TrigMethod=@WordEdge;EdgeSource=CH1;EdgeLevel=1.00div;Holdoff=1.00us");
        const QStringList edgeSim{":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE CHANNEL1", ":CHANNEL1:SCALE 0.5",
                                  ":CHANNEL1:OFFSET 0.25"};
        // Source: EDGE and PULSE rebuild the tree for the new source.
        row("edge source to CH2", edge, edgeSim, "6,3", "=CH2", {":TRIGGER:EDGE:SOURCE CHANNEL2"}, {},
            {"EdgeSource=CH2"}, {"6,3|@ItemSource|CH2", "6,7|@ItemLevel|1.00div"}, {":TRIGGER:EDGE:SOURCE=CH2"});
        // With logic source D3, the coupling, level and sensitivity nodes (6,6 to 6,8) must be
        // gone after the rebuild, while the holdoff stays at 6,9.
        row("edge source to a logic channel", edge, edgeSim, "6,3", "=D3", {":TRIGGER:EDGE:SOURCE DIGITAL3"}, {},
            {"EdgeSource=D3"}, {"6,3|@ItemSource|D3", "6,9|@ItemHoldoff|1.00us"}, {":TRIGGER:EDGE:SOURCE=D3"},
            {"6,6", "6,7", "6,8"});
        // Switching back to CH1 keeps the stored level TTL and holdoff 100ns, shown at 6,7 and 6,9
        // after the rebuild.
        row("edge source back to CH1", "TrigMethod=@WordEdge;EdgeSource=D3;EdgeLevel=TTL;Holdoff=100ns",
            {":TRIGGER:EDGE:SOURCE DIGITAL3"}, "6,3", "=CH1", {":TRIGGER:EDGE:SOURCE CHANNEL1"}, {},
            {"EdgeSource=CH1"}, {"6,3|@ItemSource|CH1", "6,7|@ItemLevel|TTL", "6,9|@ItemHoldoff|100ns"},
            {":TRIGGER:EDGE:SOURCE=CH1"});
        // The AC-line word goes out as the token ACLINE and is stored as the word itself.
        row("edge source to the AC line", edge, edgeSim, "6,3", "=@WordACLine", {":TRIGGER:EDGE:SOURCE ACLINE"}, {},
            {"EdgeSource=@WordACLine"}, {"6,3|@ItemSource|@WordACLine"}, {":TRIGGER:EDGE:SOURCE=ACLINE"});
        // The sweep and coupling words go out as tokens: @WordNormal as NORMAL, @WordHF as HF.
        row("edge sweep", edge, edgeSim, "6,5", "=@WordNormal", {":TRIGGER:EDGE:SWEEP NORMAL"}, {},
            {"EdgeSweep=@WordNormal"}, {"6,5|@ItemMode|@WordNormal"}, {":TRIGGER:EDGE:SWEEP=NORMAL"});
        row("edge coupling", edge, edgeSim, "6,6", "=@WordHF", {":TRIGGER:EDGE:COUPLING HF"}, {},
            {"EdgeCoupling=@WordHF"}, {"6,6|@ItemCoupling|@WordHF"}, {":TRIGGER:EDGE:COUPLING=HF"});
        // Level: level x scale - offset of the source the instrument reports.
        row("edge level on CH1", edge, edgeSim, "6,7", "=2.00div",
            {":TRIGGER:EDGE:SOURCE?", ":CHANNEL1:SCALE?", ":CHANNEL1:OFFSET?", ":TRIGGER:EDGE:LEVEL .75"}, {},
            {"EdgeLevel=2.00div"}, {"6,7|@ItemLevel|2.00div"}, {":TRIGGER:EDGE:LEVEL=7.500e-01"});
        // The added line changes the offset to −0.5, so 2.00 × 0.5 − (−0.5) = 1.5 and
        // ":TRIGGER:EDGE:LEVEL 1.5" goes out. Against edgeSim's own 0.25 offset, 2.00 × 0.5 − 0.25
        // = 0.75 goes out as ".75".
        row("edge level on CH1, other offset", edge, edgeSim + QStringList{":CHANNEL1:OFFSET -0.5"}, "6,7", "=2.00div",
            {":TRIGGER:EDGE:SOURCE?", ":CHANNEL1:SCALE?", ":CHANNEL1:OFFSET?", ":TRIGGER:EDGE:LEVEL 1.5"}, {},
            {"EdgeLevel=2.00div"}, {"6,7|@ItemLevel|2.00div"}, {":TRIGGER:EDGE:LEVEL=1.500e+00"});
        // EXT asks no scale or offset: 1.52div goes out as .304, which is 0.2 per division.
        row("edge level on EXT", "TrigMethod=@WordEdge;EdgeSource=EXT", {":TRIGGER:EDGE:SOURCE EXT"}, "6,7",
            "=1.52div", {":TRIGGER:EDGE:SOURCE?", ":TRIGGER:EDGE:LEVEL .304"}, {}, {"EdgeLevel=1.52div"},
            {"6,7|@ItemLevel|1.52div"}, {":TRIGGER:EDGE:LEVEL=3.040e-01"});
        // EXT5 asks no scale either: −2.00div goes out as −2, one per division.
        row("edge level on EXT5", "TrigMethod=@WordEdge;EdgeSource=EXT5", {":TRIGGER:EDGE:SOURCE EXT5"}, "6,7",
            "=-2.00div", {":TRIGGER:EDGE:SOURCE?", ":TRIGGER:EDGE:LEVEL -2"}, {}, {"EdgeLevel=-2.00div"},
            {"6,7|@ItemLevel|-2.00div"}, {":TRIGGER:EDGE:LEVEL=-2.000e+00"});
        // On the AC line the level goes out as 0 while the setting stores the 3.00div chosen. The
        // row checks no simulator setting.
        row("edge level on the AC line", "TrigMethod=@WordEdge;EdgeSource=@WordACLine", {":TRIGGER:EDGE:SOURCE ACLINE"},
            "6,7", "=3.00div", {":TRIGGER:EDGE:SOURCE?", ":TRIGGER:EDGE:LEVEL 0"}, {}, {"EdgeLevel=3.00div"},
            {"6,7|@ItemLevel|3.00div"}, {});
        // Sensitivity goes out as the entry text "0.30div", and the simulator stores it as
        // 3.000e-01.
        row("edge sensitivity", edge, edgeSim, "6,8", "=0.30div", {":TRIGGER:EDGE:SENSITIVITY 0.30div"}, {},
            {"EdgeSensitivity=0.30div"}, {"6,8|@ItemSensitivity|0.30div"}, {":TRIGGER:EDGE:SENSITIVITY=3.000e-01"});
        // A typed 0.0005 s goes out as "0.5MS". The gap from that command to its read-back is the
        // command pause plus 100 ms, and the value is stored and shown as 500us.
        row("edge holdoff", edge, edgeSim, "6,9", "#0.0005", {":TRIGGER:HOLDOFF 0.5MS", ":TRIGGER:HOLDOFF?"},
            {"1>2=" + ms(100)}, {"Holdoff=500us"}, {"6,9|@ItemHoldoff|500us"}, {":TRIGGER:HOLDOFF=5.000e-04"});
        // The falling word goes out as NEGATIVE.
        row("edge slope", edge, edgeSim, "6,4", "=@WordFalling", {":TRIGGER:EDGE:SLOPE NEGATIVE"}, {},
            {"EdgeSlope=@WordFalling"}, {"6,4|@ItemSlope|@WordFalling"}, {":TRIGGER:EDGE:SLOPE=NEGATIVE"});

        // The pulse setup: CH2 source, whose scale is 0.2 and offset 0.1 in pulseSim.
        const QString pulse = QStringLiteral("TrigMethod=@WordPulse;PulseSource=CH2;Holdoff=1.00us");
        const QStringList pulseSim{":TRIGGER:MODE PULSE", ":TRIGGER:PULSE:SOURCE CHANNEL2", ":CHANNEL2:SCALE 0.2",
                                   ":CHANNEL2:OFFSET 0.1"};
        // With D15 the coupling, level and sensitivity nodes (6,6, 6,8, 6,9) go, and the holdoff
        // keeps item 10.
        row("pulse source to a logic channel", pulse, pulseSim, "6,3", "=D15", {":TRIGGER:PULSE:SOURCE DIGITAL15"}, {},
            {"PulseSource=D15"}, {"6,3|@ItemSource|D15", "6,10|@ItemHoldoff|1.00us"}, {":TRIGGER:PULSE:SOURCE=D15"},
            {"6,6", "6,8", "6,9"});
        row("pulse source to EXT", pulse, pulseSim, "6,3", "=EXT", {":TRIGGER:PULSE:SOURCE EXT"}, {},
            {"PulseSource=EXT"}, {"6,3|@ItemSource|EXT"}, {":TRIGGER:PULSE:SOURCE=EXT"});
        row("pulse sweep", pulse, pulseSim, "6,7", "=@WordSingle", {":TRIGGER:PULSE:SWEEP SINGLE"}, {},
            {"PulseSweep=@WordSingle"}, {"6,7|@ItemMode|@WordSingle"}, {":TRIGGER:PULSE:SWEEP=SINGLE"});
        row("pulse coupling", pulse, pulseSim, "6,6", "=@WordLF", {":TRIGGER:PULSE:COUPLING LF"}, {},
            {"PulseCoupling=@WordLF"}, {"6,6|@ItemCoupling|@WordLF"}, {":TRIGGER:PULSE:COUPLING=LF"});
        // −1.00 × 0.2 − 0.1 = −0.3, sent as "-.3" with no leading zero.
        row("pulse level on CH2", pulse, pulseSim, "6,8", "=-1.00div",
            {":TRIGGER:PULSE:SOURCE?", ":CHANNEL2:SCALE?", ":CHANNEL2:OFFSET?", ":TRIGGER:PULSE:LEVEL -.3"}, {},
            {"PulseLevel=-1.00div"}, {"6,8|@ItemLevel|-1.00div"}, {":TRIGGER:PULSE:LEVEL=-3.000e-01"});
        row("pulse sensitivity", pulse, pulseSim, "6,9", "=1.00div", {":TRIGGER:PULSE:SENSITIVITY 1.00div"}, {},
            {"PulseSensitivity=1.00div"}, {"6,9|@ItemSensitivity|1.00div"}, {":TRIGGER:PULSE:SENSITIVITY=1.000e+00"});
        // 2e-6 s goes out as "0.002MS" and comes back as 2.00us.
        row("pulse holdoff", pulse, pulseSim, "6,10", "#2e-6", {":TRIGGER:HOLDOFF 0.002MS", ":TRIGGER:HOLDOFF?"},
            {"1>2=" + ms(100)}, {"Holdoff=2.00us"}, {"6,10|@ItemHoldoff|2.00us"}, {":TRIGGER:HOLDOFF=2.000e-06"});
        // The command token "-GREATERTHAN" has no space, while the simulator stores "-GREATER
        // THAN".
        row("pulse mode", pulse, pulseSim, "6,4", "=@WordPulseNegGreater", {":TRIGGER:PULSE:MODE -GREATERTHAN"}, {},
            {"PulseMode=@WordPulseNegGreater"}, {"6,4|@ItemPulseMode|@WordPulseNegGreater"},
            {":TRIGGER:PULSE:MODE=-GREATER THAN"});
        // The width is read back at once, with no pause of its own.
        row("pulse width", pulse, pulseSim, "6,5", "#0.00002", {":TRIGGER:PULSE:WIDTH 0.02MS", ":TRIGGER:PULSE:WIDTH?"},
            {"1>2=" + ms(0)}, {"PulseWidth=20.0us"}, {"6,5|@ItemPulseWidth|20.0us"}, {":TRIGGER:PULSE:WIDTH=2.000e-05"});

        // The video setup is on EXT5 with NTSC. The trailing ';' leaves an empty last field in the
        // setup string.
        const QString video = QStringLiteral("TrigMethod=@WordVideo;VideoSource=EXT5;VideoStandard=NTSC;");
        const QStringList videoSim{":TRIGGER:MODE VIDEO", ":TRIGGER:VIDEO:SOURCE EXT5"};
        row("video source to EXT", video, videoSim, "6,3", "=EXT", {":TRIGGER:VIDEO:SOURCE EXT"}, {},
            {"VideoSource=EXT"}, {"6,3|@ItemSource|EXT"}, {":TRIGGER:VIDEO:SOURCE=EXT"});
        // EXT5 scales one per division here too: 0.52div goes out as .52.
        row("video level on EXT5", video, videoSim, "6,8", "=0.52div", {":TRIGGER:VIDEO:SOURCE?", ":TRIGGER:VIDEO:LEVEL .52"},
            {}, {"VideoLevel=0.52div"}, {"6,8|@ItemLevel|0.52div"}, {":TRIGGER:VIDEO:LEVEL=5.200e-01"});
        row("video sensitivity", video, videoSim, "6,9", "=0.10div", {":TRIGGER:VIDEO:SENSITIVITY 0.10div"}, {},
            {"VideoSensitivity=0.10div"}, {"6,9|@ItemSensitivity|0.10div"}, {});
        // A typed 1 second goes out as "1.0S" and is shown as 1.00s.
        row("video holdoff", video, videoSim, "6,10", "#1", {":TRIGGER:HOLDOFF 1.0S", ":TRIGGER:HOLDOFF?"},
            {"1>2=" + ms(100)}, {"Holdoff=1.00s"}, {"6,10|@ItemHoldoff|1.00s"}, {});
        row("video polarity", video, videoSim, "6,4", "=@WordNegative", {":TRIGGER:VIDEO:POLARITY NEGATIVE"}, {},
            {"VideoPolarity=@WordNegative"}, {"6,4|@ItemPolarity|@WordNegative"}, {":TRIGGER:VIDEO:POLARITY=NEGATIVE"});
        row("video sync", video, videoSim, "6,5", "=@WordOddField", {":TRIGGER:VIDEO:MODE ODDFIELD"}, {},
            {"VideoSync=@WordOddField"}, {"6,5|@ItemSync|@WordOddField"}, {":TRIGGER:VIDEO:MODE=ODD FIELD"});
        // A video line is sent as the number picked.
        row("video line", video, videoSim, "6,6", "=100", {":TRIGGER:VIDEO:LINE 100"}, {}, {"VideoLine=100"},
            {"6,6|@ItemLineNumber|100"}, {":TRIGGER:VIDEO:LINE=100"});
        // PAL/SECAM goes out as the token PALSECAM. The line is then read back after the command
        // pause plus 100 ms and shown as 1.
        row("video standard PAL/SECAM", video, videoSim, "6,7", "=PAL/SECAM",
            {":TRIGGER:VIDEO:STANDARD PALSECAM", ":TRIGGER:VIDEO:LINE?"}, {"1>2=" + ms(100)},
            {"VideoStandard=PAL/SECAM", "VideoLine=1"}, {"6,7|@ItemVideoStandard|PAL/SECAM", "6,6|@ItemLineNumber|1"},
            {":TRIGGER:VIDEO:STANDARD=PAL/SECAM"});
        row("video standard NTSC", "TrigMethod=@WordVideo;VideoSource=EXT5;VideoStandard=PAL/SECAM;VideoLine=600",
            {":TRIGGER:MODE VIDEO", ":TRIGGER:VIDEO:STANDARD PALSECAM", ":TRIGGER:VIDEO:LINE 600"}, "6,7", "=NTSC",
            {":TRIGGER:VIDEO:STANDARD NTSC", ":TRIGGER:VIDEO:LINE?"}, {"1>2=" + ms(100)},
            {"VideoStandard=NTSC", "VideoLine=525"}, {"6,7|@ItemVideoStandard|NTSC", "6,6|@ItemLineNumber|525"},
            {":TRIGGER:VIDEO:STANDARD=NTSC"});

        // The slope setup has the same CH1 scale and offset as the edge setup.
        const QString slope = QStringLiteral("TrigMethod=@WordSlope;SlopeSource=CH1;");
        const QStringList slopeSim{":TRIGGER:MODE SLOPE", ":TRIGGER:SLOPE:SOURCE CHANNEL1", ":CHANNEL1:SCALE 0.5",
                                   ":CHANNEL1:OFFSET 0.25"};
        row("slope source to CH2", slope, slopeSim, "6,3", "=CH2", {":TRIGGER:SLOPE:SOURCE CHANNEL2"}, {},
            {"SlopeSource=CH2"}, {"6,3|@ItemSource|CH2"}, {":TRIGGER:SLOPE:SOURCE=CH2"});
        // The sweep, sensitivity and holdoff rows here check no simulator setting.
        row("slope sweep", slope, slopeSim, "6,8", "=@WordAuto", {":TRIGGER:SLOPE:SWEEP AUTO"}, {},
            {"SlopeSweep=@WordAuto"}, {"6,8|@ItemMode|@WordAuto"}, {});
        row("slope coupling", slope, slopeSim, "6,7", "=@WordAC", {":TRIGGER:SLOPE:COUPLING AC"}, {},
            {"SlopeCoupling=@WordAC"}, {"6,7|@ItemCoupling|@WordAC"}, {":TRIGGER:SLOPE:COUPLING=AC"});
        row("slope sensitivity", slope, slopeSim, "6,11", "=0.30div", {":TRIGGER:SLOPE:SENSITIVITY 0.30div"}, {},
            {"SlopeSensitivity=0.30div"}, {"6,11|@ItemSensitivity|0.30div"}, {});
        row("slope holdoff", slope, slopeSim, "6,12", "#0.0005", {":TRIGGER:HOLDOFF 0.5MS", ":TRIGGER:HOLDOFF?"},
            {"1>2=" + ms(100)}, {"Holdoff=500us"}, {"6,12|@ItemHoldoff|500us"}, {});
        // The fall-equal word goes out as "-EQUAL".
        row("slope mode", slope, slopeSim, "6,4", "=@WordSlopeFallEqual", {":TRIGGER:SLOPE:MODE -EQUAL"}, {},
            {"SlopeMode=@WordSlopeFallEqual"}, {"6,4|@ItemSlopeMode|@WordSlopeFallEqual"}, {":TRIGGER:SLOPE:MODE=-EQUAL"});
        // 3e-9 s goes out as "0.003US". Its read-back follows after the command pause alone
        // (ms(0)), and the value shows as 3.00ns.
        row("slope time", slope, slopeSim, "6,5", "#3e-9", {":TRIGGER:SLOPE:TIME 0.003US", ":TRIGGER:SLOPE:TIME?"},
            {"1>2=" + ms(0)}, {"SlopeTime=3.00ns"}, {"6,5|@ItemSlopeTime|3.00ns"}, {});
        // LevelA and LevelB ask the source's scale once more before the level.
        row("slope level A on CH1", slope, slopeSim, "6,9", "=2.00div",
            {":TRIGGER:SLOPE:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:SLOPE:SOURCE?", ":CHANNEL1:SCALE?",
             ":CHANNEL1:OFFSET?", ":TRIGGER:SLOPE:LEVELA .75"},
            {}, {"SlopeLevelA=2.00div"}, {"6,9|@ItemLevelA|2.00div"}, {":TRIGGER:SLOPE:LEVELA=7.500e-01"});
        // Level B on EXT asks the source twice and no scale, then sends 1.00div as .2, which is
        // 0.2 per division.
        row("slope level B on EXT", "TrigMethod=@WordSlope;SlopeSource=EXT", {":TRIGGER:MODE SLOPE", ":TRIGGER:SLOPE:SOURCE EXT"},
            "6,10", "=1.00div", {":TRIGGER:SLOPE:SOURCE?", ":TRIGGER:SLOPE:SOURCE?", ":TRIGGER:SLOPE:LEVELB .2"}, {},
            {"SlopeLevelB=1.00div"}, {"6,10|@ItemLevelB|1.00div"}, {":TRIGGER:SLOPE:LEVELB=2.000e-01"});

        // The pattern sweep and holdoff nodes are items 22 and 23 of group 6.
        const QString pattern = QStringLiteral("TrigMethod=@WordPattern;");
        row("pattern sweep", pattern, {":TRIGGER:MODE PATTERN"}, "6,22", "=@WordSingle", {":TRIGGER:PATTERN:SWEEP SINGLE"},
            {}, {"PatSweep=@WordSingle"}, {"6,22|@ItemMode|@WordSingle"}, {":TRIGGER:PATTERN:SWEEP=SINGLE"});
        row("pattern holdoff", pattern, {":TRIGGER:MODE PATTERN"}, "6,23", "#0.0005",
            {":TRIGGER:HOLDOFF 0.5MS", ":TRIGGER:HOLDOFF?"}, {"1>2=" + ms(100)}, {"Holdoff=500us"},
            {"6,23|@ItemHoldoff|500us"}, {});

        // In the duration setup, item 22 is the qualifier, 23 the time, 24 the sweep and 25 the
        // holdoff.
        const QString duration = QStringLiteral("TrigMethod=@WordDuration;");
        row("duration sweep", duration, {":TRIGGER:MODE DURATION"}, "6,24", "=@WordNormal",
            {":TRIGGER:DURATION:SWEEP NORMAL"}, {}, {"DurSweep=@WordNormal"}, {"6,24|@ItemMode|@WordNormal"}, {});
        row("duration holdoff", duration, {":TRIGGER:MODE DURATION"}, "6,25", "#0.0005",
            {":TRIGGER:HOLDOFF 0.5MS", ":TRIGGER:HOLDOFF?"}, {"1>2=" + ms(100)}, {"Holdoff=500us"},
            {"6,25|@ItemHoldoff|500us"}, {});
        row("duration qualifier", duration, {":TRIGGER:MODE DURATION"}, "6,22", "=@WordGreaterThan",
            {":TRIGGER:DURATION:QUALIFIER GREATERTHAN"}, {}, {"DurQualifier=@WordGreaterThan"},
            {"6,22|@ItemQualifier|@WordGreaterThan"}, {":TRIGGER:DURATION:QUALIFIER=GREATER THAN"});
        // 5e-6 s goes out as "0.005MS" and is read back after the command pause plus 100 ms.
        row("duration time", duration, {":TRIGGER:MODE DURATION"}, "6,23", "#5e-6",
            {":TRIGGER:DURATION:TIME 0.005MS", ":TRIGGER:DURATION:TIME?"}, {"1>2=" + ms(100)}, {"DurTime=5.00us"},
            {"6,23|@ItemDurationTime|5.00us"}, {":TRIGGER:DURATION:TIME=5.000e-06"});
        // Typed times are limited to 1e20 seconds (in single precision) by sign.
        row("holdoff above the limit", edge, edgeSim, "6,9", "#1e25",
            {":TRIGGER:HOLDOFF 100000002004088000000.0S", ":TRIGGER:HOLDOFF?"}, {}, {}, {}, {});
        // −1e300 is held to the same magnitude of about 1e20 s, the float nearest it, and goes out
        // in nanoseconds. That explains the same digits with nine more places. These two rows
        // check only the lines, and runRow still checks that no setting holds inf or NaN.
        row("holdoff below the limit", edge, edgeSim, "6,9", "#-1e300",
            {":TRIGGER:HOLDOFF -100000002004088000000000000000.0NS", ":TRIGGER:HOLDOFF?"}, {}, {}, {}, {});
    }
    // Runs the checks of each mainItems_data row.
    void mainItems() { runRow(); }

    // Every item of both channels of the alternate trigger: the channel made
    // the alternation source, 100 ms (50 ms before a time), then the item.
    void alternateItems_data()
    {
        columns();
        // Builds every row for CH1 (group 19) and then for CH2 (group 20).
        for (int ch : {1, 2}) {
            const QString c = QString::number(ch);
            // The channel that is the alternation source before the edit.
            const QString other = ch == 1 ? QStringLiteral("2") : QStringLiteral("1");
            const QString g = ch == 1 ? QStringLiteral("19") : QStringLiteral("20");
            // The select line opens every alternate row's expected lines.
            const QString select = ":TRIGGER:ALTERNATION:SOURCE CHANNEL" + c;
            const QString alt = QStringLiteral(":TRIGGER:ALTERNATION:");
            const QString n = QStringLiteral("CH") + c + u' ';
            // The other channel is the alternation source beforehand.
            const auto setup = [&](const char *type) {
                return QStringLiteral("TrigMethod=@WordAlternative;AltCH%1Type=@Word%2;AltCH%3Type=@WordEdge")
                    .arg(c, QLatin1String(type), other);
            };
            // Selects the channel and sets its type, scale 0.5 and offset 0.25, then selects the
            // other channel, so the edit must select its own channel again.
            const auto sim = [&](const char *type) {
                return QStringList{":TRIGGER:MODE ALTERNATION", select, alt + "TYPE " + QLatin1String(type),
                                   ":CHANNEL" + c + ":SCALE 0.5", ":CHANNEL" + c + ":OFFSET 0.25",
                                   ":TRIGGER:ALTERNATION:SOURCE CHANNEL" + other};
            };
            // Prefix of the channel's members, for example "AltCH1".
            const QString member = "AltCH" + c;
            // A choice: after the select, the command pause plus 100 ms before the item's line.
            const QStringList choiceGap{"1>2=" + ms(100)};
            // A typed time: the command pause plus 50 ms before the time, and again before its
            // read-back.
            const QStringList timeGaps{"1>2=" + ms(50), "2>3=" + ms(50)};

            row(n + "edge coupling", setup("Edge"), sim("EDGE"), g + ",16", "=@WordAC",
                {select, alt + "EDGE:COUPLING AC"}, choiceGap, {member + "EdgeCoupling=@WordAC"},
                {g + ",16|@ItemCoupling|@WordAC"}, {c + ":" + alt + "EDGE:COUPLING=AC"});
            // No source query, since the channel is known: 2.00 × 0.5 − 0.25 = .75.
            row(n + "edge level", setup("Edge"), sim("EDGE"), g + ",17", "=2.00div",
                {select, ":CHANNEL" + c + ":SCALE?", ":CHANNEL" + c + ":OFFSET?", alt + "EDGE:LEVEL .75"}, choiceGap,
                {member + "EdgeLevel=2.00div"}, {g + ",17|@ItemLevel|2.00div"}, {c + ":" + alt + "EDGE:LEVEL=7.500e-01"});
            row(n + "edge sensitivity", setup("Edge"), sim("EDGE"), g + ",20", "=0.30div",
                {select, alt + "EDGE:SENSITIVITY 0.30div"}, choiceGap, {member + "EdgeSensitivity=0.30div"},
                {g + ",20|@ItemSensitivity|0.30div"}, {c + ":" + alt + "EDGE:SENSITIVITY=3.000e-01"});
            row(n + "edge holdoff", setup("Edge"), sim("EDGE"), g + ",21", "#0.0005",
                {select, alt + "EDGE:HOLDOFF 0.5MS", alt + "EDGE:HOLDOFF?"}, timeGaps, {member + "EdgeHoldoff=500us"},
                {g + ",21|@ItemHoldoff|500us"}, {c + ":" + alt + "EDGE:HOLDOFF=5.000e-04"});
            row(n + "edge slope", setup("Edge"), sim("EDGE"), g + ",6", "=@WordFalling",
                {select, alt + "EDGE:SLOPE NEGATIVE"}, choiceGap, {member + "EdgeSlope=@WordFalling"},
                {g + ",6|@ItemSlope|@WordFalling"}, {c + ":" + alt + "EDGE:SLOPE=NEGATIVE"});

            row(n + "pulse coupling", setup("Pulse"), sim("PULSE"), g + ",16", "=@WordHF",
                {select, alt + "PULSE:COUPLING HF"}, choiceGap, {member + "PulseCoupling=@WordHF"},
                {g + ",16|@ItemCoupling|@WordHF"}, {c + ":" + alt + "PULSE:COUPLING=HF"});
            // −1.00 × 0.5 − 0.25 = −.75.
            row(n + "pulse level", setup("Pulse"), sim("PULSE"), g + ",17", "=-1.00div",
                {select, ":CHANNEL" + c + ":SCALE?", ":CHANNEL" + c + ":OFFSET?", alt + "PULSE:LEVEL -.75"}, choiceGap,
                {member + "PulseLevel=-1.00div"}, {g + ",17|@ItemLevel|-1.00div"}, {});
            row(n + "pulse sensitivity", setup("Pulse"), sim("PULSE"), g + ",20", "=0.50div",
                {select, alt + "PULSE:SENSITIVITY 0.50div"}, choiceGap, {member + "PulseSensitivity=0.50div"},
                {g + ",20|@ItemSensitivity|0.50div"}, {});
            row(n + "pulse holdoff", setup("Pulse"), sim("PULSE"), g + ",21", "#2e-6",
                {select, alt + "PULSE:HOLDOFF 0.002MS", alt + "PULSE:HOLDOFF?"}, timeGaps, {member + "PulseHoldoff=2.00us"},
                {g + ",21|@ItemHoldoff|2.00us"}, {});
            row(n + "pulse mode", setup("Pulse"), sim("PULSE"), g + ",7", "=@WordPulsePosEqual",
                {select, alt + "PULSE:MODE +EQUAL"}, choiceGap, {member + "PulseMode=@WordPulsePosEqual"},
                {g + ",7|@ItemPulseMode|@WordPulsePosEqual"}, {c + ":" + alt + "PULSE:MODE=+EQUAL"});
            row(n + "pulse width", setup("Pulse"), sim("PULSE"), g + ",8", "#0.00002",
                {select, alt + "PULSE:TIME 0.02MS", alt + "PULSE:TIME?"}, timeGaps, {member + "PulseWidth=20.0us"},
                {g + ",8|@ItemPulseWidth|20.0us"}, {c + ":" + alt + "PULSE:TIME=2.000e-05"});

            // 1.00 × 0.5 − 0.25 = .25.
            row(n + "video level", setup("Video"), sim("VIDEO"), g + ",17", "=1.00div",
                {select, ":CHANNEL" + c + ":SCALE?", ":CHANNEL" + c + ":OFFSET?", alt + "VIDEO:LEVEL .25"}, choiceGap,
                {member + "VideoLevel=1.00div"}, {g + ",17|@ItemLevel|1.00div"}, {});
            row(n + "video sensitivity", setup("Video"), sim("VIDEO"), g + ",20", "=0.30div",
                {select, alt + "VIDEO:SENSITIVITY 0.30div"}, choiceGap, {member + "VideoSensitivity=0.30div"},
                {g + ",20|@ItemSensitivity|0.30div"}, {});
            row(n + "video holdoff", setup("Video"), sim("VIDEO"), g + ",21", "#0.0005",
                {select, alt + "VIDEO:HOLDOFF 0.5MS", alt + "VIDEO:HOLDOFF?"}, timeGaps, {member + "VideoHoldoff=500us"},
                {g + ",21|@ItemHoldoff|500us"}, {});
            row(n + "video polarity", setup("Video"), sim("VIDEO"), g + ",12", "=@WordNegative",
                {select, alt + "VIDEO:POLARITY NEGATIVE"}, choiceGap, {member + "VideoPolarity=@WordNegative"},
                {g + ",12|@ItemPolarity|@WordNegative"}, {c + ":" + alt + "VIDEO:POLARITY=NEGATIVE"});
            row(n + "video sync", setup("Video"), sim("VIDEO"), g + ",13", "=@WordOddField",
                {select, alt + "VIDEO:MODE ODDFIELD"}, choiceGap, {member + "VideoSync=@WordOddField"},
                {g + ",13|@ItemSync|@WordOddField"}, {c + ":" + alt + "VIDEO:MODE=ODD FIELD"});
            row(n + "video line", setup("Video"), sim("VIDEO"), g + ",14", "=200",
                {select, alt + "VIDEO:LINE 200"}, choiceGap, {member + "VideoLine=200"},
                {g + ",14|@ItemLineNumber|200"}, {c + ":" + alt + "VIDEO:LINE=200"});
            // The standard waits 100 ms after the select and again before the line read-back, and
            // the line then shows 1.
            row(n + "video standard", setup("Video"), sim("VIDEO"), g + ",15", "=PAL/SECAM",
                {select, alt + "VIDEO:STANDARD PALSECAM", alt + "VIDEO:LINE?"}, {"1>2=" + ms(100), "2>3=" + ms(100)},
                {member + "VideoStandard=PAL/SECAM", member + "VideoLine=1"},
                {g + ",15|@ItemVideoStandard|PAL/SECAM", g + ",14|@ItemLineNumber|1"},
                {c + ":" + alt + "VIDEO:STANDARD=PAL/SECAM"});

            row(n + "slope coupling", setup("Slope"), sim("SLOPE"), g + ",16", "=@WordLF",
                {select, alt + "SLOPE:COUPLING LF"}, choiceGap, {member + "SlopeCoupling=@WordLF"},
                {g + ",16|@ItemCoupling|@WordLF"}, {});
            row(n + "slope sensitivity", setup("Slope"), sim("SLOPE"), g + ",20", "=0.20div",
                {select, alt + "SLOPE:SENSITIVITY 0.20div"}, choiceGap, {member + "SlopeSensitivity=0.20div"},
                {g + ",20|@ItemSensitivity|0.20div"}, {});
            row(n + "slope holdoff", setup("Slope"), sim("SLOPE"), g + ",21", "#0.0005",
                {select, alt + "SLOPE:HOLDOFF 0.5MS", alt + "SLOPE:HOLDOFF?"}, timeGaps, {member + "SlopeHoldoff=500us"},
                {g + ",21|@ItemHoldoff|500us"}, {});
            row(n + "slope mode", setup("Slope"), sim("SLOPE"), g + ",9", "=@WordSlopeRiseGreater",
                {select, alt + "SLOPE:MODE +GREATERTHAN"}, choiceGap, {member + "SlopeMode=@WordSlopeRiseGreater"},
                {g + ",9|@ItemSlopeMode|@WordSlopeRiseGreater"}, {});
            row(n + "slope time", setup("Slope"), sim("SLOPE"), g + ",10", "#3e-9",
                {select, alt + "SLOPE:TIME 0.003US", alt + "SLOPE:TIME?"}, timeGaps, {member + "SlopeTime=3.00ns"},
                {g + ",10|@ItemSlopeTime|3.00ns"}, {c + ":" + alt + "SLOPE:TIME=3.000e-09"});
            row(n + "slope level A", setup("Slope"), sim("SLOPE"), g + ",18", "=2.00div",
                {select, ":CHANNEL" + c + ":SCALE?", ":CHANNEL" + c + ":OFFSET?", alt + "SLOPE:LEVELA .75"}, choiceGap,
                {member + "SlopeLevelA=2.00div"}, {g + ",18|@ItemLevelA|2.00div"}, {});
            // 4.00 × 0.5 − 0.25 = 1.75, stored in the simulator as 1.750e+00.
            row(n + "slope level B", setup("Slope"), sim("SLOPE"), g + ",19", "=4.00div",
                {select, ":CHANNEL" + c + ":SCALE?", ":CHANNEL" + c + ":OFFSET?", alt + "SLOPE:LEVELB 1.75"}, choiceGap,
                {member + "SlopeLevelB=4.00div"}, {g + ",19|@ItemLevelB|4.00div"},
                {c + ":" + alt + "SLOPE:LEVELB=1.750e+00"});
        }
    }
    // Runs the checks of each alternateItems_data row.
    void alternateItems() { runRow(); }

    // A method change reads the new method's settings back, rebuilds the
    // tree and reads the LA display 100 ms later.
    void method_data()
    {
        columns();
        // The starting point is EDGE, Y-T and LA display off. The simulator's LA display is ON, so
        // the final LA read-back turns the setting to On.
        const QString from = QStringLiteral("TrigMethod=@WordEdge;TimebaseFormat=Y-T;LADisplay=@WordOff;");
        const QStringList sim{":LA:DISPLAY ON"};
        // The method node and the LA display node expected after a change to PULSE.
        const QStringList la{"6,2|@ItemMethod|@WordPulse", "4,9|@ItemDisplay|@WordOn"};
        // On EXT the pulse level 0.5 is read back as 2.50div (0.5 / 0.2 per division). Mode to
        // source takes the command pause alone, and holdoff to the LA query takes a plain 100 ms.
        // The source and sensitivity nodes 6,19 and 6,22 must be gone.
        row("to PULSE on EXT", from, sim + QStringList{":TRIGGER:PULSE:SOURCE EXT", ":TRIGGER:PULSE:LEVEL 0.5",
                                                         ":TRIGGER:PULSE:WIDTH 2e-5"},
            "6,2", "=@WordPulse",
            {":TRIGGER:MODE PULSE", ":TRIGGER:PULSE:SOURCE?", ":TRIGGER:PULSE:MODE?", ":TRIGGER:PULSE:WIDTH?",
             ":TRIGGER:PULSE:SWEEP?", ":TRIGGER:PULSE:COUPLING?", ":TRIGGER:PULSE:LEVEL?", ":TRIGGER:PULSE:SENSITIVITY?",
             ":TRIGGER:HOLDOFF?", ":LA:DISPLAY?"},
            {"1>2=" + ms(0), "9>10=100"},
            {"TrigMethod=@WordPulse", "PulseSource=EXT", "PulseMode=@WordPulsePosLess", "PulseWidth=20.0us",
             "PulseSweep=@WordAuto", "PulseCoupling=@WordDC", "PulseLevel=2.50div", "PulseSensitivity=0.10div",
             "Holdoff=100ns", "LADisplay=@WordOn"},
            la + QStringList{"6,3|@ItemSource|EXT", "6,5|@ItemPulseWidth|20.0us", "6,8|@ItemLevel|2.50div"},
            {":TRIGGER:MODE=PULSE"}, {"6,19", "6,22"});
        row("to EDGE on the AC line", "TrigMethod=@WordPulse;EdgeLevel=1.24div;LADisplay=@WordOff",
            sim + QStringList{":TRIGGER:EDGE:SOURCE ACLINE"}, "6,2", "=@WordEdge",
            {":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE?", ":TRIGGER:EDGE:SLOPE?", ":TRIGGER:EDGE:SWEEP?",
             ":TRIGGER:EDGE:COUPLING?", ":TRIGGER:EDGE:SENSITIVITY?", ":TRIGGER:HOLDOFF?", ":LA:DISPLAY?"},
            {"7>8=100"},
            {"TrigMethod=@WordEdge", "EdgeSource=@WordACLine", "EdgeLevel=1.24div", "EdgeSlope=@WordRising",
             "EdgeSweep=@WordAuto", "EdgeCoupling=@WordDC", "EdgeSensitivity=0.10div", "Holdoff=100ns"},
            {"6,2|@ItemMethod|@WordEdge", "6,3|@ItemSource|@WordACLine", "6,7|@ItemLevel|1.24div"}, {});
        // A logic source asks ":LA:THRESHOLD?" where a channel would ask its scale and level.
        // EdgeLevel takes CMOS and the nodes 6,6 to 6,8 go.
        row("to EDGE on a logic channel", "TrigMethod=@WordPulse;EdgeLevel=1.24div",
            sim + QStringList{":TRIGGER:EDGE:SOURCE DIGITAL3", ":LA:THRESHOLD CMOS"}, "6,2", "=@WordEdge",
            {":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE?", ":TRIGGER:EDGE:SLOPE?", ":TRIGGER:EDGE:SWEEP?",
             ":TRIGGER:EDGE:COUPLING?", ":LA:THRESHOLD?", ":TRIGGER:EDGE:SENSITIVITY?", ":TRIGGER:HOLDOFF?",
             ":LA:DISPLAY?"},
            {}, {"EdgeSource=D3", "EdgeLevel=CMOS"}, {"6,3|@ItemSource|D3"}, {}, {"6,6", "6,7", "6,8"});
        // CH1's scale is asked, and the level 0.75 comes back as 1.50div (0.75 / 0.5) with no
        // offset query. The Roll format stays.
        row("to EDGE on CH1", "TrigMethod=@WordPulse;TimebaseFormat=Roll",
            sim + QStringList{":TRIGGER:EDGE:SOURCE CHANNEL1", ":CHANNEL1:SCALE 0.5", ":TRIGGER:EDGE:LEVEL 0.75"},
            "6,2", "=@WordEdge",
            {":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:EDGE:SLOPE?",
             ":TRIGGER:EDGE:SWEEP?", ":TRIGGER:EDGE:COUPLING?", ":TRIGGER:EDGE:LEVEL?", ":TRIGGER:EDGE:SENSITIVITY?",
             ":TRIGGER:HOLDOFF?", ":LA:DISPLAY?"},
            {}, {"EdgeSource=CH1", "EdgeLevel=1.50div", "TimebaseFormat=Roll"}, {"6,7|@ItemLevel|1.50div"}, {});
        // On EXT5 no scale is asked: the level 0.5 shows as 0.50div.
        row("to VIDEO on EXT5", from,
            sim + QStringList{":TRIGGER:VIDEO:SOURCE EXT5", ":TRIGGER:VIDEO:LEVEL 0.5", ":TRIGGER:VIDEO:LINE 10"}, "6,2",
            "=@WordVideo",
            {":TRIGGER:MODE VIDEO", ":TRIGGER:VIDEO:SOURCE?", ":TRIGGER:VIDEO:POLARITY?", ":TRIGGER:VIDEO:MODE?",
             ":TRIGGER:VIDEO:LINE?", ":TRIGGER:VIDEO:STANDARD?", ":TRIGGER:VIDEO:LEVEL?", ":TRIGGER:VIDEO:SENSITIVITY?",
             ":TRIGGER:HOLDOFF?", ":LA:DISPLAY?"},
            {}, {"VideoSource=EXT5", "VideoPolarity=@WordPositive", "VideoSync=@WordLine", "VideoLine=10",
                 "VideoStandard=NTSC", "VideoLevel=0.50div", "VideoSensitivity=0.10div"},
            {"6,6|@ItemLineNumber|10", "6,8|@ItemLevel|0.50div"}, {});
        // The CH2 scale of 0.2 turns level A's 0.1 into 0.50div.
        row("to SLOPE on CH2", from,
            sim + QStringList{":TRIGGER:SLOPE:SOURCE CHANNEL2", ":CHANNEL2:SCALE 0.2", ":TRIGGER:SLOPE:LEVELA 0.1"},
            "6,2", "=@WordSlope",
            {":TRIGGER:MODE SLOPE", ":TRIGGER:SLOPE:SOURCE?", ":CHANNEL2:SCALE?", ":TRIGGER:SLOPE:COUPLING?",
             ":TRIGGER:SLOPE:SWEEP?", ":TRIGGER:SLOPE:MODE?", ":TRIGGER:SLOPE:TIME?", ":TRIGGER:SLOPE:LEVELA?",
             ":TRIGGER:SLOPE:LEVELB?", ":TRIGGER:SLOPE:SENSITIVITY?", ":TRIGGER:HOLDOFF?", ":LA:DISPLAY?"},
            {}, {"SlopeSource=CH2", "SlopeMode=@WordSlopeRiseLess", "SlopeTime=1.00us", "SlopeLevelA=0.50div",
                 "SlopeLevelB=1.00div"},
            {"6,9|@ItemLevelA|0.50div", "6,10|@ItemLevelB|1.00div"}, {});
        // The pattern code is read back first, then its sweep and the holdoff.
        row("to PATTERN", from, sim, "6,2", "=@WordPattern",
            {":TRIGGER:MODE PATTERN", ":TRIGGER:PATTERN:PATTERN?", ":TRIGGER:PATTERN:SWEEP?", ":TRIGGER:HOLDOFF?",
             ":LA:DISPLAY?"},
            {}, {"PatSweep=@WordAuto", "Holdoff=100ns"}, {"6,22|@ItemMode|@WordAuto", "6,23|@ItemHoldoff|100ns"}, {});
        // Duration reads the pattern, qualifier, time and sweep, then the holdoff.
        row("to DURATION", from, sim + QStringList{":TRIGGER:DURATION:TIME 5e-6"}, "6,2", "=@WordDuration",
            {":TRIGGER:MODE DURATION", ":TRIGGER:DURATION:PATTERN?", ":TRIGGER:DURATION:QUALIFIER?",
             ":TRIGGER:DURATION:TIME?", ":TRIGGER:DURATION:SWEEP?", ":TRIGGER:HOLDOFF?", ":LA:DISPLAY?"},
            {}, {"DurQualifier=@WordLessThan", "DurTime=5.00us", "DurSweep=@WordAuto"},
            {"6,23|@ItemDurationTime|5.00us"}, {});
        // CH1 then CH2 read back, each after its scale and source select.
        const QString alt = QStringLiteral(":TRIGGER:ALTERNATION:");
        // Each channel's scale is asked before its select: CH1's level 0.25 / 0.5 = 0.50div, and
        // CH2's levels 0.1 / 0.2 = 0.50div and 0.3 / 0.2 = 1.50div. The format moves from Roll to
        // Y-T in both the settings and the simulator, and the source and holdoff nodes 6,3 and 6,9
        // go.
        row("to ALTERNATIVE", "TrigMethod=@WordEdge;TimebaseFormat=Roll;AltCH1Type=@WordEdge;AltCH2Type=@WordSlope",
            sim + QStringList{":CHANNEL1:SCALE 0.5", ":CHANNEL2:SCALE 0.2", alt + "SOURCE CHANNEL1",
                              alt + "EDGE:LEVEL 0.25", alt + "SOURCE CHANNEL2", alt + "TYPE SLOPE",
                              alt + "SLOPE:LEVELA 0.1", alt + "SLOPE:LEVELB 0.3"},
            "6,2", "=@WordAlternative",
            {":TRIGGER:MODE ALTERNATION", ":CHANNEL1:SCALE?", alt + "SOURCE CHANNEL1", alt + "EDGE:SLOPE?",
             alt + "EDGE:COUPLING?", alt + "EDGE:LEVEL?", alt + "EDGE:HOLDOFF?", alt + "EDGE:SENSITIVITY?",
             ":CHANNEL2:SCALE?", alt + "SOURCE CHANNEL2", alt + "SLOPE:COUPLING?", alt + "SLOPE:MODE?",
             alt + "SLOPE:TIME?", alt + "SLOPE:LEVELA?", alt + "SLOPE:LEVELB?", alt + "SLOPE:SENSITIVITY?",
             alt + "SLOPE:HOLDOFF?", ":LA:DISPLAY?"},
            {"3>4=" + ms(0), "17>18=100"},
            {"TrigMethod=@WordAlternative", "TimebaseFormat=Y-T", "AltCH1EdgeLevel=0.50div", "AltCH1EdgeHoldoff=100ns",
             "AltCH2SlopeLevelA=0.50div", "AltCH2SlopeLevelB=1.50div", "AltCH2SlopeTime=1.00us"},
            {"6,2|@ItemMethod|@WordAlternative", "19,17|@ItemLevel|0.50div", "20,18|@ItemLevelA|0.50div",
             "20,19|@ItemLevelB|1.50div"},
            {":TRIGGER:MODE=ALTERNATION", ":TIMEBASE:FORMAT=Y-T"}, {"6,3", "6,9"});
        // A current method that is no entry: the empty choice sends the
        // fallback token and reads back only the holdoff.
        row("the empty choice", "TrigMethod=Foo;Holdoff=1.00us", sim, "6,2", "=",
            {":TRIGGER:MODE DURATION", ":TRIGGER:HOLDOFF?", ":LA:DISPLAY?"}, {}, {"TrigMethod=", "Holdoff=100ns"},
            {"6,2|@ItemMethod|"}, {":TRIGGER:MODE=DURATION"});
    }
    // Runs the checks of each method_data row.
    void method() { runRow(); }

    // A method's read-back whose reply is not valid (a scale no Volt/Div
    // holds, an empty or foreign source, a word none of the setting's, a
    // marked code) ends the edit there: nothing more is asked or sent, the
    // settings and the tree keep what they showed before the edit (the
    // method too), the control file is not marked, and one message names the
    // setting whose reply it was; the link stays.
    void invalidReadBackEndsTheMethodEdit_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("simSetup");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("replies"); // "query=reply"
        QTest::addColumn<QStringList>("lines");   // after "*IDN?"
        QTest::addColumn<QString>("setting");
        // This local row shadows the member row() and adds the expected setting name in the row's
        // language, by the same nonzero-lang rule.
        const auto row = [](const QString &name, const QString &setup, const QStringList &simSetup,
                            const QString &input, const QStringList &replies, const QStringList &lines,
                            const char *english, const char *chinese) {
            for (int lang : {LanguageEnglish, LanguageChinese})
                QTest::newRow(qPrintable(name + (lang ? QStringLiteral(" (English)") : QStringLiteral(" (Chinese)"))))
                    << lang << setup << simSetup << input << replies << lines
                    << QString::fromUtf8(lang ? english : chinese);
        };
        const QString edgeCh1 = QStringLiteral("TrigMethod=@WordPulse;EdgeSource=CH2;EdgeLevel=1.24div;Holdoff=7.00us");
        // Each of the eight CH1 scale replies ends the edit right after the scale query. They
        // range from zero and negative values to suffixed, marked or trailing-junk text.
        for (const char *scale : {"0", "abc", "", ">1.000e+00", "1e3x", "500mV", "5.000e-01xyz", "-5.000e-01"})
            row(QStringLiteral("EDGE with a CH1 scale of \"%1\"").arg(QLatin1String(scale)), edgeCh1,
                {":TRIGGER:EDGE:SOURCE CHANNEL1"}, "=@WordEdge", {QStringLiteral(":CHANNEL1:SCALE?=") + QLatin1String(scale)},
                {":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE?", ":CHANNEL1:SCALE?"}, "CH1 Volt/Div", "CH1 档位");
        // The empty source reply ends the edit after the source query, before any scale is asked.
        row("EDGE with an empty source line", edgeCh1, {}, "=@WordEdge", {":TRIGGER:EDGE:SOURCE?="},
            {":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE?"}, "Trigger EDGE Source", "触发系统 边沿触发 信源选择");
        row("PULSE with an empty source line", "TrigMethod=@WordEdge;PulseSource=CH2;PulseLevel=-0.40div",
            {":TRIGGER:PULSE:SOURCE DIGITAL2"}, "=@WordPulse", {":TRIGGER:PULSE:SOURCE?="},
            {":TRIGGER:MODE PULSE", ":TRIGGER:PULSE:SOURCE?"}, "Trigger PULSE Source", "触发系统 脉宽触发 信源选择");
        // The slope is asked before the coupling, so "#~POSITIVE" ends the edit and the replaced
        // coupling reply "HFR" is never asked.
        row("EDGE slope of a foreign form", edgeCh1, {":TRIGGER:EDGE:SOURCE CHANNEL1"}, "=@WordEdge",
            {":TRIGGER:EDGE:COUPLING?=HFR", ":TRIGGER:EDGE:SLOPE?=#~POSITIVE"},
            {":TRIGGER:MODE EDGE", ":TRIGGER:EDGE:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:EDGE:SLOPE?"},
            "Trigger EDGE Slope", "触发系统 边沿触发 边沿类型");
        // The instrument reports D3, which is no VIDEO source.
        row("VIDEO with a logic source", "TrigMethod=@WordEdge;VideoSource=EXT;VideoLine=7",
            {":TRIGGER:VIDEO:SOURCE CHANNEL2"}, "=@WordVideo", {":TRIGGER:VIDEO:SOURCE?=D3"},
            {":TRIGGER:MODE VIDEO", ":TRIGGER:VIDEO:SOURCE?"}, "Trigger VIDEO Source", "触发系统 视频触发 信源选择");
        // A pattern reply that begins with '>' ends the edit at the pattern query.
        row("PATTERN with a marked code", "TrigMethod=@WordEdge;PatCode[9]=L;PatCode[10]=X", {}, "=@WordPattern",
            {":TRIGGER:PATTERN:PATTERN?=>128,192,Chan6,Positive"},
            {":TRIGGER:MODE PATTERN", ":TRIGGER:PATTERN:PATTERN?"}, "Trigger PATTERN Code", "触发系统 码型触发 码型");
        row("ALTERNATIVE with a CH1 scale of 0", "TrigMethod=@WordEdge;AltCH1Type=@WordEdge;AltCH2Type=@WordEdge;"
            "AltCH1EdgeLevel=2.24div", {}, "=@WordAlternative", {":CHANNEL1:SCALE?=0"},
            {":TRIGGER:MODE ALTERNATION", ":CHANNEL1:SCALE?"}, "CH1 Volt/Div", "CH1 档位");
        // The CH1 edge level reply "12abc" ends the edit after the select, slope and coupling have
        // gone out.
        row("ALTERNATIVE with a CH2 level of junk", "TrigMethod=@WordEdge;AltCH1Type=@WordEdge;AltCH2Type=@WordEdge",
            {}, "=@WordAlternative", {":TRIGGER:ALTERNATION:EDGE:LEVEL?=12abc"},
            {":TRIGGER:MODE ALTERNATION", ":CHANNEL1:SCALE?", ":TRIGGER:ALTERNATION:SOURCE CHANNEL1",
             ":TRIGGER:ALTERNATION:EDGE:SLOPE?", ":TRIGGER:ALTERNATION:EDGE:COUPLING?", ":TRIGGER:ALTERNATION:EDGE:LEVEL?"},
            "Trigger CH1 EDGE Level", "触发系统 CH1 边沿触发 触发电平");
    }
    // Changes the method with the row's replies in place, and expects the edit to stop at the
    // rejected reply with one message naming that setting.
    void invalidReadBackEndsTheMethodEdit()
    {
        QFETCH(int, lang);
        QFETCH(QString, setup);
        QFETCH(QStringList, simSetup);
        QFETCH(QString, input);
        QFETCH(QStringList, replies);
        QFETCH(QStringList, lines);
        QFETCH(QString, setting);
        EditorsFixture f(lang);
        QVERIFY(f.connected);
        ReplacedReplies replaced;
        // Uses the same "query=reply" parsing as runRow.
        for (const QString &r : replies) {
            const qsizetype eq = r.indexOf(u'=');
            replaced.replies.insert(r.left(eq), r.mid(eq + 1));
        }
        for (const QString &l : simSetup)
            f.simSet(l.toLatin1());
        QVERIFY(setMembers(setup));
        f.rebuild();
        // A full copy of the settings, compared whole after the edit.
        const CtrlSettings before = app().Settings;
        // The method node's text before the edit, which the edit must not change.
        const QString methodNode = CtrlNodeText(6, 2);
        // Cleared after setup so that only the edit could set it.
        app().ctrl.CtrlFileModified = false;
        bool closed = false;
        f.edit(6, 2, [&](CtrlDialog &d) {
            act(d, input);
            closed = !d.isVisible();
        });
        QVERIFY(closed);
        QCOMPARE(f.simLines(), QStringList{"*IDN?"} + lines);
        QVERIFY(app().Settings == before);
        QCOMPARE(CtrlNodeText(6, 2), methodNode);
        QVERIFY(!app().ctrl.CtrlFileModified);
        // Exactly one message, from the first rejected reply.
        QCOMPARE(f.fakeUi.messages().size(), 1);
        // The method had gone out before the read-back: the message says so.
        QCOMPARE(f.fakeUi.messages().at(0).text, unconfirmed(lang, setting));
        // A bad reply keeps the link, unlike the silent serial link in the level tests.
        QVERIFY(app().link.LinkConnected);
    }

    // Under the X-Y format the method cannot change: the dialog closes after
    // the identification query and nothing is sent, stored or marked.
    void methodUnderXY()
    {
        // Each language gets its own fixture. This test does not check the connection.
        for (int lang : {LanguageEnglish, LanguageChinese}) {
            EditorsFixture f(lang);
            QVERIFY(setMembers(QStringLiteral("TrigMethod=@WordEdge;TimebaseFormat=X-Y")));
            f.rebuild();
            const CtrlSettings before = app().Settings;
            bool closed = false;
            f.edit(6, 2, [&](CtrlDialog &d) {
                act(d, QStringLiteral("=@WordPulse"));
                closed = !d.isVisible();
            });
            QVERIFY(closed);
            // Nothing after the identification query: the method line is not sent.
            QCOMPARE(f.simLines(), QStringList{"*IDN?"});
            QVERIFY(app().Settings == before);
            QVERIFY(!app().ctrl.CtrlFileModified);
            // The method node still shows EDGE.
            QVERIFY2(nodeCheck("6,2|@ItemMethod|@WordEdge").isEmpty(), qPrintable(nodeCheck("6,2|@ItemMethod|@WordEdge")));
        }
    }

    // The rebuilds of the method, the EDGE source and a channel's type keep
    // the open branches and select the node edited.
    void rebuildKeepsOpenBranches_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("input");
        // The rows cover the method, the EDGE and PULSE sources, and a CH2 type under the
        // alternate method.
        QTest::newRow("method") << "TrigMethod=@WordEdge" << "6,2" << "=@WordSlope";
        QTest::newRow("method to ALTERNATIVE") << "TrigMethod=@WordEdge" << "6,2" << "=@WordAlternative";
        QTest::newRow("edge source") << "TrigMethod=@WordEdge;EdgeSource=CH1" << "6,3" << "=D7";
        QTest::newRow("pulse source") << "TrigMethod=@WordPulse;PulseSource=D7" << "6,3" << "=CH2";
        QTest::newRow("CH2 type") << "TrigMethod=@WordAlternative;AltCH2Type=@WordEdge" << "20,5" << "=@WordVideo";
    }
    void rebuildKeepsOpenBranches()
    {
        QFETCH(QString, setup);
        QFETCH(QString, node);
        QFETCH(QString, input);
        for (int lang : {LanguageEnglish, LanguageChinese}) {
            EditorsFixture f(lang);
            // Y-T is forced because under X-Y the method edit sends nothing (see methodUnderXY).
            QVERIFY(setMembers(setup + QStringLiteral(";TimebaseFormat=Y-T")));
            f.rebuild();
            SetCtrlNodeExpanded(2, 0, true);  // CH1
            SetCtrlNodeExpanded(5, 0, false); // Time Base
            const QStringList id = node.split(u',');
            const int g = id.at(0).toInt(), i = id.at(1).toInt();
            // This test does not check whether the dialog closed.
            f.edit(g, i, [&](CtrlDialog &d) { act(d, input); });
            // CH1 stays open, the Trigger group is open and Time Base stays closed after the
            // edit's rebuild.
            QVERIFY(CtrlNodeExpanded(2, 0));
            QVERIFY(CtrlNodeExpanded(6, 0));
            QVERIFY(!CtrlNodeExpanded(5, 0));
            // The edited node exists after the rebuild and is the current item.
            QVERIFY(f.tree()->node(g, i));
            QCOMPARE(f.tree()->currentItem(), f.tree()->node(g, i));
        }
    }

    // A channel's type: the type stored and shown, the channel's settings of
    // the new type read back, the type sent to that channel, the sub-group
    // rebuilt with the new type's items.
    void alternateType_data()
    {
        columns();
        const QString alt = QStringLiteral(":TRIGGER:ALTERNATION:");
        // Both channels start on EDGE.
        const QString setup = QStringLiteral("TrigMethod=@WordAlternative;AltCH1Type=@WordEdge;AltCH2Type=@WordEdge");
        // The CH1 scale is asked, then the select, then the PULSE read-back, with the type line
        // sent last. The level 0.5 / 0.5 = 1.00div, 3e-5 s shows as 30.0us, CH2's type is
        // unchanged, and CH1's edge-only node 19,6 goes.
        row("CH1 to PULSE", setup,
            {":TRIGGER:MODE ALTERNATION", alt + "SOURCE CHANNEL1", alt + "PULSE:LEVEL 0.5", alt + "PULSE:TIME 3e-5",
             ":CHANNEL1:SCALE 0.5", alt + "SOURCE CHANNEL2"},
            "19,5", "=@WordPulse",
            {":CHANNEL1:SCALE?", alt + "SOURCE CHANNEL1", alt + "PULSE:MODE?", alt + "PULSE:TIME?",
             alt + "PULSE:COUPLING?", alt + "PULSE:LEVEL?", alt + "PULSE:HOLDOFF?", alt + "PULSE:SENSITIVITY?",
             alt + "TYPE PULSE"},
            {"2>3=" + ms(0)},
            {"AltCH1Type=@WordPulse", "AltCH1PulseLevel=1.00div", "AltCH1PulseWidth=30.0us",
             "AltCH1PulseMode=@WordPulsePosLess", "AltCH2Type=@WordEdge"},
            {"19,5|@ItemTrigType|@WordPulse", "19,17|@ItemLevel|1.00div", "19,8|@ItemPulseWidth|30.0us",
             "20,5|@ItemTrigType|@WordEdge"},
            {"1:" + alt + "TYPE=PULSE", "2:" + alt + "TYPE=EDGE"}, {"19,6"});
        row("CH2 to VIDEO", setup,
            {":TRIGGER:MODE ALTERNATION", alt + "SOURCE CHANNEL2", alt + "VIDEO:LINE 20", ":CHANNEL2:SCALE 0.2",
             alt + "SOURCE CHANNEL1"},
            "20,5", "=@WordVideo",
            {":CHANNEL2:SCALE?", alt + "SOURCE CHANNEL2", alt + "VIDEO:POLARITY?", alt + "VIDEO:MODE?",
             alt + "VIDEO:LINE?", alt + "VIDEO:STANDARD?", alt + "VIDEO:LEVEL?", alt + "VIDEO:SENSITIVITY?",
             alt + "VIDEO:HOLDOFF?", alt + "TYPE VIDEO"},
            {},
            {"AltCH2Type=@WordVideo", "AltCH2VideoLine=20", "AltCH2VideoStandard=NTSC", "AltCH2VideoLevel=0.00div",
             "AltCH2VideoHoldoff=100ns"},
            {"20,5|@ItemTrigType|@WordVideo", "20,14|@ItemLineNumber|20"},
            {"2:" + alt + "TYPE=VIDEO", "1:" + alt + "TYPE=EDGE"}, {"20,6", "20,16"});
        // With no PULSE or SLOPE values in the simulator, only the type is checked after the
        // read-back.
        row("CH2 to SLOPE", setup, {":TRIGGER:MODE ALTERNATION", alt + "SOURCE CHANNEL1"}, "20,5", "=@WordSlope",
            {":CHANNEL2:SCALE?", alt + "SOURCE CHANNEL2", alt + "SLOPE:COUPLING?", alt + "SLOPE:MODE?",
             alt + "SLOPE:TIME?", alt + "SLOPE:LEVELA?", alt + "SLOPE:LEVELB?", alt + "SLOPE:SENSITIVITY?",
             alt + "SLOPE:HOLDOFF?", alt + "TYPE SLOPE"},
            {}, {"AltCH2Type=@WordSlope"}, {"20,5|@ItemTrigType|@WordSlope"}, {"2:" + alt + "TYPE=SLOPE"});
        // The EDGE read-back ends with the type line, and the slope-only node 19,9 goes.
        row("CH1 to EDGE", "TrigMethod=@WordAlternative;AltCH1Type=@WordSlope;AltCH2Type=@WordEdge",
            {":TRIGGER:MODE ALTERNATION", alt + "SOURCE CHANNEL1", alt + "TYPE SLOPE", alt + "SOURCE CHANNEL2"},
            "19,5", "=@WordEdge",
            {":CHANNEL1:SCALE?", alt + "SOURCE CHANNEL1", alt + "EDGE:SLOPE?", alt + "EDGE:COUPLING?",
             alt + "EDGE:LEVEL?", alt + "EDGE:HOLDOFF?", alt + "EDGE:SENSITIVITY?", alt + "TYPE EDGE"},
            {}, {"AltCH1Type=@WordEdge"}, {"19,5|@ItemTrigType|@WordEdge"}, {"1:" + alt + "TYPE=EDGE"}, {"19,9"});
    }
    void alternateType() { runRow(); }

    // No answer to the channel's scale over the serial link: that ends the
    // apply (the link is lost, the user told once). Nothing more goes out, the
    // type neither, so the tree keeps showing the type the instrument has and
    // nothing is marked modified.
    void alternateTypeWithoutScaleReply_data()
    {
        // Each language and each channel: four rows.
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("ch");
        for (int lang : {LanguageEnglish, LanguageChinese})
            for (int ch : {1, 2})
                QTest::newRow(qPrintable(QStringLiteral("CH%1%2").arg(ch).arg(lang ? " (English)" : " (Chinese)")))
                    << lang << ch;
    }
    // With a serial link that goes silent after the identification query, edits a channel's type
    // and expects only the unanswered scale query and a lost link.
    void alternateTypeWithoutScaleReply()
    {
        QFETCH(int, lang);
        QFETCH(int, ch);
        // 3 − ch gives 2 for CH1 and 1 for CH2.
        const int other = 3 - ch;
        const QByteArray alt(":TRIGGER:ALTERNATION:");
        EditorsFixture f(lang, LinkKind::Serial);
        QVERIFY(f.connected);
        f.simSet(":TRIGGER:MODE ALTERNATION");
        // The other channel is left as the alternation source.
        f.simSet(alt + "SOURCE CHANNEL" + QByteArray::number(other));
        QVERIFY(setMembers(QStringLiteral("TrigMethod=@WordAlternative;AltCH1Type=@WordEdge;AltCH2Type=@WordEdge;"
                                          "AltCH%1PulseMode=@WordPulseNegEqual")
                               .arg(ch)));
        f.rebuild();
        Qm4100Sim::Faults faults;
        faults.silentFromQuery = 2; // "*IDN?" is answered, the scale query is not
        f.sim.setFaults(faults);
        // Group 19 is CH1 and group 20 is CH2; item 5 is the channel's type.
        const int g = ch == 1 ? 19 : 20;
        f.edit(g, 5, [&](CtrlDialog &d) { act(d, QStringLiteral("=@WordPulse")); });
        const QString n = QString::number(ch);
        // Only the unanswered scale query follows the identification query; neither the select nor
        // the type goes out.
        QCOMPARE(f.simLines(), (QStringList{"*IDN?", ":CHANNEL" + n + ":SCALE?"}));
        // Both channels' type stays EDGE in the simulator.
        QCOMPARE(f.sim.altSetting(ch, alt + "TYPE"), QByteArray("EDGE"));
        QCOMPARE(f.sim.altSetting(other, alt + "TYPE"), QByteArray("EDGE"));
        QVERIFY(!app().link.LinkConnected);
        QCOMPARE(f.fakeUi.messages().size(), 1);
        // The type node must still show EDGE.
        const QString type = QStringLiteral("%1,5|@ItemTrigType|@WordEdge").arg(g);
        QVERIFY2(nodeCheck(type).isEmpty(), qPrintable(nodeCheck(type)));
        QVERIFY2(memberCheck(QStringLiteral("AltCH%1Type=@WordEdge").arg(ch)).isEmpty(),
                 qPrintable(memberCheck(QStringLiteral("AltCH%1Type=@WordEdge").arg(ch))));
        QVERIFY(!app().ctrl.CtrlFileModified);
    }

    // A typed time that is no number: MsgNumberOnly, the dialog stays open
    // with the text, nothing more is sent (an alternate item has already
    // selected its channel) and nothing is stored or marked.
    void timeNotANumber_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("node");
        QTest::addColumn<QStringList>("lines");
        const QString alt = QStringLiteral("TrigMethod=@WordAlternative;AltCH1Type=@WordPulse;AltCH2Type=@WordSlope");
        // The main-group rows expect no line; the alternate rows expect only their channel's
        // select.
        QTest::newRow("holdoff") << "TrigMethod=@WordEdge" << "6,9" << QStringList{};
        QTest::newRow("duration time") << "TrigMethod=@WordDuration" << "6,23" << QStringList{};
        QTest::newRow("CH1 pulse width") << alt << "19,8" << QStringList{":TRIGGER:ALTERNATION:SOURCE CHANNEL1"};
        QTest::newRow("CH2 holdoff") << alt << "20,21" << QStringList{":TRIGGER:ALTERNATION:SOURCE CHANNEL2"};
    }
    // Types "12abc" into a time node and expects the dialog to stay open with the text, one
    // MsgNumberOnly message and nothing stored or marked.
    void timeNotANumber()
    {
        QFETCH(QString, setup);
        QFETCH(QString, node);
        QFETCH(QStringList, lines);
        // A fresh fixture per language.
        for (int lang : {LanguageEnglish, LanguageChinese}) {
            EditorsFixture f(lang);
            QVERIFY(setMembers(setup));
            f.rebuild();
            const CtrlSettings before = app().Settings;
            const QStringList id = node.split(u',');
            bool open = false;
            QString text;
            f.edit(id.at(0).toInt(), id.at(1).toInt(), [&](CtrlDialog &d) {
                // The typed text is not a number, so the apply rejects it while the dialog is
                // still open.
                act(d, QStringLiteral("#12abc"));
                // Read inside the callback, while the dialog still exists.
                open = d.isVisible();
                text = d.inputTxt()->text();
            });
            QVERIFY(open);
            // The rejected text stays in the field as typed.
            QCOMPARE(text, QStringLiteral("12abc"));
            // For an alternate node the select has already gone out before the time is checked.
            QCOMPARE(f.simLines(), QStringList{"*IDN?"} + lines);
            QCOMPARE(f.fakeUi.messages().size(), 1);
            QCOMPARE(f.fakeUi.messages().at(0).text, message(Msg::MsgNumberOnly));
            QCOMPARE(f.fakeUi.messages().at(0).icon, MsgIcon::Exclamation);
            // The whole settings structure must equal its state before the edit.
            QVERIFY(app().Settings == before);
            QVERIFY(!app().ctrl.CtrlFileModified);
        }
    }
};

QTEST_MAIN(TestTrigger)
#include "tst_trigger.moc"
