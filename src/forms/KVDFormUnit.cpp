/*
 * Runs one query through the toolbar commands. Each command that touches the query first checks
 * that it is open, then appends, edits, deletes, posts or cancels, and keeps the adding and
 * editing flags in step with that call. A state watch on the query switches the arrow keys between
 * moving rows and moving fields. The navigation buttons go through MoveInList, which warns on an
 * empty list.
 */
#include "forms/KVDFormUnit.h"

#include "forms/ListNavigation.h"

#include "data/AppValues.h"
#include "data/Errors.h"

#include <QToolButton>

namespace kv {

namespace {
// Every edit command starts here, so a closed query goes to AbortAction before append, edit,
// delete, post or cancel is called on it.
void RequireOpen(const TDataSet& ds) {
    if (!ds.active()) AbortAction();
}
}  // namespace

TKVDForm::TKVDForm(QWidget* owner) : TKVAppForm(owner) {
    Query.name = QStringLiteral("Query");
    Query.cachedUpdates = true;
    Query.addStatusEditValue(QStringLiteral("未审核"));
    DS = new TKVDataSource(&Query, this);
    // Each role is paired with its toolbar button so the data source can set the buttons from the
    // query's state.
    const std::pair<ButtonRole, QToolButton*> buttons[] = {
        {ButtonRole::Add, button_add},       {ButtonRole::Edit, button_edit},    {ButtonRole::Delete, button_delete},
        {ButtonRole::Save, button_save},     {ButtonRole::Cancel, button_cancel}, {ButtonRole::Find, button_find},
        {ButtonRole::First, button_First},   {ButtonRole::Prior, button_Prior},  {ButtonRole::Next, button_next},
        {ButtonRole::Last, button_Last},     {ButtonRole::Other, Button_Other},  {ButtonRole::Check, button_check},
        {ButtonRole::Print, button_print},   {ButtonRole::Close, button_close}};
    for (const auto& [role, button] : buttons) DS->setButton(role, button);
    // Confirm is not offered on this window's toolbar; a derived window can show the button again.
    button_check->hide();
    // Arrow keys move between rows while browsing and between fields while editing.
    stateWatch_.onChange = [this] { KVChild->Options = Query.editing() ? moEnter : moEnter | moUpDn; };
    // The watch is a member destroyed before Query, so the destructor must unregister it, or Query
    // could call into a destroyed watch.
    Query.addObserver(&stateWatch_);
    addDataSet(&Query);
}

TKVDForm::~TKVDForm() { Query.removeObserver(&stateWatch_); }

void TKVDForm::firstShow() {
    TKVAppForm::firstShow();  // the rights are loaded there
    button_add->setEnabled(FormRights.add());
    button_edit->setEnabled(FormRights.add());
    button_delete->setEnabled(FormRights.add());
    button_print->setEnabled(FormRights.print());
    button_check->setEnabled(FormRights.verify());
    // The query and data source are prepared only after the rights above are loaded.
    prepareQuery(Query);
    prepareDataSource(*DS);
}

void TKVDForm::addClick() {
    RequireOpen(Query);
    LoadToday();
    Query.append();
    // The flag stays true until save or cancel clears it.
    adding = true;
}

void TKVDForm::editClick() {
    RequireOpen(Query);
    // An empty list makes edit, delete and confirm do nothing, with no message.
    if (Query.isEmpty()) return;
    LoadToday();
    Query.edit();
    editing = true;
}

void TKVDForm::deleteClick() {
    RequireOpen(Query);
    if (Query.isEmpty()) return;
    Query.deleteRecord();
}

void TKVDForm::saveClick() {
    // The base class's save runs before the post.
    TKVAppForm::saveClick();
    RequireOpen(Query);
    // A save while browsing posts nothing and only clears the flags.
    if (Query.editing()) Query.post();
    adding = editing = false;
}

void TKVDForm::cancelClick() {
    RequireOpen(Query);
    Query.cancel();
    adding = editing = false;
}

void TKVDForm::firstClick() { MoveInList(Query, ListMove::First, EmptyList::Warn); }
void TKVDForm::lastClick() { MoveInList(Query, ListMove::Last, EmptyList::Warn); }
void TKVDForm::priorClick() { MoveInList(Query, ListMove::Prior, EmptyList::Warn); }
void TKVDForm::nextClick() { MoveInList(Query, ListMove::Next, EmptyList::Warn); }

void TKVDForm::checkClick() {
    RequireOpen(Query);
    if (Query.isEmpty()) return;
    adding = editing = false;
    // Nothing in this class clears the confirm flag again.
    confirmFlag = true;
}

}  // namespace kv
