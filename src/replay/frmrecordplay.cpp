/*
 * Runs the window that replays a recorded file. It holds a toolbar, a plot surface, a frame
 * slider, a bar of replay buttons with an interval panel, and a status strip, all laid out inside
 * a scroll area. The pictures are QImages held by ReplaySurface widgets, which only paint them.
 * The replay engine keeps the control state and calls back redrawFrame, dispMsg and
 * controlsChanged, and showControls mirrors that state into the widgets. Form_Load arms a one-shot
 * timer whose first tick does the setup from the slot's record, and Form_Resize lays out and
 * redraws. Form_Unload detaches the callbacks and stops the timers; the free functions at the end
 * let the data sheet show, close, move and pause a slot's window.
 */
#include "replay/frmrecordplay.h"

#include "platform/safesave.h"

#include "app/appstate.h"
#include "platform/clock.h"
#include "platform/print/printpicture.h"
#include "platform/ui/holdbutton.h"
#include "platform/ui/savepath.h"
#include "platform/ui/ui.h"
#include "replay/recordfile.h"
#include "replay/replaycaptions.h"
#include "replay/replaypicture.h"
#include "workspace/itemplacement.h"
#include "workspace/itemshow.h"
#include "workspace/picturesurface.h"
#include "texts/loadlanguage.h"
#include "texts/messagetable.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {

// Caption of the message boxes this window shows.
const QString Title = QStringLiteral("Kelvoscope");

// The frame slider: tells of every press and release on it, on its handle or
// on its track (QSlider's own signals tell only of the handle).
class FrameSlider final : public QSlider {
public:
    using QSlider::QSlider;
    // Runs before the slider handles the press, so the engine pauses the replay before the value
    // moves.
    std::function<void()> onPress;
    std::function<void()> onRelease;

protected:
    void mousePressEvent(QMouseEvent *e) override
    {
        if (onPress)
            onPress();
        QSlider::mousePressEvent(e);
    }
    // The slider handles the release first, so the callback sees the value where the slider left
    // it.
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        QSlider::mouseReleaseEvent(e);
        if (onRelease)
            onRelease();
    }
};

// Design sizes, in pixels (twips / 15).
constexpr int ToolHeight = 39;     // FrameTool, 585 twips
constexpr int SliderHeight = 27;   // SliderFrame, 405
constexpr int BarHeight = 33;      // OptratePic, 495
constexpr int MsgHeight = 33;      // PicMsg, 495
constexpr int TimeWidth = 185;     // PicTime, 2775
constexpr int TimeHeight = 29;     // PicTime, 435
constexpr int MinHeight = 240;     // 3600 twips
// The narrowest window whose rows still stand apart: the replay buttons and
// the interval panel on one bar, the six tool buttons on the other.
constexpr int MinWidth = 446;
// The size a new window opens at, also given as its size hint.
constexpr int DesignWidth = 640;
constexpr int DesignHeight = 520;
constexpr int LeftGap = 1;         // 20 twips
constexpr int RightGap = 10;       // 145 twips
constexpr int PlotGap = 25;        // 370 twips: room the plot leaves to the rows under it
constexpr int SliderGap = 3;       // 40 twips
constexpr int PlotBottomGap = 25;  // pixels under the plot surface
// The least plot: a graticule of 8 divisions 12.5 pixels high each, and room
// for the grid's banner across.
constexpr int LeastPlotWidth = 350;
constexpr int LeastPlotHeight = 150;

// The template lets HoldButton share this setup; Button needs the QToolButton calls used here.
template <class Button = QToolButton>
Button *makeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new Button(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    return b;
}

} // namespace

// Draws button picture number item, from 1 to ReplayImage::Count; any other number gives a null
// pixmap. Items 1, 2, 9 and 10 are 25 pixels wide, the rest 23.
QPixmap replayButtonImage(int item)
{
    if (item < 1 || item > ReplayImage::Count)
        return {};
    const bool loop = item == 1 || item == 2 || item == 9 || item == 10;
    QPixmap pm(loop ? 25 : 23, 23);
    // Latched items get a darker fill and a grey line along the top and left edges; items 4, 6 and
    // 8 are drawn in grey ink.
    const bool latched = item == 2 || item == 3 || item == 5 || item == 7 || item == 10;
    const bool grey = item == 4 || item == 6 || item == 8;
    pm.fill(latched ? QColor(200, 200, 200) : QColor(236, 236, 236));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink = grey ? QColor(150, 150, 150) : (latched ? QColor(0, 90, 0) : QColor(20, 20, 20));
    p.setPen(QPen(ink, 2));
    p.setBrush(ink);
    if (latched) {
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.drawLine(0, 0, pm.width() - 1, 0);
        p.drawLine(0, 0, 0, 22);
        p.setPen(QPen(ink, 2));
    }
    // Items 3 and 4 draw a triangle, 5 and 6 two bars, 7 and 8 a square, and every other item the
    // arc with an arrowhead.
    switch (item) {
    case 3:
    case 4: {
        const QPointF tri[] = {{7, 5}, {17, 11.5}, {7, 18}};
        p.drawPolygon(tri, 3);
        break;
    }
    case 5:
    case 6:
        p.drawRect(6, 5, 3, 13);
        p.drawRect(14, 5, 3, 13);
        break;
    case 7:
    case 8:
        p.drawRect(6, 6, 11, 11);
        break;
    default: // the loop symbol
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(5, 5, 15, 13), 30 * 16, 300 * 16);
        p.setBrush(ink);
        {
            const QPointF head[] = {{17, 3}, {21, 8}, {15, 9}};
            p.drawPolygon(head, 3);
        }
        // Item 9 alone gets a white line across its top edge.
        if (item == 9)
            p.setPen(QPen(Qt::white, 1)), p.drawLine(0, 0, 24, 0);
        break;
    }
    return pm;
}

// The surface holds the image it shows; drawing is done into the image, followed by update().
ReplaySurface::ReplaySurface(QWidget *parent) : QWidget(parent) { makeOpaquePictureBox(*this); }

void ReplaySurface::paintEvent(QPaintEvent *event) { paintPictureBox(*this, *event, image); }

// Timer1 comes from the application clock and fires once for each Form_Load. The engine's
// callbacks are set only after buildControls, because they use the widgets it makes. The final
// showControls gives those widgets the engine's initial state.
frmRecordPlay::frmRecordPlay(int slot, QWidget *parent)
    : QWidget(parent), slot_(slot), engine_(slot), scroll_(this), Timer1(appClock().makeTimer())
{
    setObjectName(QStringLiteral("frmRecordPlay"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(MinWidth, MinHeight);
    resize(DesignWidth, DesignHeight);
    Timer1->setSingleShot(true);
    Timer1->onTimeout = [this] { Timer1_Timer(); };
    buildControls();
    engine_.redrawFrame = [this] { RedrawFrame(); };
    engine_.dispMsg = [this] { DispMsg(); };
    engine_.controlsChanged = [this] { showControls(); };
    showControls();
}

QSize frmRecordPlay::sizeHint() const
{
    return QSize(DesignWidth, DesignHeight);
}

// Form_Unload guards itself with unloaded_, so if closeEvent already ran, this does nothing more.
frmRecordPlay::~frmRecordPlay()
{
    Form_Unload();
}

QSize frmRecordPlay::leastContentSize() const
{
    const ReplayInfo &r = rec();
    // The plot is widened for the record's labels only once a file is loaded or a replay has
    // started.
    const bool labels = r.ReplayStarted || r.FileLoaded;
    const int plotW = labels ? std::max(LeastPlotWidth, leastReplayPlotWidth(r)) : LeastPlotWidth;
    // Example: with the 350-pixel least plot, 1 + 350 + 10 = 361, so the width is 446; the height
    // is 39 + 150 + 25 + 27 + 33 + 33 + 25 = 332.
    return QSize(std::max(MinWidth, LeftGap + plotW + RightGap),
                 ToolHeight + LeastPlotHeight + PlotBottomGap + SliderHeight + BarHeight + MsgHeight + PlotGap);
}

void frmRecordPlay::buildControls()
{
    // Every control is a child of the scroll area's contents, so a window smaller than
    // leastContentSize scrolls them instead of squeezing them.
    QWidget *const inside = scroll_.contents();
    FrameTool = new QFrame(inside);
    FrameTool->setObjectName(QStringLiteral("FrameTool"));
    FrameTool->setFrameShape(QFrame::StyledPanel);
    cmdRun = makeButton(FrameTool, QStringLiteral("cmdRun"), QStringLiteral("Open"));
    FlatBttn1 = makeButton(FrameTool, QStringLiteral("FlatBttn1"), QStringLiteral("BMP"));
    FlatBttn2 = makeButton(FrameTool, QStringLiteral("FlatBttn2"), QStringLiteral("Print"));
    FlatBttn3 = makeButton(FrameTool, QStringLiteral("FlatBttn3"), QStringLiteral("Preview"));
    FlatBttn4 = makeButton(FrameTool, QStringLiteral("FlatBttn4"), QStringLiteral("Color"));
    FlatBttn5 = makeButton(FrameTool, QStringLiteral("FlatBttn5"), QStringLiteral("Mono"));
    // The six tool buttons sit 60 pixels apart from x = 4, so the last ends at 360.
    int x = 4;
    for (QToolButton *b : {cmdRun, FlatBttn1, FlatBttn2, FlatBttn3, FlatBttn4, FlatBttn5}) {
        b->setGeometry(x, 4, 56, 31);
        x += 60;
    }
    connect(cmdRun, &QToolButton::clicked, this, [this] { OpenRecordFile(); });
    connect(FlatBttn1, &QToolButton::clicked, this, [this] { ExportReplayBitmap(); });
    connect(FlatBttn2, &QToolButton::clicked, this, [this] { PrintReplayPicture(); });
    connect(FlatBttn3, &QToolButton::clicked, this, [this] { PreviewReplayPicture(); });
    connect(FlatBttn4, &QToolButton::clicked, this, [this] { FlatBttn4_Click(); });
    connect(FlatBttn5, &QToolButton::clicked, this, [this] { FlatBttn5_Click(); });

    RecordBackPic = new QWidget(inside);
    RecordBackPic->setObjectName(QStringLiteral("RecordBackPic"));
    RecordBackPic->setAutoFillBackground(true);
    RecordWavePic = new ReplaySurface(RecordBackPic);
    RecordWavePic->setObjectName(QStringLiteral("RecordWavePic"));

    auto *slider = new FrameSlider(Qt::Horizontal, inside);
    SliderFrame = slider;
    SliderFrame->setObjectName(QStringLiteral("SliderFrame"));
    // The slider is disabled on the range 1 to 1000 until the engine sets the record's range.
    SliderFrame->setRange(1, 1000);
    SliderFrame->setValue(1);
    // syncing_ is set while showControls pushes the engine's values, so those values are not sent
    // back to the engine as if the user had moved the slider.
    connect(SliderFrame, &QSlider::valueChanged, this, [this](int v) {
        if (!syncing_)
            engine_.setSliderValue(v);
    });
    // Any press pauses a running replay; the release goes on from the frame
    // the slider then shows.
    slider->onPress = [this] { engine_.sliderMouseDown(); };
    // On release, the engine first takes the click at the value the slider shows, then the
    // mouse-up that resumes a paused replay.
    slider->onRelease = [this] {
        engine_.sliderClick();
        engine_.sliderMouseUp();
    };

    OptratePic = new QFrame(inside);
    OptratePic->setObjectName(QStringLiteral("OptratePic"));
    // One text per button index; buttons with empty text show only the icon that showControls
    // sets. ReplayButton::Count must not exceed these 8 entries.
    static const char *symbols[] = {"", "", "", "|<", ">|", ">>", "<<", ""};
    for (int i = 0; i < ReplayButton::Count; ++i) {
        QToolButton *b = makeButton(OptratePic, QStringLiteral("AresBtnPlay_%1").arg(i), QString::fromLatin1(symbols[i]));
        // The replay buttons sit 30 pixels apart from x = 4.
        b->setGeometry(4 + i * 30, 3, 27, 27);
        b->setIconSize(QSize(25, 23));
        connect(b, &QToolButton::clicked, this, [this, i] { engine_.playClicked(i); });
        AresBtnPlay[size_t(i)] = b;
    }
    // PicTime lies inside the button bar; Form_Resize keeps it against the bar's right edge.
    PicTime = new QFrame(OptratePic);
    PicTime->setObjectName(QStringLiteral("PicTime"));
    AresBtnSub = makeButton<HoldButton>(PicTime, QStringLiteral("AresBtnSub"), QStringLiteral("-"));
    AresBtnAdd = makeButton<HoldButton>(PicTime, QStringLiteral("AresBtnAdd"), QStringLiteral("+"));
    AresBtnDefaultTime = makeButton(PicTime, QStringLiteral("AresBtnDefaultTime"), QStringLiteral("D"));
    lblTimeInterval = new QLabel(PicTime);
    lblTimeInterval->setObjectName(QStringLiteral("lblTimeInterval"));
    // Within the 185-pixel panel, the minus button spans 2 to 27, the label 30 to 125, the plus
    // button 128 to 153 and the default button 156 to 181.
    AresBtnSub->setGeometry(2, 2, 25, 25);
    lblTimeInterval->setGeometry(30, 2, 95, 25);
    lblTimeInterval->setAlignment(Qt::AlignCenter);
    AresBtnAdd->setGeometry(128, 2, 25, 25);
    AresBtnDefaultTime->setGeometry(156, 2, 25, 25);
    // Pressing plus or minus starts the engine's change of the interval, and releasing either ends
    // it.
    connect(AresBtnAdd, &QToolButton::pressed, this, [this] { engine_.addMouseDown(); });
    connect(AresBtnSub, &QToolButton::pressed, this, [this] { engine_.subMouseDown(); });
    connect(AresBtnAdd, &QToolButton::released, this, [this] { engine_.intervalMouseUp(); });
    connect(AresBtnSub, &QToolButton::released, this, [this] { engine_.intervalMouseUp(); });
    connect(AresBtnDefaultTime, &QToolButton::clicked, this, [this] { engine_.defaultTimeClick(); });

    PicMsg = new ReplaySurface(inside);
    PicMsg->setObjectName(QStringLiteral("PicMsg"));
}

void frmRecordPlay::showControls()
{
    const ReplayControls &c = engine_.controls;
    // Both syncing_ and the signal blocker on the slider keep this copy from reaching the engine
    // as user input.
    syncing_ = true;
    for (int i = 0; i < ReplayButton::Count; ++i) {
        QToolButton *b = AresBtnPlay[size_t(i)];
        const PictureButtonState &s = c.play[size_t(i)];
        b->setEnabled(s.enabled);
        // Every frame comes through here: a button whose pictures did not
        // change keeps its icon. A new icon per frame would leave the
        // toolkit's pixmap cache a scaled copy of each of its pictures.
        PictureButtonState pictures = s;
        // The enabled flag is left out of the comparison, so enabling or disabling a button alone
        // never rebuilds its icon.
        pictures.enabled = true;
        if (iconShown_[size_t(i)] && shownPictures_[size_t(i)] == pictures)
            continue;
        iconShown_[size_t(i)] = true;
        shownPictures_[size_t(i)] = pictures;
        b->setProperty("imageNormal", s.normal);
        b->setProperty("imageOver", s.over);
        b->setProperty("imageDown", s.down);
        b->setProperty("imageDisabled", s.disabled);
        QIcon icon;
        // With no normal picture, the first three buttons show their disabled picture rounded up
        // to an even number: disabled 3 shows 4, disabled 2 shows 2. The other buttons then have
        // no normal picture.
        const int normal = s.normal ? s.normal : (i <= 2 ? s.disabled + (s.disabled % 2 ? 1 : 0) : 0);
        if (normal)
            icon.addPixmap(buttonImage(normal), QIcon::Normal);
        if (s.over)
            icon.addPixmap(buttonImage(s.over), QIcon::Active);
        if (s.down)
            icon.addPixmap(buttonImage(s.down), QIcon::Selected);
        if (s.disabled)
            icon.addPixmap(buttonImage(s.disabled), QIcon::Disabled);
        b->setIcon(icon);
    }
    AresBtnAdd->setEnabled(c.addEnabled);
    AresBtnSub->setEnabled(c.subEnabled);
    AresBtnDefaultTime->setEnabled(c.defaultTimeEnabled);
    SliderFrame->setEnabled(c.sliderEnabled);
    {
        // Setting the range can clamp the value; with signals blocked, neither change is reported.
        const QSignalBlocker block(SliderFrame);
        SliderFrame->setRange(c.sliderMin, c.sliderMax);
        SliderFrame->setValue(c.sliderValue);
    }
    lblTimeInterval->setText(c.intervalLabel);
    syncing_ = false;
}

// Each picture is drawn once and kept. A null result is not kept, so it is drawn again on the next
// request.
const QPixmap &frmRecordPlay::buttonImage(int item)
{
    QPixmap &image = buttonImages_[size_t(std::clamp(item, 0, ReplayImage::Count))];
    if (image.isNull())
        image = replayButtonImage(item);
    return image;
}

// The window and its engine must refer to the same slot; MoveReplayWindow calls this after moving
// the window.
void frmRecordPlay::setSlot(int slot)
{
    slot_ = slot;
    engine_.setSlot(slot);
}

const QImage &frmRecordPlay::plotImage() const { return RecordWavePic->image; }
const QImage &frmRecordPlay::stripImage() const { return PicMsg->image; }

void frmRecordPlay::Form_Load()
{
    // The setup runs in Timer1_Timer once control returns to the event loop, after the caller has
    // set the slot, title and texts.
    Timer1->start(1);
    initPending_ = true;
    zoomFactor_ = 1.0;
    engine_.speedTimer().stop();
    // Cleared so that Form_Unload acts again after a window is reloaded, as MoveReplayWindow does.
    unloaded_ = false;
}

void frmRecordPlay::applyBackground()
{
    QPalette pal = RecordBackPic->palette();
    pal.setColor(QPalette::Window, ReplayPicture::background(rec().ColorMode));
    RecordBackPic->setPalette(pal);
}

void frmRecordPlay::Timer1_Timer()
{
    // Only the first tick after Form_Load acts; later ones return.
    if (!initPending_)
        return;
    initPending_ = false;
    Timer1->stop();
    ReplayInfo &r = rec();
    r.WindowOpen = true;
    applyBackground();
    engine_.updateIntervalLabel();
    engine_.showLoopPictures();
    // Nothing loaded yet: every button from Replay to Previous (by their order in ReplayButton)
    // and the slider are disabled, and the strip shows the prompt without a frame counter.
    if (!r.ReplayStarted && !r.FileLoaded) {
        for (int i = ReplayButton::Replay; i <= ReplayButton::Previous; ++i)
            engine_.controls.play[size_t(i)].enabled = false;
        engine_.controls.sliderEnabled = false;
        engine_.setSliderValue(1);
        r.StatusText = replayPromptText(languageIndex());
        drawStatusText(r.StatusText, false);
        showControls();
    }
    if (r.ReplayStarted) {
        // The slider spans the frames only when there are two or more. A single frame leaves it
        // disabled, with the old maximum kept (at least 1).
        if (r.FrameCount > 1)
            engine_.setSliderRange(true, 1, r.FrameCount, r.CurrentFrame);
        else
            engine_.setSliderRange(false, 1, std::max<int>(engine_.controls.sliderMax, 1), 1);
        auto &b = engine_.controls.play;
        auto &c = engine_.controls;
        // The button matching the status is shown latched and disabled. The interval buttons stay
        // usable only while not replaying.
        switch (r.Status) {
        case ReplayInfo::Replaying:
            b[ReplayButton::Replay] .disabled = ReplayImage::ReplayLatched;
            b[ReplayButton::Replay].enabled = false;
            c.addEnabled = c.subEnabled = c.defaultTimeEnabled = false;
            break;
        case ReplayInfo::Paused:
            b[ReplayButton::Pause].disabled = ReplayImage::PauseLatched;
            b[ReplayButton::Pause].enabled = false;
            c.addEnabled = c.subEnabled = c.defaultTimeEnabled = true;
            break;
        case ReplayInfo::Stopped:
            b[ReplayButton::Stop].disabled = ReplayImage::StopLatched;
            b[ReplayButton::Stop].enabled = false;
            c.addEnabled = c.subEnabled = c.defaultTimeEnabled = true;
            break;
        default: break;
        }
        showControls();
    }
    // initPending_ is now false, so this lays out and draws the plot and the strip for the first
    // time.
    Form_Resize();
}

void frmRecordPlay::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    Form_Resize();
}

void frmRecordPlay::Form_Resize()
{
    // Skipped while this window or its parent is minimised, where the sizes are of no use for
    // layout.
    if (isMinimized() || (parentWidget() && parentWidget()->isMinimized()))
        return;
    // A window smaller than the least contents scrolls them.
    const QSize inside = scroll_.fit(leastContentSize());
    // W and H are the scroll contents' size, never below leastContentSize.
    const int W = inside.width();
    const int H = inside.height();
    const int innerW = W - LeftGap - RightGap;
    FrameTool->setGeometry(LeftGap, 0, std::max(innerW, 0), ToolHeight);
    // Example: H = 520 leaves 520 - 39 - 27 - 33 - 33 - 25 = 363 for the plot's background, and
    // 363 - 25 = 338 for the plot itself.
    const int backH = H - ToolHeight - SliderHeight - BarHeight - MsgHeight - PlotGap;
    if (innerW > 0 && backH > 0) {
        RecordBackPic->setGeometry(LeftGap, ToolHeight, innerW, backH);
        const int plotH = backH - PlotBottomGap;
        if (plotH > 0) {
            RecordWavePic->setGeometry(0, 0, innerW, plotH);
            // The image is remade only when its size changes; a new one starts filled with the
            // background and is drawn on below.
            if (RecordWavePic->image.size() != QSize(innerW, plotH)) {
                RecordWavePic->image = QImage(innerW, plotH, QImage::Format_RGB32);
                RecordWavePic->image.fill(ReplayPicture::background(rec().ColorMode));
            }
        }
    }
    // Taken from the background's geometry even when it was not moved this time, so the rows under
    // it stay below the plot's last size.
    const int sliderTop = RecordBackPic->geometry().bottom() + 1 + SliderGap;
    if (innerW > 0) {
        SliderFrame->setGeometry(LeftGap, sliderTop, innerW, SliderHeight);
        OptratePic->setGeometry(LeftGap, sliderTop + SliderHeight, innerW, BarHeight);
        // Keeps the interval panel against the bar's right edge: with innerW 629 it starts at x
        // 444.
        PicTime->setGeometry(innerW - TimeWidth, 2, TimeWidth, TimeHeight);
        PicMsg->setGeometry(LeftGap, sliderTop + SliderHeight + BarHeight, innerW, MsgHeight);
        if (PicMsg->image.size() != QSize(innerW, MsgHeight)) {
            PicMsg->image = QImage(innerW, MsgHeight, QImage::Format_RGB32);
            PicMsg->image.fill(Qt::black);
            // Before the first tick, Timer1_Timer draws the strip; after it, a remade strip is
            // drawn again here.
            if (!initPending_) {
                const ReplayInfo &r = rec();
                drawStatusText(r.StatusText, r.ReplayStarted || r.FileLoaded);
            }
        }
    }
    // Nothing is drawn on the plot before the first tick has set up the controls.
    if (initPending_)
        return;
    if (rec().ReplayStarted) {
        RedrawFrame();
        DispMsg();
    } else if (!RecordWavePic->image.isNull()) {
        DrawEmptyRecordPlot(RecordWavePic->image, rec().ColorMode);
        RecordWavePic->update();
    }
}

void frmRecordPlay::RedrawFrame()
{
    // The image is null until Form_Resize has given the plot a size; engine callbacks before that
    // draw nothing.
    if (RecordWavePic->image.isNull())
        return;
    ::RedrawFrame(RecordWavePic->image, rec());
    RecordWavePic->update();
}

void frmRecordPlay::DispMsg()
{
    if (PicMsg->image.isNull())
        return;
    ::DispMsg(PicMsg->image, rec(), languageIndex());
    PicMsg->update();
}

// counter adds the current frame out of the frame count to the strip.
void frmRecordPlay::drawStatusText(const QString &text, bool counter)
{
    if (PicMsg->image.isNull())
        return;
    const ReplayInfo &r = rec();
    drawStatusStrip(PicMsg->image, text, counter, r.CurrentFrame, r.FrameCount);
    PicMsg->update();
}

void frmRecordPlay::RecordReplayPause() { engine_.RecordReplayPause(); }

void frmRecordPlay::markModified()
{
    // Marks the data sheet as changed, because the colour mode and loaded file are kept in the
    // sheet's record.
    app().Sheet.Modified = true;
}

// Colour is applied only when not already on; FlatBttn5_Click does the same for monochrome.
// Form_Resize then redraws the plot in the new mode.
void frmRecordPlay::FlatBttn4_Click()
{
    if (rec().ColorMode)
        return;
    rec().ColorMode = true;
    applyBackground();
    markModified();
    Form_Resize();
}

void frmRecordPlay::FlatBttn5_Click()
{
    if (!rec().ColorMode)
        return;
    rec().ColorMode = false;
    applyBackground();
    markModified();
    Form_Resize();
}

void frmRecordPlay::OpenRecordFile()
{
    const int lang = languageIndex();
    FileDialogRequest req;
    // Languages 0 and 1 get their own title and filter; any other gets only the pattern.
    if (lang == 0) {
        req.title = QStringLiteral("打开波形录制文件");
        req.filter = QStringLiteral("录制文件 (*.rcd)");
    } else if (lang == 1) {
        req.title = QStringLiteral("Open Record Files");
        req.filter = QStringLiteral("Record Files (*.rcd)");
    } else {
        req.filter = QStringLiteral("(*.rcd)");
    }
    const FileDialogResult res = ui().openFile(req);
    if (!res.accepted || res.path.isEmpty())
        return;
    const RecordError e = loadRecordFile(res.path, rec());
    // A load error shows a message only when recordErrorMessage has one for it; either way the
    // window is left as it was.
    if (e != RecordError::None) {
        Msg m;
        if (recordErrorMessage(e, &m))
            ui().message(MsgIcon::None, Title, message(m), MsgButtons::Ok);
        return;
    }
    ReplayInfo &r = rec();
    // A one-frame record leaves the slider disabled; otherwise it spans all the frames, starting
    // at the record's first frame.
    if (r.FrameCount == 1)
        engine_.setSliderRange(false, 1, std::max(engine_.controls.sliderMax, 1), 1);
    else
        engine_.setSliderRange(true, 1, r.FrameCount, r.FirstFrame);
    r.FileLoaded = true;
    for (int i = ReplayButton::Replay; i <= ReplayButton::Previous; ++i)
        engine_.controls.play[size_t(i)].enabled = true;
    showControls();
    r.FilePath = res.path;
    setWindowTitle(r.Name + QStringLiteral("  (") + r.FilePath + QLatin1Char(')'));
    Form_Resize(); // the new record's labels may need a wider plot
    // The data sheet is told that this slot's caption changed, now that it carries the file's
    // path.
    if (app().replay.CaptionChanged)
        app().replay.CaptionChanged(slot_);
    // The replay starts only after the layout is fitted to the new record.
    engine_.StartReplay();
    markModified();
}

void frmRecordPlay::ExportReplayBitmap()
{
    const int lang = languageIndex();
    FileDialogRequest req;
    if (lang == 0) {
        req.title = QStringLiteral("导出文件");
        req.filter = QStringLiteral("位图文件 (*.bmp)");
    } else if (lang == 1) {
        req.title = QStringLiteral("Export File");
        req.filter = QStringLiteral("BitMap Files (*.bmp)");
    } else {
        req.filter = QStringLiteral("(*.bmp)");
    }
    // A running replay is paused before the dialog, so the image saved is the frame shown when the
    // file was chosen.
    if (rec().Status == ReplayInfo::Replaying && rec().ReplayStarted)
        engine_.RecordReplayPause();
    const FileDialogResult res = ui().saveFile(req);
    if (!res.accepted || res.path.isEmpty())
        return;
    QString error;
    // The plot image is saved as it is, at the window's size.
    if (!SaveBitmapFile(RecordWavePic->image, ChosenSavePath(res), &error))
        ui().message(MsgIcon::Critical, Title, error, MsgButtons::Ok);
}

void frmRecordPlay::printOrPreview(bool preview)
{
    ReplayInfo &r = rec();
    // Nothing to print before a replay has started.
    if (!r.ReplayStarted)
        return;
    if (r.Status == ReplayInfo::Replaying)
        engine_.RecordReplayPause();
    // The print picture is always 700 x 500 pixels, drawn from the record.
    QImage picture(700, 500, QImage::Format_RGB32);
    // Once set up, the record is drawn again at the fixed print size. Before the first tick, the
    // on-screen plot is copied onto a background of the print size instead.
    if (!initPending_) {
        ::RedrawFrame(picture, r);
    } else {
        picture.fill(ReplayPicture::background(r.ColorMode));
        QPainter p(&picture);
        p.drawImage(0, 0, RecordWavePic->image);
    }
    printPicture_ = picture;
    PrintWindowPicture(PrintJobKind::Replay, picture, preview, windowTitle());
    // Redraws the window's own pictures after the print or preview.
    Form_Resize();
}

void frmRecordPlay::PrintReplayPicture() { printOrPreview(false); }
void frmRecordPlay::PreviewReplayPicture() { printOrPreview(true); }

void frmRecordPlay::Form_Unload()
{
    // Acts once per load: the destructor after closeEvent, or a second close, does nothing.
    if (unloaded_)
        return;
    unloaded_ = true;
    Timer1->stop();
    engine_.speedTimer().stop();
    releasePrintJob(PrintJobKind::Replay);
    // The timers and the print job are released for any slot; the record is touched only when the
    // slot is in range.
    if (slot_ < 0 || slot_ >= DataSheet::ReplaySlots)
        return;
    ReplayInfo &r = rec();
    r.WindowOpen = false;
    // A running replay is paused, so the record is left in the paused state with its window
    // closed.
    if (r.Status == ReplayInfo::Replaying && r.ReplayStarted)
        engine_.RecordReplayPause();
    engine_.frameClock().stop();
    // Clearing the callbacks keeps the engine from calling into a window that is going away.
    engine_.redrawFrame = nullptr;
    engine_.dispMsg = nullptr;
    engine_.controlsChanged = nullptr;
}

void frmRecordPlay::closeEvent(QCloseEvent *e)
{
    Form_Unload();
    e->accept();
}

// ---- The data sheet's way in ----

frmRecordPlay *ReplayWindow(int slot)
{
    // The window open for this slot, as found by itemSlotWindow.
    return itemSlotWindow<frmRecordPlay>(SheetItemKind::Replay, slot);
}

frmRecordPlay *ShowReplayWindow(int slot)
{
    ItemWindowShow show;
    show.install = installReplayLanguageLoader;
    show.deleteFrameOnClose = true;
    // activate runs for a window just made and for one already open. Each time the slot, title and
    // texts are set, but Form_Load runs only for a fresh window, so an open one keeps its state.
    show.activate = [slot](QWidget *made, bool fresh) {
        auto *w = static_cast<frmRecordPlay *>(made);
        w->setSlot(slot);
        w->setWindowTitle(app().Sheet.Replays[size_t(slot)].Name);
        LoadReplayWindowTexts(slot, languageIndex());
        if (fresh)
            w->Form_Load();
    };
    return showItemSlotWindow<frmRecordPlay>(SheetItemKind::Replay, slot, show);
}

void CloseReplayWindow(int slot)
{
    unloadItemSlotWindow<frmRecordPlay>(SheetItemKind::Replay, slot);
}

void MoveReplayWindow(int from, int to)
{
    // Nothing to do when no window was moved.
    frmRecordPlay *w = moveItemSlotWindow<frmRecordPlay>(SheetItemKind::Replay, from, to);
    if (!w)
        return;
    w->setSlot(to);
    const ReplayInfo &r = app().Sheet.Replays[size_t(to)];
    w->setWindowTitle(r.FileLoaded ? r.Name + QStringLiteral("  (") + r.FilePath + QLatin1Char(')') : r.Name);
    // Runs the setup again from the record at the new slot, as for a fresh window.
    w->Form_Load();
}

void PauseReplayForSave(int slot)
{
    // Out-of-range slots are ignored.
    if (slot < 0 || slot >= DataSheet::ReplaySlots)
        return;
    ReplayInfo &r = app().Sheet.Replays[size_t(slot)];
    if (r.Status != ReplayInfo::Replaying || !r.ReplayStarted)
        return;
    // With a window open, its engine pauses the replay; without one, only the record's status is
    // set to Paused.
    if (frmRecordPlay *w = ReplayWindow(slot))
        w->RecordReplayPause();
    else
        r.Status = ReplayInfo::Paused;
}
