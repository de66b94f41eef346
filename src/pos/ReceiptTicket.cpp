/*
 * Reads a stored ticket from the working tables into a ReceiptTicket, together with its tenders
 * and its lines, and works out what its receipt states as paid. The ticket's kind, taken from the
 * row or from the caller, picks the SELL_ or RETURN_ column group for every amount of both the
 * head and the lines. ReceiptPaymentOf works on a loaded ticket and handles three cases: a ticket
 * on credit, a ticket with no stored tenders, and a tendered ticket. The file also finds a
 * cashier's last paid ticket and lists the fields the sales screen offers to templates.
 */
#include "pos/ReceiptTicket.h"

#include "pos/TillIdentity.h"

#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "pos/PosSettings.h"
#include "pos/TenderLogic.h"

namespace kv {

bool ReceiptTicket::returning() const { return Kind == QString::fromUtf8(pos::kReturning); }

// For example, no tenders or one cash tender gives false; one card tender, or cash plus card,
// gives true.
bool ReceiptTicket::listsTenders() const { return Tenders.size() > 1 || (Tenders.size() == 1 && !Tenders.first().Cash); }

ReceiptPayment ReceiptPaymentOf(const ReceiptTicket& t) {
    ReceiptPayment p;
    // On credit the tenders are ignored: TotalRealMoney 100 and TotalOweMoney 30 give a = 70 paid
    // and b = 30 credit.
    if (t.Status == QStringLiteral("赊帐")) {
        p.paid = false;
        p.a = t.TotalRealMoney - t.TotalOweMoney;
        p.b = t.TotalOweMoney;
        return p;
    }
    // With no stored tenders the paid part stands as tendered and b stays 0, so no change is
    // shown.
    if (t.Tenders.isEmpty()) {
        p.a = t.TotalRealMoney - t.TotalOweMoney;
        return p;
    }
    // Cash tendered 100 paying 80 and a card tendered 20 paying 20 give a = 120, net = 100, change
    // b = 20; qMax keeps the change at 0 when less was tendered than paid.
    double net = 0;
    for (const ReceiptTender& r : t.Tenders) {
        p.a += r.Tendered;
        net += r.Net;
    }
    p.b = qMax(0.0, p.a - net);
    return p;
}

QString LastPaidTicket(const QString& cashier) {
    // Only this cashier's tickets whose STATUS is not '未结帐' count; the first row, with the highest
    // SELL_ID in the database's order, is the one returned.
    auto q = OpenSqlQuery(QString::fromUtf8(kDatabaseName),
                          QStringLiteral("SELECT SELL_RECORD_ID FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS <> '未结帐' AND "
                                         "VERIFY_NAME = ") +
                              Quoted(cashier) + QStringLiteral(" ORDER BY SELL_ID DESC"));
    // A failed query or no matching row both give the empty string.
    return q && !q->isEmpty() ? q->fieldByName(QStringLiteral("SELL_RECORD_ID")).asString() : QString();
}

namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
QString Str(TQuery& q, const QString& column) { return q.fieldByName(column).asString(); }
// A null amount reads as 0, so a missing value adds nothing to a total.
double Num(TQuery& q, const QString& column) {
    const TField& f = q.fieldByName(column);
    return f.isNull() ? 0.0 : f.asFloat();
}
}  // namespace

std::optional<ReceiptTicket> LoadReceiptTicket(const QString& sellRecordId, const QString& kind) {
    auto head = OpenSqlQuery(kDb, QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE WHERE SELL_RECORD_ID = ") +
                                      Quoted(sellRecordId));
    // A failed query and a missing row both give no ticket.
    if (!head || head->isEmpty()) return std::nullopt;
    ReceiptTicket t;
    t.SellId = Str(*head, QStringLiteral("SELL_ID"));
    t.SellRecordId = sellRecordId;
    const QString stored = Str(*head, QStringLiteral("SELL_TYPE"));
    // The kind must be set before g, since returning() reads it.
    t.Kind = stored.isEmpty() ? kind : stored;
    const QString g = t.returning() ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    t.SellDate = Str(*head, QStringLiteral("SELL_DATE"));
    t.SellTime = Str(*head, QStringLiteral("SELL_TIME"));
    t.Status = Str(*head, QStringLiteral("STATUS"));
    t.MemberId = Str(*head, QStringLiteral("CLIENT_ID"));
    t.MemberName = Str(*head, QStringLiteral("CLIENT_NAME"));
    t.Points = Str(*head, QStringLiteral("SELL_INTEGRAL"));
    t.TotalMoney = Num(*head, g + QStringLiteral("TOTAL_MONEY"));
    t.KickbackMoney = Num(*head, g + QStringLiteral("KICKBACK_MONEY"));
    t.TotalRealMoney = Num(*head, g + QStringLiteral("TOTAL_REAL_MONEY"));
    t.TotalOweMoney = Num(*head, g + QStringLiteral("TOTAL_OWE_MONEY"));
    t.KickbackPercent = Str(*head, g + QStringLiteral("KICKBACK_PERCENT"));
    // When the table has no ORIGINAL_SELL_ID column, OriginalSellId stays empty.
    if (const TField* f = head->findField(QStringLiteral("ORIGINAL_SELL_ID"))) t.OriginalSellId = f->asString();
    // A shop of one till never numbered it, and its receipts say nothing of tills.
    if (const TField* f = head->findField(QStringLiteral("TILL_ID")); f && TillNumberEntered()) t.TillId = f->asString();
    for (const StoredTender& s : ReadTicketTenders(QStringLiteral("KV_POS_SELL_TENDER_TABLE"), sellRecordId))
        t.Tenders.append({s.name, s.cash, s.tendered, s.net, s.reference});

    // In the order they were written: line keys begin with their counter (1, 2 ... 10),
    // so by length first. A server keeps no order of its own (a changed line moves).
    auto lines = OpenSqlQuery(kDb, QStringLiteral("SELECT * FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = ") +
                                       Quoted(sellRecordId) + QStringLiteral(" ORDER BY LENGTH(DETAIL_RECORD_ID), DETAIL_RECORD_ID"));
    // A failed line query leaves Lines empty; the ticket is still returned.
    for (; lines && !lines->eof(); lines->next()) {
        ReceiptLine l;
        l.DetailRecordId = Str(*lines, QStringLiteral("DETAIL_RECORD_ID"));
        l.EndproductId = Str(*lines, QStringLiteral("ENDPRODUCT_ID"));
        l.EndproductName = Str(*lines, QStringLiteral("ENDPRODUCT_NAME"));
        l.EndproductUnit = Str(*lines, QStringLiteral("ENDPRODUCT_UNIT"));
        // Number and Price keep the field text as stored, while the money values become numbers
        // with null read as 0.
        l.Number = Str(*lines, g + QStringLiteral("NUMBER"));
        l.Price = Str(*lines, g + QStringLiteral("PRICE"));
        l.Money = Num(*lines, g + QStringLiteral("MONEY"));
        l.KickbackMoney = Num(*lines, g + QStringLiteral("KICKBACK_MONEY"));
        l.RealMoney = Num(*lines, g + QStringLiteral("REAL_MONEY"));
        l.KickbackPercent = Str(*lines, g + QStringLiteral("KICKBACK_PERCENT"));
        t.Lines.append(l);
    }
    return t;
}

QList<QPair<QString, QString>> SalesPrintFields() {
    // The order of this table is the order in which the fields are offered; the ENDPRODUCT_
    // entries match the aliases that the line statements add.
    static const char* const kFields[][2] = {
        {"STATUS", "状态"},
        {"SELL_ID", "单据编号"},
        {"SELL_DATE", "单据日期"},
        {"SELL_TYPE", "单据类别"},
        {"CLIENT_ID", "会员卡号"},
        {"CLIENT_NAME", "会员名称"},
        {"SELL_COST_MONEY", "成本金额"},
        {"SELL_TOTAL_MONEY", "销售金额"},
        {"SELL_KICKBACK_PERCENT", "消费扣率"},
        {"SELL_KICKBACK_MONEY", "销售折扣金额"},
        {"SELL_TOTAL_REAL_MONEY", "应付金额"},
        {"RETURN_COST_MONEY", "退货成本金额"},
        {"RETURN_TOTAL_MONEY", "退货金额"},
        {"RETURN_KICKBACK_PERCENT", "退货扣率"},
        {"RETURN_KICKBACK_MONEY", "退货折扣金额"},
        {"RETURN_TOTAL_REAL_MONEY", "应退金额"},
        {"NOTE", "备注"},
        {"VERIFY_NAME", "收款人"},
        {"VERIFY_DATE", "收款日期"},
        {"CREATE_NAME", "建档人员"},
        {"CREATE_DATE", "建档日期"},
        {"EDIT_NAME", "修改人员"},
        {"EDIT_DATE", "修改日期"},
        {"SELL_RECORD_ID", "纪录编号"},
        {"ENDPRODUCT_ID", "商品编码"},
        {"ENDPRODUCT_NAME", "商品名称"},
        {"ENDPRODUCT_UNIT", "单位"},
        {"ENDPRODUCT_NUMBER", "商品数量"},
        {"ENDPRODUCT_PRICE", "单价"},
        {"ENDPRODUCT_MONEY", "金额"},
        {"ENDPRODUCT_KICKBACK_PERCENT", "扣率"},
        {"ENDPRODUCT_KICKBACK_MONEY", "折扣金额"},
        {"ENDPRODUCT_REAL_MONEY", "应付金额"},
    };
    QList<QPair<QString, QString>> list;
    // Names are converted from Latin-1 and labels from UTF-8.
    for (const auto& f : kFields) list.append({QString::fromLatin1(f[0]), QString::fromUtf8(f[1])});
    return list;
}

}  // namespace kv
