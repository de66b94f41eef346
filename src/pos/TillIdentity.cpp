/*
 * Decides and stores which till this machine is. The number lives in the machine setting
 * "KVPOSNO", and a number is demanded only while the shop's database is open on a Postgres engine.
 * Other processes sharing the shop are checked for an open sales screen on the same till.
 * SetTillNumber writes the setting and then derives the device-settings key again from it.
 */
#include "pos/TillIdentity.h"

#include "data/Database.h"
#include "data/Engine.h"
#include "data/ShopUse.h"
#include "platform/Settings.h"
#include "pos/PosSettings.h"

#include <QCoreApplication>

namespace kv {

bool TillNumberEntered() { return !ReadSetting(QStringLiteral("KVPOSNO")).trimmed().isEmpty(); }

bool TillNumberRequired() {
    Database* db = Database::find(QString::fromUtf8(kDatabaseName));
    return db && db->isOpen() && db->engine().kind() == EngineKind::Postgres;
}

QString TillNumberRefusal(const QString& typed) {
    const QString t = typed.trimmed();
    // An empty entry is refused only where a number is required.
    if (t.isEmpty()) return TillNumberRequired() ? QStringLiteral("必须输入收银机号") : QString();
    bool ok = false;
    const int n = t.toInt(&ok);
    // toInt refuses text such as "1.5" or "abc"; "07" parses to 7 and passes.
    return ok && n >= 1 && n <= 99 ? QString() : QStringLiteral("收银机号必须是1到99的数字");
}

QString TillTakenText(const QString& till) {
    Database* db = Database::find(QString::fromUtf8(kDatabaseName));
    if (!db || !db->shopUse() || till.isEmpty()) return {};
    for (const ShopHolder& h : db->shopUse()->others())
        if (h.tillOpen && h.till == till && h.pid != QCoreApplication::applicationPid())
            return QStringLiteral("收银机 %1 已经在使用:%2").arg(till, h.describe());
    return {};
}

QString TillRefusal() {
    if (TillNumberRequired() && !TillNumberEntered())
        return QStringLiteral("本机还没有收银机号,请按F7在系统设置窗口里输入收银机号");
    const QString taken = TillTakenText(ThisProcess().till);
    return taken.isEmpty() ? QString() : taken + QStringLiteral(",请按F7在系统设置窗口里换一个收银机号");
}

QString TillSettingsLetter() {
    const QString till = ThisProcess().till;
    // For example, till "1" or no entered number gives "A", and till "5" gives "A5".
    return !TillNumberEntered() || till.isEmpty() || till == QLatin1String("1") ? QStringLiteral("A") : QStringLiteral("A") + till;
}

bool SetTillNumber(const QString& till) {
    // Stores the number without leading zeros: "07" becomes "7", and blank input clears the
    // setting.
    const QString t = till.trimmed().isEmpty() ? QString() : QString::number(till.trimmed().toInt());
    if (!WriteSetting(QStringLiteral("KVPOSNO"), t)) return false;
    SetProcessTill(TillNumber());
    AppPosLetter = TillSettingsLetter();
    return true;
}

}  // namespace kv
