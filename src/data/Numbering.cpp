#include "data/Numbering.h"

#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QHash>
#include <QMutex>

namespace kv {

QString TimeStampText(const QDateTime& now) { return now.toString(QStringLiteral("yyMMddHHmmss")); }

QString TimeStampId(const QString& prefix, const QDateTime& now, const QString& scope) {
    static QMutex mutex;
    static QHash<QString, QDateTime> last;  // per prefix: ids of other prefixes never clash
    QMutexLocker lock(&mutex);
    QDateTime stamp = now;
    stamp.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // Ids of different columns never meet: a ticket numbered "1…" and its first line "1…"
    // may share a second.
    const QString key = scope + QChar(0x1f) + prefix;
    const auto it = last.constFind(key);
    // The same prefix again within one second takes the next second at once: nobody waits
    // for the clock. An id that another process (or this one before a restart) took is
    // made again where the row is saved.
    if (it != last.constEnd() && stamp <= *it) stamp = it->addSecs(1);
    last.insert(key, stamp);
    return prefix + TimeStampText(stamp);
}

QString FreeTimeStampId(Database& db, const QString& prefix, const QString& table, const QString& column) {
    db.serialize(table);
    // The scope the row generator of a window keeps for the same column.
    const QString scope = table + QLatin1Char('.') + column + QLatin1Char('.');
    Statement taken = db.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :ID").arg(table, column));
    for (;;) {
        const QString id = TimeStampId(prefix, QDateTime::currentDateTime(), scope);
        taken.bind(QStringLiteral("ID"), id);
        if (!taken.next() || taken.value(0).toLongLong() == 0) return id;
        taken.reset();
    }
}

static int keyLength(const QString& kind) {
    if (kind == QLatin1String("Y")) return 4;
    if (kind == QLatin1String("M")) return 6;
    if (kind == QLatin1String("D")) return 8;
    return 0;
}

static QString keyText(const SerialRequest& r) {
    if (r.kind == QLatin1String("Y")) return r.monthKey.left(4);
    if (r.kind == QLatin1String("M")) return r.monthKey;
    if (r.kind == QLatin1String("D")) return r.dayKey;
    return {};
}

// The key of the period after the request's (a year, month or day), empty when the
// number has none or the prefix is more than plain letters and digits.
static QString nextKeyText(const SerialRequest& r) {
    for (const QChar c : r.prefix)
        if (c.unicode() > 0x7f || !c.isLetterOrNumber()) return {};
    const QString key = keyText(r);
    if (r.kind == QLatin1String("Y")) {
        bool ok = false;
        const int year = key.toInt(&ok);
        return ok && key.size() == 4 && year < 9999 ? QString::number(year + 1) : QString();
    }
    if (r.kind == QLatin1String("M")) {
        const QDate d = QDate::fromString(key + QStringLiteral("01"), QStringLiteral("yyyyMMdd"));
        return d.isValid() ? d.addMonths(1).toString(QStringLiteral("yyyyMM")) : QString();
    }
    if (r.kind == QLatin1String("D")) {
        const QDate d = QDate::fromString(key, QStringLiteral("yyyyMMdd"));
        return d.isValid() ? d.addDays(1).toString(QStringLiteral("yyyyMMdd")) : QString();
    }
    return {};
}

QString SerialStatement(const SerialRequest& r) {
    // SubString counts characters, not bytes: a prefix of Chinese characters is as long as it looks.
    const int p = int(r.prefix.toUcs4().size());
    const int k = keyLength(r.kind);
    const auto n = [](int v) { return QString::number(v); };
    QString sql;
    if (r.width == 0) {
        sql = QStringLiteral("SELECT MAX(%1) From %2").arg(r.field, r.table);
    } else {
        const QString tail = QStringLiteral("SubString(%1 FROM %2 FOR %3)").arg(r.field, n(p + k + 1), n(r.width));
        sql = QStringLiteral("SELECT MAX(%1) From %2").arg(tail, r.table);
        QStringList where;
        if (r.kind == QLatin1String("C")) {
            if (p > 0) where << QStringLiteral("SubString(%1 FROM 1 FOR %2) = %3").arg(r.field, n(p), Quoted(r.prefix));
        } else if (p == 0) {
            where << QStringLiteral("SubString(%1 FROM 1 FOR %2)= %3").arg(r.field, n(k), Quoted(keyText(r)));
        } else {
            where << QStringLiteral("SubString(%1 FROM %2 FOR %3)= %4 AND  SubString(%1 FROM 1 FOR %5) = %6")
                         .arg(r.field, n(p + 1), n(k), Quoted(keyText(r)), n(p), Quoted(r.prefix));
        }
        // Only all-digit tails count: one hand-typed number with letters must not
        // stop every later number.
        where << QStringLiteral("%1 <> '' AND %1 NOT GLOB '*[^0-9]*'").arg(tail);
        // The same rows found through the column's index: a range from this period's
        // first possible number to the next period's. Every number that begins with the
        // prefix and the period lies in it, in any collation, as long as both are plain
        // letters and digits; the conditions above still decide.
        const QString next = nextKeyText(r);
        if (!next.isEmpty())
            where.prepend(QStringLiteral("%1 >= %2 AND %1 < %3").arg(r.field, Quoted(r.prefix + keyText(r)), Quoted(r.prefix + next)));
        sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    }
    if (!r.extraCondition.isEmpty())
        sql += (sql.contains(QLatin1String("WHERE"), Qt::CaseInsensitive) ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
               r.extraCondition;
    return sql;
}

std::optional<QString> NextSerialNumber(const SerialRequest& r, const QString& databaseName) {
    if (r.kind == QLatin1String("D") && r.dayKey.isEmpty()) return std::nullopt;
    const QString max = QueryString(databaseName, SerialStatement(r));
    const int k = keyLength(r.kind);
    if (r.width == 0) {
        bool ok = false;
        const qlonglong m = max.trimmed().toLongLong(&ok);
        return r.prefix + QString::number((ok ? m : 0) + 1);
    }
    const int s = r.kind == QLatin1String("C") ? r.width : r.width - k;
    const qlonglong serial = (max + QStringLiteral("000000000")).left(s).toLongLong() + 1;
    return r.prefix + keyText(r) + (QStringLiteral("000000000") + QString::number(serial)).right(s);
}

}  // namespace kv
