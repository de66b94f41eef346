/*
 * Implements the base window's life cycle. Construction creates the child component and routes the
 * keys it leaves unused to formKeyDown. The first show enters each exclusion group for which a
 * menu or bar was given, then applies the font and look. Closing is refused while any tag-0 data
 * set is edited or formCloseQuery says no; an accepted close posts the close message and runs
 * finish. finish also runs from the destructor, and its flag makes the clean-up happen once,
 * whichever comes first.
 */
#include "forms/KVBaseFormUnit.h"

#include "controls/CommandGuard.h"
#include "controls/InputMethod.h"
#include "controls/KVNDBGridUnit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/KVQuery.h"
#include "data/MessageService.h"
#include "forms/FormLook.h"
#include "forms/FormMessages.h"
#include "forms/FormSetup.h"
#include "platform/FreeMemory.h"

#include <QCloseEvent>

namespace kv {

TKVBaseForm::TKVBaseForm(QWidget* owner) : QWidget(owner, Qt::Window) {
    // With WA_DeleteOnClose an accepted close deletes the window, so the destructor follows
    // closeEvent and its finish call finds finished_ already set.
    setAttribute(Qt::WA_DeleteOnClose);
    KVSetForm.DataBaseName = QString::fromUtf8(kDatabaseName);
    KVChild = new TKVChild(this);
    SetupChild(*KVChild);
    KVChild->OnKeyDown = [this](QKeyEvent* key) { return formKeyDown(key); };
    KVSetForm.ScreenWidth = AppScreenWidth;
    SetLastInputMethod(QString());
    LoadToday();
}

TKVBaseForm::~TKVBaseForm() {
    finish();
    // What the window held (its lists, a report's rows) is freed after this destructor.
    ReleaseFreeMemorySoon();
}

void TKVBaseForm::prepareQuery(TKVQuery& query) {
    PrepareFormQuery(query, hooks_, this);
    addDataSet(&query);
}

void TKVBaseForm::prepareDataSource(TKVDataSource& source) { PrepareFormDataSource(source, FormRights, hooks_); }

TKVBaseForm::OwnDataSets::~OwnDataSets() {
    for (const Entry& e : entries) e.dataSet->removeObserver(this);
}

void TKVBaseForm::OwnDataSets::add(TDataSet* dataSet, int tag) {
    // Adding a set a second time keeps its first tag and registers the observer only once.
    for (const Entry& e : entries)
        if (e.dataSet == dataSet) return;
    entries.append({dataSet, tag});
    dataSet->addObserver(this);
}

void TKVBaseForm::OwnDataSets::dataSetDestroyed(TDataSet& ds) {
    entries.removeIf([&](const Entry& e) { return e.dataSet == &ds; });
}

void TKVBaseForm::addDataSet(TDataSet* dataSet, int tag) { dataSets_.add(dataSet, tag); }

bool TKVBaseForm::run(const std::function<void()>& command) { return RunGuarded(this, command); }

void TKVBaseForm::firstShow() {
    if (LockMenuA || LockBarA) {
        ExclusionCounters::enter(ExclusionGroup::A, LockAlt, targetsA());
        countedA_ = true;
    }
    if (LockMenuB || LockBarB) {
        ExclusionCounters::enter(ExclusionGroup::B, LockAlt, targetsB());
        countedB_ = true;
    }
    setFont(LanguageFont(QStringLiteral("GB")));
    KVChild->applyLook();
    KVSetForm.apply(this);
}

void TKVBaseForm::showEvent(QShowEvent* e) {
    if (!firstShowDone_) {
        firstShowDone_ = true;
        // The flag is set before firstShow runs, so a firstShow that fails is not tried again at
        // the next show.
        run([this] { firstShow(); });
    }
    QWidget::showEvent(e);
}

bool TKVBaseForm::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && HelpContext != 0) AppHelpContext = HelpContext;
    return QWidget::event(e);
}

void TKVBaseForm::closeEvent(QCloseEvent* e) {
    for (const auto& d : dataSets_.entries)
        if (d.tag == 0 && d.dataSet->editing()) {
            ShowWarningOn(this, QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
            e->ignore();
            return;
        }
    bool allowed = false;
    // When run reports a failure of formCloseQuery, the close is ignored just as for a refusal.
    if (!run([&] { allowed = formCloseQuery(); }) || !allowed) {
        e->ignore();
        return;
    }
    // The close message is posted only for a positive window id, and the id is then forgotten.
    if (KVChild->windowId() > 0) FormMessages::instance().postClose(KVChild->windowId());
    KVChild->forgetWindowId();
    closing = true;
    finish();
    e->accept();
}

// Data sets closed, grids' column widths saved, then the window's own clean-up and the
// exclusion counting: once, at the accepted close or at destruction.
void TKVBaseForm::finish() {
    if (finished_) return;
    finished_ = true;
    // A copy of the entries is walked because closing a set may change the list through the
    // observer.
    for (const auto& d : QList(dataSets_.entries))
        if (d.dataSet->active()) RunGuarded(this, [&] { d.dataSet->close(); });
    for (TKVNDBGrid* g : findChildren<TKVNDBGrid*>()) g->SaveLayout();
    RunGuarded(this, [this] { formDestroy(); });
    // Each group is left only if it was entered, which keeps the exclusion counters balanced; the
    // flags are cleared so nothing is left twice.
    if (countedA_) ExclusionCounters::leave(ExclusionGroup::A, LockAlt, targetsA());
    if (countedB_) ExclusionCounters::leave(ExclusionGroup::B, LockAlt, targetsB());
    countedA_ = countedB_ = false;
}

}  // namespace kv
