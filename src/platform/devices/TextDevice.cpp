#include "platform/devices/TextDevice.h"

#include "platform/devices/PortNames.h"

#include <QFile>
#include <QFileInfo>

namespace kv {

bool WritePortTexts(const QString& portName, const QList<QByteArray>& texts, QString* error) {
    const QString path = PortDevicePath(portName);
    // Never create it: a missing /dev/lp0 must not become a plain file that swallows receipts.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        if (error) *error = MissingDeviceText(portName, path);
        return false;
    }
    QFile device(path);
    // Append: a plain file standing in for the printer keeps every receipt.
    bool ok = device.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
    if (!ok && DeviceAccessDenied(path)) {
        if (error) *error = NoPermissionText(portName, path);
        return false;
    }
    for (const QByteArray& text : texts) {
        if (!ok) break;
        ok = device.write(text) == text.size() && device.flush();
    }
    device.close();
    if (!ok && error) *error = PortFaultText(portName, path, QStringLiteral("数据发送失败"));
    return ok;
}

}  // namespace kv
