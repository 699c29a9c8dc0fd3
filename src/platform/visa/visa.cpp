/*
 * Implements the VISA calls the program uses over a process-wide registry of handles, with
 * resource managers, opened instruments and find lists each kept in their own map under one shared
 * handle space. Backends sit in an ordered list. viFindRsrc gathers the resources of every
 * backend, and viOpen asks each in turn until one knows the name. Instrument calls look the handle
 * up and forward to the backend's VisaInstrument. The exception is the time-out attribute, which
 * the registry keeps per handle and passes to each read and write. Closing a resource manager also
 * closes every instrument and find list opened under it.
 */
#include "platform/visa/visa.h"

#include "platform/clock.h"
#include "platform/pump.h"
#include "platform/visa/asrl.h"
#include "platform/visa/rsrcexpr.h"
#include "platform/visa/usbtmc.h"
#include "platform/visa/visabackend.h"

#include <QSet>
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Time-out in milliseconds that each new instrument handle starts with, until VI_ATTR_TMO_VALUE
// sets another.
constexpr ViUInt32 kDefaultTimeoutMs = 2000;

// A resource manager carries no state: its handle being a key of Registry::rms is all that makes
// it valid.
struct RmObject {};

struct InstrObject {
    // The resource manager it was opened under; viClose of that manager erases this entry too,
    // which destroys io.
    ViSession rm = VI_NULL;
    std::shared_ptr<VisaBackend> backend; // keeps the backend alive while its session is open
    std::unique_ptr<VisaInstrument> io;
    ViUInt32 timeoutMs = kDefaultTimeoutMs;
};

// names holds the matches of one search; next indexes the name viFindNext gives out, starting at 1
// because viFindRsrc already gave the first.
struct FindObject {
    ViSession rm = VI_NULL;
    QStringList names;
    qsizetype next = 0;
};

// The three maps share one handle space, so a handle names at most one object, and notInstrument
// can tell a live handle of the wrong kind from an unknown one.
struct Registry {
    std::vector<std::shared_ptr<VisaBackend>> backends;
    std::map<ViObject, RmObject> rms;
    std::map<ViObject, InstrObject> instrs;
    std::map<ViObject, FindObject> finds;
    // Handles are handed out upward from just above this value.
    ViObject lastHandle = 0x1000;

    Registry() { builtIns(); }

    // Resets the list to the two built-ins, USB-TMC asked before serial; backends registered since
    // are dropped.
    void builtIns()
    {
        backends.clear();
        backends.push_back(std::make_shared<UsbtmcBackend>());
        backends.push_back(std::make_shared<AsrlBackend>());
    }

    bool inUse(ViObject h) const { return rms.count(h) || instrs.count(h) || finds.count(h); }

    // Steps past VI_NULL and any handle still in a map, so after the counter wraps at 2^32 a live
    // handle is never given out twice.
    ViObject newHandle()
    {
        do {
            ++lastHandle;
        } while (lastHandle == VI_NULL || inUse(lastHandle));
        return lastHandle;
    }
};

Registry &reg()
{
    // Built on first use, with the built-in backends already listed.
    static Registry r;
    return r;
}

// Copies a description into a VI_FIND_BUFLEN buffer, cut to fit, NUL-terminated.
void putDesc(ViChar *desc, const QString &name)
{
    // A null buffer is allowed: the call writes nothing.
    if (!desc)
        return;
    const QByteArray bytes = name.toLatin1();
    // Keeps the last byte for the terminator: a 300-character name stores its first 255 Latin-1
    // bytes and a NUL at index 255.
    const size_t n = std::min<size_t>(static_cast<size_t>(bytes.size()), VI_FIND_BUFLEN - 1);
    std::memcpy(desc, bytes.constData(), n);
    desc[n] = '\0';
}

// Status for a handle that is not an instrument session.
ViStatus notInstrument(ViObject vi)
{
    const Registry &r = reg();
    // A manager or find list is a valid object that does not support the call; any other handle is
    // unknown.
    if (r.rms.count(vi) || r.finds.count(vi))
        return VI_ERROR_NSUP_OPER;
    return VI_ERROR_INV_OBJECT;
}

InstrObject *instrument(ViSession vi)
{
    // The pointer stays valid until that entry is erased, since std::map does not move its nodes
    // when others are inserted.
    auto it = reg().instrs.find(vi);
    return it == reg().instrs.end() ? nullptr : &it->second;
}

// Remaining time of a deadline taken at the start of a call.
struct Deadline {
    // The deadline is fixed once, when the call begins, so every read the call makes draws on the
    // same budget.
    explicit Deadline(ViUInt32 tmo) : infinite(tmo == VI_TMO_INFINITE), end(waitClockMs() + tmo) {}
    ViUInt32 remaining() const
    {
        if (infinite)
            return VI_TMO_INFINITE;
        const qint64 left = end - waitClockMs();
        // A finite deadline is capped one below VI_TMO_INFINITE so it never reads as infinite.
        // Example: a 2000 ms time-out taken at clock 10000 leaves 500 at 11500, and 0 (immediate)
        // from 12000 on.
        return left <= 0 ? 0 : static_cast<ViUInt32>(std::min<qint64>(left, VI_TMO_INFINITE - 1));
    }
    bool infinite;
    qint64 end;
};

} // namespace

void registerVisaBackend(std::shared_ptr<VisaBackend> backend)
{
    // A null backend is ignored.
    if (!backend)
        return;
    auto &list = reg().backends;
    // A backend whose name is already listed takes that entry's place in the same position; a new
    // name goes in front, so it is asked before the built-ins.
    for (auto &b : list) {
        if (b->name() == backend->name()) {
            b = std::move(backend);
            return;
        }
    }
    list.insert(list.begin(), std::move(backend));
}

bool unregisterVisaBackend(const QString &name)
{
    auto &list = reg().backends;
    // Removes only the first backend of that name; instruments already open through it keep it
    // alive through InstrObject::backend.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto &b) { return b->name() == name; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

std::shared_ptr<VisaBackend> visaBackend(const QString &name)
{
    for (const auto &b : reg().backends)
        if (b->name() == name)
            return b;
    return nullptr;
}

QString visaResourceIdentity(const QString &resource)
{
    // The first backend that returns non-empty text decides. The list is copied, as in viFindRsrc,
    // so a backend's call cannot change it underneath the loop.
    const auto backends = reg().backends;
    for (const auto &b : backends) {
        const QString text = b->identity(resource);
        if (!text.isEmpty())
            return text;
    }
    return QString();
}

QStringList visaBackendNames()
{
    QStringList names;
    for (const auto &b : reg().backends)
        names << b->name();
    return names;
}

void resetVisa()
{
    // Every handle is dropped, which destroys the open instruments, and the backend list goes back
    // to the built-ins.
    Registry &r = reg();
    r.instrs.clear();
    r.finds.clear();
    r.rms.clear();
    r.builtIns();
    forgetAsrlGivenUpReplies();
}

ViStatus viOpenDefaultRM(ViSession *sesn)
{
    if (!sesn)
        return VI_ERROR_INV_PARAMETER;
    // A manager handle is given out on every call; each must be closed on its own.
    const ViObject h = reg().newHandle();
    reg().rms.emplace(h, RmObject{});
    *sesn = h;
    return VI_SUCCESS;
}

ViStatus viFindRsrc(ViSession sesn, ViConstString expr, ViFindList *findList, ViUInt32 *retCnt,
                    ViChar instrDesc[])
{
    // The outputs are cleared first, so every failure leaves a null list, a zero count and an
    // empty description.
    if (findList)
        *findList = VI_NULL;
    if (retCnt)
        *retCnt = 0;
    putDesc(instrDesc, QString());
    Registry &r = reg();
    // A live handle of another kind gets NSUP_OPER; an unknown one gets INV_OBJECT.
    if (!r.rms.count(sesn))
        return r.inUse(sesn) ? VI_ERROR_NSUP_OPER : VI_ERROR_INV_OBJECT;
    if (!expr)
        return VI_ERROR_INV_EXPR;
    const VisaExpression e(QString::fromLatin1(expr));
    if (!e.isValid())
        return VI_ERROR_INV_EXPR;

    QStringList found;
    QSet<QString> seen;
    // Copy the table: a backend's resources() must not see it change under it.
    const auto backends = r.backends;
    for (const auto &b : backends) {
        for (const QString &name : b->resources()) {
            // Duplicates are compared case-insensitively: a name reported by two backends, or in
            // two cases, is listed once, in the first backend's spelling. Order follows the
            // backend list, then each backend's own order.
            const QString key = name.toUpper();
            if (seen.contains(key) || !e.matches(name))
                continue;
            seen.insert(key);
            found << name;
        }
    }
    // With no match, no find-list handle is made.
    if (found.isEmpty())
        return VI_ERROR_RSRC_NFOUND;

    putDesc(instrDesc, found.first());
    if (retCnt)
        *retCnt = static_cast<ViUInt32>(found.size());
    // A find list is made only when the caller asks for one; the count and first description are
    // returned either way.
    if (findList) {
        const ViObject h = r.newHandle();
        r.finds.emplace(h, FindObject{sesn, found, 1});
        *findList = h;
    }
    return VI_SUCCESS;
}

ViStatus viFindNext(ViFindList findList, ViChar instrDesc[])
{
    putDesc(instrDesc, QString());
    auto it = reg().finds.find(findList);
    if (it == reg().finds.end())
        return reg().inUse(findList) ? VI_ERROR_NSUP_OPER : VI_ERROR_INV_OBJECT;
    FindObject &f = it->second;
    // Each call after the end returns RSRC_NFOUND again, with an empty description.
    if (f.next >= f.names.size()) {
        f.names.clear(); // the handle stays valid; its list is spent
        f.next = 0;
        return VI_ERROR_RSRC_NFOUND;
    }
    putDesc(instrDesc, f.names.at(f.next++));
    return VI_SUCCESS;
}

ViStatus viOpen(ViSession sesn, ViConstRsrc rsrcName, ViAccessMode accessMode, ViUInt32 openTimeout,
                ViSession *vi)
{
    (void)openTimeout;
    // The outputs are set before the checks, so a failed open leaves *vi as VI_NULL when vi is
    // given.
    if (vi)
        *vi = VI_NULL;
    Registry &r = reg();
    if (!r.rms.count(sesn))
        return r.inUse(sesn) ? VI_ERROR_NSUP_OPER : VI_ERROR_INV_OBJECT;
    if (!vi)
        return VI_ERROR_INV_PARAMETER;
    if (!rsrcName || !*rsrcName)
        return VI_ERROR_INV_RSRC_NAME;
    constexpr ViAccessMode known = VI_EXCLUSIVE_LOCK | VI_SHARED_LOCK | VI_LOAD_CONFIG;
    // Only the three known bits are accepted, and never exclusive and shared together. For
    // example, 5 (exclusive with load-config) passes, while 3 or 8 give INV_ACC_MODE.
    if ((accessMode & ~known) != 0
        || ((accessMode & VI_EXCLUSIVE_LOCK) && (accessMode & VI_SHARED_LOCK)))
        return VI_ERROR_INV_ACC_MODE;

    const QString name = QString::fromLatin1(rsrcName);
    const auto backends = r.backends;
    for (const auto &b : backends) {
        std::unique_ptr<VisaInstrument> io;
        const ViStatus st = b->open(name, &io);
        // RSRC_NFOUND means this backend does not know the name, so the next one is asked. Any
        // other failure ends the search with that status.
        if (st == VI_ERROR_RSRC_NFOUND)
            continue;
        if (!viSucceeded(st))
            return st;
        // A backend that succeeds without giving an instrument is reported as a system error, and
        // no handle is made.
        if (!io)
            return VI_ERROR_SYSTEM_ERROR;
        const ViObject h = r.newHandle();
        InstrObject obj;
        obj.rm = sesn;
        obj.backend = b;
        obj.io = std::move(io);
        r.instrs.emplace(h, std::move(obj));
        *vi = h;
        // The backend's own success status is returned as it is, warnings included.
        return st;
    }
    return VI_ERROR_RSRC_NFOUND;
}

ViStatus viSetAttribute(ViObject vi, ViAttr attr, ViAttrState value)
{
    InstrObject *o = instrument(vi);
    if (!o)
        return reg().inUse(vi) ? VI_ERROR_NSUP_ATTR : VI_ERROR_INV_OBJECT;
    // The time-out is kept in the registry, not in the backend: reads and writes receive it with
    // each call.
    if (attr == VI_ATTR_TMO_VALUE) {
        // ViAttrState is 64-bit; a value above VI_TMO_INFINITE (0xFFFFFFFF) cannot fit the 32-bit
        // time-out and is rejected.
        if (value > VI_TMO_INFINITE)
            return VI_ERROR_NSUP_ATTR_STATE;
        o->timeoutMs = static_cast<ViUInt32>(value);
        return VI_SUCCESS;
    }
    return o->io->setAttribute(attr, value);
}

ViStatus viGetAttribute(ViObject vi, ViAttr attr, ViAttrState *value)
{
    InstrObject *o = instrument(vi);
    if (!o)
        return reg().inUse(vi) ? VI_ERROR_NSUP_ATTR : VI_ERROR_INV_OBJECT;
    if (!value)
        return VI_ERROR_INV_PARAMETER;
    if (attr == VI_ATTR_TMO_VALUE) {
        *value = o->timeoutMs;
        return VI_SUCCESS;
    }
    return o->io->getAttribute(attr, value);
}

ViStatus viWrite(ViSession vi, ViConstBuf buf, ViUInt32 count, ViUInt32 *retCount)
{
    if (retCount)
        *retCount = 0;
    InstrObject *o = instrument(vi);
    if (!o)
        return notInstrument(vi);
    // A null buffer is accepted only for a zero count.
    if (!buf && count > 0)
        return VI_ERROR_USER_BUF;
    ViUInt32 done = 0;
    const ViStatus st = o->io->write(buf, count, &done, o->timeoutMs);
    // The count reported never exceeds what was asked, even if the backend reports more.
    if (retCount)
        *retCount = std::min(done, count);
    return st;
}

ViStatus viRead(ViSession vi, ViBuf buf, ViUInt32 count, ViUInt32 *retCount)
{
    if (retCount)
        *retCount = 0;
    InstrObject *o = instrument(vi);
    if (!o)
        return notInstrument(vi);
    if (!buf && count > 0)
        return VI_ERROR_USER_BUF;
    ViUInt32 got = 0;
    const ViStatus st = o->io->read(buf, count, &got, o->timeoutMs);
    if (retCount)
        *retCount = std::min(got, count);
    return st;
}

ViStatus viScanfBlock(ViSession vi, ViConstString format, ViBuf buf, ViUInt32 bufSize, ViUInt32 *retCount)
{
    if (retCount)
        *retCount = 0;
    InstrObject *o = instrument(vi);
    if (!o)
        return notInstrument(vi);
    if (!format)
        return VI_ERROR_INV_FMT;
    // Only "%t" is supported: read up to the end of the message into the block.
    if (std::strcmp(format, "%t") != 0)
        return VI_ERROR_NSUP_FMT;
    if (!buf && bufSize > 0)
        return VI_ERROR_USER_BUF;

    const Deadline deadline(o->timeoutMs);
    ViUInt32 stored = 0;
    // MAX_CNT from a read means it filled what it was asked for without the message's END. With
    // bufSize 0 the loop never runs, and the whole message is then discarded; the call returns
    // MAX_CNT with a count of 0.
    ViStatus st = VI_SUCCESS_MAX_CNT;
    // Fill the caller's buffer up to END.
    while (stored < bufSize) {
        ViUInt32 got = 0;
        // Each read gets only the time left of the one deadline, so a message arriving in many
        // pieces cannot stretch the call past its time-out.
        st = o->io->read(buf + stored, bufSize - stored, &got, deadline.remaining());
        stored += std::min(got, bufSize - stored);
        if (st != VI_SUCCESS_MAX_CNT)
            break;
    }
    if (retCount)
        *retCount = stored;
    // VI_SUCCESS means END came within the buffer. A time-out or other status is passed on with
    // the bytes stored so far counted.
    if (st != VI_SUCCESS_MAX_CNT)
        return st; // END reached (VI_SUCCESS) or a failure
    // The buffer is full and END has not come: drop the rest of the message.
    ViByte scratch[4096];
    // The rest is read and thrown away 4096 bytes at a time until END. The caller then gets
    // MAX_CNT to show that its block was cut short, and the next read starts on a fresh message.
    for (;;) {
        ViUInt32 got = 0;
        const ViStatus d = o->io->read(scratch, sizeof scratch, &got, deadline.remaining());
        if (d == VI_SUCCESS)
            return VI_SUCCESS_MAX_CNT;
        if (d != VI_SUCCESS_MAX_CNT)
            return d;
    }
}

ViStatus viClear(ViSession vi)
{
    InstrObject *o = instrument(vi);
    if (!o)
        return notInstrument(vi);
    return o->io->clear();
}

ViStatus viClose(ViObject vi)
{
    // VI_NULL is a warning, not an error.
    if (vi == VI_NULL)
        return VI_WARN_NULL_OBJECT;
    Registry &r = reg();
    // An instrument entry is erased first, which destroys its VisaInstrument; then a find list;
    // then a manager.
    if (r.instrs.erase(vi))
        return VI_SUCCESS;
    if (r.finds.erase(vi))
        return VI_SUCCESS;
    if (r.rms.erase(vi)) {
        // Closing a manager also closes everything opened under it, using C++20 std::erase_if on
        // the maps.
        std::erase_if(r.instrs, [vi](const auto &p) { return p.second.rm == vi; });
        std::erase_if(r.finds, [vi](const auto &p) { return p.second.rm == vi; });
        return VI_SUCCESS;
    }
    return VI_ERROR_INV_OBJECT;
}
