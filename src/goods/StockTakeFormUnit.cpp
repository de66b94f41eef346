/*
 * Runs the stock-take screen: pick a stock take from the combo, see its lines in the grid, and
 * type or scan goods codes with counts. All database work goes to the stock-take functions
 * (CreateStockTake, EnterCount, VerifyStockTake, ResetStockTake and the rest). Every action ends
 * in loadChecks(record), which refills the combo with its signals blocked, reselects that record
 * and calls showCheck itself. showCheck then reopens Lines with SQL that depends on the take's
 * status and rewrites the totals label. Rights are checked here before each action, and the
 * currency right decides whether cost and difference money appear in the grid, the label and the
 * report.
 */
#include "goods/StockTakeFormUnit.h"

#include "controls/GridColumns.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "data/Database.h"
#include "goods/StockTakeLogic.h"
#include "printing/PrevFormUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// The screen texts are UTF-8 literals, so every QString here is built through this helper.
QString S(const char* text) { return QString::fromUtf8(text); }
// AppToday is used when it parses as an ISO yyyy-MM-dd date. An empty or malformed value falls
// back to the computer's date, so new counts, verify and reset always get a valid date.
QDate workDay() {
    const QDate d = QDate::fromString(AppToday, Qt::ISODate);
    return d.isValid() ? d : QDate::currentDate();
}
// One refusal text names the program, so the same message serves every rights check below.
QString refusal(const QString& program) { return S("您没有在程序\"") + program + S("\"中的权限"); }
}  // namespace

TStockTakeForm::TStockTakeForm(QWidget* owner) : TKVAppForm(owner) {
    setObjectName(S("StockTakeForm"));
    setWindowTitle(S("商品库存盘点管理"));
    RightGroupName = S("商品库房管理");
    RightProgramName = S("商品库存盘点管理");
    // F3, F6 and F7 are new commands, while button_add belongs to the base form and is only
    // relabelled, because addClick here adds a category to the current take.
    button_new = ToolBar1->addCommand(S("新盘点F3"), Qt::Key_F3, this, [this] { newClick(); });
    button_add->setText(S("增加类别F5"));
    button_verify = ToolBar1->addCommand(S("审核F6"), Qt::Key_F6, this, [this] { verifyClick(); });
    button_reset = ToolBar1->addCommand(S("重置F7"), Qt::Key_F7, this, [this] { resetClick(); });
    // The base form's edit, delete, save, cancel, find and check buttons have no role on this
    // screen, so they are hidden rather than removed.
    for (QToolButton* hidden : {button_edit, button_delete, button_save, button_cancel, button_find, button_check}) hidden->hide();

    ComboChecks = new QComboBox(body());
    ComboChecks->setObjectName(S("ComboChecks"));
    ComboChecks->setMinimumContentsLength(40);
    LabelTotals = new QLabel(body());
    Lines.name = S("Lines");
    // The footers ask for a count under the code column and a sum under difference money. The
    // category id column carries width -2, the same width firstShow gives the money columns for
    // users without the currency right.
    Lines.FieldsData = {
        {.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 14, .Footer = "@Count"},
        {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 24},
        {.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6},
        {.FieldName = "ENDPRODUCT_TYPE_ID", .DisplayLabel = "商品类别编号", .DisplayWidth = -2},
        {.FieldName = "STOCK_NUMBER", .DisplayLabel = "帐面数量", .DisplayWidth = 10, .Kind = "N"},
        {.FieldName = "CHECK_NUMBER", .DisplayLabel = "实盘数量", .DisplayWidth = 10, .Kind = "N"},
        {.FieldName = "DIFF_NUMBER", .DisplayLabel = "差异数量", .DisplayWidth = 10, .Kind = "N"},
        {.FieldName = "COST_PRICE", .DisplayLabel = "成本价", .DisplayWidth = 10, .Kind = "N"},
        {.FieldName = "DIFF_MONEY", .DisplayLabel = "差异金额", .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N"}};
    addDataSet(&Lines, 1);
    Grid = new TKVNDBGrid(body());
    Grid->setObjectName(S("Grid"));
    Grid->setDataSet(&Lines);

    EditCode = new TKVEdit(body());
    EditCode->setObjectName(S("EditCode"));
    EditCount = new TKVEdit(body());
    EditCount->setObjectName(S("EditCount"));
    // Enter on the count records it and goes back to the code for the next scan.
    connect(EditCount, &QLineEdit::returnPressed, this, [this] { run([this] { recordCount(); }); });
    // Choosing another stock take reloads the grid and totals. loadChecks blocks this signal while
    // it refills the list and calls showCheck once itself.
    connect(ComboChecks, &QComboBox::currentIndexChanged, this, [this] { run([this] { showCheck(); }); });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("盘点单:"), body()));
    top->addWidget(ComboChecks, 1);
    top->addWidget(LabelTotals, 1);
    auto* scan = new QHBoxLayout;
    scan->addWidget(new QLabel(S("商品编码:"), body()));
    scan->addWidget(EditCode, 2);
    scan->addWidget(new QLabel(S("盘点数量:"), body()));
    scan->addWidget(EditCount, 1);
    scan->addStretch(1);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(top);
    layout->addWidget(Grid, 1);
    layout->addLayout(scan);
    // Tab moves from the list to the code and then to the count, the order in which a scan is
    // typed.
    setTabOrder(ComboChecks, EditCode);
    setTabOrder(EditCode, EditCount);
    resize(900, 600);
}

// The combo's item data holds CHECK_RECORD_ID, so this is empty while the list is empty, and every
// action treats that as "no stock take yet".
QString TStockTakeForm::currentRecord() const { return ComboChecks->currentData().toString(); }

void TStockTakeForm::firstShow() {
    TKVAppForm::firstShow();
    // The grid takes its columns and total row from the field descriptions at each opening.
    prepareQuery(Lines);
    // This runs after prepareQuery. The changed widths take effect when showCheck calls
    // ArrangeColumns with Lines.FieldsData.
    if (!FormRights.currency())
        for (TFieldsData& f : Lines.FieldsData)
            if (f.FieldName == QLatin1String("COST_PRICE") || f.FieldName == QLatin1String("DIFF_MONEY")) f.DisplayWidth = -2;
    // An empty selection makes loadChecks pick the first item, which is the newest stock take.
    loadChecks({});
    EditCode->setFocus();
}

void TStockTakeForm::loadChecks(const QString& select) {
    // Without the blocker, clear and each addItem could fire showCheck for passing indexes; the
    // single showCheck at the end replaces those calls.
    const QSignalBlocker quiet(ComboChecks);
    ComboChecks->clear();
    Statement st = Database::main().prepare(S("SELECT CHECK_RECORD_ID, CHECK_ID, CHECK_DATE, CHECK_SCOPE, STATUS FROM KV_CHECK_MASTER_TABLE "
                                              "ORDER BY CHECK_DATE DESC, CHECK_RECORD_ID DESC"));
    // Each item reads serial number, date, scope and status, separated by two spaces, and carries
    // the record id as its data.
    while (st.next())
        ComboChecks->addItem(st.value(1).toString() + S("  ") + st.value(2).toString() + S("  ") + st.value(3).toString() + S("  ") +
                                 st.value(4).toString(),
                             st.value(0));
    // findData gives -1 when the record is no longer listed, and max with 0 then falls back to the
    // newest take. On an empty list nothing is selected and currentRecord stays empty.
    const int at = select.isEmpty() ? 0 : ComboChecks->findData(select);
    ComboChecks->setCurrentIndex(std::max(0, at));
    showCheck();
}

void TStockTakeForm::showCheck() {
    const QString record = currentRecord();
    // Lines is closed first, so with no take the grid goes blank instead of keeping the previous
    // take's rows.
    Lines.close();
    if (record.isEmpty()) {
        LabelTotals->setText(S("还没有盘点单,按F3开始新的盘点"));
        return;
    }
    // A verified take reads the book stock and differences stored at verify time; any other status
    // reads the goods' live stock.
    Lines.setSql(StockTakeLinesSql(record));
    Lines.open();
    ArrangeColumns(Grid, Lines.FieldsData);
    const StockTakeTotals t = StockTakeSummary(record);
    QString text = S("共%1种商品  已盘点%2种").arg(t.lines).arg(t.counted);
    if (FormRights.currency()) text += S("  差异金额:") + QString::number(t.diffMoney, 'f', 2);
    LabelTotals->setText(text + S("  ") + StockTakeStatus(record));
}

bool TStockTakeForm::pickCategory(QString& name, QString& condition) {
    // The type picker is created on the first category pick and kept as a child of the form, so
    // later picks reuse it.
    if (!typePicker_) typePicker_ = new TSelectEndproductTypeForm(this);
    // A result of 0 means a category was chosen. The name goes into the take's scope text, and the
    // condition is the SQL filter on goods.
    return PickGoodsTypeCondition(typePicker_, name, condition) == 0;
}

void TStockTakeForm::newClick() {
    if (!FormRights.add()) return ShowWarning(refusal(RightProgramName));
    // ChooseOption returns 0 for cancel, 1 for all goods and 2 for a category. With 1 the list
    // stays empty, and an empty list makes CreateStockTake take every goods.
    const int choice = ChooseOption(S("盘点范围"), S("盘点全部商品"), S("盘点指定类别商品"), this);
    if (choice == 0) return;
    QList<StockTakeCategory> categories;
    if (choice == 2) {
        StockTakeCategory c;
        if (!pickCategory(c.name, c.condition)) return;
        categories << c;
    }
    // The take is dated with the working day, and loadChecks(record) makes the new take the chosen
    // one.
    const QString record = CreateStockTake(categories, workDay(), AppUserName);
    loadChecks(record);
    EditCode->setFocus();
}

void TStockTakeForm::addClick() {
    if (!FormRights.add()) return ShowWarning(refusal(RightProgramName));
    const QString record = currentRecord();
    if (record.isEmpty()) return ShowWarning(S("请先按F3开始新的盘点"));
    // A verified take has frozen lines, so new categories are refused here before any goods are
    // added.
    if (StockTakeStatus(record) == S(kStockTakeVerified)) return ShowWarning(S("该盘点单已经审核,不能再增加商品类别"));
    StockTakeCategory c;
    if (!pickCategory(c.name, c.condition)) return;
    AddStockTakeCategory(record, c, AppUserName);
    loadChecks(record);
}

void TStockTakeForm::recordCount() {
    const QString record = currentRecord();
    if (record.isEmpty()) return ShowWarning(S("请先按F3开始新的盘点"));
    bool ok = false;
    const double qty = EditCount->text().trimmed().toDouble(&ok);
    if (!ok) {
        ShowWarning(S("盘点数量必须是数字"));
        EditCount->setFocus();
        return;
    }
    const QString error = EnterCount(record, EditCode->text(), qty, AppUserName);
    // On an error the code is selected, so the next scan overwrites it instead of appending to it.
    if (!error.isEmpty()) {
        ShowWarning(error);
        EditCode->selectAll();
        EditCode->setFocus();
        return;
    }
    // The code is kept before the edits are cleared and used after showCheck reopens Lines, to put
    // the grid on the line just counted. For example, scanning A001 with 3 and then with 2 shows 5
    // on that line.
    const QString code = EditCode->text().trimmed();
    showCheck();
    Lines.locate({S("ENDPRODUCT_ID")}, {code});
    EditCount->clear();
    EditCode->clear();
    EditCode->setFocus();
}

void TStockTakeForm::verifyClick() {
    if (!FormRights.verify()) return ShowWarning(refusal(RightProgramName));
    const QString record = currentRecord();
    if (record.isEmpty()) return;
    if (StockTakeStatus(record) == S(kStockTakeVerified)) return ShowWarning(S("该盘点单已经审核"));
    // Uncounted lines keep their stock when the take is verified, so the question lists them. At
    // most 20 names are shown, and past 20 a last line gives the total: 25 missing goods show 20
    // names plus "……共25种".
    const QStringList missing = UncountedGoods(record);
    QString question = S("审核后商品库存将改为实盘数量,是否审核该盘点单");
    if (!missing.isEmpty()) {
        QStringList shown = missing.mid(0, 20);
        if (missing.size() > 20) shown << S("……共%1种").arg(missing.size());
        question = S("以下商品没有盘点,审核后它们的库存不变:\n") + shown.join(QLatin1Char('\n')) + S("\n是否审核该盘点单");
    }
    if (!AskYesNo(question)) return;
    const QString error = VerifyStockTake(record, AppUserName, workDay());
    // loadChecks runs even after an error, so the list, grid and label show the status the
    // database actually holds.
    if (!error.isEmpty()) ShowError(error);
    loadChecks(record);
}

void TStockTakeForm::resetClick() {
    // Reset needs the same verify right as verifying, and applies only to a verified take.
    if (!FormRights.verify()) return ShowWarning(refusal(RightProgramName));
    const QString record = currentRecord();
    if (record.isEmpty()) return;
    if (StockTakeStatus(record) != S(kStockTakeVerified)) return ShowWarning(S("该盘点单还没有审核"));
    if (!AskYesNo(S("重置后商品库存将恢复到审核前的数量,是否重置该盘点单"))) return;
    const QString error = ResetStockTake(record, AppUserName, workDay());
    if (!error.isEmpty()) ShowError(error);
    loadChecks(record);
}

void TStockTakeForm::printClick() {
    if (!FormRights.print()) return ShowWarning(refusal(RightProgramName));
    // Both reports are built from Lines, so a chosen take with open lines is required.
    if (currentRecord().isEmpty() || !Lines.active()) return;
    const int choice = ChooseOption(S("打印选择窗口"), S("打印盘点表"), S("打印盘点报告"), this);
    if (choice == 0) return;
    const QString heading = S("盘点单:") + ComboChecks->currentText();
    // Choice 1 is the blank count sheet and choice 2 the report. The report adds money columns
    // only with the currency right, as the grid does.
    const TReportDefinition report = choice == 1 ? StockTakeSheetReport(heading) : StockTakeReport(heading, FormRights.currency());
    TPreviewOptions options;
    // Only the report's preview offers export; the count sheet is meant for paper.
    options.Export = choice == 2;
    // The preview is kept so lastPreview can hand it out.
    preview_ = PreviewReport(report, Lines, options, this);
}

TKVBaseForm* NewStockTakeForm(QWidget* owner) { return new TStockTakeForm(owner); }

}  // namespace kv
