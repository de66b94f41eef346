/*
 * Turns each DeleteOption into SQL DELETE statements and runs one option. The run holds exclusive
 * use of the main database, executes all the statements in a single Transaction, and then packs
 * every table with TKVPackTable. Dates and years are pasted into the SQL text as given, so callers
 * must pass them in the formats the header names; CheckDeleteYear checks the four-digit year. The
 * settlement and sales-year options share follow-up statements that clear rows whose parent rows
 * are gone, so the order of statements matters.
 */
#include "maintenance/DeleteDataLogic.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "maintenance/PackTableLogic.h"

namespace kv {

// The order must match DeleteOption, 0 to 5, because the form turns a radio's index into the
// option.
QStringList DeleteOptionTexts() {
    return {QStringLiteral("删除指定日结日期的商品销售资料"), QStringLiteral("删除小于等于指定年份的商品销售资料"),
            QStringLiteral("删除小于等于指定年份的会员礼品资料"),
            QStringLiteral("删除小于等于指定年份的商品进库、出库、收付款资料"), QStringLiteral("删除会员资料"),
            QStringLiteral("删除包括商品资料、厂商资料、会员资料等全部资料")};
}

namespace {

// Statements 2 to 4 of the settlement options: what no longer has its settlement.
QStringList salesWithoutSettlement() {
    // The order matters. Sale masters are removed when their settlement is gone, and only then can
    // the third statement find the details whose sale master no longer exists.
    return {QStringLiteral("DELETE FROM KV_SUM_POS_DETAIL_TABLE WHERE NOT(SUM_RECORD_ID IN(SELECT SUM_RECORD_ID FROM KV_SUM_POS_MASTER_TABLE))"),
            QStringLiteral("DELETE FROM KV_POS_MASTER_TABLE WHERE  NOT(SUM_RECORD_ID IN(SELECT SUM_RECORD_ID FROM KV_SUM_POS_MASTER_TABLE))"),
            QStringLiteral("DELETE FROM KV_POS_DETAIL_TABLE WHERE NOT (SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_MASTER_TABLE))")};
}

}  // namespace

QStringList DeleteStatements(DeleteOption option, const QString& value) {
    const QString& y = value;
    switch (option) {
    case DeleteOption::SettlementDate:
        // The date goes in as a quoted text literal, in the month/day/year form that the form
        // produces.
        return QStringList{QStringLiteral("DELETE FROM KV_SUM_POS_MASTER_TABLE WHERE SUM_DATE ='") + value +
                           QLatin1Char('\'')} +
               salesWithoutSettlement();
    case DeleteOption::SalesYear:
        // The year is not quoted and is compared with EXTRACT(YEAR ...), so it must be digits.
        // With "2000", settlements of 2000 and every earlier year go, followed by their sales.
        return QStringList{QStringLiteral("DELETE FROM KV_SUM_POS_MASTER_TABLE WHERE  EXTRACT(YEAR FROM SUM_DATE) <=") + y} +
               salesWithoutSettlement();
    case DeleteOption::GiftsYear:
        return {QStringLiteral("DELETE FROM KV_CLIENT_GIFT_TABLE WHERE  EXTRACT(YEAR FROM GIFT_DATE) <=") + y};
    case DeleteOption::StockYear:
        // Details go first, while their masters can still be found by year, then the masters.
        // Payments come last, because they are chosen by documents that no longer exist.
        return {QStringLiteral("DELETE FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID IN(SELECT BILL_RECORD_ID FROM "
                               "KV_STOCK_MASTER_TABLE WHERE  EXTRACT(YEAR FROM BILL_DATE) <=") +
                    y + QLatin1Char(')'),
                QStringLiteral("DELETE FROM KV_STOCK_MASTER_TABLE WHERE  EXTRACT(YEAR FROM BILL_DATE) <=") + y,
                // Direct payments ("Z") never have a document: only those of the years
                // chosen go; payments of deleted documents go whatever their year.
                QStringLiteral("DELETE FROM KV_STOCK_MONEY_TABLE WHERE BILL_RECORD_ID NOT IN(SELECT BILL_RECORD_ID FROM "
                               "KV_STOCK_MASTER_TABLE) AND NOT(BILL_RECORD_ID LIKE 'Z%' AND EXTRACT(YEAR FROM MONEY_DATE) >") +
                    y + QLatin1Char(')')};
    case DeleteOption::Members: return {QStringLiteral("DELETE FROM KV_CLIENT_TABLE")};
    case DeleteOption::Everything: {
        QStringList all;
        // One unconditional DELETE per table, in list order, all inside the caller's single
        // transaction.
        for (const char* t : {"KV_CLIENT_GIFT_TABLE", "KV_CLIENT_TABLE", "KV_SELL_ENDPRODUCT_NAME_TABLE", "KV_PROVIDER_TABLE",
                              "KV_SUM_POS_MASTER_TABLE", "KV_SUM_POS_DETAIL_TABLE", "KV_POS_MASTER_TABLE",
                              "KV_POS_DETAIL_TABLE", "KV_POS_SELL_MASTER_TABLE", "KV_POS_SELL_DETAIL_TABLE",
                              "KV_STOCK_DETAIL_TABLE", "KV_STOCK_MASTER_TABLE", "KV_STOCK_MONEY_TABLE",
                              "KV_PROVIDER_NOTE_TABLE", "KV_PROVIDER_FILE_TABLE", "KV_PROVIDER_RELATION_MAN_TABLE",
                              "KV_PROVIDER_TRUCK_TABLE", "KV_PROVIDER_ENDPRODUCT_TABLE", "BOM_ENDPRODUCT_TABLE"})
            all << QStringLiteral("DELETE FROM ") + QString::fromLatin1(t);
        return all;
    }
    }
    // Reached only for a value outside the enum. The empty list makes RunDeleteOption commit
    // nothing and just pack.
    return {};
}

QString CheckDeleteYear(const QString& text) {
    const QString year = text.trimmed();
    if (year.isEmpty()) return QStringLiteral("必须输入删除数据的年份");
    bool digits = year.size() == 4;
    // Exactly four characters, each an ASCII digit, after trimming. " 2000 " passes, "200" and
    // "20a0" fail, and full-width digits fail because each character is compared with '0' to '9'.
    for (const QChar c : year) digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits) return QStringLiteral("错误的年份,正确的年份如2000年是:\"2000\"");
    return {};
}

QString RunDeleteOption(DeleteOption option, const QString& value) {
    const QString error = QStringLiteral("数据删除过程发生错误");
    const QString name = QString::fromUtf8(kDatabaseName);
    try {
        // Old data go and the file is rewritten: nobody else may have the shop open.
        ExclusiveUse exclusive(Database::main());
        Transaction tx(name);
        for (const QString& sql : DeleteStatements(option, value))
            if (!ExecSql(name, sql)) return error;  // the transaction rolls every statement back
        tx.commit();
        TKVPackTable pack;
        pack.DataBase = &Database::main();
        // The pack runs after the commit, so when the pack throws, the std::exception handler
        // returns the general message with the deletion already kept.
        pack.PackAllTables();
    } catch (const ShopBusyError& e) {
        // A busy shop gives its own message, not the general one.
        return e.message();
    } catch (const std::exception&) {
        return error;
    }
    return {};
}

}  // namespace kv
