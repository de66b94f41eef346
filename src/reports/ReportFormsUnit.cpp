/*
 * Three windows of the statistic reports: an employee finder, the selection window, and the report
 * window for four kinds. The selection window's checkChoices validates the dates and gathers the
 * sort, provider scope, status and goods category, then stores them for the report window. The
 * report window's statistic() builds each kind's SQL from those values and keeps WhereText. For
 * the two provider kinds a second tab shows the current provider's rows in QyMoney, read with the
 * same WhereText. They are reloaded on scroll, on a page change and after a pop-up edit. Its
 * buttons open record windows through the shared RecordWindows registry.
 */
#include "reports/ReportFormsUnit.h"

#include "controls/KVComboEdit.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/LookupPickers.h"
#include "controls/ModalRunner.h"
#include "controls/SelectEmployeeFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"
#include "forms/PrintGuard.h"

#include <QButtonGroup>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

// ---- the employee finder ----

TFindEmlpoyeeForm::TFindEmlpoyeeForm(QWidget* parent) : TKVDialog(parent) {
    // The name edit is read-only: the employee picker behind the ellipsis button is the only way
    // to fill it.
    setWindowTitle(QStringLiteral("员工选择窗口"));
    nameEdit = new TKVComboEdit(this);
    nameEdit->setReadOnly(true);
    QPalette p = nameEdit->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(AppEditColor));
    nameEdit->setPalette(p);
    nameEdit->setGlyphKind(TGlyphKind::gkEllipsis);
    // Only the picked name is kept; the id is dropped.
    nameEdit->OnButtonClick = [this] {
        QString id, name;
        if (PickEmployee(id, name, this)) nameEdit->setText(name);
    };
    okButton = new QPushButton(QStringLiteral("确定"), this);
    closeButton = new QPushButton(QStringLiteral("关闭"), this);
    connect(okButton, &QPushButton::clicked, this, [this] {
        // A blank or all-space name is refused with a warning and the dialog stays open.
        if (employeeName().isEmpty()) {
            ShowWarning(QStringLiteral("必须输入员工名称"));
            return;
        }
        accept();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("员工名称"), this));
    row->addWidget(nameEdit, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(okButton);
    buttons->addWidget(closeButton);
    auto* l = new QVBoxLayout(this);
    l->addLayout(row);
    l->addLayout(buttons);
}

QString TFindEmlpoyeeForm::employeeName() const { return nameEdit->text().trimmed(); }

// ---- the selection window ----

namespace {
// Button ids equal item indexes, laid out row by row; with 2 columns item 4 lands in row 2, column
// 0. The first item starts checked, so checkedId starts at 0.
QButtonGroup* radioGroup(const QString& title, const QStringList& items, QWidget* owner, QVBoxLayout* into, int columns = 2) {
    auto* box = new QGroupBox(title, owner);
    auto* grid = new QGridLayout(box);
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], box);
        group->addButton(b, i);
        grid->addWidget(b, i / columns, i % columns);
    }
    group->button(0)->setChecked(true);
    into->addWidget(box);
    return group;
}

// Each kind has its own sort list; an unlisted kind gets none.
QStringList sortChoices(ReportKind kind) {
    switch (kind) {
    case ReportKind::PayReturn: return PayReturnSortChoices();
    case ReportKind::PlanReturn: return PlanReturnSortChoices();
    case ReportKind::StockEndproduct: return StockEndproductSortChoices();
    case ReportKind::SellEndproduct: return SellEndproductSortChoices();
    }
    return {};
}
}  // namespace

TSumReportSelectForm::TSumReportSelectForm(ReportKind k, QWidget* parent)
    : TKVAnalyzeSelectForm(QStringLiteral("统计报表选择窗口"), parent), kind(k) {
    ButtonOK->setText(QStringLiteral("确定[F3]"));
    ButtonCancel->setText(QStringLiteral("关闭[F4]"));
    // Every kind sorts; only the two goods kinds pick a goods scope, and every kind but the sales
    // one picks a provider scope and a status, the status in 3 columns.
    sortGroup = radioGroup(QStringLiteral("排序方式"), sortChoices(kind), this, choicesLayout());
    if (kind == ReportKind::StockEndproduct || kind == ReportKind::SellEndproduct)
        goodsGroup = radioGroup(QStringLiteral("商品范围"), GoodsScopeChoices(), this, choicesLayout());
    if (kind != ReportKind::SellEndproduct) {
        providerGroup = radioGroup(QStringLiteral("厂商范围"), ProviderScopeChoices(), this, choicesLayout());
        statusGroup = radioGroup(QStringLiteral("单据状态"), StatusChoices(), this, choicesLayout(), 3);
    }
    // The name is cleared before picking; a pick counts only when PickProvider returns 0.
    FindProvider = [](QString& name, QString& code) {
        name.clear();
        return PickProvider(name, code) == 0;
    };
    // Runs the employee finder modally; cancelling leaves the name untouched and returns false.
    FindEmployee = [this](QString& name) {
        TFindEmlpoyeeForm f(this);
        if (RunModal(f) != QDialog::Accepted) return false;
        name = f.employeeName();
        return true;
    };
    FindRegion = [this](QString& name, QString& condition) {
        // The region picker is made once and reused; AllowRoot is set again before every pick.
        if (!regionPicker_) regionPicker_ = new TSelectProviderRegionForm(this);
        regionPicker_->AllowRoot = false;
        return PickRegionCondition(regionPicker_, name, condition) == 0;
    };
    FindCategory = [this](QString& name, QString& condition) {
        if (!typePicker_) typePicker_ = new TSelectEndproductTypeForm(this);
        return PickGoodsTypeCondition(typePicker_, name, condition) == 0;
    };
    // The calendar button moves on to "终止日期", then to "确定"; Enter moves on only
    // when a day was chosen.
    for (TKVComboEdit* e : {EditFromDate, EditToDate}) {
        // The button moves focus on whether or not a day was picked, unlike Enter.
        e->OnButtonClick = [this, e] {
            pickInto(e);
            (e == EditFromDate ? static_cast<QWidget*>(EditToDate) : ButtonOK)->setFocus();
        };
        e->installEventFilter(this);
    }
    EditFromDate->setFocus();
}

// Without a date picker or with an empty answer it returns false and leaves the text as it was;
// otherwise slashes in the day become dashes.
bool TSumReportSelectForm::pickInto(TKVComboEdit* edit) {
    if (!PickDate) return false;
    QString day = PickDate(edit->text());
    if (day.isEmpty()) return false;
    edit->setText(day.replace(QLatin1Char('/'), QLatin1Char('-')));
    return true;
}

// Enter in either date edit is consumed here even when no day is chosen, so the base filter never
// sees it.
bool TSumReportSelectForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == EditFromDate || watched == EditToDate)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            auto* edit = static_cast<TKVComboEdit*>(watched);
            if (pickInto(edit)) (edit == EditFromDate ? static_cast<QWidget*>(EditToDate) : ButtonOK)->setFocus();
            return true;
        }
    }
    return TKVAnalyzeSelectForm::eventFilter(watched, event);
}

// Nothing is stored until every check passes, so a refused or cancelled check keeps the previous
// From, To, Sort, Scope and Category.
bool TSumReportSelectForm::checkChoices() {
    const SelectionCheck c = CheckSelection(EditFromDate->text(), EditToDate->text(), goodsGroup != nullptr,
                                            goodsGroup ? goodsGroup->checkedId() : 0, sortGroup->checkedId());
    if (!c.message.isEmpty()) {
        ShowWarning(c.message);
        (c.focus == 1 ? EditToDate : EditFromDate)->setFocus();
        return false;
    }
    ScopePart scope, category;
    if (providerGroup) {
        ScopePart provider;
        switch (providerGroup->checkedId()) {
        // Cancelling the provider or, in case 3, the employee pick leaves that part empty and the
        // check goes on; cancelling the region pick in case 2 stops it.
        case 1: {
            QString name, code;
            if (FindProvider && FindProvider(name, code)) provider = ProviderPart(name, code);
            break;
        }
        case 2: {
            QString name, condition;
            if (!FindRegion || !FindRegion(name, condition)) return false;
            provider = RegionPart(name, condition);
            break;
        }
        case 3: {
            QString name;
            if (FindEmployee && FindEmployee(name)) provider = EmployeePart(name);
            break;
        }
        default: break;
        }
        // The status part is combined even when the provider part is empty, as for the
        // all-providers choice 0.
        scope = CombineScope(provider, StatusPart(statusGroup->checkedId()));
    }
    if (goodsGroup && goodsGroup->checkedId() == 1) {
        QString name, condition;
        // A cancelled category pick stops the check.
        if (!FindCategory || !FindCategory(name, condition)) return false;
        category = {QStringLiteral("商品类别：") + name, condition};
    }
    From = c.from;
    To = c.to;
    Sort = sortGroup->checkedId();
    Scope = scope;
    Category = category;
    return true;
}

// ---- the report window ----

namespace {
// Per kind: object name, window caption, statistic name used for rights, help context, layout
// table and the two grids' layout form names.
struct KindNames {
    const char* object;
    const char* caption;
    const char* statistic;
    int help;
    const char* layoutTable;
    const char* layout1;
    const char* layout2;
};
KindNames namesOf(ReportKind k) {
    switch (k) {
    case ReportKind::PayReturn:
        return {"SumStockPayReturnForm", "商品采购收付款金额统计报表窗口", "商品采购收付款金额统计报表", 27, "SYS_STOCK_PAY_RETURN_TABLE",
                "SumStockPayReturn1", "SumStockPayReturn2"};
    case ReportKind::PlanReturn:
        return {"SumStockPlanReturnForm", "商品采购应收应付金额统计报表窗口", "商品采购应收应付金额统计报表", 27,
                "SYS_STOCK_PLAN_RETURN_TABLE", "SumStockPlanReturn1", "SumStockPlanReturn2"};
    case ReportKind::StockEndproduct:
        return {"SumStockEndproductForm", "商品采购数据统计报表窗口", "商品采购数据统计报表", 25, "SYS_SUM_STOCK_ENDPRODUCT_TABLE",
                "SumStockEndproduct", ""};
    case ReportKind::SellEndproduct:
        return {"SumSellEndproductForm", "商品销售数据统计报表窗口", "商品销售数据统计报表", 24, "SYS_SUM_SELL_ENDPRODUCT_TABLE",
                "SumSellEndproductForm", ""};
    }
    return {};
}


// Shows a grid's columns in the order of its field descriptions.
void arrangeColumns(TKVNDBGrid* grid, const std::vector<TFieldsData>& fields) {
    QHeaderView* header = grid->horizontalHeader();
    int place = 0;
    for (const TFieldsData& d : fields) {
        // Fields missing from the grid are skipped and take no place: with fields A, B, C and no
        // B, A goes to 0 and C to 1.
        const int c = grid->columnOf(d.FieldName);
        if (c >= 0) header->moveSection(header->visualIndex(c), place++);
    }
}

// A right click on a list offers its default column layout back.
void offerDefaultLayout(TKVNDBGrid* grid) {
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [grid](const QPoint& at) {
        QMenu menu(grid);
        QAction* reset = menu.addAction(QStringLiteral("恢复默认显示设置"));
        // The layout is reset only when that action is chosen; closing the menu does nothing.
        if (menu.exec(grid->viewport()->mapToGlobal(at)) == reset) grid->ResetLayout();
    });
}

// Only these two kinds have the provider page.
bool providerReport(ReportKind k) { return k == ReportKind::PayReturn || k == ReportKind::PlanReturn; }
}  // namespace

TSumReportForm::TSumReportForm(ReportKind k, QWidget* owner) : TKVAnalyzeForm(owner), kind(k) {
    const KindNames n = namesOf(k);
    setObjectName(QString::fromLatin1(n.object));
    setWindowTitle(QString::fromUtf8(n.caption));
    RightGroupName = QStringLiteral("数据统计报表");
    RightProgramName = QString::fromUtf8(n.statistic);
    HelpContext = n.help;
    Query.FieldsData = ReportListFields(k);
    DBGrid1->LayoutTable = QString::fromLatin1(n.layoutTable);
    DBGrid1->LayoutFormName = QString::fromLatin1(n.layout1);
    button_find->hide();
    offerDefaultLayout(DBGrid1);
    SelectForm = new TSumReportSelectForm(k, this);
    // The goods kinds get a fixed 760 × 470 window on screens narrower than 1024; everything else
    // starts at 900 × 560 and can be resized.
    if ((k == ReportKind::StockEndproduct || k == ReportKind::SellEndproduct) && AppScreenWidth < 1024) setFixedSize(760, 470);
    else resize(900, 560);
    // For the goods kinds pages stays null, which every page-dependent method checks.
    if (!providerReport(k)) return;

    // Two pages: the statistic "[Ctrl+A]" and the provider's rows "[B]".
    QyMoney.name = QStringLiteral("QyMoney");
    QyMoney.FieldsData = ReportDetailFields(k);
    DSMoney = new TKVDataSource(&QyMoney, this);
    addDataSet(&QyMoney);
    pages = new QTabWidget(body());
    firstPage = new QWidget(pages);
    auto* first = new QVBoxLayout(firstPage);
    // The heading and the statistic grid are taken out of the body layout and put on the first
    // tab.
    bodyLayout()->removeWidget(LabelHeading);
    bodyLayout()->removeWidget(DBGrid1);
    first->addWidget(LabelHeading);
    first->addWidget(DBGrid1, 1);
    detailPage = new QWidget(pages);
    auto* second = new QVBoxLayout(detailPage);
    detailHeading = new QLabel(detailPage);
    detailGrid = new TKVNDBGrid(detailPage);
    // Both grids use one layout table under different form names, so their saved layouts stay
    // apart.
    detailGrid->LayoutTable = DBGrid1->LayoutTable;
    detailGrid->LayoutFormName = QString::fromLatin1(n.layout2);
    detailGrid->setDataSet(&QyMoney);
    offerDefaultLayout(detailGrid);
    const bool pay = k == ReportKind::PayReturn;
    auto* buttons = new QHBoxLayout;
    accountButton = new QPushButton(QStringLiteral("帐款名称"), detailPage);
    accountButton->setToolTip(pay ? QStringLiteral("显示与该收款相关的供货采购应付应收帐款或车辆采购、退货资料")
                                  : QStringLiteral("显示与应付应收帐款相关的商品采购或退货单据"));
    connect(accountButton, &QPushButton::clicked, this, [this] { run([this] { accountClick(); }); });
    buttons->addWidget(accountButton);
    if (!pay) {
        paidButton = new QPushButton(QStringLiteral("已付金额"), detailPage);
        paidButton->setToolTip(QStringLiteral("显示及编辑付款记录"));
        receivedButton = new QPushButton(QStringLiteral("已收金额"), detailPage);
        receivedButton->setToolTip(QStringLiteral("显示及编辑收款记录"));
        connect(paidButton, &QPushButton::clicked, this, [this] { run([this] { paidClick(); }); });
        connect(receivedButton, &QPushButton::clicked, this, [this] { run([this] { receivedClick(); }); });
        buttons->addWidget(paidButton);
        buttons->addWidget(receivedButton);
    }
    buttons->addStretch();
    second->addWidget(detailHeading);
    // The read-only edits are bound to DSMoney, four per row, each a label and an edit: item 5,
    // "付款金额", is at row 1 with its label in column 2 and its edit in column 3.
    if (pay) {
        // The provider with its two totals, and the current row's fields.
        providerLine = new QLabel(detailPage);
        second->addWidget(providerLine);
        auto* fields = new QGridLayout;
        const std::pair<const char*, const char*> shown[] = {{"单据编号", "MONEY_ID"}, {"帐款日期", "MONEY_DATE"},
                                                             {"帐款名称", "MONEY_NAME"}, {"付款方式", "PAY_MODE"},
                                                             {"帐款类别", "MONEY_TYPE"}, {"付款金额", "PAY_MONEY"},
                                                             {"收款金额", "RETURN_MONEY"}, {"备注", "NOTE"}};
        int at = 0;
        for (const auto& [caption, field] : shown) {
            auto* edit = new TKVDBEdit(detailPage);
            edit->setObjectName(QString::fromLatin1(field));
            edit->setDataBinding(DSMoney, QString::fromLatin1(field));
            edit->setReadOnly(true);
            edit->setFocusPolicy(Qt::ClickFocus);
            const int row = at / 4, col = at % 4 * 2;
            fields->addWidget(new QLabel(QString::fromUtf8(caption), detailPage), row, col);
            fields->addWidget(edit, row, col + 1);
            rowFields.push_back(edit);
            ++at;
        }
        second->addLayout(fields);
    }
    second->addLayout(buttons);
    second->addWidget(detailGrid, 1);
    // Without a registered opener this returns false, and openRecord then warns.
    OpenRecordWindow = [this](const QString& name, const QVariantHash& record) {
        return RecordWindows() && RecordWindows()(this, name, record);
    };
    pages->addTab(firstPage, pay ? QStringLiteral("商品采购收付款统计数据[Ctrl+A]") : QStringLiteral("商品采购应收应付金额统计数据[Ctrl+A]"));
    pages->addTab(detailPage, pay ? QStringLiteral("该厂商商品采购收付款单[B]") : QStringLiteral("该厂商商品采购应收应付帐款明细[B]"));
    bodyLayout()->addWidget(pages, 1);
    connect(pages, &QTabWidget::currentChanged, this, [this] { run([this] { pageChanged(); }); });
    // Scrolling reloads only while the provider page is shown; otherwise the reload waits for the
    // page change.
    Query.AfterScroll = [this](TDataSet&) {
        if (pages->currentWidget() == detailPage) run([this] { reloadDetail(); });
    };
    // Closing the statistic closes the provider's rows.
    Query.AfterClose = [this](TDataSet&) { QyMoney.close(); };
}

// Both callbacks capture this, so they are cleared before the members are torn down and Query can
// no longer call into the dying form.
TSumReportForm::~TSumReportForm() {
    Query.AfterScroll = nullptr;
    Query.AfterClose = nullptr;
}

// The provider's rows of the page "[B]" are prepared like the statistic: their grid
// shapes its columns and sums its footers whenever they are read.
void TSumReportForm::firstShow() {
    // Only the provider kinds have QyMoney and DSMoney to prepare, after the base has prepared the
    // statistic.
    TKVAnalyzeForm::firstShow();
    if (!providerReport(kind)) return;
    prepareQuery(QyMoney);
    prepareDataSource(*DSMoney);
}

// WhereText is set only for the provider kinds and reused by the detail SQL, so the provider's
// rows follow the same dates and scope; heading_ is kept for the detail heading and printing.
void TSumReportForm::statistic() {
    auto* s = selection();
    QString sql;
    switch (kind) {
    case ReportKind::PayReturn:
        WhereText = PayReturnWhere(s->From, s->To, s->Scope);
        sql = PayReturnSql(WhereText, s->Sort);
        heading_ = ReportHeading({s->Scope.caption}, s->From, s->To);
        break;
    case ReportKind::PlanReturn:
        WhereText = PlanReturnWhere(s->From, s->To, s->Scope);
        sql = PlanReturnSql(WhereText, s->Sort);
        heading_ = ReportHeading({s->Scope.caption}, s->From, s->To);
        break;
    case ReportKind::StockEndproduct:
        sql = StockEndproductSql(s->From, s->To, s->Scope, s->Category, s->Sort);
        heading_ = ReportHeading({s->Scope.caption, s->Category.caption}, s->From, s->To);
        break;
    case ReportKind::SellEndproduct:
        sql = SellEndproductSql(s->From, s->To, s->Category, s->Sort);
        heading_ = SellEndproductHeading(s->From, s->To, s->Category);
        break;
    }
    runStatistic(sql, heading_);
    // After a new statistic the provider page is refreshed at once if it is the one shown.
    if (pages && pages->currentWidget() == detailPage) reloadDetail();
}

void TSumReportForm::showDetailPage() {
    if (pages) pages->setCurrentWidget(detailPage);
}

// Analysis is offered only on the first page; navigation always moves through the statistic, whose
// scroll drives the provider page.
void TSumReportForm::pageChanged() {
    const bool first = pages->currentWidget() == firstPage;
    button_analyze->setEnabled(first);
    NavigationSet = &Query;
    if (!first) reloadDetail();
}

void TSumReportForm::reloadDetail(bool force) {
    // With no statistic rows the provider page is emptied instead of read.
    if (!Query.active() || Query.isEmpty()) {
        QyMoney.close();
        detailHeading->clear();
        if (providerLine) providerLine->clear();
        return;
    }
    const QString id = Query.fieldByName(QStringLiteral("PROVIDER_ID")).asString();
    const QString name = Query.fieldByName(QStringLiteral("PROVIDER_NAME")).asString();
    // Read again only when the rows shown are another provider's.
    if (!force && QyMoney.active() && !QyMoney.isEmpty() && QyMoney.fieldByName(QStringLiteral("PROVIDER_ID")).asString() == id &&
        QyMoney.fieldByName(QStringLiteral("PROVIDER_NAME")).asString() == name)
        return;
    // A forced reload keeps the current row; a normal one starts at the top (-1 restores nothing).
    const int row = force ? QyMoney.recNo() : -1;
    const QString sql = kind == ReportKind::PayReturn ? PayReturnDetailSql(id, name, WhereText) : PlanReturnDetailSql(id, name, WhereText);
    ReopenQuery(QyMoney, sql);
    // The kept row is capped at recordCount() − 1: a former row 5 over 3 rows becomes 2.
    if (row > 0 && !QyMoney.isEmpty()) QyMoney.setRecNo(std::min(row, QyMoney.recordCount() - 1));
    // The columns are put in field order again after every reopen.
    arrangeColumns(detailGrid, QyMoney.FieldsData);
    detailHeading->setText(QStringLiteral("厂商名称：") + name + QStringLiteral("   ") + heading_);
    if (providerLine)
        providerLine->setText(QStringLiteral("厂商编号：") + id + QStringLiteral("    厂商名称：") + name + QStringLiteral("    付款金额：") +
                              FormatMoney(2, true, Query.fieldByName(QStringLiteral("SUM_PAY_MONEY_STOCK")).asFloat()) +
                              QStringLiteral("    收款金额：") +
                              FormatMoney(2, true, Query.fieldByName(QStringLiteral("SUM_RETURN_MONEY_STOCK")).asFloat()));
}

// A single function-local static shared by every report window; it stays empty until set
// elsewhere, and then OpenRecordWindow opens nothing.
std::function<bool(QWidget*, const QString&, const QVariantHash&)>& TSumReportForm::RecordWindows() {
    static std::function<bool(QWidget*, const QString&, const QVariantHash&)> open;
    return open;
}

bool TSumReportForm::openRecord(const QString& windowName, const QString& caption, QVariantHash record) {
    // The window gets the whole current row; it picks the columns it needs.
    for (int i = 0; i < QyMoney.fieldCount(); ++i) {
        const TField* f = QyMoney.field(i);
        // Keys the caller passed in, such as the rights, are kept; a column of the same name does
        // not overwrite them.
        if (!record.contains(f->fieldName())) record.insert(f->fieldName(), f->value());
    }
    if (OpenRecordWindow && OpenRecordWindow(windowName, record)) return true;
    ShowWarning(QStringLiteral("“") + caption + QStringLiteral("”窗口在这个版本中还没有完成，暂时不能使用"));
    return false;
}

namespace {
// Registration names and captions of the windows the page "[B]" opens.
const char* const StockInDisplay = "SelectStockOutForm";
const char* const StockReturnDisplay = "SelectStockReturnForm";
const char* const PayableDisplay = "SelectStockPlanPayShowForm";
const char* const ReceivableDisplay = "SelectStockPlanReturnShowForm";
const char* const PaymentPopup = "SelectStockPlanPayMneyEditForm";
const char* const ReceiptPopup = "SelectStockPlanReturnMneyEditForm";
// Any name not matched falls through to the receipt pop-up's caption.
QString captionOf(const char* name) {
    const QByteArray n(name);
    if (n == StockInDisplay) return QStringLiteral("商品采购出货单据显示窗口");
    if (n == StockReturnDisplay) return QStringLiteral("商品采购退货单据显示窗口");
    if (n == PayableDisplay) return QStringLiteral("商品采购应付帐款资料显示窗口");
    if (n == ReceivableDisplay) return QStringLiteral("商品采购应收帐款资料显示窗口");
    if (n == PaymentPopup) return QStringLiteral("商品采购应付帐款的付款记录录入编辑窗口");
    return QStringLiteral("商品采购应收帐款的收款记录录入编辑窗口");
}
}  // namespace

// For the plan kind the row's BILL_TYPE picks the document window; for the pay kind the money type
// and the two 'X' prefixes pick either an account display or the stock-in or return document.
void TSumReportForm::accountClick() {
    if (!QyMoney.active() || QyMoney.isEmpty()) return;
    const QString bill = QyMoney.fieldByName(QStringLiteral("BILL_RECORD_ID")).asString();
    auto open = [this](const char* name) { openRecord(QString::fromLatin1(name), captionOf(name), {}); };
    if (kind == ReportKind::PlanReturn) {
        // A manual account has no document to show.
        if (bill.startsWith(QLatin1Char('X'))) return;
        const bool stockIn = QyMoney.fieldByName(QStringLiteral("BILL_TYPE")).asString() == QStringLiteral("商品采购入库单");
        open(stockIn ? StockInDisplay : StockReturnDisplay);
        return;
    }
    const bool receipt = QyMoney.fieldByName(QStringLiteral("MONEY_TYPE")).asString() == QStringLiteral("收款单据");
    if (QyMoney.fieldByName(QStringLiteral("MONEY_RECORD_ID")).asString().startsWith(QLatin1Char('X'))) {
        // A money record whose id starts with 'X' has no account or document behind it, so only a
        // notice is shown.
        ShowInformation(receipt ? QStringLiteral("该收款单据是直接收取的，不是依据应收帐款收取的")
                                : QStringLiteral("该付款单据是直接付款，不是依据应付帐款支付的"));
        return;
    }
    if (bill.startsWith(QLatin1Char('X'))) open(receipt ? ReceivableDisplay : PayableDisplay);
    else open(receipt ? StockReturnDisplay : StockInDisplay);
}

void TSumReportForm::paidClick() {
    if (!QyMoney.active() || QyMoney.isEmpty()) {
        ShowWarning(QStringLiteral("没有应收帐款纪录，不能有收款纪录"));
        return;
    }
    // Seen but not changed from a report: the pop-up has neither the add nor the print right.
    const QVariantHash rights{{QStringLiteral("ADD_RIGHT"), false}, {QStringLiteral("PRINT_RIGHT"), false}};
    // The pop-up may write the account's paid amount back: the rows are read again.
    if (openRecord(QString::fromLatin1(PaymentPopup), captionOf(PaymentPopup), rights)) reloadDetail(true);
}

void TSumReportForm::receivedClick() {
    if (!QyMoney.active() || QyMoney.isEmpty()) {
        ShowWarning(QStringLiteral("没有应付帐款纪录，不能有付款纪录"));
        return;
    }
    const QVariantHash rights{{QStringLiteral("ADD_RIGHT"), false}, {QStringLiteral("PRINT_RIGHT"), false}};
    // Same rights and forced reload as paidClick, with the receipt pop-up.
    if (openRecord(QString::fromLatin1(ReceiptPopup), captionOf(ReceiptPopup), rights)) reloadDetail(true);
}

bool TSumReportForm::formKeyDown(QKeyEvent* key) {
    // Ctrl+A and Ctrl+B switch tabs only where the provider page exists; other keys and the goods
    // kinds go to the base.
    if (pages && (key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_A) {
        pages->setCurrentWidget(firstPage);
        return true;
    }
    if (pages && (key->modifiers() & Qt::ControlModifier) && key->key() == Qt::Key_B) {
        pages->setCurrentWidget(detailPage);
        return true;
    }
    return TKVAnalyzeForm::formKeyDown(key);
}

void TSumReportForm::printClick() {
    // On the provider page the provider's rows print under the detail heading; otherwise the
    // statistic under heading_.
    const bool detail = pages && pages->currentWidget() == detailPage;
    TDataSet& data = detail ? static_cast<TDataSet&>(QyMoney) : static_cast<TDataSet&>(Query);
    if (!HasRowsToPrint(data)) return;
    SumReportPrint p = SumReportPrintOf(kind, detail, detail ? detailHeading->text() : heading_, data, Query.FieldsData);
    TPreviewOptions options;
    options.Export = false;
    if (kind == ReportKind::SellEndproduct) {
        // A year's totals need more room than a portrait page has: the report may print
        // landscape ("打印设置", kept as "RepSumSellList").
        options.PrintOptionMode = true;
        options.PrintOptions = QStringLiteral("A4;A4横向打印");
        options.PrintSettingName = QStringLiteral("RepSumSellList");
        // The paper comes from the stored index of the two-item list, 0 (portrait A4) by default.
        p.report.paper = PaperFromOption(OptionItem(options.PrintOptions, ReadPrintOption(options.PrintSettingName, 0)));
    }
    TPrevForm* preview = PreviewReport(p.report, data, options, this);
    if (p.excel.enabled()) {
        preview->Excel = p.excel;
        // The Excel export always takes the statistic rows, even when the provider page is
        // printed.
        preview->setExcelDataSet(&Query);
        preview->setPages(preview->pages());
    }
}

// One factory per kind.
TKVBaseForm* NewSumStockPayReturnForm(QWidget* owner) { return new TSumReportForm(ReportKind::PayReturn, owner); }
TKVBaseForm* NewSumStockPlanReturnForm(QWidget* owner) { return new TSumReportForm(ReportKind::PlanReturn, owner); }
TKVBaseForm* NewSumStockEndproductForm(QWidget* owner) { return new TSumReportForm(ReportKind::StockEndproduct, owner); }
TKVBaseForm* NewSumSellEndproductForm(QWidget* owner) { return new TSumReportForm(ReportKind::SellEndproduct, owner); }

}  // namespace kv
