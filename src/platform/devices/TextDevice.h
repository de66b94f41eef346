#pragma once
// A port written as a file: the parallel port (or a USB printer node, or a plain file).

#include <QByteArray>
#include <QList>
#include <QString>

namespace kv {

// Opens the device of the port name, writes each text as it is and flushes it, closes.
// A path that does not exist is not created: *error names the port and the path.
// Other failures give "数据发送失败".
bool WritePortTexts(const QString& portName, const QList<QByteArray>& texts, QString* error);

}  // namespace kv
