// Reads arbitrary text (UTF-8) as the stored settings string of the
// serial-port control ("9600,n,8,1"), as the control takes it on a closed
// port.
//
// Invariants: the text is taken exactly when it has four comma-separated
// fields which, blanks around them aside, are a baud rate of one to seven
// digits from 50 to 4000000, one of the letters n, e, o, m, s in either case,
// one data-bit digit 5 to 8, and a stop-bit count 1, 1.5 or 2; what is read
// is what those fields say; the settings written as text read back the same;
// the control keeps a taken text and keeps its previous one for a refused
// text.

#include "platform/serialport/serialportcontrol.h"
#include "platform/serialport/serialsettings.h"

#include <QStringList>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

void check(bool bad, const char *what)
{
    if (bad) {
        std::fprintf(stderr, "invariant: %s\n", what);
        std::abort();
    }
}

// What the text should read as, from the fields alone.
std::optional<SerialSettings> expected(const QString &text)
{
    const QStringList f = text.split(u',');
    if (f.size() != 4)
        return std::nullopt;
    SerialSettings s;
    const QString baud = f[0].trimmed();
    if (baud.isEmpty() || baud.size() > 7)
        return std::nullopt;
    long value = 0;
    for (QChar c : baud) {
        if (c.unicode() < '0' || c.unicode() > '9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value < 50 || value > 4000000)
        return std::nullopt;
    s.baud = int(value);
    const QString parity = f[1].trimmed();
    static const char letters[] = "neoms"; // in the order of SerialSettings::Parity
    if (parity.size() != 1 || parity[0].unicode() == 0 || parity[0].unicode() >= 0x80)
        return std::nullopt;
    const char *letter = std::strchr(letters, std::tolower(parity[0].unicode()));
    if (!letter)
        return std::nullopt;
    const int at = int(letter - letters);
    s.parity = static_cast<SerialSettings::Parity>(at);
    const QString data = f[2].trimmed();
    if (data.size() != 1 || data[0].unicode() < '5' || data[0].unicode() > '8')
        return std::nullopt;
    s.dataBits = data[0].unicode() - '0';
    const QString stop = f[3].trimmed();
    if (stop == u"1")
        s.stopBits = SerialSettings::StopBits::One;
    else if (stop == u"1.5")
        s.stopBits = SerialSettings::StopBits::OneAndHalf;
    else if (stop == u"2")
        s.stopBits = SerialSettings::StopBits::Two;
    else
        return std::nullopt;
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<SerialSettings> read = parseSerialSettings(text);
    check(read != expected(text), "the settings read are not what the fields say");
    if (read) {
        const QString written = serialSettingsText(*read);
        check(parseSerialSettings(written) != read, "the settings written read back otherwise");
        check(written.count(u',') != 3, "the settings written are not four fields");
    }

    SerialPortControl control;
    const QString before = control.settings();
    const bool taken = control.setSettings(text);
    check(taken != read.has_value(), "the control takes what the parser refuses, or the reverse");
    check(control.settings() != (taken ? text : before), "the control's settings text");
    return 0;
}
