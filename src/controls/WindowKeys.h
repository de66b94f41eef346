#pragma once
// Keys every window and dialog shares, so a person reaches everything without a mouse:
// Ctrl+Tab / Ctrl+PgDn to the next tab page and Ctrl+Shift+Tab / Ctrl+PgUp back (a
// guarded page control may refuse), and the list keys of every grid: Home and
// Ctrl+Home to the first row, End and Ctrl+End to the last, PgUp and PgDn by a page.
// Windows larger than the screen are made to fit it.

class QAbstractItemView;
class QKeyEvent;
class QTableView;
class QWidget;

namespace kv {

// A page key pressed anywhere in the window: the tab widget around the focus (else the
// window's first shown one) changes page and the focus goes to the page's first field.
// True when the key was a page key of a tab widget there.
bool SwitchPageByKey(QWidget* window, QWidget* focused, const QKeyEvent* key);

// Home, End, Ctrl+Home and Ctrl+End move a list of whole rows to its first or last row.
void UseListKeys(QTableView& view);

// A list that never takes the focus: the arrow keys of the field beside it move it (the
// till's ticket from the code line, a return's lines from the quantity). Tab passes it by.
void MovedFromField(QAbstractItemView& list, QWidget& field);
// The field whose keys move the list; null for a list of its own.
QWidget* FieldMoving(const QAbstractItemView& list);

// Shrinks a top-level window that does not fit the available area of its screen and
// moves it wholly onto it.
void FitOnScreen(QWidget* window);

}  // namespace kv
