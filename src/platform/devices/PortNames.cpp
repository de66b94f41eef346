/*
 * Maps front-desk port names to device paths and builds the texts a cashier sees for port faults.
 * PortDevicePath takes the setting of the same name, or else derives a path from the name.
 * DeviceGroup, DeviceAccessDenied and ProcessHasGroup inspect the device and this process's
 * groups, so NoPermissionText can name the missing group and the command that adds it.
 */
#include "platform/devices/PortNames.h"

#include "platform/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kv {

QString ComPortName(int number) { return QStringLiteral("COM%1").arg(number); }
QString LptPortName(int number) { return QStringLiteral("LPT%1").arg(number); }

QString PortDevicePath(const QString& portName) {
    // Only numbers 1 to 99 match, so "COM0" or "COM100" give an empty path.
    static const QRegularExpression kPort(QStringLiteral("^(COM|LPT)([1-9][0-9]?)$"));
    // Trimmed and upper-cased, so " com1" matches and its setting is read as "COM1".
    const QString name = portName.trimmed().toUpper();
    const QRegularExpressionMatch m = kPort.match(name);
    if (!m.hasMatch()) return {};
    const QString configured = ReadSetting(name).trimmed();
    if (!configured.isEmpty()) return configured;
    // For example, "LPT2" with no setting gives index 1, so the path is /dev/lp1.
    const int index = m.captured(2).toInt() - 1;
    return m.captured(1) == QStringLiteral("COM") ? QStringLiteral("/dev/ttyS%1").arg(index)
                                                   : QStringLiteral("/dev/lp%1").arg(index);
}

namespace {
// Every port fault ends with what a cashier or the shop's helper can look at.
QString CheckAdvice(const QString& portName) {
    return QStringLiteral("。\n请检查设备是否接好、已开机，在“系统设置窗口”里选对端口；端口") + portName +
           QStringLiteral("对应哪个设备，在registry.ini的[ZIROZAVAVA]里设置");
}
}  // namespace

QString MissingDeviceText(const QString& portName, const QString& path) {
    return QStringLiteral("没有找到端口") + portName + QStringLiteral("对应的设备") + path + CheckAdvice(portName);
}

QString PortFaultText(const QString& portName, const QString& path, const QString& why) {
    return QStringLiteral("端口") + portName + QStringLiteral("(") + path + QStringLiteral(")不能使用：") + why + CheckAdvice(portName);
}

QString DeviceGroup(const QString& path) {
    struct stat st {};
    // Group id 0 is passed over, so a device owned by root's group falls through to the guess by
    // path.
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && st.st_gid != 0)
        if (const group* g = ::getgrgid(st.st_gid)) return QString::fromLocal8Bit(g->gr_name);
    static const QRegularExpression kPrinter(QStringLiteral("(^|/)(usb/)?lp[0-9]*$"));
    // "/dev/usb/lp0" and "lp1" match and give "lp"; "/dev/ttyS0" gives "dialout".
    return kPrinter.match(path).hasMatch() ? QStringLiteral("lp") : QStringLiteral("dialout");
}

bool DeviceAccessDenied(const QString& path) {
    if (!QFileInfo::exists(path)) return false;
    // Only a permission error counts; a missing path gives false, and any other failure of access
    // is not reported as a denial.
    return ::access(QFile::encodeName(path).constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

namespace {
// Whether this process already has the group (a user added to it must log in again first).
bool ProcessHasGroup(const QString& name) {
    const group* g = ::getgrnam(name.toLocal8Bit().constData());
    if (!g) return false;
    // The effective group is checked first, then the supplementary list; getgroups(0, nullptr)
    // returns the list's length.
    if (::getegid() == g->gr_gid) return true;
    const int n = ::getgroups(0, nullptr);
    std::vector<gid_t> ids(n > 0 ? n : 0);
    // If the second getgroups call returns a different count, the process is treated as not in the
    // group.
    if (n > 0 && ::getgroups(n, ids.data()) == n)
        for (gid_t id : ids)
            if (id == g->gr_gid) return true;
    return false;
}
}  // namespace

QString NoPermissionText(const QString& portName, const QString& path) {
    const QString group = DeviceGroup(path);
    const passwd* pw = ::getpwuid(::geteuid());
    // "$USER" stands in the advice when the effective user has no password entry.
    const QString user = pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("$USER");
    const QString head = QStringLiteral("没有权限使用端口") + portName + QStringLiteral("对应的设备") + path;
    // Membership is judged for this process, not from the group file, so a user added but not
    // logged in again still gets the adduser advice.
    if (ProcessHasGroup(group))
        return head + QStringLiteral("：用户") + user + QStringLiteral("已在") + group +
               QStringLiteral("组，请检查设备的读写权限");
    return head + QStringLiteral("：用户") + user + QStringLiteral("不在") + group + QStringLiteral("组。\n请执行 sudo adduser ") +
           user + QLatin1Char(' ') + group + QStringLiteral(" ，然后重新登录");
}

}  // namespace kv
