/*
 * Reads and writes string values in the "ZIROZAVAVA" group of registry.ini under KvshopHome().
 * Each call opens the file anew, so no state is kept between calls. A failure is shown through
 * ShowWarning and is returned as an empty value or false.
 */
#include "platform/Settings.h"

#include "data/MessageService.h"
#include "data/SafeFiles.h"
#include "platform/Home.h"

#include <QDir>
#include <QSettings>

namespace kv {
namespace {
const QString kKey = QStringLiteral("ZIROZAVAVA/");
}

QString SettingsFile() { return KvshopHome() + QStringLiteral("/registry.ini"); }

QString ReadSetting(const QString& name) {
    QSettings ini(SettingsFile(), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        ShowWarning(QStringLiteral("注册表打开错误"));
        return {};
    }
    return ini.value(kKey + name).toString();
}

bool WriteSetting(const QString& name, const QString& value) {
    MakePrivateDir(KvshopHome());
    QSettings ini(SettingsFile(), QSettings::IniFormat);
    ini.setValue(kKey + name, value);
    ini.sync();
    // File permissions are tightened after sync, the point at which QSettings has written the
    // file.
    MakePrivateFile(SettingsFile());
    if (ini.status() != QSettings::NoError) {
        ShowWarning(QStringLiteral("注册表打开错误"));
        return false;
    }
    return true;
}

QString ReadIntSetting(const QString& name) {
    const QString v = ReadSetting(name);
    bool ok = false;
    // The number check runs on the trimmed text, but the value comes back as stored: " 12" passes
    // and is returned as " 12", while "abc" or "" give an empty string.
    v.trimmed().toInt(&ok);
    return ok ? v : QString();
}

QString TillNumber() {
    return ReadSetting(QStringLiteral("KVPOSNO")).trimmed();
}

}  // namespace kv
