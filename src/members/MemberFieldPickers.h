#pragma once
// How the member and gift windows fill date and code-list fields while a row is added
// or edited: the field's button or Enter opens the calendar or the code-table window,
// the choice goes into the field and the focus moves on.

#include <QString>

class QWidget;

namespace kv {

class TKVDBComboEdit;
class TKVQuery;

enum class DateEnter { Always, WhenEmpty };
// Button: the calendar on the field's text (or the working date); a chosen date is
// written and the focus goes to `next`. Enter (always, or only on an empty field): a
// chosen date is written and Enter moves on; a closed calendar keeps the focus.
void AttachDatePicker(TKVDBComboEdit* edit, TKVQuery& query, QWidget* next, DateEnter enter = DateEnter::Always);

// A field chosen from a code table, never typed: the button, and Enter on an empty
// field, open the code-table window; reached by Enter, a table of one row is taken
// without the window. A choice is written and the focus goes to `next`.
void AttachCodePicker(TKVDBComboEdit* edit, TKVQuery& query, const QString& column, QWidget* next);

}  // namespace kv
