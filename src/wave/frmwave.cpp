/*
 * Shows one waveform item of the data sheet: a control column of source boxes, zoom and best fit,
 * colour scheme, grid, cursor switches and output buttons, scrolled in its own area beside a
 * picture box drawn from the slot's WaveDoc record. The constructor builds the controls and calls
 * Form_Load, which starts the state timer; its first tick fills the controls from the record and
 * lays the window out, and later settings notices run the same handler so the source boxes follow
 * the instrument. Form_Resize asks layoutWaveWindow for the places of the picture, scroll bars and
 * margins, then redrawPicture draws grid, traces and cursors into the picture's image. A refresh
 * goes through RunItemRefresh, which calls LoadData and so RequestWaveformLoad. Handlers count
 * themselves through WaveHandlerScope so that a close during one is finished by leaveItemHandler,
 * and the free functions at the end find, show, open and close the window of a slot.
 */
#include "wave/frmwave.h"

#include "platform/keyrepeat.h"
#include "platform/pump.h"
#include "platform/settingsnotice.h"
#include "app/appstate.h"
#include "common/constants.h"
#include "platform/clock.h"
#include "platform/print/printpicture.h"
#include "platform/ui/showwhendone.h"
#include "platform/ui/ui.h"
#include "workspace/itemplacement.h"
#include "workspace/itemrefresh.h"
#include "workspace/itemshow.h"
#include "workspace/picturesurface.h"
#include "texts/messagetable.h"
#include "texts/stringres.h"
#include "transfer/frmprgress.h"
#include "values/rounding.h"
#include "values/scalesteps.h"
#include "wave/wavecanvas.h"
#include "wave/wavecaptions.h"
#include "wave/wavegrid.h"
#include "wave/waveprint.h"
#include "wave/wavetraces.h"
#include "wave/waveoverlay.h"
#include "wave/wavezoom.h"
#include "wave/zoombox.h"
#include "workspace/mousecontrol.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Caption of the message boxes this window raises, such as the one for an invalid zoom text.
const QString kAppTitle = QStringLiteral("Kelvoscope");
// The designed client area; sizeHint takes it, swapping the designed 1100-twip column for the
// scaled one.
const QSize kDesignClient{9240, 8895};     // twips
// The picture's size before the first tick lays the window out; the constructor's black image has
// this size.
const QSize kDesignPicture{381, 333};      // pixels, until the first layout
// Tops of the source boxes: kBoxTop + step * index. With the logic box shown, four boxes sit 240
// twips apart; without it, CH2 and Math spread to 360, e.g. Math at 180 + 2 * 360 = 900 twips
// before the column's vertical scale.
constexpr int kBoxTop = 180;               // twips: the first source box in its frame
constexpr int kBoxStepWithLogic = 240;
constexpr int kBoxStepWithout = 360;

// The control column is laid out as designed, half as wide again and a third
// taller: its captions in today's fonts (and in Chinese) need the room.
constexpr double kColumnScaleX = 3.0 / 2.0;
// 4/3 on the vertical, so a designed top of 900 twips becomes 1200 twips before the conversion to
// pixels.
constexpr double kColumnScaleY = 4.0 / 3.0;
// 1100 * 1.5 truncates to 1650 twips, the width of the scaled column.
constexpr int kColumnTwips = int(1100 * kColumnScaleX);

// Twips to pixels, with halves going to the even pixel instead of always up.
int px(int twips)
{
    return int(RoundHalfEven(twips / double(TwipsPerPx)));
}

QRect pxRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// Scales first and rounds in twips, then rounds again to pixels: colX(1080) is 1620 twips before
// px.
int colX(int twips)
{
    return px(int(RoundHalfEven(twips * kColumnScaleX)));
}

// Same two roundings on the vertical: colY(470) is 626.67, rounded to 627 twips, then converted.
int colY(int twips)
{
    return px(int(RoundHalfEven(twips * kColumnScaleY)));
}

// A control of the column: its designed place, scaled.
QRect colRect(int left, int top, int width, int height)
{
    return QRect(colX(left), colY(top), colX(width), colY(height));
}

// The column's controls end with the output frame (5130 + 1305 twips down).
const QSize kColumnPanel{colX(1080), colY(5130 + 1305) + 4};

// The record of a slot, or nullptr outside 0..WaveSlots-1; handlers look the record up again each
// time from the slot number instead of keeping a pointer.
WaveDoc *docOf(int slot)
{
    if (slot < 0 || slot >= DataSheet::WaveSlots)
        return nullptr;
    return &app().Sheet.WaveDocs[size_t(slot)];
}

// Maps a source box index to its record flag in the order CH1, CH2, Math, LA (the order of the
// boxes); any other index gives nullptr, so callers pass only 0..3.
bool *showFlag(WaveDoc &d, int i)
{
    switch (i) {
    case 0: return &d.ShowCH1;
    case 1: return &d.ShowCH2;
    case 2: return &d.ShowMath;
    case 3: return &d.ShowLA;
    default: return nullptr;
    }
}

} // namespace

// Counts a handler of the window on the stack; a window closed meanwhile is
// deleted only once the last one has returned.
struct WaveHandlerScope {
    frmWave *w;
    // The count rises before the handler's body runs, so a close requested inside that body sees a
    // handler on the stack.
    explicit WaveHandlerScope(frmWave *win) : w(win) { ++w->handlerDepth_; }
    ~WaveHandlerScope() { w->leaveHandler(); }
};

// --- the picture box ---------------------------------------------------------

WavePictureBox::WavePictureBox(frmWave *owner, QWidget *parent) : QWidget(parent), owner_(owner)
{
    setObjectName(QStringLiteral("WavePic"));
    // Move events also arrive with no button down, which WavePic_MouseMove needs to change the
    // pointer on hover.
    setMouseTracking(true);
    makeOpaquePictureBox(*this);
}

void WavePictureBox::paintEvent(QPaintEvent *event) { paintPictureBox(*this, *event, image); }

void WavePictureBox::mousePressEvent(QMouseEvent *event)
{
    // Marks a drag in progress, so a later move can detect a release that never arrived.
    held_ = true;
    owner_->WavePic_MouseDown(event->position().x(), event->position().y());
}

void WavePictureBox::mouseMoveEvent(QMouseEvent *event)
{
    // A release that never came (a message box opened over the window took
    // it) ends the drag before the pointer moves on: no cursor keeps
    // following a mouse whose buttons are all up.
    if (held_ && event->buttons() == Qt::NoButton && QGuiApplication::mouseButtons() == Qt::NoButton) {
        held_ = false;
        owner_->WavePic_MouseUp(event->position().x(), event->position().y());
    }
    owner_->WavePic_MouseMove(event->position().x(), event->position().y());
}

void WavePictureBox::mouseReleaseEvent(QMouseEvent *event)
{
    // With several buttons pressed, releasing one keeps the drag marked; the owner still hears
    // every release.
    if (event->buttons() == Qt::NoButton)
        held_ = false;
    owner_->WavePic_MouseUp(event->position().x(), event->position().y());
}

void WavePictureBox::wheelEvent(QWheelEvent *event)
{
    // Shift turns the wheel horizontal; the event is accepted so it does not scroll a parent as
    // well.
    owner_->WavePic_Wheel(event->angleDelta(), event->modifiers().testFlag(Qt::ShiftModifier));
    event->accept();
}

// --- the window ----------------------------------------------------------------

frmWave::frmWave(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmWave"));
    // The window can take the keyboard focus, which the F5 handling in eventFilter relies on.
    setFocusPolicy(Qt::StrongFocus);

    // Tool buttons with their caption beside a standard style icon, flat until the pointer is over
    // them.
    auto button = [this](QWidget *in, const char *name, QStyle::StandardPixmap icon, QRect at) {
        auto *b = new QToolButton(in);
        b->setObjectName(QLatin1String(name));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(icon));
        b->setGeometry(at);
        return b;
    };
    auto group = [](QWidget *in, const QString &name, QRect at) {
        auto *g = new QGroupBox(in);
        g->setObjectName(name);
        g->setGeometry(at);
        return g;
    };
    auto check = [](QWidget *in, const QString &name, const QString &text, QRect at) {
        auto *c = new QCheckBox(text, in);
        c->setObjectName(name);
        c->setGeometry(at);
        return c;
    };

    // The control column in a frameless scroll area, which scrolls it when
    // the window is lower than the column.
    ColumnScroll = new QScrollArea(this);
    ColumnScroll->setObjectName(QStringLiteral("ColumnScroll"));
    ColumnScroll->setFrameShape(QFrame::NoFrame);
    ColumnScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ColumnScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ColumnScroll->setWidgetResizable(false);
    ColumnPanel = new QWidget;
    ColumnPanel->setObjectName(QStringLiteral("ColumnPanel"));
    ColumnPanel->setFixedSize(kColumnPanel);
    ColumnScroll->setWidget(ColumnPanel);
    QWidget *column = ColumnPanel;

    cmdRefresh = button(column, "cmdRefresh", QStyle::SP_BrowserReload, colRect(0, 30, 1080, 390));
    makeRefreshButton(cmdRefresh);
    Frame1 = group(column, QStringLiteral("Frame1"), colRect(0, 470, 1065, 1455));
    Frame4 = new QFrame(Frame1);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    Frame4->setGeometry(colRect(60, 200, 945, 1185));
    const char *sources[] = {"CH1", "CH2", "Math", "LA"};
    // Each box is placed at the 240-twip step of the logic layout; layoutChannelBoxes later moves
    // CH2 and Math when there is no logic box. The index is captured so every box reaches
    // ChkCH_Click with its own number.
    for (int i = 0; i < 4; ++i) {
        ChkCH[i] = check(Frame4, QStringLiteral("ChkCH_%1").arg(i), QLatin1String(sources[i]),
                         colRect(60, kBoxTop + kBoxStepWithLogic * i, 825, kBoxStepWithLogic));
        connect(ChkCH[i], &QCheckBox::clicked, this, [this, i] { ChkCH_Click(i); });
    }

    Frame2[0] = group(column, QStringLiteral("Frame2_0"), colRect(0, 1980, 1065, 2175));
    Frame6 = group(Frame2[0], QStringLiteral("Frame6"), colRect(60, 240, 945, 915));
    ZoomCombo = new QComboBox(Frame6);
    ZoomCombo->setObjectName(QStringLiteral("ZoomCombo"));
    // Editable so a zoom can be typed; NoInsert keeps typed values out of the choice list.
    ZoomCombo->setEditable(true);
    ZoomCombo->setInsertPolicy(QComboBox::NoInsert);
    ZoomCombo->setGeometry(colRect(0, 240, 945, 315));
    connectZoomBox(ZoomCombo, this, [this] { ZoomCombo_Change(ZoomCombo->currentText()); });
    BestFitChk = check(Frame6, QStringLiteral("BestFitChk"), QStringLiteral("Best Fit"), colRect(60, 540, 825, 345));
    connect(BestFitChk, &QCheckBox::clicked, this, [this] { BestFitChk_Click(); });
    Frame3 = new QFrame(Frame2[0]);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    Frame3->setGeometry(colRect(60, 1080, 945, 765));
    OptionColor[0] = new QRadioButton(QStringLiteral("Color"), Frame3);
    OptionColor[0]->setObjectName(QStringLiteral("OptionColor_0"));
    OptionColor[0]->setGeometry(colRect(60, 180, 855, 285));
    // A doubled ampersand shows one literal ampersand instead of marking a shortcut letter.
    OptionColor[1] = new QRadioButton(QStringLiteral("B&&W"), Frame3);
    OptionColor[1]->setObjectName(QStringLiteral("OptionColor_1"));
    OptionColor[1]->setGeometry(colRect(60, 450, 855, 285));
    // Both options run the same handler, which reads only the first option to decide the colour
    // mode.
    for (QRadioButton *o : OptionColor)
        connect(o, &QRadioButton::clicked, this, [this] { OptionColor_Click(); });
    GridCheck = check(Frame2[0], QStringLiteral("GridCheck"), QStringLiteral("  Grid"), colRect(120, 1770, 825, 375));
    // Rounded from the design, the zoom box, the colour frame and their
    // neighbours would overlap by a few pixels: each starts below the one
    // above it.
    const auto below = [](QWidget *w, const QWidget *above, int height) {
        w->setGeometry(w->x(), above->geometry().bottom() + 2, w->width(), height);
    };
    // The zoom box is shortened to end two pixels above the Best Fit box.
    ZoomCombo->resize(ZoomCombo->width(), BestFitChk->y() - ZoomCombo->y() - 2);
    // Frame3 starts two pixels under Frame6's last row and ends two pixels above the Grid box:
    // bottom = Frame6 bottom + 2 + height - 1 = GridCheck top - 2.
    below(Frame3, Frame6, GridCheck->y() - Frame6->geometry().bottom() - 3);
    // The colour options start at the top of their frame, the second directly under the first with
    // the same height.
    OptionColor[0]->move(OptionColor[0]->x(), 2);
    below(OptionColor[1], OptionColor[0], OptionColor[0]->height());
    connect(GridCheck, &QCheckBox::clicked, this, [this] { GridCheck_Click(); });

    Frame2[2] = group(column, QStringLiteral("Frame2_2"), colRect(0, 4170, 1065, 945));
    ChkCursorX = check(Frame2[2], QStringLiteral("ChkCursorX"), QStringLiteral("CursorX"), colRect(45, 210, 975, 315));
    ChkCursorY = check(Frame2[2], QStringLiteral("ChkCursorY"), QStringLiteral("CursorY"), colRect(45, 570, 975, 315));
    connect(ChkCursorX, &QCheckBox::clicked, this, [this] { ChkCursorX_Click(); });
    connect(ChkCursorY, &QCheckBox::clicked, this, [this] { ChkCursorY_Click(); });

    Frame2[1] = group(column, QStringLiteral("Frame2_1"), colRect(0, 5130, 1065, 1305));
    // The output buttons as wide as their frame allows.
    cmdExport = button(Frame2[1], "cmdExport", QStyle::SP_DialogSaveButton, colRect(30, 240, 1005, 300));
    cmdPrint = button(Frame2[1], "cmdPrint", QStyle::SP_FileDialogDetailedView, colRect(30, 570, 1005, 300));
    cmdPreview = button(Frame2[1], "cmdPreview", QStyle::SP_FileDialogContentsView, colRect(30, 900, 1005, 300));

    BackPic = new QWidget(this);
    BackPic->setObjectName(QStringLiteral("BackPic"));
    BackPic->setAutoFillBackground(true);
    // The picture is a child of BackPic, so moving it inside BackPic is how the scroll bars pan a
    // picture larger than its room.
    WavePic = new WavePictureBox(this, BackPic);
    WavePic->image = QImage(kDesignPicture, QImage::Format_RGB32);
    WavePic->image.fill(Qt::black);
    WavePic->setGeometry(QRect(QPoint(0, 0), kDesignPicture));

    picRefreshProgress = new QFrame(BackPic);
    picRefreshProgress->setObjectName(QStringLiteral("picRefreshProgress"));
    picRefreshProgress->setAutoFillBackground(true);
    // The progress box shows a caption and the load percent, repainted by showLoadPercent and
    // hidden when the load ends or is refused.
    picRefreshProgress->resize(ProgressBoxSize);
    LblRefreshText = new QLabel(QStringLiteral("Refreshing :"), picRefreshProgress);
    LblRefreshText->setObjectName(QStringLiteral("LblRefreshText"));
    LblRefreshText->setGeometry(px(30), 0, px(1305), ProgressBoxSize.height());
    LblRefreshValue = new QLabel(QStringLiteral("%20"), picRefreshProgress);
    LblRefreshValue->setObjectName(QStringLiteral("LblRefreshValue"));
    LblRefreshValue->setGeometry(px(1200) - 20, 0, px(795), ProgressBoxSize.height());
    for (QLabel *l : {LblRefreshText, LblRefreshValue}) {
        // Both labels keep a fixed 12-pixel Arial whatever the window's font, so their text fits
        // the fixed-size box.
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(12);
        l->setFont(f);
    }
    LblRefreshValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setProgressColors(true);

    HScroll = new QScrollBar(Qt::Horizontal, this);
    HScroll->setObjectName(QStringLiteral("HScroll"));
    VScroll = new QScrollBar(Qt::Vertical, this);
    VScroll->setObjectName(QStringLiteral("VScroll"));
    for (QScrollBar *bar : {HScroll, VScroll}) {
        // Bar positions run 0..100; hScrollOffset and vScrollOffset turn them into picture offsets
        // with the ranges Form_Resize stores.
        bar->setRange(0, 100);
        bar->setSingleStep(1);
        bar->hide();
    }
    ScrollCorner = new QWidget(this);
    ScrollCorner->setObjectName(QStringLiteral("ScrollCorner"));
    ScrollCorner->setAutoFillBackground(true);
    ScrollCorner->hide();
    // valueChanged fires for programmatic changes too, so code that sets values without panning
    // blocks these signals.
    connect(HScroll, &QScrollBar::valueChanged, this, [this] { HScroll_Change(); });
    connect(VScroll, &QScrollBar::valueChanged, this, [this] { VScroll_Change(); });

    connect(cmdRefresh, &QToolButton::clicked, this, [this] { cmdRefresh_Click(); });
    connect(cmdExport, &QToolButton::clicked, this, [this] { cmdExport_Click(); });
    connect(cmdPrint, &QToolButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdPreview, &QToolButton::clicked, this, [this] { cmdPreview_Click(); });

    // F5 refreshes whichever control has the focus: the window sees key
    // presses before its controls.
    installEventFilter(this);
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);

    timer1_ = appClock().makeTimer();
    // The state timer is started by Form_Load; its first tick finishes the set-up.
    timer1_->onTimeout = [this] { Timer1_Timer(); };
    // After the first tick the state timer rests: the source choices follow
    // the instrument's settings when the notice of a change comes.
    onSettingsChanged(this, [this] {
        if (stateFollows_)
            Timer1_Timer();
    });
    timer2_ = appClock().makeTimer();
    // The refresh clock, handed to RunItemRefresh as the clock of a continuous refresh.
    timer2_->onTimeout = [this] { Timer2_Timer(); };

    // Small enough to tile; the column scrolls and the picture keeps a
    // corner in view.
    setMinimumSize(px(kColumnTwips) + ColumnScroll->verticalScrollBar()->sizeHint().width() + 120, 180);
    // Sized before Form_Load runs, so its first layout works from the design size.
    resize(sizeHint());
    setRefreshPictures(false);
    Form_Load();
}

QSize frmWave::sizeHint() const
{
    // The design width with the 1100-twip column replaced by the 1650-twip scaled one, all
    // converted to pixels.
    return QSize(px(kDesignClient.width() - 1100 + kColumnTwips), px(kDesignClient.height()));
}

frmWave::~frmWave()
{
    timer1_->stop();
    timer2_->stop();
}

int frmWave::slot() const
{
    bool ok = false;
    // Text that is not a decimal number, a negative one, or one at or above WaveSlots gives -1; in
    // the constructor the tag is still empty, so the slot is -1 there.
    const int s = tag.toInt(&ok);
    return ok && s >= 0 && s < DataSheet::WaveSlots ? s : -1;
}

WaveDoc *frmWave::doc() const
{
    return docOf(slot());
}

QWidget *frmWave::frame()
{
    return itemFrame(this);
}

void frmWave::layoutChannelBoxes(bool logicChannels)
{
    // CH1 stays at kBoxTop; only CH2 and Math move, e.g. CH2 to colY(180 + 360) without logic
    // channels.
    const int step = logicChannels ? kBoxStepWithLogic : kBoxStepWithout;
    const int top = kBoxTop;
    for (int i = 1; i <= 2; ++i)
        ChkCH[i]->move(ChkCH[i]->x(), colY(top + i * step));
    if (logicChannels) {
        // Showing the LA box leaves its enabled state to Timer1_Timer, which follows the
        // instrument's LA display word.
        ChkCH[3]->show();
    } else {
        ChkCH[3]->hide();
        ChkCH[3]->setEnabled(false);
    }
}

void frmWave::setProgressColors(bool colorScheme)
{
    // Colour scheme: black box with a pale caption and a cyan value; black and white: white box
    // with black text.
    QPalette box = picRefreshProgress->palette();
    box.setColor(QPalette::Window, colorScheme ? QColor(0, 0, 0) : QColor(255, 255, 255));
    picRefreshProgress->setPalette(box);
    QPalette text = LblRefreshText->palette();
    text.setColor(QPalette::WindowText, colorScheme ? QColor(255, 255, 192) : QColor(0, 0, 0));
    LblRefreshText->setPalette(text);
    QPalette value = LblRefreshValue->palette();
    value.setColor(QPalette::WindowText, colorScheme ? QColor(0, 255, 255) : QColor(0, 0, 0));
    LblRefreshValue->setPalette(value);
    picRefreshProgress->update();
}

void frmWave::showLoadPercent(const QString &text)
{
    // Drawn at the event loop's next paint, as the transfer dialog's bar is.
    LblRefreshValue->setText(text);
}

void frmWave::hideLoadProgress()
{
    picRefreshProgress->hide();
}

// --- load, state timer, layout ---------------------------------------------

void frmWave::Form_Load()
{
    // The window's busy flag is cleared so a fresh window does not refuse its own close.
    app().wave.WaveBusy = false;
    InitPending = true;
    // Settings notices wait for the first tick, which comes from the event loop after
    // construction, once the tag is set.
    stateFollows_ = false;
    timer1_->stop();
    timer1_->start(1);
    ZoomFactor = 1.0;
    {
        // Signals blocked while the list is filled, so the zoom handler runs once, explicitly,
        // below.
        const QSignalBlocker block(ZoomCombo);
        ZoomCombo->clear();
        for (const char *choice : ZoomChoices)
            ZoomCombo->addItem(QLatin1String(choice));
        ZoomCombo->setCurrentIndex(ZoomChoiceAtLoad);
    }
    // Choosing the list's entry runs its handler: 150 %, laid out but not drawn.
    ZoomCombo_Change(ZoomCombo->currentText());
    cursors.load();
    picRefreshProgress->hide();
}

void frmWave::setControlsFromRecord()
{
    // Without a record the controls keep their constructed state.
    WaveDoc *d = doc();
    if (!d)
        return;
    for (int i = 0; i < 4; ++i) {
        // A set flag enables and ticks its box; a cleared flag leaves its box as it is, since
        // Timer1_Timer decides those.
        if (*showFlag(*d, i)) {
            ChkCH[i]->setEnabled(true);
            ChkCH[i]->setChecked(true);
        }
    }
    BestFitChk->setChecked(d->BestFit);
    ZoomCombo->setEnabled(!d->BestFit);
    GridCheck->setChecked(d->GridShown);
    // Option 0 stands for the colour scheme and option 1 for black and white.
    OptionColor[d->ColorMode ? 0 : 1]->setChecked(true);
    setProgressColors(d->ColorMode);
    ChkCursorX->setChecked(cursors.CursorXOn);
    ChkCursorY->setChecked(cursors.CursorYOn);
}

void frmWave::Timer1_Timer()
{
    WaveHandlerScope scope(this);
    // The first tick runs once: the timer stops, notices start to count, and InitPending is
    // cleared before Form_Resize so that call sizes the picture and draws it.
    if (InitPending) {
        timer1_->stop();
        stateFollows_ = true;
        InitPending = false;
        // Marking the window open and loading its controls must not mark the sheet changed, so
        // Modified is put back afterwards.
        const bool modified = app().Sheet.Modified;
        if (WaveDoc *d = doc())
            d->WindowOpen = true;
        setControlsFromRecord();
        Form_Resize();
        app().Sheet.Modified = modified;
    }

    // The source boxes follow the instrument's display words.
    WaveDoc *d = doc();
    if (!d)
        return;
    const CtrlSettings &s = app().Settings;
    const QString &on = word(Word::WordOn);
    // A source counts as shown when its display word equals the language's On word.
    const bool shown[4] = {s.CH1Display == on, s.CH2Display == on, s.MathDisplay == on, s.LADisplay == on};
    const bool all = shown[0] && shown[1] && shown[2] && shown[3];
    for (int i = 0; i < 4; ++i) {
        if (all || shown[i]) {
            ChkCH[i]->setEnabled(true);
        } else {
            ChkCH[i]->setEnabled(false);
            ChkCH[i]->setChecked(false);
            *showFlag(*d, i) = false;
        }
    }
    bool anyTicked = false;
    for (QCheckBox *box : ChkCH)
        anyTicked = anyTicked || box->isChecked();
    // When no box is ticked, the first enabled one in CH1, CH2, Math, LA order is ticked and
    // recorded; with none enabled nothing is ticked.
    if (!anyTicked) {
        for (int i = 0; i < 4; ++i) {
            if (ChkCH[i]->isEnabled()) {
                ChkCH[i]->setChecked(true);
                *showFlag(*d, i) = true;
                break;
            }
        }
    }
    // Sources the transfer switched on behind the window's back (X-Y).
    if (d->ShowCH2 && ChkCH[1]->isEnabled() && !ChkCH[1]->isChecked())
        ChkCH[1]->setChecked(true);
    if (d->ShowCH1 && ChkCH[0]->isEnabled() && !ChkCH[0]->isChecked())
        ChkCH[0]->setChecked(true);
}

void frmWave::Timer2_Timer()
{
    // Each tick stores the clock's interval as the elapsed time of the automatic refresh.
    app().measure.AutoRefresh.RefreshElapsed = timer2_->interval();
}

void frmWave::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmWave::Form_Resize()
{
    // Scroll home.
    WavePic->move(0, 0);
    {
        const QSignalBlocker h(HScroll), v(VScroll);
        HScroll->setValue(0);
        VScroll->setValue(0);
    }
    // The column, with a scroll bar of its own when the window is lower.
    const bool columnScrolls = height() < kColumnPanel.height();
    // The scroll bar's width is added only when the window is lower than the column's panel.
    const int columnWidth = px(kColumnTwips) + (columnScrolls ? ColumnScroll->verticalScrollBar()->sizeHint().width() : 0);
    ColumnScroll->setGeometry(0, 0, columnWidth, height());
    WaveLayoutInput in;
    // The layout works in twips: each pixel size is multiplied by TwipsPerPx, while
    // previousPicture stays in pixels.
    in.client = size() * TwipsPerPx;
    in.columnTwips = columnScrolls ? columnWidth * TwipsPerPx : kColumnTwips;
    in.previousBackPic = QRect(BackPic->x() * TwipsPerPx, BackPic->y() * TwipsPerPx,
                               BackPic->width() * TwipsPerPx, BackPic->height() * TwipsPerPx);
    // Before the first tick only BackPic and the progress box are placed; the picture is neither
    // sized nor drawn.
    in.sizePicture = !InitPending;
    const WaveDoc *d = doc();
    in.bestFit = d && d->BestFit;
    in.zoom = ZoomFactor;
    in.previousPicture = WavePic->size();
    const WaveLayout out = layoutWaveWindow(in);

    BackPic->setGeometry(pxRect(out.backPic.x(), out.backPic.y(), out.backPic.width(), out.backPic.height()));
    if (!InitPending) {
        // A best-fit layout sets the zoom itself; the box is disabled and shows the new zoom
        // without running its handler.
        if (out.zoomFromBestFit) {
            ZoomFactor = out.zoom;
            ZoomCombo->setEnabled(false);
            setZoomText(ZoomText(ZoomFactor));
        }
        WavePic->resize(out.picture);
        // The image is made anew only when the size changes, black until redrawPicture paints it;
        // at least 1 x 1 so an empty size still gives a usable image.
        if (WavePic->image.size() != out.picture) {
            WavePic->image = QImage(out.picture.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
            WavePic->image.fill(Qt::black);
        }
        auto placeBar = [](QScrollBar *bar, const ScrollBarPlace &place) {
            // A bar the layout does not need is hidden; a shown one gets its place and page step
            // and is raised above BackPic.
            if (!place.shown) {
                bar->hide();
                return;
            }
            bar->setGeometry(pxRect(place.rect.x(), place.rect.y(), place.rect.width(), place.rect.height()));
            bar->setPageStep(place.largeChange);
            bar->setSingleStep(1);
            bar->show();
            bar->raise();
        };
        placeBar(HScroll, out.hBar);
        placeBar(VScroll, out.vBar);
        // The corner square fills the gap where both bars meet.
        if (out.hBar.shown && out.vBar.shown) {
            ScrollCorner->setGeometry(VScroll->x(), HScroll->y(), VScroll->width(), HScroll->height());
            ScrollCorner->show();
            ScrollCorner->raise();
        } else {
            ScrollCorner->hide();
        }
        // A hidden bar keeps its previous range; only shown bars take the layout's new one.
        if (out.hBar.shown)
            HScrollRange = out.hScrollRange;
        if (out.vBar.shown)
            VScrollRange = out.vScrollRange;
    }
    placeProgressBox();
    // The cursors keep their divisions: nothing to move.
    if (!InitPending)
        redrawPicture();
}

void frmWave::placeProgressBox()
{
    // The box follows the picture's position and zoom, raised so the moved picture does not cover
    // it.
    picRefreshProgress->move(progressBoxPlace(WavePic->pos(), ZoomFactor));
    picRefreshProgress->raise();
}

void frmWave::drawPictureAt(QImage &image, double zoom, WaveCursors &overlay)
{
    const WaveDoc *d = doc();
    // Without a record nothing is drawn and the image keeps its contents.
    if (!d)
        return;
    WaveCanvas canvas(&image);
    GraticuleInput grid;
    grid.zoom = zoom;
    grid.colorScheme = d->ColorMode;
    grid.grid = d->GridShown;
    grid.split = d->SplitScreen;
    // Grid first, then traces, then cursors on top; the overlay parameter lets printing draw a
    // copy of the cursors.
    DrawScrGrid(canvas, grid);
    WaveDrawEnv env;
    env.zoom = zoom;
    env.laModel = app().link.LaModel;
    DrawOSC(canvas, *d, env);
    DrawCursors(canvas.painter(), overlay, *d, zoom);
}

void frmWave::redrawPicture()
{
    if (InitPending)
        return;
    drawPictureAt(WavePic->image, ZoomFactor, cursors);
    // The margins around the picture take the colour of its top-left pixel, so they blend with the
    // drawn background.
    BackPic->setPalette(QPalette(WavePic->image.pixelColor(0, 0)));
    WavePic->update();
}

// --- zoom, display boxes, scroll bars ----------------------------------------

void frmWave::setZoomText(const QString &text)
{
    const QSignalBlocker block(ZoomCombo);
    // Signals blocked so showing a zoom text does not run ZoomCombo_Change again.
    ZoomCombo->setEditText(text);
}

void frmWave::ZoomCombo_Change(const QString &text)
{
    WaveHandlerScope scope(this);
    applyZoomText(text);
}

void frmWave::applyZoomText(const QString &text)
{
    const std::optional<double> zoom = ParseZoomText(text);
    // An unparsable text leaves ZoomFactor unchanged; the box gets back the current zoom's text.
    if (!zoom) {
        // The box is still finishing the edit or the choice: its text is
        // put back now, the message comes once the box has done.
        setZoomText(ZoomText(ZoomFactor));
        // The message is posted to show once the combo box has finished its own handling.
        messageWhenDone(MsgIcon::Exclamation, kAppTitle, message(Msg::MsgInvalidZoom));
        return;
    }
    // The text is normalised through ZoomText, e.g. a typed value shows back in the list's form,
    // before the layout and redraw.
    ZoomFactor = *zoom;
    setZoomText(ZoomText(ZoomFactor));
    Form_Resize();
}

void frmWave::BestFitChk_Click()
{
    WaveHandlerScope scope(this);
    WaveDoc *d = doc();
    if (!d)
        return;
    // Ticking hands the zoom to the layout: Form_Resize computes it and shows it in the disabled
    // box.
    if (BestFitChk->isChecked()) {
        d->BestFit = true;
        ZoomCombo->setEnabled(false);
        Form_Resize();
    } else {
        // The zoom keeps the last best-fit value, which the box already shows.
        d->BestFit = false;
        ZoomCombo->setEnabled(true);
    }
    // The sheet is marked changed whether best fit was switched on or off.
    app().Sheet.Modified = true;
}

void frmWave::ChkCH_Click(int i)
{
    WaveDoc *d = doc();
    if (!d || i < 0 || i > 3)
        return;
    // The box springs back to the recorded flag, so what the running load reads stays consistent
    // with the controls.
    if (app().transfer.TransferBusy) {
        // The load reads what the boxes ask for: the box springs back, and
        // the status bar says why.
        ChkCH[i]->setChecked(*showFlag(*d, i));
        refuseWhileBusy();
        return;
    }
    *showFlag(*d, i) = ChkCH[i]->isEnabled() && ChkCH[i]->isChecked();
    // The boxes are looked at again (none left ticked: the first enabled one).
    noteSettingsChanged();
}

void frmWave::GridCheck_Click()
{
    WaveHandlerScope scope(this);
    if (WaveDoc *d = doc())
        d->GridShown = GridCheck->isChecked();
    app().Sheet.Modified = true;
    Form_Resize();
}

void frmWave::OptionColor_Click()
{
    WaveHandlerScope scope(this);
    WaveDoc *d = doc();
    if (!d)
        return;
    const bool old = d->ColorMode;
    d->ColorMode = OptionColor[0]->isChecked();
    // The progress box is recoloured only when the mode actually changed.
    if (d->ColorMode != old)
        setProgressColors(d->ColorMode);
    app().Sheet.Modified = true;
    Form_Resize();
}

void frmWave::ChkCursorX_Click()
{
    WaveHandlerScope scope(this);
    // The cursor switches live in the window's cursors, not in the record, so the sheet is not
    // marked changed.
    cursors.CursorXOn = ChkCursorX->isChecked();
    Form_Resize();
}

void frmWave::ChkCursorY_Click()
{
    WaveHandlerScope scope(this);
    cursors.CursorYOn = ChkCursorY->isChecked();
    Form_Resize();
}

void frmWave::HScroll_Change()
{
    // Moves the picture horizontally only; the progress box is moved after it so it stays in view.
    WavePic->move(int(RoundHalfEven(hScrollOffset(HScroll->value(), HScrollRange))), WavePic->y());
    placeProgressBox();
}

void frmWave::WavePic_Wheel(QPoint angleDelta, bool across)
{
    int delta = angleDelta.y();
    // The wheel scrolls vertically unless Shift is held or no vertical bar is shown; a purely
    // sideways wheel uses its x delta and scrolls horizontally.
    bool horizontal = across || !VScroll->isVisibleTo(this);
    if (angleDelta.y() == 0) {
        delta = angleDelta.x();
        horizontal = true;
    }
    QScrollBar *bar = horizontal ? HScroll : VScroll;
    const double range = horizontal ? HScrollRange : double(VScrollRange);
    // Nothing happens with no delta, a hidden bar or an empty range.
    if (delta == 0 || !bar->isVisibleTo(this) || range <= 0)
        return;
    // About three lines of 20 pixels a notch (120), at least one step.
    const double perNotch = std::max(1.0, std::round(60.0 * 100.0 / range));
    bar->setValue(bar->value() - int(std::lround(delta / 120.0 * perNotch)));
}

void frmWave::VScroll_Change()
{
    WavePic->move(WavePic->x(), vScrollOffset(VScroll->value(), VScrollRange));
    placeProgressBox();
}

// --- mouse on the picture --------------------------------------------------------

void frmWave::WavePic_MouseDown(double x, double y)
{
    const WaveDoc *d = doc();
    // The press is passed with the zoom and the split-screen flag so the cursors can find the
    // division under the pointer.
    cursors.press(x, y, ZoomFactor, d && d->SplitScreen);
}

void frmWave::WavePic_MouseMove(double x, double y)
{
    WaveHandlerScope scope(this);
    const WaveDoc *d = doc();
    bool redraw = false;
    // The cursors report the pointer shape for this position and whether their move needs a
    // redraw.
    const int pointer = cursors.move(x, y, ZoomFactor, d && d->SplitScreen, &redraw);
    if (redraw)
        redrawPicture();
    // The hourglass of a long action (Auto Set's wait for the instrument)
    // stays until the action ends: a hover does not take it away.
    if (MouseControl::Cursor() != pointer && MouseControl::Cursor() != BusyPointer)
        MouseControl::setCursor(pointer);
}

void frmWave::WavePic_MouseUp(double, double)
{
    // Ends any cursor drag; the picture was already redrawn during the moves.
    cursors.release();
}

// --- refresh -------------------------------------------------------------------

void frmWave::setRefreshPictures(bool stop)
{
    stopPictures_ = stop;
    // showsStopPictures reads the same flag the icon is chosen from.
    cmdRefresh->setIcon(style()->standardIcon(stop ? QStyle::SP_MediaStop : QStyle::SP_BrowserReload));
}

void frmWave::LoadData()
{
    const int k = slot();
    WaveDoc *d = docOf(k);
    // With no source chosen in the record there is nothing to request and the progress box stays
    // hidden.
    if (!d || !(d->ShowCH1 || d->ShowCH2 || d->ShowMath || d->ShowLA))
        return;
    picRefreshProgress->show();
    placeProgressBox();
    // The flag is true only for the duration of the request below.
    loading_ = true;
    // Taken at the transfer's commit point, with the refresh's record.
    const bool ran = RequestWaveformLoad(k, [k] {
        if (WaveDoc *doc = docOf(k))
            doc->HasData = true;
        app().Sheet.Modified = true;
    });
    loading_ = false;
    if (!ran) {
        // Refused before it began: nothing of it stays drawn.
        picRefreshProgress->hide();
        return;
    }
    // Without the complete data no layout or redraw happens, so the previous trace stays on the
    // picture.
    if (!app().xfer.RequestComplete) {
        // The request left the item as it was: its own trace stays, and the
        // sheet is not changed by the refresh.
        cmdRefresh->setCursor(Qt::ArrowCursor);
        reportMissingBlock();
        return;
    }
    cmdRefresh->setCursor(Qt::ArrowCursor);
    // The new data is laid out and drawn.
    Form_Resize();
}

void frmWave::cmdRefresh_Click()
{
    WaveHandlerScope scope(this);
    WaveState &w = app().wave;
    RefreshWindow r;
    r.kind = RefreshKind::Wave;
    r.slot = slot();
    r.refreshDoc = &w.WaveRefreshDoc;
    r.refreshActive = &w.WaveRefreshActive;
    // The refreshing flag is looked up afresh on every call, by the slot, in the record.
    r.refreshing = [this]() -> bool * {
        WaveDoc *d = docOf(slot());
        return d ? &d->Refreshing : nullptr;
    };
    r.load = [this, &w] {
        // WaveBusy is true while LoadData runs, which makes Form_QueryUnload refuse closes
        // meanwhile.
        w.WaveBusy = true;
        LoadData();
        w.WaveBusy = false;
    };
    // Lets RunItemRefresh see that this window unloaded while it was waiting between loads.
    r.unloaded = [this] { return unloaded_; };
    r.setRefreshPictures = [this](bool stop) { setRefreshPictures(stop); };
    r.button = cmdRefresh;
    r.window = this;
    r.clock = timer2_.get();
    RunItemRefresh(r);
}

// --- export and printing -----------------------------------------------------------

void frmWave::cmdExport_Click()
{
    WaveHandlerScope scope(this);
    // Exports the picture as currently drawn, at the window's zoom, with texts of the language in
    // force.
    ExportWavePicture(WavePic->image, app().texts.LanguageIndex);
}

void frmWave::cmdPrint_Click()
{
    WaveHandlerScope scope(this);
    printOrPreview(false);
}

void frmWave::cmdPreview_Click()
{
    WaveHandlerScope scope(this);
    printOrPreview(true);
}

void frmWave::printOrPreview(bool preview)
{
    // The print picture is the window's picture drawn anew at zoom 2
    // (700 x 500); the window's zoom and picture come back afterwards.
    const double remembered = ZoomFactor;
    // The picture box and its image are resized for printing; the window shows them at this size
    // until Form_Resize below.
    ZoomFactor = Screen::PrintZoom;
    const QSize printSize(Screen::PictureWidth * Screen::PrintZoom, Screen::PictureHeight * Screen::PrintZoom);
    WavePic->resize(printSize);
    WavePic->image = QImage(printSize, QImage::Format_RGB32);
    WavePic->image.fill(Qt::black);
    // Before the first tick the print picture stays black.
    if (!InitPending) {
        // The cursors as they stand on the window's picture, at the same
        // divisions of the print picture; the window's own stay as they are.
        WaveCursors printCursors = cursors;
        drawPictureAt(WavePic->image, ZoomFactor, printCursors);
    }
    const QImage printed = WavePic->image;
    PrintWavePicture(printed, preview, windowTitle());
    // A window closed during printing is not laid out again.
    if (unloaded_)
        return;
    ZoomFactor = remembered;
    // Form_Resize sees an image of the print size, makes one of the window's size and redraws it
    // at the restored zoom.
    Form_Resize();
}

// --- keys, closing ------------------------------------------------------------------

bool frmWave::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // F5 is consumed even with modifiers or as a repeat, so it never reaches a control; other
        // keys pass on.
        if (key->key() == Qt::Key_F5) {
            // A held F5 is one press: its repeats neither stop the refresh
            // its press started nor start it again.
            if (!(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
                && !keyRepeats(key))
                cmdRefresh_Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmWave::Form_QueryUnload() const
{
    // Closing is refused while any transfer or this kind of load runs.
    return !(app().transfer.TransferBusy || app().wave.WaveBusy);
}

void frmWave::closeEvent(QCloseEvent *event)
{
    // The unload step runs only when the query allows it; the handler depth lets a close during a
    // handler be finished later.
    closeItemWindow(this, event, unloaded_, handlerDepth_, [this] { return Form_QueryUnload(); },
                    [this] { Form_Unload(); });
}

void frmWave::Form_Unload()
{
    WaveState &w = app().wave;
    // Print job released first, then the record marked closed.
    releasePrintJob(PrintJobKind::Wave);
    const int s = slot();
    if (WaveDoc *d = docOf(s))
        d->WindowOpen = false;
    // Set before EndItemRefreshOnUnload so a refresh waiting in this window sees the unload
    // through its unloaded callback.
    unloaded_ = true;
    EndItemRefreshOnUnload(RefreshKind::Wave, [&w] {
        // The refreshing window (never made anew for this) shows Refresh again.
        if (frmWave *running = waveWindow(w.WaveRefreshDoc)) {
            running->setRefreshPictures(false);
            running->timer2_->stop();
        }
        if (WaveDoc *d = docOf(w.WaveRefreshDoc))
            d->Refreshing = false;
    });
    timer1_->stop();
    // Later settings notices no longer run Timer1_Timer on an unloaded window.
    stateFollows_ = false;
    timer2_->stop();
    w.WaveRefreshActive = false;
    // The slot's reference to this window is released last, after all state was reset.
    releaseItemSlotRef(SheetItemKind::Wave, s, this);
}

void frmWave::leaveHandler()
{
    leaveItemHandler(this, handlerDepth_, unloaded_);
}

// --- functions for the data sheet -------------------------------------------------

frmWave *waveWindow(int slot)
{
    return itemSlotWindow<frmWave>(SheetItemKind::Wave, slot);
}

void installWaveWindowHooks()
{
    installWaveWindowLoader();
    TransferData &x = app().xfer;
    // Each transfer hook is set only when absent; the percent sink is set on every call.
    if (!x.ShowWaveLoadPercent)
        x.ShowWaveLoadPercent = [](int slot) { ShowWaveLoadPercent(slot, app().xfer.WavePercent); };
    if (!x.HideWaveProgress)
        x.HideWaveProgress = [](int slot) {
            // Looks the window up by slot at each call; nothing happens when that slot has no
            // window.
            if (frmWave *w = waveWindow(slot))
                w->hideLoadProgress();
        };
    SetWaveLoadPercentSink([](int slot, const QString &text) {
        if (frmWave *w = waveWindow(slot))
            w->showLoadPercent(text);
    });
}

frmWave *ShowWaveWindow(int slot, bool logicChannels)
{
    ItemWindowShow show;
    show.install = installWaveWindowHooks;
    show.prepare = [slot, logicChannels](QWidget *made) {
        auto *w = static_cast<frmWave *>(made);
        w->layoutChannelBoxes(logicChannels);
        // The record is indexed without a range check here, so slot must be within 0..WaveSlots-1.
        w->setProgressColors(app().Sheet.WaveDocs[size_t(slot)].ColorMode);
    };
    // Every activation applies the language's texts again.
    show.activate = [slot](QWidget *, bool) { LoadWaveWindowTexts(slot, app().texts.LanguageIndex); };
    return showItemSlotWindow<frmWave>(SheetItemKind::Wave, slot, show);
}

frmWave *OpenWaveItemWindow(int slot)
{
    if (slot < 0 || slot >= DataSheet::WaveSlots)
        return nullptr;
    WaveDoc &d = app().Sheet.WaveDocs[size_t(slot)];
    // An open window has its layout re-read from the logic analyser's presence and stored in the
    // record; a new window uses the stored layout.
    if (frmWave *open = waveWindow(slot)) {
        d.DigitalLayout = app().link.LaPresent != 0;
        open->layoutChannelBoxes(d.DigitalLayout);
    }
    frmWave *w = ShowWaveWindow(slot, d.DigitalLayout);
    // Colours are applied again after showing, for an open window as well as a new one.
    w->setProgressColors(d.ColorMode);
    return w;
}

bool WaveWindowLoading(int slot)
{
    const frmWave *w = waveWindow(slot);
    // False when the slot has no window.
    return w && w->loading();
}

bool CloseWaveWindow(int slot)
{
    // Goes through the same close path as a close by the user, including its refusals.
    return closeItemSlotWindow<frmWave>(SheetItemKind::Wave, slot);
}
