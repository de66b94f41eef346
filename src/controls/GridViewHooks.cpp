/*
 * Keeps a list of grids, held through QPointer so destroyed ones become null, and answers a
 * query's hooks with the grids whose data set is that query. Enable, footer and prepare calls act
 * on each matching grid and then pass on to the next hooks. Focus and control-text calls only pass
 * on. Layout calls use one grid and do not pass on.
 */
#include "controls/GridViewHooks.h"

#include "controls/KVNDBGridUnit.h"

namespace kv {

void GridViewHooks::addGrid(TKVNDBGrid* grid) {
    // A grid added twice is kept once, so it is not saved or prepared twice.
    if (grid && !grids_.contains(grid)) grids_ << grid;
}

QList<TKVNDBGrid*> GridViewHooks::gridsOf(const TDataSet& ds) const {
    QList<TKVNDBGrid*> out;
    for (const auto& g : grids_)
        if (g && g->dataSet() == &ds) out << g.data();
    return out;
}

// The layout the query trims is that of its first grid that stores one.
TKVNDBGrid* GridViewHooks::layoutGrid(const TKVQuery& query) const {
    for (TKVNDBGrid* g : gridsOf(query))
        if (!g->LayoutFormName.isEmpty()) return g;
    return nullptr;
}

void GridViewHooks::saveLayouts() {
    for (const auto& g : grids_)
        if (g) g->SaveLayout();
}

void GridViewHooks::focusControl(QObject* control) {
    if (next_) next_->focusControl(control);
}

void GridViewHooks::focusField(TKVQuery& query, const QString& field) {
    if (next_) next_->focusField(query, field);
}

QString GridViewHooks::controlText(QObject* control) const {
    // Without next hooks the base class gives the answer.
    return next_ ? next_->controlText(control) : QueryViewHooks::controlText(control);
}

void GridViewHooks::gridsEnabled(TKVQuery& query, bool enabled) {
    for (TKVNDBGrid* g : gridsOf(query)) g->setEnabled(enabled);
    if (next_) next_->gridsEnabled(query, enabled);
}

void GridViewHooks::refreshFooters(TKVQuery& query) {
    for (TKVNDBGrid* g : gridsOf(query)) g->refreshFooters();
    if (next_) next_->refreshFooters(query);
}

QHash<QString, int> GridViewHooks::savedLayout(TKVQuery& query) {
    TKVNDBGrid* g = layoutGrid(query);
    return g ? g->savedLayout() : QHash<QString, int>{};
}

bool GridViewHooks::hasSavedLayout(TKVQuery& query) {
    TKVNDBGrid* g = layoutGrid(query);
    return g && g->hasSavedLayout();
}

void GridViewHooks::deleteFieldLayout(TKVQuery& query, const QString& field) {
    if (TKVNDBGrid* g = layoutGrid(query)) g->DeleteFieldLayout(field);
}

void GridViewHooks::prepareGrids(TKVQuery& query) {
    for (TKVNDBGrid* g : gridsOf(query)) {
        // The prepared state is cleared first, so PrepareColumns starts from nothing each time the
        // query asks.
        g->clearPrepared();
        g->PrepareColumns();
    }
    if (next_) next_->prepareGrids(query);
}

}  // namespace kv
