#pragma once
// What a window's queries ask of the window: its grids (layouts, footers, enabling),
// the control bound to a field (the focus after a failed check) and a control's text.

#include "controls/GridViewHooks.h"

#include <QList>
#include <QPointer>

class QWidget;

namespace kv {

class TKVDataSource;

class FormQueryHooks : public GridViewHooks {
public:
    FormQueryHooks() : GridViewHooks(nullptr) {}
    void addDataSource(TKVDataSource* source);
    // The grids among the window's children; call again after adding grids.
    void collectGrids(QWidget* window);

    void focusControl(QObject* control) override;
    void focusField(TKVQuery& query, const QString& field) override;
    QString controlText(QObject* control) const override;

private:
    QList<QPointer<TKVDataSource>> sources_;
};

}  // namespace kv
