/*
 * Builds the device-settings dialog: a printer group on the left and the till, drawer and
 * display-and-scale groups stacked on the right, each a grid of labelled fields. Each time it is
 * shown, showSettings copies the loaded PosSettings into the fields and the till number is filled
 * in. confirm checks the till number and print mode, reads the fields back through fieldSettings,
 * stores the till number before the settings row, and only after both succeed updates PosSettings
 * and AppSellType in memory. The design button passes a ReceiptTemplateDesign for the sale or
 * return receipt to a designer function that SetReceiptTemplateDesigner can replace.
 */
#include "pos/POSPayDefaultFormUnit.h"

#include "controls/Colors.h"
#include "controls/CommandGuard.h"
#include "controls/FileChooser.h"
#include "controls/KVComboEdit.h"
#include "controls/KVEdit.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "data/ShopUse.h"
#include "platform/Settings.h"
#include "pos/ReceiptTicket.h"
#include "pos/TillIdentity.h"
#include "pos/ReceiptTemplates.h"
#include "printing/PrintTemplateLogic.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// A function-local static is created on first use, so a designer set through
// SetReceiptTemplateDesigner stays in place for every later designClick.
ReceiptTemplateDesigner& Designer() {
    static ReceiptTemplateDesigner designer = DesignReceiptTemplate;
    return designer;
}

// The pos:: text constants are narrow UTF-8 strings; this turns them into QString so they can be
// shown and compared with stored settings.
QString U(const char* text) { return QString::fromUtf8(text); }

// Index -1 leaves the box blank until showSettings picks a value, and confirm refuses to save
// while the print mode box is still blank.
QComboBox* Choice(QWidget* parent, const QStringList& items) {
    auto* box = new QComboBox(parent);
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setMinimumWidth(170);
    return box;
}
// Shows the value; an empty or unknown value shows nothing.
void Show(QComboBox* box, const QString& value) { box->setCurrentIndex(box->findText(value)); }

// Every edit gets the app's edit and focus colours; type and maxLength limit the input, e.g. the
// till number is an integer of at most 2 characters.
TKVEdit* Edit(QWidget* parent, int maxLength, TEditTypes type = TEditTypes::etString) {
    auto* e = new TKVEdit(parent);
    e->EditType = type;
    e->setMaxLength(maxLength);
    e->setColor(ColorFromBgr(AppEditColor));
    e->ColorOnFocus = ColorFromBgr(AppFocusColor);
    return e;
}

// The four port entries for ports 1 to 4. Each list places them after one leading entry, so list
// index n (1..4) is port n, which showSettings and fieldSettings rely on for the display port.
QStringList ComDrives() {
    QStringList l;
    for (int n = 1; n <= 4; ++n) l << pos::ComDriveText(n);
    return l;
}
}  // namespace

// An empty function restores DesignReceiptTemplate, so Designer() never holds an empty function
// for designClick to call.
void SetReceiptTemplateDesigner(ReceiptTemplateDesigner designer) {
    Designer() = designer ? std::move(designer) : ReceiptTemplateDesigner(DesignReceiptTemplate);
}

TPOSPayDefaultForm::TPOSPayDefaultForm(QWidget* parent) : TKVDialog(parent) {
    setObjectName(QStringLiteral("POSPayDefaultForm"));
    setWindowTitle(QStringLiteral("系统设置窗口"));

    till_ = Edit(this, 2, TEditTypes::etInteger);
    printMode_ = Choice(this, {U(pos::kNoPrint), U(pos::kPrint), U(pos::kAskPrint)});
    printerKind_ = Choice(this, {U(pos::kPosPrinter), U(pos::kPlainPrinter)});
    portKind_ = Choice(this, {U(pos::kPortAuto), U(pos::kPortSerial), U(pos::kPortParallel)});
    portNo_ = Edit(this, 1, TEditTypes::etInteger);
    paperWidth_ = Choice(this, {QStringLiteral("75毫米"), QStringLiteral("58毫米")});
    copies_ = Edit(this, 1, TEditTypes::etInteger);
    feed_ = Edit(this, 1, TEditTypes::etInteger);
    points_ = Choice(this, {QStringLiteral("打印会员积分"), QStringLiteral("不打印会员积分")});
    footer1_ = Edit(this, 40);
    footer2_ = Edit(this, 40);
    drawerOpen_ = Choice(this, {U(pos::kDrawerManual), U(pos::kDrawerAuto)});
    drawerDrive_ = Choice(this, {U(pos::kDriveCommand), U(pos::kDriveProgram)});
    // Index 0 drives the drawer through the printer; the port entries follow it.
    drawerPort_ = Choice(this, QStringList{U(pos::kDrawerByPrinter)} + ComDrives());
    drawerProgram_ = new TKVComboEdit(this);
    drawerProgram_->setGlyphKind(TGlyphKind::gkEllipsis);
    drawerProgram_->OnButtonClick = [this] { chooseProgram(); };
    // Index 0 means no customer display and index n means port n.
    displayPort_ = Choice(this, QStringList{QStringLiteral("无顾客显示屏")} + ComDrives());
    scale_ = new QCheckBox(QStringLiteral("启用电子秤条码"), this);
    scaleValue_ = Choice(this, {U(pos::kScaleAmount), U(pos::kScaleWeight)});
    kind_ = Choice(this, {U(pos::kSelling), U(pos::kReturning)});
    payMode_ = Choice(this, {U(pos::kCashPay), U(pos::kCardPay)});
    // The format only matters once scale bar codes are on.
    connect(scale_, &QCheckBox::toggled, scaleValue_, &QWidget::setEnabled);
    // Starts disabled to match the unchecked box; a later setChecked(true) in showSettings emits
    // toggled and enables it.
    scaleValue_->setEnabled(false);
    // Both boxes stay hidden but still carry values: showSettings fills them and fieldSettings and
    // confirm read them back, so the sell type and pay mode pass through a save unchanged.
    kind_->hide();
    payMode_->hide();

    // Each (label, field) pair takes the next grid row with the field in column 1; a null label
    // leaves column 0 empty, as for printerKind_ and the scale check box.
    auto grid = [this](QGroupBox* box, const QList<QPair<const char*, QWidget*>>& rows) {
        auto* g = new QGridLayout(box);
        int r = 0;
        for (const auto& [label, field] : rows) {
            if (label) g->addWidget(new QLabel(QString::fromUtf8(label), box), r, 0);
            g->addWidget(field, r++, 1);
        }
        return box;
    };
    auto* printer = grid(new QGroupBox(QStringLiteral("小票打印机"), this),
                         {{"是否打印小票", printMode_},
                          {nullptr, printerKind_},
                          {"打印机端口类别", portKind_},
                          {"打印机端口号", portNo_},
                          {"小票纸张宽度", paperWidth_},
                          {"小票打印数量", copies_},
                          {"多走纸行数", feed_},
                          {"打印会员积分", points_},
                          {"销售小票后缀1", footer1_},
                          {"销售小票后缀2", footer2_}});
    auto* till = grid(new QGroupBox(QStringLiteral("收银机"), this), {{"收银机号", till_}});
    auto* drawer = grid(new QGroupBox(QStringLiteral("钱箱"), this), {{"钱箱开启设置", drawerOpen_},
                                                                     {"钱箱驱动方式", drawerDrive_},
                                                                     {"钱箱驱动端口", drawerPort_},
                                                                     {"钱箱驱动程序", drawerProgram_}});
    auto* other = grid(new QGroupBox(QStringLiteral("顾客显示屏和电子秤"), this),
                       {{"顾客显示屏端口", displayPort_}, {nullptr, scale_}, {"电子秤条码5位数值", scaleValue_}});

    design_ = new QPushButton(QStringLiteral("设计报表[F5]"), this);
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    cancel_ = new QPushButton(QStringLiteral("取消[F12]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F12, cancel_);
    bindKey(Qt::Key_F5, design_);
    connect(ok_, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { confirm(); }); });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(design_, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { designClick(); }); });

    auto* right = new QVBoxLayout;
    right->addWidget(till);
    right->addWidget(drawer);
    right->addWidget(other);
    right->addStretch();
    auto* columns = new QHBoxLayout;
    columns->addWidget(printer);
    columns->addLayout(right);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(design_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    // Enter and Tab walk the fields in the order they are read.
    QList<QWidget*> order = {till_, printMode_, printerKind_, portKind_, portNo_,      paperWidth_, copies_,
                             feed_,      points_,      footer1_,  footer2_,     drawerOpen_, drawerDrive_,
                             drawerPort_, drawerProgram_, displayPort_, scale_, scaleValue_, ok_, cancel_};
    // Links each widget to the next one in the list, so the 20 widgets get 19 links, ending at the
    // cancel button.
    for (int i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void TPOSPayDefaultForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // The fields are reloaded from PosSettings on every show, so edits left by an earlier cancel
    // are dropped.
    showSettings(PosSettings);
    // A till number that was never entered shows as a blank field.
    till_->setText(TillNumberEntered() ? TillNumber() : QString());
    // A shop shared by several tills asks for the number first.
    if (TillNumberRequired() && till_->text().isEmpty()) till_->setFocus();
    else printMode_->setFocus();
}

void TPOSPayDefaultForm::showSettings(const PosSettingsData& s) {
    Show(printMode_, s.PrintMode);
    Show(printerKind_, s.PrinterKind);
    Show(portKind_, s.PrinterPortKind);
    portNo_->setText(s.PrinterPortNo);
    paperWidth_->setCurrentText(s.wide() ? QStringLiteral("75毫米") : QStringLiteral("58毫米"));
    copies_->setText(QString::number(s.ReceiptCopies));
    feed_->setText(QString::number(s.ExtraFeedLines));
    // Index 0 is the "print points" entry and 1 the "don't print" one.
    points_->setCurrentIndex(s.PrintPoints ? 0 : 1);
    footer1_->setText(s.ReceiptFooter1);
    footer2_->setText(s.ReceiptFooter2);
    // Any stored mode other than the auto text shows as manual, so an empty or unknown value still
    // shows a choice.
    drawerOpen_->setCurrentText(U(s.DrawerOpenMode == U(pos::kDrawerAuto) ? pos::kDrawerAuto : pos::kDrawerManual));
    Show(drawerDrive_, s.DrawerDriveMode);
    Show(drawerPort_, s.DrawerPort);
    // The program path shows only when the drawer is driven by a program; fieldSettings then takes
    // it back, otherwise it saves DrawerKickCommand().
    drawerProgram_->setText(s.drawerByProgram() ? s.DrawerCommand : QString());
    const int display = s.DisplayPort.toInt();
    // "3" selects index 3, the third port; an empty value, "0" or "7" gives 0 or an out-of-range
    // number, which selects "no display".
    displayPort_->setCurrentIndex(display >= 1 && display <= 4 ? display : 0);
    scale_->setChecked(s.ScaleBarcodeOn);
    Show(scaleValue_, s.ScaleBarcodeValue);
    // A stored format not found in the list falls back to the first entry, the amount format.
    if (scaleValue_->currentIndex() < 0) scaleValue_->setCurrentIndex(0);
    // The sell type comes from AppSellType rather than from the settings row.
    Show(kind_, AppSellType);
    Show(payMode_, s.PayModeSetting);
}

PosSettingsData TPOSPayDefaultForm::fieldSettings() const {
    PosSettingsData s;
    s.PrintMode = printMode_->currentText();
    // Only index 1 saves the plain printer, so a blank box (index -1) saves the POS printer; paper
    // width, scale format and pay mode below follow the same pattern.
    s.PrinterKind = printerKind_->currentIndex() == 1 ? U(pos::kPlainPrinter) : U(pos::kPosPrinter);
    s.PrinterPortKind = portKind_->currentText();
    s.PrinterPortNo = portNo_->text().trimmed();
    s.PaperWidth = paperWidth_->currentIndex() == 0 ? QStringLiteral("75") : QStringLiteral("58");
    // A blank or "0" field gives toInt 0 and a negative number is below 1, so at least one copy is
    // always saved.
    s.ReceiptCopies = qMax(1, copies_->text().toInt());
    s.ExtraFeedLines = feed_->text().toInt();
    s.PrintPoints = points_->currentIndex() == 0;
    s.ReceiptFooter1 = footer1_->text();
    s.ReceiptFooter2 = footer2_->text();
    s.DrawerOpenMode = drawerOpen_->currentText();
    s.DrawerDriveMode = drawerDrive_->currentText();
    s.DrawerPort = drawerPort_->currentText();
    s.DrawerCommand = s.drawerByProgram() ? drawerProgram_->text().trimmed() : DrawerKickCommand();
    // Index 2 saves "2"; index 0, no display, saves an empty string.
    s.DisplayPort = displayPort_->currentIndex() > 0 ? QString::number(displayPort_->currentIndex()) : QString();
    s.ScaleBarcodeOn = scale_->isChecked();
    s.ScaleBarcodeValue = scaleValue_->currentIndex() == 1 ? U(pos::kScaleWeight) : U(pos::kScaleAmount);
    s.PayModeSetting = payMode_->currentIndex() == 1 ? U(pos::kCardPay) : U(pos::kCashPay);
    return s;
}

void TPOSPayDefaultForm::confirm() {
    const QString till = till_->text().trimmed();
    QString refusal = TillNumberRefusal(till);
    // Only a non-empty number that passes TillNumberRefusal is checked for being taken; toInt
    // drops leading zeros, so "03" is checked as "3".
    if (refusal.isEmpty() && !till.isEmpty()) refusal = TillTakenText(QString::number(till.toInt()));
    if (!refusal.isEmpty()) {
        ShowWarningOn(this, refusal);
        till_->setFocus();
        till_->selectAll();
        return;
    }
    if (printMode_->currentText().isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须选择是否打印单据"));
        printMode_->setFocus();
        return;
    }
    const PosSettingsData s = fieldSettings();
    // A blank hidden kind box keeps the current AppSellType.
    const QString kind = kind_->currentText().isEmpty() ? AppSellType : kind_->currentText();
    // The number first: the settings are this till's own (a row of its number).
    if (!SetTillNumber(till)) return;
    // The dialog stays open when SetTillNumber refuses (above) or the save fails, and nothing in
    // memory has changed yet.
    if (!SavePosSettings(AppPosLetter, s, kind)) {
        ShowWarningOn(this, QStringLiteral("数据保存过程发生错误"));
        return;
    }
    // The running settings change only after the row is saved, so a failed save leaves them as
    // they were.
    PosSettings = s;
    AppSellType = kind;
    accept();
}

void TPOSPayDefaultForm::chooseProgram() {
    const QString path = ChooseOpenFile(QString(), QString(), this);
    // An empty path means the file chooser was cancelled; the field keeps its current text.
    if (!path.isEmpty()) drawerProgram_->setText(path);
}

void TPOSPayDefaultForm::designClick() {
    const int choice = ChooseOption(QStringLiteral("操作选择窗口"), QStringLiteral("设置商品销售单据"),
                                    QStringLiteral("设置商品退货单据"), this);
    // 0 means neither receipt was chosen; 1 is the sale receipt and 2 the return receipt.
    if (choice == 0) return;
    const bool selling = choice == 1;
    ReceiptTemplateDesign d;
    d.printIndex = selling ? QStringLiteral("SellPOSPayForm") : QStringLiteral("ReturnPOSPayForm");
    d.title = selling ? QStringLiteral("设置商品销售单据(报表模版)") : QStringLiteral("设置商品退货单据(报表模版)");
    d.reportName = selling ? QStringLiteral("商品销售单据") : QStringLiteral("商品退货单据");
    // Both receipts bind to the same master and detail queries; only the index, title and report
    // name differ.
    d.bindings = {QStringLiteral("M,SellPosForm.Query"), QStringLiteral("D,SellPosForm.QyDetail")};
    d.fields = SalesPrintFields();
    d.templateFolder = ShopTemplateStore().dir;
    d.templateTable = ShopTemplateStore().table;
    d.storeName = AppStoreName;
    // exportEnabled keeps its default of false.
    Designer()(this, d);
}

}  // namespace kv
