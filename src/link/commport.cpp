/*
 * Each CommPort call is forwarded to the SerialPortControl that SerialCommPort creates, and that
 * control's OnComm and DeviceLost signals are re-emitted as the port's own. The serial link
 * therefore sees only the CommPort interface. Results and error text come back from the control
 * unchanged.
 */
#include "link/commport.h"

#include "platform/serialport/serialportcontrol.h"

// The control is a Qt child of this port and is deleted with it, so the defaulted destructor needs
// nothing more.
SerialCommPort::SerialCommPort(QObject *parent) : CommPort(parent), control_(new SerialPortControl(this))
{
    connect(control_, &SerialPortControl::OnComm, this, &CommPort::OnComm);
    connect(control_, &SerialPortControl::DeviceLost, this, &CommPort::DeviceLost);
}

SerialCommPort::~SerialCommPort() = default;

bool SerialCommPort::setSettings(const QString &settings)
{
    return control_->setSettings(settings);
}

bool SerialCommPort::setCommPort(int port)
{
    return control_->setCommPort(port);
}

bool SerialCommPort::setPortOpen(bool open)
{
    return control_->setPortOpen(open);
}

bool SerialCommPort::portOpen() const
{
    return control_->portOpen();
}

void SerialCommPort::setInputLen(int n)
{
    control_->setInputLen(n);
}

bool SerialCommPort::setOutput(const QByteArray &bytes)
{
    return control_->setOutput(bytes);
}

QByteArray SerialCommPort::input()
{
    return control_->input();
}

QByteArray SerialCommPort::inputDry()
{
    return control_->inputDry();
}

QString SerialCommPort::errorString() const
{
    return control_->errorString();
}

bool SerialCommPort::deviceLost() const
{
    return control_->deviceLost();
}
