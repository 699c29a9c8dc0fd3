#pragma once
// frmPrgress: the transfer dialog. A small modeless window with one progress
// bar; the work is done by its TransferRunner. It opens where the user last
// left it (moved off the waiting window's controls), without taking the
// focus, refuses to close while a transfer runs, and closes itself (and is
// deleted) when its one transfer is done; a failure the link tells of hides
// it at once.

#include "transfer/transfercaptions.h"
#include "transfer/transferrunner.h"

#include <QDialog>

class QProgressBar;

class frmPrgress : public QDialog {
    Q_OBJECT
public:
    explicit frmPrgress(QWidget *parent = nullptr);
    ~frmPrgress() override;

    // Sets the caption for lang; any lang other than 0 and 1 keeps it.
    void setCaption(TransferCaption caption, int lang);
    TransferRunner &runner() { return runner_; }
    QProgressBar *ProgressBar1 = nullptr;

    // Esc: refused while a request runs, as the close box is.
    void reject() override;

    // Keeps the dialog at its stored place unless it would cover requester's
    // Refresh/Stop button "cmdRefresh" or a pane header; then places it over
    // requester's picture (the part below that button), or with no requester
    // shown over the main window's item area, covering neither. A place the
    // dialog was put in is not stored; one the user gave it is (once, when
    // the dialog closes, and only when it differs from where it was put).
    void keepClearOf(const QWidget *requester);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void showBar();
    // The transfer has ended early (a failure of the link): the dialog is
    // hidden at once.
    void transferEnded();
    TransferRunner runner_;
    QPoint placedAt_;           // pixels, where it was put (its stored place, or keepClearOf()'s)
};

// The request protocol of a requesting window: captions and loads the
// dialog, sets the request globals (CurrentDoc for kind 6), shows the dialog
// without waiting and waits in the event loop until TransferDone. barAtOne: the data
// window's bar start. Returns false, and does nothing, while another transfer
// runs (TransferBusy). The request is one exchange (LinkExchange); after it
// app().xfer.RequestComplete tells whether the transfer passed its commit
// point (every reply and block came and was valid, and no Stop, Disconnect or
// close came before the end of its closing pause).
// requester: the waiting window, kept clear of (keepClearOf()).
// commit: what the requester takes from the transfer; it runs at the commit
// point, with the request's own commit, and only when the transfer is
// complete there.
bool RunTransferRequest(TransferCaption caption, int kind, int slot = 0, bool barAtOne = false,
                        const QWidget *requester = nullptr, std::function<void()> commit = {});

// Shows the dialog for a request whose globals the caller has already set
// (RequestKind, TransferDone false), captioned caption, without waiting: the
// caller waits in the event loop until TransferDone. Used by the controller's Upload and
// Download.
void ShowTransferDialog(const QString &caption);


// The waveform window's load of slot: requests kind 6 when at least one of
// the record's show flags is set (the window's progress percentage starts at
// 1); a record with no source shown requests nothing. False when nothing ran.
// commit: as for RunTransferRequest.
bool RequestWaveformLoad(int slot, std::function<void()> commit = {});
