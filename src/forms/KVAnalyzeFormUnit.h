#pragma once
// The base of the read-only statistics and query windows: one query read for a
// statistic, its list with heading, the statistics command, find, navigation, print
// and close, and the rights switch-over. A statistics window owns one selection
// window; it is shown at the first show and again by "统计F5", keeping its choices.

#include "controls/KVDataSource.h"
#include "data/KVQuery.h"
#include "forms/CommandBar.h"
#include "forms/KVBaseFormUnit.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kv {

class TKVAnalyzeSelectForm;
class TKVNDBGrid;

class TKVAnalyzeForm : public TKVBaseForm {
    Q_OBJECT
public:
    explicit TKVAnalyzeForm(QWidget* owner = nullptr);

    CommandBar* ToolBar1;
    QToolButton* Button_New;
    QToolButton* button_analyze;
    QToolButton* button_find;
    QToolButton* button_First;
    QToolButton* button_Prior;
    QToolButton* button_next;
    QToolButton* button_Last;
    QToolButton* button_print;
    QToolButton* button_close;
    QToolButton* button_Other;
    // Hidden; a window shows it for its own controls in the toolbar.
    QWidget* Panel1000;

    TKVQuery Query;
    TKVDataSource* DS;
    TDataSet* NavigationSet;
    QLabel* LabelHeading;  // the range of the statistic shown
    TKVNDBGrid* DBGrid1;

    // Below the command bar: the heading and the list; a window adds its own parts.
    QWidget* body() const { return body_; }
    QVBoxLayout* bodyLayout() const { return bodyLayout_; }

    // The window's selection window (its child, freed with it); null for windows
    // without the shared statistics pattern.
    TKVAnalyzeSelectForm* SelectForm = nullptr;

    // Closes the query, shows the heading and opens the query on the statement.
    void runStatistic(const QString& sql, const QString& heading);

protected:
    // "统计F5": the selection window again, then the statistic on OK.
    virtual void analyzeClick();
    // Builds the statement from the selection window's choices and runs it (runStatistic).
    virtual void statistic() {}
    virtual void findClick() {}
    virtual void printClick() {}
    virtual void newClick() {}
    virtual void otherClick() {}
    virtual void closeClick() { close(); }

    void firstShow() override;
    bool formKeyDown(QKeyEvent* key) override;

private:
    void firstStatistic();
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
};

}  // namespace kv
