#include "panel/screenmirror.h"

#include "app/appstate.h"
#include "link/cmdfunc.h"
#include "link/connectfunc.h"
#include "link/visafunc.h"
#include "platform/clock.h"
#include "platform/exchange.h"
#include "platform/pixcolor/pixcolor.h"
#include "platform/pump.h"
#include "platform/ui/ui.h"
#include "platform/visa/visa.h"
#include "texts/busytexts.h"
#include "texts/loadlanguage.h"

#include <QCoreApplication>

#include <cstring>

namespace {

// Delay of the first frame after the load, and between frames (ms).
constexpr int FirstFrameMs = 10;
constexpr int NextFrameMs = 1;
// A frame dropped by a Disconnect or a close is asked for again this much
// later (the link is then closed, or still open after a cancelled close).
constexpr int FrameAfterDropMs = 500;

QRgb rgbOf(qint32 c)
{
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

} // namespace

ScreenRead ReadScreenFrame(QByteArray &bytes, const void *owner)
{
    if (!linkGateOpen() || app().link.IoType != 0)
        return ScreenRead::NotRead;
    QByteArray scratch(ScreenBufferSize, '\0');
    ViUInt32 n = 0;
    if (!ReadScreenImage(scratch, &n, owner)) {
        // The write or the read failed (the link has shown its message and is
        // lost), the image came of another size (refused, the link kept), or
        // the frame was abandoned: nothing failed, nothing is said.
        if (!linkGateOpen())
            return ScreenRead::Failed;
        return exchangeInvalidBlock() ? ScreenRead::Refused : ScreenRead::NotRead;
    }
    if (bytes.size() < ScreenBufferSize)
        bytes.resize(ScreenBufferSize);
    std::memcpy(bytes.data(), scratch.constData(), std::min<size_t>(n, ScreenBufferSize));
    return ScreenRead::Complete;
}

QImage composeScreen(const std::vector<qint32> &colours, int zoom)
{
    const int f = zoom == 1 ? 2 : 1;
    QImage img(ScreenWidth * f, ScreenHeight * f, QImage::Format_RGB32);
    img.fill(Qt::black);
    if (colours.size() < size_t(ScreenPixels))
        return img;
    for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
            const QRgb c = rgbOf(colours[size_t(x + ScreenWidth * y)]);
            for (int dy = 0; dy < f; ++dy) {
                auto *line = reinterpret_cast<QRgb *>(img.scanLine(y * f + dy));
                for (int dx = 0; dx < f; ++dx)
                    line[x * f + dx] = c;
            }
        }
    }
    return img;
}

ScreenMirror::ScreenMirror() : frameTimer_(appClock().makeTimer())
{
    frameTimer_->setSingleShot(true);
    frameTimer_->onTimeout = [this] { loopStep(); };
}

ScreenMirror::~ScreenMirror()
{
    frameTimer_->stop();
}

bool ScreenMirror::running() const
{
    return app().panel.PanelRunning != 0;
}

void ScreenMirror::start()
{
    PanelZoom = 0;
    PanelState &p = app().panel;
    p.PanelRefreshActive = -1;
    p.PanelRunning = -1;
    // The picture starts empty at its 1x size.
    picture_ = QImage(ScreenWidth, ScreenHeight, QImage::Format_RGB32);
    picture_.fill(Qt::black);
    frameTimer_->start(FirstFrameMs);
}

void ScreenMirror::finish()
{
    PanelState &p = app().panel;
    p.PanelRunning = 0;
    p.PanelRefreshActive = 0;
    frameTimer_->stop();
    // A frame on its way ends at once.
    abandonExchangeOf(this);
}

void ScreenMirror::run()
{
    PanelState &p = app().panel;
    if (!p.PanelRefreshActive)
        return;
    p.PanelRunning = -1;
    if (onRunState)
        onRunState();
    if (!frameTimer_->isActive() && !frameWaiting_)
        frameTimer_->start(NextFrameMs);
}

void ScreenMirror::halt()
{
    app().panel.PanelRunning = 0;
    // A frame on its way ends at once: it would draw nothing.
    abandonExchangeOf(this);
    if (onRunState)
        onRunState();
}

void ScreenMirror::toggleZoom()
{
    PanelZoom = PanelZoom == 0 ? 1 : 0;
    picture_.fill(Qt::black);
    if (onPicture)
        onPicture();
}

bool ScreenMirror::DrawBulkWave()
{
    PanelState &p = app().panel;
    const ScreenRead r = ReadScreenFrame(p.ScreenBytes, this);
    // The events pumped during the read may have stopped the mirror or closed
    // the panel: then this frame draws nothing.
    if (!p.PanelRunning || !p.PanelRefreshActive)
        return false;
    if (r == ScreenRead::Refused) {
        // Another frame would only meet it again: the mirror stops first (so
        // that no frame follows while the message is read), then says so once.
        p.PanelRunning = 0;
        if (onRunState)
            onRunState();
        ui().message(MsgIcon::Exclamation, QCoreApplication::applicationName(),
                     mirrorRefusedText(languageIndex(), exchangeInvalidReply()));
        return false;
    }
    if (r == ScreenRead::Failed || r == ScreenRead::NotRead)
        return false; // the link is lost, or the read was given up: the last good picture stays
    const auto *bytes = reinterpret_cast<const quint8 *>(p.ScreenBytes.constData());
    const bool colour = IsColorDisplay();
    if (!app().link.LinkConnected)
        return false; // the identification failed: no colour coding to trust
    if (p.ScreenColours.size() < size_t(ScreenBufferSize))
        p.ScreenColours.resize(size_t(ScreenBufferSize));
    if (colour)
        TransClr(bytes, ScreenPixels, p.ScreenColours.data());
    else
        TransMono(bytes, ScreenPixels, p.ScreenColours.data());
    if (!p.PanelRunning || !p.PanelRefreshActive)
        return false;
    picture_ = composeScreen(p.ScreenColours, PanelZoom);
    if (onPicture)
        onPicture();
    return true;
}

void ScreenMirror::loopStep()
{
    PanelState &p = app().panel;
    if (!p.PanelRefreshActive || !p.PanelRunning || frameWaiting_)
        return;
    // A frame due while a key's line is being sent (its pause turns the
    // event loop) follows it, never between another line and its reply.
    frameWaiting_ = true;
    beginExchange(
        ExchangeCommand::MirrorFrame,
        [this, self = std::weak_ptr<int>(alive_)] {
            if (self.expired())
                return;
            frameWaiting_ = false;
            frame();
        },
        // Dropped by a Disconnect or a close: the next frame is asked for
        // later, if the mirror still runs (a close cancelled).
        [this, self = std::weak_ptr<int>(alive_)] {
            if (self.expired())
                return;
            frameWaiting_ = false;
            if (app().panel.PanelRunning && app().panel.PanelRefreshActive)
                frameTimer_->start(FrameAfterDropMs);
        });
}

void ScreenMirror::frame()
{
    PanelState &p = app().panel;
    if (!p.PanelRefreshActive || !p.PanelRunning)
        return;
    DrawBulkWave();
    pumpEvents();
    if (!p.PanelRefreshActive)
        return; // closed while pumping
    if (!app().link.LinkConnected) {
        finish();
        if (onLinkLost)
            onLinkLost();
        return;
    }
    if (p.PanelRunning)
        frameTimer_->start(NextFrameMs);
}
