#pragma once
// The main window: menus, toolbar, status bar with the connection lamps, the
// two docked panes ("DataSheet" and "Controller") and the area of the item
// windows; its timers (tick counter, status reset, the deferred start-up
// step), the serial-port event texts, and start-up load and close.

#include "platform/pump.h"
#include "shell/saveanswers.h"
#include "shell/softwaresettings.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class ClockTimer;
class ItemArrangement;
class CommPort;
class QAction;
class QDockWidget;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class PaneWidths;

class frmMain final : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget *parent = nullptr);
    ~frmMain() override;

    // The load: start values, recent menus, settings, language, optional
    // connect, slot flags, panes docked (hidden until showPanesBeforeTheWindow()
    // or the start-up step shows them).
    void MDIForm_Load();
    // The start's panes shown before the window is: its first painting
    // holds them (the start-up step, after the window, then only opens the
    // files the options name).
    void showPanesBeforeTheWindow() { showPanes(); }

    // Menu commands.
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    void mnuFileSaveDataSheet_Click();
    void mnuFileSaveCtrlFile_Click();
    void mnuFileSaveAll_Click();
    void mnuFilePageSetup_Click();
    void mnuFileRecentCtrl_Click(int index);
    void mnuFileRecentSheet_Click(int index);
    // File > Exit.
    void mnuFileExit_Click();
    // The program is asked to end (File > Exit, the window's close, the
    // session's end): the save questions due, then, decided, the window goes
    // from view, a running exchange is abandoned and, once it has unwound,
    // the window unloads and the program ends. Asked while an end asks or
    // unwinds, it joins that one. Cancel leaves everything as it was.
    void requestEnd();
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuViewController_Click();
    void mnuViewDataBrowser_Click();
    void mnuToolsConnect_Click();
    void mnuToolsDisconnect_Click();
    void mnuToolsOptions_Click();
    void mnuWindowCascade_Click();
    void mnuWindowTileHorizontal_Click();
    void mnuWindowTileVertical_Click();
    void mnuWindowArrangeIcons_Click();
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();
    void mnuLanguage_Click(int lang); // 0 Chinese, 1 English

    // Toolbar dispatch by the button's key ("New", "Connect", ...).
    void tbToolBar_ButtonClick(const QString &key);

    // A serial-port event by the control's event code; input: the bytes of a
    // data-received event (code 2).
    void MSComm1_OnComm(int event, const QByteArray &input = QByteArray());

    void ShowPane(const QString &key);
    void HidePane(const QString &key);
    // Keeps the connection lamps where they can be seen.
    void MDIForm_Resize();
    // Shows the lamp of the link's state.
    void updateConnectionLamps();
    // Buttons 11 to 13 (add waveform, measure, data) follow the data sheet.
    void setAddItemButtonsEnabled(bool enabled);

    // Controls by name, for the other subsystems and for tests.
    QAction *action(const QString &name) const;
    QMenu *menu(const QString &name) const;
    QDockWidget *pane(const QString &key) const;
    QToolBar *toolBar() const { return tbToolBar_; }
    QMdiArea *mdiArea() const { return mdi_; }
    QString statusText() const;
    QLabel *lamp(bool connected) const { return connected ? picLED_ON_ : picLED_OFF_; }
    // True once the program's end has been carried out (the unload has run).
    bool unloaded() const { return ending_ == Ending::Done; }

    // The desktop's session (programloop.h). Before a logout: the save
    // questions of the close, asked when one is due and mayAsk() (the
    // session manager lets the program ask) says so; false when one was
    // cancelled (the logout is cancelled). While the questions of a close
    // (or a dialog they opened) are open, false without asking: the user's
    // answer there decides. While a decided close waits or unloads, true.
    bool commitSessionData(const std::function<bool()> &mayAsk);
    // The session ends (or the system asks the program to end: a quit event,
    // SIGTERM, SIGHUP, SIGINT): a dialog left open closes as by its frame,
    // then the window closes as by its close box, without asking again about
    // the changes the session's questions were answered No for, as long as
    // those answers hold (shell/saveanswers.h). While questions are open (a
    // close's or a logout's) it joins them: their No or Yes ends the
    // program, their Cancel keeps it. Once decided, the end waits for no
    // answer: nothing it cuts short shows a box (dialogsUnattended()), and it
    // asks nothing more.
    void closeForSessionEnd();
    // Whether the start-up step waits until the window is on screen: where a
    // window system shows windows some time after show() (not offscreen),
    // unless set otherwise before the window is shown.
    void setStartStepWaitsForScreen(bool waits) { startStepWaitsForScreen_ = waits; }
    // The longest it waits (ms).
    static constexpr int StartStepScreenWaitMs = 500;

protected:
    void closeEvent(QCloseEvent *e) override;
    // New and Open, once no exchange runs.
    void newDocument();
    void openDocument();
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    void buildStatusBar();
    void buildPanes();
    void bindControllerHooks();
    void buildTimers();
    void installLanguageLoaders();
    void refreshRecentMenus();
    void rebuildWindowMenu();
    void TimerInit_Timer();
    // The panes shown, in the user's layout of the last run (once).
    void showPanes();
    bool panesShown_ = false;
    // True when the start-up step is to wait until the window is on screen
    // (armed then: the step runs at its first painting or after a while).
    bool startStepWaitsForTheScreen();
    void CommTimer_Timer();
    // The save questions of a close (those asked for that are due); false
    // when one was cancelled or its save not made.
    bool QueryUnload(bool askSheet = true, bool askCtrl = true);
    void Unload();
    void openHelp();
    void applyWindowRect(const TwipsRect &tw);
    // The user's pane layout of the last run, or the first split when there
    // is none or it leaves a pane out of the dock areas.
    void restorePaneLayout();
    // Both panes docked (not floating) and the toolbar at the top.
    bool panesInPlace() const;
    // Shows text, given in either language, in the status panel in the
    // language in force; a language switch shows it again in the new one.
    void setStatusText(const QString &text);
    void showStatusText(int lang);
    QAction *addAction(QMenu *m, const char *name, const QString &text, void (frmMain::*slot)());

    QMdiArea *mdi_ = nullptr;
    QToolBar *tbToolBar_ = nullptr;
    QLabel *status_ = nullptr;
    QString statusKept_; // the status panel's text as it was given
    QLabel *date_ = nullptr;
    QLabel *time_ = nullptr;
    QLabel *picLED_ON_ = nullptr;
    QLabel *picLED_OFF_ = nullptr;
    QDockWidget *dataSheetDock_ = nullptr;
    QDockWidget *controllerDock_ = nullptr;
    QWidget *frmDataSheetTree_ = nullptr;
    QWidget *frmCtrlList_ = nullptr;
    PaneWidths *paneWidths_ = nullptr;
    QMenu *windowMenu_ = nullptr;
    QList<QAction *> windowListActions_;
    std::unique_ptr<ItemArrangement> arrangement_;
    std::unique_ptr<ClockTimer> CommTimer;
    std::unique_ptr<ClockTimer> TimerInit;
    std::unique_ptr<ClockTimer> TimeOutTimer;
    std::unique_ptr<ClockTimer> CommBusyTimer;
    std::unique_ptr<ClockTimer> clockPanelTimer_;
    CommPort *ownComm_ = nullptr;
    QByteArray CommInput;
    // Shows or takes away one of the signs of an exchange with the instrument.
    void showBusyNotice(BusyNotice n, bool on);
    // Shows n in the status bar, for forMs when above 0, else until it is
    // switched off.
    void showNotice(BusyNotice n, int forMs);
    // Whether the status bar still shows the notice last shown.
    bool noticeShown() const;
    // Takes the notice away (or goes back to the one of a connection still
    // being made).
    void endNotice();
    // Shows the notice on screen again in lang.
    void showNoticeIn(int lang);
    BusyNotice notice_ = BusyNotice::Stopping;
    QString noticeText_; // the notice's text as shown
    std::unique_ptr<ClockTimer> noticeTimer_;
    bool connecting_ = false; // the status bar says a connection is being made
    // Where the program's end stands (requestEnd()).
    enum class Ending {
        No,             // not asked, or cancelled
        Asking,         // its save questions (or a logout's) are open
        AwaitingUnwind, // decided: out of view, it waits for an exchange to unwind
        Unloading,      // decided: the unload runs
        Done,           // unloaded: the close is accepted, the program ends
    };
    Ending ending_ = Ending::No;
    // A close event's request waits for its turn of the event loop.
    bool endRequestQueued_ = false;
    // The close's questions were answered and none cancelled (or none was
    // due): the window closes once no exchange runs.
    bool closeDecided_ = false;
    // The answers of the close decided, and of the session's data request
    // (commitSessionData()).
    SaveAnswers decision_;
    SaveAnswers session_;
    // The close under way is the session's end (or a signal's).
    bool sessionEnding_ = false;
    // The session's end came while questions were open, and joined them.
    bool sessionEndJoined_ = false;
    // A logout's data request was told to go on while the decided close
    // waited: the end asks nothing more.
    bool logoutToldToGoOn_ = false;
    // closeForSessionEnd() in a turn of the event loop of its own.
    void closeForSessionEndLater();
    // A decided close takes from view the main window and every other window
    // of the program's own (floating panes, the transfer dialog, tool
    // windows); a cancel after its exchange unwound brings them back.
    void takeEverythingFromView();
    void bringBackWhatWasHidden();
    QList<QPointer<QWidget>> hiddenAtDecision_;
    bool startStepWaitsForScreen_;
    bool waitedForScreen_ = false;
};

// Opens a help file with the desktop's viewer; tests install their own (an
// empty function restores the desktop's). Returns false when it could not.
void setHelpOpener(std::function<bool(const QString &path)> opener);
