#include "goods/GoodsImportLogic.h"

#include "data/AppValues.h"
#include "data/BulkWrite.h"
#include "data/BusyWait.h"
#include "data/DataSet.h"
#include "data/Decimals.h"
#include "data/Database.h"
#include "data/GbkText.h"
#include "data/Numbering.h"
#include "data/SqlFunctions.h"
#include "data/Errors.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "goods/GoodsLogic.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

const QString Db = QString::fromUtf8(kDatabaseName);

// How a column's values are checked: text by its GBK width; numbers by the decimals of
// prices, of the cost price or of the row's unit.
enum class Kind { Text, Price, Cost, Quantity };

struct ColumnInfo {
    const char* name;
    const char* caption;
    Kind kind;
    int width;  // GBK bytes for text
};

const ColumnInfo kColumns[] = {
    {"ENDPRODUCT_ID", "商品编码", Kind::Text, 16},          {"ENDPRODUCT_NAME", "商品名称", Kind::Text, 50},
    {"ENDPRODUCT_UNIT", "单位", Kind::Text, 10},            {"SELL_PRICE", "商品售价", Kind::Price, 0},
    {"CLIENT_SELL_PRICE", "会员售价", Kind::Price, 0},      {"COST_PRICE", "商品成本", Kind::Cost, 0},
    {"ENDPRODUCT_NUMBER", "现存数量", Kind::Quantity, 0},   {"ENDPRODUCT_MIN_NUMBER", "库存下限", Kind::Quantity, 0},
    {"ENDPRODUCT_MAX_NUMBER", "库存上限", Kind::Quantity, 0}, {"NOTE", "备注", Kind::Text, 60},
};
const QString CategoryColumn = QStringLiteral("商品类别");

// More digits than this before the point is no price or stock of a shop, and would
// not fit the sales screen.
constexpr int kMaxIntegerDigits = 8;

struct Row {
    int line = 0;
    QString category, code, name, unit;
    QList<QVariant> values;  // per column of the file (the category's place unused); null for no number
};

QString today() { return WorkingDate().toString(Qt::ISODate); }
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

// A character that no field may hold: a line break (the name would break the
// receipt and the lists), NUL and the other control characters.
QString controlCharacterProblem(const QString& caption, const QString& value) {
    for (const QChar c : value) {
        const ushort u = c.unicode();
        if (u == 0) return caption + QStringLiteral("中不能有空字符 (NUL)");
        if (u == '\n' || u == '\r') return caption + QStringLiteral("中不能有换行");
        if (u < 0x20 || u == 0x7f)
            return caption + QStringLiteral("中不能有控制字符 (U+%1)").arg(QString::number(u, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    return {};
}

// A number as the shop keeps it, or the reason why it is none.
QString parseNumber(const QString& caption, const QString& text, int decimals, double* value) {
    // "1,500" could be 1500 or 1.5: a comma is refused rather than guessed.
    if (text.contains(QLatin1Char(',')) || text.contains(QChar(0xFF0C)))
        return QStringLiteral("%1中不能有逗号: \"%2\" (小数点用 \".\", 不写千位分隔符)").arg(caption, text);
    static const QRegularExpression plain(QStringLiteral("^([+-]?)([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return QStringLiteral("%1不是数字: \"%2\"").arg(caption, text);
    QString whole = m.captured(2), fraction = m.captured(3);
    while (whole.startsWith(QLatin1Char('0'))) whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0'))) fraction.chop(1);
    if (m.captured(1) == QLatin1String("-") && !(whole.isEmpty() && fraction.isEmpty()))
        return QStringLiteral("%1不能是负数: \"%2\"").arg(caption, text);
    if (whole.size() > kMaxIntegerDigits)
        return QStringLiteral("%1太大: \"%2\" (小数点前最多 %3 位)").arg(caption, text).arg(kMaxIntegerDigits);
    if (fraction.size() > decimals)
        return QStringLiteral("%1的小数位数太多: \"%2\" (最多 %3 位小数)").arg(caption, text).arg(decimals);
    *value = QLocale::c().toDouble(QString(m.captured(2) + QLatin1Char('.') + m.captured(3) + QLatin1Char('0')));
    return {};
}

bool isAscii(const QByteArray& line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

QString DecodeCsvBytes(const QByteArray& bytes) { return DecodeCsvText(bytes, nullptr); }

QString DecodeCsvText(const QByteArray& bytes, QString* error) {
    QByteArray b = bytes;
    const bool bom = b.startsWith("\xEF\xBB\xBF");
    if (bom) b = b.mid(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(b);
    if (!utf8.hasError()) return text;
    if (!error) return FromGbk(b);
    // Not UTF-8 as a whole: GBK, unless some lines are UTF-8 and others are not.
    const QList<QByteArray> lines = b.split('\n');
    int firstUtf8 = bom ? 1 : 0, firstOther = 0, notGbk = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (isAscii(lines[i])) continue;
        QStringDecoder line(QStringDecoder::Utf8);
        const QString decoded = line(lines[i]);  // decodes (the call alone only wraps the bytes)
        // Short GBK text can pass as UTF-8 by chance (食品 is two valid UTF-8 pairs): a line
        // counts as UTF-8 only with a character UTF-8 writes in three bytes (every Chinese one).
        bool threeBytes = false;
        for (const QChar c : decoded) threeBytes = threeBytes || c.unicode() >= 0x800;
        const bool isUtf8 = !line.hasError() && threeBytes;
        int& first = isUtf8 ? firstUtf8 : firstOther;
        if (!first) first = i + 1;
        // A byte pair that is no GBK character comes back as '?'.
        if (!isUtf8 && !notGbk && FromGbk(lines[i]).count(QLatin1Char('?')) > lines[i].count('?')) notGbk = i + 1;
    }
    if (firstUtf8 && firstOther) {
        *error = firstUtf8 < firstOther
                     ? QStringLiteral("line %1: 文件的编码不一致: 第%2行是 UTF-8 编码, 这一行不是 (请把整个文件存为 UTF-8 或 GBK)")
                           .arg(firstOther)
                           .arg(firstUtf8)
                     : QStringLiteral("line %1: 文件的编码不一致: 这一行是 UTF-8 编码, 第%2行不是 (请把整个文件存为 UTF-8 或 GBK)")
                           .arg(firstUtf8)
                           .arg(firstOther);
        return {};
    }
    if (notGbk) {
        *error = QStringLiteral("line %1: 这一行既不是 UTF-8 也不是 GBK 编码").arg(notGbk);
        return {};
    }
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
    GoodsImportResult r;
    // Not blocking on a pipe's writer: the kind of file is known before a byte is read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        r.errors << QStringLiteral("文件不能打开: ") + path;
        return r;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        r.errors << QStringLiteral("不是商品资料文件(只能导入普通的 CSV 文件): ") + path;
        return r;
    }
    QByteArray bytes;
    char piece[1 << 16];
    ssize_t n = 0;
    while ((n = ::read(fd, piece, sizeof piece)) != 0) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bytes.append(piece, qsizetype(n));
        if (bytes.size() > kMaxCatalogueBytes) break;
    }
    ::close(fd);
    if (n < 0) {
        r.errors << QStringLiteral("文件不能读取: ") + path;
        return r;
    }
    if (bytes.size() > kMaxCatalogueBytes) {
        r.errors << QStringLiteral("文件太大: 商品资料文件最多 %1 MB: ").arg(kMaxCatalogueBytes / (1024 * 1024)) + path;
        return r;
    }
    return ImportGoodsCsvData(bytes);
}

GoodsImportResult ImportGoodsCsvData(const QByteArray& bytes, int busyWaitMs) {
    GoodsImportResult result;
    QString parseError;
    const QString text = DecodeCsvText(bytes, &parseError);
    const QList<CsvRecord> records = parseError.isEmpty() ? ParseCsv(text, &parseError) : QList<CsvRecord>();
    if (!parseError.isEmpty()) {
        result.errors << parseError;
        return result;
    }
    if (records.isEmpty()) {
        result.errors << QStringLiteral("line 1: 没有列名");
        return result;
    }

    // Header: table column names or the window's captions, each once.
    QList<const ColumnInfo*> columns;
    int categoryAt = -1;
    QHash<const ColumnInfo*, int> seen;
    const QStringList header = records.first().fields;
    for (int i = 0; i < header.size(); ++i) {
        const QString h = header[i].trimmed();
        const ColumnInfo* found = nullptr;
        for (const ColumnInfo& c : kColumns)
            if (h.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0 || h == QString::fromUtf8(c.caption)) found = &c;
        const bool category = h == CategoryColumn || h.compare(QLatin1String("ENDPRODUCT_TYPE"), Qt::CaseInsensitive) == 0;
        const int earlier = category ? categoryAt : (found ? seen.value(found, -1) : -1);
        if (earlier >= 0)
            result.errors << QStringLiteral("line 1: 列名重复: \"%1\" (第%2列和第%3列)").arg(h).arg(earlier + 1).arg(i + 1);
        else if (category)
            categoryAt = i;
        else if (found)
            seen.insert(found, i);
        else
            result.errors << QStringLiteral("line 1: 不认识的列名 \"%1\"").arg(h);
        columns << (category ? nullptr : found);
    }
    const auto columnAt = [&](const char* name) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i] && QLatin1String(columns[i]->name) == QLatin1String(name)) return i;
        return -1;
    };
    const int codeAt = columnAt("ENDPRODUCT_ID"), nameAt = columnAt("ENDPRODUCT_NAME"), unitAt = columnAt("ENDPRODUCT_UNIT");
    const int minAt = columnAt("ENDPRODUCT_MIN_NUMBER"), maxAt = columnAt("ENDPRODUCT_MAX_NUMBER");
    if (nameAt < 0) result.errors << QStringLiteral("line 1: 没有商品名称列");
    if (categoryAt < 0) result.errors << QStringLiteral("line 1: 没有商品类别列");
    if (!result.errors.isEmpty()) return result;

    // The decimals the shop keeps: prices and cost by the decimal settings, quantities
    // by the unit (a unit the import creates gets the decimals it will have).
    const int priceDecimals = ReadDecimalSetting(QStringLiteral("商品销售单")).decimals;
    const int costDecimals = ReadDecimalSetting(QStringLiteral("商品资料中商品进价")).decimals;
    QHash<QString, int> unitDecimals;
    {
        auto q = OpenSqlQuery(Db, QStringLiteral("SELECT ENDPRODUCT_UNIT,DECIMAL_NUMBER FROM KV_ENDPRODUCT_UNIT_TABLE"));
        for (q->first(); !q->eof(); q->next())
            unitDecimals.insert(q->fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).asString(),
                                q->fieldByName(QStringLiteral("DECIMAL_NUMBER")).asInteger());
    }
    const auto quantityDecimals = [&](const QString& unit) {
        if (unit.isEmpty()) return 2;  // as the shop reads a quantity without a unit
        return unitDecimals.value(unit, NewUnitDecimals(unit));
    };

    // Every row is checked before anything is written.
    std::vector<Row> rows;
    QHash<QPair<QString, QString>, size_t> byKey;  // code and name -> row: a later line replaces an earlier one
    QHash<QString, std::pair<int, QString>> codeLines;  // code -> the first line with it and its name
    int repeated = 0;
    for (int r = 1; r < records.size(); ++r) {
        const CsvRecord& rec = records[r];
        const auto bad = [&](const QString& why) { result.errors << QStringLiteral("line %1: %2").arg(rec.line).arg(why); };
        if (rec.fields.size() > header.size()) {
            bad(QStringLiteral("列数多于列名 (%1 > %2)").arg(rec.fields.size()).arg(header.size()));
            continue;
        }
        Row row;
        row.line = rec.line;
        const auto field = [&](int i) { return i >= 0 && i < rec.fields.size() ? rec.fields[i].trimmed() : QString(); };
        row.unit = field(unitAt);
        bool ok = true;
        for (int i = 0; i < header.size(); ++i) {
            const QString v = field(i);
            const ColumnInfo* col = columns[i];
            const QString caption = col ? QString::fromUtf8(col->caption) : CategoryColumn;
            QString problem = controlCharacterProblem(caption, v);
            QVariant value;
            if (problem.isEmpty() && col && col->kind == Kind::Text && GbkLength(v) > col->width)
                problem = QStringLiteral("%1太长 (最多 %2 字节): \"%3\"").arg(caption).arg(col->width).arg(v);
            if (problem.isEmpty() && col && col->kind != Kind::Text && !v.isEmpty()) {
                const int decimals = col->kind == Kind::Price  ? priceDecimals
                                     : col->kind == Kind::Cost ? costDecimals
                                                               : quantityDecimals(row.unit);
                double d = 0;
                problem = parseNumber(caption, v, decimals, &d);
                value = d;
            }
            if (!problem.isEmpty()) {
                bad(problem);
                ok = false;
            }
            if (col && col->kind == Kind::Text) value = v;
            row.values << value;
        }
        if (!ok) continue;
        row.category = field(categoryAt);
        row.code = field(codeAt);
        row.name = field(nameAt);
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
        if (minAt >= 0 && maxAt >= 0 && !row.values[minAt].isNull() && !row.values[maxAt].isNull() &&
            row.values[minAt].toDouble() > row.values[maxAt].toDouble()) {
            bad(QStringLiteral("库存下限大于库存上限: %1 > %2").arg(field(minAt), field(maxAt)));
            continue;
        }
        if (!row.code.isEmpty()) {
            const auto key = qMakePair(row.code, row.name);
            // A code names one goods: a second goods with it would make the till pick either.
            if (const auto first = codeLines.constFind(row.code); first != codeLines.cend() && first->second != row.name) {
                bad(QStringLiteral("商品编码 %1 在第%2行已用于商品 \"%3\", 不能再用于商品 \"%4\"")
                        .arg(row.code)
                        .arg(first->first)
                        .arg(first->second, row.name));
                continue;
            }
            codeLines.insert(row.code, {rec.line, row.name});
            if (byKey.contains(key)) {
                const int first = rows[byKey.value(key)].line;
                rows[byKey.value(key)] = row;
                rows[byKey.value(key)].line = first;
                ++repeated;
                continue;
            }
            byKey.insert(key, rows.size());
        }
        rows.push_back(row);
    }
    if (!result.errors.isEmpty()) return result;

    // One short transaction: the other processes (a till paying) wait for it at most
    // this long, and it waits for them at most busyWaitMs.
    ScopedBusyWaitLimit limit(busyWaitMs);
    int line = 0;
    try {
        Database* db = Database::find(Db);
        if (!db) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open"));
        BulkWrite bulk(*db);
        Transaction tx(*db);
        // The write lock first: a read before it would rest on a state that another
        // process's commit can overtake.
        db->execute(QStringLiteral("DELETE FROM KV_ENDPRODUCT_UNIT_TABLE WHERE 1 = 0"));
        const auto fail = [&](int at, const QString& why) {
            result.errors << QStringLiteral("line %1: %2").arg(at).arg(why);
            result.added = result.updated = 0;
            return result;  // the transaction rolls back
        };
        QHash<QString, QString> categoryIds;
        QSet<QString> units;
        for (const Row& row : rows) {
            if (!row.unit.isEmpty() && !units.contains(row.unit)) {
                if (!EnsureUnit(row.unit)) return fail(row.line, QStringLiteral("数据保存过程发生错误"));
                units.insert(row.unit);
            }
            if (!categoryIds.contains(row.category)) {
                QString reason;
                const QString typeId = EnsureCategoryPath(row.category, &reason);
                if (typeId.isEmpty()) return fail(row.line, reason);
                categoryIds.insert(row.category, typeId);
            }
        }

        QHash<QPair<QString, QString>, QString> existing;  // code and name -> record id
        QHash<QString, QString> codeOwners;                // a code of the file -> a goods that has it
        if (!byKey.isEmpty()) {
            Statement q = db->prepare(
                QStringLiteral("SELECT ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_RECORD_ID FROM BOM_ENDPRODUCT_TABLE"));
            while (q.next()) {
                const auto key = qMakePair(q.value(0).toString(), q.value(1).toString());
                if (byKey.contains(key)) existing.insert(key, q.value(2).toString());
                if (codeLines.contains(key.first)) codeOwners.insert(key.first, key.second);
            }
        }
        // The goods window asks before a second goods takes a code; the import cannot ask.
        QStringList taken;
        for (const Row& row : rows)
            if (!row.code.isEmpty() && !existing.contains(qMakePair(row.code, row.name)) && codeOwners.contains(row.code))
                taken << QStringLiteral("line %1: 商品编码 %2 已是商品 \"%3\" 的编码, 不能再用于商品 \"%4\" "
                                        "(两个商品确实要用同一个编码时, 请在商品资料窗口中录入)")
                             .arg(row.line)
                             .arg(row.code, codeOwners.value(row.code), row.name);
        if (!taken.isEmpty()) {
            result.errors = taken;
            result.added = result.updated = 0;
            return result;  // the transaction rolls back
        }

        const bool autoCode = IsAutoNumbered(QString::fromUtf8(kAutoGoodsCode));
        QString nextCode;
        QStringList insertColumns{QStringLiteral("ENDPRODUCT_TYPE_ID"), QStringLiteral("ENDPRODUCT_RECORD_ID"),
                                  QStringLiteral("CREATE_NAME"), QStringLiteral("CREATE_DATE")};
        QStringList sets{QStringLiteral("ENDPRODUCT_TYPE_ID = :ENDPRODUCT_TYPE_ID"), QStringLiteral("EDIT_NAME = :USER_NAME"),
                         QStringLiteral("EDIT_DATE = :TODAY")};
        if (codeAt < 0) insertColumns << QStringLiteral("ENDPRODUCT_ID");
        for (const ColumnInfo* c : columns) {
            if (!c) continue;
            const QString name = QLatin1String(c->name);
            insertColumns << name;
            if (name != QLatin1String("ENDPRODUCT_ID") && name != QLatin1String("ENDPRODUCT_NAME"))
                sets << name + QStringLiteral(" = :") + name;
        }
        // New rows go in by many rows a statement: far less work per row for the engine
        // (and for the name index) while the write lock is held.
        constexpr int kRowsPerInsert = 500;
        const auto insertText = [&](int rowCount) {
            QStringList marks(insertColumns.size(), QStringLiteral("?"));
            const QString one = QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
            return QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (") + insertColumns.join(QLatin1Char(',')) +
                   QStringLiteral(") VALUES ") + QStringList(rowCount, one).join(QLatin1Char(','));
        };
        Statement update = db->prepare(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ") + sets.join(QStringLiteral(", ")) +
                                       QStringLiteral(" WHERE ENDPRODUCT_RECORD_ID = :RECORD_ID"));
        RecordIds recordIds;
        const QDate date = WorkingDate();
        const QString user = importer();
        std::vector<const Row*> added;
        for (const Row& row : rows) {
            line = row.line;
            const QString id = row.code.isEmpty() ? QString() : existing.value(qMakePair(row.code, row.name));
            if (id.isEmpty()) {
                added.push_back(&row);
                continue;
            }
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i]) update.bind(QLatin1String(columns[i]->name), row.values[i]);
            update.bind(QStringLiteral("ENDPRODUCT_TYPE_ID"), categoryIds.value(row.category));
            update.bind(QStringLiteral("USER_NAME"), user);
            update.bind(QStringLiteral("TODAY"), date);
            update.bind(QStringLiteral("RECORD_ID"), id);
            update.execute();
            ++result.updated;
        }
        // Goods without a code take the window's automatic codes when they are switched on.
        QStringList codes;
        for (const Row* row : added) {
            QString code = row->code;
            if (code.isEmpty() && autoCode) {
                if (nextCode.isEmpty()) {
                    SerialRequest req{QStringLiteral("Y"), QStringLiteral("ENDPRODUCT_ID"), QStringLiteral("BOM_ENDPRODUCT_TABLE"), {}, 12, {},
                                      today().left(4) + today().mid(5, 2), {}};
                    nextCode = NextSerialNumber(req, Db).value_or(QString());
                }
                code = nextCode;
                // The year and a serial of eight digits: the next one is one more.
                if (!nextCode.isEmpty())
                    nextCode = nextCode.left(4) + QString::number(nextCode.mid(4).toLongLong() + 1).rightJustified(8, QLatin1Char('0'));
            }
            codes << code;
        }
        const auto bindRow = [&](Statement& st, int& p, size_t k) {
            const Row& row = *added[k];
            st.bind(p++, categoryIds.value(row.category));
            st.bind(p++, recordIds.next());
            st.bind(p++, user);
            st.bind(p++, date);
            if (codeAt < 0) st.bind(p++, codes[qsizetype(k)]);
            for (int i = 0; i < columns.size(); ++i)
                if (columns[i]) st.bind(p++, i == codeAt ? QVariant(codes[qsizetype(k)]) : row.values[i]);
        };
        std::optional<Statement> batch;
        int batchRows = 0;
        for (size_t from = 0; from < added.size(); from += kRowsPerInsert) {
            const int n = int(std::min<size_t>(kRowsPerInsert, added.size() - from));
            if (n != batchRows) {
                batch.reset();
                batch.emplace(db->prepare(insertText(n), false));
                batchRows = n;
            }
            int p = 1;
            for (int k = 0; k < n; ++k) bindRow(*batch, p, from + size_t(k));
            line = added[from]->line;
            try {
                // Its own savepoint: a server's transaction stays usable after a failed batch.
                Transaction step(*db);
                batch->execute();
                step.commit();
            } catch (const EngineError& e) {
                if (IsBusyError(e)) throw;
                // The line to blame: the rows once more one by one, undone afterwards.
                Transaction probe(*db);
                Statement one = db->prepare(insertText(1), false);
                for (int k = 0; k < n; ++k) {
                    int q = 1;
                    bindRow(one, q, from + size_t(k));
                    try {
                        Transaction row(*db);
                        one.execute();
                        row.commit();
                    } catch (const EngineError&) {
                        line = added[from + size_t(k)]->line;
                        break;
                    }
                }
                throw;
            }
            result.added += n;
        }
        tx.commit();
    } catch (const EngineError& e) {
        result.added = result.updated = 0;
        if (IsBusyError(e))
            result.errors << QStringLiteral("数据库正被其它程序使用, 等待 %1 秒后仍不能写入; 没有导入任何商品资料, 请稍后再试")
                                 .arg(busyWaitMs / 1000);
        else if (line > 0)
            result.errors << QStringLiteral("line %1: 数据保存过程发生错误").arg(line);
        else
            result.errors << QStringLiteral("数据保存过程发生错误");
    }
    result.updated += repeated;
    if (!result.errors.isEmpty()) result.updated = 0;
    return result;
}

}  // namespace kv
