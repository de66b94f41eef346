#pragma once
// The four statistics report windows, their selection window and the employee finder.

#include "forms/AnalyzeSelectFormUnit.h"
#include "forms/KVAnalyzeFormUnit.h"
#include "reports/ReportsLogic.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace kv {

class TKVComboEdit;
class TSelectEndproductTypeForm;
class TSelectProviderRegionForm;

// "员工选择窗口": one employee's name, required on OK.
class TFindEmlpoyeeForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TFindEmlpoyeeForm(QWidget* parent = nullptr);
    TKVComboEdit* nameEdit;
    QPushButton* okButton;
    QPushButton* closeButton;
    QString employeeName() const;
};

// "统计报表选择窗口" of every report: dates, sort, and the provider/status or goods scope.
class TSumReportSelectForm : public TKVAnalyzeSelectForm {
    Q_OBJECT
public:
    TSumReportSelectForm(ReportKind kind, QWidget* parent = nullptr);
    ReportKind kind;
    QButtonGroup* sortGroup;
    QButtonGroup* providerGroup = nullptr;  // provider reports and purchase goods
    QButtonGroup* statusGroup = nullptr;
    QButtonGroup* goodsGroup = nullptr;     // goods reports

    // The result of the last OK.
    QDate From, To;
    int Sort = 0;
    ScopePart Scope;     // provider and status
    ScopePart Category;  // goods reports

    // The pickers, replaceable by tests: true with the choice, false when closed.
    std::function<bool(QString& name, QString& code)> FindProvider;
    std::function<bool(QString& name)> FindEmployee;
    std::function<bool(QString& name, QString& condition)> FindRegion;
    std::function<bool(QString& name, QString& condition)> FindCategory;

protected:
    bool checkChoices() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool pickInto(TKVComboEdit* edit);
    TSelectProviderRegionForm* regionPicker_ = nullptr;
    TSelectEndproductTypeForm* typePicker_ = nullptr;
};

class TSumReportForm : public TKVAnalyzeForm {
    Q_OBJECT
public:
    TSumReportForm(ReportKind kind, QWidget* owner = nullptr);
    ~TSumReportForm() override;
    ReportKind kind;
    TSumReportSelectForm* selection() const { return static_cast<TSumReportSelectForm*>(SelectForm); }
    QString WhereText;  // the date and scope condition of the last run

    // The provider reports' second page.
    QTabWidget* pages = nullptr;
    QWidget* firstPage = nullptr;
    QWidget* detailPage = nullptr;
    QLabel* detailHeading = nullptr;
    QLabel* providerLine = nullptr;       // payment report: the provider and its two totals
    std::vector<QWidget*> rowFields;      // payment report: the current row's fields
    TKVQuery QyMoney;
    TKVDataSource* DSMoney = nullptr;
    TKVNDBGrid* detailGrid = nullptr;
    void showDetailPage();
    // Reads the provider's rows unless they are shown already; force reads them again
    // and keeps the current row.
    void reloadDetail(bool force = false);

    // The buttons of the page "[B]".
    QPushButton* accountButton = nullptr;
    QPushButton* paidButton = nullptr;      // receivables and payables only
    QPushButton* receivedButton = nullptr;
    void accountClick();
    void paidClick();
    void receivedClick();
    // Opens the window registered under a name for one record (the row's columns by
    // name, with ADD_RIGHT and PRINT_RIGHT for the money pop-ups); false when this build
    // has no such window. Set from RecordWindows(); tests may replace it.
    std::function<bool(const QString& windowName, const QVariantHash& record)> OpenRecordWindow;
    // How every report window opens those windows: the program sets it from its window
    // catalog, so the purchasing windows are found by name without a link to them.
    static std::function<bool(QWidget* owner, const QString& windowName, const QVariantHash& record)>& RecordWindows();

protected:
    void firstShow() override;
    void statistic() override;
    void printClick() override;
    bool formKeyDown(QKeyEvent* key) override;

private:
    void pageChanged();
    bool openRecord(const QString& windowName, const QString& caption, QVariantHash record);
    QString heading_;
};

TKVBaseForm* NewSumStockPayReturnForm(QWidget* owner);
TKVBaseForm* NewSumStockPlanReturnForm(QWidget* owner);
TKVBaseForm* NewSumStockEndproductForm(QWidget* owner);
TKVBaseForm* NewSumSellEndproductForm(QWidget* owner);

}  // namespace kv
