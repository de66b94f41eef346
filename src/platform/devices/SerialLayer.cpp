/*
 * Keeps one QSerialPort behind three calls: reset, open and send. com_init always resets first, so
 * a failed open never leaves an earlier port behind. It stores the port's name and device path
 * even when the open fails, so later error texts name the port tried last. com_send writes
 * everything and then waits until the buffer drains. A failed send closes the port, so every send
 * after it fails until com_init succeeds again. PrinterSerialPort hands every caller the same
 * instance.
 */
#include "platform/devices/SerialLayer.h"

#include "platform/devices/PortNames.h"

#include <QFileInfo>
#include <QSerialPort>

namespace kv {

namespace {
// 2400 baud moves 240 bytes a second: a long receipt takes seconds to leave.
int WriteTimeoutMs(qsizetype bytes) { return 5000 + int(bytes) * 10; }
// Shared by com_send, both for a port that was never opened and for a write or drain that failed.
const QString kSendFailed = QStringLiteral("数据发送失败");

// Why a serial port would not open, in the shop's words (the system's are English).
QString OpenFailure(QSerialPort::SerialPortError e) {
    // Only these open errors get their own text; any other error code falls to the general one.
    switch (e) {
    case QSerialPort::DeviceNotFoundError: return QStringLiteral("找不到这个设备");
    case QSerialPort::PermissionError: return QStringLiteral("设备正被其他程序使用，或没有使用它的权限");
    case QSerialPort::OpenError: return QStringLiteral("设备已经打开");
    case QSerialPort::UnsupportedOperationError: return QStringLiteral("这个设备不是串口设备");
    default: return QStringLiteral("设备打开失败");
    }
}
}  // namespace

SerialLayer::SerialLayer() = default;
SerialLayer::~SerialLayer() = default;

// When nothing is open, only the reset runs, and resetting an empty pointer does nothing, so this
// can be called at any time.
void SerialLayer::com_rest() {
    if (port_) port_->close();
    port_.reset();
}

bool SerialLayer::com_init(int port, int baud) {
    com_rest();
    error_.clear();
    const QString name = ComPortName(port);
    const QString path = PortDevicePath(name);
    name_ = name;
    path_ = path;
    // Checking that the node exists first keeps a missing device apart from the permission and
    // open failures below.
    if (!QFileInfo::exists(path)) {
        error_ = MissingDeviceText(name, path);
        return false;
    }
    auto p = std::make_unique<QSerialPort>();
    p->setPortName(path);
    // Read-write is tried first and write-only second, so a node that only allows writing still
    // opens.
    if (!p->open(QIODevice::ReadWrite) && !p->open(QIODevice::WriteOnly)) {
        if (DeviceAccessDenied(path)) {
            error_ = NoPermissionText(name, path);
            return false;
        }
        // A plain file (a setting that points at the wrong thing) fails on its first ioctl.
        error_ = PortFaultText(name, path, QFileInfo(path).isFile() ? QStringLiteral("这个设备不是串口设备")
                                                                    : OpenFailure(p->error()));
        return false;
    }
    // The line settings are applied only after a successful open: 8 data bits, no parity, one stop
    // bit, no flow control.
    p->setBaudRate(baud);
    p->setDataBits(QSerialPort::Data8);
    p->setParity(QSerialPort::NoParity);
    p->setStopBits(QSerialPort::OneStop);
    p->setFlowControl(QSerialPort::NoFlowControl);
    port_ = std::move(p);
    return true;
}

bool SerialLayer::isOpen() const { return port_ && port_->isOpen(); }

bool SerialLayer::com_send(const QByteArray& bytes) {
    if (!isOpen()) {
        // name_ is empty only when com_init was never called; then the text cannot name a port.
        error_ = name_.isEmpty() ? kSendFailed : PortFaultText(name_, path_, kSendFailed);
        return false;
    }
    qsizetype written = 0;
    // write may take only part of the bytes; each pass continues from where the last one stopped,
    // and a negative result ends the loop short.
    while (written < bytes.size()) {
        const qint64 n = port_->write(bytes.constData() + written, bytes.size() - written);
        if (n < 0) break;
        written += n;
    }
    bool ok = written == bytes.size();
    while (ok && port_->bytesToWrite() > 0) ok = port_->waitForBytesWritten(WriteTimeoutMs(port_->bytesToWrite()));
    if (!ok) {
        error_ = PortFaultText(name_, path_, kSendFailed);
        // Closing here makes isOpen false, so the next send fails at once instead of writing into
        // a faulted port.
        com_rest();
    }
    return ok;
}

// A function-local static is created on first call and shared by all callers for the life of the
// process.
SerialLayer& PrinterSerialPort() {
    static SerialLayer port;
    return port;
}

}  // namespace kv
