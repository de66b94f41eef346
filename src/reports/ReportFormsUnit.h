#pragma once
// The four statistics report windows, their selection window and the employee finder.

#include "forms/AnalyzeSelectFormUnit.h"
#include "forms/KVAnalyzeFormUnit.h"
#include "reports/ReportsLogic.h"

#include <QStringList>
#include <functional>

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

enum class ReportKind { PayReturn, PlanReturn, StockEndproduct, SellEndproduct };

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
    TKVQuery QyMoney;
    TKVDataSource* DSMoney = nullptr;
    TKVNDBGrid* detailGrid = nullptr;
    void showDetailPage();
    void reloadDetail();

    // The buttons of the page "[B]".
    QPushButton* accountButton = nullptr;
    QPushButton* paidButton = nullptr;      // receivables and payables only
    QPushButton* receivedButton = nullptr;
    void accountClick();
    void paidClick();
    void receivedClick();
    // Opens the purchasing window that shows a row: what is "商品采购入库单",
    // "商品采购退货单", "应付帐款", "应收帐款", "付款记录" or "收款记录"; given the
    // row's BILL_RECORD_ID. The purchasing windows set it; unset, the user is told.
    std::function<void(const QString& what, const QString& billRecordId)> OpenDisplay;

protected:
    void statistic() override;
    void printClick() override;
    bool formKeyDown(QKeyEvent* key) override;

private:
    void pageChanged();
    QString heading_;
};

TKVBaseForm* NewSumStockPayReturnForm(QWidget* owner);
TKVBaseForm* NewSumStockPlanReturnForm(QWidget* owner);
TKVBaseForm* NewSumStockEndproductForm(QWidget* owner);
TKVBaseForm* NewSumSellEndproductForm(QWidget* owner);

}  // namespace kv
