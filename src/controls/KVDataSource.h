#pragma once
// The data source: follows a data set's state and gives the window's controls and
// buttons the browse or edit look, within the user's rights.

#include "controls/DataSourceLook.h"
#include "data/DataSet.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace kv {

class TKVDataSource : public QObject, public DataSetObserver {
    Q_OBJECT
public:
    TKVDataSource(TDataSet* dataSet, QWidget* owner);
    ~TKVDataSource() override;
    TDataSet* dataSet() const { return dataSet_; }

    QColor BrowseColor = QColor(248, 252, 226);
    QColor EditColor = Qt::white;
    QColor ColorOnFocus = QColor(0xC7, 0xF7, 0xF8);
    bool ActiveColor = true;
    bool IS_MASTER_CHANGE = true;
    bool IS_DETAIL_CHANGE = false;
    Rights rights;

    // A tool or push button (any QObject with an "enabled" property: buttons, actions).
    void setButton(ButtonRole role, QObject* button);
    // The controls that show this data set and follow its looks; a data-bound control
    // names its field, so a failed check can put the focus on it.
    void addControl(QWidget* control, ControlKind kind, const QString& field = {});
    // The first control bound to the field whose tag is 0, 2, 500 or 502; null when none.
    QWidget* controlFor(const QString& field) const;
    std::function<void()> OnStateChange;

    void applyLook();
    bool editLook() const;

private:
    void stateChanged(TDataSet&) override;
    void dataSetDestroyed(TDataSet&) override { dataSet_ = nullptr; }
    TDataSet* dataSet_;
    QPointer<QWidget> owner_;
    QList<QPair<ButtonRole, QPointer<QObject>>> buttons_;
    struct Control {
        QPointer<QWidget> widget;
        ControlKind kind;
        QString field;
    };
    QList<Control> controls_;
};

}  // namespace kv
