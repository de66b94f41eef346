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

TFieldsData F(const char* name, const char* label, const char* kind = "C", const char* footer = "") {
    TFieldsData f;
    f.FieldName = QString::fromUtf8(name);
    f.DisplayLabel = QString::fromUtf8(label);
    f.Kind = QString::fromUtf8(kind);
    f.Footer = QString::fromUtf8(footer);
    return f;
}
TFieldsData M(const char* name, const char* label) { return F(name, label, "N", "@Sum"); }

}  // namespace

std::vector<TFieldsData> KeptTicketFields() {
    return {F("STATUS", "状态", "C", "合计:"), F("SELL_ID", "单据编号", "C", "@Count"),
            F("SELL_DATE", "单据日期", "D"), F("SELL_TYPE", "单据类别"),
            M("SELL_COST_MONEY", "成本金额"), M("SELL_TOTAL_MONEY", "销售金额"),
            F("SELL_KICKBACK_PERCENT", "消费扣率", "N"), M("SELL_KICKBACK_MONEY", "销售折扣金额"),
            M("SELL_TOTAL_REAL_MONEY", "应付金额"), M("SELL_TOTAL_OWE_MONEY", "赊帐金额"),
            M("RETURN_COST_MONEY", "退货成本金额"), M("RETURN_TOTAL_MONEY", "退货金额"),
            F("RETURN_KICKBACK_PERCENT", "退货扣率", "N"), M("RETURN_KICKBACK_MONEY", "退货折扣金额"),
            M("RETURN_TOTAL_REAL_MONEY", "应退金额"), M("RETURN_TOTAL_OWE_MONEY", "退货赊欠金额"),
            F("CLIENT_NAME", "赊帐客户"), F("CLIENT_ID", "会员卡号"),
            F("SELL_INTEGRAL", "会员积分", "N"), F("NOTE", "备注"), F("SUM_NAME", "日结人员"),
            F("SUM_DATE", "日结日期", "D"), F("SUM_RECORD_ID", "日结编号"), F("VERIFY_NAME", "收款人"),
            F("VERIFY_DATE", "收款日期", "D"), F("CREATE_NAME", "建档人员"), F("CREATE_DATE", "建档日期", "D"),
            F("EDIT_NAME", "修改人员"), F("EDIT_DATE", "修改日期", "D"), F("SELL_RECORD_ID", "纪录编号"),
            F("BILL_DATE_TIME", "单据时间"), F("SELL_TIME", "销售时间"), M("BILL_GAIN_MONEY", "利润"),
            M("SELL_GAIN_MONEY", "销售利润"), M("RETURN_GAIN_MONEY", "退货利润"),
            F("BILL_TOTAL_MONEY", "单据金额", "N"), F("BILL_KICKBACK_PERCENT", "扣率", "N"),
            F("BILL_KICKBACK_MONEY", "折扣金额", "N"), F("BILL_TOTAL_REAL_MONEY", "需付金额", "N"),
            F("BILL_TOTAL_OWE_MONEY", "赊帐金额", "N")};
}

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
