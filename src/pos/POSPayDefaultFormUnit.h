#pragma once
// "系统设置窗口": the front desk's device settings (receipt printer, cash drawer,
// customer display, scale bar codes), saved in the settings row.

#include "controls/KVDialog.h"
#include "pos/PosSettings.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace kv {

class TKVEdit;
class TKVComboEdit;

// What the report-template designer is opened with for a receipt template.
struct ReceiptTemplateDesign {
    QString printIndex;  // "SellPOSPayForm" or "ReturnPOSPayForm"
    QString title;       // "设置商品销售单据(报表模版)"
    QString reportName;  // "商品销售单据"
    QStringList bindings;  // "M,SellPosForm.Query", "D,SellPosForm.QyDetail"
    QList<QPair<QString, QString>> fields;
    QString templateFolder;
    QString templateTable;  // a server shop keeps its bodies in a table
    QString storeName;
    bool exportEnabled = false;
};
using ReceiptTemplateDesigner = std::function<void(QWidget* owner, const ReceiptTemplateDesign&)>;
// "打印报表选择窗口" for the receipt templates, the export button hidden: the designer
// "设计报表" opens unless a test replaced it.
void DesignReceiptTemplate(QWidget* owner, const ReceiptTemplateDesign& design);
// Replaces the template windows (a test's hook); an empty one restores them.
void SetReceiptTemplateDesigner(ReceiptTemplateDesigner designer);

class TPOSPayDefaultForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TPOSPayDefaultForm(QWidget* parent = nullptr);

    TKVEdit* tillBox() const { return till_; }
    QComboBox* printModeBox() const { return printMode_; }
    QComboBox* portKindBox() const { return portKind_; }
    TKVEdit* portNoBox() const { return portNo_; }
    QComboBox* printerKindBox() const { return printerKind_; }
    QComboBox* paperWidthBox() const { return paperWidth_; }
    TKVEdit* copiesBox() const { return copies_; }
    TKVEdit* feedBox() const { return feed_; }
    QComboBox* pointsBox() const { return points_; }
    TKVEdit* footer1Box() const { return footer1_; }
    TKVEdit* footer2Box() const { return footer2_; }
    QComboBox* drawerOpenBox() const { return drawerOpen_; }
    QComboBox* drawerDriveBox() const { return drawerDrive_; }
    QComboBox* drawerPortBox() const { return drawerPort_; }
    TKVComboEdit* drawerProgramBox() const { return drawerProgram_; }
    QComboBox* displayPortBox() const { return displayPort_; }
    QCheckBox* scaleBox() const { return scale_; }
    QComboBox* scaleValueBox() const { return scaleValue_; }
    QPushButton* designButton() const { return design_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The settings as the fields show them.
    PosSettingsData fieldSettings() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showSettings(const PosSettingsData& s);
    void confirm();
    void designClick();
    void chooseProgram();

    TKVEdit* till_;  // this machine's till number
    QComboBox* printMode_;
    QComboBox* portKind_;
    TKVEdit* portNo_;
    QComboBox* printerKind_;
    QComboBox* paperWidth_;
    TKVEdit* copies_;
    TKVEdit* feed_;
    QComboBox* points_;
    TKVEdit* footer1_;
    TKVEdit* footer2_;
    QComboBox* drawerOpen_;
    QComboBox* drawerDrive_;
    QComboBox* drawerPort_;
    TKVComboEdit* drawerProgram_;
    QComboBox* displayPort_;
    QCheckBox* scale_;
    QComboBox* scaleValue_;
    QComboBox* kind_;     // hidden "默认单据类别"
    QComboBox* payMode_;  // hidden "默认付款方式"
    QPushButton* design_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace kv
