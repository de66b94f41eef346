#pragma once
// Port names of the front desk ("COM1", "LPT1") and the device each one stands for on
// this machine. Each name is a per-machine setting of the same name; without one,
// COMn is /dev/ttyS(n-1) and LPTn is /dev/lp(n-1). So a USB receipt printer is
// LPT1=/dev/usb/lp0, and a test points a port at a pty or a plain file.

#include <QString>

namespace kv {

QString ComPortName(int number);   // "COM1"
QString LptPortName(int number);   // "LPT1"
// The device path of a port name; empty for a name that is no COM or LPT port.
QString PortDevicePath(const QString& portName);
// "没有找到端口COM1对应的设备/dev/ttyS0", and what to check: the port setting points at
// nothing.
QString MissingDeviceText(const QString& portName, const QString& path);
// A port that exists and could not be opened or written, why in the shop's words and what
// to check; `why` is said first ("不是串口设备").
QString PortFaultText(const QString& portName, const QString& path, const QString& why);
// The group that may use the device: its owning group, else by its kind ("lp" for
// printer ports, "dialout" for serial ones), as Debian sets them up.
QString DeviceGroup(const QString& path);
// Whether the device exists but this user may not write to it.
bool DeviceAccessDenied(const QString& path);
// Says the missing group and the command that adds the user to it; a user already in
// the group is told the device's own permissions are the trouble.
QString NoPermissionText(const QString& portName, const QString& path);

}  // namespace kv
