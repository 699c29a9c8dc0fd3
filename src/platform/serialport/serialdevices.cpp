/*
 * Builds the serial device list. systemSerialPorts asks Qt for the ports, drops empty and repeated
 * paths, joins the manufacturer to the description, and sorts by file name in natural order.
 * serialDevices takes that list, or the one an installed source gives, and appends the extra paths
 * from the environment. The source lives in a function-local static, so setSystemSerialPorts
 * changes what every later serialDevices call sees. serialDeviceList keeps only the paths, whose
 * index is the port number less one.
 */
#include "platform/serialport/serialdevices.h"

#include <QFileInfo>
#include <QSerialPortInfo>
#include <algorithm>
#include <utility>

bool serialDeviceNameLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    // Walks both names in step; where both hold a digit, the whole digit runs are compared as
    // numbers, and otherwise single characters are compared.
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Compare the digit runs as numbers, without converting (no overflow).
            QStringView da = QStringView(a).mid(i, ei - i);
            QStringView db = QStringView(b).mid(j, ej - j);
            // Leading zeros go but one digit stays, so "007" and "7" compare equal and "0" stays
            // "0".
            while (da.size() > 1 && da.front() == QLatin1Char('0'))
                da = da.mid(1);
            while (db.size() > 1 && db.front() == QLatin1Char('0'))
                db = db.mid(1);
            // A longer run of significant digits is the larger number: in "ttyS10" against
            // "ttyS2", "10" has two digits to one, so ttyS2 comes first. Equal-length runs compare
            // by text, which is numeric order.
            if (da.size() != db.size())
                return da.size() < db.size();
            const int c = da.compare(db);
            if (c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    // One name ran out first: the shorter remainder comes first, so "ttyS" sorts before "ttyS0".
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b; // same in natural order ("ttyS01" and "ttyS1"): any fixed order
}

namespace {

std::function<QList<SerialDevice>()> &systemSource()
{
    static std::function<QList<SerialDevice>()> source;
    return source;
}

} // namespace

void setSystemSerialPorts(std::function<QList<SerialDevice>()> source)
{
    systemSource() = std::move(source);
}

QList<SerialDevice> systemSerialPorts()
{
    QList<SerialDevice> list;
    const auto listed = [&list](const QString &path) {
        return std::any_of(list.begin(), list.end(), [&path](const SerialDevice &d) { return d.path == path; });
    };
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString path = info.systemLocation();
        if (path.isEmpty() || listed(path))
            continue;
        QString text = info.description().trimmed();
        const QString maker = info.manufacturer().trimmed();
        // The maker is added only when the description lacks it: "FT232R USB UART" with "FTDI"
        // becomes "FT232R USB UART (FTDI)", and an empty description becomes the maker alone.
        if (!maker.isEmpty() && !text.contains(maker))
            text = text.isEmpty() ? maker : text + QStringLiteral(" (") + maker + QLatin1Char(')');
        list << SerialDevice{path, text};
    }
    std::sort(list.begin(), list.end(), [](const SerialDevice &a, const SerialDevice &b) {
        const QString na = QFileInfo(a.path).fileName();
        const QString nb = QFileInfo(b.path).fileName();
        // Names that are equal in full (the same file name in two folders) fall back on the full
        // path, so each pair has one order.
        return serialDeviceNameLess(na, nb) || (na == nb && a.path < b.path);
    });
    return list;
}

QList<SerialDevice> serialDevices()
{
    // An installed source replaces only the system's search; the extra paths are still appended
    // and checked against its list.
    QList<SerialDevice> list = systemSource() ? systemSource()() : systemSerialPorts();
    const auto listed = [&list](const QString &path) {
        return std::any_of(list.begin(), list.end(), [&path](const SerialDevice &d) { return d.path == path; });
    };
    // Colon-separated, with empty pieces skipped. Each piece is trimmed, then kept only if it
    // exists, is no folder and is not listed yet, with an empty description.
    const QStringList extras = qEnvironmentVariable("KELVOSCOPE_EXTRA_PORTS").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &e : extras) {
        const QString path = e.trimmed();
        const QFileInfo info(path);
        if (!path.isEmpty() && !listed(path) && info.exists() && !info.isDir())
            list << SerialDevice{path, QString()};
    }
    return list;
}

QStringList serialDeviceList()
{
    QStringList paths;
    for (const SerialDevice &d : serialDevices())
        paths << d.path;
    return paths;
}

QString serialDeviceText(const SerialDevice &device)
{
    // Two spaces part the path from the description; a device with none shows its path alone.
    return device.description.isEmpty() ? device.path : device.path + QStringLiteral("  ") + device.description;
}
