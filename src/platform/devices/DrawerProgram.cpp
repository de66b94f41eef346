/*
 * Starts the drawer program detached and with no arguments. Its own folder is the working
 * directory, so files beside it are found by relative name. When it cannot start, the error text
 * names the program.
 */
#include "platform/devices/DrawerProgram.h"

#include <QFileInfo>
#include <QProcess>

namespace kv {

bool StartDrawerProgram(const QString& program, QString* error) {
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    if (process.startDetached()) return true;
    if (error) *error = QStringLiteral("钱箱驱动程序") + program + QStringLiteral("不能启动");
    return false;
}

}  // namespace kv
