#include "app/DMUnit.h"

#include "data/MessageService.h"
#include "data/ServerProblems.h"
#include "platform/EngineConfig.h"
#include "platform/Home.h"

#include <QFileInfo>

namespace kv {

QString MissingAliasText() {
    return QStringLiteral(
               "1.没有找到软件设置的数据库连接参数，如果操作系统是Window7 或 "
               "以上的操作系统，用鼠标右键点桌面软件图标，在弹出的菜单里点属性，点兼容方式，把 以管理员身份运行此软件 "
               "打勾,然后重新打开软件。") +
           QLatin1Char('\n') +
           QStringLiteral("2.如果打勾后还提示此信息，或者是XP操作系统提示此信息，就要重新安装软件，如果有录入的数据，不要卸载和删"
                          "除以前装的软件，换个盘重新安装，不要覆盖以前的软件，安装好后用最新的数据备份恢复数据");
}

QString CreateDefaultDatabaseQuestion() {
    return QStringLiteral("没有找到数据库连接参数，这台电脑上还没有超市的数据库。\n是否在默认位置建立新的数据库：\n") +
           DefaultDataDir();
}

QString UseDefaultDatabaseQuestion() {
    return QStringLiteral("没有找到数据库连接参数，在默认位置找到了超市的数据库：\n") + DefaultDataDir() +
           QStringLiteral("\n是否使用此数据库");
}

std::optional<QString> OfferDefaultDatabase(bool* declined) {
    *declined = false;
    const QString alias = QString::fromUtf8(kAliasName);
    const QString data = DefaultDataDir();
    // Only the alias was lost (a new home folder, engine.ini removed): the data are still there.
    if (QFileInfo::exists(data + QLatin1Char('/') + QString::fromUtf8(kDatabaseFile))) {
        if (!AskYesNo(UseDefaultDatabaseQuestion())) {
            *declined = true;
            return std::nullopt;
        }
        if (!RegisterAlias(alias, data)) {
            ShowError(QStringLiteral("不能写入数据库连接参数: ") + EngineConfigFile());
            return std::nullopt;
        }
        return data;
    }
    if (!AskYesNo(CreateDefaultDatabaseQuestion())) {
        *declined = true;
        return std::nullopt;
    }
    const QString error = CreateDatabase(data, alias);
    if (!error.isEmpty()) {
        ShowError(error);
        return std::nullopt;
    }
    return data;
}

TDM::TDM() : MainDatabase(QString::fromUtf8(kDatabaseName)) {
    auto dir = AliasDirectory(QString::fromUtf8(kAliasName));
    if (!dir) {
        bool declined = false;
        dir = OfferDefaultDatabase(&declined);
        if (!dir) {
            // Declined: the old guidance. A creation that failed has said why already.
            if (declined) ShowWarning(MissingAliasText());
            startFailed_ = true;
            return;
        }
    }
    directory_ = *dir;
}

TDM::~TDM() { MainDatabase.close(); }

QString ServerRetryQuestion(const ServerUnreachableError& e) { return e.fullText() + QStringLiteral("\n是否重试"); }

void TDM::connect() {
    // A server that cannot be reached now may be back in a moment (it is still starting,
    // the network comes up): the person is told which server and why, and may try again.
    while (!MainDatabase.isOpen()) {
        try {
            MainDatabase.open(directory_);
        } catch (const ServerUnreachableError& e) {
            if (!AskYesNo(ServerRetryQuestion(e))) AbortAction();
        }
    }
}

}  // namespace kv
