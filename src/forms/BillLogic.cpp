/*
 * Window-free rules for document lines: whether a line holds anything the user entered, which
 * field names count as filled automatically, and a bookmark that returns a data set to a
 * remembered row number. AutomaticLineFields builds the list that LineHasEntries skips.
 */
#include "forms/BillLogic.h"

#include "data/KVQuery.h"

namespace kv {

bool LineHasEntries(const TDataSet& line, const QStringList& automaticFields) {
    // Starts at 1, so the first field never counts, even when it is filled.
    for (int i = 1; i < line.fieldCount(); ++i) {
        const TField* f = line.field(i);
        if (f->calculated) continue;
        const QString& name = f->fieldName();
        if (name.compare(QLatin1String("CREATE_NAME"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("CREATE_DATE"), Qt::CaseInsensitive) == 0 ||
            automaticFields.contains(name, Qt::CaseInsensitive))
            continue;
        if (!f->isNull() && !f->asString().trimmed().isEmpty()) return true;
    }
    return false;
}

QStringList AutomaticLineFields(const TKVQuery& line) {
    QStringList fields;
    for (const TInsertData& e : line.InsertData) fields << e.FieldName;
    fields << line.paramNames();
    return fields;
}

void RowBookmark::remember(const TDataSet& ds) {
    // An inactive or empty set, or one with no current row, clears any earlier bookmark instead of
    // keeping it.
    if (ds.active() && !ds.isEmpty() && ds.recNo() >= 0) row_ = ds.recNo();
    else row_.reset();
}

bool RowBookmark::goBack(TDataSet& ds) {
    if (!row_) return false;
    const int row = *row_;
    row_.reset();
    // The bookmark is dropped before these checks, so a failed return also forgets it; a set that
    // is being edited is never moved.
    if (!ds.active() || ds.editing() || row < 0 || row >= ds.recordCount()) return false;
    ds.setRecNo(row);
    return true;
}

}  // namespace kv
