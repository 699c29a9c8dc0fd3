#include "transfer/frmprgress.h"

#include <algorithm>

#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "platform/pump.h"
#include "transfer/dialogplace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>

namespace {
// The dialog the link's failures are told to (the one made last: an earlier
// one may still wait for its deletion).
frmPrgress *gFailureListener = nullptr;

QSize screenPixels()
{
    if (const QScreen *s = QGuiApplication::primaryScreen())
        return s->geometry().size();
    return QSize(1024, 768);
}

// QProgressBar paints a visible change of its value there and then, and the
// window system is made to show it at once; here the bar takes the value and
// is drawn at the event loop's next paint, which every step of a transfer
// lets through.
void setBarLater(QProgressBar *bar, int value)
{
    if (bar->value() == value)
        return;
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(true); // asks for the paint
}
} // namespace

frmPrgress::frmPrgress(QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // It comes and goes with every transfer: it never takes the keyboard
    // focus, so an open menu, a text box being typed into or an editor keeps
    // it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Progress"));
    setFixedSize(4515 / TwipsPerPixel, 690 / TwipsPerPixel);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(240 / TwipsPerPixel, 120 / TwipsPerPixel, 3975 / TwipsPerPixel,
                              345 / TwipsPerPixel);
    ProgressBar1->setRange(0, TransferRunner::BarMax);
    ProgressBar1->setTextVisible(false);

    // Place the dialog where it was last closed.
    const QSize screen = screenPixels();
    const QPoint place = TransferDialogPlace(screen.width() * TwipsPerPixel, screen.height() * TwipsPerPixel,
                                             width() * TwipsPerPixel, height() * TwipsPerPixel);
    placedAt_ = QPoint(place.x() / TwipsPerPixel, place.y() / TwipsPerPixel);
    move(placedAt_);

    runner_.onRepaint = [this] { showBar(); };
    // The settings upload and download drive the bar themselves, a step per
    // line; it is drawn at the next paint as the transfers' steps are.
    app().updown.ShowProgress = [this](double value) {
        setBarLater(ProgressBar1, std::clamp(int(value), 0, int(TransferRunner::BarMax)));
    };
    runner_.onFinished = [this] { close(); };
    // A failure the link tells of has ended the transfer: the dialog goes
    // before the message shows (it closes for good, its place stored, when
    // the runner ends), and so does a waveform window's own percentage.
    gFailureListener = this;
    setLinkFailureNotice([this] { transferEnded(); });
    runner_.load();
    showBar();
}

frmPrgress::~frmPrgress()
{
    app().updown.ShowProgress = nullptr;
    if (gFailureListener == this) {
        gFailureListener = nullptr;
        setLinkFailureNotice({});
    }
}

void frmPrgress::transferEnded()
{
    const TransferRequest &req = app().transfer;
    if (!req.TransferBusy)
        return; // its transfer is over already
    hide();
    if (req.RequestKind == 6 && req.CurrentDoc >= 0 && req.CurrentDoc < DataSheet::WaveSlots)
        if (const auto &hideWave = app().xfer.HideWaveProgress)
            hideWave(req.CurrentDoc);
}

void frmPrgress::setCaption(TransferCaption caption, int lang)
{
    const QString text = TransferCaptionText(caption, lang);
    if (!text.isNull())
        setWindowTitle(text);
}

void frmPrgress::showBar()
{
    setBarLater(ProgressBar1, int(runner_.bar()));
}

void frmPrgress::closeEvent(QCloseEvent *event)
{
    if (!TransferRunner::mayClose()) {
        event->ignore();
        return;
    }
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    // Only a place the user gave it is stored: where it was put (its stored
    // place, or one chosen to keep the waiting window's controls clear)
    // writes nothing, so that a refresh that loads again and again leaves
    // the settings file alone.
    if (pos() != placedAt_)
        SaveTransferDialogPlace(QPoint(x() * TwipsPerPixel, y() * TwipsPerPixel));
    event->accept();
}

void frmPrgress::reject()
{
    // QDialog's own rejection closes without asking closeEvent().
    if (TransferRunner::mayClose())
        QDialog::reject();
}

void frmPrgress::keepClearOf(const QWidget *requester)
{
    // The dialog stays where it was last left unless it would cover what the
    // user may need while it waits: the waiting window's Refresh/Stop button
    // or a pane's header. Then it goes over the waiting window's picture, or
    // else over the main window's item area, clear of them.
    const QWidget *over = requester && requester->isVisible() ? requester : nullptr;
    const QWidget *main = over ? over->window() : static_cast<QWidget *>(app().shell.MainForm.data());
    if (!over && main && main->isVisible()) {
        const auto *centre = qobject_cast<const QMainWindow *>(main);
        over = centre && centre->centralWidget() ? centre->centralWidget() : main;
    }
    if (!over || !over->isVisible())
        return;
    QList<QRect> keepClear;
    QRect picture(over->mapToGlobal(QPoint(0, 0)), over->size());
    if (const auto *button = over->findChild<QWidget *>(QStringLiteral("cmdRefresh"))) {
        const QRect b(button->mapToGlobal(QPoint(0, 0)), button->size());
        keepClear << b;
        picture.setTop(std::max(picture.top(), b.bottom() + 1));
    }
    // The pane headers: each pane's part above its content.
    for (const QDockWidget *dock : over->window()->findChildren<QDockWidget *>()) {
        if (!dock->isVisible())
            continue;
        const int contentTop = dock->widget() ? dock->widget()->y() : dock->height();
        keepClear << QRect(dock->mapToGlobal(QPoint(0, 0)), QSize(dock->width(), std::max(1, contentTop)));
    }
    const QScreen *screen = over->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Not shown yet, the dialog has no frame: allow for its title bar.
    QSize outer = frameSize();
    if (!isVisible())
        outer.rheight() += style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    const QPoint at = PlaceClearOf(pos(), outer, picture, keepClear, area);
    if (at != pos()) {
        move(at);
        placedAt_ = at;
    }
}

namespace {
// A window shown while a menu is open closes the menu: while one is open the
// transfer runs without its dialog (the waiting window shows its own
// progress, the status bar that input waits).
void showUnlessAMenuIsOpen(frmPrgress *dialog)
{
    if (!QApplication::activePopupWidget())
        dialog->show();
}
} // namespace

bool RunTransferRequest(TransferCaption caption, int kind, int slot, bool barAtOne, const QWidget *requester,
                        std::function<void()> commit)
{
    TransferRequest &req = app().transfer;
    if (req.TransferBusy)
        return false;
    app().xfer.RequesterCommit = std::move(commit);
    auto *dialog = new frmPrgress(app().shell.MainForm.data());
    dialog->setCaption(caption, app().texts.LanguageIndex);
    req.RequestKind = kind;
    if (kind == 6)
        req.CurrentDoc = slot;
    req.TransferDone = false;
    if (barAtOne) {
        dialog->runner().setBar(1);
        dialog->ProgressBar1->setValue(1);
    }
    dialog->keepClearOf(requester);
    showUnlessAMenuIsOpen(dialog);
    if (kind == 6) {
        app().xfer.WavePercent = 1;
        if (const auto &show = app().xfer.ShowWaveLoadPercent)
            show(slot);
    }
    // The exchange is the requester's: its own Stop may end it.
    const LinkExchange exchange(requester);
    // The dispatcher reaches the commit point before it sets TransferDone:
    // what happens after it (a Disconnect before this wait ends) changes
    // nothing of what was committed.
    while (!req.TransferDone)
        waitEvents(TransferWaitMs);
    return true;
}

void ShowTransferDialog(const QString &caption)
{
    auto *dialog = new frmPrgress(app().shell.MainForm.data());
    dialog->setWindowTitle(caption);
    dialog->keepClearOf(nullptr);
    showUnlessAMenuIsOpen(dialog);
}

bool RequestWaveformLoad(int slot, std::function<void()> commit)
{
    if (slot < 0 || slot >= DataSheet::WaveSlots)
        return false;
    const WaveDoc &doc = app().Sheet.WaveDocs[size_t(slot)];
    if (!(doc.ShowCH1 || doc.ShowCH2 || doc.ShowMath || doc.ShowLA))
        return false;
    const QWidget *window = app().Sheet.WaveForms[size_t(slot)].data();
    return RunTransferRequest(TransferCaption::Waveform, 6, slot, false, window, std::move(commit));
}
