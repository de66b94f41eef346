/*
 * Builds the SQL and the report layouts for aged payables. Helpers compose kOwed, the signed
 * amount still owed: a receivable's RETURN amount is negated and any other document's STOCK amount
 * is taken as it is. They also compose owingDocuments, the WHERE filter shared by both queries.
 * AgedPayablesSql sums kOwed per provider into four date ranges, and ProviderStatementSql lists
 * the same documents one by one. The statement's cellText works out each row's age bucket with
 * AgeBucket, whose limits match the date edges of the SQL sums.
 */
#include "purchasing/AgedPayablesLogic.h"

#include "data/AppValues.h"
#include "data/DataSet.h"
#include "data/SqlText.h"
#include "printing/ReportEngine.h"
#include "purchasing/PayablesLogic.h"

namespace kv {

namespace {

// What the shop still owes on a verified account: a payable's owed amount (or due less
// paid when it has none), less what the provider still owes back on a receivable (a
// verified stock-return the provider has not refunded), so both move the balance.
QString amount(const char* group, const char* part) {
    // A missing amount counts as zero: amount("STOCK","SHOULD") gives
    // COALESCE(STOCK_SHOULD_MONEY,0).
    return QStringLiteral("COALESCE(%1_%2_MONEY,0)").arg(QLatin1String(group), QLatin1String(part));
}
QString owed(const char* group) {
    // A stored owed amount wins. Only when it is NULL is it derived as due minus paid, each NULL
    // taken as 0; for example, a NULL owed amount with 500 due and 200 paid gives 300.
    return QStringLiteral("COALESCE(%1_OWE_MONEY, %2 - %3)").arg(QLatin1String(group), amount(group, "SHOULD"), amount(group, "ALREADY"));
}
QString signedBy(const QString& payable, const QString& receivable) {
    // Receivable rows take the negated receivable expression and every other row takes the payable
    // one. In kOwed, a receivable still owing back 80 adds -80.
    return QStringLiteral("(CASE WHEN PLAN_TYPE = ") + Quoted(QString::fromUtf8(kReceivable)) + QStringLiteral(" THEN -(") + receivable +
           QStringLiteral(") ELSE ") + payable + QStringLiteral(" END)");
}
// Built once and shared by the filter, the bucket sums and the statement, so all three agree on
// what is owed.
const QString kOwed = signedBy(owed("STOCK"), owed("RETURN"));

QString owingDocuments(const QDate& day) {
    // Keeps only verified payables and receivables dated up to the day whose signed owed amount is
    // non-zero. Settled documents and documents dated after the day drop out of both the table and
    // the statement.
    return QStringLiteral("PLAN_TYPE IN (") + Quoted(QString::fromUtf8(kPayable)) + QStringLiteral(", ") +
           Quoted(QString::fromUtf8(kReceivable)) + QStringLiteral(") AND STATUS = '已审核' AND BILL_DATE <= ") + DateLiteral(day) +
           QStringLiteral(" AND ") + kOwed + QStringLiteral(" <> 0");
}

// The first day of each older bucket: a document of that day or before is that old.
QDate bucketStart(const QDate& day, int bucket) { return day.addDays(-30 * bucket - 1); }

// A right-aligned column 12 wide with 2 decimals, set up the same way as the bucket columns of
// AgedPayablesReport.
TReportColumn moneyColumn(const char* caption, const char* field) {
    return {QString::fromUtf8(caption), QString::fromLatin1(field), 12, Qt::AlignRight, true, 2};
}

}  // namespace

// Upper bounds are inclusive: 30 days is bucket 0, 31 is bucket 1, 90 is bucket 2 and 91 is bucket
// 3. Negative days fall in bucket 0.
int AgeBucket(int days) {
    if (days <= 30) return 0;
    if (days <= 60) return 1;
    if (days <= 90) return 2;
    return 3;
}

// Caption i belongs to AgeBucket result i, in the same order as the OWE_ columns.
QStringList AgeBucketCaptions() { return {"0-30天", "31-60天", "61-90天", "90天以上"}; }

QString AgedPayablesSql(const QDate& day) {
    // For a day D the edges are D-31, D-61 and D-91. A document dated D-30 lands in OWE_0_30 and
    // one dated D-31 lands in OWE_31_60, matching AgeBucket.
    const QString d31 = DateLiteral(bucketStart(day, 1)), d61 = DateLiteral(bucketStart(day, 2)), d91 = DateLiteral(bucketStart(day, 3));
    // Each bucket is a conditional sum of kOwed, so a receivable subtracts in the bucket of its
    // own date.
    const auto sum = [&](const QString& when, const char* name) {
        return QStringLiteral("SUM(CASE WHEN ") + when + QStringLiteral(" THEN ") + kOwed + QStringLiteral(" ELSE 0 END) AS ") +
               QString::fromLatin1(name);
    };
    // OWE_TOTAL sums kOwed over the same filtered rows, so it equals the four buckets added
    // together. Grouping by both id and name gives separate rows when one id appears with two
    // names.
    return QStringLiteral("SELECT PROVIDER_ID, PROVIDER_NAME, ") + sum(QStringLiteral("BILL_DATE > ") + d31, "OWE_0_30") +
           QStringLiteral(", ") + sum(QStringLiteral("BILL_DATE <= ") + d31 + QStringLiteral(" AND BILL_DATE > ") + d61, "OWE_31_60") +
           QStringLiteral(", ") + sum(QStringLiteral("BILL_DATE <= ") + d61 + QStringLiteral(" AND BILL_DATE > ") + d91, "OWE_61_90") +
           QStringLiteral(", ") + sum(QStringLiteral("BILL_DATE <= ") + d91, "OWE_OVER_90") + QStringLiteral(", SUM(") + kOwed +
           QStringLiteral(") AS OWE_TOTAL FROM KV_STOCK_MASTER_TABLE WHERE ") + owingDocuments(day) +
           QStringLiteral(" GROUP BY PROVIDER_ID, PROVIDER_NAME ORDER BY PROVIDER_ID, PROVIDER_NAME");
}

// Due and paid are signed the same way as kOwed. Only the return side is wrapped in COALESCE, so
// the payable side passes its columns as stored.
QString ProviderStatementSql(const QString& providerId, const QString& providerName, const QDate& day) {
    // A return's amounts count against the payables: due, refunded and still owed back, negative.
    return QStringLiteral("SELECT BILL_DATE, BILL_ID, BILL_TYPE, INVOICE_TYPE, INVOICE_ID, ") +
           signedBy(QStringLiteral("STOCK_SHOULD_MONEY"), amount("RETURN", "SHOULD")) + QStringLiteral(" AS STOCK_SHOULD_MONEY, ") +
           signedBy(QStringLiteral("STOCK_ALREADY_MONEY"), amount("RETURN", "ALREADY")) + QStringLiteral(" AS STOCK_ALREADY_MONEY, ") + kOwed +
           QStringLiteral(" AS STOCK_OWE_MONEY, BILL_RECORD_ID FROM KV_STOCK_MASTER_TABLE WHERE PROVIDER_ID = ") + Quoted(providerId) +
           QStringLiteral(" AND PROVIDER_NAME = ") + Quoted(providerName) + QStringLiteral(" AND ") + owingDocuments(day) +
           QStringLiteral(" ORDER BY BILL_DATE, BILL_ID");
}

TReportDefinition AgedPayablesReport(const QDate& day) {
    TReportDefinition r;
    r.title = QStringLiteral("应付帐款帐龄分析表");
    r.headerLines = {AppStoreName, QStringLiteral("截止日期：") + day.toString(Qt::ISODate)};
    r.paper = TReportPaper::A4Landscape();
    const QStringList b = AgeBucketCaptions();
    // Field names here must match the aliases of AgedPayablesSql.
    r.columns = {{QStringLiteral("序号"), {}, 6, Qt::AlignRight},
                 {QStringLiteral("厂商编号"), QStringLiteral("PROVIDER_ID"), 12},
                 {QStringLiteral("厂商名称"), QStringLiteral("PROVIDER_NAME"), 30, Qt::AlignLeft, false, -1, true},
                 {b[0], QStringLiteral("OWE_0_30"), 12, Qt::AlignRight, true, 2},
                 {b[1], QStringLiteral("OWE_31_60"), 12, Qt::AlignRight, true, 2},
                 {b[2], QStringLiteral("OWE_61_90"), 12, Qt::AlignRight, true, 2},
                 {b[3], QStringLiteral("OWE_OVER_90"), 12, Qt::AlignRight, true, 2},
                 moneyColumn("未付金额合计", "OWE_TOTAL")};
    r.footerText = QStringLiteral("制表人:") + AppUserName;
    return r;
}

TReportDefinition ProviderStatementReport(const QString& providerId, const QString& providerName, const QDate& day) {
    TReportDefinition r;
    r.title = QStringLiteral("厂商应付帐款对帐单");
    r.headerLines = {AppStoreName, QStringLiteral("厂商：") + providerName + QStringLiteral("（") + providerId + QStringLiteral("）  截止日期：") +
                                       day.toString(Qt::ISODate)};
    r.paper = TReportPaper::A4Landscape();
    // BILL_RECORD_ID only gives the age column a field. cellText replaces its value with the
    // bucket caption.
    r.columns = {{QStringLiteral("序号"), {}, 6, Qt::AlignRight},
                 {QStringLiteral("单据日期"), QStringLiteral("BILL_DATE"), 10},
                 {QStringLiteral("单据编号"), QStringLiteral("BILL_ID"), 14},
                 {QStringLiteral("帐款名称"), QStringLiteral("BILL_TYPE"), 16, Qt::AlignLeft, false, -1, true},
                 {QStringLiteral("发票类别"), QStringLiteral("INVOICE_TYPE"), 10},
                 {QStringLiteral("发票编号"), QStringLiteral("INVOICE_ID"), 16},
                 moneyColumn("应付金额", "STOCK_SHOULD_MONEY"),
                 moneyColumn("已付金额", "STOCK_ALREADY_MONEY"),
                 moneyColumn("未付金额", "STOCK_OWE_MONEY"),
                 {QStringLiteral("帐龄"), QStringLiteral("BILL_RECORD_ID"), 8}};
    // The age column shows the document's bucket on the day.
    const QStringList buckets = AgeBucketCaptions();
    // The day and the captions are captured by value, so the function stays usable after this
    // function returns.
    r.cellText = [day, buckets](const TReportColumn& c, TDataSet& data) -> QString {
        if (c.field == QLatin1String("BILL_RECORD_ID")) {
            // The age comes from BILL_DATE read as ISO text. A date that does not parse leaves the
            // cell empty rather than picking a bucket.
            const QDate billed = QDate::fromString(data.fieldByName(QStringLiteral("BILL_DATE")).asString(), Qt::ISODate);
            // A document billed 45 days before the day gives daysTo 45, which is bucket 1, caption
            // 31-60天.
            return billed.isValid() ? buckets[AgeBucket(int(billed.daysTo(day)))] : QString();
        }
        const TField& f = data.fieldByName(c.field);
        // Columns with decimals of 0 or more are formatted with fixed decimals, so 1234.5 with 2
        // decimals prints 1234.50. NULL values and text columns fall back to the field's string.
        if (c.decimals >= 0 && !f.isNull()) return QString::number(f.asFloat(), 'f', c.decimals);
        return f.asString();
    };
    r.summaryLines = {QStringLiteral("请核对以上单据与贵方发票，如有不符请及时与我们联系。")};
    r.footerText = QStringLiteral("制表人:") + AppUserName;
    return r;
}

}  // namespace kv
