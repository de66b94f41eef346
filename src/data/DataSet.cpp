/*
 * Keeps a query's rows in memory as DataRecords behind a cursor, with TField objects giving typed
 * access to the current row. Edits go into a buffer_ copy and return to rows_ on post. Inserted
 * and Modified rows and the rows moved to deleted_ wait for applyUpdates, which writes them in one
 * transaction. Without cachedUpdates this happens after each post or delete. heldRow fetches rows
 * marked unread when they are first touched. OnCalcFields fills calculated fields. Observers hear
 * of each change, or get it replayed by enableControls while controls are disabled.
 */
#include "data/DataSet.h"

#include "data/Database.h"
#include "data/Errors.h"

#include <QDate>
#include <QLocale>
#include <QScopeGuard>

namespace kv {

namespace {
constexpr int kScratchRow = -2;  // calcRow_ while a record outside the rows is calculated
}  // namespace

// Zero returns early, which also prints -0 as "0". Example: 0.1 + 0.2 is 0.30000000000000004; at
// fifteen digits it reads 0.3, whose shortest fixed text is "0.3".
QString NumberText(double v) {
    if (v == 0) return QStringLiteral("0");
    // Fifteen significant digits, as a float's text always was: the binary noise of a
    // sum or difference ("2.7199999999999998") is not shown as part of the value.
    const double shown = QString::number(v, 'g', 15).toDouble();
    // Plain decimals only: grids, SQL text and reports never show an exponent.
    return QString::number(shown, 'f', QLocale::FloatingPointShortest);
}

// Null reads as empty text. An integer in a Float or Bcd column goes through NumberText like a
// double, and a bool becomes the same text that asBoolean reads back as true.
QString ValueText(const QVariant& v, ColumnType type) {
    if (!v.isValid() || v.isNull()) return {};
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return NumberText(v.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
        if (type == ColumnType::Float || type == ColumnType::Bcd) return NumberText(v.toDouble());
        return QString::number(v.toLongLong());
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate);
    default: return v.toString();
    }
}

// Normalises a value before it is stored. Text is trimmed and blank text becomes null. Integers
// and booleans become qlonglong, and floats become double with separators removed, so "1,234.5"
// gives 1234.5. Dates become ISO text, not QDate. Unparseable text throws ConvertError before
// anything is stored.
QVariant ConvertForField(const QVariant& v, ColumnType type) {
    if (!v.isValid() || v.isNull()) return {};
    const bool text = v.typeId() == QMetaType::QString;
    const QString s = text ? v.toString().trimmed() : QString();
    switch (type) {
    case ColumnType::Integer:
    case ColumnType::Boolean: {
        if (!text) return QVariant(v.toLongLong());
        if (s.isEmpty()) return {};
        bool ok = false;
        const qlonglong n = s.toLongLong(&ok);
        if (!ok) throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
        return QVariant(n);
    }
    case ColumnType::Float:
    case ColumnType::Bcd: {
        if (!text) return QVariant(v.toDouble());
        if (s.isEmpty()) return {};
        bool ok = false;
        const double d = QString(s).remove(QLatin1Char(',')).toDouble(&ok);
        if (!ok) throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(s));
        return QVariant(d);
    }
    case ColumnType::Date: {
        if (v.typeId() == QMetaType::QDate) return QVariant(v.toDate().toString(Qt::ISODate));
        if (s.isEmpty()) return {};
        // A date-time text is read by its first ten characters; failing that, a slashed
        // year/month/day form is tried.
        QDate d = QDate::fromString(s.left(10), Qt::ISODate);
        if (!d.isValid()) d = QDate::fromString(s, QStringLiteral("yyyy/M/d"));
        if (!d.isValid()) throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
        return QVariant(d.toString(Qt::ISODate));
    }
    case ColumnType::Blob: return v;
    // A non-text value for a text-like column is stored as its ValueText, so a double is kept as
    // its NumberText.
    default: return text ? v : QVariant(ValueText(v));
    }
}

// ---- TField ----

TField::TField(TDataSet& owner, QString name, ColumnType type, int size, int index)
    : displayLabel(name), owner_(owner), name_(std::move(name)), type_(type), size_(size), index_(index) {}

// Reads through the owner: the edit buffer while editing, and the scratch or calculating row
// inside OnCalcFields.
QVariant TField::value() const { return owner_.currentValue(index_); }
void TField::setValue(const QVariant& v) { owner_.setCurrentValue(index_, ConvertForField(v, type_)); }
bool TField::isNull() const {
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}
QString TField::asString() const { return ValueText(value(), type_); }
// Text that does not parse as a number gives 0.
double TField::asFloat() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    return v.toDouble();
}
int TField::asInteger() const { return int(asLargeInt()); }
// Doubles round half away from zero (2.5 gives 3, -2.5 gives -3). Anything else is read from its
// text, and unparseable text gives 0. asInteger narrows this to int.
qlonglong TField::asLargeInt() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::Double) return qRound64(v.toDouble());
    return v.toString().trimmed().toLongLong();
}
// Anything that is not a QDate is read from the ISO start of its text; other text gives an invalid
// date.
QDate TField::asDate() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}
bool TField::asBoolean() const {
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString) return v.toString() == QStringLiteral("是");
    return v.toBool();
}
bool TField::isNumeric() const {
    return type_ == ColumnType::Integer || type_ == ColumnType::Float || type_ == ColumnType::Bcd;
}
// Null for a row being inserted, which has no stored original.
QVariant TField::oldValue() const { return owner_.originalValue(index_); }

// ---- TDataSet ----

TDataSet::TDataSet() = default;
TDataSet::~TDataSet() {
    // A copy is walked because an observer may remove itself while hearing of the destruction.
    const auto observers = observers_;
    for (DataSetObserver* o : observers) o->dataSetDestroyed(*this);
}

void TDataSet::setState(DataSetState s) {
    // Only a real change reaches the observers and OnStateChange.
    if (state_ == s) return;
    state_ = s;
    for (DataSetObserver* o : observers_) o->stateChanged(*this);
    run(OnStateChange);
}

void TDataSet::open() {
    reshaped_ = 0;
    // This reads no rows itself; it works on what rows_ already holds. Calculated fields are
    // filled only for rows already read. The cursor lands on the first row, or on -1 when there
    // are no rows.
    for (int r = 0; r < rows_.size(); ++r)
        if (!rows_[r].unread) calculate(r);
    setState(DataSetState::Browse);
    recNo_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    notifyData();
    doAfterOpen();
    notifyScrolled();
}

void TDataSet::close() {
    // Rows and pending deletes are discarded without being written; the fields stay defined.
    if (!active()) return;
    doBeforeClose();
    rows_.clear();
    deleted_.clear();
    unreadRows_ = 0;
    recNo_ = -1;
    bof_ = eof_ = true;
    setState(DataSetState::Inactive);
    notifyData();
    run(AfterClose);
}

void TDataSet::refresh() {
    // setRecNo clamps, so a remembered row past the end lands on the last row.
    const int row = recNo_;
    open();
    if (row >= 0) setRecNo(row);
}

TField* TDataSet::findField(const QString& name) const {
    // Matching is case-insensitive and the first match wins. It gives null where fieldByName
    // throws.
    for (const auto& f : fields_)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

TField& TDataSet::fieldByName(const QString& name) const {
    TField* f = findField(name);
    if (!f) throw DatabaseError(QStringLiteral("%1: Field '%2' not found").arg(this->name, name));
    return *f;
}

QStringList TDataSet::fieldNames() const {
    QStringList names;
    for (const auto& f : fields_) names << f->fieldName();
    return names;
}

TField& TDataSet::addField(const QString& name, ColumnType type, int size) {
    // Existing rows are not widened here, unlike in addCalculatedField; the new field's index is
    // its position.
    fields_.push_back(std::make_unique<TField>(*this, name, type, size, int(fields_.size())));
    return *fields_.back();
}

TField& TDataSet::addCalculatedField(const QString& name, ColumnType type) {
    TField& f = addField(name, type, 0);
    f.calculated = true;
    for (DataRecord& r : rows_) {
        if (r.unread) continue;  // read with every field when its turn comes
        r.values.append(QVariant());
        r.original.append(QVariant());
    }
    return f;
}

void TDataSet::setFields(const QList<FieldDef>& columns) {
    // TField objects whose name and kind match are kept, so pointers held elsewhere stay valid and
    // their displayLabel survives; only type and size change. Unmatched old fields die with old. A
    // name repeated in columns finds its old field already taken and gets a new one. Row values
    // are not rearranged.
    std::vector<std::unique_ptr<TField>> old = std::move(fields_);
    fields_.clear();
    const auto take = [&](const QString& n, bool calculated) -> std::unique_ptr<TField> {
        for (auto& f : old)
            if (f && f->calculated == calculated && f->fieldName().compare(n, Qt::CaseInsensitive) == 0) return std::move(f);
        return nullptr;
    };
    for (const FieldDef& c : columns) {
        std::unique_ptr<TField> f = take(c.name, false);
        if (f) {
            f->type_ = c.type;
            f->size_ = c.size;
        } else {
            f = std::make_unique<TField>(*this, c.name, c.type, c.size, 0);
            if (!c.label.isEmpty()) f->displayLabel = c.label;
        }
        f->index_ = int(fields_.size());
        fields_.push_back(std::move(f));
    }
    // Calculated fields always follow the table's columns and are renumbered there.
    for (auto& f : old)
        if (f && f->calculated) {
            f->index_ = int(fields_.size());
            fields_.push_back(std::move(f));
        }
}

// ---- cursor ----

void TDataSet::moved(int oldRecNo) {
    // Notifies only on a real move: next on the last row sets eof_ without a scroll.
    if (recNo_ != oldRecNo) notifyScrolled();
}

void TDataSet::first() {
    // Every move posts a pending edit first; if the post throws, the cursor stays where it was.
    if (editing()) post();
    const int old = recNo_;
    recNo_ = rows_.isEmpty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.isEmpty();
    moved(old);
}

void TDataSet::last() {
    if (editing()) post();
    const int old = recNo_;
    recNo_ = int(rows_.size()) - 1;
    eof_ = true;
    bof_ = rows_.isEmpty();
    moved(old);
}

void TDataSet::next() {
    if (editing()) post();
    const int old = recNo_;
    bof_ = false;
    // With 3 rows at recNo 2, the cursor stays at 2 and only eof_ becomes true.
    if (recNo_ + 1 < rows_.size()) {
        ++recNo_;
        eof_ = false;
    } else {
        eof_ = true;
    }
    moved(old);
}

void TDataSet::prior() {
    if (editing()) post();
    const int old = recNo_;
    eof_ = false;
    if (recNo_ > 0) {
        --recNo_;
        bof_ = false;
    } else {
        bof_ = true;
    }
    moved(old);
}

void TDataSet::moveBy(int distance) {
    // Moves one step at a time, so each step posts and notifies on its own.
    for (; distance > 0; --distance) next();
    for (; distance < 0; ++distance) prior();
}

void TDataSet::setRecNo(int row) {
    if (rows_.isEmpty()) return;
    if (editing()) post();
    const int old = recNo_;
    // Clamped: row 10 of 3 rows goes to 2, and a negative row goes to 0.
    recNo_ = qBound(0, row, int(rows_.size()) - 1);
    bof_ = eof_ = false;
    moved(old);
}

bool TDataSet::locate(const QStringList& names, const QVariantList& values) {
    QList<int> columns;
    for (const QString& n : names) columns << fieldByName(n).index();
    for (int r = 0; r < rows_.size(); ++r) {
        bool match = true;
        const DataRecord& row = heldRow(r);
        for (int i = 0; i < columns.size() && match; ++i)
            match = ValueText(row.values.value(columns[i])) == ValueText(values.value(i));
        if (match) {
            setRecNo(r);
            return true;
        }
    }
    return false;
}

QVariant TDataSet::valueAt(int row, int column) const {
    // The row being edited is served from buffer_, so grids show typed values before post.
    if (editing() && row == recNo_) return buffer_.values.value(column);
    if (row < 0 || row >= rows_.size()) return {};
    return heldRow(row).values.value(column);
}

const DataRecord* TDataSet::recordAt(int row) const {
    if (row < 0 || row >= rows_.size()) return nullptr;
    return &heldRow(row);
}

DataRecord& TDataSet::heldRow(int row) {
    if (unreadRows_ > 0 && rows_[row].unread) {
        fetchRows(row);
        if (rows_[row].unread) {
            // Gone from the table since the list was counted: an empty row, read no more.
            rows_[row].values = rows_[row].original = QVector<QVariant>(fieldCount());
            rows_[row].unread = false;
            --unreadRows_;
        }
    }
    return rows_[row];
}

std::vector<double> TDataSet::fieldSums(const std::vector<int>& fields) {
    // A negative field index leaves its sum at 0, and null values add 0. Every row is fetched
    // along the way, including the buffer of the row being edited.
    std::vector<double> sums(fields.size(), 0);
    for (int r = 0; r < rows_.size(); ++r)
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i] >= 0) sums[i] += valueAt(r, fields[i]).toDouble();
    return sums;
}

QVariant TDataSet::currentValue(int column) const {
    // The order matters: first a scratch record under calculation, then the edit buffer, then the
    // row under the cursor. While calculate runs, the cursor points at the row being filled.
    if (calcRow_ == kScratchRow) return calcRecord_->values.value(column);
    if (editing()) return buffer_.values.value(column);
    return valueAt(recNo_, column);
}

QVariant TDataSet::originalValue(int column) const {
    // In Edit this is the stored row's original, which the buffer copy shares until post.
    if (state_ == DataSetState::Insert) return {};
    const DataRecord* r = recordAt(recNo_);
    return r ? r->original.value(column) : QVariant();
}

void TDataSet::setCurrentValue(int column, const QVariant& v) {
    if (calcRow_ == kScratchRow) {
        if (column >= 0 && column < calcRecord_->values.size()) calcRecord_->values[column] = v;
        return;
    }
    if (calcRow_ >= 0) {
        rows_[calcRow_].values[column] = v;
        return;
    }
    // Writing a field outside edit mode starts an edit of the current row; on a closed or empty
    // set it throws.
    if (!editing()) {
        if (!active() || rows_.isEmpty())
            throw DatabaseError(name + QStringLiteral(": Dataset not in edit or insert mode"));
        edit();
    }
    if (column < 0 || column >= buffer_.values.size()) return;
    buffer_.values[column] = v;
    // OnCalcFields runs against the buffer. Its writes to calculated fields come back here and
    // skip this branch, so they never recurse.
    if (!fields_[size_t(column)]->calculated) {
        // calculated fields follow the row being typed
        const int saved = recNo_;
        run(OnCalcFields);
        recNo_ = saved;
    }
    notifyRecord(recNo_);
}

// ---- editing ----

void TDataSet::append() {
    // Posts any pending edit, then appends a placeholder copy of an empty Inserted buffer to
    // rows_; post replaces it and cancel removes it. OnNewRecord runs once the state is Insert, so
    // defaults it writes land in the buffer.
    if (!active()) throw DatabaseError(name + QStringLiteral(": Cannot perform this operation on a closed dataset"));
    if (editing()) post();
    beforeRowsChange();
    doBeforeInsert();
    buffer_ = DataRecord();
    buffer_.values.resize(fieldCount());
    buffer_.original.resize(fieldCount());
    buffer_.status = UpdateStatus::Inserted;
    insertedAt_ = int(rows_.size());
    ++reshaped_;
    // The new row shows at the end while it is typed.
    rows_.append(buffer_);
    recNo_ = insertedAt_;
    bof_ = eof_ = false;
    setState(DataSetState::Insert);
    notifyData();
    doOnNewRecord();
    doAfterInsert();
    notifyScrolled();
}

void TDataSet::edit() {
    if (editing()) return;
    if (!active() || rows_.isEmpty())
        throw DatabaseError(name + QStringLiteral(": Cannot modify an empty dataset"));
    beforeRowsChange();
    doBeforeEdit();
    // The stored row is copied, after being fetched if unread; it stays untouched until post.
    buffer_ = heldRow(recNo_);
    setState(DataSetState::Edit);
    doAfterEdit();
}

void TDataSet::postToCache() {
    if (!editing()) return;
    DataRecord rec = buffer_;
    // A row already Inserted or Modified keeps its status; only an unmodified row becomes
    // Modified.
    if (state_ == DataSetState::Edit && rec.status == UpdateStatus::Unmodified) rec.status = UpdateStatus::Modified;
    rows_[recNo_] = rec;
    calculate(recNo_);
    setState(DataSetState::Browse);
    notifyRecord(recNo_);
}

void TDataSet::updateRecord() {
    if (!editing()) return;
    for (DataSetObserver* o : QList<DataSetObserver*>(observers_)) o->updateData(*this);
}

void TDataSet::post() {
    if (!editing()) return;
    // Observers push editor text into the buffer first. doBeforePost may still throw, which leaves
    // the set editing.
    updateRecord();
    doBeforePost();
    const bool inserting = state_ == DataSetState::Insert;
    postToCache();
    if (!cachedUpdates && (inserting ? !insertSql.isEmpty() : !modifySql.isEmpty())) {
        // A live data set writes each row at once; a failure takes it back into edit.
        try {
            // applyUpdates writes every pending change of the set, not only this row.
            applyUpdates();
        } catch (...) {
            // rows_ already holds the new values and status; restoring the edit state lets the
            // user correct them.
            buffer_ = rows_[recNo_];
            setState(inserting ? DataSetState::Insert : DataSetState::Edit);
            throw;
        }
    }
    doAfterPost();
}

void TDataSet::cancel() {
    if (!editing()) return;
    doBeforeCancel();
    // An insert removes its placeholder, and the cursor falls back to the new last row when the
    // placeholder was last. An edit only drops the buffer.
    if (state_ == DataSetState::Insert) {
        rows_.removeAt(recNo_);
        if (recNo_ >= rows_.size()) recNo_ = int(rows_.size()) - 1;
        eof_ = rows_.isEmpty();
        setState(DataSetState::Browse);
        notifyData();
        notifyScrolled();
    } else {
        setState(DataSetState::Browse);
        notifyRecord(recNo_);
    }
    doAfterCancel();
}

void TDataSet::deleteRecord() {
    deleteRecordWith([this] {
        if (!cachedUpdates && !deleteSql.isEmpty()) applyUpdates();
    });
}

void TDataSet::deleteRecordWith(const std::function<void()>& write) {
    // Deleting the row being inserted only cancels it, and nothing is written.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (!active() || rows_.isEmpty()) throw DatabaseError(name + QStringLiteral(": Cannot perform this operation on an empty dataset"));
    if (editing()) cancel();
    beforeRowsChange();
    doBeforeDelete();
    const int at = recNo_;
    const qsizetype deletedBefore = deleted_.size();
    // The row is fetched before it is taken, so deleted_ holds its full original values for the
    // OLD_ parameters.
    heldRow(at);
    ++reshaped_;
    DataRecord removed = rows_.takeAt(at);
    // An Inserted row never reached the table, so it needs no delete. Deleting the last of 3 rows
    // at recNo 2 leaves the cursor at 1.
    if (removed.status != UpdateStatus::Inserted) deleted_.append(removed);
    if (recNo_ >= rows_.size()) recNo_ = int(rows_.size()) - 1;
    try {
        write();
    } catch (...) {
        // nothing was deleted: the row stays where it was
        while (deleted_.size() > deletedBefore) deleted_.removeLast();
        rows_.insert(at, removed);
        recNo_ = at;
        throw;
    }
    eof_ = rows_.isEmpty();
    notifyData();
    doAfterDelete();
    notifyScrolled();
}

// ---- cached updates ----

bool TDataSet::updatesPending() const {
    if (!deleted_.isEmpty()) return true;
    for (const DataRecord& r : rows_)
        if (r.status != UpdateStatus::Unmodified) return true;
    return false;
}

UpdateStatus TDataSet::updateStatus() const {
    const DataRecord* r = recordAt(recNo_);
    return r ? r->status : UpdateStatus::Unmodified;
}

void TDataSet::runStatement(const QString& sql, const DataRecord& rec) {
    Database* db = Database::find(databaseName);
    if (!db) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open: ") + databaseName);
    Statement st = db->prepare(sql);
    // Each parameter takes the field of its name, and OLD_X takes the original value of field X. A
    // field literally named OLD_X supplies its current value only when no field X exists.
    // Parameters without a matching field stay unbound.
    for (const QString& p : st.parameters()) {
        const bool old = p.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        TField* f = findField(old ? p.mid(4) : p);
        if (!f && old) f = findField(p);  // a column really named OLD_...
        if (!f) continue;
        st.bind(p, old && findField(p.mid(4)) ? rec.original.value(f->index()) : rec.values.value(f->index()));
    }
    // A modify or delete that finds no row was changed or deleted meanwhile: never report it as saved.
    if (st.execute() == 0 && sql != insertSql)
        throw EngineError::known(EngineCode::RecordChanged, QStringLiteral("Record changed by another user"));
}

void TDataSet::applyUpdates() {
    if (!updatesPending()) return;
    Database* db = Database::find(databaseName);
    if (!db) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open: ") + databaseName);
    try {
        // Deletes run first, then inserts and modifies in row order, all in one Transaction.
        // commitUpdates runs only after the commit, so after a failure every change is still
        // pending. Only a std::exception reaches doUpdateError.
        Transaction tx(*db);
        for (const DataRecord& r : deleted_)
            if (!deleteSql.isEmpty()) runStatement(deleteSql, r);
        for (const DataRecord& r : rows_) {
            if (r.status == UpdateStatus::Inserted && !insertSql.isEmpty()) runStatement(insertSql, r);
            if (r.status == UpdateStatus::Modified && !modifySql.isEmpty()) runStatement(modifySql, r);
        }
        tx.commit();
    } catch (const std::exception& e) {
        doUpdateError(e);
        throw;
    }
    commitUpdates();
}

void TDataSet::commitUpdates() {
    deleted_.clear();
    for (DataRecord& r : rows_) {
        // What was written becomes the original, so the next modify's OLD_ parameters match the
        // table.
        r.original = r.values;
        r.status = UpdateStatus::Unmodified;
    }
}

void TDataSet::cancelUpdates() {
    if (editing()) TDataSet::cancel();
    // Unsaved inserts are dropped and values are restored from original. Deleted rows come back at
    // the end of the list, not where they were.
    QList<DataRecord> kept;
    for (DataRecord& r : rows_) {
        if (r.status == UpdateStatus::Inserted) continue;
        r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        kept.append(r);
    }
    for (DataRecord& r : deleted_) {
        r.values = r.original;
        r.status = UpdateStatus::Unmodified;
        kept.append(r);
    }
    deleted_.clear();
    rows_ = kept;
    if (recNo_ >= rows_.size()) recNo_ = int(rows_.size()) - 1;
    if (recNo_ < 0 && !rows_.isEmpty()) recNo_ = 0;
    eof_ = rows_.isEmpty();
    notifyData();
    notifyScrolled();
}

// ---- calculated fields and observers ----

void TDataSet::calculate(int row) {
    // Does nothing without a handler or without any calculated field.
    if (!OnCalcFields || row < 0 || row >= rows_.size()) return;
    bool any = false;
    for (const auto& f : fields_) any = any || f->calculated;
    if (!any) return;
    const int saved = recNo_;
    const DataSetState savedState = state_;
    // A handler that throws must not leave the set writing into raw rows.
    const auto restore = qScopeGuard([&] {
        calcRow_ = -1;
        state_ = savedState;
        recNo_ = saved;
    });
    // Pointing the cursor and calcRow_ at the row makes field reads see it and lets
    // setCurrentValue write straight into rows_[row].
    recNo_ = row;
    // Calculated values are written straight into the row, outside the edit states.
    state_ = DataSetState::Browse;
    calcRow_ = row;
    OnCalcFields(*this);
}

void TDataSet::calculateRecord(DataRecord& record) {
    if (!OnCalcFields) return;
    // For a record outside rows_. The previous calcRow_ and record are saved, so this may nest
    // inside calculate; the cursor is not moved.
    const int savedRow = calcRow_;
    DataRecord* savedRecord = calcRecord_;
    const DataSetState savedState = state_;
    const auto restore = qScopeGuard([&] {
        calcRow_ = savedRow;
        calcRecord_ = savedRecord;
        state_ = savedState;
    });
    state_ = DataSetState::Browse;
    calcRow_ = kScratchRow;
    calcRecord_ = &record;
    OnCalcFields(*this);
}

void TDataSet::addObserver(DataSetObserver* o) {
    // An observer is listed once, however often it is added.
    if (!observers_.contains(o)) observers_.append(o);
}
void TDataSet::removeObserver(DataSetObserver* o) { observers_.removeAll(o); }

void TDataSet::enableControls() {
    // An extra call at zero stays at zero. A pending scroll replays both data and scroll, which
    // also covers shown fields; a pending field change alone replays only the data.
    if (disableCount_ > 0) --disableCount_;
    if (disableCount_ == 0 && scrollPending_) {
        scrollPending_ = fieldsPending_ = false;
        notifyData();
        notifyScrolled();
    }
    if (disableCount_ == 0 && fieldsPending_) {
        fieldsPending_ = false;
        notifyData();
    }
}

void TDataSet::notifyScrolled() {
    if (disableCount_ > 0) {
        scrollPending_ = true;
        return;
    }
    for (DataSetObserver* o : observers_) o->scrolled(*this);
    doAfterScroll();
}

void TDataSet::notifyData() {
    if (disableCount_ > 0) {
        // A deferred data change is marked as a pending scroll, so the replay always sends both.
        scrollPending_ = true;
        return;
    }
    for (DataSetObserver* o : observers_) o->dataSetChanged(*this);
}

FieldVisibility& FieldVisibility::operator=(bool on) {
    // Only a real change notifies.
    if (on_ == on) return *this;
    on_ = on;
    field_.dataSet().notifyFieldShown(field_);
    return *this;
}

// While the controls are off the views hear of it as a reload when they come back on.
void TDataSet::notifyFieldShown(TField& f) {
    if (disableCount_ > 0) {
        fieldsPending_ = true;
        return;
    }
    for (DataSetObserver* o : observers_) o->fieldShown(*this, f);
}

void TDataSet::notifyRecord(int row) {
    // While controls are disabled, a record change is dropped without setting any pending flag.
    if (disableCount_ > 0) return;
    for (DataSetObserver* o : observers_) o->recordChanged(*this, row);
}

}  // namespace kv
