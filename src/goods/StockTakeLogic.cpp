/*
 * Keeps stock takes in two tables: a master row per take with its serial number, date, scope text
 * and status, and detail lines for each goods, matched on record, goods id and goods name.
 * Creating a take or adding a category copies goods in with their book stock and an empty count,
 * and EnterCount adds scanned quantities to a line. Until verify, lines are read against the
 * goods' live stock. Verify writes each counted quantity into the goods' stock and freezes book
 * stock, difference and money on the line, and reset subtracts those differences again and clears
 * them. Verify and reset check the status, lock and check again inside a transaction, and return a
 * message instead of throwing, empty on success.
 */
#include "goods/StockTakeLogic.h"

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/GbkText.h"
#include "data/GoodsStock.h"
#include "data/Numbering.h"
#include "data/RowLocks.h"
#include "data/SqlText.h"
#include "printing/ReportEngine.h"

#include <cmath>

namespace kv {

namespace {

Database& db() { return Database::main(); }
QString S(const char* text) { return QString::fromUtf8(text); }
// A null field counts as 0, so lines without cost or stock add nothing to sums.
double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
// Rounds to two decimals with RoundText's "四舍五入" mode and returns text; callers convert it back to
// double where they need a number.
QString money(double v) { return RoundText(2, QStringLiteral("四舍五入"), v); }
// Quantities keep what a unit's decimals may hold; the float noise of sums goes.
double quantity(double v) { return std::round(v * 10000.0) / 10000.0; }

// Dates are stored as ISO text.
QString today(const QDate& d) { return d.toString(Qt::ISODate); }

// Goods of a category condition (every goods without one) that the sheet lacks.
int addGoods(const QString& record, const QString& condition, const QString& user) {
    // The condition is SQL text from the category picker, appended as-is in parentheses after the
    // NOT EXISTS clause, giving "... ) AND (condition)". A blank condition adds no filter.
    const QString scope = condition.trimmed().isEmpty() ? QString() : QStringLiteral(" AND (") + condition + QLatin1Char(')');
    // A line is skipped only when the same id and name are already on the take, so goods sharing
    // an id get separate lines and a repeated or overlapping category adds no duplicates. Book
    // stock and cost are copied now. CHECK_NUMBER is left NULL, which elsewhere means "not
    // counted". CREATE_DATE is the computer's date, and the return value is the number of lines
    // inserted.
    return db().execute(
        QStringLiteral("INSERT INTO KV_CHECK_DETAIL_TABLE (CHECK_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID,ENDPRODUCT_UNIT,"
                       "STOCK_NUMBER,COST_PRICE,CREATE_NAME,CREATE_DATE) SELECT :R,G.ENDPRODUCT_ID,G.ENDPRODUCT_NAME,G.ENDPRODUCT_TYPE_ID,"
                       "G.ENDPRODUCT_UNIT,G.ENDPRODUCT_NUMBER,G.COST_PRICE,:U,:D FROM BOM_ENDPRODUCT_TABLE G WHERE NOT EXISTS (SELECT 1 FROM "
                       "KV_CHECK_DETAIL_TABLE L WHERE L.CHECK_RECORD_ID = :R AND L.ENDPRODUCT_ID = G.ENDPRODUCT_ID AND "
                       "L.ENDPRODUCT_NAME = G.ENDPRODUCT_NAME)") +
            scope,
        {{QStringLiteral("R"), record}, {QStringLiteral("U"), user}, {QStringLiteral("D"), today(QDate::currentDate())}});
}

// Holds one line between reading and writing; reset fills only id, name and diff.
struct CountedLine {
    QString id, name;
    double counted = 0, book = 0, cost = 0, diff = 0;
};

}  // namespace

QString CreateStockTake(const QList<StockTakeCategory>& categories, const QDate& date, const QString& user) {
    Transaction tx(db());
    // The record id is a free time-stamp id with prefix K in CHECK_RECORD_ID, taken inside the
    // transaction together with the serial number.
    const QString record = FreeTimeStampId(db(), QStringLiteral("K"), QStringLiteral("KV_CHECK_MASTER_TABLE"), QStringLiteral("CHECK_RECORD_ID"));
    SerialRequest serial;
    serial.kind = QStringLiteral("Y");
    serial.field = QStringLiteral("CHECK_ID");
    serial.table = QStringLiteral("KV_CHECK_MASTER_TABLE");
    serial.width = 11;
    serial.monthKey = date.toString(QStringLiteral("yyyyMM"));
    // CHECK_ID is an 11-wide serial of kind Y, numbered within the month of the count date. When
    // NextSerialNumber yields nothing, the record id serves as the number.
    const QString number = NextSerialNumber(serial, db().name()).value_or(record);
    QStringList names;
    for (const StockTakeCategory& c : categories) names << c.name;
    // :D fills both CHECK_DATE and CREATE_DATE with the count's date. The scope is the category
    // names joined by commas, or "全部商品" when there are none.
    db().execute(QStringLiteral("INSERT INTO KV_CHECK_MASTER_TABLE (CHECK_ID,CHECK_RECORD_ID,CHECK_DATE,CHECK_SCOPE,STATUS,DIFF_MONEY,"
                                "CREATE_NAME,CREATE_DATE) VALUES (:N,:R,:D,:S,:ST,0,:U,:D)"),
                 {{QStringLiteral("N"), number},
                  {QStringLiteral("R"), record},
                  {QStringLiteral("D"), today(date)},
                  {QStringLiteral("S"), names.isEmpty() ? S("全部商品") : names.join(QLatin1Char(','))},
                  {QStringLiteral("ST"), S(kStockTakeUnverified)},
                  {QStringLiteral("U"), user}});
    // An empty category list means every goods.
    if (categories.isEmpty()) addGoods(record, {}, user);
    for (const StockTakeCategory& c : categories) addGoods(record, c.condition, user);
    // The commit comes after all inserts, so the master row and its lines are written in one
    // transaction.
    tx.commit();
    return record;
}

int AddStockTakeCategory(const QString& record, const StockTakeCategory& category, const QString& user) {
    Transaction tx(db());
    // Goods are added before the scope is checked, so picking a category already in the scope
    // still adds goods that joined it since.
    const int added = addGoods(record, category.condition, user);
    Statement head = db().prepare(QStringLiteral("SELECT CHECK_SCOPE FROM KV_CHECK_MASTER_TABLE WHERE CHECK_RECORD_ID = :R"));
    head.bind(QStringLiteral("R"), record);
    const QString scope = head.next() ? head.value(0).toString() : QString();
    // The read is reset before the same master row is updated.
    head.reset();
    // The name is appended only when it is not already one of the comma-separated entries: scope
    // "A" plus category "B" becomes "A,B".
    if (!scope.split(QLatin1Char(',')).contains(category.name)) {
        QString wider = scope.isEmpty() ? category.name : scope + QLatin1Char(',') + category.name;
        // The scope is capped at 160 GBK bytes: a longer text keeps its first 157 bytes plus
        // "...", exactly 160.
        if (GbkLength(wider) > 160) wider = GbkLeft(wider, 157) + QStringLiteral("...");
        db().execute(QStringLiteral("UPDATE KV_CHECK_MASTER_TABLE SET CHECK_SCOPE = :S WHERE CHECK_RECORD_ID = :R"),
                     {{QStringLiteral("S"), wider}, {QStringLiteral("R"), record}});
    }
    tx.commit();
    // This is 0 when all the category's goods were already on the take.
    return added;
}

QString StockTakeStatus(const QString& record) {
    Statement st = db().prepare(QStringLiteral("SELECT STATUS FROM KV_CHECK_MASTER_TABLE WHERE CHECK_RECORD_ID = :R"));
    st.bind(QStringLiteral("R"), record);
    // Returns an empty string when no master row exists; callers treat that as "not found" and
    // compare any other value with kStockTakeVerified.
    return st.next() ? st.value(0).toString() : QString();
}

QString EnterCount(const QString& record, const QString& code, double qty, const QString& user) {
    const QString status = StockTakeStatus(record);
    if (status.isEmpty()) return S("找不到该盘点单");
    if (status == S(kStockTakeVerified)) return S("该盘点单已经审核,不能再录入盘点数量");
    const QString id = code.trimmed();
    if (id.isEmpty()) return S("必须输入商品编码");
    // Collects every line with this id on the take, since lines are told apart by id and name.
    Statement lines = db().prepare(
        QStringLiteral("SELECT ENDPRODUCT_NAME FROM KV_CHECK_DETAIL_TABLE WHERE CHECK_RECORD_ID = :R AND ENDPRODUCT_ID = :C"));
    lines.bind(QStringLiteral("R"), record);
    lines.bind(QStringLiteral("C"), id);
    QStringList names;
    while (lines.next()) names << lines.value(0).toString();
    // With no line, it checks the goods table to tell a goods outside the take's categories from
    // an unknown code.
    if (names.isEmpty()) {
        Statement goods = db().prepare(QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = :C"));
        goods.bind(QStringLiteral("C"), id);
        goods.next();
        return goods.value(0).toInt() > 0 ? S("该商品不在本次盘点的商品类别中") : S("商品资料中找不到该商品编码");
    }
    // When several goods share the id, one scan cannot say which line it belongs to, so it is
    // refused.
    if (names.size() > 1) return S("有多种商品使用这个商品编码,不能按编码盘点");
    // COALESCE lets the first scan start from 0, so scans of 3 and 2 leave 5. The verified check
    // above keeps frozen takes unchanged.
    db().execute(QStringLiteral("UPDATE KV_CHECK_DETAIL_TABLE SET CHECK_NUMBER = COALESCE(CHECK_NUMBER, 0) + :Q, EDIT_NAME = :U, "
                                "EDIT_DATE = :D WHERE CHECK_RECORD_ID = :R AND ENDPRODUCT_ID = :C AND ENDPRODUCT_NAME = :N"),
                 {{QStringLiteral("Q"), qty},
                  {QStringLiteral("U"), user},
                  {QStringLiteral("D"), today(QDate::currentDate())},
                  {QStringLiteral("R"), record},
                  {QStringLiteral("C"), id},
                  {QStringLiteral("N"), names.first()}});
    return {};
}

QStringList UncountedGoods(const QString& record) {
    Statement st = db().prepare(QStringLiteral("SELECT ENDPRODUCT_ID, ENDPRODUCT_NAME FROM KV_CHECK_DETAIL_TABLE WHERE CHECK_RECORD_ID = :R "
                                               "AND CHECK_NUMBER IS NULL ORDER BY ENDPRODUCT_ID, ENDPRODUCT_NAME"));
    st.bind(QStringLiteral("R"), record);
    // Each entry is "id name", sorted; the verify question lists these.
    QStringList goods;
    while (st.next()) goods << st.value(0).toString() + QLatin1Char(' ') + st.value(1).toString();
    return goods;
}

// Both branches return the same column order (0 id, 1 name, 2 unit, 3 type, 4 stock, 5 count, 6
// diff, 7 cost, 8 money), because StockTakeSummary and VerifyStockTake read values by these
// positions. In the live branch the LEFT JOIN leaves stock and cost NULL when no goods matches a
// line's id and name, and an uncounted line gets a NULL difference.
QString StockTakeLinesSql(const QString& record) {
    // A verified take shows the values written at verify time.
    if (StockTakeStatus(record) == S(kStockTakeVerified))
        return QStringLiteral("SELECT ENDPRODUCT_ID, ENDPRODUCT_NAME, ENDPRODUCT_UNIT, ENDPRODUCT_TYPE_ID, STOCK_NUMBER, CHECK_NUMBER, "
                              "DIFF_NUMBER, COST_PRICE, DIFF_MONEY FROM KV_CHECK_DETAIL_TABLE WHERE CHECK_RECORD_ID = ") +
               Quoted(record) + QStringLiteral(" ORDER BY ENDPRODUCT_ID, ENDPRODUCT_NAME");
    // Before verifying, the book stock is the goods' stock now: sales go on while people count.
    return QStringLiteral("SELECT L.ENDPRODUCT_ID, L.ENDPRODUCT_NAME, L.ENDPRODUCT_UNIT, L.ENDPRODUCT_TYPE_ID, G.ENDPRODUCT_NUMBER AS "
                          "STOCK_NUMBER, L.CHECK_NUMBER, L.CHECK_NUMBER - G.ENDPRODUCT_NUMBER AS DIFF_NUMBER, G.COST_PRICE AS COST_PRICE, "
                          "(L.CHECK_NUMBER - G.ENDPRODUCT_NUMBER) * G.COST_PRICE AS DIFF_MONEY FROM KV_CHECK_DETAIL_TABLE L LEFT JOIN "
                          "BOM_ENDPRODUCT_TABLE G ON G.ENDPRODUCT_ID = L.ENDPRODUCT_ID AND G.ENDPRODUCT_NAME = L.ENDPRODUCT_NAME "
                          "WHERE L.CHECK_RECORD_ID = ") +
           Quoted(record) + QStringLiteral(" ORDER BY L.ENDPRODUCT_ID, L.ENDPRODUCT_NAME");
}

StockTakeTotals StockTakeSummary(const QString& record) {
    StockTakeTotals t;
    Statement st = db().prepare(StockTakeLinesSql(record), false);
    while (st.next()) {
        ++t.lines;
        if (st.value(5).isNull()) continue;
        ++t.counted;
        t.diffMoney += num(st.value(8));
    }
    t.diffMoney = money(t.diffMoney).toDouble();
    return t;
}

namespace {
// Inside the transaction: the count and the goods it names are ours before anything is
// read; its status as it is now (another user may have verified or reset it meanwhile).
QString lockStockTake(const QString& record) {
    LockRows(db(), QStringLiteral("KV_CHECK_MASTER_TABLE"), QStringLiteral("CHECK_RECORD_ID = :R"), {{QStringLiteral("R"), record}});
    LockGoodsOfLines(db(), QStringLiteral("KV_CHECK_DETAIL_TABLE"), QStringLiteral("CHECK_RECORD_ID"), record);
    // Reading the status after both locks gives the value no other user can change before this
    // transaction ends.
    return StockTakeStatus(record);
}
}  // namespace

QString VerifyStockTake(const QString& record, const QString& user, const QDate& date) {
    // The checks before the transaction spare the locks for the common refusals; they are repeated
    // after locking.
    const QString status = StockTakeStatus(record);
    if (status.isEmpty()) return S("找不到该盘点单");
    if (status == S(kStockTakeVerified)) return S("该盘点单已经审核");
    try {
        Transaction tx(db());
        // Returning here leaves the transaction uncommitted, so nothing has been written.
        if (lockStockTake(record) == S(kStockTakeVerified)) return S("该盘点单已经审核");
        std::vector<CountedLine> lines;
        {
            Statement st = db().prepare(StockTakeLinesSql(record), false);
            while (st.next()) {
                // Uncounted lines are skipped: their goods' stock and the line itself stay as they
                // are.
                if (st.value(5).isNull()) continue;
                // Stock and cost are both NULL only when the LEFT JOIN found no goods. Throwing
                // aborts the whole verify, so no goods changes.
                if (st.value(4).isNull() && st.value(7).isNull())
                    throw std::runtime_error(QStringLiteral("商品资料中找不到商品:%1 %2")
                                                 .arg(st.value(0).toString(), st.value(1).toString())
                                                 .toStdString());
                CountedLine l;
                l.id = st.value(0).toString();
                l.name = st.value(1).toString();
                // With book stock 10 and a count of 8, diff is quantity(8 - 10) = -2.
                l.book = num(st.value(4));
                l.counted = num(st.value(5));
                l.cost = num(st.value(7));
                l.diff = quantity(l.counted - l.book);
                lines.push_back(l);
            }
        }
        Statement goods = db().prepare(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = :Q WHERE ENDPRODUCT_ID = :C "
                                                      "AND ENDPRODUCT_NAME = :N"));
        Statement line = db().prepare(QStringLiteral("UPDATE KV_CHECK_DETAIL_TABLE SET STOCK_NUMBER = :B, DIFF_NUMBER = :F, COST_PRICE = "
                                                     ":P, DIFF_MONEY = :M WHERE CHECK_RECORD_ID = :R AND ENDPRODUCT_ID = :C AND "
                                                     "ENDPRODUCT_NAME = :N"));
        double total = 0;
        for (const CountedLine& l : lines) {
            goods.bind(QStringLiteral("Q"), quantity(l.counted));
            goods.bind(QStringLiteral("C"), l.id);
            goods.bind(QStringLiteral("N"), l.name);
            // Exactly one goods row must change. Zero or several throw, and the catch below
            // returns the error with nothing committed.
            if (goods.execute() != 1)
                throw std::runtime_error(QStringLiteral("商品资料中找不到商品:%1 %2").arg(l.id, l.name).toStdString());
            // Each line's money is rounded to cents, for example -2 × 2.5 gives -5.00. The total
            // adds these rounded values and is rounded again for the master row.
            const double value = money(l.diff * l.cost).toDouble();
            total += value;
            // Book stock, difference, cost and money are frozen on the line; from now on
            // StockTakeLinesSql reads them instead of live stock.
            line.bind(QStringLiteral("B"), l.book);
            line.bind(QStringLiteral("F"), l.diff);
            line.bind(QStringLiteral("P"), l.cost);
            line.bind(QStringLiteral("M"), value);
            line.bind(QStringLiteral("R"), record);
            line.bind(QStringLiteral("C"), l.id);
            line.bind(QStringLiteral("N"), l.name);
            line.execute();
        }
        // The master row becomes verified, with the total difference money, the verifier and the
        // working day.
        db().execute(QStringLiteral("UPDATE KV_CHECK_MASTER_TABLE SET STATUS = :S, DIFF_MONEY = :M, VERIFY_NAME = :U, VERIFY_DATE = :D "
                                    "WHERE CHECK_RECORD_ID = :R"),
                     {{QStringLiteral("S"), S(kStockTakeVerified)},
                      {QStringLiteral("M"), money(total).toDouble()},
                      {QStringLiteral("U"), user},
                      {QStringLiteral("D"), today(date)},
                      {QStringLiteral("R"), record}});
        tx.commit();
        return {};
    } catch (const std::exception& e) {
        // Any std::exception inside the transaction ends here before the commit, so the message
        // can say stock did not change.
        return S("盘点单审核过程发生错误,库存没有改变:") + QString::fromUtf8(e.what());
    }
}

QString ResetStockTake(const QString& record, const QString& user, const QDate& date) {
    const QString status = StockTakeStatus(record);
    if (status.isEmpty()) return S("找不到该盘点单");
    // The same two-step status check as verify, reversed: only a verified take can be reset.
    if (status != S(kStockTakeVerified)) return S("该盘点单还没有审核");
    try {
        Transaction tx(db());
        if (lockStockTake(record) != S(kStockTakeVerified)) return S("该盘点单还没有审核");
        std::vector<CountedLine> lines;
        {
            // Lines with a difference are exactly those verify wrote, that is the counted ones.
            Statement st = db().prepare(QStringLiteral("SELECT ENDPRODUCT_ID, ENDPRODUCT_NAME, DIFF_NUMBER FROM KV_CHECK_DETAIL_TABLE WHERE "
                                                       "CHECK_RECORD_ID = :R AND DIFF_NUMBER IS NOT NULL"));
            st.bind(QStringLiteral("R"), record);
            while (st.next()) lines.push_back({st.value(0).toString(), st.value(1).toString(), 0, 0, 0, num(st.value(2))});
        }
        // Subtracting the difference, instead of writing back the book stock, keeps movements made
        // since verify. Book 10 and count 8 give diff -2 and stock 8; after a sale of 1 the stock
        // is 7, and reset makes it 7 - (-2) = 9, the book stock less the sale.
        Statement goods = db().prepare(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = ENDPRODUCT_NUMBER - :F WHERE "
                                                      "ENDPRODUCT_ID = :C AND ENDPRODUCT_NAME = :N"));
        for (const CountedLine& l : lines) {
            goods.bind(QStringLiteral("F"), l.diff);
            goods.bind(QStringLiteral("C"), l.id);
            goods.bind(QStringLiteral("N"), l.name);
            // As in verify, exactly one goods row must change, or everything is rolled back
            // through the catch.
            if (goods.execute() != 1)
                throw std::runtime_error(QStringLiteral("商品资料中找不到商品:%1 %2").arg(l.id, l.name).toStdString());
        }
        // Stock goes on moving after a count: a reset gives back the differences, and
        // shows the stock as it is now until the count is verified again.
        db().execute(QStringLiteral("UPDATE KV_CHECK_DETAIL_TABLE SET DIFF_NUMBER = NULL, DIFF_MONEY = NULL WHERE CHECK_RECORD_ID = :R"),
                     {{QStringLiteral("R"), record}});
        // The take returns to unverified with zero money and no verifier. Counts stay on the
        // lines, so scanning can go on; the stored stock and cost stay too, but the live query
        // ignores them until the take is verified again.
        db().execute(QStringLiteral("UPDATE KV_CHECK_MASTER_TABLE SET STATUS = :S, DIFF_MONEY = 0, VERIFY_NAME = NULL, VERIFY_DATE = NULL, "
                                    "EDIT_NAME = :U, EDIT_DATE = :D WHERE CHECK_RECORD_ID = :R"),
                     {{QStringLiteral("S"), S(kStockTakeUnverified)},
                      {QStringLiteral("U"), user},
                      {QStringLiteral("D"), today(date)},
                      {QStringLiteral("R"), record}});
        tx.commit();
        return {};
    } catch (const std::exception& e) {
        return S("盘点单重置过程发生错误,库存没有改变:") + QString::fromUtf8(e.what());
    }
}

// The count sheet prints the store name and the chosen take's heading above numbered goods rows;
// the number column is bound to no field.
TReportDefinition StockTakeSheetReport(const QString& heading) {
    TReportDefinition r;
    r.title = QStringLiteral("商品盘点表");
    r.headerLines = {AppStoreName, heading};
    r.columns = {{QStringLiteral("序号"), {}, 6, Qt::AlignRight},
                 {QStringLiteral("商品编码"), QStringLiteral("ENDPRODUCT_ID"), 16},
                 {QStringLiteral("商品名称"), QStringLiteral("ENDPRODUCT_NAME"), 36, Qt::AlignLeft, false, -1, true},
                 {QStringLiteral("单位"), QStringLiteral("ENDPRODUCT_UNIT"), 6},
                 {QStringLiteral("实盘数量"), QStringLiteral("CHECK_NUMBER"), 14, Qt::AlignRight}};
    // The count column is left for the pen.
    r.cellText = [](const TReportColumn& c, TDataSet& data) -> QString {
        if (c.field == QLatin1String("CHECK_NUMBER")) return {};
        return data.fieldByName(c.field).asString();
    };
    // The footer leaves blanks for the counter's and checker's signatures.
    r.footerText = QStringLiteral("盘点人:              复核人:");
    return r;
}

// The report is landscape A4 with book stock, count and difference for each line.
TReportDefinition StockTakeReport(const QString& heading, bool currencyRight) {
    TReportDefinition r;
    r.title = QStringLiteral("商品盘点报告");
    r.headerLines = {AppStoreName, heading};
    r.paper = TReportPaper::A4Landscape();
    r.columns = {{QStringLiteral("序号"), {}, 6, Qt::AlignRight},
                 {QStringLiteral("商品编码"), QStringLiteral("ENDPRODUCT_ID"), 16},
                 {QStringLiteral("商品名称"), QStringLiteral("ENDPRODUCT_NAME"), 30, Qt::AlignLeft, false, -1, true},
                 {QStringLiteral("单位"), QStringLiteral("ENDPRODUCT_UNIT"), 6},
                 {QStringLiteral("帐面数量"), QStringLiteral("STOCK_NUMBER"), 10, Qt::AlignRight},
                 {QStringLiteral("实盘数量"), QStringLiteral("CHECK_NUMBER"), 10, Qt::AlignRight},
                 {QStringLiteral("差异数量"), QStringLiteral("DIFF_NUMBER"), 10, Qt::AlignRight}};
    // Cost and difference money are printed only with the currency right, matching what the grid
    // hides.
    if (currencyRight) {
        r.columns.push_back({QStringLiteral("成本价"), QStringLiteral("COST_PRICE"), 10, Qt::AlignRight, false, 2});
        r.columns.push_back({QStringLiteral("差异金额"), QStringLiteral("DIFF_MONEY"), 12, Qt::AlignRight, true, 2});
    }
    // The footer names the current user as the maker of the table.
    r.footerText = QStringLiteral("制表人:") + AppUserName;
    return r;
}

}  // namespace kv
