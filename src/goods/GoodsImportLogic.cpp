#include "goods/GoodsImportLogic.h"

#include "data/AppValues.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/GbkText.h"
#include "data/Numbering.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "goods/GoodsLogic.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <optional>

namespace kv {

namespace {

const QString Db = QString::fromUtf8(kDatabaseName);

struct ColumnInfo {
    const char* name;
    const char* caption;
    bool number;
    int width;  // GBK bytes for text
};

const ColumnInfo kColumns[] = {
    {"ENDPRODUCT_ID", "商品编码", false, 16},      {"ENDPRODUCT_NAME", "商品名称", false, 50},
    {"ENDPRODUCT_UNIT", "单位", false, 10},        {"SELL_PRICE", "商品售价", true, 0},
    {"CLIENT_SELL_PRICE", "会员售价", true, 0},    {"COST_PRICE", "商品成本", true, 0},
    {"ENDPRODUCT_NUMBER", "现存数量", true, 0},    {"ENDPRODUCT_MIN_NUMBER", "库存下限", true, 0},
    {"ENDPRODUCT_MAX_NUMBER", "库存上限", true, 0}, {"NOTE", "备注", false, 60},
};
const QString CategoryColumn = QStringLiteral("商品类别");

struct Row {
    int line = 0;
    QString category;
    QHash<QString, QString> values;  // column -> SQL literal ("NULL" for empty numbers)
    QString code, name;
};

QString today() { return AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday; }
QString importer() { return AppUserName.isEmpty() ? QStringLiteral("kvshop-admin") : AppUserName; }

// Record ids of imported rows: one time stamp and a base-36 sequence, 16 characters,
// so a whole catalogue never collides with ids the goods window stamps (13 characters).
class RecordIds {
public:
    QString next() {
        if (stamp_.isEmpty() || n_ >= 46656) {
            stamp_ = TimeStampId(QStringLiteral("C"));
            n_ = 0;
        }
        return stamp_ + QString::number(n_++, 36).rightJustified(3, QLatin1Char('0')).toUpper();
    }

private:
    QString stamp_;
    int n_ = 0;
};

}  // namespace

QString DecodeCsvBytes(const QByteArray& bytes) {
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b = b.mid(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(b);
    if (!utf8.hasError()) return text;
    return FromGbk(b);
}

QList<CsvRecord> ParseCsv(const QString& text, QString* error) {
    QList<CsvRecord> out;
    CsvRecord rec;
    QString field;
    int line = 1;
    rec.line = 1;
    bool quoted = false, fieldStarted = false, any = false;
    const auto endField = [&] {
        rec.fields << field;
        field.clear();
        fieldStarted = false;
    };
    const auto endRecord = [&] {
        endField();
        // A blank line is no record.
        if (!(rec.fields.size() == 1 && rec.fields.first().isEmpty())) out << rec;
        rec = CsvRecord{line + 1, {}};
        any = false;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (c == QLatin1Char('\n')) ++line;
                field += c;
            }
            continue;
        }
        if (c == QLatin1Char('"') && !fieldStarted && field.isEmpty()) {
            quoted = true;
            fieldStarted = any = true;
        } else if (c == QLatin1Char(',')) {
            endField();
            any = true;
        } else if (c == QLatin1Char('\r')) {
            // part of CRLF; a lone CR ends the line too
            if (!(i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))) {
                endRecord();
                ++line;
            }
        } else if (c == QLatin1Char('\n')) {
            endRecord();
            ++line;
        } else {
            field += c;
            fieldStarted = any = true;
        }
    }
    if (quoted) {
        if (error) *error = QStringLiteral("line %1: 引号没有结束").arg(rec.line);
        return {};
    }
    if (any || !field.isEmpty()) endRecord();
    return out;
}

GoodsImportResult ImportGoodsCsv(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        GoodsImportResult r;
        r.errors << QStringLiteral("line 0: 文件不能打开: ") + path;
        return r;
    }
    return ImportGoodsCsvData(f.readAll());
}

GoodsImportResult ImportGoodsCsvData(const QByteArray& bytes) {
    GoodsImportResult result;
    QString parseError;
    const QList<CsvRecord> records = ParseCsv(DecodeCsvBytes(bytes), &parseError);
    if (!parseError.isEmpty()) {
        result.errors << parseError;
        return result;
    }
    if (records.isEmpty()) {
        result.errors << QStringLiteral("line 1: 没有列名");
        return result;
    }

    // Header: table column names or the window's captions.
    QList<const ColumnInfo*> columns;
    int categoryAt = -1;
    const QStringList header = records.first().fields;
    for (int i = 0; i < header.size(); ++i) {
        const QString h = header[i].trimmed();
        const ColumnInfo* found = nullptr;
        for (const ColumnInfo& c : kColumns)
            if (h.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0 || h == QString::fromUtf8(c.caption)) found = &c;
        if (h == CategoryColumn || h.compare(QLatin1String("ENDPRODUCT_TYPE"), Qt::CaseInsensitive) == 0) {
            categoryAt = i;
        } else if (!found) {
            result.errors << QStringLiteral("line 1: 不认识的列名 \"%1\"").arg(h);
        }
        columns << found;
    }
    bool hasName = false;
    for (const ColumnInfo* c : columns) hasName = hasName || (c && QLatin1String(c->name) == QLatin1String("ENDPRODUCT_NAME"));
    if (!hasName) result.errors << QStringLiteral("line 1: 没有商品名称列");
    if (categoryAt < 0) result.errors << QStringLiteral("line 1: 没有商品类别列");
    if (!result.errors.isEmpty()) return result;

    // Every row is checked before anything is written.
    std::vector<Row> rows;
    const QLocale c = QLocale::c();
    for (int r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records[r];
        const auto bad = [&](const QString& why) { result.errors << QStringLiteral("line %1: %2").arg(rec.line).arg(why); };
        if (rec.fields.size() > header.size()) {
            bad(QStringLiteral("列数多于列名 (%1 > %2)").arg(rec.fields.size()).arg(header.size()));
            continue;
        }
        Row row;
        row.line = rec.line;
        bool ok = true;
        for (int i = 0; i < header.size(); ++i) {
            const QString v = i < rec.fields.size() ? rec.fields[i].trimmed() : QString();
            if (i == categoryAt) {
                row.category = v;
                continue;
            }
            const ColumnInfo* col = columns[i];
            const QString name = QLatin1String(col->name);
            if (col->number) {
                if (v.isEmpty()) {
                    row.values.insert(name, QStringLiteral("NULL"));
                    continue;
                }
                bool isNumber = false;
                const double d = c.toDouble(v, &isNumber);
                if (!isNumber || !qIsFinite(d)) {
                    bad(QStringLiteral("%1不是数字: \"%2\"").arg(QString::fromUtf8(col->caption), v));
                    ok = false;
                    continue;
                }
                row.values.insert(name, NumberText(d));
            } else {
                if (GbkLength(v) > col->width) {
                    bad(QStringLiteral("%1太长 (最多 %2 字节): \"%3\"").arg(QString::fromUtf8(col->caption)).arg(col->width).arg(v));
                    ok = false;
                    continue;
                }
                row.values.insert(name, Quoted(v));
                if (name == QLatin1String("ENDPRODUCT_ID")) row.code = v;
                if (name == QLatin1String("ENDPRODUCT_NAME")) row.name = v;
            }
        }
        if (!ok) continue;
        if (row.name.isEmpty()) {
            bad(QStringLiteral("商品名称必须有一个值"));
            continue;
        }
        const QStringList parts = row.category.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty()) {
            bad(QStringLiteral("商品类别必须有一个值"));
            continue;
        }
        if (parts.size() > 4) {
            bad(QStringLiteral("商品类别只能有四级: \"%1\"").arg(row.category));
            continue;
        }
        bool longName = false;
        for (const QString& p : parts) longName = longName || GbkLength(p.trimmed()) > 20;
        if (longName) {
            bad(QStringLiteral("商品类别名称太长 (最多 20 字节): \"%1\"").arg(row.category));
            continue;
        }
        rows.push_back(row);
    }
    if (!result.errors.isEmpty()) return result;

    const bool autoCode = IsAutoNumbered(QString::fromUtf8(kAutoGoodsCode));
    QHash<QString, QString> categoryIds;
    RecordIds recordIds;
    Transaction tx(Db);
    for (Row& row : rows) {
        const auto fail = [&](const QString& why) {
            result.errors << QStringLiteral("line %1: %2").arg(row.line).arg(why);
            result.added = result.updated = 0;
            return result;  // the transaction rolls back
        };
        QString typeId = categoryIds.value(row.category);
        if (typeId.isEmpty()) {
            QString reason;
            typeId = EnsureCategoryPath(row.category, &reason);
            if (typeId.isEmpty()) return fail(reason);
            categoryIds.insert(row.category, typeId);
        }
        const QString unit = row.values.contains(QStringLiteral("ENDPRODUCT_UNIT")) ? row.values.value(QStringLiteral("ENDPRODUCT_UNIT")) : QString();
        if (!unit.isEmpty() && unit != QStringLiteral("''")) {
            QString bare = unit.mid(1, unit.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            if (!EnsureUnit(bare)) return fail(QStringLiteral("数据保存过程发生错误"));
        }
        const QString existing =
            row.code.isEmpty() ? QString()
                               : QueryString(Db, QStringLiteral("SELECT ENDPRODUCT_RECORD_ID FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = ") +
                                                     Quoted(row.code) + QStringLiteral(" AND ENDPRODUCT_NAME = ") + Quoted(row.name));
        QString sql;
        if (!existing.isEmpty()) {
            QStringList sets{QStringLiteral("ENDPRODUCT_TYPE_ID = ") + Quoted(typeId),
                             QStringLiteral("EDIT_NAME = ") + Quoted(importer()), QStringLiteral("EDIT_DATE = ") + DateLiteral(today())};
            for (auto it = row.values.cbegin(); it != row.values.cend(); ++it)
                if (it.key() != QLatin1String("ENDPRODUCT_ID") && it.key() != QLatin1String("ENDPRODUCT_NAME"))
                    sets << it.key() + QStringLiteral(" = ") + it.value();
            sql = QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ") + sets.join(QStringLiteral(", ")) +
                  QStringLiteral(" WHERE ENDPRODUCT_RECORD_ID = ") + Quoted(existing);
            ++result.updated;
        } else {
            QHash<QString, QString> v = row.values;
            if (row.code.isEmpty() && autoCode) {
                SerialRequest req{QStringLiteral("Y"), QStringLiteral("ENDPRODUCT_ID"), QStringLiteral("BOM_ENDPRODUCT_TABLE"), {}, 12, {},
                                  today().left(4) + today().mid(5, 2), {}};
                if (const auto code = NextSerialNumber(req, Db)) v.insert(QStringLiteral("ENDPRODUCT_ID"), Quoted(*code));
            }
            if (!v.contains(QStringLiteral("ENDPRODUCT_ID")) || v.value(QStringLiteral("ENDPRODUCT_ID")).isEmpty())
                v.insert(QStringLiteral("ENDPRODUCT_ID"), QStringLiteral("''"));
            v.insert(QStringLiteral("ENDPRODUCT_TYPE_ID"), Quoted(typeId));
            v.insert(QStringLiteral("ENDPRODUCT_RECORD_ID"), Quoted(recordIds.next()));
            v.insert(QStringLiteral("CREATE_NAME"), Quoted(importer()));
            v.insert(QStringLiteral("CREATE_DATE"), DateLiteral(today()));
            sql = QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (") + QStringList(v.keys()).join(QLatin1Char(',')) +
                  QStringLiteral(") VALUES (") + QStringList(v.values()).join(QLatin1Char(',')) + QLatin1Char(')');
            ++result.added;
        }
        if (!ExecSql(Db, sql)) return fail(QStringLiteral("数据保存过程发生错误"));
    }
    tx.commit();
    return result;
}

}  // namespace kv
