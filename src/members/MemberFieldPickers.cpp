/*
 * Attaches calendar and code-table pickers to combo edits bound to a query. Each handler does
 * nothing unless the query is being edited. A pick is written into the query's field, the edit
 * then shows the field's own text, and focus moves to the next widget. Enter reaches these
 * handlers through OnSelect, whose handled flag decides whether the edit keeps the focus.
 */
#include "members/MemberFieldPickers.h"

#include "controls/CodeTableLogic.h"
#include "controls/DatePickers.h"
#include "controls/KVDBEdit.h"
#include "controls/SelectCodeFormUnit.h"
#include "data/AppValues.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"

#include <QWidget>

namespace kv {

namespace {

// Writes through the field and then shows the field's text back, so the edit displays the value as
// the field stores it.
void writeField(TKVQuery& query, TKVDBComboEdit* edit, const QString& value) {
    query.fieldByName(edit->DataField()).setValue(value);
    edit->setText(query.fieldByName(edit->DataField()).asString());
}

// The calendar for the field; the chosen date written, false when closed.
bool pickDateInto(TKVDBComboEdit* edit, TKVQuery& query) {
    // The calendar opens on the field's text, with the working date given as the fallback.
    const QString chosen = PickDate(edit->text(), AppToday);
    if (chosen.isEmpty()) return false;
    writeField(query, edit, chosen);
    return true;
}

std::optional<QString> pickCode(const QString& column, const QString& current, bool byEnter, QWidget* parent) {
    const CodeTableInfo* info = FindCodeTable(column);
    // A column without a code table gives no result.
    if (!info) return std::nullopt;
    if (byEnter) {
        const QString db = QString::fromUtf8("RORareDidoZuvi");
        // When reached by Enter and the table has exactly one row, that row's value is taken
        // without a window. Zero or several rows open the window.
        if (QueryNumber(db, QStringLiteral("SELECT COUNT(*) FROM ") + info->table) == 1)
            return QueryString(db, QStringLiteral("SELECT ") + info->column + QStringLiteral(" FROM ") + info->table);
    }
    return SelectCodeValue(*info, current, parent);
}

}  // namespace

void AttachDatePicker(TKVDBComboEdit* edit, TKVQuery& query, QWidget* next, DateEnter enter) {
    edit->OnButtonClick = [edit, &query, next] {
        if (!query.editing()) return;
        if (pickDateInto(edit, query) && next) next->setFocus();
    };
    // With WhenEmpty, Enter on a filled field moves on as usual. Otherwise a closed calendar sets
    // handled and keeps the focus, and a chosen date lets Enter move on.
    edit->OnSelect = [edit, &query, enter](bool& handled) {
        if (!query.editing()) return;
        if (enter == DateEnter::WhenEmpty && !edit->text().trimmed().isEmpty()) return;
        handled = !pickDateInto(edit, query);
    };
}

void AttachCodePicker(TKVDBComboEdit* edit, TKVQuery& query, const QString& column, QWidget* next) {
    // Typing is turned off, so values come only from the pickers.
    edit->setDirectInput(false);
    const auto pick = [edit, &query, column, next](bool byEnter) {
        if (!query.editing()) return false;
        const std::optional<QString> chosen = pickCode(column, edit->text(), byEnter, edit->window());
        if (!chosen) return false;
        writeField(query, edit, *chosen);
        if (next) next->setFocus();
        return true;
    };
    edit->OnButtonClick = [pick] { pick(false); };
    edit->OnSelect = [edit, &query, pick](bool& handled) {
        // Enter on a filled field moves on normally; only an empty field opens the picker.
        if (!query.editing() || !edit->text().isEmpty()) return;
        // A choice has moved the focus already; a closed window keeps it here.
        handled = true;
        pick(true);
    };
}

}  // namespace kv
