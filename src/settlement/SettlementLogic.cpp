/*
 * Runs the end-of-day settlement of the working sales tables and provides the helpers around it:
 * counting and describing what a settlement will take, changing a working ticket's credit or a
 * line's cost price, and reading back a saved settlement's tenders and cash count. RunSettlement
 * works in numbered steps: delete held tickets of closed tills, fix the tickets to settle in the
 * temp table KV_SETTLING, create the settlement row and number, copy tickets, tenders and lines
 * into the kept tables, total the settlement and its tenders, build one row per goods, delete the
 * settled working rows, then move stock and member totals. Later steps read what earlier ones
 * wrote, through KV_SETTLING or SUM_RECORD_ID, so the order matters. Step gives each failure its
 * step's message; outside autocommit everything shares one transaction.
 */
#include "settlement/SettlementLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/Decimals.h"
#include "data/GoodsStock.h"
#include "data/Numbering.h"
#include "data/RowLocks.h"
#include "data/Schema.h"
#include "data/SqlText.h"
#include "members/MemberLogic.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <optional>
#include <stdexcept>

namespace kv {

namespace {

const QString kReturn = QString::fromUtf8("客户退货");
const QString kHalfUp = QString::fromUtf8("四舍五入");
const QString kCrLf = QStringLiteral("\r\n");

// Columns both tables have, in the target's order: the working tables carry columns
// the kept ones lack, so "every field by name" means the shared ones.
QString SharedColumns(const char* from, const char* to) {
    const TableDef* a = FindTable(QString::fromLatin1(from));
    const TableDef* b = FindTable(QString::fromLatin1(to));
    QStringList names;
    // Target order, kept only where the source has the column; a working column the kept table
    // lacks is left out of the copy.
    for (const ColumnDef& c : b->columns)
        if (a->column(QString::fromLatin1(c.name))) names << QString::fromLatin1(c.name);
    return names.join(QLatin1Char(','));
}

// The working tickets a settlement takes, fixed when it starts: every one but the
// unpaid (those left after step 3 belong to an open till). A till that pays while the
// settlement runs leaves its ticket to the next one.
const QString kSettledIds = QStringLiteral("SELECT SELL_RECORD_ID FROM KV_SETTLING");
// The same set as kSettledIds, written as a whole WHERE condition.
const QString kSettled = QStringLiteral("SELL_RECORD_ID IN (SELECT SELL_RECORD_ID FROM KV_SETTLING)");
// The order the till wrote a ticket's lines in: their ids begin with the line counter
// (1, 2 ... 10 ...) before a time stamp of fixed width.
const QString kLineOrder = QStringLiteral("LENGTH(DETAIL_RECORD_ID), DETAIL_RECORD_ID");

// NULL, as an empty SUM gives, counts 0.
double Num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

QVariant Money2(double v) { return RoundText(2, kHalfUp, v).toDouble(); }

// message is what the user sees; what() carries the engine's own text.
struct Failure : std::runtime_error {
    Failure(const QString& message, const QString& detail)
        : std::runtime_error(detail.toStdString()), message(message) {}
    QString message;
};

// Runs one step; an engine error becomes the step's own message.
template <typename F>
void Step(const char* message, F&& f) {
    // A Failure from a nested Step passes through unchanged, so the innermost message wins; any
    // other exception takes this step's message.
    try {
        f();
    } catch (const Failure&) {
        throw;
    } catch (const std::exception& e) {
        throw Failure(QString::fromUtf8(message), QString::fromUtf8(e.what()));
    }
}

}  // namespace

// unpaid ends up as the tickets the settlement will delete: e.g. 12 unpaid with 5 on open tills
// gives unpaid 7 and kept 5.
TicketsToSettle CountTicketsToSettle() {
    Database& db = Database::main();
    const auto count = [&db](const QString& where) {
        Statement st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE ") + where);
        return st.next() ? st.value(0).toInt() : 0;
    };
    TicketsToSettle t;
    t.paid = count(QStringLiteral("STATUS = '已结帐'"));
    t.credit = count(QStringLiteral("STATUS = '赊帐'"));
    t.unpaid = count(QStringLiteral("STATUS = '未结帐'"));
    // An open till's unpaid tickets are left to it.
    QStringList open;
    // Without shopUse there are no open tills and kept stays 0.
    for (const QString& till : db.shopUse() ? db.shopUse()->openTills() : QStringList()) open << Quoted(till);
    if (!open.isEmpty()) t.kept = count(QStringLiteral("STATUS = '未结帐' AND TILL_ID IN (%1)").arg(open.join(QLatin1Char(','))));
    t.unpaid -= t.kept;
    return t;
}

QString SettlementQuestion(const QString& date, const TicketsToSettle& t) {
    // Text not in ISO form gives an invalid date, whose formatted text is empty.
    const QDate d = QDate::fromString(date, Qt::ISODate);
    QString text = QString::fromUtf8("日结日期:") + d.toString(QStringLiteral("yyyy'年'MM'月'dd'日'")) +
                   QStringLiteral(",已结帐的单据%1张和赊帐的单据%2张将日结,未结帐的单据%3张将被删除").arg(t.paid).arg(t.credit).arg(t.unpaid);
    if (t.kept > 0) text += QStringLiteral(",正在收银的收银机的未结帐单据%1张留到下次日结").arg(t.kept);
    return text + QStringLiteral(",是否开始日结");
}

QString SettlementDoneText(const QString& s) { return QString::fromUtf8("销售单据日结完成,日结编号:") + s; }

// An empty userId takes the first user flagged SYS_USER in USE_ID order; no match gives an empty
// name.
QString SettlementUserName(const QString& userId) {
    Database& db = Database::main();
    Statement st = userId.isEmpty()
                       ? db.prepare(QStringLiteral("SELECT USE_NAME FROM SYS_USER_TABLE WHERE SYS_USER = '是' ORDER BY USE_ID"))
                       : db.prepare(QStringLiteral("SELECT USE_NAME FROM SYS_USER_TABLE WHERE USE_ID = :ID"));
    st.bind(QStringLiteral("ID"), userId);
    return st.next() ? st.value(0).toString() : QString();
}

// Only the two ticket tables are accepted; any other name returns false before the database is
// touched. True only when exactly one ticket row changed.
bool SetTicketCredit(const QString& table, const QString& sellRecordId, const QString& credit, const QString& client,
                     const QString& note) {
    if (table != QLatin1String("KV_POS_SELL_MASTER_TABLE") && table != QLatin1String("KV_POS_MASTER_TABLE")) return false;
    // The credit goes to the ticket's own group: "客户退货" tickets get RETURN_TOTAL_OWE_MONEY, any
    // other type SELL_TOTAL_OWE_MONEY; a non-zero credit sets status "赊帐", zero sets "已结帐".
    const double owe = ParseMoney(credit);
    try {
        return Database::main().execute(
                   QStringLiteral("UPDATE %1 SET CLIENT_NAME = :C, NOTE = :N, STATUS = :S, SELL_TOTAL_OWE_MONEY = CASE "
                                  "WHEN SELL_TYPE = '客户退货' THEN SELL_TOTAL_OWE_MONEY ELSE :O END, RETURN_TOTAL_OWE_MONEY "
                                  "= CASE WHEN SELL_TYPE = '客户退货' THEN :O ELSE RETURN_TOTAL_OWE_MONEY END WHERE "
                                  "SELL_RECORD_ID = :R")
                       .arg(table),
                   {{QStringLiteral("C"), client},
                    {QStringLiteral("N"), note},
                    {QStringLiteral("S"), QString::fromUtf8(owe != 0 ? "赊帐" : "已结帐")},
                    {QStringLiteral("O"), owe},
                    {QStringLiteral("R"), sellRecordId}}) == 1;
    } catch (const std::exception&) {
        return false;
    }
}

// The price has to parse completely as a number, else nothing is written; returnTicket selects
// RETURN_COST_PRICE over SELL_COST_PRICE.
bool SetLineCostPrice(const QString& sellRecordId, const QString& detailRecordId, bool returnTicket, const QString& price) {
    bool ok = false;
    const double value = price.trimmed().toDouble(&ok);
    if (!ok) return false;
    try {
        return Database::main().execute(
                   QStringLiteral("UPDATE KV_POS_SELL_DETAIL_TABLE SET %1COST_PRICE = :P WHERE SELL_RECORD_ID = :R AND "
                                  "DETAIL_RECORD_ID = :D")
                       .arg(returnTicket ? QStringLiteral("RETURN_") : QStringLiteral("SELL_")),
                   {{QStringLiteral("P"), value}, {QStringLiteral("R"), sellRecordId}, {QStringLiteral("D"), detailRecordId}}) == 1;
    } catch (const std::exception&) {
        return false;
    }
}

// The 51-dash line written between the messages of one settlement.
QString SettlementSeparator() { return QString(51, QLatin1Char('-')); }

QString LeftTicketsText(const QString& till, int count) {
    return QStringLiteral("收银机 %1 正在收银,它的 %2 张未结帐单据没有删除,留到下次日结").arg(till).arg(count);
}

// Moves the unassigned discount x onto a line: kickback rises by x and real money falls by x. E.g.
// money 100, kickback 5, real 95, x 3 gives kickback 8, real 92 and percent "92"; a percent of 0
// or 100, or money 0, leaves the percent empty.
FirstLineDiscount SpreadTicketDiscount(double money, double kickback, double realMoney, double x) {
    FirstLineDiscount r;
    r.kickback = RoundText(2, kHalfUp, kickback + x);
    r.realMoney = RoundText(2, kHalfUp, realMoney - x);
    const double p = money != 0 ? r.realMoney.toDouble() / money * 100 : 0;
    if (p != 0 && p != 100) r.percent = RoundText(2, kHalfUp, p);
    return r;
}


SettlementResult RunSettlement(const SettlementRequest& req, ProgressSink& progress) {
    SettlementResult result;
    Database& db = Database::main();
    std::optional<Transaction> tx;
    // In autocommit mode there is no transaction, no serializing on the settlement table and no
    // row locks below.
    if (!req.autocommit) {
        tx.emplace(db);
        // One settlement at a time across the shop (cron's and the back office's).
        db.serialize(QStringLiteral("KV_SUM_POS_MASTER_TABLE"));
    }

    // Step 3: held tickets go, but not those of a till whose sales screen is open: one of
    // them is being rung up or waits to be recalled there.
    try {
        // The tills whose sales screen is open keep their unpaid tickets.
        const QStringList openTills = db.shopUse() ? db.shopUse()->openTills() : QStringList();
        QString closedTill;
        if (!openTills.isEmpty()) {
            QStringList quoted;
            for (const QString& till : openTills) quoted << Quoted(till);
            // The explicit TILL_ID IS NULL test keeps tickets without a till in the delete: NOT IN
            // against NULL is never true.
            closedTill = QStringLiteral(" AND (TILL_ID IS NULL OR NOT (TILL_ID IN (%1)))").arg(quoted.join(QLatin1Char(',')));
        }
        // Lines and tenders go first, while their unpaid tickets still exist for the subquery to
        // select.
        for (const char* lines : {"KV_POS_SELL_DETAIL_TABLE", "KV_POS_SELL_TENDER_TABLE"})
            db.execute(QStringLiteral("DELETE FROM %1 WHERE SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM "
                                      "KV_POS_SELL_MASTER_TABLE WHERE STATUS = '未结帐'%2)")
                           .arg(QLatin1String(lines), closedTill));
        db.execute(QStringLiteral("DELETE FROM  KV_POS_SELL_MASTER_TABLE WHERE STATUS = '未结帐'") + closedTill);
        // Only open tills can leave unpaid tickets behind; each gets a note with its count.
        if (!openTills.isEmpty()) {
            Statement left = db.prepare(QStringLiteral(
                "SELECT TILL_ID, COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS = '未结帐' GROUP BY TILL_ID ORDER BY TILL_ID"));
            while (left.next()) {
                const int n = left.value(1).toInt();
                result.ticketsLeft += n;
                result.leftNotes << LeftTicketsText(left.value(0).toString(), n);
            }
        }
    } catch (const std::exception& e) {
        // Returns before any settlement row exists; nothing later has run.
        result.outcome = SettlementOutcome::HeldDeleteFailed;
        result.error = QString::fromUtf8("状态是:\"未结帐\"的单据删除过程发生错误,不能完成日结");
        result.detail = QString::fromUtf8(e.what());
        return result;
    }

    ProgressRun run(progress);
    try {
        // Step 4.
        {
            // The temp table persists on the connection, hence IF NOT EXISTS and the DELETE before
            // each fill. Every working ticket not '未结帐' is taken, a NULL status included; the
            // unpaid ones left now belong to open tills.
            db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS KV_SETTLING (SELL_RECORD_ID TEXT PRIMARY KEY)"));
            db.execute(QStringLiteral("DELETE FROM KV_SETTLING"));
            db.execute(QStringLiteral("INSERT INTO KV_SETTLING (SELL_RECORD_ID) SELECT SELL_RECORD_ID FROM "
                                      "KV_POS_SELL_MASTER_TABLE WHERE STATUS IS NULL OR STATUS <> '未结帐'"));
            Statement st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM KV_SETTLING"));
            st.next();
            // Committing here keeps the deletion of held tickets even though nothing is settled.
            if (st.value(0).toInt() == 0) {
                if (tx) tx->commit();  // the held tickets stay deleted
                result.outcome = SettlementOutcome::NothingToSettle;
                result.error = QString::fromUtf8("没有找到未日结的商品销售单");
                return result;
            }
        }
        // Five progress steps, numbered 1 to 5 by the setStep calls that follow.
        progress.setStepCount(5);
        const QVariant date = QDate::fromString(req.date, Qt::ISODate);
        const char* buildError = "日结过程发生错误";

        // Step 6: the settlement row and its number.
        QString s;
        // The number's month key is characters 0-3 and 5-6 of req.date, the year and month of an
        // ISO date; no number ends the run through the runtime_error below.
        Step(buildError, [&] {
            SerialRequest sr;
            sr.kind = QStringLiteral("Y");
            sr.field = QStringLiteral("SUM_RECORD_ID");
            sr.table = QStringLiteral("KV_SUM_POS_MASTER_TABLE");
            sr.width = 10;
            sr.monthKey = req.date.left(4) + req.date.mid(5, 2);
            s = NextSerialNumber(sr, db.name()).value_or(QString());
            if (s.isEmpty()) throw std::runtime_error("no settlement number");
            db.execute(QStringLiteral("INSERT INTO KV_SUM_POS_MASTER_TABLE (SUM_RECORD_ID,SUM_NAME,SUM_DATE,NOTE) "
                                      "VALUES (:S,:NAME,:D,:NOTE)"),
                       {{QStringLiteral("S"), s}, {QStringLiteral("NAME"), req.userName}, {QStringLiteral("D"), date},
                        {QStringLiteral("NOTE"), req.note}});
        });
        const QVariantHash sParam{{QStringLiteral("S"), s}};

        // Step 7: tickets and lines into the kept tables. A kept row of the same record
        // id (an earlier attempt) is replaced.
        progress.setStep(1);
        Step("日结商品明细发生错误", [&] {
            // Kept rows with the same ticket ids go first, so a rerun after an interrupted attempt
            // cannot duplicate them.
            db.execute(QStringLiteral("DELETE FROM KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID IN(%1)").arg(kSettledIds));
            db.execute(QStringLiteral("DELETE FROM KV_POS_MASTER_TABLE WHERE SELL_RECORD_ID IN(%1)").arg(kSettledIds));
            const QString mc = SharedColumns("KV_POS_SELL_MASTER_TABLE", "KV_POS_MASTER_TABLE");
            // Each kept ticket gets the settler's name, the settlement date and the new number.
            db.execute(QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE (%1,SUM_NAME,SUM_DATE,SUM_RECORD_ID) "
                                      "SELECT %1,:NAME,:D,:S FROM KV_POS_SELL_MASTER_TABLE WHERE %2")
                           .arg(mc, kSettled),
                       {{QStringLiteral("S"), s}, {QStringLiteral("NAME"), req.userName}, {QStringLiteral("D"), date}});
            // Cost money from each ticket's own group of lines.
            for (const char* g : {"SELL_", "RETURN_"}) {
                const QString G = QString::fromLatin1(g);
                // The SELL_ pass sets every ticket that is not "客户退货", NULL type included through
                // 1 = 1; the RETURN_ pass only "客户退货", NULL excluded through 1 = 0. Cost is the
                // sum of cost price times quantity over the working lines, which still exist here.
                db.execute(QStringLiteral("UPDATE KV_POS_MASTER_TABLE SET %1COST_MONEY = (SELECT SUM(d.%1COST_PRICE * "
                                          "d.%1NUMBER) FROM KV_POS_SELL_DETAIL_TABLE d WHERE d.SELL_RECORD_ID = "
                                          "KV_POS_MASTER_TABLE.SELL_RECORD_ID) WHERE SUM_RECORD_ID = :S AND "
                                          "(SELL_TYPE %2 '客户退货' OR (SELL_TYPE IS NULL AND %3))")
                               .arg(G, G == QLatin1String("SELL_") ? QStringLiteral("<>") : QStringLiteral("="),
                                    G == QLatin1String("SELL_") ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0")),
                           sParam);
            }
            // The tenders go with their tickets.
            db.execute(QStringLiteral("DELETE FROM KV_POS_TENDER_TABLE WHERE SELL_RECORD_ID IN(%1)").arg(kSettledIds));
            // Tenders are copied with the settlement number added, after any kept rows of the same
            // tickets are removed.
            const QString tc = SharedColumns("KV_POS_SELL_TENDER_TABLE", "KV_POS_TENDER_TABLE");
            db.execute(QStringLiteral("INSERT INTO KV_POS_TENDER_TABLE (%1,SUM_RECORD_ID) SELECT %1,:S FROM "
                                      "KV_POS_SELL_TENDER_TABLE WHERE SELL_RECORD_ID IN(%2)")
                           .arg(tc, kSettledIds),
                       sParam);
            const QString lc = SharedColumns("KV_POS_SELL_DETAIL_TABLE", "KV_POS_DETAIL_TABLE");
            // Each kept line carries its ticket's date, so date-range sums read the lines alone.
            db.execute(QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE (%1,SELL_DATE) SELECT %1,(SELECT MAX(M.SELL_DATE) FROM "
                                      "KV_POS_SELL_MASTER_TABLE M WHERE M.SELL_RECORD_ID = KV_POS_SELL_DETAIL_TABLE.SELL_RECORD_ID) "
                                      "FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID IN(%2) ORDER BY SELL_RECORD_ID, %3")
                           .arg(lc, kSettledIds, kLineOrder));

            // The part of a ticket's discount no line carries lands on its first line.
            Statement tickets = db.prepare(QStringLiteral(
                "SELECT m.SELL_RECORD_ID, m.SELL_TYPE, m.SELL_KICKBACK_MONEY, m.RETURN_KICKBACK_MONEY, l.SK, l.RK "
                "FROM KV_POS_SELL_MASTER_TABLE m JOIN (SELECT SELL_RECORD_ID, SUM(SELL_KICKBACK_MONEY) AS SK, "
                "SUM(RETURN_KICKBACK_MONEY) AS RK FROM KV_POS_SELL_DETAIL_TABLE GROUP BY "
                "SELL_RECORD_ID) l ON l.SELL_RECORD_ID = m.SELL_RECORD_ID WHERE m.") + kSettled);
            // The first line the till wrote: line ids begin with the line's counter.
            Statement firstLine[2] = {
                db.prepare(QStringLiteral("SELECT DETAIL_RECORD_ID, SELL_MONEY, SELL_KICKBACK_MONEY, SELL_REAL_MONEY FROM "
                                          "KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = :R ORDER BY %1 LIMIT 1")
                               .arg(kLineOrder)),
                db.prepare(QStringLiteral("SELECT DETAIL_RECORD_ID, RETURN_MONEY, RETURN_KICKBACK_MONEY, RETURN_REAL_MONEY "
                                          "FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = :R ORDER BY %1 LIMIT 1")
                               .arg(kLineOrder))};
            // Indexed like firstLine: 0 for a sale, 1 for a "客户退货" ticket.
            Statement update[2] = {
                db.prepare(QStringLiteral("UPDATE KV_POS_DETAIL_TABLE SET SELL_KICKBACK_MONEY = :K, SELL_REAL_MONEY = :M, "
                                          "SELL_KICKBACK_PERCENT = :P WHERE SELL_RECORD_ID = :T AND DETAIL_RECORD_ID = :L")),
                db.prepare(QStringLiteral("UPDATE KV_POS_DETAIL_TABLE SET RETURN_KICKBACK_MONEY = :K, RETURN_REAL_MONEY = "
                                          ":M, RETURN_KICKBACK_PERCENT = :P WHERE SELL_RECORD_ID = :T AND DETAIL_RECORD_ID = :L"))};
            int done = 0;
            while (tickets.next()) {
                const bool ret = tickets.value(1).toString() == kReturn;
                const int g = ret ? 1 : 0;
                // x is the ticket's discount less the sum of its lines' discounts in its own group
                // (columns 2 and 4 for a sale, 3 and 5 for a return), e.g. 10 on the ticket and 7
                // on the lines leaves 3.
                const double x = Num(tickets.value(ret ? 3 : 2)) - Num(tickets.value(ret ? 5 : 4));
                Statement& fl = firstLine[g];
                fl.bind(QStringLiteral("R"), tickets.value(0));
                // Without a line there is nothing to put the remainder on, and the ticket is
                // skipped.
                if (!fl.next()) continue;
                const FirstLineDiscount d = SpreadTicketDiscount(Num(fl.value(1)), Num(fl.value(2)), Num(fl.value(3)), x);
                Statement& up = update[g];
                up.bind(QStringLiteral("K"), d.kickback.toDouble());
                up.bind(QStringLiteral("M"), d.realMoney.toDouble());
                // An empty percent is stored as NULL.
                up.bind(QStringLiteral("P"), d.percent.isEmpty() ? QVariant() : QVariant(d.percent.toDouble()));
                up.bind(QStringLiteral("T"), tickets.value(0));
                up.bind(QStringLiteral("L"), fl.value(0));
                // The statement is reset before it is bound again for the next ticket.
                fl.reset();
                up.execute();
                progress.setItem(++done);
            }
        });

        // Step 8: the settlement's totals.
        progress.setStep(2);
        Step(buildError, [&] {
            Statement t = db.prepare(QStringLiteral(
                "SELECT SUM(SELL_COST_MONEY) AS SELL_SUM_COST_MONEY,SUM(SELL_TOTAL_MONEY) AS SELL_SUM_MONEY,"
                "SUM(SELL_KICKBACK_MONEY) AS SELL_SUM_KICKBACK_MONEY,SUM(SELL_TOTAL_REAL_MONEY) AS SELL_SUM_REAL_MONEY,"
                "SUM(SELL_TOTAL_OWE_MONEY) AS SELL_SUM_OWE_MONEY,SUM(RETURN_COST_MONEY) AS RETURN_SUM_COST_MONEY,"
                "SUM(RETURN_TOTAL_MONEY) AS RETURN_SUM_MONEY,SUM(RETURN_KICKBACK_MONEY) AS RETURN_SUM_KICKBACK_MONEY,"
                "SUM(RETURN_TOTAL_REAL_MONEY) AS RETURN_SUM_REAL_MONEY,SUM(RETURN_TOTAL_OWE_MONEY) AS "
                "RETURN_SUM_OWE_MONEY,SUM(SELL_INTEGRAL) AS SELL_SUM_INTEGRAL FROM KV_POS_MASTER_TABLE WHERE "
                "SUM_RECORD_ID = :S"));
            t.bind(QStringLiteral("S"), s);
            t.next();
            QStringList sets;
            QVariantHash p = sParam;
            // Each column alias becomes "name = :name", so the aliases have to match
            // KV_SUM_POS_MASTER_TABLE's column names.
            for (int i = 0; i < t.columnCount(); ++i) {
                const QString c = t.columnName(i);
                sets << c + QStringLiteral(" = :") + c;
                p.insert(c, t.value(i));
            }
            // "现金合计" is the cash tender's: what the other tenders took never reaches the
            // drawer. With cash alone it is paid less credit, sales less returns.
            result.tenders = TenderTotals(QStringLiteral("KV_POS_MASTER_TABLE"), QStringLiteral("KV_POS_TENDER_TABLE"),
                                          QStringLiteral("m.SUM_RECORD_ID = :S"), sParam);
            // Stored rounded to two decimals; result.tenders is kept for the tender rows and the
            // count below.
            p.insert(QStringLiteral("CASH"), Money2(CashNet(result.tenders)));
            db.execute(QStringLiteral("UPDATE KV_SUM_POS_MASTER_TABLE SET %1, SELL_TOTAL_CASH_MONEY = :CASH WHERE "
                                      "SUM_RECORD_ID = :S")
                           .arg(sets.join(QStringLiteral(", "))),
                       p);
        });

        // What each tender brought in and paid out; the cash counted against it. Counts
        // made at cashier changes since the last settlement belong to this one.
        Step(buildError, [&] {
            Statement ins = db.prepare(QStringLiteral("INSERT INTO KV_SUM_POS_TENDER_TABLE (SUM_RECORD_ID,TENDER_ID,TENDER_NAME,"
                                                      "CASH_TENDER,SELL_MONEY,RETURN_MONEY,TOTAL_MONEY) VALUES (:S,:I,:N,:C,:M,:R,:T)"));
            for (const TenderTotal& t : result.tenders) {
                // The cash tender always gets a row; the others only when they took or paid back
                // something.
                if (!t.cash && t.sell == 0 && t.ret == 0) continue;
                ins.bind(QStringLiteral("S"), s);
                ins.bind(QStringLiteral("I"), t.id);
                ins.bind(QStringLiteral("N"), t.name);
                ins.bind(QStringLiteral("C"), QString::fromUtf8(t.cash ? "是" : "否"));
                ins.bind(QStringLiteral("M"), Money2(t.sell));
                ins.bind(QStringLiteral("R"), Money2(t.ret));
                ins.bind(QStringLiteral("T"), Money2(t.net()));
                ins.execute();
            }
            // Cash counts not yet tied to a settlement, NULL or empty, are attached to this one.
            db.execute(QStringLiteral("UPDATE KV_CASH_COUNT_TABLE SET SUM_RECORD_ID = :S WHERE SUM_RECORD_ID IS NULL OR "
                                      "SUM_RECORD_ID = ''"),
                       sParam);
            // A count given with the request is recorded with the cash net as its expected amount,
            // and returned with the result.
            if (req.countedCash) {
                const CashCount c{QString::fromUtf8(kCountAtSettlement), req.countUserId, req.userName, CashNet(result.tenders),
                                  *req.countedCash, s};
                WriteCashCount(c);
                result.count = c;
            }
        });

        // Step 9: one row per goods; the counter restarts after 9999.
        progress.setStep(3);
        Step(buildError, [&] {
            // One row per goods id, name, unit and type over the lines of this settlement's
            // tickets; cost money is cost price times quantity.
            Statement g = db.prepare(QStringLiteral(
                "SELECT ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID, SUM(SELL_NUMBER) AS "
                "SELL_NUMBER,SUM(SELL_MONEY) AS SELL_MONEY,SUM(RETURN_NUMBER) AS RETURN_NUMBER,SUM(RETURN_MONEY) AS "
                "RETURN_MONEY, SUM(SELL_COST_PRICE * SELL_NUMBER) AS SELL_COST_MONEY,SUM(RETURN_COST_PRICE * "
                "RETURN_NUMBER) AS RETURN_COST_MONEY, SUM(SELL_KICKBACK_MONEY) AS SELL_KICKBACK_MONEY,"
                "SUM(RETURN_KICKBACK_MONEY) AS RETURN_KICKBACK_MONEY, SUM(SELL_REAL_MONEY) AS "
                "SELL_REAL_MONEY,SUM(RETURN_REAL_MONEY) AS RETURN_REAL_MONEY FROM KV_POS_DETAIL_TABLE WHERE "
                "SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_MASTER_TABLE WHERE SUM_RECORD_ID = :S) GROUP BY "
                "ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID"));
            g.bind(QStringLiteral("S"), s);
            QStringList cols;
            // The insert's columns mirror the select's aliases, plus creator, date, settlement
            // number and row id.
            for (int i = 0; i < g.columnCount(); ++i) cols << g.columnName(i);
            QStringList marks;
            for (const QString& c : cols) marks << QStringLiteral(":") + c;
            Statement ins = db.prepare(QStringLiteral("INSERT INTO KV_SUM_POS_DETAIL_TABLE (%1,CREATE_NAME,CREATE_DATE,"
                                                      "SUM_RECORD_ID,DETAIL_RECORD_ID) VALUES (%2,:CN,:CD,:S,:DR)")
                                           .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
            int n = 0, done = 0;
            QString previous, stamp;
            qint64 stampSecond = -1;
            while (g.next()) {
                // The counter runs 1 to 9999; the 10000th row gets 0, the next 1 again.
                if (++n > 9999) n = 0;
                // The stamp text is rebuilt only when the clock's second changes.
                const qint64 second = QDateTime::currentSecsSinceEpoch();
                if (second != stampSecond) {
                    stampSecond = second;
                    stamp = TimeStampText(QDateTime::fromSecsSinceEpoch(second));
                }
                // The id is the stamp followed by the counter; should it equal the previous id,
                // "B" is put in front.
                QString id = stamp + QString::number(n);
                if (id == previous) id = QStringLiteral("B") + previous;
                previous = id;
                for (int i = 0; i < cols.size(); ++i) ins.bind(cols[i], g.value(i));
                ins.bind(QStringLiteral("CN"), req.userName);
                ins.bind(QStringLiteral("CD"), date);
                ins.bind(QStringLiteral("S"), s);
                ins.bind(QStringLiteral("DR"), id);
                ins.execute();
                progress.setItem(++done);
            }
        });

        // Step 10: a failure here fails the whole settlement: otherwise the same
        // tickets would be settled again next time.
        // Only what was settled goes: the lines first, while their tickets still say which.
        Step("已日结商品销售单据商品名细删除过程发生错误", [&] {
            db.execute(QStringLiteral("DELETE FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID IN(%1)").arg(kSettledIds));
            db.execute(QStringLiteral("DELETE FROM KV_POS_SELL_TENDER_TABLE WHERE SELL_RECORD_ID IN(%1)").arg(kSettledIds));
        });
        Step("已日结商品销售单据删除过程发生错误",
             [&] { db.execute(QStringLiteral("DELETE FROM KV_POS_SELL_MASTER_TABLE WHERE ") + kSettled); });

        // Step 11.1: stock; sales lower it, returns raise it.
        progress.setStep(4);
        Step(buildError, [&] {
            // Stock moves by the per-goods totals just written, not line by line.
            Statement g = db.prepare(QStringLiteral("SELECT ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SELL_NUMBER,"
                                                    "RETURN_NUMBER FROM KV_SUM_POS_DETAIL_TABLE WHERE SUM_RECORD_ID = :S"));
            g.bind(QStringLiteral("S"), s);
            int done = 0;
            // Every goods of the day is ours before the first is read (in goods order, as
            // a verify takes its goods), so a verify meanwhile cannot be overwritten.
            if (tx) LockGoodsOfLines(db, QStringLiteral("KV_SUM_POS_DETAIL_TABLE"), QStringLiteral("SUM_RECORD_ID"), s);
            // UpdateGoodsStock's way without the cost recomputation, with its two
            // statements prepared once: a day moves thousands of goods.
            Statement find = db.prepare(QStringLiteral("SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE "
                                                       "ENDPRODUCT_ID = :I AND ENDPRODUCT_NAME = :N"));
            Statement move = db.prepare(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = :Q WHERE "
                                                       "ENDPRODUCT_ID = :I AND ENDPRODUCT_NAME = :N"));
            // Each unit's decimals are read once and reused for every goods of that unit.
            QHash<QString, int> unitDecimals;
            while (g.next()) {
                const QString id = g.value(0).toString(), name = g.value(1).toString(), unit = g.value(2).toString();
                auto d = unitDecimals.constFind(unit);
                if (d == unitDecimals.constEnd()) d = unitDecimals.insert(unit, ReadUnitDecimals(unit));
                StockUpdateResult r = StockUpdateResult::Ok;
                try {
                    find.bind(QStringLiteral("I"), id);
                    find.bind(QStringLiteral("N"), name);
                    // Goods are matched by id and name; the unit appears only in the message.
                    if (!find.next()) {
                        r = StockUpdateResult::GoodsNotFound;
                    } else {
                        // New stock is what is on hand plus returns less sales, e.g. 50 on hand, 8
                        // sold and 2 returned gives 44, rounded to the unit's decimals.
                        const double n = Num(find.value(0)) + (Num(g.value(4)) - Num(g.value(3)));
                        find.reset();
                        move.bind(QStringLiteral("Q"), RoundText(*d, kHalfUp, n).toDouble());
                        move.bind(QStringLiteral("I"), id);
                        move.bind(QStringLiteral("N"), name);
                        move.execute();
                    }
                    find.reset();
                } catch (const std::exception&) {
                    r = StockUpdateResult::UpdateFailed;
                }
                // The message names the goods' id, name and unit, then the reason, then a
                // separator.
                if (r != StockUpdateResult::Ok) {
                    const QString head = QString::fromUtf8("商品编号:") + id + kCrLf + QString::fromUtf8("商品名称:") +
                                         name + kCrLf + QString::fromUtf8("商品单位:") + unit + kCrLf;
                    result.messages << head + QString::fromUtf8(
                                                  r == StockUpdateResult::GoodsNotFound
                                                      ? "商品资料数据库中没有与此商品编号、商品名称、商品单位完全相同商品资料，不能更新该商品现存数量"
                                                      : "商品现存数量更新发生错误，不能更新该商品商品现存数量")
                                    << SettlementSeparator();
                }
                progress.setItem(++done);
            }
        });

        // Step 11.2: members.
        progress.setStep(5);
        Step(buildError, [&] {
            // Money totals are rounded as the setting for "商品销售单" says.
            const Rounding money = ReadDecimalSetting(QString::fromUtf8("商品销售单"));
            // A group without any amount (a member who only bought) counts as 0, not as NULL.
            Statement c = db.prepare(QStringLiteral(
                "SELECT CLIENT_ID,SUM(SELL_INTEGRAL) AS SUM_INTEGRAL,(COALESCE(SUM(SELL_TOTAL_REAL_MONEY),0) - "
                "COALESCE(SUM(RETURN_TOTAL_REAL_MONEY),0)) AS SUM_USE_MONEY FROM KV_POS_MASTER_TABLE WHERE ((CLIENT_ID <> '') OR (NOT "
                "(CLIENT_ID IS NULL))) AND SUM_RECORD_ID = :S GROUP BY CLIENT_ID"));
            c.bind(QStringLiteral("S"), s);
            // The day's members, in card order, before any is read (each update locks its own too).
            if (tx)
                LockRows(db, QStringLiteral("KV_CLIENT_TABLE"),
                         QStringLiteral("CLIENT_ID IN (SELECT CLIENT_ID FROM KV_POS_MASTER_TABLE WHERE SUM_RECORD_ID = :S)"),
                         {{QStringLiteral("S"), s}}, QStringLiteral("CLIENT_ID"));
            int done = 0;
            while (c.next()) {
                const QString id = c.value(0).toString();
                // Ids of spaces only pass the SQL filter and are skipped here.
                if (id.trimmed().isEmpty()) continue;
                    // Points are the summed SELL_INTEGRAL; spending is what was paid less what was
                    // refunded, e.g. 300 paid and 50 refunded gives 250.
                    const MemberTotalsResult r =
                    UpdateMemberTotals(id, money.decimals, money.mode, Num(c.value(1)), Num(c.value(2)));
                // A missing card or a failed update becomes a message; the settlement goes on.
                if (r == MemberTotalsResult::NoSuchCard)
                    result.messages << QString::fromUtf8("会员卡号:") + id + kCrLf +
                                           QString::fromUtf8("会员资料数据库中没有此会员卡号的会员资料，不能更新该会员的积分累计、消费累计数据")
                                    << SettlementSeparator();
                else if (r == MemberTotalsResult::UpdateFailed)
                    result.messages << QString::fromUtf8("会员卡号:") + id + kCrLf +
                                           QString::fromUtf8("会员积分累计、消费累计数据更新发生错误，不能更新该会员的积分累计、消费累计数据")
                                    << SettlementSeparator();
                progress.setItem(++done);
            }
        });

        if (tx) tx->commit();
        result.outcome = SettlementOutcome::Settled;
        result.sumRecordId = s;
        return result;
    } catch (const Failure& f) {
        result.outcome = SettlementOutcome::Failed;
        result.error = QString::fromUtf8("日结过程发生错误");
        // stepError is set only when the step's message differs from the general one.
        if (f.message != result.error) result.stepError = f.message;
        result.detail = QString::fromUtf8(f.what());
        result.messages.clear();  // rolled back: nothing of the lists happened
        result.tenders.clear();
        result.count.reset();
        return result;
    } catch (const std::exception& e) {
        // An exception outside any Step, such as one while filling KV_SETTLING, gives no
        // stepError.
        result.outcome = SettlementOutcome::Failed;
        result.error = QString::fromUtf8("日结过程发生错误");
        result.detail = QString::fromUtf8(e.what());
        result.messages.clear();
        result.tenders.clear();
        result.count.reset();
        return result;
    }
}

QStringList SettlementTenderLines(const SettlementResult& r) {
    QStringList lines;
    // A day of cash only, not counted, says nothing more than before.
    if (!AnyNonCash(r.tenders) && !r.count) return lines;
    const auto two = [](double v) { return RoundText(2, kHalfUp, v); };
    // Cash is always listed; another tender only if it took or paid back something.
    for (const TenderTotal& t : r.tenders)
        if (t.cash || t.sell != 0 || t.ret != 0)
            lines << QString::fromUtf8("%1: 收款 %2  退款 %3  合计 %4").arg(t.name, two(t.sell), two(t.ret), two(t.net()));
    if (r.count) lines << QString::fromUtf8("现金清点: ") + CashCountText(*r.count);
    return lines;
}

// Cash rows are put at the front; the others follow in TENDER_ID order.
QList<TenderTotal> SettlementTenders(const QString& sumRecordId) {
    QList<TenderTotal> list;
    Statement st = Database::main().prepare(QStringLiteral("SELECT TENDER_ID, TENDER_NAME, CASH_TENDER, SELL_MONEY, RETURN_MONEY FROM "
                                                           "KV_SUM_POS_TENDER_TABLE WHERE SUM_RECORD_ID = :S ORDER BY TENDER_ID"));
    st.bind(QStringLiteral("S"), sumRecordId);
    while (st.next()) {
        const TenderTotal t{st.value(0).toString(), st.value(1).toString(), st.value(2).toString() == QString::fromUtf8("是"),
                            Num(st.value(3)), Num(st.value(4))};
        if (t.cash) list.prepend(t);
        else list.append(t);
    }
    return list;
}

std::optional<CashCount> SettlementCashCount(const QString& sumRecordId) {
    // The settlement's own count, not one made at a cashier change; the latest by COUNT_TIME is
    // taken.
    Statement st = Database::main().prepare(QStringLiteral("SELECT USE_ID, USE_NAME, EXPECTED_MONEY, COUNTED_MONEY FROM "
                                                           "KV_CASH_COUNT_TABLE WHERE SUM_RECORD_ID = :S AND COUNT_KIND = :K ORDER BY "
                                                           "COUNT_TIME DESC"));
    st.bind(QStringLiteral("S"), sumRecordId);
    st.bind(QStringLiteral("K"), QString::fromUtf8(kCountAtSettlement));
    if (!st.next()) return std::nullopt;
    return CashCount{QString::fromUtf8(kCountAtSettlement), st.value(0).toString(), st.value(1).toString(), Num(st.value(2)),
                     Num(st.value(3)), sumRecordId};
}

}  // namespace kv
