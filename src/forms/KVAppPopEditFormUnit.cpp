/*
 * Builds a pick-from-list pop-up. The navigation buttons move the current row of Query. Find
 * reopens Query on a statement built around ListSqlHead and ListSqlTail. OK, or Enter, takes the
 * current row. Each show the program itself asks for applies the look and full rights, and the
 * find dialog gets the query's field descriptions at the first such show only.
 */
#include "forms/KVAppPopEditFormUnit.h"

#include "data/SqlFunctions.h"
#include "forms/KVChildUnit.h"
#include "forms/ListNavigation.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>

namespace kv {

TKVAppPopEditForm::TKVAppPopEditForm(QWidget* parent) : TKVPopFormBase(parent) {
    button_First = addButton(QStringLiteral("首条"), 0, [this] { MoveInList(Query, ListMove::First); });
    button_Prior = addButton(QStringLiteral("前条"), 0, [this] { MoveInList(Query, ListMove::Prior); });
    button_next = addButton(QStringLiteral("下条"), 0, [this] { MoveInList(Query, ListMove::Next); });
    button_Last = addButton(QStringLiteral("末条"), 0, [this] { MoveInList(Query, ListMove::Last); });
    button_find = addButton(QStringLiteral("查找[F10]"), Qt::Key_F10, [this] { findClick(); });
    button_ok = addButton(QStringLiteral("确定[F3]"), Qt::Key_F3, [this] { chooseCurrent(); });
    button_close = addButton(QStringLiteral("关闭[F12]"), Qt::Key_F12, [this] { reject(); });
    // Enter takes the row instead of moving on.
    KVChild->Options &= ~moEnter;
    FindFormDialog = new TFindFormDialog(this);
    FindRows = [this](const QString& head, const QString& tail) { return FindStatement(*FindFormDialog, head, tail); };
}

void TKVAppPopEditForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, for example a restore after minimising, so
    // the look and rights are not applied again for it.
    if (e->spontaneous()) return;
    applyLook();
    prepare(TFormRights::all());
    if (!shown_) FindFormDialog->setFields(Query.FieldsData);
    shown_ = true;
}

bool TKVAppPopEditForm::popKeyDown(QKeyEvent* key) {
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter held with Ctrl or Alt, or Enter while a row is being edited, goes on to the base
    // handling instead.
    if (enter && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !Query.editing()) {
        button_ok->click();
        return true;
    }
    return TKVPopFormBase::popKeyDown(key);
}

void TKVAppPopEditForm::findClick() {
    if (!FindRows) return;
    // An empty optional means the find was closed, and the list stays as it is.
    if (const auto sql = FindRows(ListSqlHead, ListSqlTail)) ReopenQuery(Query, *sql);
}

}  // namespace kv
