// The rule arrays of the query: automatic values for new rows, field checks and
// database checks before a save.
#include "data/KVQuery.h"

#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/Numbering.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QDate>
#include <QDateTime>

namespace kv {

namespace {
bool isGenerator(const QString& kind) {
    return kind == QLatin1String("C") || kind == QLatin1String("T") || kind == QLatin1String("Y") ||
           kind == QLatin1String("M") || kind == QLatin1String("D");
}
}  // namespace

// Walks InsertData in order and stops at the first failure, showing one error. Entries already run
// keep the values they set. onlyField keeps only the entry for that field, matched without case,
// and generatorsOnly skips the kinds that copy a given value. An unknown kind fails at once.
bool TKVQuery::fillInsertData(bool generatorsOnly, const QString& onlyField) {
    for (const TInsertData& e : InsertData) {
        const QString kind = e.Kind.toUpper();
        if (!onlyField.isEmpty() && e.FieldName.compare(onlyField, Qt::CaseInsensitive) != 0) continue;
        if (generatorsOnly && !isGenerator(kind)) continue;
        TField* f = findField(e.FieldName);
        const auto fail = [&] {
            ShowError(QStringLiteral("数据插入错误"));
            return false;
        };
        if (kind == QLatin1String("A") || kind == QLatin1String("L")) {
            // The empty-value test comes before the field lookup, so an empty value fails even
            // when the field is absent. The edit is cancelled through TQuery::cancel, not through
            // this class's cancel override.
            if (e.Value.isEmpty()) {
                ShowWarning(e.Label + QStringLiteral("字段需插入的值是空的"));
                if (editing()) TQuery::cancel();
                return fail();
            }
            if (!f) continue;
            // For "L", only a value of exactly 是 is stored as 是; any other value is stored as 否.
            if (kind == QLatin1String("A")) f->setValue(e.Value);
            else f->setValue(e.Value == QStringLiteral("是") ? QStringLiteral("是") : QStringLiteral("否"));
        } else if (kind == QLatin1String("B")) {
            if (!f || !e.SourceDataSet) continue;
            // Copies the current row of the source dataset, taking the field named by Value. A
            // missing source field sets a null value.
            TField* source = e.SourceDataSet->findField(e.Value);
            f->setValue(source ? source->value() : QVariant());
        } else if (kind == QLatin1String("T")) {
            // The scope is table.field.Scope. With an empty Scope on table ORDERS, field ID, it is
            // "ORDERS.ID.", the same scope FreeTimeStampId keeps for that column, so both draw
            // from one sequence.
            if (f)
                f->setValue(TimeStampId(e.Prefix, QDateTime::currentDateTime(),
                                        tableName() + QLatin1Char('.') + e.FieldName + QLatin1Char('.') + e.Scope));
        } else if (kind == QLatin1String("C") || kind == QLatin1String("Y") || kind == QLatin1String("M") ||
                   kind == QLatin1String("D")) {
            if (!f) continue;
            if (tableName().isEmpty()) {
                ShowWarning(name + QStringLiteral("必须有一个表名"));
                return fail();
            }
            // The day key is needed for "D" numbers. Testing it here shows a specific warning
            // before the general insert error.
            if (kind == QLatin1String("D") && DayKey.isEmpty()) {
                ShowWarning(QStringLiteral("没有Day值"));
                return fail();
            }
            // "Y" and "M" numbers use MonthKey ("Y" takes only its first four characters); "D"
            // numbers use DayKey.
            SerialRequest r{kind, e.FieldName, tableName(), e.Prefix, e.Width, e.ExtraCondition, MonthKey, DayKey};
            const auto number = NextSerialNumber(r, databaseName);
            if (!number) return fail();
            f->setValue(*number);
        } else {
            return fail();
        }
    }
    return true;
}

// SkipValidation passes everything. NewMasterMode skips the field rules but still runs the
// database checks marked AlsoInNewMaster.
bool TKVQuery::validate() {
    if (SkipValidation) return true;
    if (!NewMasterMode && !validateFields()) return false;
    return runChecks();
}

bool TKVQuery::validateFields() {
    for (const TFieldsData& d : FieldsData) {
        TField* f = findField(d.FieldName);
        if (!f) continue;
        const QString text = f->asString();
        QString problem;
        // Blanks are no value: a number of two blanks is no number.
        if (d.Required && text.trimmed().isEmpty()) {
            // A required field that is blank in the row still passes while its control shows text,
            // for example text the control has not yet written into the field.
            const bool controlHasText = d.Control && view && !view->controlText(d.Control).trimmed().isEmpty();
            if (!controlHasText) problem = d.DisplayLabel + QStringLiteral("必须有一个值");
        }
        // Format rules apply only to non-blank text. For "N", "12.5" passes and "12a" fails.
        if (problem.isEmpty() && !text.trimmed().isEmpty()) {
            if (d.Kind == QLatin1String("N")) {
                bool ok = false;
                text.trimmed().toDouble(&ok);
                if (!ok) problem = d.DisplayLabel + QStringLiteral("是错误的数据");
            } else if (d.Kind == QLatin1String("D")) {
                const QString t = text.trimmed();
                // A date is accepted as ISO on its first ten characters, or as yyyy/M/d. A valid
                // date is rewritten into the field in ISO form, so later steps see one format.
                QDate date = QDate::fromString(t.left(10), Qt::ISODate);
                if (!date.isValid()) date = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
                if (!date.isValid()) problem = d.DisplayLabel + QStringLiteral("是错误的数据");
                else f->setValue(date.toString(Qt::ISODate));
            }
        }
        if (!problem.isEmpty()) {
            ShowWarning(problem);
            focusFor(d.FieldName, d.Control);
            return false;
        }
    }
    return true;
}

// Builds SqlHead + "column=value" terms joined by " and " + SqlTail. Fields not in the query are
// left out. FixedValue replaces the text only in the SQL, while changed and skip are judged on the
// field's own text. changed is set when inserting or when any text differs from OldValue. Example:
// CODE "A1" (C) and QTY empty (N) give CODE= quoted A1 and QTY=NULL.
QString TKVQuery::checkStatement(const TCheckData& check, bool* changed, bool* skip) const {
    const bool inserting = state() == DataSetState::Insert;
    QStringList terms;
    *changed = false;
    *skip = false;
    for (const TCheckFieldsData& p : check.Fields) {
        TField* f = findField(p.FieldName);
        if (!f) continue;
        const QString text = f->asString();
        const QString value = p.FixedValue.isEmpty() ? text : p.FixedValue;
        if (text.isEmpty() && check.SkipWhenEmpty) {
            *skip = true;
            return {};
        }
        if (inserting || text != p.OldValue) *changed = true;
        if (p.Kind == QLatin1String("N")) terms << p.ColumnName + QLatin1Char('=') + (value.isEmpty() ? QStringLiteral("NULL") : value);
        else if (p.Kind == QLatin1String("D")) terms << p.ColumnName + QLatin1Char('=') + DateLiteral(value);
        else terms << p.ColumnName + QLatin1Char('=') + Quoted(value);
    }
    return check.SqlHead + terms.join(QStringLiteral(" and ")) + check.SqlTail;
}

// Checks run in array order, and the first failing one ends validation. A blank SqlHead disables a
// check.
bool TKVQuery::runChecks() {
    const bool inserting = state() == DataSetState::Insert;
    for (TCheckData& check : CheckData) {
        if (NewMasterMode && !check.AlsoInNewMaster) continue;
        if (check.SqlHead.trimmed().isEmpty()) continue;
        if (!runCheck(check, inserting)) return false;
    }
    return true;
}

bool TKVQuery::runCheck(TCheckData& check, bool inserting) {
    Q_UNUSED(inserting);
    bool changed = false, skip = false;
    QString sql = checkStatement(check, &changed, &skip);
    if (skip) return true;
    // An edit that changes no checked field cannot collide with a row, so a duplicate check is
    // skipped.
    if (check.IsDuplicateCheck && !changed) return true;
    std::unique_ptr<TQuery> found;
    // A failing query becomes a warning and a failed check, unless RethrowIfShopLost rethrows it.
    const auto openCheck = [&]() -> bool {
        try {
            found = OpenSqlQuery(databaseName, sql);
            return true;
        } catch (const std::exception& e) {
            RethrowIfShopLost(e);
            ShowWarning(QStringLiteral("数据库操作过程发生错误"));
            return false;
        }
    };
    if (!openCheck()) return false;
    // A duplicate check fails when rows are found; an existence check fails when none are.
    bool fails = check.IsDuplicateCheck ? !found->isEmpty() : found->isEmpty();
    if (fails && check.IsDuplicateCheck && !check.KeyField.isEmpty()) {
        // The number was taken meanwhile: draw the next free one, once.
        bool hasGenerator = false;
        for (const TInsertData& e : InsertData)
            hasGenerator = hasGenerator || (e.FieldName.compare(check.KeyField, Qt::CaseInsensitive) == 0 && isGenerator(e.Kind.toUpper()));
        // Redraws only the key field, and only through a generator, then rebuilds the SQL and
        // checks once more. If the redraw fails, the first failure stands.
        if (hasGenerator && fillInsertData(true, check.KeyField)) {
            sql = checkStatement(check, &changed, &skip);
            if (!openCheck()) return false;
            fails = !found->isEmpty();
        }
    }
    if (fails) {
        if (check.AskInstead) {
            // A yes is remembered by the exact statement text in one member shared by all checks,
            // so the same statement passes later without asking. A no falls through and fails.
            if (sql == allowedCheckSql_) return true;
            if (AskYesNo(check.Message)) {
                allowedCheckSql_ = sql;
                return true;
            }
        } else if (CollectMessages) {
            // Each message is collected once and nothing is shown, but the check still fails.
            if (!CollectedMessages.contains(check.Message))
                CollectedMessages += (CollectedMessages.isEmpty() ? QString() : QStringLiteral("\n\r")) + check.Message;
        } else {
            ShowWarning(check.Message);
        }
        focusFor(check.KeyField, check.FocusControl);
        return false;
    }
    // Copies the found row's columns by position: the first name in CopyFields gets column 0.
    // Names beyond the column count are ignored.
    if (!check.IsDuplicateCheck && !check.CopyFields.trimmed().isEmpty() && !found->isEmpty()) {
        const QStringList names = check.CopyFields.split(QLatin1Char(','), Qt::SkipEmptyParts);
        found->first();
        for (int i = 0; i < names.size() && i < found->fieldCount(); ++i)
            if (TField* f = findField(names[i].trimmed())) f->setValue(found->field(i)->value());
    }
    return true;
}

}  // namespace kv
