#pragma once
// What a query asks of the window's list grids: enable them, refresh their footers,
// read and trim their saved layouts, prepare their columns after opening.

#include "data/KVQuery.h"

#include <QList>
#include <QPointer>

namespace kv {

class TKVNDBGrid;

class GridViewHooks : public QueryViewHooks {
public:
    // Focus and control questions go on to the window's own hooks, when given.
    explicit GridViewHooks(QueryViewHooks* next = nullptr) : next_(next) {}

    void addGrid(TKVNDBGrid* grid);
    QList<TKVNDBGrid*> gridsOf(const TDataSet& dataSet) const;
    // Every grid's SaveLayout, as the window does when it is destroyed.
    void saveLayouts();

    void focusControl(QObject* control) override;
    void focusField(TKVQuery& query, const QString& field) override;
    QString controlText(QObject* control) const override;
    void gridsEnabled(TKVQuery& query, bool enabled) override;
    void refreshFooters(TKVQuery& query) override;
    QHash<QString, int> savedLayout(TKVQuery& query) override;
    bool hasSavedLayout(TKVQuery& query) override;
    void deleteFieldLayout(TKVQuery& query, const QString& field) override;
    void prepareGrids(TKVQuery& query) override;

private:
    TKVNDBGrid* layoutGrid(const TKVQuery& query) const;
    QueryViewHooks* next_;
    QList<QPointer<TKVNDBGrid>> grids_;
};

}  // namespace kv
