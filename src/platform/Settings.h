#pragma once
// Per-machine settings, kept under the same value names in $KVSHOP_HOME/registry.ini.

#include <QString>

namespace kv {

QString ReadSetting(const QString& name);
bool WriteSetting(const QString& name, const QString& value);
// The value only when it converts to an integer, else empty.
QString ReadIntSetting(const QString& name);
QString SettingsFile();

// This machine's till number (setting "KVPOSNO"; empty when none was entered: such a
// machine is no till 1): tickets record it, and a settlement leaves the unpaid tickets
// of an open till alone.
QString TillNumber();

}  // namespace kv
