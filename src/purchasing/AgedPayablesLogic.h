#pragma once
// Aged payables without widgets: what is still owed to each provider on verified
// accounts, by the age of the document on a day (0-30, 31-60, 61-90 and over 90 days),
// and a provider's statement of the documents behind it, to reconcile with the
// provider's invoices. A verified receivable (a stock-return the provider has not yet
// refunded) counts against what is owed, in its own document's age.

#include <QDate>
#include <QString>
#include <QStringList>

namespace kv {

struct TReportDefinition;

// 0 for 0-30 days (and documents dated after the day), 1 for 31-60, 2 for 61-90, 3 beyond.
int AgeBucket(int days);
QStringList AgeBucketCaptions();  // "0-30天", "31-60天", "61-90天", "90天以上"

// One row per provider with the columns OWE_0_30, OWE_31_60, OWE_61_90, OWE_OVER_90 and
// OWE_TOTAL, documents dated up to the day.
QString AgedPayablesSql(const QDate& day);
// The provider's documents that still owe, oldest first, with their amounts.
QString ProviderStatementSql(const QString& providerId, const QString& providerName, const QDate& day);

TReportDefinition AgedPayablesReport(const QDate& day);
TReportDefinition ProviderStatementReport(const QString& providerId, const QString& providerName, const QDate& day);

}  // namespace kv
