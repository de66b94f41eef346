#pragma once
// The base of every business window: a separate top-level window in front of the main
// window, carrying the component the main window talks to, the user's rights on the
// window's program, the exclusion groups and the refusal to close while a row is
// being edited.

#include "data/DataSet.h"
#include "data/UserRights.h"
#include "forms/ExclusionGroups.h"
#include "forms/FormQueryHooks.h"
#include "forms/KVChildUnit.h"
#include "forms/KVSetFormUnit.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace kv {

class TDataSet;
class TKVQuery;
class TKVDataSource;

class TKVBaseForm : public QWidget {
    Q_OBJECT
public:
    // owner: the main window; the window stays in front of it.
    explicit TKVBaseForm(QWidget* owner = nullptr);
    ~TKVBaseForm() override;

    TKVChild* KVChild;
    TKVSetForm KVSetForm;

    QString RightGroupName;
    QString RightProgramName;
    TFormRights FormRights;
    // The main window's toolbar and menu, handed over for the exclusion groups.
    QPointer<QWidget> LockBarA, LockMenuA, LockBarB, LockMenuB;
    bool LockAlt = false;
    bool closing = false;
    int HelpContext = 0;  // help topic while the window is active (0: leave it)

    // The name the main window registers it under ("SellPosForm" for TSellPosForm).
    QString registrationName() const { return objectName(); }

    // Working month and day, user and date for audit columns and numbering; the grids
    // and controls of the window answer the query's questions.
    void prepareQuery(TKVQuery& query);
    // Rights and colours of a data source, and its buttons set for the current state.
    void prepareDataSource(TKVDataSource& source);
    // A data set of the window: closing is refused while it is edited (tag 0 only), and it
    // is closed when the window goes.
    void addDataSet(TDataSet* dataSet, int tag = 0);
    FormQueryHooks& queryHooks() { return hooks_; }
    bool firstShowDone() const { return firstShowDone_; }

    // Runs a command of the window: errors reach the application's handler.
    bool run(const std::function<void()>& command);

protected:
    // Once, before the window is first shown (re-activation does not run it again).
    virtual void firstShow();
    // The window's own say on closing, after the edited-data check.
    virtual bool formCloseQuery() { return true; }
    // The window's own clean-up, after its data sets are closed and grids saved.
    virtual void formDestroy() {}
    // Keys after the component's Enter and arrow handling; true uses the key.
    virtual bool formKeyDown(QKeyEvent* key) { return false; }

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void finish();
    ExclusionTargets targetsA() const { return {LockBarA, LockMenuA}; }
    ExclusionTargets targetsB() const { return {LockBarB, LockMenuB}; }

    // The window's data sets; one that goes away (a member of a derived window dies
    // before this base) leaves the list at once.
    class OwnDataSets : public DataSetObserver {
    public:
        ~OwnDataSets() override;
        void add(TDataSet* dataSet, int tag);
        struct Entry {
            TDataSet* dataSet;
            int tag;
        };
        QList<Entry> entries;

    private:
        void dataSetDestroyed(TDataSet& ds) override;
    };
    OwnDataSets dataSets_;
    FormQueryHooks hooks_;
    bool firstShowDone_ = false;
    bool countedA_ = false, countedB_ = false;
    bool finished_ = false;
};

}  // namespace kv
