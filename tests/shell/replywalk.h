#pragma once
// The walk over every query line the program sends, shared by the walk of
// the transfers (tests/shell/tst_replywalk.cpp) and that of the setting
// editors (tests/editors/tst_replywalk.cpp). Each transfer (the waveform,
// data table and measurement loads, the settings download and upload), each
// setting editor with its read-backs (through the controller pane and its
// dialogs) and each direct action that reads back (Set Trig to 50%, LA Reset)
// runs once against the simulator to learn the lines it sends; then every
// query among them is answered, one after the other, with each valid and each
// invalid row of the shared table for its reply's form (support/replyrows.h).
// A reader that keeps a rule of its own, believes a reply the judge refuses,
// or refuses one the documents allow, fails here, whoever adds it.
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
#include "controller/ctrltreenodefunc.h"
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

namespace replywalk {

enum class Way {
    Transfer, // a load: RequestComplete, the slot unchanged, loadRefusedText
    Download, // the settings and the tree unchanged, downloadRefusedText
    Upload,   // the upload held back from the level on, uploadInvalidReplyText
    Edit,     // an edit or a direct action: the settings and the tree unchanged
    Reset,    // LA Reset, once the reset went out: the size refused keeps its member, what
              // came stays, and the size and position nodes show the settings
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
inline bool judgedHere(const QByteArray &line)
{
    return line.contains('?') && !line.startsWith("*IDN?") && !line.startsWith(":SYSTEM:DATA?")
           && !line.startsWith(":WAVEFORM:DATA?") && !line.startsWith(":LCD:DATA?");
}

// The alternate trigger's channel a query of the log at index addresses: the
// last ":TRIGGER:ALTERNATION:SOURCE CHANNELn" before it.
inline int altChannelAt(const QList<QByteArray> &lines, qsizetype index)
{
    for (qsizetype i = index; i >= 0; --i) {
        if (lines[i].startsWith(":TRIGGER:ALTERNATION:SOURCE CHANNEL"))
            return lines[i].back() - '0';
    }
    return 0;
}

// Picks a list entry, types, or both, and presses OK.
inline void act(CtrlDialog &d, const QString &action)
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
inline std::function<void(EditorsFixture &)> edit(int group, int item, const QString &action)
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
inline std::function<void(EditorsFixture &)> action(int group, int item)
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
inline void runTransferNow(int kind)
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
inline std::function<void(EditorsFixture &)> load(int kind)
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
        case Way::Reset:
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
        case Way::Reset: {
            const CtrlSettings &s = app().Settings;
            const bool high = query.contains("GROUP2");
            if ((high ? s.LASizeHi : s.LASizeLo) != (high ? settingsBefore.LASizeHi : settingsBefore.LASizeLo))
                return QStringLiteral("the size refused was taken");
            if (CtrlNodeText(13, 2) != CtrlSettingText(word(Word::ItemD15D8), s.LASizeHi)
                || CtrlNodeText(13, 3) != CtrlSettingText(word(Word::ItemD7D0), s.LASizeLo))
                return QStringLiteral("a size node does not show the settings");
            for (int n = 0; n <= 15; ++n)
                if (CtrlNodeText(10, 20 - n) != CtrlSettingText(QStringLiteral("D%1").arg(n), s.LAChanPos[16 - n]))
                    return QStringLiteral("the node of D%1 does not show the settings").arg(n);
            if (app().ctrl.CtrlFileModified)
                return QStringLiteral("the control file was marked");
            break;
        }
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


// Runs the activity once as the instrument answers it, then once for every
// row of the shared table for each query it sent.
inline void walkActivity(const Activity &a)
{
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

} // namespace replywalk
