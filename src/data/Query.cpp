/*
 * TQuery runs a SQL statement against a named Database and presents its rows as a TDataSet,
 * reading all rows at open or, when rows are shown in orderKey order, one page plus unread
 * placeholder records for the rest. fetchRows fills unread records on demand: by position while
 * the list is unchanged, and by key once it has changed (beforeRowsChange has readKeys record
 * every row's key first). letGo turns old pages back into unread records to bound memory. locate
 * and fieldSums answer across unread rows by querying the engine rather than reading every row. A
 * master data set supplies parameter values and reopens the query when it scrolls.
 */
#include "data/Query.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Errors.h"
#include "data/ReadAside.h"
#include "data/SqlText.h"

#include <QRegularExpression>
#include <QSet>

namespace kv {

namespace {

// Where the statement's own ORDER BY begins (outside brackets and quotes); -1 without one.
qsizetype OrderByAt(const QString& sql) {
    // found keeps the last top-level match, and a text inside brackets or quotes never counts, so
    // a subquery's ORDER BY is ignored.
    qsizetype found = -1;
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (!quote.isNull()) {
            // A doubled quote closes and reopens the quote, so escaped quotes inside a literal are
            // passed over correctly.
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') quote = c;
        else if (c == u'(') ++depth;
        else if (c == u')') --depth;
        else if (depth == 0 && (c == u'O' || c == u'o') && (i == 0 || !sql[i - 1].isLetterOrNumber()) &&
                 sql.mid(i, 5).compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0) {
            qsizetype j = i + 5;
            // ORDER must be followed by whitespace, so a word such as ORDERS is skipped. Example:
            // in "SELECT a FROM t ORDER  BY a" found is the index of ORDER.
            if (j < sql.size() && !sql[j].isSpace()) continue;
            while (j < sql.size() && sql[j].isSpace()) ++j;
            if (sql.mid(j, 2).compare(QLatin1String("BY"), Qt::CaseInsensitive) == 0) found = i;
        }
    }
    return found;
}

}  // namespace

TQuery::TQuery(QString db) { databaseName = std::move(db); }

TQuery::~TQuery() {
    // Unregisters so the master never calls back into a destroyed query.
    if (master_) master_->removeObserver(this);
}

void TQuery::setSql(const QString& text) {
    // Closes first so open rows never belong to a different statement text.
    if (active()) close();
    sql_ = text;
}

// Parameters are parsed only with paramCheck; without it none are named, so a master fills none.
QStringList TQuery::paramNames() const { return paramCheck ? TranslateSql(sql_, true).parameters : QStringList(); }

Database& TQuery::database() const {
    Database* db = Database::find(databaseName);
    // Every statement of the query goes through here, so a closed or unknown database fails each
    // one with OpenFailed.
    if (!db) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open: ") + databaseName);
    return *db;
}

// Decides the type of an expression column from a sample value; any type other than LongLong,
// Double and QByteArray, Int included, gives Text.
static ColumnType typeOfValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::LongLong: return ColumnType::Integer;
    case QMetaType::Double: return ColumnType::Float;
    case QMetaType::QByteArray: return ColumnType::Blob;
    default: return ColumnType::Text;
    }
}

Statement TQuery::prepared(const QString& sql) {
    Statement st = database().prepare(sql, paramCheck);
    // Each parameter the statement names is bound from params_, an unset one as an empty QVariant;
    // reads_ counts the statements run since open.
    for (const QString& p : st.parameters()) st.bind(p, params_.value(p));
    ++reads_;
    return st;
}

QVector<QVariant> TQuery::readRow(const Statement& st, int columns) const {
    QVector<QVariant> row(columns);
    for (int i = 0; i < columns; ++i) row[i] = st.value(i);
    return row;
}

// Unordered, the statement up to its own ORDER BY, for wrapping as a subquery to count, sum or
// key; ordered, orderKey is added as a new ORDER BY or after the existing keys, which still sort
// first. Example: "SELECT * FROM s ORDER BY d" with orderKey {id} gives "SELECT * FROM s ORDER BY
// d,id".
QString TQuery::rowsSql(bool ordered) const {
    const qsizetype at = OrderByAt(sql_);
    const QString body = at < 0 ? sql_ : sql_.left(at);
    if (!ordered) return body;
    const QString keys = orderKey.join(QLatin1Char(','));
    return at < 0 ? body + QStringLiteral(" ORDER BY ") + keys : sql_ + QLatin1Char(',') + keys;
}

void TQuery::open() {
    if (active()) close();
    doBeforeOpen();
    // Opened again for appending only, it has the columns it had: nothing is asked of the
    // database, so a till clears its screen for the next customer even while the server
    // is away.
    if (appendOnly && !appendColumns_.isEmpty() && appendSql_ == sql_) {
        rows_.clear();
        deleted_.clear();
        setFields(appendColumns_);
        TDataSet::open();
        return;
    }
    // Parameters named like a master field take its current value; a closed or empty master gives
    // empty values.
    if (master_) {
        for (const QString& p : paramNames())
            if (TField* f = master_->findField(p)) params_.insert(p, master_->active() && !master_->isEmpty() ? f->value() : QVariant());
    }
    reads_ = 0;
    changed_ = keyed_ = false;
    keys_.clear();
    keyFields_.clear();
    held_.clear();
    sources_ = nextSource_ = 0;
    // Paging state starts over: no keys, no held ranges, and a run of one page.
    run_ = kPageRows;
    // Paging by LIMIT and OFFSET needs a stable order, so it runs only with an order key and not
    // for append-only lists.
    const bool asShown = rowsAsShown && !appendOnly && !orderKey.isEmpty();
    RowsRead read;
    if (readAside && !asShown && !appendOnly) {
        read = ReadAside(database(), sql_, paramCheck, params_);
        ++reads_;
    } else {
        // Paged, only the first page is read; append-only, only the columns, with no rows.
        Statement st = prepared(asShown ? rowsSql(true) + QStringLiteral(" LIMIT %1 OFFSET 0").arg(kPageRows) : sql_);
        for (int i = 0; i < st.columnCount(); ++i) {
            read.names << st.columnName(i);
            read.columns << st.columnDef(i);
        }
        while (!appendOnly && st.next()) read.rows.append(readRow(st, st.columnCount()));
    }
    const int columns = int(read.names.size());
    QList<FieldDef> defs;
    QList<bool> typed;
    for (int i = 0; i < columns; ++i) {
        const ColumnDef* def = read.columns[i];
        // A column without a ColumnDef is an expression: Text and width 0 until its values decide
        // the type below.
        defs.append({read.names[i], def ? def->type : ColumnType::Text, def ? def->width : 0,
                      def && def->label ? QString::fromUtf8(def->label) : QString()});
        typed << (def != nullptr);
    }
    rows_.clear();
    deleted_.clear();
    unreadRows_ = 0;
    QList<QVector<QVariant>>& values = read.rows;
    // Expressions take the type of their first non-null value.
    for (int i = 0; i < columns; ++i) {
        if (typed[i]) continue;
        for (const auto& row : values)
            if (!row[i].isNull()) {
                defs[i].type = typeOfValue(row[i]);
                break;
            }
    }
    setFields(defs);
    if (appendOnly) {
        appendColumns_ = defs;
        appendSql_ = sql_;
    }
    const int width = fieldCount();
    sources_ = int(values.size());
    // A full first page may mean more rows; COUNT over the unordered statement gives the total,
    // never less than the rows already read. Example: a full page and a count of 1000 give 1000
    // records, the rest as unread placeholders.
    if (asShown && values.size() == kPageRows) {
        Statement count = prepared(QStringLiteral("SELECT COUNT(*) FROM (") + rowsSql(false) + QStringLiteral(") PAGED_ROWS"));
        sources_ = count.next() ? std::max(int(values.size()), count.value(0).toInt()) : int(values.size());
    }
    rows_.reserve(sources_);
    for (auto& v : values) {
        v.resize(width);
        rows_.append(DataRecord{v, v, UpdateStatus::Unmodified, int(rows_.size())});
    }
    // Placeholders have their own position as source and are marked unread, to be filled by
    // fetchRows.
    for (int i = int(values.size()); i < sources_; ++i) rows_.append(DataRecord{{}, {}, UpdateStatus::Unmodified, i, true});
    unreadRows_ = sources_ - int(values.size());
    if (asShown) {
        // The first page is recorded as read near row 0, for letGo.
        held_ = {{0, int(values.size()), 0}};
        nextSource_ = int(values.size());
    }
    TDataSet::open();
}

void TQuery::fetchRows(int row) {
    // Once keyed, positions no longer match the statement's rows, so rows are read by key instead.
    if (keyed_) return fetchByKeys(row);
    const int source = rows_[row].source;
    // A source of -1 (a changed row) or beyond the count has nothing to read.
    if (source < 0 || source >= sources_) return;
    // A walk down the list reads longer runs; a jump reads one page.
    const int first = source / kPageRows * kPageRows;
    // If kPageRows were 100, row 250 gives first 200; when the previous read ended at 200 the run
    // doubles up to 20 pages, otherwise it is one page.
    run_ = first == nextSource_ ? std::min(run_ * 2, 20 * kPageRows) : kPageRows;
    const int count = std::min(run_, sources_ - first);
    Statement st = prepared(rowsSql(true) + QStringLiteral(" LIMIT %1 OFFSET %2").arg(count).arg(first));
    const int columns = st.columnCount();
    QList<QVector<QVariant>> got;
    while (st.next()) {
        QVector<QVariant> v = readRow(st, columns);
        v.resize(fieldCount());
        got.append(std::move(v));
    }
    nextSource_ = first + count;
    // Unchanged since the open: the row of a source is the source.
    for (int i = first; i < first + got.size() && i < rows_.size(); ++i) {
        DataRecord& r = rows_[i];
        if (!r.unread) continue;
        r.values = r.original = got[r.source - first];
        r.unread = false;
        --unreadRows_;
        calculate(i);
    }
    // The range read and the row that asked for it, so letGo can find those rows again.
    held_.append({first, first + int(got.size()), row});
    letGo();
}

void TQuery::beforeRowsChange() {
    changed_ = true;
    // Must run before rows move: once an insert or delete shifts positions, OFFSET no longer maps
    // to rows, so every key is read while positions still match.
    if (!keyed_ && unreadRows_ > 0 && !orderKey.isEmpty()) readKeys();
    // The row changed stays held: read again by its key it might be among the statement's
    // rows no more (an edit that takes it out of the list's condition).
    if (recNo_ >= 0 && recNo_ < rows_.size()) heldRow(recNo_).source = -1;
}

// Every row's key, in the list's order, while the statement still has the list's rows.
void TQuery::readKeys() {
    keyFields_.clear();
    std::vector<char> need(size_t(fieldCount()), 0);
    for (const QString& k : orderKey) {
        TField* f = findField(k);
        // An order key that is not a field leaves keyed_ false, and fetching stays by position.
        if (!f) return;
        keyFields_ << f->index();
        need[size_t(f->index())] = 1;
    }
    QList<int> column;
    // Only the key columns, in list order, one key per source.
    Statement st = prepared(narrowed(rowsSql(true), need, column));
    keys_.assign(size_t(sources_), QVector<QVariant>());
    for (int s = 0; s < sources_ && st.next(); ++s) {
        QVector<QVariant> key(keyFields_.size());
        for (int c = 0; c < column.size(); ++c)
            if (const qsizetype k = keyFields_.indexOf(column[c]); k >= 0) key[k] = st.value(c);
        keys_[size_t(s)] = std::move(key);
    }
    keyed_ = true;
}

QString TQuery::keyText(const QVector<QVariant>& fieldValues) const {
    QStringList parts;
    for (int f : keyFields_) parts << ValueText(fieldValues.value(f));
    // Key values joined with U+001F, so rows can be matched by one string in hashes.
    return parts.join(QChar(0x1f));
}

// column maps each statement column to its field index, -1 for none.
QString TQuery::keyText(const Statement& st, const QList<int>& column) const {
    QVector<QVariant> values(fieldCount());
    for (int c = 0; c < column.size(); ++c)
        if (column[c] >= 0) values[column[c]] = st.value(c);
    return keyText(values);
}

// Rows read by their keys: the row asked for and the unread rows after it (at most two
// pages: each key is a term of the statement's condition).
void TQuery::fetchByKeys(int row) {
    // The run doubles up to two pages only when reading continues where the last read stopped.
    run_ = row == nextSource_ ? std::min(run_ * 2, 2 * kPageRows) : kPageRows;
    QList<int> wanted;
    for (int i = row; i < rows_.size() && wanted.size() < run_; ++i)
        if (rows_[i].unread && rows_[i].source >= 0 && size_t(rows_[i].source) < keys_.size()) wanted << i;
    nextSource_ = wanted.isEmpty() ? row : wanted.last() + 1;
    if (wanted.isEmpty()) return;
    QStringList terms;
    QHash<QString, int> rowOf;
    for (int i : wanted) {
        const QVector<QVariant>& key = keys_[size_t(rows_[i].source)];
        QStringList parts;
        QVector<QVariant> values(fieldCount());
        for (int k = 0; k < keyFields_.size(); ++k) {
            const TField* f = field(keyFields_[k]);
            values[keyFields_[k]] = key[k];
            // One condition per key field: IS NULL for a null value, numbers unquoted, other
            // values quoted. Example: name 'x' and a null id give (name = 'x' AND id IS NULL).
            parts << (key[k].isNull() ? f->fieldName() + QStringLiteral(" IS NULL")
                                      : f->fieldName() + QStringLiteral(" = ") +
                                            (f->isNumeric() ? ValueText(key[k], f->dataType()) : Quoted(ValueText(key[k], f->dataType()))));
        }
        terms << QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        // The OR condition returns rows in any order, so each returned row is matched back to its
        // list row by key text.
        rowOf.insert(keyText(values), i);
    }
    Statement st = prepared(QStringLiteral("SELECT * FROM (") + rowsSql(false) + QStringLiteral(") KEYED_ROWS WHERE ") +
                            terms.join(QStringLiteral(" OR ")));
    const int columns = st.columnCount();
    int least = sources_, most = 0;
    while (st.next()) {
        QVector<QVariant> v = readRow(st, columns);
        v.resize(fieldCount());
        const auto it = rowOf.find(keyText(v));
        if (it == rowOf.end()) continue;  // not asked for (or twice)
        const int i = *it;
        // Erased so a duplicate key fills only the first row that asked for it.
        rowOf.erase(it);
        DataRecord& r = rows_[i];
        if (!r.unread) continue;
        r.values = r.original = std::move(v);
        r.unread = false;
        --unreadRows_;
        calculate(i);
        least = std::min(least, r.source);
        most = std::max(most, r.source + 1);
    }
    // The span of sources filled is recorded as one held range.
    if (most > least) held_.append({least, most, wanted.first()});
    letGo();
}

// Memory stays bounded however far the list is scrolled: the rows read longest ago go
// back to being unread (never the current row or one with changes).
void TQuery::letGo() {
    // Drops the oldest ranges until no more than kRowsHeld rows are held, always keeping the
    // newest; rows are searched near where each range was read, widened by the range size,
    // reshaped_ and a page.
    int heldRows = 0;
    for (const Held& h : held_) heldRows += h.end - h.first;
    while (heldRows > kRowsHeld && held_.size() > 1) {
        const Held h = held_.takeFirst();
        heldRows -= h.end - h.first;
        const int reach = (h.end - h.first) + reshaped_ + kPageRows;
        const int lo = std::max(0, h.near - reach), hi = std::min(int(rows_.size()), h.near + reach + 1);
        for (int i = lo; i < hi; ++i) {
            DataRecord& r = rows_[i];
            // Skipped: rows already unread, rows from other ranges, rows with changes and the
            // current row.
            if (r.unread || r.source < h.first || r.source >= h.end || r.status != UpdateStatus::Unmodified || i == recNo_) continue;
            // Only a row whose key is known can be read again once the list has changed.
            if (changed_ && !keyed_) continue;
            r.values = r.original = QVector<QVariant>();
            r.unread = true;
            ++unreadRows_;
        }
    }
}

// Key text to row for every row: read rows by their values, unread rows by their stored keys, so
// engine rows can be matched to list rows.
QHash<QString, int> TQuery::rowOfKey() const {
    QHash<QString, int> at;
    at.reserve(rows_.size());
    for (int i = 0; i < rows_.size(); ++i) {
        const DataRecord& r = rows_[i];
        if (!r.unread) {
            at.insert(keyText(r.values), i);
        } else if (r.source >= 0 && size_t(r.source) < keys_.size()) {
            QVector<QVariant> values(fieldCount());
            for (int k = 0; k < keyFields_.size(); ++k) values[keyFields_[k]] = keys_[size_t(r.source)][k];
            at.insert(keyText(values), i);
        }
    }
    return at;
}

// For SELECT *, rewrites the column list to the needed stored fields, column[c] being the field of
// statement column c; other statements keep their text, assumed to return the stored fields in
// order, -1 marking unneeded ones. With nothing needed it selects the first field marked -1, so
// rows still come back.
QString TQuery::narrowed(const QString& sql, std::vector<char> need, QList<int>& column) const {
    column.clear();
    static const QRegularExpression star(QStringLiteral("^\\s*SELECT\\s+\\*\\s+FROM\\s"), QRegularExpression::CaseInsensitiveOption);
    const auto m = star.match(sql);
    if (!m.hasMatch()) {
        for (int i = 0; i < fieldCount(); ++i)
            if (!field(i)->calculated) column << (need[size_t(i)] ? i : -1);
        return sql;
    }
    QStringList names;
    for (int i = 0; i < fieldCount(); ++i)
        if (need[size_t(i)] && !field(i)->calculated) {
            names << field(i)->fieldName();
            column << i;
        }
    if (names.isEmpty()) {
        names << field(0)->fieldName();
        column << -1;
    }
    return QStringLiteral("SELECT ") + names.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + sql.mid(m.capturedLength());
}

bool TQuery::locate(const QStringList& names, const QVariantList& values) {
    QList<int> columns;
    bool calculated = false;
    for (const QString& n : names) {
        columns << fieldByName(n).index();
        calculated = calculated || fieldByName(n).calculated;
    }
    // With every row read, or a calculated field the engine cannot compare, the in-memory search
    // is used.
    if (unreadRows_ == 0 || calculated) return TDataSet::locate(names, values);
    std::vector<char> need(size_t(fieldCount()), 0);
    for (int c : columns) need[size_t(c)] = 1;
    for (int k : keyFields_) need[size_t(k)] = 1;
    QList<int> column;
    Statement st = prepared(narrowed(rowsSql(true), need, column));
    const auto matches = [&](const auto& valueOf) {
        for (int i = 0; i < columns.size(); ++i)
            if (ValueText(valueOf(columns[i])) != ValueText(values.value(i))) return false;
        return true;
    };
    const auto stored = [&](int f) {
        const qsizetype c = column.indexOf(f);
        return c >= 0 ? st.value(int(c)) : QVariant();
    };
    // The first matching row of the list: a held row as it is held, the others as stored,
    // found by their place (unchanged list) or by their key.
    const QHash<QString, int> rowOf = keyed_ ? rowOfKey() : QHash<QString, int>();
    int found = -1;
    for (int s = 0; st.next(); ++s) {
        // Unkeyed, statement row s is list row s; keyed, the row comes from its key. Only unread
        // rows before any match found are checked, as stored.
        const int r = keyed_ ? rowOf.value(keyText(st, column), -1) : (s < rows_.size() ? s : -1);
        if (r < 0 || !rows_[r].unread || (found >= 0 && r > found)) continue;
        if (matches(stored)) found = r;
        // Unkeyed rows come in list order, so the first match is the earliest.
        if (!keyed_ && found >= 0) break;
    }
    // Then read rows are compared as held, below any match found, so the lowest matching row wins.
    for (int r = 0; r < rows_.size() && (found < 0 || r < found); ++r)
        if (!rows_[r].unread && matches([&](int c) { return rows_[r].values.value(c); })) found = r;
    if (found < 0) return false;
    setRecNo(found);
    return true;
}

std::vector<double> TQuery::fieldSums(const std::vector<int>& fields) {
    if (unreadRows_ == 0) return TDataSet::fieldSums(fields);
    std::vector<double> sums(fields.size(), 0);
    // A list unchanged since the open holds the statement's rows: every row is summed as
    // stored, the stored fields by the engine itself. Once changed, the rows held count as
    // held, the others as stored (found by key).
    const bool asStored = !changed_;
    bool calculated = false;
    QStringList engineSums;
    std::vector<size_t> engineSummed;
    std::vector<char> onEngine(fields.size(), 0);
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i] < 0) continue;
        const TField* f = field(fields[i]);
        const QString expression = f->calculated ? calcSums.value(f->fieldName()) : f->fieldName();
        // A changed list, and a calculated field without a calcSums expression, are summed row by
        // row below.
        if (!asStored || expression.isEmpty()) {
            calculated = calculated || f->calculated;
            continue;
        }
        engineSums << QStringLiteral("SUM(%1)").arg(expression);
        engineSummed.push_back(i);
        onEngine[i] = 1;
    }
    if (!engineSums.isEmpty()) {
        Statement st = prepared(QStringLiteral("SELECT ") + engineSums.join(QLatin1Char(',')) + QStringLiteral(" FROM (") + rowsSql(false) +
                                QStringLiteral(") SUMMED_ROWS"));
        if (st.next())
            for (size_t k = 0; k < engineSummed.size(); ++k) sums[engineSummed[k]] = st.value(int(k)).toDouble();
        // Without calculated fields every sum was made by the engine.
        if (!calculated) return sums;
    }
    // What the statement must hand over row by row: the calculated fields' sources, and
    // (for a changed list) the stored summed fields and the key.
    std::vector<char> need(size_t(fieldCount()), 0);
    for (int f : fields)
        if (f >= 0 && !field(f)->calculated && !asStored) need[size_t(f)] = 1;
    // calcSources names the fields the calculations read; an empty list means all stored fields.
    if (calculated)
        for (int i = 0; i < fieldCount(); ++i)
            if (!field(i)->calculated && (calcSources.isEmpty() || calcSources.contains(field(i)->fieldName(), Qt::CaseInsensitive)))
                need[size_t(i)] = 1;
    // Keys of read rows are excluded from the stored rows so each is counted once, with its
    // current values added below.
    QSet<QString> held;
    if (!asStored) {
        for (int k : keyFields_) need[size_t(k)] = 1;
        for (const DataRecord& r : std::as_const(rows_))
            if (!r.unread) held.insert(keyText(r.values));
    }
    QList<int> column;
    Statement st = prepared(narrowed(rowsSql(false), need, column));
    DataRecord scratch;
    scratch.values.resize(fieldCount());
    while (st.next()) {
        scratch.values.fill(QVariant());
        for (int c = 0; c < column.size(); ++c)
            if (column[c] >= 0) scratch.values[column[c]] = st.value(c);
        // Skipped stored rows are those held, which may differ from their stored values.
        if (!asStored && held.contains(keyText(scratch.values))) continue;
        if (calculated) calculateRecord(scratch);
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] >= 0 && !onEngine[i]) sums[i] += scratch.values[fields[i]].toDouble();
    }
    if (!asStored)
        for (int r = 0; r < rows_.size(); ++r) {
            if (rows_[r].unread) continue;
            for (size_t i = 0; i < fields.size(); ++i)
                if (fields[i] >= 0) sums[i] += valueAt(r, fields[i]).toDouble();
        }
    return sums;
}

int TQuery::execSql() {
    Statement st = database().prepare(sql_, paramCheck);
    for (const QString& p : st.parameters()) st.bind(p, params_.value(p));
    // Runs the text as it stands, without paging or ordering, and returns what Statement::execute
    // reports.
    return st.execute();
}

void TQuery::setMaster(TDataSet* master) {
    // Moves the observer registration so only the current master notifies this query.
    if (master_) master_->removeObserver(this);
    master_ = master;
    if (master_) master_->addObserver(this);
}

void TQuery::followMaster() {
    // Reopening is skipped while closed or editing, so unsaved edits are not lost.
    if (!active() || editing()) return;
    open();
}

void TQuery::scrolled(TDataSet&) { followMaster(); }

void TQuery::dataSetChanged(TDataSet& m) {
    // A closed master closes its detail, whose parameters no longer have values.
    if (!m.active() && active()) close();
}

}  // namespace kv
