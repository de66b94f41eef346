#include "settlement/SettlementLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/DataSet.h"
#include "data/Decimals.h"
#include "data/Errors.h"
#include "data/GoodsStock.h"
#include "data/Numbering.h"
#include "data/RowBatches.h"
#include "data/RowLocks.h"
#include "data/Schema.h"
#include "data/SqlText.h"
#include "members/MemberLogic.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <functional>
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
    for (const ColumnDef& c : b->columns)
        if (a->column(QString::fromLatin1(c.name))) names << QString::fromLatin1(c.name);
    return names.join(QLatin1Char(','));
}

// The working tickets a settlement takes, fixed when it starts: every one but the
// unpaid (those left after step 3 belong to an open till). A till that pays while the
// settlement runs leaves its ticket to the next one.
const QString kSettledIds = QStringLiteral("SELECT SELL_RECORD_ID FROM KV_SETTLING");
const QString kSettled = QStringLiteral("SELL_RECORD_ID IN (SELECT SELL_RECORD_ID FROM KV_SETTLING)");
// The order the till wrote a ticket's lines in: their ids begin with the line counter
// (1, 2 ... 10 ...) before a time stamp of fixed width.
const QString kLineOrder = QStringLiteral("LENGTH(DETAIL_RECORD_ID), DETAIL_RECORD_ID");

double Num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }

QVariant Money2(double v) { return RoundText(2, kHalfUp, v).toDouble(); }

struct Failure : std::runtime_error {
    Failure(const QString& message, const QString& detail)
        : std::runtime_error(detail.toStdString()), message(message) {}
    QString message;
};

// The message list's entry for a goods whose stock could not be moved.
QString GoodsMessage(const QString& id, const QString& name, const QString& unit, StockUpdateResult r) {
    return QString::fromUtf8("商品编号:") + id + kCrLf + QString::fromUtf8("商品名称:") + name + kCrLf +
           QString::fromUtf8("商品单位:") + unit + kCrLf +
           QString::fromUtf8(r == StockUpdateResult::GoodsNotFound
                                 ? "商品资料数据库中没有与此商品编号、商品名称、商品单位完全相同商品资料，不能更新该商品现存数量"
                                 : "商品现存数量更新发生错误，不能更新该商品商品现存数量");
}

QString MemberMessage(const QString& id, MemberTotalsResult r) {
    return QString::fromUtf8("会员卡号:") + id + kCrLf +
           QString::fromUtf8(r == MemberTotalsResult::NoSuchCard
                                 ? "会员资料数据库中没有此会员卡号的会员资料，不能更新该会员的积分累计、消费累计数据"
                                 : "会员积分累计、消费累计数据更新发生错误，不能更新该会员的积分累计、消费累计数据");
}

// All rows in one write; when the database refuses that, each row in a write of its own,
// so that the ones it refuses are named and the others still go in. The refused rows.
QList<QVariantList> WriteEachWhereAllFails(Database& db, const QList<QVariantList>& rows, const std::function<void()>& all,
                                           const std::function<void(const QVariantList&)>& one) {
    if (rows.isEmpty()) return {};
    try {
        Transaction part(db);
        all();
        part.commit();
        return {};
    } catch (const ShopLostError&) {
        throw;
    } catch (const std::exception&) {
    }
    QList<QVariantList> refused;
    for (const QVariantList& row : rows) {
        try {
            Transaction part(db);
            one(row);
            part.commit();
        } catch (const ShopLostError&) {
            throw;
        } catch (const std::exception&) {
            refused << row;
        }
    }
    return refused;
}

// The tills whose unpaid tickets a settlement leaves: those whose sales screen is open
// (a ticket may be rung up or wait to be recalled there). A till without a number writes
// its tickets without one, so while another program's such till is open the tickets of
// no till stay too (""); the settling program's own unnumbered screen does not count, or
// a one-till shop would never lose its held tickets.
QStringList TillsKeepingTickets(Database& db) {
    QStringList tills;
    if (db.shopUse())
        for (const ShopHolder& h : db.shopUse()->holders())
            if (h.tillOpen && (!h.till.isEmpty() || !h.self) && !tills.contains(h.till)) tills << h.till;
    return tills;
}

// The tickets of these tills (a ticket without a till belongs to "").
QString OfTills(const QStringList& tills) {
    QStringList quoted;
    for (const QString& till : tills) quoted << Quoted(till);
    return QStringLiteral("COALESCE(TILL_ID, '') IN (%1)").arg(quoted.join(QLatin1Char(',')));
}

// Runs one step; an engine error becomes the step's own message.
template <typename F>
void Step(const char* message, F&& f) {
    try {
        f();
    } catch (const Failure&) {
        throw;
    } catch (const std::exception& e) {
        throw Failure(QString::fromUtf8(message), QString::fromUtf8(e.what()));
    }
}

}  // namespace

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
    // An open till's unpaid tickets are left to it, as the settlement leaves them.
    const QStringList open = TillsKeepingTickets(db);
    if (!open.isEmpty()) t.kept = count(QStringLiteral("STATUS = '未结帐' AND ") + OfTills(open));
    t.unpaid -= t.kept;
    return t;
}

QString SettlementQuestion(const QString& date, const TicketsToSettle& t) {
    const QDate d = QDate::fromString(date, Qt::ISODate);
    QString text = QString::fromUtf8("日结日期:") + d.toString(QStringLiteral("yyyy'年'MM'月'dd'日'")) +
                   QStringLiteral(",已结帐的单据%1张和赊帐的单据%2张将日结,未结帐的单据%3张将被删除").arg(t.paid).arg(t.credit).arg(t.unpaid);
    if (t.kept > 0) text += QStringLiteral(",正在收银的收银机的未结帐单据%1张留到下次日结").arg(t.kept);
    return text + QStringLiteral(",是否开始日结");
}

QString SettlementDoneText(const QString& s) { return QString::fromUtf8("销售单据日结完成,日结编号:") + s; }

QString SettlementUserName(const QString& userId) {
    Database& db = Database::main();
    Statement st = userId.isEmpty()
                       ? db.prepare(QStringLiteral("SELECT USE_NAME FROM SYS_USER_TABLE WHERE SYS_USER = '是' ORDER BY USE_ID"))
                       : db.prepare(QStringLiteral("SELECT USE_NAME FROM SYS_USER_TABLE WHERE USE_ID = :ID"));
    st.bind(QStringLiteral("ID"), userId);
    return st.next() ? st.value(0).toString() : QString();
}

bool SetTicketCredit(const QString& table, const QString& sellRecordId, const QString& credit, const QString& client,
                     const QString& note) {
    if (table != QLatin1String("KV_POS_SELL_MASTER_TABLE") && table != QLatin1String("KV_POS_MASTER_TABLE")) return false;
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

QString SettlementSeparator() { return QString(51, QLatin1Char('-')); }

QString LeftTicketsText(const QString& till, int count) {
    const QString which = till.isEmpty() ? QStringLiteral("收银机") : QStringLiteral("收银机 ") + till;
    return QStringLiteral("%1 正在收银,它的 %2 张未结帐单据没有删除,留到下次日结").arg(which).arg(count);
}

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
    if (!req.autocommit) {
        tx.emplace(db);
        // One settlement at a time across the shop (cron's and the back office's).
        db.serialize(QStringLiteral("KV_SUM_POS_MASTER_TABLE"));
    }

    // Step 3: held tickets go, but not those of a till whose sales screen is open: one of
    // them is being rung up or waits to be recalled there.
    try {
        const QStringList openTills = TillsKeepingTickets(db);
        const QString closedTill = openTills.isEmpty() ? QString() : QStringLiteral(" AND NOT (%1)").arg(OfTills(openTills));
        for (const char* lines : {"KV_POS_SELL_DETAIL_TABLE", "KV_POS_SELL_TENDER_TABLE"})
            db.execute(QStringLiteral("DELETE FROM %1 WHERE SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM "
                                      "KV_POS_SELL_MASTER_TABLE WHERE STATUS = '未结帐'%2)")
                           .arg(QLatin1String(lines), closedTill));
        db.execute(QStringLiteral("DELETE FROM  KV_POS_SELL_MASTER_TABLE WHERE STATUS = '未结帐'") + closedTill);
        if (!openTills.isEmpty()) {
            Statement left = db.prepare(QStringLiteral(
                "SELECT COALESCE(TILL_ID, ''), COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS = '未结帐' GROUP BY "
                "COALESCE(TILL_ID, '') ORDER BY 1"));
            while (left.next()) {
                const int n = left.value(1).toInt();
                result.ticketsLeft += n;
                result.leftNotes << LeftTicketsText(left.value(0).toString(), n);
            }
        }
    } catch (const std::exception& e) {
        result.outcome = SettlementOutcome::HeldDeleteFailed;
        result.error = QString::fromUtf8("状态是:\"未结帐\"的单据删除过程发生错误,不能完成日结");
        result.detail = QString::fromUtf8(e.what());
        return result;
    }

    ProgressRun run(progress);
    try {
        // Step 4.
        {
            db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS KV_SETTLING (SELL_RECORD_ID TEXT PRIMARY KEY)"));
            db.execute(QStringLiteral("DELETE FROM KV_SETTLING"));
            db.execute(QStringLiteral("INSERT INTO KV_SETTLING (SELL_RECORD_ID) SELECT SELL_RECORD_ID FROM "
                                      "KV_POS_SELL_MASTER_TABLE WHERE STATUS IS NULL OR STATUS <> '未结帐'"));
            Statement st = db.prepare(QStringLiteral("SELECT COUNT(*) FROM KV_SETTLING"));
            st.next();
            if (st.value(0).toInt() == 0) {
                if (tx) tx->commit();  // the held tickets stay deleted
                result.outcome = SettlementOutcome::NothingToSettle;
                result.error = QString::fromUtf8("没有找到未日结的商品销售单");
                return result;
            }
        }
        progress.setStepCount(5);
        const QVariant date = QDate::fromString(req.date, Qt::ISODate);
        const char* buildError = "日结过程发生错误";

        // Step 6: the settlement row and its number.
        QString s;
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
        qint64 keptLines = 0;  // the lines settled: no more goods rows than these

        // Step 7: tickets and lines into the kept tables. A kept row of the same record
        // id (an earlier attempt) is replaced.
        progress.setStep(1);
        Step("日结商品明细发生错误", [&] {
            db.execute(QStringLiteral("DELETE FROM KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID IN(%1)").arg(kSettledIds));
            db.execute(QStringLiteral("DELETE FROM KV_POS_MASTER_TABLE WHERE SELL_RECORD_ID IN(%1)").arg(kSettledIds));
            const QString mc = SharedColumns("KV_POS_SELL_MASTER_TABLE", "KV_POS_MASTER_TABLE");
            db.execute(QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE (%1,SUM_NAME,SUM_DATE,SUM_RECORD_ID) "
                                      "SELECT %1,:NAME,:D,:S FROM KV_POS_SELL_MASTER_TABLE WHERE %2")
                           .arg(mc, kSettled),
                       {{QStringLiteral("S"), s}, {QStringLiteral("NAME"), req.userName}, {QStringLiteral("D"), date}});
            // Cost money from each ticket's own group of lines.
            for (const char* g : {"SELL_", "RETURN_"}) {
                const QString G = QString::fromLatin1(g);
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
            const QString tc = SharedColumns("KV_POS_SELL_TENDER_TABLE", "KV_POS_TENDER_TABLE");
            db.execute(QStringLiteral("INSERT INTO KV_POS_TENDER_TABLE (%1,SUM_RECORD_ID) SELECT %1,:S FROM "
                                      "KV_POS_SELL_TENDER_TABLE WHERE SELL_RECORD_ID IN(%2)")
                           .arg(tc, kSettledIds),
                       sParam);
            const QString lc = SharedColumns("KV_POS_SELL_DETAIL_TABLE", "KV_POS_DETAIL_TABLE");
            // Each kept line carries its ticket's date, so date-range sums read the lines
            // alone: the tickets' dates joined in one pass, not looked up line by line.
            keptLines = db.execute(
                QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE (%1,SELL_DATE) SELECT %2,m.SELL_DATE FROM KV_POS_SELL_DETAIL_TABLE d "
                               "LEFT JOIN (SELECT SELL_RECORD_ID, MAX(SELL_DATE) AS SELL_DATE FROM KV_POS_SELL_MASTER_TABLE WHERE "
                               "%3 GROUP BY SELL_RECORD_ID) m ON m.SELL_RECORD_ID = d.SELL_RECORD_ID WHERE d.%3 ORDER BY "
                               "d.SELL_RECORD_ID, LENGTH(d.DETAIL_RECORD_ID), d.DETAIL_RECORD_ID")
                    .arg(lc, QStringLiteral("d.") + lc.split(QLatin1Char(',')).join(QStringLiteral(",d.")), kSettled));

            // The part of a ticket's discount no line carries lands on its first line: the
            // tickets and their first lines read in one statement, the new amounts written
            // back in one per group.
            Statement tickets = db.prepare(QStringLiteral(
                "SELECT m.SELL_RECORD_ID, m.SELL_TYPE, m.SELL_KICKBACK_MONEY, m.RETURN_KICKBACK_MONEY, l.SK, l.RK, "
                "f.DETAIL_RECORD_ID, f.SELL_MONEY, f.SELL_KICKBACK_MONEY, f.SELL_REAL_MONEY, f.RETURN_MONEY, "
                "f.RETURN_KICKBACK_MONEY, f.RETURN_REAL_MONEY FROM KV_POS_SELL_MASTER_TABLE m JOIN (SELECT SELL_RECORD_ID, "
                "SUM(SELL_KICKBACK_MONEY) AS SK, SUM(RETURN_KICKBACK_MONEY) AS RK FROM KV_POS_SELL_DETAIL_TABLE WHERE %1 "
                "GROUP BY SELL_RECORD_ID) l ON l.SELL_RECORD_ID = m.SELL_RECORD_ID JOIN (SELECT SELL_RECORD_ID, "
                "DETAIL_RECORD_ID, SELL_MONEY, SELL_KICKBACK_MONEY, SELL_REAL_MONEY, RETURN_MONEY, RETURN_KICKBACK_MONEY, "
                "RETURN_REAL_MONEY, ROW_NUMBER() OVER (PARTITION BY SELL_RECORD_ID ORDER BY %2) AS LINE_NO FROM "
                "KV_POS_SELL_DETAIL_TABLE WHERE %1) f ON f.SELL_RECORD_ID = m.SELL_RECORD_ID AND f.LINE_NO = 1 WHERE m.%1")
                                               .arg(kSettled, kLineOrder));
            QList<QVariantList> firstLines;
            int done = 0;
            while (tickets.next()) {
                const bool ret = tickets.value(1).toString() == kReturn;
                const double x = Num(tickets.value(ret ? 3 : 2)) - Num(tickets.value(ret ? 5 : 4));
                const int line = ret ? 10 : 7;
                const FirstLineDiscount d =
                    SpreadTicketDiscount(Num(tickets.value(line)), Num(tickets.value(line + 1)), Num(tickets.value(line + 2)), x);
                firstLines.append({tickets.value(0), tickets.value(6), ret ? 1 : 0, d.kickback.toDouble(), d.realMoney.toDouble(),
                                   d.percent.isEmpty() ? QVariant() : QVariant(d.percent.toDouble())});
                progress.setItem(++done);
            }
            FreshTempTable(db, QStringLiteral("KV_SETTLING_FIRST"),
                           QStringLiteral("SELL_RECORD_ID TEXT, DETAIL_RECORD_ID TEXT, RET INTEGER, K DOUBLE PRECISION, "
                                          "M DOUBLE PRECISION, P DOUBLE PRECISION, PRIMARY KEY (SELL_RECORD_ID, DETAIL_RECORD_ID)"));
            InsertRows(db, QStringLiteral("KV_SETTLING_FIRST"),
                       {QStringLiteral("SELL_RECORD_ID"), QStringLiteral("DETAIL_RECORD_ID"), QStringLiteral("RET"),
                        QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("P")},
                       firstLines);
            for (const char* g : {"SELL_", "RETURN_"})
                db.execute(QStringLiteral("UPDATE KV_POS_DETAIL_TABLE SET %1KICKBACK_MONEY = f.K, %1REAL_MONEY = f.M, "
                                          "%1KICKBACK_PERCENT = f.P FROM KV_SETTLING_FIRST f WHERE f.RET = %2 AND "
                                          "f.SELL_RECORD_ID = KV_POS_DETAIL_TABLE.SELL_RECORD_ID AND f.DETAIL_RECORD_ID = "
                                          "KV_POS_DETAIL_TABLE.DETAIL_RECORD_ID")
                               .arg(QLatin1String(g))
                               .arg(g[0] == 'S' ? 0 : 1));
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
            for (int i = 0; i < t.columnCount(); ++i) {
                const QString c = t.columnName(i);
                sets << c + QStringLiteral(" = :") + c;
                p.insert(c, t.value(i));
            }
            // "现金合计" is the cash tender's: what the other tenders took never reaches the
            // drawer. With cash alone it is paid less credit, sales less returns.
            result.tenders = TenderTotals(QStringLiteral("KV_POS_MASTER_TABLE"), QStringLiteral("KV_POS_TENDER_TABLE"),
                                          QStringLiteral("m.SUM_RECORD_ID = :S"), sParam);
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
            db.execute(QStringLiteral("UPDATE KV_CASH_COUNT_TABLE SET SUM_RECORD_ID = :S WHERE SUM_RECORD_ID IS NULL OR "
                                      "SUM_RECORD_ID = ''"),
                       sParam);
            if (req.countedCash) {
                const CashCount c{QString::fromUtf8(kCountAtSettlement), req.countUserId, req.userName, CashNet(result.tenders),
                                  *req.countedCash, s};
                WriteCashCount(c);
                result.count = c;
            }
        });

        // Step 9: one row per goods, all in one statement. Each id is a time stamp and the
        // goods' counter, which restarts after 9999; every ten thousand goods take the next
        // second's stamp, so that no two ids of the settlement meet.
        progress.setStep(3);
        Step(buildError, [&] {
            const QString goods = QStringLiteral(
                "SELECT ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID, SUM(SELL_NUMBER) AS "
                "SELL_NUMBER,SUM(SELL_MONEY) AS SELL_MONEY,SUM(RETURN_NUMBER) AS RETURN_NUMBER,SUM(RETURN_MONEY) AS "
                "RETURN_MONEY, SUM(SELL_COST_PRICE * SELL_NUMBER) AS SELL_COST_MONEY,SUM(RETURN_COST_PRICE * "
                "RETURN_NUMBER) AS RETURN_COST_MONEY, SUM(SELL_KICKBACK_MONEY) AS SELL_KICKBACK_MONEY,"
                "SUM(RETURN_KICKBACK_MONEY) AS RETURN_KICKBACK_MONEY, SUM(SELL_REAL_MONEY) AS "
                "SELL_REAL_MONEY,SUM(RETURN_REAL_MONEY) AS RETURN_REAL_MONEY FROM KV_POS_DETAIL_TABLE WHERE "
                "SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_MASTER_TABLE WHERE SUM_RECORD_ID = :S) GROUP BY "
                "ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID");
            const QStringList cols{QStringLiteral("ENDPRODUCT_ID"),   QStringLiteral("ENDPRODUCT_NAME"),
                                   QStringLiteral("ENDPRODUCT_UNIT"), QStringLiteral("ENDPRODUCT_TYPE_ID"),
                                   QStringLiteral("SELL_NUMBER"),     QStringLiteral("SELL_MONEY"),
                                   QStringLiteral("RETURN_NUMBER"),   QStringLiteral("RETURN_MONEY"),
                                   QStringLiteral("SELL_COST_MONEY"), QStringLiteral("RETURN_COST_MONEY"),
                                   QStringLiteral("SELL_KICKBACK_MONEY"), QStringLiteral("RETURN_KICKBACK_MONEY"),
                                   QStringLiteral("SELL_REAL_MONEY"), QStringLiteral("RETURN_REAL_MONEY")};
            const QDateTime now = QDateTime::currentDateTime();
            QStringList stamps;
            QVariantHash params = sParam;
            params.insert(QStringLiteral("CN"), req.userName);
            params.insert(QStringLiteral("CD"), date);
            for (qint64 k = 0; k * 10000 <= keptLines; ++k) {
                stamps << QStringLiteral("WHEN %1 THEN :T%1").arg(k);
                params.insert(QStringLiteral("T%1").arg(k), TimeStampText(now.addSecs(k)));
            }
            const int rows = db.execute(QStringLiteral("INSERT INTO KV_SUM_POS_DETAIL_TABLE (%1,CREATE_NAME,CREATE_DATE,SUM_RECORD_ID,"
                                      "DETAIL_RECORD_ID) SELECT %1,:CN,:CD,:S,CASE (g.GOODS_NO / 10000) %2 END || "
                                      "(g.GOODS_NO % 10000) FROM (SELECT g.*, ROW_NUMBER() OVER (ORDER BY ENDPRODUCT_ID, "
                                      "ENDPRODUCT_NAME, ENDPRODUCT_UNIT, ENDPRODUCT_TYPE_ID) AS GOODS_NO FROM (%3) g) g")
                           .arg(cols.join(QLatin1Char(',')), stamps.join(QLatin1Char(' ')), goods),
                       params);
            progress.setItem(rows);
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

        // Step 11.1: stock; sales lower it, returns raise it. Every goods of the day is ours
        // before the first is read (in goods order, as a verify takes its goods), so a
        // verify meanwhile cannot be overwritten. The goods and the day's rows are read in
        // one statement each, the new stock written in one.
        progress.setStep(4);
        Step(buildError, [&] {
            if (tx) LockGoodsOfLines(db, QStringLiteral("KV_SUM_POS_DETAIL_TABLE"), QStringLiteral("SUM_RECORD_ID"), s);
            QHash<QPair<QString, QString>, double> stock;  // by code and name: the stock as it moves
            QList<QPair<QString, QString>> moved;
            QHash<QPair<QString, QString>, QString> units;
            {
                // From the day's rows to their goods through the goods' key.
                Statement g = db.prepare(QStringLiteral(
                    "SELECT g.ENDPRODUCT_ID, g.ENDPRODUCT_NAME, g.ENDPRODUCT_NUMBER FROM KV_SUM_POS_DETAIL_TABLE d JOIN "
                    "BOM_ENDPRODUCT_TABLE g ON g.ENDPRODUCT_ID = d.ENDPRODUCT_ID AND g.ENDPRODUCT_NAME = d.ENDPRODUCT_NAME "
                    "WHERE d.SUM_RECORD_ID = :S"));
                g.bind(QStringLiteral("S"), s);
                while (g.next()) {
                    const QPair<QString, QString> key{g.value(0).toString(), g.value(1).toString()};
                    if (!stock.contains(key)) stock.insert(key, Num(g.value(2)));
                }
            }
            // UpdateGoodsStock's arithmetic without the cost recomputation, row by row in
            // the order the rows were made: two rows of one goods (two units) move it twice.
            Statement g = db.prepare(QStringLiteral("SELECT ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SELL_NUMBER,"
                                                    "RETURN_NUMBER FROM KV_SUM_POS_DETAIL_TABLE WHERE SUM_RECORD_ID = :S ORDER "
                                                    "BY LENGTH(DETAIL_RECORD_ID), DETAIL_RECORD_ID"));
            g.bind(QStringLiteral("S"), s);
            QHash<QString, int> unitDecimals;
            int done = 0;
            while (g.next()) {
                const QString id = g.value(0).toString(), name = g.value(1).toString(), unit = g.value(2).toString();
                auto d = unitDecimals.constFind(unit);
                if (d == unitDecimals.constEnd()) d = unitDecimals.insert(unit, ReadUnitDecimals(unit));
                const auto it = stock.find({id, name});
                if (it == stock.end()) {
                    result.messages << GoodsMessage(id, name, unit, StockUpdateResult::GoodsNotFound) << SettlementSeparator();
                } else {
                    *it = RoundText(*d, kHalfUp, *it + (Num(g.value(4)) - Num(g.value(3)))).toDouble();
                    if (!units.contains(it.key())) {
                        moved << it.key();
                        units.insert(it.key(), unit);
                    }
                }
                progress.setItem(++done);
            }
            QList<QVariantList> rows;
            for (const auto& key : moved) rows.append({key.first, key.second, stock.value(key)});
            const auto writeAll = [&] {
                FreshTempTable(db, QStringLiteral("KV_SETTLING_STOCK"),
                               QStringLiteral("ENDPRODUCT_ID TEXT, ENDPRODUCT_NAME TEXT, N DOUBLE PRECISION, PRIMARY KEY (ENDPRODUCT_ID, "
                                              "ENDPRODUCT_NAME)"));
                InsertRows(db, QStringLiteral("KV_SETTLING_STOCK"),
                           {QStringLiteral("ENDPRODUCT_ID"), QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("N")}, rows);
                db.execute(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = f.N FROM KV_SETTLING_STOCK f "
                                          "WHERE f.ENDPRODUCT_ID = BOM_ENDPRODUCT_TABLE.ENDPRODUCT_ID AND f.ENDPRODUCT_NAME = "
                                          "BOM_ENDPRODUCT_TABLE.ENDPRODUCT_NAME"));
            };
            // A goods the database refuses to change is named and the others are moved.
            const auto writeOne = [&](const QVariantList& row) {
                db.execute(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = :Q WHERE ENDPRODUCT_ID = :I AND "
                                          "ENDPRODUCT_NAME = :N"),
                           {{QStringLiteral("Q"), row[2]}, {QStringLiteral("I"), row[0]}, {QStringLiteral("N"), row[1]}});
            };
            for (const QVariantList& row : WriteEachWhereAllFails(db, rows, writeAll, writeOne))
                result.messages << GoodsMessage(row[0].toString(), row[1].toString(),
                                                units.value({row[0].toString(), row[1].toString()}),
                                                StockUpdateResult::UpdateFailed)
                                << SettlementSeparator();
        });

        // Step 11.2: members: the day's members with their totals read in one statement,
        // raised, and written in one.
        progress.setStep(5);
        Step(buildError, [&] {
            const Rounding money = ReadDecimalSetting(QString::fromUtf8("商品销售单"));
            // The day's members, in card order, before any is read.
            if (tx)
                LockRows(db, QStringLiteral("KV_CLIENT_TABLE"),
                         QStringLiteral("CLIENT_ID IN (SELECT CLIENT_ID FROM KV_POS_MASTER_TABLE WHERE SUM_RECORD_ID = :S)"),
                         {{QStringLiteral("S"), s}}, QStringLiteral("CLIENT_ID"));
            // A group without any amount (a member who only bought) counts as 0, not as NULL.
            Statement c = db.prepare(QStringLiteral(
                "SELECT d.CLIENT_ID, d.SUM_INTEGRAL, d.SUM_USE_MONEY, k.CLIENT_ID, k.SUM_USE_MONEY, k.SUM_INTEGRAL FROM (SELECT "
                "CLIENT_ID,SUM(SELL_INTEGRAL) AS SUM_INTEGRAL,(COALESCE(SUM(SELL_TOTAL_REAL_MONEY),0) - "
                "COALESCE(SUM(RETURN_TOTAL_REAL_MONEY),0)) AS SUM_USE_MONEY FROM KV_POS_MASTER_TABLE WHERE ((CLIENT_ID <> '') OR "
                "(NOT (CLIENT_ID IS NULL))) AND SUM_RECORD_ID = :S GROUP BY CLIENT_ID) d LEFT JOIN KV_CLIENT_TABLE k ON "
                "k.CLIENT_ID = d.CLIENT_ID ORDER BY d.CLIENT_ID"));
            c.bind(QStringLiteral("S"), s);
            QList<QVariantList> rows;
            QStringList seen;
            int done = 0;
            while (c.next()) {
                const QString id = c.value(0).toString();
                if (id.trimmed().isEmpty() || seen.contains(id)) continue;
                seen << id;
                if (c.value(3).isNull()) {
                    result.messages << MemberMessage(id, MemberTotalsResult::NoSuchCard) << SettlementSeparator();
                    continue;
                }
                const NewMemberTotals t = RaisedMemberTotals(ParseMoney(ValueText(c.value(4), ColumnType::Float)),
                                                          ParseMoney(ValueText(c.value(5), ColumnType::Float)), Num(c.value(1)),
                                                          Num(c.value(2)), money.decimals, money.mode);
                rows.append({id, t.spending.toDouble(), t.points.toDouble()});
                progress.setItem(++done);
            }
            const auto writeAll = [&] {
                FreshTempTable(db, QStringLiteral("KV_SETTLING_MEMBERS"),
                               QStringLiteral("CLIENT_ID TEXT PRIMARY KEY, SPENT DOUBLE PRECISION, POINTS DOUBLE PRECISION"));
                InsertRows(db, QStringLiteral("KV_SETTLING_MEMBERS"),
                           {QStringLiteral("CLIENT_ID"), QStringLiteral("SPENT"), QStringLiteral("POINTS")}, rows);
                db.execute(QStringLiteral("UPDATE KV_CLIENT_TABLE SET SUM_USE_MONEY = f.SPENT, SUM_INTEGRAL = f.POINTS FROM "
                                          "KV_SETTLING_MEMBERS f WHERE f.CLIENT_ID = KV_CLIENT_TABLE.CLIENT_ID"));
            };
            const auto writeOne = [&](const QVariantList& row) {
                db.execute(QStringLiteral("UPDATE KV_CLIENT_TABLE SET SUM_USE_MONEY = :M, SUM_INTEGRAL = :P WHERE CLIENT_ID = :C"),
                           {{QStringLiteral("M"), row[1]}, {QStringLiteral("P"), row[2]}, {QStringLiteral("C"), row[0]}});
            };
            for (const QVariantList& row : WriteEachWhereAllFails(db, rows, writeAll, writeOne))
                result.messages << MemberMessage(row[0].toString(), MemberTotalsResult::UpdateFailed) << SettlementSeparator();
        });

        if (tx) tx->commit();
        result.outcome = SettlementOutcome::Settled;
        result.sumRecordId = s;
        return result;
    } catch (const Failure& f) {
        result.outcome = SettlementOutcome::Failed;
        result.error = QString::fromUtf8("日结过程发生错误");
        if (f.message != result.error) result.stepError = f.message;
        result.detail = QString::fromUtf8(f.what());
        result.messages.clear();  // rolled back: nothing of the lists happened
        result.tenders.clear();
        result.count.reset();
        return result;
    } catch (const std::exception& e) {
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
    for (const TenderTotal& t : r.tenders)
        if (t.cash || t.sell != 0 || t.ret != 0)
            lines << QString::fromUtf8("%1: 收款 %2  退款 %3  合计 %4").arg(t.name, two(t.sell), two(t.ret), two(t.net()));
    if (r.count) lines << QString::fromUtf8("现金清点: ") + CashCountText(*r.count);
    return lines;
}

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
