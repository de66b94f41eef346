/*
 * Turns exceptions into messages. HandleCurrentException rethrows the active exception and passes
 * std::exception ones to HandleAppException, which tries the types in the order written and shows
 * a warning or an error. An Abort shows nothing. For engine errors only the first entry is matched
 * against a table of known codes.
 */
#include "data/ErrorHandler.h"

#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/ShopUse.h"

namespace kv {
namespace {

struct KnownEntry {
    int code;
    const char* warning;
};

// A code matches only when the entry's category equals its high byte, its subCode its low byte,
// and nativeError is 0. For example, 0x0A05 needs category 0x0A and subCode 0x05.
constexpr KnownEntry kKnown[] = {
    {EngineCode::ForeignKey, "其它的数据库表中存在对该纪录的引用,纪录不能删除"},
    {EngineCode::OpenFailed, "数据库打开过程发生错误"},
    {EngineCode::KeyViolation, "数据库主键重复"},
    {EngineCode::RecordChanged, "数据已被其它用户修改,请重新查找刷新该记录,查看其它用户修改后的数据"},
    {EngineCode::ValueTooLarge, "数据太大,不能保存数据"},
    {EngineCode::OpenTables, "有未关闭的数据表"},
};

void handleEngineError(const EngineError& e) {
    // With no entry there is no code to match, so the class name and message are shown as an
    // error.
    if (e.entries().isEmpty()) {
        ShowError(e.className() + QStringLiteral(":") + e.message());
        return;
    }
    const EngineErrorEntry& entry = e.entries().first();
    const QString detail = QStringLiteral("ErrorCode: (%1,%2,%3,%4)")
                               .arg(entry.errorCode)
                               .arg(entry.category)
                               .arg(entry.subCode)
                               .arg(entry.nativeError);
    bool suppress = false;
    for (const KnownEntry& k : kKnown) {
        if (entry.nativeError == 0 && entry.errorCode == k.code && entry.category == (k.code >> 8) &&
            entry.subCode == (k.code & 0xff)) {
            ShowWarning(QString::fromUtf8(k.warning));
            suppress = true;
            break;
        }
    }
    // An unknown code gets a generic warning and then an error with the four code parts and the
    // entry's own message, separated by a tab.
    if (!suppress) {
        ShowWarning(QStringLiteral("数据库操作错误"));
        ShowError(e.className() + QStringLiteral(":") + detail + QLatin1Char('\t') + entry.message);
    }
}

}  // namespace

void HandleAppException(QObject*, const std::exception& error) {
    if (dynamic_cast<const Abort*>(&error)) return;
    // Another process stands in the way: its own words say who and what to do.
    if (const auto* busy = dynamic_cast<const ShopBusyError*>(&error)) {
        ShowWarning(busy->message());
        return;
    }
    // The shop's file was taken away: what was not saved and what to do, nothing else.
    if (const auto* moved = dynamic_cast<const ShopMovedError*>(&error)) {
        ShowError(moved->message());
        return;
    }
    // One box the cashier answers; the server's own words go under the system's.
    if (const auto* lost = dynamic_cast<const ServerLostError*>(&error)) {
        ShowError(lost->message() + QLatin1Char('\n') + lost->className() + QStringLiteral(":") + lost->detail());
        return;
    }
    if (const auto* engine = dynamic_cast<const EngineError*>(&error)) {
        handleEngineError(*engine);
        return;
    }
    // Only two message texts, found by substring, are replaced by localized hints; any other is
    // shown unchanged.
    if (const auto* conversion = dynamic_cast<const ConvertError*>(&error)) {
        QString text = conversion->message();
        if (text.contains(QLatin1String("is not a valid date")))
            text = QStringLiteral("请按格式YYYY-MM-DD 输入日期");
        else if (text.contains(QLatin1String("Format '%d' invalid or incompatible with argument")))
            text = QStringLiteral("指定的格式与参数类型不匹配!");
        ShowWarning(text);
        return;
    }
    if (const auto* known = dynamic_cast<const Exception*>(&error)) {
        ShowError(known->className() + QStringLiteral(":") + known->message());
        return;
    }
    ShowError(QStringLiteral("Exception:") + QString::fromUtf8(error.what()));
}

// Must run inside a catch block: the bare throw rethrows the active exception, and with none
// active the program terminates. Exceptions not derived from std::exception get a generic error.
void HandleCurrentException(QObject* sender) {
    try {
        throw;
    } catch (const std::exception& e) {
        HandleAppException(sender, e);
    } catch (...) {
        ShowError(QStringLiteral("Exception:unknown error"));
    }
}

}  // namespace kv
