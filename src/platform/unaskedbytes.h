#pragma once
// Bytes nobody asked for. On a serial line (the serial-port control and a
// VISA serial resource, both of which read a stream of bytes) every byte has
// its owner: the reply its query asked for (the reply owed, platform/
// exchange.h), read to its end, or nobody.
// - Before every write the link reads the line dry: the port object's buffer
//   and the kernel's (the bytes the port object has not read yet). It does
//   the same at a transfer's commit point (CommitTransfer), before anything
//   of the transfer is committed. Bytes that came while no reply was awaited
//   or owed (the serial control's receive events between two writes) count
//   as found there too.
// - Bytes found there after a block (nothing having been written since its
//   end) make that block longer than asked: it is refused by its name
//   (noteBlockInvalid), the link kept. The exchange that read it fails there:
//   the line is not written and nothing of the transfer is committed (the
//   block's reader had only staged what it read). Found once that exchange
//   has ended (a transfer committed, a connect's first line), they are
//   nobody's, and dropped.
// - A block whose last read brings more than its count is finished at its
//   count and refused as longer in the same way, never left to time out.
// - Bytes found after a text reply (after its LF) are dropped: they never
//   reach a judge as a reply. So are bytes found after a line that asks
//   nothing: no reply is theirs.
// - Bytes that come after the next query went out cannot be told from its
//   reply by bytes alone: there the reply's own judge decides
//   (values/replycheck.h), as for any reply, and a block is judged by its
//   count (a block read by a VISA serial resource ends with a silence after
//   its count, blockEndSilenceMs(), platform/replysizes.h: bytes within it
//   make it longer).
// A connect begins on an empty line too: the port or session is opened anew
// (which drops what it held) and its first line reads the line dry; nothing
// taken before the connect is judged by what follows.
//
// Each serial link keeps one LineLeftovers, tells it every reply it takes
// whole (a block by the name the user knows it by, which the link gives it
// from its query) and every write, and asks JudgeLineLeftovers what the bytes
// it found on the line mean.

#include <QString>
#include <QtGlobal>

// What the bytes found on one link's line follow.
class LineLeftovers {
public:
    // A block came whole in the running exchange: named name, as the user
    // knows it.
    void tookBlock(const QString &name);
    // A text reply came whole: what follows its LF is nobody's.
    void tookLine() { forget(); }
    // What came before is judged by nothing that follows: a line was written,
    // the port was opened again, or a reply was given up.
    void forget()
    {
        block_ = false;
        name_.clear();
        exchange_ = 0;
    }
    // bytes were found on the line read dry: true when they make the block
    // taken last longer than asked, while the exchange that read it still
    // runs; false when none were found, or they are dropped.
    bool blockMadeLonger(qint64 bytes) const;
    // The name of the block taken last.
    const QString &blockName() const { return name_; }

private:
    bool block_ = false;
    QString name_;
    quint64 exchange_ = 0;
};

// What the bytes found on a line read dry (found of them) say of the reply
// taken before them (taken): true when they leave it as it was; false when
// they made a block of the running exchange longer than asked, which is then
// refused by its name (noteBlockInvalid, the name the link gave it). Either
// way, what was taken is judged by nothing after.
bool JudgeLineLeftovers(LineLeftovers &taken, qint64 found);
