/*
 * Setup steps shared by every window: copy the application values into the child component, give a
 * query its working date, user and grid hooks, give a data source its rights and colours, and load
 * the window's rights.
 */
#include "forms/FormSetup.h"

#include "controls/Colors.h"
#include "controls/KVDataSource.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/KVQuery.h"
#include "forms/FormQueryHooks.h"
#include "forms/KVChildUnit.h"

#include <QDate>

namespace kv {

void SetupChild(TKVChild& child) {
    child.DataBaseName = QString::fromUtf8(kDatabaseName);
    child.Language = AppLanguage;
    child.Color = ColorFromBgr(AppBrowseColor);
    child.LabelColor = ColorFromBgr(AppLabelColor);
    child.EditColor = ColorFromBgr(AppEditColor);
    child.ColorOnFocus = ColorFromBgr(AppFocusColor);
    child.SqlKind = AppSqlType;
}

void PrepareFormQuery(TKVQuery& query, FormQueryHooks& hooks, QWidget* window) {
    // AppToday is read as an ISO date; the keys are its year and month as six digits, and the same
    // with the day as eight.
    const QDate today = QDate::fromString(AppToday, Qt::ISODate);
    query.setWorkingDate(AppToday, AppUserName);
    query.MonthKey = today.toString(QStringLiteral("yyyyMM"));
    query.DayKey = today.toString(QStringLiteral("yyyyMMdd"));
    // Grids are collected before the hooks are attached, so the query sees them from the start.
    hooks.collectGrids(window);
    query.view = &hooks;
}

void PrepareFormDataSource(TKVDataSource& source, const TFormRights& rights, FormQueryHooks& hooks) {
    source.rights.add = rights.add();
    // Edit and delete take the add right, not rights of their own.
    source.rights.edit = rights.add();
    source.rights.del = rights.add();
    source.rights.print = rights.print();
    source.rights.check = rights.verify();
    source.EditColor = ColorFromBgr(AppEditColor);
    source.BrowseColor = ColorFromBgr(AppBrowseColor);
    source.ColorOnFocus = ColorFromBgr(AppFocusColor);
    hooks.addDataSource(&source);
    // Applied last, once the rights and colours are in place.
    source.applyLook();
}

TFormRights LoadWindowRights(const TKVChild& child, const QString& group, const QString& program) {
    // Both names are needed to load the user's rights; if either is empty, the lookup is skipped.
    if (!group.isEmpty() && !program.isEmpty()) return child.loadRights(group, program, AppUserId);
    TFormRights rights;
    // Only the riAdd entry is set here; every other entry keeps its default.
    rights.value[riAdd] = true;
    return rights;
}

}  // namespace kv
