/*
 * A master-detail window for one kind of stock document, a purchase or a purchase return, with a
 * list page, an edit page for head and lines, and a payment page. The kind picks the column names
 * through columns() and the labels, SetUpStockBillHead and SetUpStockBillLines configure the two
 * queries, and QyMoney follows QyMaster. Typing in the line or head amount edits recomputes the
 * linked amounts, using the rounding read in firstShow. Saves and deletes on the detail or money
 * pages rewrite the document totals in the database and reload them. Checking verifies or resets
 * the whole document, or on the money page flips one payment's status.
 */
#include "purchasing/StockBillFormUnit.h"

#include "controls/SelectEmployeeFormUnit.h"
#include "purchasing/CostPriceFormUnit.h"
#include "purchasing/MoneyRowFields.h"
#include "purchasing/ProviderPickersUnit.h"

#include "controls/ErrorMsgFormUnit.h"
#include "controls/GridColumns.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/LookupPickers.h"
#include "controls/ModalRunner.h"
#include "controls/SelectDataFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "forms/FieldPanel.h"
#include "goods/GoodsWindows.h"
#include "purchasing/SetStockFormUnit.h"
#include "purchasing/StockBillPrint.h"

#include <QDate>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {
namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TStockBillForm::TStockBillForm(StockBillKind kind, QWidget* owner) : TKVBillForm(owner), kind_(kind) {
    const StockColumns& c = columns();
    const bool ret = kind == StockBillKind::Return;
    setObjectName(ret ? S("StockReturnForm") : S("StockIntoForm"));
    setWindowTitle(ret ? S("商品采购退货单管理窗口") : S("商品采购入库单管理窗口"));
    RightGroupName = S("商品采购管理");
    RightProgramName = c.autoSwitch;
    DocumentName = c.billType;
    LineName = ret ? S("退货商品明细") : S("入库商品明细");
    // The list head ends in AND, so a condition can be appended to it before ListSqlOrder.
    ListSqlHead = S("SELECT * FROM KV_STOCK_MASTER_TABLE WHERE  BILL_TYPE = ") + Quoted(c.billType) + S(" AND ");
    ListSqlOrder = S(" ORDER BY BILL_ID");
    PageControl1->setTabText(0, ret ? S("退货单浏览") : S("入库单浏览"));
    PageControl1->setTabText(1, ret ? S("退货单编辑") : S("入库单编辑"));
    const QString dateLabel = ret ? S("退货日期") : S("采购日期");
    const QString shouldLabel = ret ? S("实退金额") : S("实购金额");
    const QString alreadyLabel = ret ? S("已收金额") : S("已付金额");
    const QString oweLabel = ret ? S("未收金额") : S("未付金额");

    SetUpStockBillHead(QyMaster, kind, AppUserName, QDate::currentDate());
    // A new document keeps the employee of the one shown before it.
    QyMaster.BeforeInsert = [this](TDataSet& head) {
        // This runs before the insert, while the head still points at the shown document. A closed
        // or empty list clears the carried name.
        previousEmployee_ = head.active() && !head.isEmpty() ? head.fieldByName(S("EMPLOYEE_NAME")).asString() : QString();
    };
    // The set-up's own OnNewRecord is kept and called first, so the carried employee only
    // overrides its default.
    const auto fillNew = QyMaster.OnNewRecord;
    QyMaster.OnNewRecord = [this, fillNew](TDataSet& head) {
        fillNew(head);
        if (!previousEmployee_.isEmpty()) head.fieldByName(S("EMPLOYEE_NAME")).setValue(previousEmployee_);
    };
    // A document with payment rows cannot be deleted. AbortAction stops the delete after the
    // warning.
    QyMaster.BeforeDelete = [this](TDataSet& head) {
        if (StockBillHasMoneyRows(head.fieldByName(S("BILL_RECORD_ID")).asString())) {
            ShowWarning(S(kStockBillHasMoney));
            AbortAction();
        }
    };

    SetUpStockBillLines(QyDetail, QyMaster, kind, AppUserName, QDate::currentDate());

    auto* head = new FieldPanel(DSMaster, SheetDetail, 4);
    // The provider first: a provider looked up moves the focus on to the date.
    EditBillId = head->edit(S("单据编号"), S("BILL_ID"));
    EditProviderId = head->edit(S("厂商编号"), S("PROVIDER_ID"));
    EditProviderName = head->buttonEdit(S("厂商名称"), S("PROVIDER_NAME"), [this] { run([this] { pickProvider(QString()); }); });
    EditBillDate = head->edit(dateLabel, S("BILL_DATE"), TEditTypes::etDate);
    EditEmployee = head->buttonEdit(S("经办人员"), S("EMPLOYEE_NAME"), [this] {
        // The employee and invoice pickers write only while the head is being edited.
        if (!QyMaster.editing()) return;
        QString id, name;
        if (PickEmployee(id, name, this)) QyMaster.fieldByName(S("EMPLOYEE_NAME")).setValue(name);
    });
    head->buttonEdit(S("发票类别"), S("INVOICE_TYPE"), [this] {
        if (!QyMaster.editing()) return;
        QString text = QyMaster.fieldByName(S("INVOICE_TYPE")).asString(), marker;
        // The invoice type is taken only when the picker returns a non-empty marker.
        PickInvoiceType(text, marker);
        if (!marker.isEmpty()) QyMaster.fieldByName(S("INVOICE_TYPE")).setValue(text);
    });
    head->edit(S("发票编号"), S("INVOICE_ID"));
    if (ret) head->edit(S("退货原因"), S("RETURN_CAUSE"));
    // The goods amount, paid and owed fields are read-only here. Tax and the amount due can be
    // typed, and each follows the other through headTyped.
    head->edit(S("商品金额"), c.headMoney, TEditTypes::etFloat)->setReadOnly(true);
    EditHeadTax = head->edit(S("税金折扣"), c.headTax, TEditTypes::etFloat);
    EditHeadShould = head->edit(shouldLabel, c.headShould, TEditTypes::etFloat);
    head->edit(alreadyLabel, c.headAlready, TEditTypes::etFloat)->setReadOnly(true);
    head->edit(oweLabel, c.headOwe, TEditTypes::etFloat)->setReadOnly(true);
    head->edit(S("备注"), S("NOTE"));
    auto* line = new FieldPanel(DSDetail, SheetDetail, 5);
    EditGoodsId = line->edit(S("商品编码"), S("ENDPRODUCT_ID"));
    EditGoodsName = line->buttonEdit(S("商品名称"), S("ENDPRODUCT_NAME"), [this] { run([this] { pickGoods({}); }); });
    line->edit(S("商品单位"), S("ENDPRODUCT_UNIT"))->setReadOnly(true);
    EditPrice = line->edit(S("商品单价"), c.price, TEditTypes::etFloat);
    EditNumber = line->edit(S("商品数量"), c.number, TEditTypes::etFloat);
    EditMoney = line->edit(S("商品金额"), c.money, TEditTypes::etFloat);
    EditTax = line->edit(S("税金折扣"), c.tax, TEditTypes::etFloat);
    EditDetail = line->edit(shouldLabel, c.detail, TEditTypes::etFloat);
    line->edit(S("备注"), S("NOTE"));
    ButtonCostPrice = new QPushButton(S("成本价格"), SheetDetail);
    // Turning off auto-default keeps the button from becoming the default that Enter presses in
    // the line fields.
    ButtonCostPrice->setAutoDefault(false);
    connect(ButtonCostPrice, &QPushButton::clicked, this, [this] { run([this] { showCostPrice(); }); });
    line->add(QString(), ButtonCostPrice);
    detailLayout()->insertWidget(0, head);
    detailLayout()->insertWidget(1, line);
    QyMaster.activeControlObject = EditProviderName;
    QyDetail.activeControlObject = EditGoodsId;

    // Line arithmetic follows what is typed.
    connect(EditPrice, &QLineEdit::textEdited, this, [this] { lineTyped(columns().price); });
    connect(EditNumber, &QLineEdit::textEdited, this, [this] { lineTyped(columns().number); });
    connect(EditMoney, &QLineEdit::textEdited, this, [this] { lineTyped(columns().money); });
    connect(EditTax, &QLineEdit::textEdited, this, [this] { lineTyped(columns().tax); });
    connect(EditDetail, &QLineEdit::textEdited, this, [this] { lineTyped(columns().detail); });
    // Header: tax and amount due follow each other.
    connect(EditHeadTax, &QLineEdit::textEdited, this, [this] { headTyped(true); });
    connect(EditHeadShould, &QLineEdit::textEdited, this, [this] { headTyped(false); });
    // Enter in the code and name fields looks the typed text up before the focus moves.
    const auto lookUp = [this](void (TStockBillForm::*find)(bool, bool&), bool byName) {
        return [this, find, byName](bool& handled) { run([&] { (this->*find)(byName, handled); }); };
    };
    EditGoodsId->OnSelect = lookUp(&TStockBillForm::lookUpGoods, false);
    EditGoodsName->OnSelect = lookUp(&TStockBillForm::lookUpGoods, true);
    EditProviderId->OnSelect = lookUp(&TStockBillForm::lookUpProvider, false);
    EditProviderName->OnSelect = lookUp(&TStockBillForm::lookUpProvider, true);
    // buildMoneyPage must come before colourGrids, because it creates DBGrid3, which colourGrids
    // gives a handler.
    buildMoneyPage();
    colourGrids();
    button_check->setText(S("审核"));
    button_Set->show();
    resize(900, 600);
}

void TStockBillForm::buildMoneyPage() {
    const StockColumns& c = columns();
    const bool ret = kind_ == StockBillKind::Return;
    QyMoney.name = S("QyMoney");
    QyMoney.cachedUpdates = true;
    QyMoney.ActiveStatus = true;  // a payment is edited only while its own status allows
    QyMoney.addStatusEditValue(S("未审核"));
    QyMoney.setTableName(S("KV_STOCK_MONEY_TABLE"));
    QyMoney.useTableStatements();
    // The :BILL_RECORD_ID parameter, with QyMaster as master, ties the rows to the shown document,
    // ordered by date and then by number.
    QyMoney.setSql(S("SELECT * FROM KV_STOCK_MONEY_TABLE WHERE BILL_RECORD_ID = :BILL_RECORD_ID ORDER BY MONEY_DATE,MONEY_ID"));
    QyMoney.setMaster(&QyMaster);
    QyMoney.FieldsData = {
        {.FieldName = "MONEY_DATE", .DisplayLabel = ret ? "收款日期" : "单据日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "MONEY_NAME", .DisplayLabel = "帐款名称", .DisplayWidth = 14},
        {.FieldName = "PAY_MODE", .DisplayLabel = "付款方式", .DisplayWidth = 10},
        {.FieldName = c.moneyAmount, .DisplayLabel = ret ? "收款金额" : "付款金额", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "MONEY_ID", .DisplayLabel = ret ? "收款单号" : "付款单号", .DisplayWidth = 12},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 8},
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 16}};
    // A new payment takes the head's record, provider and region from QyMaster. It starts
    // unverified, stamped with the user and today's ISO date.
    QyMoney.InsertData = {
        {.FieldName = "MONEY_RECORD_ID", .Kind = "T", .Prefix = c.prefix},
        {.FieldName = "BILL_RECORD_ID", .Value = "BILL_RECORD_ID", .SourceDataSet = &QyMaster, .Kind = "B"},
        {.FieldName = "PROVIDER_ID", .Value = "PROVIDER_ID", .SourceDataSet = &QyMaster, .Kind = "B"},
        {.FieldName = "PROVIDER_NAME", .Value = "PROVIDER_NAME", .SourceDataSet = &QyMaster, .Kind = "B"},
        {.FieldName = "PROVIDER_REGION_ID", .Value = "PROVIDER_REGION_ID", .SourceDataSet = &QyMaster, .Kind = "B"},
        {.FieldName = "MONEY_TYPE", .Label = "单据类别", .Value = c.moneyType, .Kind = "A"},
        {.FieldName = "STATUS", .Label = "状态", .Value = "未审核", .Kind = "A"},
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = QDate::currentDate().toString(Qt::ISODate), .Kind = "A"}};
    // A payment needs a document. With the head closed or empty, the insert is aborted after the
    // warning.
    QyMoney.BeforeInsert = [this](TDataSet&) {
        if (!QyMaster.active() || QyMaster.isEmpty()) {
            ShowWarning(kind_ == StockBillKind::Return ? S("没有商品采购退货单，不能有商品退货付款记录")
                                                       : S("没有商品采购入库单，不能有商品采购付款记录"));
            AbortAction();
        }
    };
    QyMoney.OnNewRecord = [this](TDataSet& row) {
        row.fieldByName(S("MONEY_DATE")).setValue(QDate::currentDate().toString(Qt::ISODate));
        row.fieldByName(S("MONEY_NAME")).setValue(columns().billType);
    };
    // A payment carries no receipt amount and a receipt no payment.
    QyMoney.BeforePost = [this](TDataSet& row) {
        // On every post, a return zeroes PAY_MONEY and a stock-in zeroes RETURN_MONEY.
        row.fieldByName(kind_ == StockBillKind::Return ? S("PAY_MONEY") : S("RETURN_MONEY")).setValue(0);
    };
    DSMoney = new TKVDataSource(&QyMoney, this);
    SheetMoney = new QWidget;
    auto* fields = new FieldPanel(DSMoney, SheetMoney, 4);
    fields->edit(ret ? S("收款日期") : S("单据日期"), S("MONEY_DATE"), TEditTypes::etDate);
    const MoneyRowPickers pickers = AddMoneyRowPickers(*fields, QyMoney);
    EditMoneyName = pickers.moneyName;
    EditPayMode = pickers.payMode;
    EditPayMoney = fields->edit(ret ? S("收款金额") : S("付款金额"), c.moneyAmount, TEditTypes::etFloat);
    fields->edit(ret ? S("收款单号") : S("付款单号"), S("MONEY_ID"));
    fields->edit(S("经办人员"), S("EMPLOYEE_NAME"));
    fields->edit(S("备注"), S("NOTE"));
    QyMoney.activeControlObject = EditPayMoney;
    auto* heads = new FieldPanel(DSMaster, SheetMoney, 4);
    heads->edit(ret ? S("实退金额") : S("实购金额"), c.headShould, TEditTypes::etFloat)->setReadOnly(true);
    heads->edit(ret ? S("已收金额") : S("已付金额"), c.headAlready, TEditTypes::etFloat)->setReadOnly(true);
    heads->edit(ret ? S("未收金额") : S("未付金额"), c.headOwe, TEditTypes::etFloat)->setReadOnly(true);
    DBGrid3 = new TKVNDBGrid(SheetMoney);
    DBGrid3->setDataSet(&QyMoney);
    auto* layout = new QVBoxLayout(SheetMoney);
    layout->addWidget(heads);
    layout->addWidget(fields);
    layout->addWidget(DBGrid3, 1);
    PageControl1->addTab(SheetMoney, ret ? S("退货收款明细") : S("采购付款明细"));
    OtherQuery = &QyMoney;
}

void TStockBillForm::colourGrids() {
    static const QColor unverified(0xCF, 0xF9, 0xC1), owing(0xFF, 0x00, 0x00), overpaid(0xBB, 0x77, 0x77);
    // at reads a cell by row number and field name straight from the query. A missing field gives
    // an empty QVariant, so that cell is simply not coloured.
    const auto at = [](const TKVQuery& q, int row, const QString& name) {
        const TField* f = q.findField(name);
        return f ? q.valueAt(row, f->index()) : QVariant();
    };
    // An unverified document gets the light background with black text. The owed amount then sets
    // the text colour, red when positive and the overpaid colour when negative. So an unverified,
    // owing row shows red text on the light background, and a zero amount leaves the text as it
    // is.
    DBGrid1->OnApplyCellAttr = [this, at](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        // Selected cells keep the selection style, and the same holds in each grid below.
        if (o.state & QStyle::State_Selected) return;
        const int row = o.index.row();
        if (at(QyMaster, row, S("STATUS")).toString() == S("未审核")) {
            o.backgroundBrush = unverified;
            o.palette.setColor(QPalette::Text, Qt::black);
        }
        const double owe = at(QyMaster, row, columns().headOwe).toDouble();
        if (owe > 0) o.palette.setColor(QPalette::Text, owing);
        else if (owe < 0) o.palette.setColor(QPalette::Text, overpaid);
    };
    // The line grid is coloured by the current head's status rather than row by row, since all its
    // lines belong to the shown document.
    DBGrid2->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        if (o.state & QStyle::State_Selected) return;
        if (QyMaster.active() && !QyMaster.isEmpty() && QyMaster.fieldByName(S("STATUS")).asString() == S("未审核")) {
            o.backgroundBrush = unverified;
            o.palette.setColor(QPalette::Text, Qt::black);
        }
    };
    // Payment rows are coloured by their own status.
    DBGrid3->OnApplyCellAttr = [this, at](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        if (o.state & QStyle::State_Selected) return;
        if (at(QyMoney, o.index.row(), S("STATUS")).toString() == S("未审核")) {
            o.backgroundBrush = unverified;
            o.palette.setColor(QPalette::Text, Qt::black);
        }
    };
}

void TStockBillForm::pageChanged() {
    // The payment query opens only the first time the money page is shown with the list open.
    // While QyMoney stays active, later visits skip this.
    if (!onMoneyPage() || !QyMaster.active() || QyMoney.active()) return;
    QyMoney.open();
    ArrangeColumns(DBGrid3, QyMoney.FieldsData);
}

void TStockBillForm::verifyMoneyRow() {
    // Nothing happens without a payment row or while that row is being edited.
    if (!QyMoney.active() || QyMoney.isEmpty() || QyMoney.editing()) return;
    const bool verified = QyMoney.fieldByName(S("STATUS")).asString() == S("已审核");
    // The status is toggled directly in the table. Either way the verifier and today's date are
    // written.
    ExecSql(kDb, S("UPDATE KV_STOCK_MONEY_TABLE SET STATUS = ") + Quoted(verified ? S("未审核") : S("已审核")) +
                     S(",VERIFY_NAME = ") + Quoted(AppUserName) + S(",VERIFY_DATE = ") + DateLiteral(QDate::currentDate()) +
                     S(" WHERE MONEY_RECORD_ID = ") + Quoted(QyMoney.fieldByName(S("MONEY_RECORD_ID")).asString()));
    // The record number is restored after the refresh, so the cursor stays at the same row
    // position.
    const int row = QyMoney.recNo();
    QyMoney.refresh();
    QyMoney.setRecNo(row);
    refreshButtons();
}

void TStockBillForm::firstShow() {
    TKVBillForm::firstShow();
    // These settings are read once per window. setClick rereads only the cost-price flag, so a
    // rounding change needs a new window.
    keepCostPrice_ = PurchaseKeepsCostPrice();
    rounding_ = PurchaseRounding();
    if (IsAutoNumbered(columns().autoSwitch)) setNumberField(EditBillId, EditProviderName);
    // The find dialog at once; closed, the list opens empty.
    FindFormDialog->AllRowsSql = S("SELECT * FROM KV_STOCK_MASTER_TABLE WHERE  BILL_TYPE = ") + Quoted(columns().billType) + ListSqlOrder;
    FindFormDialog->PopupWindow = [this](const TFieldsData& f, const QString&) { return findPick(f); };
    if (const auto sql = FindDocuments(ListSqlHead, ListSqlOrder)) ReopenQuery(QyMaster, *sql);
    else openList(S(" BILL_RECORD_ID = '0'"));
    ArrangeColumns(DBGrid1, QyMaster.FieldsData);
    ArrangeColumns(DBGrid2, QyDetail.FieldsData);
}

// The pickers behind the find dialog's provider, region, employee and invoice fields.
std::optional<TFindPick> TStockBillForm::findPick(const TFieldsData& f) {
    const QString field = f.FieldName;
    QString text, value;
    // Each branch fills text. All branches except the region return it as both the shown text and
    // the value.
    if (field == S("PROVIDER_NAME")) {
        TSelectProviderForm picker(this);
        picker.listRows(S("SELECT * FROM KV_PROVIDER_TABLE ORDER BY PROVIDER_NAME"));
        if (RunModal(picker) != QDialog::Accepted || picker.providerId().isEmpty()) return std::nullopt;
        text = picker.providerName();
    } else if (field == S("PROVIDER_REGION_ID")) {
        // The region picker is created once and reused for later picks. It alone supplies a
        // separate value.
        if (!regionPicker_) regionPicker_ = new TSelectProviderRegionForm(this);
        // Any non-zero result from PickRegionCondition counts as cancelled.
        if (PickRegionCondition(regionPicker_, text, value) != 0) return std::nullopt;
        return TFindPick{text, value};
    } else if (field == S("EMPLOYEE_NAME")) {
        QString id;
        if (!PickEmployee(id, text, this)) return std::nullopt;
    } else if (field == S("INVOICE_TYPE")) {
        QString marker;
        PickInvoiceType(text, marker);
        if (marker.isEmpty()) return std::nullopt;
    } else {
        // Other fields get no picker.
        return std::nullopt;
    }
    return TFindPick{text, text};
}

void TStockBillForm::lineTyped(const QString& field) {
    // Nothing is recomputed unless a line is being edited.
    if (!QyDetail.editing()) return;
    const StockColumns& c = columns();
    const auto num = [&](const QString& f) { return QyDetail.fieldByName(f).asFloat(); };
    StockLineAmounts a{num(c.number), num(c.price), num(c.money), num(c.tax), num(c.detail)};
    // The typed field decides the direction. Price or number recompute from the price. Money first
    // derives the price and then the tax. Tax and the amount due each start from themselves.
    if (field == c.price || field == c.number) a = LineFromPrice(a, rounding_.mode);
    else if (field == c.money) a = LineFromTax(LineFromMoney(a, rounding_.mode), rounding_.mode);
    else if (field == c.tax) a = LineFromTax(a, rounding_.mode);
    else if (field == c.detail) a = LineFromDetail(a, rounding_.mode);
    // set skips the typed field, so the text the user is typing is never overwritten.
    const auto set = [&](const QString& f, double v) {
        if (f != field) QyDetail.fieldByName(f).setValue(v);
    };
    set(c.money, a.money);
    set(c.detail, a.detail);
    set(c.tax, a.tax);
    // Only a typed money changes the price. The price is cleared when the result flags
    // priceCleared, and otherwise takes the derived price.
    if (field == c.money) {
        if (a.priceCleared) QyDetail.fieldByName(c.price).clear();
        else set(c.price, a.price);
    }
}

void TStockBillForm::headTyped(bool tax) {
    if (!QyMaster.editing()) return;
    const StockColumns& c = columns();
    const double money = QyMaster.fieldByName(c.headMoney).asFloat();
    // Whichever of tax and amount due was typed, the other becomes the goods amount minus it, then
    // rounded. For example, with an amount of 100 and a typed tax of 5, the amount due becomes 95.
    // Typing 90 as the amount due sets the tax to 10.
    const QString from = tax ? c.headTax : c.headShould, to = tax ? c.headShould : c.headTax;
    QyMaster.fieldByName(to).setValue(
        ParseMoney(RoundText(rounding_.decimals, rounding_.mode, money - QyMaster.fieldByName(from).asFloat())));
}

void TStockBillForm::takeGoods(const QVariantHash& g) {
    // Goods are taken only into a line that is being edited.
    if (!QyDetail.editing()) return;
    const StockColumns& c = columns();
    for (const char* f : {"ENDPRODUCT_ID", "ENDPRODUCT_NAME", "ENDPRODUCT_UNIT", "ENDPRODUCT_TYPE_ID"})
        QyDetail.fieldByName(S(f)).setValue(g.value(S(f)));
    const QVariant cost = g.value(S("COST_PRICE"));
    QyDetail.fieldByName(c.costPrice).setValue(cost);
    // The cost price goes both to the cost column and to the price. lineTyped(price) then works
    // out the amounts as if the price had been typed.
    QyDetail.fieldByName(c.price).setValue(cost);
    lineTyped(c.price);
    EditPrice->setFocus();
}

// Only while a line is edited; otherwise Enter just moves on. A goods row taken moves
// the focus to the price; nothing found or nothing chosen keeps it in the field.
void TStockBillForm::lookUpGoods(bool byName, bool& handled) {
    if (!QyDetail.editing()) return;
    const QString text = (byName ? EditGoodsName->text() : EditGoodsId->text()).trimmed();
    // Goods taken already (the field reached again): Enter moves on and keeps the prices.
    const QString id = QyDetail.fieldByName(S("ENDPRODUCT_ID")).asString(), name = QyDetail.fieldByName(S("ENDPRODUCT_NAME")).asString();
    if (!text.isEmpty() && text == (byName ? name : id) && GoodsOnFile(id, name)) return;
    // From here on Enter is consumed, and the focus moves only where this method puts it.
    handled = true;
    // An empty code field sends the focus to the name field, and an empty name field opens the
    // picker.
    if (text.isEmpty()) {
        if (byName) pickGoods({});
        else EditGoodsName->setFocus();
        return;
    }
    TSelectDataForm list(this);
    list.setWindowTitle(S("数据选择窗口"));
    // A false result from openData means no match. A code only gets a warning, while a name offers
    // to start a new goods row from the typed text.
    if (!list.openData(GoodsLookupSql(byName, text), {S("商品编码"), S("商品名称"), S("单位"), S("商品售价")})) {
        if (!byName) {
            ShowWarning(S("商品物料数据库中没有此编码的商品物料记录"));
            return;
        }
        if (AskYesNo(S("商品数据库中找不到符合查找条件的商品，是否在商品资料里添加新商品"))) pickGoods(text);
        return;
    }
    // The chooser shows only its first four columns.
    for (int i = 4; i < list.query().fieldCount(); ++i) list.query().field(i)->visible = false;
    // A single match is taken without showing the list. Several matches need an accepted choice.
    if (list.query().recordCount() > 1 && RunModal(list) != QDialog::Accepted) return;
    QVariantHash row;
    const QStringList values = list.currentRow();
    // The row is keyed by the list's field names. So takeGoods finds the goods and cost values
    // only under the names that GoodsLookupSql selects.
    for (int i = 0; i < list.query().fieldCount() && i < values.size(); ++i) row.insert(list.query().field(i)->fieldName(), values[i]);
    takeGoods(row);
}

// The goods picker, a new goods row started with the typed name when one is given.
void TStockBillForm::pickGoods(const QString& typedName) {
    if (!QyDetail.editing()) return;
    QVariantHash row;
    if (PickEndproductEdit(row, RightGroupName, RightProgramName, typedName, this)) takeGoods(row);
}

// One match is taken silently; otherwise the provider picker lists the matches. A
// provider taken moves the focus to the date.
void TStockBillForm::lookUpProvider(bool byName, bool& handled) {
    if (!QyMaster.editing()) return;
    const QString text = (byName ? EditProviderName->text() : EditProviderId->text()).trimmed();
    const QString id = QyMaster.fieldByName(S("PROVIDER_ID")).asString(), name = QyMaster.fieldByName(S("PROVIDER_NAME")).asString();
    // Text equal to the current provider, when that pair is still on file, returns without setting
    // handled, so Enter simply moves on.
    if (!text.isEmpty() && text == (byName ? name : id) && ProviderOnFile(id, name)) return;
    handled = true;
    const QString sql = ProviderLookupSql(byName, text);
    std::unique_ptr<TQuery> q = OpenSqlQuery(kDb, sql);
    // Zero matches and several matches both go to the picker over the same statement.
    if (q->recordCount() == 1) {
        takeProvider(q->fieldByName(S("PROVIDER_ID")).asString(), q->fieldByName(S("PROVIDER_NAME")).asString(),
                     q->fieldByName(S("PROVIDER_REGION_ID")).asString());
        return;
    }
    pickProvider(sql);
}

// The provider picker over the statement (every provider when empty).
void TStockBillForm::pickProvider(const QString& sql) {
    if (!QyMaster.editing()) return;
    TSelectProviderForm picker(this);
    picker.listRows(sql.isEmpty() ? S("SELECT * FROM KV_PROVIDER_TABLE ORDER BY PROVIDER_NAME") : sql);
    // A cancel, or a row without a provider id, leaves the head unchanged.
    if (RunModal(picker) != QDialog::Accepted || picker.providerId().isEmpty()) return;
    takeProvider(picker.providerId(), picker.providerName(), picker.regionId());
}

void TStockBillForm::takeProvider(const QString& id, const QString& name, const QString& region) {
    QyMaster.fieldByName(S("PROVIDER_NAME")).setValue(name);
    QyMaster.fieldByName(S("PROVIDER_ID")).setValue(id);
    QyMaster.fieldByName(S("PROVIDER_REGION_ID")).setValue(region);
    // The focus moves to the date however the provider was taken.
    EditBillDate->setFocus();
}

void TStockBillForm::showCostPrice() {
    if (!QyDetail.active() || QyDetail.isEmpty()) {
        ShowWarning(S("没有采购纪录，不能显示成本价格"));
        return;
    }
    const QString column = columns().costPrice;
    // The cost window is editable only while the line is being edited. Otherwise its answer is
    // ignored even when accepted.
    const bool editable = QyDetail.editing();
    TCostPriceForm form(QyDetail.fieldByName(column).asString(), editable, this);
    if (RunModal(form) != QDialog::Accepted || !editable) return;
    if (form.costPrice().isEmpty()) QyDetail.fieldByName(column).clear();
    else QyDetail.fieldByName(column).setValue(form.costPrice().toDouble());
}

void TStockBillForm::recomputeTotals() {
    if (!QyMaster.active() || QyMaster.isEmpty()) return;
    const QString id = QyMaster.fieldByName(S("BILL_RECORD_ID")).asString();
    // The totals are recomputed in the database for the shown id before the head is reread.
    RecomputeStockBillTotals(id, rounding_);
    const int row = QyMaster.recNo();
    QyMaster.refresh();
    QyMaster.setRecNo(row);
    // A new document outside the list's condition (the empty list of a fresh window)
    // stays in view rather than vanishing with its totals.
    if (QyMaster.fieldByName(S("BILL_RECORD_ID")).asString() != id && !QyMaster.locate({S("BILL_RECORD_ID")}, {id}))
        openList(S(" BILL_RECORD_ID = ") + Quoted(id));
    // The payment list is reread only when it is open.
    if (QyMoney.active()) QyMoney.refresh();
}

void TStockBillForm::saveClick() {
    TKVBillForm::saveClick();
    // Only saves on the detail or money pages change the totals. A save on the list page skips
    // this step.
    if (onDetailPage() || onMoneyPage()) recomputeTotals();
}

void TStockBillForm::deleteClick() {
    TKVBillForm::deleteClick();
    // The same page rule applies as for saving.
    if (onDetailPage() || onMoneyPage()) recomputeTotals();
}

void TStockBillForm::checkClick() {
    if (onMoneyPage()) {
        verifyMoneyRow();  // a payment's own status; no stock moves
        return;
    }
    TKVBillForm::checkClick();
    // A check that was not confirmed, or an edit still open on the head or the lines, stops here
    // before any stock change.
    if (!confirmFlag || QyMaster.editing() || QyDetail.editing()) return;
    const QString id = QyMaster.fieldByName(S("BILL_RECORD_ID")).asString();
    const bool verified = QyMaster.fieldByName(S("STATUS")).asString() == S("已审核");
    // The current status picks the action: a verified document is reset, and any other status is
    // verified.
    const StockVerifyOutcome out = verified ? ResetStockBill(id, keepCostPrice_, AppUserName)
                                            : VerifyStockBill(id, keepCostPrice_, AppUserName);
    // Line failures are listed one entry each, and a general failure gets a single message. Either
    // way the head is reread and the buttons refreshed.
    if (out.result == StockVerifyOutcome::Result::LinesFailed) {
        TErrorMsgForm list(this);
        for (const QString& f : out.failures) list.addEntry(f);
        RunModal(list);
    } else if (out.result == StockVerifyOutcome::Result::Failed) {
        ShowError(DocumentName + (verified ? S("重置") : S("审核")) + S("过程发生错误"));
    }
    const int row = QyMaster.recNo();
    QyMaster.refresh();
    QyMaster.setRecNo(row);
    refreshButtons();
}

void TStockBillForm::buttonsRefreshed() {
    // The check button's caption follows the status of whatever the page shows, the payment row or
    // the document head.
    const TKVQuery& q = onMoneyPage() ? QyMoney : QyMaster;
    const bool verified = q.active() && !q.isEmpty() && q.fieldByName(S("STATUS")).asString() == S("已审核");
    button_check->setText(verified ? S("重置") : S("审核"));
    // The settings button is enabled whenever the check button is.
    button_Set->setEnabled(button_check->isEnabled());
    // New and print are always off on the money page.
    if (onMoneyPage()) {
        button_new->setEnabled(false);
        button_print->setEnabled(false);
    }
}

void TStockBillForm::setClick() {
    TSetStockForm form(this);
    RunModal(form);
    // Only the cost-price flag is reread after the dialog. The rounding stays as firstShow read
    // it.
    keepCostPrice_ = PurchaseKeepsCostPrice();
}

void TStockBillForm::printClick() {
    if (!QyMaster.active() || QyMaster.isEmpty() || onMoneyPage()) return;
    // The detail page prints the current document by id, and the list page prints the whole list.
    if (onDetailPage()) PrintStockBill(kind_, QyMaster.fieldByName(S("BILL_RECORD_ID")).asString(), this);
    else if (onListPage()) PrintStockBillList(kind_, QyMaster, this);
}

}  // namespace kv
