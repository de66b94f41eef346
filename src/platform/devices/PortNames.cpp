#include "platform/devices/PortNames.h"

#include "platform/Settings.h"

#include <QRegularExpression>

namespace kv {

QString ComPortName(int number) { return QStringLiteral("COM%1").arg(number); }
QString LptPortName(int number) { return QStringLiteral("LPT%1").arg(number); }

QString PortDevicePath(const QString& portName) {
    static const QRegularExpression kPort(QStringLiteral("^(COM|LPT)([1-9][0-9]?)$"));
    const QString name = portName.trimmed().toUpper();
    const QRegularExpressionMatch m = kPort.match(name);
    if (!m.hasMatch()) return {};
    const QString configured = ReadSetting(name).trimmed();
    if (!configured.isEmpty()) return configured;
    const int index = m.captured(2).toInt() - 1;
    return m.captured(1) == QStringLiteral("COM") ? QStringLiteral("/dev/ttyS%1").arg(index)
                                                   : QStringLiteral("/dev/lp%1").arg(index);
}

QString MissingDeviceText(const QString& portName, const QString& path) {
    return QStringLiteral("没有找到端口") + portName + QStringLiteral("对应的设备") + path;
}

}  // namespace kv
