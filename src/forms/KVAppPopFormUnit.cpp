/*
 * Builds a maintenance pop-up whose command buttons act on Query and are handed to DS by role, so
 * the data source can enable them for the query's state. Rights are settled at each show the
 * program asks for. They are loaded from the user's row when both the group and program names are
 * set; otherwise the add right from the constructor stays. The withhold flags then take rights
 * away before prepare applies them. Focus goes to 确定 when it is enabled and visible, and to the
 * grid otherwise.
 */
#include "forms/KVAppPopFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/InputMethod.h"
#include "controls/Tag.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "forms/KVChildUnit.h"

#include <QPushButton>
#include <QShowEvent>

namespace kv {

TKVAppPopForm::TKVAppPopForm(QWidget* parent) : TKVPopFormBase(parent) {
    FormRights.value[riAdd] = true;
    button_add = addButton(QStringLiteral("新增[F5]"), Qt::Key_F5, [this] { addClick(); });
    button_edit = addButton(QStringLiteral("编辑[F6]"), Qt::Key_F6, [this] { editClick(); });
    button_delete = addButton(QStringLiteral("删除[F7]"), Qt::Key_F7, [this] { deleteClick(); });
    button_save = addButton(QStringLiteral("保存[F8]"), Qt::Key_F8, [this] { saveClick(); });
    button_cancel = addButton(QStringLiteral("取消[F9]"), Qt::Key_F9, [this] { cancelClick(); });
    button_find = addButton(QStringLiteral("查找[F10]"), Qt::Key_F10, [this] { findClick(); });
    button_print = addButton(QStringLiteral("打印[F11]"), Qt::Key_F11, [this] { printClick(); });
    button_ok = addButton(QStringLiteral("确定[F3]"), Qt::Key_F3, [this] { chooseCurrent(); });
    button_close = addButton(QStringLiteral("关闭[F12]"), Qt::Key_F12, [this] { reject(); });
    // 确定 gets the Close role together with 关闭, so the data source applies the same enabling rule
    // to both.
    const std::pair<ButtonRole, QPushButton*> buttons[] = {
        {ButtonRole::Add, button_add},       {ButtonRole::Edit, button_edit},   {ButtonRole::Delete, button_delete},
        {ButtonRole::Save, button_save},     {ButtonRole::Cancel, button_cancel}, {ButtonRole::Find, button_find},
        {ButtonRole::Print, button_print},   {ButtonRole::Close, button_close},   {ButtonRole::Close, button_ok}};
    for (const auto& [role, button] : buttons) DS->setButton(role, button);
    LoadToday();
}

void TKVAppPopForm::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (e->spontaneous()) return;
    if (!RightGroupName.isEmpty() && !RightProgramName.isEmpty())
        FormRights = KVChild->loadRights(RightGroupName, RightProgramName, AppUserId);
    // Withholding runs after the load, so it removes the right even when the user's row grants it.
    if (WithholdAdd) FormRights.value[riAdd] = false;
    if (WithholdPrint) FormRights.value[riPrint] = false;
    // Fields take the user's input method; those always editable (tag 100) keep theirs.
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* entry = dynamic_cast<InputMethodName*>(w); entry && Tag(w) != 100) entry->ImeName = AppImeName;
    applyLook();
    prepare(FormRights);
    if (button_ok->isEnabled() && button_ok->isVisible()) button_ok->setFocus();
    else DBGrid->setFocus();
}

void TKVAppPopForm::addClick() {
    // AbortAction ends the command when the query is closed; editing and deleting below also need
    // a current row.
    if (!Query.active()) AbortAction();
    Query.append();
}

void TKVAppPopForm::editClick() {
    if (!Query.active() || Query.isEmpty()) AbortAction();
    Query.edit();
}

void TKVAppPopForm::deleteClick() {
    if (!Query.active() || Query.isEmpty()) AbortAction();
    Query.deleteRecord();
}

void TKVAppPopForm::saveClick() {
    // Focus leaves the fields before the post. Post runs only while a row is being added or
    // edited, so saving with nothing edited changes nothing.
    ButtonPanel->setFocus();
    if (Query.editing()) Query.post();
}

void TKVAppPopForm::cancelClick() { Query.cancel(); }

}  // namespace kv
