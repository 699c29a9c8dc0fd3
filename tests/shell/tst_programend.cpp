// A close accepted ends the program, through the program's own event loop and
// the loaded main window, on every link: File > Exit, the close box, and the
// desktop's logout given while a settings download, an upload or a
// waveform's refresh talks to the instrument. A close decides before it
// abandons: the save questions come first, each one alone on screen, with the
// exchange held beneath them and the window in view. Cancel leaves the
// exchange as it was (the upload sends every line, the download fills the
// tree, the load comes whole) and the loop goes on. A close decided takes the
// window from view, abandons the exchange, says what that cut short, and the
// loop ends, the settings stored, the keys unlocked and the sessions closed,
// out of view as in it. The answers a logout's data request gathered spare
// no question after that logout did not come.
//
// The loop is the program's (runProgramLoop()); a watch ends it with a code
// of its own once nothing more is going to happen in it (no exchange runs,
// nothing waits for one, no dialog is open, for many turns), so that a
// program that would run on for good shows as such instead of hanging the
// test.
#include "shell/programrun.h"

#include "controller/frmctrllist.h"
#include "editors/ctrldialogadjust.h"
#include "panel/panelopen.h"
#include "link/resourcechooser.h"
#include "platform/modalwindows.h"
#include "platform/settingsstore.h"
#include "shell/programloop.h"
#include "texts/messagetable.h"

#include <QAction>
#include <QDockWidget>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

enum class Op { Download, Upload, Refresh, Nothing };
// What asks the program to end: File > Exit; the window manager's close box;
// the session's logout (its data asked first, then its end); the session's
// end alone (no data asked first); File > Exit and, while that close waits
// for the exchange, the session's logout.
enum class How { Exit, CloseBox, Logout, SessionEndAlone, ExitThenLogout };
// The save questions due: none; the data sheet's (answered No) and the
// control file's (answered Yes, saved); the data sheet's, cancelled.
enum class Questions { None, Answered, Cancelled };

const char *opName(Op o)
{
    switch (o) {
    case Op::Download: return "download";
    case Op::Upload: return "upload";
    case Op::Refresh: return "refresh";
    case Op::Nothing: return "nothing running";
    }
    return "";
}

const char *howName(How h)
{
    switch (h) {
    case How::Exit: return "File > Exit";
    case How::CloseBox: return "the close box";
    case How::Logout: return "a logout";
    case How::SessionEndAlone: return "the session's end alone";
    case How::ExitThenLogout: return "File > Exit, then a logout";
    }
    return "";
}

const char *questionsName(Questions q)
{
    switch (q) {
    case Questions::None: return "nothing to save";
    case Questions::Answered: return "No and Yes to the save questions";
    case Questions::Cancelled: return "Cancel at the save question";
    }
    return "";
}

bool settingsStored()
{
    return HasSetting(QLatin1String(StoreKeys::General), QLatin1String(StoreKeys::StartupLoadCtrl));
}

// The save questions asked, by what they ask about.
QStringList questionsAsked(const ScriptedUi &ui)
{
    QStringList out;
    for (const RecordedMessage &m : ui.messages()) {
        if (m.buttons != MsgButtons::YesNoCancel)
            continue;
        if (m.text.startsWith(message(Msg::MsgSaveSheetPrompt)))
            out << QStringLiteral("sheet");
        else if (m.text.startsWith(message(Msg::MsgSaveCtrlPrompt)))
            out << QStringLiteral("control file");
        else
            out << m.text;
    }
    return out;
}

// The questions of a close answered: the data sheet's No, the control file's
// Yes (saved to path). What the questions asked shows as questionsAsked().
QStringList answerBothQuestions(ExchangeFixture &f, const QString &path)
{
    app().Sheet.Modified = true;
    app().ctrl.CtrlFileModified = true;
    f.fakeUi.answerMessage(MsgAnswer::No);
    f.fakeUi.answerMessage(MsgAnswer::Yes);
    f.fakeUi.answerFile(path);
    return {QStringLiteral("sheet"), QStringLiteral("control file")};
}

// Every dialog stays open this long, its own loop turning, beyond the
// longest time-out of a reply (10 s): a wait it did not hold would be given
// up meanwhile.
constexpr int HeldMs = 11000;

const QString CutShort = QStringLiteral("The upload was cut short");
const QString FiveVolts = QStringLiteral("5.00V");

bool saidCutShort(const ScriptedUi &ui)
{
    const auto &said = ui.messages();
    return std::any_of(said.begin(), said.end(), [](const RecordedMessage &m) { return m.text.contains(CutShort); });
}

// Whether a node of the controller tree shows text.
bool treeShows(const ExchangeFixture &f, const QString &text)
{
    for (QTreeWidgetItemIterator it(f.tree()); *it; ++it)
        if ((*it)->text(0).contains(text))
            return true;
    return false;
}

// The whole shut-down ran: the main window unloaded, the settings stored,
// the keys unlocked (once, and nothing after), the sessions closed.
void checkShutDown(ExchangeFixture &f)
{
    QVERIFY(f.main->unloaded());
    QVERIFY(settingsStored());
    QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), 1);
    QCOMPARE(f.sim.lines().last(), QByteArray(":KEY:LOCK DISABLE"));
    QCOMPARE(app().link.VisaSession, ViSession(VI_NULL));
    QCOMPARE(app().link.DefaultRM, ViSession(VI_NULL));
}

// A dialog of the program shown modally, as the program shows it, with a
// loop of the pump's turns standing in for its own modal loop: it returns
// once the dialog has closed (or, should nothing close it, once the main
// window has been unloaded).
void runAsModal(ExchangeFixture &f, QDialog &d)
{
    d.hide();
    d.setWindowModality(Qt::ApplicationModal);
    d.show();
    for (int i = 0; i < 100000 && d.isVisible() && !f.main->unloaded(); ++i)
        waitEvents(10);
}


// What ends the program a second time while the first close's question is
// open, and what asked first.
enum class Second { CloseBox, Exit };

const char *secondName(Second s)
{
    return s == Second::CloseBox ? "then the close box" : "then File > Exit";
}

// Asks the program to end as how says (File > Exit, the close box, the
// session's end alone).
void askToEnd(ExchangeFixture &f, How how)
{
    switch (how) {
    case How::Exit: f.main->action(QStringLiteral("mnuFileExit"))->trigger(); break;
    case How::CloseBox: QVERIFY(nativeinput::queueCloseBox(f.main.get())); break;
    case How::SessionEndAlone: nativeinput::queueSessionEnd(); break;
    case How::Logout:
    case How::ExitThenLogout: QFAIL("not a single request"); break;
    }
}


// Counts the writes that put a file in place in a folder, by the file's
// name: a file made there under that name, or moved there whole (a file
// replaced by a copy written beside it). The kernel keeps the notices in
// order; they are read once the writes are over.
class FileReplacements {
public:
    explicit FileReplacements(const QString &folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd_ >= 0 && inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~FileReplacements()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    FileReplacements(const FileReplacements &) = delete;
    FileReplacements &operator=(const FileReplacements &) = delete;
    bool watching() const { return fd_ >= 0; }
    // The writes of name noticed since the last count.
    int count(const QString &name)
    {
        int n = 0;
        alignas(inotify_event) char buffer[16384];
        for (;;) {
            const ssize_t got = read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return n;
            for (ssize_t at = 0; at < got;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                if (e->len > 0 && QFile::decodeName(e->name) == name)
                    ++n;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    }

private:
    int fd_;
};

} // namespace

class TestProgramEnd : public QObject {
    Q_OBJECT
private slots:
    void aCloseAcceptedEndsTheProgram_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("how");
        QTest::addColumn<int>("questions");
        for (Road r : {Road::Serial, Road::VisaSerial, Road::Usb}) {
            for (Op o : {Op::Download, Op::Upload, Op::Refresh}) {
                const auto row = [&](How h, Questions q) {
                    QTest::addRow("%s, %s, %s, %s", roadName(r), opName(o), howName(h), questionsName(q))
                        << int(r) << int(o) << int(h) << int(q);
                };
                for (How h : {How::Exit, How::CloseBox})
                    for (Questions q : {Questions::None, Questions::Answered, Questions::Cancelled})
                        row(h, q);
                row(How::Logout, Questions::Answered);
                row(How::Logout, Questions::Cancelled);
            }
            for (Questions q : {Questions::None, Questions::Answered})
                QTest::addRow("%s, download, %s, %s", roadName(r), howName(How::SessionEndAlone), questionsName(q))
                    << int(r) << int(Op::Download) << int(How::SessionEndAlone) << int(q);
            QTest::addRow("%s, download, %s, %s", roadName(r), howName(How::ExitThenLogout),
                          questionsName(Questions::Answered))
                << int(r) << int(Op::Download) << int(How::ExitThenLogout) << int(Questions::Answered);
        }
    }
    void aCloseAcceptedEndsTheProgram()
    {
        QFETCH(int, road);
        QFETCH(int, op);
        QFETCH(int, how);
        QFETCH(int, questions);
        ExchangeFixture f;
        QVERIFY(useRoad(f, Road(road)));
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        frmWave *wave = nullptr;
        if (Op(op) == Op::Refresh) {
            app().shell.RefreshType = QStringLiteral("Single");
            wave = f.addWaveWindow();
            QVERIFY(wave);
        }
        // No earlier close has stored the settings.
        QVERIFY(!settingsStored());
        // The instrument holds another volts/div than the record: a download
        // that comes whole shows it in the tree.
        f.sim.handle(":CHANNEL2:SCALE 5V", Qm4100Sim::Framing::LengthPrefix);
        QVERIFY(!treeShows(f, FiveVolts));
        const QString ctrlPath = f.dir.filePath(QStringLiteral("scope.rmt"));
        const bool cancelled = Questions(questions) == Questions::Cancelled;
        app().Sheet.Modified = Questions(questions) != Questions::None;
        app().ctrl.CtrlFileModified = Questions(questions) == Questions::Answered;
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.holdEveryDialog(HeldMs);
        QStringList expected;
        if (Questions(questions) == Questions::Answered) {
            expected = answerBothQuestions(f, ctrlPath);
        } else if (cancelled) {
            f.fakeUi.answerMessage(MsgAnswer::Cancel);
            expected << QStringLiteral("sheet");
        }
        // An upload cut short by a close decided during it says so (OK),
        // after the questions; not the session's end, which nobody waits at
        // (its text goes to the log).
        const bool sessionsEnd = How(how) == How::Logout || How(how) == How::SessionEndAlone;
        const bool cutShort = Op(op) == Op::Upload && !cancelled && !sessionsEnd;
        if (cutShort)
            f.fakeUi.answerMessage(MsgAnswer::Ok);
        // As each question opens: the exchange runs beneath it, nothing of it
        // abandoned, the window in view, nothing said of a cut.
        QStringList wrongAtAQuestion;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (m.buttons != MsgButtons::YesNoCancel)
                return;
            if (!exchangeRunning())
                wrongAtAQuestion << QStringLiteral("no exchange runs beneath it");
            else if (exchangeAbandoned())
                wrongAtAQuestion << QStringLiteral("the exchange was abandoned before it");
            if (!f.main->isVisible())
                wrongAtAQuestion << QStringLiteral("the window went from view before it");
            if (saidCutShort(f.fakeUi))
                wrongAtAQuestion << QStringLiteral("the cut was said before it");
        };
        // The program is asked to end once the exchange has sent a few lines.
        const qsizetype afterLines = Op(op) == Op::Refresh ? 2 : 5;
        int step = 0;
        bool logoutCancelled = false;
        const auto logout = [&] {
            // The session manager asks for the data in a turn of the loop,
            // and, unless that was cancelled, ends the session.
            logoutCancelled = !f.main->commitSessionData([] { return true; });
            if (!logoutCancelled)
                nativeinput::queueSessionEnd();
        };
        f.atTurn = [&] {
            if (!exchangeRunning())
                return;
            if (step == 0 && f.sim.lines().size() >= afterLines) {
                step = 1;
                switch (How(how)) {
                case How::Exit:
                case How::ExitThenLogout: f.main->action(QStringLiteral("mnuFileExit"))->trigger(); break;
                case How::CloseBox: QVERIFY(nativeinput::queueCloseBox(f.main.get())); break;
                case How::Logout: logout(); break;
                case How::SessionEndAlone: nativeinput::queueSessionEnd(); break;
                }
            } else if (step == 1 && How(how) == How::ExitThenLogout && !f.main->isVisible()) {
                // The close, decided, waits out of view for the exchange to
                // unwind.
                step = 2;
                logout();
            }
        };
        const int end = runProgram(f, [&] {
            switch (Op(op)) {
            case Op::Download: pane->cmdDownload()->click(); break;
            case Op::Upload: pane->cmdUpload()->click(); break;
            case Op::Refresh: wave->cmdRefresh->click(); break;
            case Op::Nothing: break;
            }
        });
        f.atTurn = {};
        f.fakeUi.onMessage = {};
        QVERIFY2(step > 0, "the program was never asked to end during the exchange");
        QCOMPARE(step == 2, How(how) == How::ExitThenLogout);
        QCOMPARE(questionsAsked(f.fakeUi), expected);
        QVERIFY2(wrongAtAQuestion.isEmpty(), qPrintable(wrongAtAQuestion.join(QStringLiteral("; "))));
        // One box at a time.
        QVERIFY2(f.fakeUi.mostOpenAtOnce() <= 1,
                 qPrintable(QStringLiteral("%1 boxes open at once").arg(f.fakeUi.mostOpenAtOnce())));
        QCOMPARE(f.fakeUi.messages().size() - expected.size(), qsizetype(cutShort ? 1 : 0));
        QCOMPARE(saidCutShort(f.fakeUi), cutShort);
        if (cutShort)
            QVERIFY(f.fakeUi.messages().last().text.contains(CutShort));
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        if (cancelled) {
            QVERIFY2(end == StayedInView, qPrintable(endName(end)));
            QVERIFY(f.main->isVisible());
            QVERIFY(!f.main->unloaded());
            QCOMPARE(logoutCancelled, How(how) == How::Logout);
            QVERIFY(!settingsStored());
            QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), 0);
            // The exchange went on as though nothing had been asked, and
            // came whole.
            QVERIFY(app().link.LinkConnected);
            QVERIFY(!lastExchangeAbandoned());
            switch (Op(op)) {
            case Op::Upload: {
                // Every line went out: the lines an upload left alone sends.
                QVERIFY(app().updown.UploadWhole);
                const QStringList sent = f.simLines();
                f.sim.clearLog();
                f.fakeUi.clear();
                pane->cmdUpload()->click();
                QVERIFY(f.fakeUi.messages().isEmpty());
                QVERIFY(app().updown.UploadWhole);
                QCOMPARE(sent, f.simLines());
                break;
            }
            case Op::Download:
                QVERIFY(app().xfer.RequestComplete);
                QCOMPARE(app().Settings.CH2VoltDiv, FiveVolts);
                QVERIFY(treeShows(f, FiveVolts));
                QVERIFY(app().ctrl.CtrlFileModified);
                break;
            case Op::Refresh:
                QVERIFY(app().xfer.RequestComplete);
                QVERIFY(app().Sheet.WaveDocs[0].HasData);
                break;
            case Op::Nothing: break;
            }
            return;
        }
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        checkShutDown(f);
        if (Questions(questions) == Questions::Answered) {
            QVERIFY(QFile::exists(ctrlPath));
            QVERIFY(!app().ctrl.CtrlFileModified);
            QVERIFY(app().Sheet.Modified); // answered No
        }
    }

    // The answers a logout's data request gathered (the sheet answered No)
    // cover the documents as they were then, for that logout alone: after
    // them the logout does not come (another program cancelled it), and the
    // session manager's end comes later with no data request before it. The
    // end asks again about a document changed since (by the user, or by a
    // download that ended after the answers), and about every one due once
    // the user has worked in the program again; a logout cancelled at its own
    // questions leaves no answer behind. With nothing changed and nothing
    // pressed the end is that logout's and asks nothing again.
    void aLogoutsAnswersHoldForThatLogoutAlone_data()
    {
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("askedAtTheEnd");
        const QStringList sheet{QStringLiteral("sheet")};
        const QStringList ctrl{QStringLiteral("control file")};
        QTest::newRow("the user changes the sheet") << QStringLiteral("grid clicked") << sheet;
        QTest::newRow("the user clicks in the program, nothing changed") << QStringLiteral("click") << sheet;
        QTest::newRow("a download ends after the answers, nothing pressed")
            << QStringLiteral("download") << ctrl;
        QTest::newRow("the logout cancelled at its control file question")
            << QStringLiteral("cancelled") << (sheet + ctrl);
        QTest::newRow("nothing changed, nothing pressed") << QString() << QStringList();
    }
    void aLogoutsAnswersHoldForThatLogoutAlone()
    {
        QFETCH(QString, after);
        QFETCH(QStringList, askedAtTheEnd);
        ExchangeFixture f;
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        app().shell.RefreshType = QStringLiteral("Single");
        frmWave *wave = f.addWaveWindow();
        QVERIFY(wave);
        f.sim.handle(":CHANNEL2:SCALE 5V", Qm4100Sim::Framing::LengthPrefix);
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = after == QLatin1String("cancelled") || after == QLatin1String("download");
        f.sim.clearLog();
        f.fakeUi.clear();
        // The logout's questions: the sheet No; the control file, when due,
        // No (Cancel: the logout is cancelled).
        f.fakeUi.answerMessage(MsgAnswer::No);
        if (app().ctrl.CtrlFileModified)
            f.fakeUi.answerMessage(after == QLatin1String("cancelled") ? MsgAnswer::Cancel : MsgAnswer::No);
        const qsizetype askedAtTheLogout = app().ctrl.CtrlFileModified ? 2 : 1;
        // The end's questions, if any: No, and the program ends.
        for (qsizetype i = 0; i < askedAtTheEnd.size(); ++i)
            f.fakeUi.answerMessage(MsgAnswer::No);
        bool logoutGoesOn = false;
        const auto logout = [&] { logoutGoesOn = f.main->commitSessionData([] { return true; }); };
        bool asked = false;
        f.atTurn = [&] {
            // The download's data request comes while it waits for a reply.
            if (asked || !exchangeRunning() || f.sim.lines().size() < 5)
                return;
            asked = true;
            logout();
        };
        const int end = runProgram(f, [&] {
            if (after == QLatin1String("download")) {
                pane->cmdDownload()->click();
                QVERIFY(app().xfer.RequestComplete);
                QCOMPARE(app().Settings.CH2VoltDiv, FiveVolts);
            } else {
                logout();
            }
            if (after == QLatin1String("grid clicked"))
                QVERIFY(nativeinput::queueClick(wave->GridCheck));
            else if (after == QLatin1String("click"))
                QVERIFY(nativeinput::queueClick(f.main->statusBar()));
            // Later, with no data request before it: the session's end.
            nativeinput::queueSessionEnd();
        });
        f.atTurn = {};
        QCOMPARE(logoutGoesOn, after != QLatin1String("cancelled"));
        const QStringList askedFirst{QStringLiteral("sheet"), QStringLiteral("control file")};
        QCOMPARE(questionsAsked(f.fakeUi), askedFirst.mid(0, askedAtTheLogout) + askedAtTheEnd);
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        checkShutDown(f);
    }

    // File > Exit or the close box while the program connects (the
    // identity's reply on its way): the connect is given up (its own unlock
    // of the keys goes out), and the program ends.
    void aCloseDuringAConnectEndsTheProgram_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<int>("how");
        for (Road r : {Road::Serial, Road::VisaSerial, Road::Usb})
            for (How h : {How::Exit, How::CloseBox})
                QTest::addRow("%s, %s", roadName(r), howName(h)) << int(r) << int(h);
    }
    void aCloseDuringAConnectEndsTheProgram()
    {
        QFETCH(int, road);
        QFETCH(int, how);
        ExchangeFixture f;
        QVERIFY(useRoad(f, Road(road)));
        f.main->mnuToolsDisconnect_Click();
        QVERIFY(!app().link.LinkConnected);
        if (Road(road) != Road::Serial)
            setResourceChooser([road](const QStringList &) {
                chooserAccepted(QString::fromLatin1(Road(road) == Road::Usb ? SimUsb1 : SimAsrl1));
            });
        f.sim.clearLog();
        f.fakeUi.clear();
        bool asked = false;
        f.atTurn = [&] {
            if (asked || !exchangeRunning() || f.sim.count("*IDN?") == 0)
                return;
            asked = true;
            if (How(how) == How::Exit)
                f.main->action(QStringLiteral("mnuFileExit"))->trigger();
            else
                QVERIFY(nativeinput::queueCloseBox(f.main.get()));
        };
        const int end = runProgram(f, [&] { f.main->mnuToolsConnect_Click(); });
        f.atTurn = {};
        setResourceChooser({});
        QVERIFY2(asked, "the connect never waited for the identity");
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        QVERIFY(!app().link.LinkConnected);
        QVERIFY(f.fakeUi.messages().isEmpty());
        checkShutDown(f);
    }

    // A logout while one of the program's dialogs is open: the virtual
    // panel mirroring the screen (its frame's read on its way), a setting's
    // dialog applying its value, the About box. The questions are asked when
    // the session manager asks for the data; at the session's end the dialog
    // closes as by its frame, and the program ends, asking nothing again.
    void aLogoutOverAnOpenDialogEndsTheProgram_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("questions");
        for (const char *d : {"virtual panel", "volts/div dialog", "About"})
            for (bool q : {false, true})
                QTest::addRow("%s, %s", d, q ? "questions answered" : "nothing to save") << QString::fromLatin1(d) << q;
    }
    void aLogoutOverAnOpenDialogEndsTheProgram()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, questions);
        ExchangeFixture f;
        const bool panel = dialog == QLatin1String("virtual panel");
        // The mirror is the USB link's.
        QVERIFY(useRoad(f, panel ? Road::Usb : Road::Serial));
        f.sim.clearLog();
        f.fakeUi.clear();
        app().Sheet.Modified = false;
        app().ctrl.CtrlFileModified = false;
        const QString ctrlPath = f.dir.filePath(QStringLiteral("scope.rmt"));
        QStringList expected = questions ? answerBothQuestions(f, ctrlPath) : QStringList();
        // The volts/div dialog's scale goes out while the session ends: the
        // control file holds that change, made after the session's questions,
        // once the apply the end abandoned has unwound. The session's end,
        // decided, waits for no answer: nothing is asked about it.
        QPointer<QDialog> shown;
        f.script = [&](QDialog &d) {
            shown = &d;
            if (auto *adjust = qobject_cast<CtrlDialogAdjust *>(&d)) {
                adjust->txtDispValue()->setText(QStringLiteral("200mV"));
                QVERIFY(nativeinput::queueClick(adjust->cmdAdjustOK()));
            }
            runAsModal(f, d);
        };
        // The logout comes while the dialog's exchange waits for a reply (the
        // About box: none runs). The questions are asked when the session
        // manager asks for the data.
        bool loggedOut = false;
        QStringList askedAtCommit;
        f.atTurn = [&] {
            if (loggedOut || !shown || !shown->isVisible())
                return;
            if (dialog != QLatin1String("About") && (!exchangeRunning() || f.sim.lines().isEmpty()))
                return;
            loggedOut = true;
            QVERIFY(f.main->commitSessionData([] { return true; }));
            askedAtCommit = questionsAsked(f.fakeUi);
            nativeinput::queueSessionEnd();
        };
        const int end = runProgram(f, [&] {
            if (panel)
                OpenVirtualPanel();
            else if (dialog == QLatin1String("About"))
                f.main->mnuHelpAbout_Click();
            else
                f.pressNode(2, 3);
        });
        f.atTurn = {};
        f.script = {};
        QVERIFY2(loggedOut, "the dialog never waited");
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        QVERIFY(!shown || !shown->isVisible());
        QCOMPARE(askedAtCommit, expected.mid(0, questions ? 2 : 0));
        QCOMPARE(questionsAsked(f.fakeUi), expected);
        if (dialog == QLatin1String("volts/div dialog"))
            QVERIFY2(app().ctrl.CtrlFileModified, "the dialog's scale never went out");
        checkShutDown(f);
        if (questions)
            QVERIFY(QFile::exists(ctrlPath));
    }

    // File > Exit during an upload: what cut it short says so in a message
    // box, which the close's unload runs beneath (its loop turns); the
    // program ends once the box has been answered, never beneath it while it
    // is being read.
    void aMessageOpenAtTheEndIsAnsweredFirst_data()
    {
        QTest::addColumn<int>("road");
        for (Road r : {Road::Serial, Road::VisaSerial, Road::Usb})
            QTest::addRow("%s", roadName(r)) << int(r);
    }
    void aMessageOpenAtTheEndIsAnsweredFirst()
    {
        QFETCH(int, road);
        ExchangeFixture f;
        QVERIFY(useRoad(f, Road(road)));
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        app().Sheet.Modified = false;
        app().ctrl.CtrlFileModified = false;
        f.sim.clearLog();
        f.fakeUi.clear();
        // The message box's own loop: the user answers it after 100 of its
        // turns, unless it is ended beneath them first.
        bool answered = false;
        bool unloadedWhileOpen = false;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (!m.text.contains(QStringLiteral("The upload was cut short")))
                return;
            QEventLoop box;
            QTimer user;
            user.setInterval(0);
            int turns = 0;
            QObject::connect(&user, &QTimer::timeout, [&] {
                unloadedWhileOpen = unloadedWhileOpen || f.main->unloaded();
                if (++turns < 100)
                    return;
                answered = true;
                box.quit();
            });
            user.start();
            box.exec();
        };
        bool asked = false;
        f.atTurn = [&] {
            if (asked || !exchangeRunning() || f.sim.lines().size() < 5)
                return;
            asked = true;
            f.main->action(QStringLiteral("mnuFileExit"))->trigger();
        };
        const int end = runProgram(f, [&] { pane->cmdUpload()->click(); });
        f.atTurn = {};
        f.fakeUi.onMessage = {};
        QVERIFY(asked);
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        QVERIFY2(answered, "the program ended beneath the open message");
        QVERIFY2(unloadedWhileOpen, "the close waited for the message to be answered");
        QCOMPARE(f.fakeUi.messages().size(), 1);
        checkShutDown(f);
    }

    // A second close while the first close's question is open joins the
    // first. Whatever asked first (File > Exit, the close box, the session's
    // end) and whatever asks second (the close box as the window system
    // delivers it, File > Exit), the question stays the only box, the window
    // keeps its window-system window, and the user's answer decides: Cancel
    // leaves the window in view and the transfer going on whole, and the
    // program ends when it is asked again; No ends the program.
    void aSecondCloseJoinsTheFirst_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addColumn<bool>("cancel");
        const auto rows = [](Road r, Op run) {
            for (How first : {How::Exit, How::CloseBox, How::SessionEndAlone})
                for (Second second : {Second::CloseBox, Second::Exit})
                    for (bool cancel : {true, false})
                        QTest::addRow("%s, %s, %s, %s, %s", roadName(r), opName(run), howName(first),
                                      secondName(second), cancel ? "Cancel" : "No")
                            << int(r) << int(run) << int(first) << int(second) << cancel;
        };
        rows(Road::Serial, Op::Nothing);
        for (Road r : {Road::Serial, Road::VisaSerial})
            for (Op run : {Op::Download, Op::Upload})
                rows(r, run);
    }
    void aSecondCloseJoinsTheFirst()
    {
        QFETCH(int, road);
        QFETCH(int, op);
        QFETCH(int, first);
        QFETCH(int, second);
        QFETCH(bool, cancel);
        ExchangeFixture f;
        QVERIFY(useRoad(f, Road(road)));
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        f.sim.handle(":CHANNEL2:SCALE 5V", Qm4100Sim::Framing::LengthPrefix);
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = false;
        f.sim.clearLog();
        f.fakeUi.clear();
        // The question is a real modal window, held open as a user leaves it.
        f.fakeUi.setModal(true);
        f.fakeUi.holdEveryDialog(HeldMs);
        f.fakeUi.answerMessage(cancel ? MsgAnswer::Cancel : MsgAnswer::No);
        const bool transfer = Op(op) != Op::Nothing;
        // What the close cut short says so, unless the session's end decided
        // it (nobody waits at a box then).
        const bool cutShort = Op(op) == Op::Upload && !cancel && How(first) != How::SessionEndAlone;
        if (cutShort)
            f.fakeUi.answerMessage(MsgAnswer::Ok);
        // As the question opens, the second close comes; each turn while it
        // is open the window must still be there.
        bool secondGiven = false;
        bool questionOpen = false;
        QStringList wrong;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (m.buttons != MsgButtons::YesNoCancel || secondGiven)
                return;
            secondGiven = true;
            if (transfer && !exchangeRunning())
                wrong << QStringLiteral("no exchange ran beneath the question");
            if (Second(second) == Second::CloseBox)
                QVERIFY(nativeinput::queueCloseBox(f.main.get()));
            else
                f.main->action(QStringLiteral("mnuFileExit"))->trigger();
            questionOpen = true;
        };
        bool firstGiven = false;
        f.atTurn = [&] {
            const QString gone = QStringLiteral("the window went while the question was open");
            if (questionOpen && modalWindowOpen() && !inView(f) && !wrong.contains(gone))
                wrong << gone;
            if (!modalWindowOpen())
                questionOpen = false;
            if (firstGiven || !transfer || !exchangeRunning() || f.sim.lines().size() < 5)
                return;
            firstGiven = true;
            askToEnd(f, How(first));
        };
        const int end = runProgram(f, [&] {
            switch (Op(op)) {
            case Op::Nothing:
                firstGiven = true;
                askToEnd(f, How(first));
                break;
            case Op::Download: pane->cmdDownload()->click(); break;
            case Op::Upload: pane->cmdUpload()->click(); break;
            case Op::Refresh: QFAIL("no row refreshes"); break;
            }
        });
        f.atTurn = {};
        f.fakeUi.onMessage = {};
        QVERIFY(firstGiven);
        QVERIFY2(secondGiven, "the question never came");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QCOMPARE(questionsAsked(f.fakeUi), QStringList{QStringLiteral("sheet")});
        QVERIFY2(f.fakeUi.mostOpenAtOnce() <= 1,
                 qPrintable(QStringLiteral("%1 boxes open at once").arg(f.fakeUi.mostOpenAtOnce())));
        QCOMPARE(saidCutShort(f.fakeUi), cutShort);
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        if (!cancel) {
            QVERIFY2(end == Ended, qPrintable(endName(end)));
            checkShutDown(f);
            return;
        }
        QVERIFY2(end == StayedInView, qPrintable(endName(end)));
        QVERIFY(inView(f));
        QVERIFY(!f.main->unloaded());
        QVERIFY(!settingsStored());
        QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), 0);
        QVERIFY(app().link.LinkConnected);
        switch (Op(op)) {
        case Op::Nothing:
        case Op::Refresh: break;
        case Op::Download:
            QVERIFY(app().xfer.RequestComplete);
            QCOMPARE(app().Settings.CH2VoltDiv, FiveVolts);
            QVERIFY(treeShows(f, FiveVolts));
            break;
        case Op::Upload:
            QVERIFY(app().updown.UploadWhole);
            QVERIFY(!lastExchangeAbandoned());
            break;
        }
        // The window still ends the program when asked again (every question
        // No: the download left the control file to save too).
        f.fakeUi.clear();
        f.fakeUi.setFallbackAnswer(MsgAnswer::No);
        const int again = runProgram(f, [&] { f.main->action(QStringLiteral("mnuFileExit"))->trigger(); });
        QVERIFY2(again == Ended, qPrintable(endName(again)));
        checkShutDown(f);
    }

    // A close decided at each step of a connect that finds no instrument
    // (while it reads the identity, while its keys' unlock goes out, and, by
    // the session's end, while the link says it could not read or that no
    // device was found) ends the program, its question answered No, the
    // connect's end running out beneath it. The main window outlives every
    // handler on the stack beneath the end: nothing of the end frees it
    // while the program's loop runs.
    void aCloseDuringAFailedConnectEndsTheProgram_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<QString>("step");
        for (Road r : {Road::Serial, Road::VisaSerial}) {
            QStringList steps{QStringLiteral("*IDN?"), QStringLiteral(":KEY:LOCK DISABLE"),
                              QStringLiteral("Device not found!")};
            if (r == Road::VisaSerial)
                steps << QStringLiteral("Can't Read data from Device!");
            for (const QString &step : steps)
                QTest::addRow("%s, %s", roadName(r), qPrintable(step)) << int(r) << step;
        }
    }
    void aCloseDuringAFailedConnectEndsTheProgram()
    {
        QFETCH(int, road);
        QFETCH(QString, step);
        ExchangeFixture f;
        QVERIFY(useRoad(f, Road(road)));
        f.main->mnuToolsDisconnect_Click();
        QVERIFY(!app().link.LinkConnected);
        if (Road(road) != Road::Serial)
            setResourceChooser([](const QStringList &) { chooserAccepted(QString::fromLatin1(SimAsrl1)); });
        Qm4100Sim::Faults silent;
        silent.noReply = true;
        f.sim.setFaults(silent);
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = false;
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.setModal(true);
        // The messages of the link are read and answered; the question No.
        f.fakeUi.setFallbackAnswer(MsgAnswer::No);
        const bool byLine = step.startsWith(QLatin1Char('*')) || step.startsWith(QLatin1Char(':'));
        bool given = false;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (given || byLine || m.text != step)
                return;
            given = true;
            nativeinput::queueSessionEnd();
        };
        f.atTurn = [&] {
            if (given || !byLine || !exchangeRunning() || f.sim.count(step.toLatin1()) == 0)
                return;
            given = true;
            f.main->action(QStringLiteral("mnuFileExit"))->trigger();
        };
        const QPointer<frmMain> window(f.main.get());
        bool freed = false;
        const QMetaObject::Connection watch =
            QObject::connect(f.main.get(), &QObject::destroyed, [&freed] { freed = true; });
        // Were the window freed whenever its close is carried out, it would
        // still outlive the loop.
        f.main->setAttribute(Qt::WA_DeleteOnClose);
        const int end = runProgram(f, [&] { f.main->mnuToolsConnect_Click(); });
        QObject::disconnect(watch);
        if (!window)
            (void)f.main.release(); // freed already
        f.atTurn = {};
        f.fakeUi.onMessage = {};
        setResourceChooser({});
        QVERIFY2(given, "the connect never came to that step");
        QVERIFY2(!freed && window, "the main window was freed while the program's loop ran");
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        QVERIFY(!app().link.LinkConnected);
        QCOMPARE(questionsAsked(f.fakeUi), QStringList{QStringLiteral("sheet")});
        QVERIFY(f.fakeUi.mostOpenAtOnce() <= 1);
        checkShutDown(f);
    }

    // A logout's data request while the close's question, or the file
    // dialog of its Yes, is open cancels the logout (having asked the
    // session manager to let the program interact, without which a cancel
    // is not taken): the user's own answer decides. Cancel leaves the
    // program in view with its changes; No, or the save made, ends it.
    void aLogoutDuringTheClosesQuestionsIsCancelled_data()
    {
        QTest::addColumn<bool>("inSaveAs");
        QTest::addColumn<bool>("ends");
        QTest::newRow("the question, Cancel") << false << false;
        QTest::newRow("the question, No") << false << true;
        QTest::newRow("its Save As, cancelled") << true << false;
        QTest::newRow("its Save As, saved") << true << true;
    }
    void aLogoutDuringTheClosesQuestionsIsCancelled()
    {
        QFETCH(bool, inSaveAs);
        QFETCH(bool, ends);
        ExchangeFixture f;
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = false;
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.setModal(true);
        f.fakeUi.holdEveryDialog(HeldMs);
        const QString path = f.dir.filePath(QStringLiteral("sheet.kvd"));
        if (!inSaveAs) {
            f.fakeUi.answerMessage(ends ? MsgAnswer::No : MsgAnswer::Cancel);
        } else {
            f.fakeUi.answerMessage(MsgAnswer::Yes);
            ends ? f.fakeUi.answerFile(path) : f.fakeUi.cancelFile();
        }
        // The session manager asks for the data, and ends the session unless
        // the program cancelled the logout.
        int requests = 0;
        bool interactionAsked = false;
        bool logoutGoesOn = true;
        const auto logout = [&] {
            ++requests;
            logoutGoesOn = f.main->commitSessionData([&] {
                interactionAsked = true;
                return true;
            });
            if (logoutGoesOn)
                nativeinput::queueSessionEnd();
        };
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (!inSaveAs && requests == 0 && m.buttons == MsgButtons::YesNoCancel)
                logout();
        };
        f.fakeUi.onDialog = [&] {
            if (inSaveAs && requests == 0)
                logout();
        };
        const int end = runProgram(f, [&] { f.main->action(QStringLiteral("mnuFileExit"))->trigger(); });
        f.fakeUi.onMessage = {};
        f.fakeUi.onDialog = {};
        QCOMPARE(requests, 1);
        QVERIFY2(!logoutGoesOn, "the logout went on past the open question");
        QVERIFY2(interactionAsked, "the cancel came without asking to interact");
        QCOMPARE(questionsAsked(f.fakeUi), QStringList{QStringLiteral("sheet")});
        QCOMPARE(f.fakeUi.fileDialogs().size(), inSaveAs ? 1 : 0);
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        if (!ends) {
            QVERIFY2(end == StayedInView, qPrintable(endName(end)));
            QVERIFY(inView(f));
            QVERIFY(!f.main->unloaded());
            QVERIFY(app().Sheet.Modified);
            QVERIFY(!settingsStored());
            return;
        }
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        checkShutDown(f);
        QCOMPARE(QFile::exists(path), inSaveAs);
    }

    // A decided close's answers hold for that close alone. The sheet and the
    // control file answered No while a download ran; the control file
    // changed while the download unwound, and the question that then asks
    // about it was cancelled, or its save failed: that close is over, the
    // window back in view. File > Exit again asks about both documents anew.
    void aClosesAnswersEndWithIt_data()
    {
        QTest::addColumn<bool>("saveFails");
        QTest::newRow("Cancel at the question that follows") << false;
        QTest::newRow("a failed save at the question that follows") << true;
    }
    void aClosesAnswersEndWithIt()
    {
        QFETCH(bool, saveFails);
        ExchangeFixture f;
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = true;
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.answerMessage(MsgAnswer::No);
        f.fakeUi.answerMessage(MsgAnswer::No);
        if (saveFails) {
            f.fakeUi.answerMessage(MsgAnswer::Yes);
            f.fakeUi.answerFile(f.dir.filePath(QStringLiteral("missing/scope.rmt")));
            f.fakeUi.answerMessage(MsgAnswer::Ok); // what the failed save says
        } else {
            f.fakeUi.answerMessage(MsgAnswer::Cancel);
        }
        int step = 0;
        f.atTurn = [&] {
            if (!exchangeRunning())
                return;
            if (step == 0 && f.sim.lines().size() >= 5) {
                step = 1;
                f.main->action(QStringLiteral("mnuFileExit"))->trigger();
            } else if (step == 1 && !f.main->isVisible()) {
                // Decided, out of view: the control file changes as the
                // download unwinds.
                step = 2;
                app().Settings.CH1VoltDiv = QStringLiteral("2.00V");
            }
        };
        const int end = runProgram(f, [&] { pane->cmdDownload()->click(); });
        f.atTurn = {};
        QCOMPARE(step, 2);
        const QStringList sheetAndCtrl{QStringLiteral("sheet"), QStringLiteral("control file")};
        QCOMPARE(questionsAsked(f.fakeUi), sheetAndCtrl + QStringList{QStringLiteral("control file")});
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        QVERIFY2(end == StayedInView, qPrintable(endName(end)));
        QVERIFY(inView(f));
        QVERIFY(!f.main->unloaded());
        // Asked to end again: both documents are asked about.
        f.fakeUi.clear();
        f.fakeUi.answerMessage(MsgAnswer::No);
        f.fakeUi.answerMessage(MsgAnswer::No);
        const int again = runProgram(f, [&] { f.main->action(QStringLiteral("mnuFileExit"))->trigger(); });
        QCOMPARE(questionsAsked(f.fakeUi), sheetAndCtrl);
        QVERIFY2(again == Ended, qPrintable(endName(again)));
        checkShutDown(f);
    }

    // The session manager's end that comes while a question is open (a
    // forced logout, whose manager does not wait for the answer) joins that
    // question, whether it is the logout's own (its data request) or File >
    // Exit's, with nothing running or during an upload: the question is
    // asked once; No ends the program (the logout's data request says to go
    // on), with nothing more shown (no box says what the end cut short);
    // Cancel keeps the program in view, the upload whole.
    void theSessionsEndJoinsAnOpenQuestion_data()
    {
        QTest::addColumn<bool>("logout");
        QTest::addColumn<int>("op");
        QTest::addColumn<bool>("cancel");
        for (bool logout : {true, false})
            for (Op o : {Op::Nothing, Op::Upload})
                for (bool cancel : {false, true})
                    QTest::addRow("%s's question, %s, %s", logout ? "the logout" : "File > Exit", opName(o),
                                  cancel ? "Cancel" : "No")
                        << logout << int(o) << cancel;
    }
    void theSessionsEndJoinsAnOpenQuestion()
    {
        QFETCH(bool, logout);
        QFETCH(int, op);
        QFETCH(bool, cancel);
        ExchangeFixture f;
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = false;
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.setModal(true);
        f.fakeUi.holdEveryDialog(HeldMs);
        f.fakeUi.answerMessage(cancel ? MsgAnswer::Cancel : MsgAnswer::No);
        // As the question opens, the session manager ends the session.
        bool questionOpened = false;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (m.buttons != MsgButtons::YesNoCancel || questionOpened)
                return;
            questionOpened = true;
            nativeinput::queueSessionEnd();
        };
        int requests = 0;
        bool logoutGoesOn = false;
        const auto ask = [&] {
            if (!logout) {
                f.main->action(QStringLiteral("mnuFileExit"))->trigger();
                return;
            }
            ++requests;
            logoutGoesOn = f.main->commitSessionData([] { return true; });
        };
        bool asked = false;
        f.atTurn = [&] {
            if (asked || !exchangeRunning() || f.sim.lines().size() < 5)
                return;
            asked = true;
            ask();
        };
        const int end = runProgram(f, [&] {
            if (Op(op) == Op::Upload) {
                pane->cmdUpload()->click();
            } else {
                asked = true;
                ask();
            }
        });
        f.atTurn = {};
        f.fakeUi.onMessage = {};
        QVERIFY2(questionOpened, "the question never came");
        QCOMPARE(requests, logout ? 1 : 0);
        QCOMPARE(questionsAsked(f.fakeUi), QStringList{QStringLiteral("sheet")});
        QVERIFY2(f.fakeUi.mostOpenAtOnce() <= 1,
                 qPrintable(QStringLiteral("%1 boxes open at once").arg(f.fakeUi.mostOpenAtOnce())));
        // The question, and nothing else.
        QCOMPARE(f.fakeUi.messages().size(), 1);
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        if (cancel) {
            QVERIFY2(end == StayedInView, qPrintable(endName(end)));
            QVERIFY(inView(f));
            QVERIFY(!logoutGoesOn);
            QVERIFY(app().Sheet.Modified);
            QVERIFY(!settingsStored());
            QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), 0);
            if (Op(op) == Op::Upload) {
                QVERIFY(app().updown.UploadWhole);
                QVERIFY(!lastExchangeAbandoned());
            }
            return;
        }
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        QCOMPARE(logoutGoesOn, logout);
        checkShutDown(f);
    }

    // SIGTERM, SIGHUP and SIGINT take the session's end's road: with the data
    // sheet modified, its question; No ends the program with the settings
    // stored and the keys' unlock the last line the instrument heard;
    // Cancel keeps it. A second signal while the question is open joins it.
    // A signal the program was started with ignored stays ignored.
    void aSignalTakesTheSessionsEndsRoad_data()
    {
        QTest::addColumn<int>("sig");
        QTest::addColumn<QString>("how");
        for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
            for (const char *how : {"No", "Cancel", "a second signal, No"})
                QTest::addRow("%s, %s", strsignal(sig), how) << sig << QString::fromLatin1(how);
        }
        QTest::addRow("%s ignored at the start", strsignal(SIGHUP)) << int(SIGHUP) << QStringLiteral("ignored");
        QTest::addRow("%s while the program starts, No", strsignal(SIGTERM)) << int(SIGTERM) << QStringLiteral("at the start");
    }
    void aSignalTakesTheSessionsEndsRoad()
    {
        QFETCH(int, sig);
        QFETCH(QString, how);
        // The program starts with the signals' default handling (a shell
        // that runs the test in the background ignores SIGINT for it), or,
        // in the last row, with the signal ignored.
        const bool ignored = how == QLatin1String("ignored");
        struct sigaction former[3] {};
        const int numbers[3] = {SIGTERM, SIGHUP, SIGINT};
        for (int i = 0; i < 3; ++i) {
            struct sigaction start {};
            start.sa_handler = ignored && numbers[i] == sig ? SIG_IGN : SIG_DFL;
            sigemptyset(&start.sa_mask);
            QCOMPARE(sigaction(numbers[i], &start, &former[i]), 0);
        }
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < 3; ++i)
                sigaction(numbers[i], &former[i], nullptr);
        });
        ExchangeFixture f;
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = false;
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.setModal(true);
        f.fakeUi.holdEveryDialog(HeldMs);
        const bool cancel = how == QLatin1String("Cancel");
        if (!ignored)
            f.fakeUi.answerMessage(cancel ? MsgAnswer::Cancel : MsgAnswer::No);
        bool again = false;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (m.buttons == MsgButtons::YesNoCancel && how == QLatin1String("a second signal, No") && !again) {
                again = true;
                raise(sig);
            }
        };
        int end = -1;
        if (how == QLatin1String("at the start")) {
            // Caught as the program's start catches it, and read before its
            // loop runs: carried out once it runs.
            {
                const SystemEndRequests outside;
                raise(sig);
                handlePendingEvents();
                QVERIFY(f.fakeUi.messages().isEmpty());
                end = runProgram(f, [] {});
            }
        } else {
            end = runProgram(f, [&] { raise(sig); });
        }
        f.fakeUi.onMessage = {};
        // Once the loop has ended, the signals are handled as they were.
        for (int n : numbers) {
            struct sigaction now {};
            QCOMPARE(sigaction(n, nullptr, &now), 0);
            QVERIFY(now.sa_handler == (ignored && n == sig ? SIG_IGN : SIG_DFL));
        }
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        if (ignored) {
            QVERIFY2(end == StayedInView, qPrintable(endName(end)));
            QVERIFY(f.fakeUi.messages().isEmpty());
            return;
        }
        QCOMPARE(questionsAsked(f.fakeUi), QStringList{QStringLiteral("sheet")});
        QCOMPARE(f.fakeUi.messages().size(), 1);
        if (cancel) {
            QVERIFY2(end == StayedInView, qPrintable(endName(end)));
            QVERIFY(inView(f));
            QVERIFY(!settingsStored());
            QCOMPARE(f.sim.count(":KEY:LOCK DISABLE"), 0);
            return;
        }
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        checkShutDown(f);
    }

    // A close in a transfer's first moments, between the click on Download,
    // Upload or a waveform window's Refresh and the transfer's first line,
    // is held as one during the transfer: its question comes with the
    // transfer held beneath it (no line goes out while it is open). Cancel
    // leaves the transfer to run whole, and no question comes later by
    // itself; No takes the window from view, abandons the transfer before its
    // first line and ends the program within 2 s of the answer, on the
    // program's clock.
    void aCloseInATransfersFirstMomentsIsHeld_data()
    {
        QTest::addColumn<int>("road");
        QTest::addColumn<int>("op");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<bool>("cancel");
        for (Road r : {Road::Serial, Road::Usb})
            for (Op o : {Op::Download, Op::Upload, Op::Refresh})
                for (int ms : {0, 10, 50, 90})
                    for (bool cancel : {true, false})
                        QTest::addRow("%s, %s, %d ms after the click, %s", roadName(r), opName(o), ms,
                                      cancel ? "Cancel" : "No")
                            << int(r) << int(o) << ms << cancel;
    }
    void aCloseInATransfersFirstMomentsIsHeld()
    {
        QFETCH(int, road);
        QFETCH(int, op);
        QFETCH(int, afterMs);
        QFETCH(bool, cancel);
        ExchangeFixture f;
        QVERIFY(useRoad(f, Road(road)));
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        frmWave *wave = nullptr;
        if (Op(op) == Op::Refresh) {
            app().shell.RefreshType = QStringLiteral("Single");
            wave = f.addWaveWindow();
            QVERIFY(wave);
        }
        // The clock moves on 10 ms a turn, so that the close lands where it
        // is meant to.
        setPump([&f] {
            if (f.atTurn)
                f.atTurn();
            handlePendingEvents();
            f.serial->pumpOnce(f.clock, 10);
        });
        f.sim.handle(":CHANNEL2:SCALE 5V", Qm4100Sim::Framing::LengthPrefix);
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = false;
        f.sim.clearLog();
        f.fakeUi.clear();
        constexpr int HoldMs = 1000;
        f.fakeUi.holdEveryDialog(HoldMs);
        f.fakeUi.answerMessage(cancel ? MsgAnswer::Cancel : MsgAnswer::No);
        qint64 clickAt = -1;
        qint64 askedAt = -1;
        qsizetype linesAtTheClose = -1;
        QStringList beforeTheQuestion;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (m.buttons == MsgButtons::YesNoCancel && askedAt < 0) {
                askedAt = appClock().nowMs();
                beforeTheQuestion = f.simLines();
            }
        };
        bool inViewAfterNo = false;
        f.atTurn = [&] {
            if (clickAt < 0)
                return;
            if (linesAtTheClose < 0 && appClock().nowMs() - clickAt >= afterMs) {
                linesAtTheClose = f.sim.lines().size();
                QVERIFY(nativeinput::queueCloseBox(f.main.get()));
            }
            if (!cancel && askedAt >= 0 && appClock().nowMs() >= askedAt + HoldMs && !modalWindowOpen())
                inViewAfterNo = inViewAfterNo || f.main->isVisible() || ExchangeFixture::transferDialog();
        };
        const int end = runProgram(f, [&] {
            clickAt = appClock().nowMs();
            switch (Op(op)) {
            case Op::Download: pane->cmdDownload()->click(); break;
            case Op::Upload: pane->cmdUpload()->click(); break;
            case Op::Refresh: wave->cmdRefresh->click(); break;
            case Op::Nothing: break;
            }
        });
        f.atTurn = {};
        f.fakeUi.onMessage = {};
        QCOMPARE(linesAtTheClose, qsizetype(0));
        QVERIFY2(askedAt >= 0, "the question never came");
        // The close came before the first line; it is taken in a turn of its
        // own, by when the transfer's first line may have gone out (the
        // last rows): held, nothing more went out while the question was
        // open.
        QVERIFY(beforeTheQuestion.size() <= 1);
        const auto &log = f.sim.log();
        for (qsizetype i = beforeTheQuestion.size(); i < log.size(); ++i)
            QVERIFY2(log[i].atMs >= askedAt + HoldMs,
                     qPrintable(QStringLiteral("%1 went out %2 ms after the question opened")
                                    .arg(QString::fromLatin1(log[i].line)).arg(log[i].atMs - askedAt)));
        QCOMPARE(questionsAsked(f.fakeUi), QStringList{QStringLiteral("sheet")});
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        if (cancel) {
            QVERIFY2(end == StayedInView, qPrintable(endName(end)));
            QVERIFY(inView(f));
            QVERIFY(!lastExchangeAbandoned());
            switch (Op(op)) {
            case Op::Download:
                QVERIFY(app().xfer.RequestComplete);
                QVERIFY(treeShows(f, FiveVolts));
                QVERIFY(app().ctrl.CtrlFileModified);
                break;
            case Op::Upload: QVERIFY(app().updown.UploadWhole); break;
            case Op::Refresh:
                QVERIFY(app().xfer.RequestComplete);
                QVERIFY(app().Sheet.WaveDocs[0].HasData);
                break;
            case Op::Nothing: break;
            }
            QCOMPARE(f.fakeUi.messages().size(), 1);
            return;
        }
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        QVERIFY2(!inViewAfterNo, "a window of the program stayed in view after No");
        QVERIFY2(appClock().nowMs() - (askedAt + HoldMs) < 2000,
                 qPrintable(QStringLiteral("the end took %1 ms after No").arg(appClock().nowMs() - askedAt - HoldMs)));
        // Nothing of the transfer went out after the question: the keys'
        // unlock is all the instrument heard since.
        QCOMPARE(f.simLines(), beforeTheQuestion + QStringList{QStringLiteral(":KEY:LOCK DISABLE")});
        checkShutDown(f);
    }

    // A decided close takes every window of the program's own from view at
    // once, the floating panes and the transfer dialog with the main window,
    // while it waits for the download it abandoned to unwind. A question
    // that then comes (the control file changed as the download unwound)
    // shows alone; its Cancel brings back every window the close took from
    // view, its No ends the program.
    void aDecidedCloseTakesEveryWindowFromView_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Cancel at the question that follows") << true;
        QTest::newRow("No at the question that follows") << false;
    }
    void aDecidedCloseTakesEveryWindowFromView()
    {
        QFETCH(bool, cancel);
        ExchangeFixture f;
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        QDockWidget *panes[] = {f.main->pane(QStringLiteral("DataSheet")), f.main->pane(QStringLiteral("Controller"))};
        for (QDockWidget *d : panes) {
            d->setFloating(true);
            d->show();
            QVERIFY(d->isVisible() && d->isWindow());
        }
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = true;
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.answerMessage(MsgAnswer::No);
        f.fakeUi.answerMessage(MsgAnswer::No);
        f.fakeUi.answerMessage(cancel ? MsgAnswer::Cancel : MsgAnswer::No);
        // The windows in view as the question that follows opens.
        QStringList inViewAtTheQuestion;
        f.fakeUi.onMessage = [&](const RecordedMessage &m) {
            if (m.buttons == MsgButtons::YesNoCancel && questionsAsked(f.fakeUi).size() == 3)
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        inViewAtTheQuestion << w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
        };
        int step = 0;
        QStringList inViewWhileItWaits;
        bool dialogWasUp = false;
        f.atTurn = [&] {
            if (!exchangeRunning())
                return;
            if (step == 0 && f.sim.lines().size() >= 5) {
                step = 1;
                dialogWasUp = ExchangeFixture::transferDialog() != nullptr;
                f.main->action(QStringLiteral("mnuFileExit"))->trigger();
            } else if (step == 1 && !f.main->isVisible()) {
                // Decided, waiting for the download to unwind: nothing of the
                // program in view. The control file changes meanwhile.
                step = 2;
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible())
                        inViewWhileItWaits << w->objectName() + QLatin1Char(' ') + QLatin1String(w->metaObject()->className());
                app().Settings.CH1VoltDiv = QStringLiteral("2.00V");
            }
        };
        const int end = runProgram(f, [&] { pane->cmdDownload()->click(); });
        f.atTurn = {};
        f.fakeUi.onMessage = {};
        QCOMPARE(step, 2);
        QVERIFY(dialogWasUp);
        QVERIFY2(inViewWhileItWaits.isEmpty(), qPrintable(inViewWhileItWaits.join(QStringLiteral(", "))));
        QVERIFY2(inViewAtTheQuestion.isEmpty(), qPrintable(inViewAtTheQuestion.join(QStringLiteral(", "))));
        QCOMPARE(questionsAsked(f.fakeUi).size(), 3);
        QCOMPARE(f.fakeUi.pendingAnswers(), 0);
        if (!cancel) {
            QVERIFY2(end == Ended, qPrintable(endName(end)));
            checkShutDown(f);
            return;
        }
        QVERIFY2(end == StayedInView, qPrintable(endName(end)));
        QVERIFY(inView(f));
        for (QDockWidget *d : panes)
            QVERIFY2(d->isVisible() && d->isFloating(), qPrintable(d->objectName()));
    }

    // A logout's data request that comes while a decided close waits for its
    // exchange to unwind is told to go on, and that is final: the end that
    // follows asks nothing more, not even about what changed as the
    // exchange unwound, and ends the program.
    void aLogoutToldToGoOnIsFinal()
    {
        ExchangeFixture f;
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        app().Sheet.Modified = true;
        app().ctrl.CtrlFileModified = true;
        f.sim.clearLog();
        f.fakeUi.clear();
        f.fakeUi.answerMessage(MsgAnswer::No);
        f.fakeUi.answerMessage(MsgAnswer::No);
        int step = 0;
        bool goesOn = false;
        f.atTurn = [&] {
            if (!exchangeRunning())
                return;
            if (step == 0 && f.sim.lines().size() >= 5) {
                step = 1;
                f.main->action(QStringLiteral("mnuFileExit"))->trigger();
            } else if (step == 1 && !f.main->isVisible()) {
                step = 2;
                goesOn = f.main->commitSessionData([] { return true; });
                // The control file changes as the download unwinds.
                app().Settings.CH1VoltDiv = QStringLiteral("2.00V");
            }
        };
        const int end = runProgram(f, [&] { pane->cmdDownload()->click(); });
        f.atTurn = {};
        QCOMPARE(step, 2);
        QVERIFY(goesOn);
        const QStringList sheetAndCtrl{QStringLiteral("sheet"), QStringLiteral("control file")};
        QCOMPARE(questionsAsked(f.fakeUi), sheetAndCtrl);
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        checkShutDown(f);
    }

    // The end stores every setting in one write of the settings file,
    // whatever ran when it was asked.
    void theEndWritesTheSettingsOnce_data()
    {
        QTest::addColumn<int>("op");
        for (Op o : {Op::Nothing, Op::Upload})
            QTest::addRow("%s", opName(o)) << int(o);
    }
    void theEndWritesTheSettingsOnce()
    {
        QFETCH(int, op);
        ExchangeFixture f;
        auto *pane = f.main->findChild<frmCtrlList *>();
        QVERIFY(pane);
        app().Sheet.Modified = false;
        app().ctrl.CtrlFileModified = false;
        f.fakeUi.clear();
        f.fakeUi.setFallbackAnswer(MsgAnswer::Ok);
        const QString store = settingsFilePath();
        FileReplacements replaced(QFileInfo(store).absolutePath());
        QVERIFY(replaced.watching());
        bool asked = false;
        f.atTurn = [&] {
            if (asked || !exchangeRunning() || f.sim.lines().size() < 5)
                return;
            asked = true;
            f.main->action(QStringLiteral("mnuFileExit"))->trigger();
        };
        const int end = runProgram(f, [&] {
            if (Op(op) == Op::Upload) {
                pane->cmdUpload()->click();
            } else {
                asked = true;
                f.main->action(QStringLiteral("mnuFileExit"))->trigger();
            }
        });
        f.atTurn = {};
        QVERIFY2(end == Ended, qPrintable(endName(end)));
        checkShutDown(f);
        QCOMPARE(replaced.count(QFileInfo(store).fileName()), 1);
    }
};

QTEST_MAIN(TestProgramEnd)
#include "tst_programend.moc"
