/*
 * Runs the start-up queries on the shop database: the store name, the stock-limit warnings and the
 * birthday reminder. Each reminder is gated by its own switch through IsAutoNumbered, and a switch
 * that is off gives an empty result.
 */
#include "app/StartupChores.h"

#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/Switches.h"

#include <QDate>

namespace kv {

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
}

QString ReadStoreName() {
    return QueryString(DB, QStringLiteral("SELECT COMPANY_NAME FROM  SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001'"));
}

// Empty without the goods right. Otherwise it gives up to two lines, each added only when its
// switch is on and its count is above zero; products with a NULL limit are left out of the count.
QStringList StockLimitWarnings(bool mayOpenGoods) {
    QStringList out;
    if (!mayOpenGoods) return out;
    if (IsAutoNumbered(QStringLiteral("启动最小库存提醒"))) {
        const int n = int(QueryNumber(DB, QStringLiteral("SELECT COUNT(ENDPRODUCT_ID) FROM BOM_ENDPRODUCT_TABLE WHERE "
                                                         "(ENDPRODUCT_NUMBER <= ENDPRODUCT_MIN_NUMBER) AND "
                                                         "(NOT(ENDPRODUCT_MIN_NUMBER IS NULL))")));
        if (n > 0) out << QStringLiteral("有 ") + QString::number(n) + QStringLiteral(" 个产品库存数量小于等于最小库存");
    }
    if (IsAutoNumbered(QStringLiteral("启动最大库存提醒"))) {
        const int n = int(QueryNumber(DB, QStringLiteral("SELECT COUNT(ENDPRODUCT_ID) FROM BOM_ENDPRODUCT_TABLE WHERE "
                                                         "(ENDPRODUCT_NUMBER >= ENDPRODUCT_MAX_NUMBER) AND "
                                                         "(NOT(ENDPRODUCT_MAX_NUMBER IS NULL))")));
        if (n > 0) out << QStringLiteral("有 ") + QString::number(n) + QStringLiteral(" 个产品库存数量大于等于最大库存");
    }
    return out;
}

BirthdayReminder TodaysBirthdays(const QString& today) {
    BirthdayReminder r;
    if (!IsAutoNumbered(QStringLiteral("会员生日提醒"))) return r;
    // today must be ISO text YYYY-MM-DD: characters 5–6 give the month and 8–9 the day, pasted
    // into the SQL as they are.
    const QString month = today.mid(5, 2);
    const QString day = today.mid(8, 2);
    // Starts with a space because it is appended right after WHERE. It is kept in the result and
    // leaves out cards marked 卡作废.
    r.condition = QStringLiteral(" (STATUS <> '卡作废' AND EXTRACT(MONTH FROM CLIENT_BIRTHDAY) =") + month +
                  QStringLiteral(" AND EXTRACT(DAY FROM CLIENT_BIRTHDAY ) = ") + day + QLatin1Char(')');
    r.count = int(QueryNumber(DB, QStringLiteral("SELECT COUNT(CLIENT_ID) FROM KV_CLIENT_TABLE WHERE") + r.condition));
    const QString n = QString::number(r.count);
    // The question and heading are built even when the count is zero.
    const QString date = QDate::fromString(today, Qt::ISODate).toString(QStringLiteral("yyyy年MM月dd日"));
    r.question = QStringLiteral("今天日期：") + date + QLatin1Char('\n') + QStringLiteral("有 ") + n +
                 QStringLiteral(" 个会员今天过生日,是否显示今天过生日的会员资料");
    r.heading = QStringLiteral("有 ") + n + QStringLiteral(" 个今天过生日的会员");
    return r;
}

}  // namespace kv
