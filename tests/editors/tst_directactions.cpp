// The controller tree's direct actions, double-clicked in the pane offscreen
// and run against the simulator: the exact lines and pauses, the settings
// read back and the nodes rewritten, in both languages.
#include "editorsfixture.h"
#include "edittable.h"

#include "editors/directactions.h"
#include "panel/frmv_key.h"
#include "workspace/mousecontrol.h"
#include "transfer/frmprgress.h"
#include "transfer/uploaddownload.h"
#include "texts/messagetable.h"

#include <QApplication>
#include <QtTest>


// Each test builds an EditorsFixture in a chosen language and link kind, seeds the simulator and
// the settings, rebuilds the tree and double-clicks a node named by group and item. It then checks
// the lines the simulator logged, the gaps between them, the settings, the node texts and the
// messages shown.
class TestDirectActions : public QObject {
    Q_OBJECT

    void addTrig50(const char *name, const QString &setup, const QStringList &simLines, double ch1Dc, double ch2Dc,
                   const QStringList &lines, const QStringList &members, const QStringList &nodes)
    {
        // Adds two rows for each case, one per language, each tagged with the case name and a
        // language suffix. The other columns pass through unchanged, in the order trig50_data
        // declares them.
        for (int lang : {LanguageEnglish, LanguageChinese})
            QTest::newRow(qPrintable(QString::fromLatin1(name) + (lang ? QStringLiteral(" (English)")
                                                                       : QStringLiteral(" (Chinese)"))))
                << lang << setup << simLines << ch1Dc << ch2Dc << lines << members << nodes;
    }

    // Changes only the DC level of one simulated channel. The current signal is read, its dcVolts
    // replaced and the signal written back, so its other fields stay as the fixture left them.
    static void dcSignal(Qm4100Sim &sim, int ch, double dc)
    {
        Qm4100Sim::Signal s = sim.signal(ch);
        s.dcVolts = dc;
        sim.setSignal(ch, s);
    }

private slots:
    // Each row names a node by group and item, and gives the single line its double-click must
    // send.
    void forceTriggerAndDisplayClear_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("line");
        QTest::newRow("Force Trigger") << 1 << 5 << ":FORCETRIG";
        QTest::newRow("Display Clear") << 8 << 4 << ":DISPLAY:CLEAR";
    }
    void forceTriggerAndDisplayClear()
    {
        QFETCH(int, group);
        QFETCH(int, item);
        QFETCH(QString, line);
        // The rows carry no language column, so both languages run inside one test, each with a
        // fresh fixture.
        for (int lang : {LanguageEnglish, LanguageChinese}) {
            EditorsFixture f(lang);
            // A full copy, so the equality check below covers every setting and not just those
            // these actions could touch.
            const CtrlSettings before = app().Settings;
            const QString text = CtrlNodeText(group, item);
            f.doubleClick(group, item);
            QVERIFY(f.dialogsShown.isEmpty());
            QCOMPARE(f.simLines(), QStringList{line});
            // The command's own pause, nothing more.
            QCOMPARE(f.clock.nowMs() - f.sim.log().at(0).atMs, qint64(VisaCommandPauseMs));
            QVERIFY(app().Settings == before);
            QCOMPARE(CtrlNodeText(group, item), text);
            // Neither action leaves a pending setting key or a selected path, and neither marks
            // the file modified.
            QCOMPARE(app().ctrl.CtrlSettingKey, QStringLiteral(" "));
            QVERIFY(app().ctrl.CtrlSelectedPath.isEmpty());
            QVERIFY(!app().ctrl.CtrlFileModified);
        }
    }

    // Each row pairs the instrument's D15-D8 size with the word it must read back as and the
    // position D15 takes after the reset: 7 for big, 15 for small.
    void laReset_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QByteArray>("highSize");
        QTest::addColumn<QString>("highWord");
        QTest::addColumn<int>("d15");
        for (int lang : {LanguageEnglish, LanguageChinese}) {
            const char *l = lang ? " (English)" : " (Chinese)";
            QTest::newRow(qPrintable(QStringLiteral("big") + QLatin1String(l))) << lang << QByteArray("BIG") << "@WordBig" << 7;
            QTest::newRow(qPrintable(QStringLiteral("small") + QLatin1String(l)))
                << lang << QByteArray("SMALL") << "@WordSmall" << 15;
        }
    }
    void laReset()
    {
        QFETCH(int, lang);
        QFETCH(QByteArray, highSize);
        QFETCH(QString, highWord);
        QFETCH(int, d15);
        EditorsFixture f(lang);
        // The simulator holds the row's D15-D8 size and SMALL for D7-D0, while the settings are
        // seeded the other way round (high small, low big). Every size shown afterwards must
        // therefore come from the readback.
        f.simSet(":LA:GROUP2:SIZE " + highSize);
        f.simSet(":LA:GROUP1:SIZE SMALL");
        // Indices 16 down to 1 each get "9", a position the reset never produces, so any channel
        // left unwritten fails its check.
        for (int k = 0; k <= 15; ++k)
            app().Settings.LAChanPos[16 - k] = QStringLiteral("9");
        app().Settings.LASizeHi = resolved(QStringLiteral("@WordSmall"));
        app().Settings.LASizeLo = resolved(QStringLiteral("@WordBig"));
        f.rebuild();
        // Taken before the action, to prove below that the D7-D0 size node was rewritten.
        const QString sizeLoNode = CtrlNodeText(13, 3);

        f.doubleClick(4, 12);
        QVERIFY(f.dialogsShown.isEmpty());
        QCOMPARE(f.simLines(), (QStringList{":LA:POSITION:RESET", ":LA:GROUP2:SIZE?", ":LA:GROUP1:SIZE?"}));
        // The reset is followed by its command pause plus 100 ms before the first size query. The
        // second query follows the first with no gap.
        QCOMPARE(f.gap(0, 1), qint64(VisaCommandPauseMs + 100));
        QCOMPARE(f.gap(1, 2), qint64(0));
        const CtrlSettings &s = app().Settings;
        QCOMPARE(s.LASizeHi, resolved(highWord));
        QCOMPARE(s.LASizeLo, resolved(QStringLiteral("@WordSmall")));
        // LAChanPos holds channel n at index 16 - n, and its node is item 20 - n of group 10.
        // Example, small row: n = 12 gives 12 - 15 + 15 = 12 in LAChanPos[4] and node (10, 8) "D12
        // [12]". The big row gives 12 - 15 + 7 = 4.
        for (int n = 0; n <= 15; ++n) {
            // D7 .. D0 at 7 .. 0; D15 .. D8 at 7 .. 0 (big) or 15 .. 8 (small).
            const int pos = n <= 7 ? n : n - 15 + d15;
            QCOMPARE(s.LAChanPos[16 - n], QString::number(pos));
            QCOMPARE(CtrlNodeText(10, 20 - n), QStringLiteral("D%1 [%2]").arg(n).arg(pos));
        }
        // The size nodes show the sizes read back; nothing is marked modified.
        QCOMPARE(CtrlNodeText(13, 2), QStringLiteral("%1 [%2]").arg(word(Word::ItemD15D8), resolved(highWord)));
        QCOMPARE(CtrlNodeText(13, 3), QStringLiteral("%1 [%2]").arg(word(Word::ItemD7D0), word(Word::WordSmall)));
        QVERIFY(sizeLoNode != CtrlNodeText(13, 3));
        QVERIFY(!app().ctrl.CtrlFileModified);
        QVERIFY(app().ctrl.CtrlSelectedPath.isEmpty());
    }

    // A size reply that never comes keeps the stored size, ends the action
    // (nothing more is asked) and loses the link; the positions follow the
    // size kept.
    void laResetWithoutReplies()
    {
        // A serial link with a silent simulator, so the first size query times out.
        EditorsFixture f(LanguageEnglish, LinkKind::Serial);
        // The stored D15-D8 size is small and D15 sits at 3. The reset's position for a small
        // D15-D8 (D15 at 15) must replace the 3.
        app().Settings.LASizeHi = word(Word::WordSmall);
        app().Settings.LAChanPos[1] = QStringLiteral("3");
        f.rebuild();
        Qm4100Sim::Faults quiet;
        quiet.noReply = true;
        f.sim.setFaults(quiet);
        f.doubleClick(4, 12);
        QCOMPARE(f.simLines(), (QStringList{":LA:POSITION:RESET", ":LA:GROUP2:SIZE?"}));
        QCOMPARE(app().Settings.LASizeHi, word(Word::WordSmall));
        // LASizeLo is never assigned in this test. Its query never goes out, so it keeps the value
        // the fixture started with.
        QCOMPARE(app().Settings.LASizeLo, word(Word::WordBig));
        QCOMPARE(app().Settings.LAChanPos[1], QStringLiteral("15"));
        QCOMPARE(CtrlNodeText(10, 5), QStringLiteral("D15 [15]"));
        QVERIFY(!app().link.LinkConnected);
        // The lost link is reported through exactly one message.
        QCOMPARE(f.fakeUi.messages().size(), 1);
    }

    // A size read back that is not valid, once the reset has gone out, is
    // met as one that did not come: the size keeps its member, nothing more
    // is asked, the positions are the reset's for the size kept and every
    // node shows the settings; one message says that the reset went out and
    // names the size it could not confirm. The link stays.
    void laResetInvalidSize_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("d15");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("setting");
        // "both" is the full exchange. "first" stops after the D15-D8 query, whose reply is
        // refused.
        const QStringList both{":LA:POSITION:RESET", ":LA:GROUP2:SIZE?", ":LA:GROUP1:SIZE?"};
        const QStringList first{":LA:POSITION:RESET", ":LA:GROUP2:SIZE?"};
        struct Row {
            const char *tag, *query, *reply;
            int d15;
            QStringList lines;
            const char *english, *chinese;
        };
        // Each row holds: the tag, the query whose reply is replaced and the replacement text, the
        // resulting D15 position, the expected lines, and the setting name the message must carry
        // in each language.
        const Row rows[] = {
            {"D15-D8 empty", ":LA:GROUP2:SIZE?", "", 15, first, "LA Size D15-D8", "LA 波形大小 D15-D8"},
            {"D15-D8 junk", ":LA:GROUP2:SIZE?", "SMALLISH", 15, first, "LA Size D15-D8", "LA 波形大小 D15-D8"},
            {"D7-D0 junk", ":LA:GROUP1:SIZE?", "#~", 7, both, "LA Size D7-D0", "LA 波形大小 D7-D0"},
        };
        // Each row gives one English and one Chinese case. The setting column takes the name in
        // that case's language, decoded from UTF-8.
        for (const Row &r : rows)
            for (int lang : {LanguageEnglish, LanguageChinese})
                QTest::addRow("%s, %s", r.tag, lang ? "English" : "Chinese")
                    << lang << QByteArray(r.query) << QByteArray(r.reply) << r.d15 << r.lines
                    << QString::fromUtf8(lang ? r.english : r.chinese);
    }
    void laResetInvalidSize()
    {
        QFETCH(int, lang);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        QFETCH(int, d15);
        QFETCH(QStringList, lines);
        QFETCH(QString, setting);
        EditorsFixture f(lang);
        // The fixture must start connected, or the link-stays check at the end would prove
        // nothing.
        QVERIFY(f.connected);
        // The simulator reports BIG for both groups while both stored sizes are small, so only an
        // accepted reply can turn a stored size to big.
        f.simSet(":LA:GROUP2:SIZE BIG");
        f.simSet(":LA:GROUP1:SIZE BIG");
        CtrlSettings &s = app().Settings;
        for (int k = 1; k <= 16; ++k)
            s.LAChanPos[k] = QStringLiteral("9");
        s.LASizeHi = word(Word::WordSmall);
        s.LASizeLo = word(Word::WordSmall);
        f.rebuild();
        Qm4100Sim::Faults faults;
        // Only the named query gets the row's reply; every other query is answered as usual.
        faults.textReplyTo.insert(query, reply);
        f.sim.setFaults(faults);
        f.doubleClick(4, 12);
        QCOMPARE(f.simLines(), lines);
        // The D15-D8 size came (BIG) only where its reply was not the one
        // refused; D7-D0 is never confirmed here and keeps its member.
        const QString hi = d15 == 7 ? word(Word::WordBig) : word(Word::WordSmall);
        QCOMPARE(s.LASizeHi, hi);
        QCOMPARE(s.LASizeLo, word(Word::WordSmall));
        for (int n = 0; n <= 15; ++n) {
            const int pos = n <= 7 ? n : n - 15 + d15;
            QCOMPARE(s.LAChanPos[16 - n], QString::number(pos));
            QCOMPARE(CtrlNodeText(10, 20 - n), QStringLiteral("D%1 [%2]").arg(n).arg(pos));
        }
        QCOMPARE(CtrlNodeText(13, 2), QStringLiteral("%1 [%2]").arg(word(Word::ItemD15D8), hi));
        QCOMPARE(CtrlNodeText(13, 3), QStringLiteral("%1 [%2]").arg(word(Word::ItemD7D0), word(Word::WordSmall)));
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.messages().at(0).icon, MsgIcon::Exclamation);
        // unconfirmed builds the expected text from the language and the setting name, so this
        // check covers both the wording and the name.
        QCOMPARE(f.fakeUi.messages().at(0).text, unconfirmed(lang, setting));
        QVERIFY(app().link.LinkConnected);
        QVERIFY(!app().ctrl.CtrlFileModified);
    }

    // The reset that never went out (the cable pulled as it was written):
    // the instrument kept its positions, and so do the settings and the tree.
    void laResetWriteFails_data()
    {
        // The same write failure is injected on each link kind.
        QTest::addColumn<bool>("serial");
        QTest::newRow("visa") << false;
        QTest::newRow("serial") << true;
    }
    void laResetWriteFails()
    {
        QFETCH(bool, serial);
        EditorsFixture f(LanguageEnglish, serial ? LinkKind::Serial : LinkKind::Visa);
        QVERIFY(f.connected);
        // D15 and D0 get non-default positions, so any rewrite after the failed write would show
        // in both the settings and the nodes.
        app().Settings.LAChanPos[1] = QStringLiteral("3");
        app().Settings.LAChanPos[16] = QStringLiteral("9");
        f.rebuild();
        const CtrlSettings before = app().Settings;
        const QString d15 = CtrlNodeText(10, 5);
        const QString d0 = CtrlNodeText(10, 20);
        // On VISA the simulated resource's write status is forced to fail; on serial the fake port
        // fails its output instead.
        SimVisaBackend::Resource *res = f.backend->resource(QString::fromLatin1(SimUsb1));
        if (serial)
            f.serial->setFailOutput(true);
        else
            res->writeStatus = VI_ERROR_IO;
        f.doubleClick(4, 12);
        // The failure is lifted as soon as the double-click returns, so it covers that one action
        // only.
        if (serial)
            f.serial->setFailOutput(false);
        else
            res->writeStatus = VI_SUCCESS;
        // Nothing reached the simulator, the link is dropped, and a single message reports it.
        QVERIFY(f.simLines().isEmpty());
        QVERIFY(!app().link.LinkConnected);
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QVERIFY(app().Settings == before);
        QCOMPARE(CtrlNodeText(10, 5), d15);
        QCOMPARE(CtrlNodeText(10, 20), d0);
    }

    // Each case gives the members to set, the lines that put the simulator into the trigger state,
    // and DC levels for CH1 and CH2. It then gives the expected lines, the members as "name=value"
    // and the nodes as "group,item|label|value".
    void trig50_data()
    {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("simSetup");
        QTest::addColumn<double>("ch1Dc");
        QTest::addColumn<double>("ch2Dc");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("nodes");

        // CH1 is at DC coupling with 0.5 V/div. With 0.6 V DC on CH1, the expected 1.20div equals
        // 0.6 / 0.5.
        const QStringList ch1Half{":CHANNEL1:COUPLING DC", ":CHANNEL1:SCALE 0.5"};
        addTrig50("EDGE on CH1", "EdgeLevel=3.00div", ch1Half, 0.6, 0,
                  {":TRIG%50", ":TRIGGER:EDGE:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:EDGE:LEVEL?"},
                  {"EdgeSource=CH1", "EdgeLevel=1.20div"}, {"6,7|@ItemLevel|1.20div", "6,3|@ItemSource|CH1"});
        // An external source has no channel scale: no scale query goes out and the level reads
        // back as 0.00div.
        addTrig50("EDGE on EXT", "EdgeSource=EXT;EdgeLevel=3.00div", {":TRIGGER:EDGE:SOURCE EXT"}, 0, 0,
                  {":TRIG%50", ":TRIGGER:EDGE:SOURCE?", ":TRIGGER:EDGE:LEVEL?"},
                  {"EdgeSource=EXT", "EdgeLevel=0.00div"}, {"6,7|@ItemLevel|0.00div", "6,3|@ItemSource|EXT"});
        // The AC line source gets a level query, yet the level member keeps its 1.00div and the
        // source is stored as the AC line word.
        addTrig50("EDGE on the AC line", "EdgeSource=CH2;EdgeLevel=1.00div", {":TRIGGER:EDGE:SOURCE ACLINE"}, 0, 0,
                  {":TRIG%50", ":TRIGGER:EDGE:SOURCE?", ":TRIGGER:EDGE:LEVEL?"},
                  {"EdgeSource=@WordACLine", "EdgeLevel=1.00div"},
                  {"6,7|@ItemLevel|1.00div", "6,3|@ItemSource|@WordACLine"});
        // A logic source reads the LA threshold instead of a level. EdgeLevel takes the threshold
        // with its unit, "1.40V", and the test checks no level node.
        addTrig50("EDGE on a logic channel", "EdgeSource=D3;EdgeLevel=1.00div",
                  {":TRIGGER:EDGE:SOURCE DIGITAL3", ":LA:THRESHOLD 1.4V"}, 0, 0,
                  {":TRIG%50", ":TRIGGER:EDGE:SOURCE?", ":LA:THRESHOLD?"}, {"EdgeSource=D3", "EdgeLevel=1.40V"},
                  {"6,3|@ItemSource|D3"});
        // Method prefix shared by the pulse rows.
        const QString pulse = QStringLiteral("TrigMethod=@WordPulse;");
        // In the pulse layout the level node is item 8 of group 6, and item 7 shows the mode,
        // expected to hold the Auto word.
        addTrig50("PULSE on CH2", pulse + "PulseLevel=3.00div",
                  {":TRIGGER:MODE PULSE", ":TRIGGER:PULSE:SOURCE CHANNEL2", ":CHANNEL2:COUPLING DC"}, 0, 0.5,
                  {":TRIG%50", ":TRIGGER:PULSE:SOURCE?", ":CHANNEL2:SCALE?", ":TRIGGER:PULSE:LEVEL?"},
                  {"PulseSource=CH2", "PulseLevel=0.50div"},
                  {"6,8|@ItemLevel|0.50div", "6,3|@ItemSource|CH2", "6,7|@ItemMode|@WordAuto"});
        // With the AC line as pulse source the threshold is read and stored as the text "CMOS",
        // with no unit.
        addTrig50("PULSE on the AC line reads the threshold", pulse + "PulseLevel=3.00div",
                  {":TRIGGER:MODE PULSE", ":TRIGGER:PULSE:SOURCE ACLINE", ":LA:THRESHOLD CMOS"}, 0, 0,
                  {":TRIG%50", ":TRIGGER:PULSE:SOURCE?", ":LA:THRESHOLD?"}, {"PulseSource=ACLINE", "PulseLevel=CMOS"},
                  {"6,8|@ItemLevel|CMOS", "6,3|@ItemSource|ACLINE"});
        // The video level sits at item 8 of group 6, as in the pulse layout.
        addTrig50("VIDEO on EXT5", "TrigMethod=@WordVideo;VideoLevel=2.00div",
                  {":TRIGGER:MODE VIDEO", ":TRIGGER:VIDEO:SOURCE EXT5"}, 0, 0,
                  {":TRIG%50", ":TRIGGER:VIDEO:SOURCE?", ":TRIGGER:VIDEO:LEVEL?"},
                  {"VideoSource=EXT5", "VideoLevel=0.00div"}, {"6,8|@ItemLevel|0.00div", "6,3|@ItemSource|EXT5"});
        // Slope reads two levels, A then B, after a single scale query. They land at items 9 and
        // 10 of group 6.
        addTrig50("SLOPE on CH1", "TrigMethod=@WordSlope", QStringList{":TRIGGER:MODE SLOPE"} + ch1Half, 0.6, 0,
                  {":TRIG%50", ":TRIGGER:SLOPE:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:SLOPE:LEVELA?",
                   ":TRIGGER:SLOPE:LEVELB?"},
                  {"SlopeSource=CH1", "SlopeLevelA=1.00div", "SlopeLevelB=1.40div"},
                  {"6,9|@ItemLevelA|1.00div", "6,10|@ItemLevelB|1.40div", "6,3|@ItemSource|CH1"});
        const QString alt = QStringLiteral("TrigMethod=@WordAlternative;");
        // Alternation switches its source to CH1 and reads that channel's scale and level, then
        // does the same for CH2. The levels land at item 17 of groups 19 and 20; with CH2 at 0 V
        // DC its level reads 0.00div.
        addTrig50("ALTERNATIVE, both EDGE", alt + "AltCH2EdgeLevel=1.00div",
                  QStringList{":TRIGGER:MODE ALTERNATION"} + ch1Half, 0.6, 0,
                  {":TRIG%50", ":TRIGGER:ALTERNATION:SOURCE CHANNEL1", ":CHANNEL1:SCALE?",
                   ":TRIGGER:ALTERNATION:EDGE:LEVEL?", ":TRIGGER:ALTERNATION:SOURCE CHANNEL2", ":CHANNEL2:SCALE?",
                   ":TRIGGER:ALTERNATION:EDGE:LEVEL?"},
                  {"AltCH1EdgeLevel=1.20div", "AltCH2EdgeLevel=0.00div"},
                  {"19,17|@ItemLevel|1.20div", "20,17|@ItemLevel|0.00div"});
        // Each alternation channel keeps its own type. CH1's slope gives levels A and B at items
        // 18 and 19 of group 19; CH2's video level comes back at item 17 of group 20.
        addTrig50("ALTERNATIVE, SLOPE and VIDEO", alt + "AltCH1Type=@WordSlope;AltCH2Type=@WordVideo;AltCH2VideoLevel=3.00div",
                  QStringList{":TRIGGER:MODE ALTERNATION", ":TRIGGER:ALTERNATION:SOURCE CHANNEL1",
                              ":TRIGGER:ALTERNATION:TYPE SLOPE", ":TRIGGER:ALTERNATION:SOURCE CHANNEL2",
                              ":TRIGGER:ALTERNATION:TYPE VIDEO", ":TRIGGER:ALTERNATION:VIDEO:LEVEL 0.4"}
                      + ch1Half,
                  0.6, 0,
                  {":TRIG%50", ":TRIGGER:ALTERNATION:SOURCE CHANNEL1", ":CHANNEL1:SCALE?",
                   ":TRIGGER:ALTERNATION:SLOPE:LEVELA?", ":TRIGGER:ALTERNATION:SLOPE:LEVELB?",
                   ":TRIGGER:ALTERNATION:SOURCE CHANNEL2", ":CHANNEL2:SCALE?", ":TRIGGER:ALTERNATION:VIDEO:LEVEL?"},
                  {"AltCH1SlopeLevelA=1.20div", "AltCH1SlopeLevelB=1.20div", "AltCH2VideoLevel=0.00div"},
                  {"19,18|@ItemLevelA|1.20div", "19,19|@ItemLevelB|1.20div", "20,17|@ItemLevel|0.00div"});
        // Pattern and duration send only the 50% command and read nothing back, so no member or
        // node changes.
        addTrig50("PATTERN", "TrigMethod=@WordPattern", {":TRIGGER:MODE PATTERN"}, 0, 0, {":TRIG%50"}, {}, {});
        addTrig50("DURATION", "TrigMethod=@WordDuration", {":TRIGGER:MODE DURATION"}, 0, 0, {":TRIG%50"}, {}, {});
    }
    void trig50()
    {
        QFETCH(int, lang);
        QFETCH(QString, setup);
        QFETCH(QStringList, simSetup);
        QFETCH(double, ch1Dc);
        QFETCH(double, ch2Dc);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, members);
        QFETCH(QStringList, nodes);

        EditorsFixture f(lang);
        for (const QString &l : simSetup)
            f.simSet(l.toLatin1());
        // A refused count of zero proves the simulator accepted every setup line, so no case can
        // pass on a default state it never left.
        QCOMPARE(f.sim.refusedCount(), 0);
        dcSignal(f.sim, 1, ch1Dc);
        dcSignal(f.sim, 2, ch2Dc);
        // The members are applied before the rebuild so the tree shows them. A false return fails
        // the case at once.
        QVERIFY(setMembers(setup));
        f.rebuild();
        // Kept to show below that the action leaves the method node untouched.
        const QString methodNode = CtrlNodeText(6, 2);

        f.doubleClick(1, 4);
        QVERIFY(f.dialogsShown.isEmpty());
        QCOMPARE(f.simLines(), lines);
        // Each command takes its pause, the queries none.
        for (int i = 1; i < lines.size(); ++i)
            QCOMPARE(f.gap(i - 1, i), lines[i - 1].endsWith(u'?') ? qint64(0) : qint64(VisaCommandPauseMs));
        // memberCheck and nodeCheck return an empty string on a match and a description otherwise;
        // the description becomes the failure text.
        for (const QString &m : members)
            QVERIFY2(memberCheck(m).isEmpty(), qPrintable(memberCheck(m)));
        for (const QString &n : nodes)
            QVERIFY2(nodeCheck(n).isEmpty(), qPrintable(nodeCheck(n)));
        QCOMPARE(CtrlNodeText(6, 2), methodNode);
        // A logic source has no Level node, and none is made.
        if (setup.contains(QLatin1String("EdgeSource=D3")))
            QVERIFY(!HasCtrlNode(6, 7));
        QVERIFY(!app().ctrl.CtrlFileModified);
        QVERIFY(app().ctrl.CtrlSelectedPath.isEmpty());
    }

    // A scale that reads as zero, or none at all, gives no level: the member
    // and its node keep their text, nothing becomes "inf" or "nan".
    void trig50WithoutAUsableScale_data()
    {
        // Each row gives the members, the text returned for the CH1 scale query, and the members
        // and nodes that must keep their old text.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("scaleReply");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QStringList>("nodes");
        QTest::newRow("EDGE, zero") << "EdgeLevel=2.50div" << "0" << QStringList{"EdgeLevel=2.50div"}
                                    << QStringList{"6,7|@ItemLevel|2.50div"};
        QTest::newRow("EDGE, exponent zero") << "EdgeLevel=2.50div" << "0.000e+00" << QStringList{"EdgeLevel=2.50div"}
                                             << QStringList{"6,7|@ItemLevel|2.50div"};
        QTest::newRow("EDGE, unreadable") << "EdgeLevel=2.50div" << "garbage" << QStringList{"EdgeLevel=2.50div"}
                                          << QStringList{"6,7|@ItemLevel|2.50div"};
        QTest::newRow("SLOPE, zero") << "TrigMethod=@WordSlope;SlopeLevelA=1.00div;SlopeLevelB=2.00div" << "0"
                                     << QStringList{"SlopeLevelA=1.00div", "SlopeLevelB=2.00div"}
                                     << QStringList{"6,9|@ItemLevelA|1.00div", "6,10|@ItemLevelB|2.00div"};
        QTest::newRow("ALTERNATIVE, zero") << "TrigMethod=@WordAlternative;AltCH1EdgeLevel=-1.00div" << "0"
                                           << QStringList{"AltCH1EdgeLevel=-1.00div"}
                                           << QStringList{"19,17|@ItemLevel|-1.00div"};
    }
    void trig50WithoutAUsableScale()
    {
        QFETCH(QString, setup);
        QFETCH(QString, scaleReply);
        QFETCH(QStringList, members);
        QFETCH(QStringList, nodes);
        // The default language and link are used, since these rows check values and not messages.
        EditorsFixture f;
        // The simulator is put into the mode that matches the members' method, so the action
        // queries that mode's levels.
        if (setup.contains(QLatin1String("Slope")))
            f.simSet(":TRIGGER:MODE SLOPE");
        if (setup.contains(QLatin1String("Alternative")))
            f.simSet(":TRIGGER:MODE ALTERNATION");
        QVERIFY(setMembers(setup));
        f.rebuild();
        ReplacedReplies replaced;
        // The row's text is set as the reply to the CH1 scale query. A plain zero, zero in
        // exponent form and unreadable text are all cases with no usable scale.
        replaced.replies.insert(QStringLiteral(":CHANNEL1:SCALE?"), scaleReply);
        f.doubleClick(1, 4);
        // Exactly one scale query proves the action reached the step that uses the scale.
        QVERIFY(f.sim.count(":CHANNEL1:SCALE?") == 1);
        for (const QString &m : members)
            QVERIFY2(memberCheck(m).isEmpty(), qPrintable(memberCheck(m)));
        for (const QString &n : nodes)
            QVERIFY2(nodeCheck(n).isEmpty(), qPrintable(nodeCheck(n)));
        // Checked across all settings, so an "inf" or "nan" left anywhere by a division fails the
        // case.
        QVERIFY(!settingsHoldInfOrNan());
    }

    // A reply of Set Trig to 50% that is no answer to its query ends the
    // action there: every member and node keeps what it showed before (the
    // source too), and one message in the language in force names the
    // setting; the link stays.
    void trig50InvalidReplyKeepsTheTree_data()
    {
        // Each row names the query whose reply is replaced, the bad reply, and the setting name
        // the message must carry.
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("simSetup");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("setting");
        struct Row {
            const char *tag, *setup;
            QStringList sim;
            const char *query, *reply, *english, *chinese;
        };
        // The bad replies are an unknown source, a number with trailing text, a threshold without
        // a number, and an alternation level carrying a unit.
        const Row rows[] = {
            {"EDGE source XX", "EdgeSource=CH2;EdgeLevel=2.50div", {}, ":TRIGGER:EDGE:SOURCE?", "XX",
             "Trigger EDGE Source", "触发系统 边沿触发 信源选择"},
            {"EDGE scale with junk after it", "EdgeLevel=2.50div", {}, ":CHANNEL1:SCALE?", "5.000e-01xyz", "CH1 Volt/Div",
             "CH1 档位"},
            {"EDGE level 12abc", "EdgeLevel=2.50div", {}, ":TRIGGER:EDGE:LEVEL?", "12abc", "Trigger EDGE Level",
             "触发系统 边沿触发 触发电平"},
            {"PULSE threshold without a number", "TrigMethod=@WordPulse;PulseLevel=1.00div",
             {":TRIGGER:PULSE:SOURCE DIGITAL3"}, ":LA:THRESHOLD?", "User abc", "LA Threshold", "LA 门限类型"},
            {"ALTERNATIVE level 1.0V", "TrigMethod=@WordAlternative;AltCH2EdgeLevel=1.00div",
             {":TRIGGER:MODE ALTERNATION"}, ":TRIGGER:ALTERNATION:EDGE:LEVEL?", "1.0V", "Trigger CH1 EDGE Level",
             "触发系统 CH1 边沿触发 触发电平"},
        };
        for (const Row &r : rows) {
            for (int lang : {LanguageEnglish, LanguageChinese})
                QTest::addRow("%s, %s", r.tag, lang ? "English" : "Chinese")
                    << lang << QString::fromLatin1(r.setup) << r.sim << QByteArray(r.query) << QByteArray(r.reply)
                    << QString::fromUtf8(lang ? r.english : r.chinese);
        }
    }
    void trig50InvalidReplyKeepsTheTree()
    {
        QFETCH(int, lang);
        QFETCH(QString, setup);
        QFETCH(QStringList, simSetup);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, reply);
        QFETCH(QString, setting);
        EditorsFixture f(lang);
        for (const QString &l : simSetup)
            f.simSet(l.toLatin1());
        QVERIFY(setMembers(setup));
        f.rebuild();
        const CtrlSettings before = app().Settings;
        QStringList tree;
        // Takes the text of every node in iteration order, after the rebuild and before the
        // action, so a change to any node, not only the trigger ones, is caught.
        for (QTreeWidgetItemIterator it(f.tree()); *it; ++it)
            tree << (*it)->text(0);
        Qm4100Sim::Faults faults;
        faults.textReplyTo.insert(query, reply);
        f.sim.setFaults(faults);
        f.doubleClick(1, 4);
        QCOMPARE(f.simLines().last(), QString::fromLatin1(query)); // nothing after it
        QVERIFY(app().Settings == before);
        QStringList treeAfter;
        for (QTreeWidgetItemIterator it(f.tree()); *it; ++it)
            treeAfter << (*it)->text(0);
        QCOMPARE(treeAfter, tree);
        QCOMPARE(f.fakeUi.messages().size(), 1);
        // ":TRIG%50" had gone out: the message says so.
        QCOMPARE(f.fakeUi.messages().at(0).text, unconfirmed(lang, setting));
        QVERIFY(app().link.LinkConnected);
    }

    // Over the serial link: the same lines, each after its pacing and pause;
    // with the instrument silent every query times out and every member
    // keeps its text.
    void trig50OverSerial()
    {
        // A serial link, where each line is paced per character before its pause.
        EditorsFixture f(LanguageEnglish, LinkKind::Serial);
        f.simSet(":CHANNEL1:COUPLING DC");
        f.simSet(":CHANNEL1:SCALE 0.5");
        dcSignal(f.sim, 1, 0.6);
        f.doubleClick(1, 4);
        QCOMPARE(f.simLines(),
                 (QStringList{":TRIG%50", ":TRIGGER:EDGE:SOURCE?", ":CHANNEL1:SCALE?", ":TRIGGER:EDGE:LEVEL?"}));
        // ":TRIG%50" and its LF, 9 characters at 3.125 ms (28 ms), then 100 ms.
        QCOMPARE(f.gap(0, 1), qint64(28 + SerialCommandPauseMs));
        // CH1 at 0.5 V/div with 0.6 V DC gives 1.20div, the same as over VISA.
        QCOMPARE(app().Settings.EdgeLevel, QStringLiteral("1.20div"));

        // New stored values and a rebuild, so any write during the silent run would show in both
        // the member and the node.
        app().Settings.EdgeLevel = QStringLiteral("-2.00div");
        app().Settings.EdgeSource = QStringLiteral("CH1");
        f.rebuild();
        // The log is cleared so simLines shows only the second run.
        f.sim.clearLog();
        Qm4100Sim::Faults quiet;
        quiet.noReply = true;
        f.sim.setFaults(quiet);
        f.doubleClick(1, 4);
        // The source never answered: that ends the action (nothing more is
        // asked, the link is lost) and nothing is stored.
        QCOMPARE(f.simLines(), (QStringList{":TRIG%50", ":TRIGGER:EDGE:SOURCE?"}));
        QCOMPARE(app().Settings.EdgeSource, QStringLiteral("CH1"));
        QCOMPARE(app().Settings.EdgeLevel, QStringLiteral("-2.00div"));
        QCOMPARE(CtrlNodeText(6, 7), QStringLiteral("Level [-2.00div]"));
        QVERIFY(!app().link.LinkConnected);
        QCOMPARE(f.fakeUi.messages().size(), 1);
    }

    void autoSet()
    {
        for (int lang : {LanguageEnglish, LanguageChinese}) {
            EditorsFixture f(lang);
            // The hook opens the transfer dialog with the caption it is given.
            // InstallSettingsTransfer is called before the action, as the download after :AUTO
            // goes through that dialog.
            app().ctrl.hooks.showTransfer = [](const QString &caption) { ShowTransferDialog(caption); };
            InstallSettingsTransfer();
            // A value that differs from the 500mV the simulator ends with, so reading 500mV later
            // proves the record was refreshed.
            app().Settings.CH1VoltDiv = QStringLiteral("5.00V");
            f.rebuild();
            // The pointer while the instrument sets itself up.
            int pointerMidway = -1;
            // A timer on the fake clock fires 2000 ms into the action, inside the wait of at least
            // 4000 ms, and records the pointer at that moment.
            auto probe = f.clock.makeTimer();
            probe->setSingleShot(true);
            probe->onTimeout = [&] { pointerMidway = MouseControl::Cursor(); };
            probe->start(2000);

            f.doubleClick(1, 3);
            // Flushes deferred deletions so that objects released with deleteLater during the
            // action are gone before the checks.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QStringList lines = f.simLines();
            // More than 60 lines shows the whole download ran, not just its first queries.
            QVERIFY(lines.size() > 60);
            QCOMPARE(lines.at(0), QStringLiteral(":AUTO"));
            // Then the whole download, opened by the transfer dialog's status query.
            QCOMPARE(lines.at(1), QStringLiteral(":TRIGGER:STATUS?"));
            QCOMPARE(lines.at(2), QStringLiteral(":CHANNEL:ACTIVE?"));
            QVERIFY(lines.contains(QStringLiteral(":TRIGGER:DURATION:SWEEP?")));
            QVERIFY(f.gap(0, 1) >= VisaCommandPauseMs + 4000);
            // The pointer holds a different value during the wait and is back to 0 at the end.
            QCOMPARE(pointerMidway, 11);
            QCOMPARE(MouseControl::Cursor(), 0);
            // The record and the tree hold what the instrument chose.
            QCOMPARE(app().Settings.CH1VoltDiv, QStringLiteral("500mV"));
            QCOMPARE(CtrlNodeText(2, 3), word(Word::ItemVoltDiv) + QStringLiteral(" [500mV]"));
            // Unlike the other direct actions, autoset leaves the file marked modified, as the
            // download rewrote the record.
            QVERIFY(app().ctrl.CtrlFileModified);
            QVERIFY(app().ctrl.CtrlSelectedPath.isEmpty());
        }
    }

    // The download is refused while a transfer runs: the pointer still comes back.
    void autoSetWhileATransferRuns()
    {
        EditorsFixture f;
        app().ctrl.hooks.showTransfer = [](const QString &caption) { ShowTransferDialog(caption); };
        // With a transfer running, the download after :AUTO is refused.
        app().transfer.TransferBusy = true;
        const CtrlSettings before = app().Settings;
        f.doubleClick(1, 3);
        QCOMPARE(f.simLines(), QStringList{":AUTO"});
        // The full wait after :AUTO still happens, even though the download is then refused.
        QCOMPARE(f.clock.nowMs() - f.sim.log().at(0).atMs, qint64(VisaCommandPauseMs + 4000));
        QCOMPARE(MouseControl::Cursor(), 0);
        // No override cursor is left set either.
        QVERIFY(!QGuiApplication::overrideCursor());
        QVERIFY(app().Settings == before);
        QVERIFY(!app().ctrl.CtrlFileModified);
    }

    // A cable pulled as ":AUTO" goes out: the link tells it once, and the
    // action ends there (no wait for an instrument setting itself up, no
    // download refused with a second message).
    void autoSetWriteFails_data()
    {
        QTest::addColumn<bool>("serial");
        QTest::newRow("visa") << false;
        QTest::newRow("serial") << true;
    }
    void autoSetWriteFails()
    {
        QFETCH(bool, serial);
        EditorsFixture f(LanguageEnglish, serial ? LinkKind::Serial : LinkKind::Visa);
        QVERIFY(f.connected);
        app().ctrl.hooks.showTransfer = [](const QString &caption) { ShowTransferDialog(caption); };
        InstallSettingsTransfer();
        // Cleared here so the final check shows the failed action did not set it.
        app().ctrl.CtrlFileModified = false;
        const CtrlSettings before = app().Settings;
        SimVisaBackend::Resource *res = f.backend->resource(QString::fromLatin1(SimUsb1));
        if (serial)
            f.serial->setFailOutput(true);
        else
            res->writeStatus = VI_ERROR_IO;
        // Start time on the fake clock, used below to show the 4000 ms wait was skipped.
        const qint64 start = f.clock.nowMs();
        f.doubleClick(1, 3);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (serial)
            f.serial->setFailOutput(false);
        else
            res->writeStatus = VI_SUCCESS;
        QVERIFY(f.simLines().isEmpty());
        QVERIFY(!app().link.LinkConnected);
        QCOMPARE(f.fakeUi.messages().size(), 1);
        // The title depends on the link: the RS-232 send title for serial, the device send title
        // for VISA.
        QCOMPARE(f.fakeUi.messages().at(0).title,
                 message(serial ? Msg::MsgRs232SendTitle : Msg::MsgDeviceSendTitle));
        QVERIFY2(f.clock.nowMs() - start < 4000, qPrintable(QString::number(f.clock.nowMs() - start)));
        QCOMPARE(MouseControl::Cursor(), 0);
        QVERIFY(app().Settings == before);
        QVERIFY(!app().ctrl.CtrlFileModified);
    }

    void virtualPanel()
    {
        EditorsFixture f(LanguageEnglish, LinkKind::Serial);
        // The path a later Enter acts on: the tree root text, a backslash, then the Virtual Panel
        // item word.
        app().ctrl.CtrlSelectedPath = CtrlTreeRootText() + u'\\' + word(Word::ItemVirtualPanel);
        // Refused while a transfer runs; the path stays for a later Enter.
        app().transfer.TransferBusy = true;
        // Enter on the tree runs the action for the selected path.
        QTest::keyClick(f.tree(), Qt::Key_Return);
        QVERIFY(f.dialogsShown.isEmpty());
        QVERIFY(!app().ctrl.CtrlSelectedPath.isEmpty());
        app().transfer.TransferBusy = false;
        QTest::keyClick(f.tree(), Qt::Key_Return);
        // Once no transfer runs, Enter opens the frmV_Key dialog without sending any line, and the
        // path is cleared.
        QCOMPARE(f.dialogsShown, QStringList{QStringLiteral("frmV_Key")});
        QVERIFY(f.simLines().isEmpty());
        QVERIFY(app().ctrl.CtrlSelectedPath.isEmpty());
    }
};

// QTEST_MAIN creates the application and runs each private slot as a test, with its matching _data
// slot supplying the rows.
QTEST_MAIN(TestDirectActions)
#include "tst_directactions.moc"
