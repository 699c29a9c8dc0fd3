#pragma once
// A sysfs tree with one USB-TMC device (vendor ffff, product 4100, serial
// SN000001, interface 0), the one the fuzz targets' USB resource names; the
// targets that drive a USB-TMC session on its stand-in device share it.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdlib>
#include <unistd.h>

namespace usbsysfs {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    f.write(bytes);
}

inline void makeSysfs(const QString &root)
{
    const QString usbDev = root + QStringLiteral("/devices/usb1/1-1");
    const QString iface = usbDev + QStringLiteral("/1-1:1.0");
    QDir().mkpath(iface);
    QDir().mkpath(root + QStringLiteral("/class/usbmisc/usbtmc0"));
    writeFile(usbDev + QStringLiteral("/idVendor"), "ffff\n");
    writeFile(usbDev + QStringLiteral("/idProduct"), "4100\n");
    writeFile(usbDev + QStringLiteral("/serial"), "SN000001\n");
    writeFile(iface + QStringLiteral("/bInterfaceNumber"), "00\n");
    if (::symlink(QFile::encodeName(iface).constData(),
                  QFile::encodeName(root + QStringLiteral("/class/usbmisc/usbtmc0/device")).constData())
        != 0)
        std::abort();
}

} // namespace usbsysfs
