#include "data/Numbering.h"

#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QHash>
#include <QMutex>
#include <QThread>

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
    if (it != last.constEnd() && stamp <= *it) {
        // The same prefix again within one second: wait for the clock rather than run
        // ahead of it, so ids stay unique after a restart too. Callers that make many
        // rows at once put a counter into the prefix.
        stamp = it->addSecs(1);
        const qint64 wait = QDateTime::currentDateTime().msecsTo(stamp);
        if (wait > 0) QThread::msleep(quint64(qMin<qint64>(wait, 1000)));
    }
    last.insert(key, stamp);
    return prefix + TimeStampText(stamp);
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
