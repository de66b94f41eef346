#pragma once
// "打印报表选择窗口": the templates of one report group, to add, edit, delete, preview
// and print them, and the group's spreadsheet export. A report window fills the values
// and shows it modally:
//
//   TSelectPrintTableForm f(this);
//   f.PrintIndex = "1SumPOSForm";
//   f.TemplateKind = 1;
//   f.SingleFields = {{"SELL_ID", "单据编号", "M", true, true}, ...};
//   f.DataQuery = &Query;
//   f.TemplateDir = AppDataDir;
//   RunModal(f);

#include "controls/KVDialog.h"
#include "printing/KVExcelUnit.h"
#include "printing/PrintTemplateLogic.h"

#include <QList>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace kv {

class TDataSet;

class TSelectPrintTableForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSelectPrintTableForm(QWidget* parent = nullptr);

    QString PrintIndex;
    int TemplateKind = 1;  // 1 "M", 2 "MD"
    TPrintFieldsArray SingleFields;
    TPrintFieldsArray MasterDetailFields;
    QString MasterBinding;  // "M,SellPosForm.Query"
    QString DetailBinding;  // "D,SellPosForm.QyDetail"
    QString TemplateDir;
    QString TemplateTable;
    QString StoreName;      // empty: AppStoreName
    bool SingleTemplate = false;
    bool RollPaper = false;
    TDataSet* DataQuery = nullptr;
    // Export: ExcelFields, ExcelTitles, ExcelFooter, ExcelSerial and the sheet name.
    TExcelExport Excel;
    bool ExcelEnabled = false;

    // The titles listed (at most 8) and their catalogue rows.
    const std::vector<TTemplateEntry>& listed() const { return listed_; }
    void select(int item);  // 0-based; -1 none
    void refill();

    void addTemplate();
    void editTemplate();
    void deleteTemplate();
    void previewTemplate();
    void printTemplate();
    void exportExcel();

    QGroupBox* listBox;
    QList<QRadioButton*> titles;
    QCheckBox* wholePageBox;
    QPushButton *addButton, *editButton, *deleteButton, *previewButton, *printButton, *excelButton, *closeButton;

    // Opens the designer (modal); a test may replace it.
    static std::function<void(class TPrintDesignForm&)>& DesignerRunner();

protected:
    void showEvent(QShowEvent* e) override;

private:
    enum class Action { Edit, Delete, Print, Preview };
    std::optional<TTemplateEntry> chosenFor(Action a);
    void output(bool print);
    TTemplateStore store() const { return {TemplateDir, TemplateTable}; }
    void openDesigner(const QString& type, const std::optional<TTemplateEntry>& entry);
    std::vector<TTemplateEntry> all_;
    std::vector<TTemplateEntry> listed_;
    bool prepared_ = false;
};

}  // namespace kv
