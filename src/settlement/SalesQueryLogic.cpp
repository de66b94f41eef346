#include "settlement/SalesQueryLogic.h"

#include "data/Amounts.h"

namespace kv {

namespace {

double num(TDataSet& ds, const char* name) {
    const TField* f = ds.findField(QString::fromLatin1(name));
    return f ? f->asFloat() : 0;
}

void set(TDataSet& ds, const char* name, const QVariant& v) { ds.fieldByName(QString::fromLatin1(name)).setValue(v); }

void addFields(TKVQuery& q, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (!q.findField(QString::fromLatin1(n))) q.addCalculatedField(QString::fromLatin1(n), ColumnType::Float);
}

QVariant two(double v) { return RoundText(2, QStringLiteral("四舍五入"), v).toDouble(); }

}  // namespace

namespace {

void addText(TKVQuery& q, const char* n) {
    if (!q.findField(QString::fromLatin1(n))) q.addCalculatedField(QString::fromLatin1(n), ColumnType::Text);
}

// The ticket's own group: the return columns for anything but a sale.
QString groupOf(TDataSet& ds) {
    const TField* type = ds.findField(QStringLiteral("SELL_TYPE"));
    return type && type->asString() != QStringLiteral("商品销售") ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
}

void addBillFields(TKVQuery& q) {
    addText(q, "BILL_DATE_TIME");
    addFields(q, {"BILL_TOTAL_MONEY", "BILL_KICKBACK_PERCENT", "BILL_KICKBACK_MONEY", "BILL_TOTAL_REAL_MONEY",
                  "BILL_TOTAL_OWE_MONEY"});
}

void calcBillFields(TDataSet& ds) {
    const QString g = groupOf(ds);
    const TField* date = ds.findField(QStringLiteral("SELL_DATE"));
    const TField* time = ds.findField(QStringLiteral("SELL_TIME"));
    const QString day = date ? date->asString().left(10) : QString();
    ds.fieldByName(QStringLiteral("BILL_DATE_TIME")).setValue(day + QLatin1Char(' ') + (time ? time->asString() : QString()));
    for (const char* n : {"TOTAL_MONEY", "KICKBACK_PERCENT", "KICKBACK_MONEY", "TOTAL_REAL_MONEY", "TOTAL_OWE_MONEY"}) {
        const TField* own = ds.findField(g + QString::fromLatin1(n));
        ds.fieldByName(QStringLiteral("BILL_") + QString::fromLatin1(n)).setValue(own ? own->value() : QVariant());
    }
}

}  // namespace

bool IsReturnTicket(TDataSet& ticket) {
    const TField* type = ticket.findField(QStringLiteral("SELL_TYPE"));
    return type && type->asString() == QStringLiteral("客户退货");
}

void AddTicketBillFields(TKVQuery& q) {
    addBillFields(q);
    q.OnCalcFields = calcBillFields;
}

void AddTicketProfits(TKVQuery& q) {
    addBillFields(q);
    addFields(q, {"SELL_GAIN_MONEY", "RETURN_GAIN_MONEY", "BILL_GAIN_MONEY"});
    q.OnCalcFields = [](TDataSet& ds) {
        calcBillFields(ds);
        const double sell = num(ds, "SELL_TOTAL_REAL_MONEY") - num(ds, "SELL_COST_MONEY");
        const double ret = num(ds, "RETURN_COST_MONEY") - num(ds, "RETURN_TOTAL_REAL_MONEY");
        set(ds, "SELL_GAIN_MONEY", sell);
        set(ds, "RETURN_GAIN_MONEY", ret);
        const bool selling = ds.fieldByName(QStringLiteral("SELL_TYPE")).asString() == QStringLiteral("商品销售");
        set(ds, "BILL_GAIN_MONEY", selling ? sell : ret);
    };
}

void AddLineBillFields(TKVQuery& lines, TDataSet& tickets) {
    addFields(lines, {"ENDPRODUCT_NUMBER", "ENDPRODUCT_PRICE", "ENDPRODUCT_MONEY", "ENDPRODUCT_KICKBACK_PERCENT",
                      "ENDPRODUCT_KICKBACK_MONEY", "ENDPRODUCT_REAL_MONEY", "ENDPRODUCT_COST_PRICE"});
    lines.OnCalcFields = [&tickets](TDataSet& ds) {
        const QString g = tickets.active() && !tickets.isEmpty() ? groupOf(tickets) : QStringLiteral("SELL_");
        for (const char* n : {"NUMBER", "PRICE", "MONEY", "KICKBACK_PERCENT", "KICKBACK_MONEY", "REAL_MONEY", "COST_PRICE"}) {
            const TField* own = ds.findField(g + QString::fromLatin1(n));
            ds.fieldByName(QStringLiteral("ENDPRODUCT_") + QString::fromLatin1(n)).setValue(own ? own->value() : QVariant());
        }
    };
}

void AddSettlementProfits(TKVQuery& q, bool goodsRows) {
    if (goodsRows) {
        addFields(q, {"SELL_GAIN_MONEY", "RETURN_GAIN_MONEY"});
        q.OnCalcFields = [](TDataSet& ds) {
            set(ds, "SELL_GAIN_MONEY", two(num(ds, "SELL_REAL_MONEY") - num(ds, "SELL_COST_MONEY")));
            set(ds, "RETURN_GAIN_MONEY", two(num(ds, "RETURN_COST_MONEY") - num(ds, "RETURN_REAL_MONEY")));
        };
    } else {
        addFields(q, {"SELL_SUM_GAIN_MONEY", "RETURN_SUM_GAIN_MONEY"});
        q.OnCalcFields = [](TDataSet& ds) {
            set(ds, "SELL_SUM_GAIN_MONEY", two(num(ds, "SELL_SUM_REAL_MONEY") - num(ds, "SELL_SUM_COST_MONEY")));
            set(ds, "RETURN_SUM_GAIN_MONEY", two(num(ds, "RETURN_SUM_COST_MONEY") - num(ds, "RETURN_SUM_REAL_MONEY")));
        };
    }
}

}  // namespace kv
