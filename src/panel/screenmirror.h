#pragma once
// The screen mirror of the virtual panel, without the window: reads the
// instrument's screen image (":LCD:DATA?"), converts it through the pixel
// colour tables and composes the picture at 1x (320 x 234) or 2x (640 x 468).
// Frames follow one another on a clock timer as fast as the exchanges allow
// while the mirror runs (each frame begins its exchange as a mirror frame:
// one due while a key's line is on its way follows that line); the window
// shows the picture and the buttons.

#include <QImage>

#include <functional>
#include <memory>
#include <vector>

class ClockTimer;

enum class ScreenRead {
    NotRead,  // serial link or link closed, or the frame abandoned: nothing said, the buffer unchanged
    Complete, // the whole image came; the buffer holds it
    Refused,  // the reply came whole with another size than the image's (shorter or longer):
              // the buffer unchanged, the link kept, the exchange names the block
    Failed,   // the write or the read failed; the link showed its message and is lost
};

// One screen read on a connected VISA link: sends ":LCD:DATA?" (with the send's
// pause), reads the reply to its end and pumps events once. Only a reply of
// exactly the image's 74881 bytes (its 74880 pixels and LF) is copied into
// bytes; one of another size leaves it as it was, so a frame never mixes two
// screens (Refused). The query and the read are one exchange, begun by owner:
// an abandon anywhere in it (the mirror's Stop, the panel's close, the
// program's close) ends it at once with nothing said and the link kept
// (NotRead).
ScreenRead ReadScreenFrame(QByteArray &bytes, const void *owner = nullptr);

// The picture of the first 74880 colours (0x00BBGGRR) at zoom 0 (1x) or 1
// (2x: each screen pixel a 2 x 2 block). colours must hold 74880 values.
QImage composeScreen(const std::vector<qint32> &colours, int zoom);

class ScreenMirror {
public:
    ScreenMirror();
    ~ScreenMirror();
    ScreenMirror(const ScreenMirror &) = delete;
    ScreenMirror &operator=(const ScreenMirror &) = delete;

    // Load: zoom 1x, running, the first frame 10 ms later.
    void start();
    // Unload: the mirror stops for good; nothing more is drawn. A frame on its
    // way is abandoned.
    void finish();
    // Run and Stop buttons. Stop abandons a frame on its way.
    void run();
    void halt();
    // Zoom button: switches 1x/2x and clears the picture (it keeps its size
    // until the next frame).
    void toggleZoom();

    // One frame: read, convert, compose. True when a new picture was made. A
    // screen image of another size than asked stops the mirror (as its Stop
    // does) and says so once, naming the block; the picture stays.
    bool DrawBulkWave();

    int zoom() const { return PanelZoom; }
    bool running() const;
    const QImage &picture() const { return picture_; }

    std::function<void()> onPicture;   // the picture changed (new frame or cleared)
    std::function<void()> onLinkLost;  // a frame found the link lost: close the panel
    std::function<void()> onRunState;  // running() changed

private:
    void loopStep();
    void frame();

    int PanelZoom = 0;
    QImage picture_;
    std::unique_ptr<ClockTimer> frameTimer_;
    // A frame waits for the end of another exchange (beginExchange()).
    bool frameWaiting_ = false;
    // Whether this mirror still stands, for a frame that waits.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
