/*
 * Two read-only browse windows built on TKVBillForm: settled sales tickets with their goods lines,
 * and daily settlements with their goods. Each constructor fills in the master and detail queries'
 * SQL, field descriptions and find kinds, hides the editing buttons and names the pages. The
 * detail query takes its parameter from the master row. On the first show the detail query is
 * opened, and the find dialog picks the master rows. Ctrl+A and Ctrl+B switch pages. Print
 * previews the list, or, on the settlement window's detail page, the settlement's goods.
 */
#include "settlement/SalesQueryFormUnit.h"

#include "settlement/SumPOSFormUnit.h"

#include "controls/ModalRunner.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "pos/SellOweMoneyFormUnit.h"
#include "controls/FindFormUnit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/LookupPickers.h"
#include "printing/PrevFormUnit.h"
#include "settlement/SalesGrids.h"
#include "settlement/SalesQueryLogic.h"
#include "settlement/SalesReports.h"
#include "settlement/SettlementLogic.h"
#include "settlement/SettlementWindows.h"
#include "forms/PrintGuard.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <string_view>

namespace kv {

namespace {

// Kind defaults to "C" and the footer to none; the texts are read as UTF-8 so the Chinese labels
// survive.
TFieldsData F(const char* name, const char* label, const char* kind = "C", const char* footer = "") {
    TFieldsData f;
    f.FieldName = QString::fromUtf8(name);
    f.DisplayLabel = QString::fromUtf8(label);
    f.Kind = QString::fromUtf8(kind);
    f.Footer = QString::fromUtf8(footer);
    return f;
}
// A numeric field summed in its footer.
TFieldsData M(const char* name, const char* label) { return F(name, label, "N", "@Sum"); }

// The preview with the list's own export; laid out before it shows.
void PreviewList(const TListPrint& p, TDataSet& data, QWidget* parent) {
    auto* form = new TPrevForm(parent);
    form->Excel = p.excel;
    // The preview's export reads the same data set as the report pages.
    form->setExcelDataSet(&data);
    form->setPages(TReportPages(p.report, data));
    form->show();
}

void readOnly(TKVBillForm& w) {
    // Browsing only: every editing button is hidden and record navigation is shown instead.
    for (QToolButton* hidden : {w.button_new, w.button_add, w.button_edit, w.button_delete, w.button_save,
                                w.button_cancel, w.button_check})
        hidden->hide();
    for (QToolButton* shown : {w.button_First, w.button_Prior, w.button_next, w.button_Last}) shown->show();
}

bool pageKeys(TKVBillForm& w, QKeyEvent* key) {
    // Only Ctrl combinations are handled here; the rest go on to the base form.
    if (!(key->modifiers() & Qt::ControlModifier)) return false;
    // The comma expression switches the page and then reports the key as handled.
    if (key->key() == Qt::Key_A) return w.PageControl1->setCurrentWidget(w.SheetMaster), true;
    if (key->key() == Qt::Key_B) return w.PageControl1->setCurrentWidget(w.SheetDetail), true;
    return false;
}

}  // namespace

TPOSQueryForm::TPOSQueryForm(QWidget* owner) : TKVBillForm(owner) {
    setObjectName(QStringLiteral("POSQueryForm"));
    setWindowTitle(QStringLiteral("已日结商品销售单查询窗口"));
    RightGroupName = QStringLiteral("商品销售管理");
    RightProgramName = QStringLiteral("已日结商品销售单据查询");
    DocumentName = QStringLiteral("已日结商品销售单");
    ListSqlHead = QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE WHERE ");
    ListSqlOrder = QStringLiteral(" ORDER BY SELL_ID");
    FindFormDialog->AllRowsSql = QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE  ") + ListSqlOrder;
    QyMaster.setTableName(QStringLiteral("KV_POS_MASTER_TABLE"));
    // A year of tickets opens at once: rows are read as they are shown.
    QyMaster.rowsAsShown = true;
    QyMaster.FieldsData = KeptTicketFields();
    SetFindKinds(QyMaster.FieldsData, {{"STATUS", "T"}, {"SELL_ID", "T"}, {"SELL_DATE", "D"}, {"SELL_TYPE", "T"},
                                       {"SUM_RECORD_ID", "T"}, {"SUM_DATE", "D"}, {"CLIENT_ID", "T"}, {"NOTE", "T"}});
    // Tickets found by their lines.
    for (const char* column : {"ENDPRODUCT_ID", "ENDPRODUCT_NAME"}) {
        TFieldsData f;
        f.FieldName = QStringLiteral(" SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_DETAIL_TABLE WHERE ") +
                      QString::fromLatin1(column) + QLatin1Char(' ');
        // string_view compares the text itself, not the pointer.
        f.DisplayLabel = QString::fromUtf8(column == std::string_view("ENDPRODUCT_ID") ? "商品编码" : "商品名称");
        f.FindKind = QStringLiteral("LS");
        QyMaster.FieldsData.push_back(f);
    }
    AddTicketProfits(QyMaster);
    QyDetail.setTableName(QStringLiteral("KV_POS_DETAIL_TABLE"));
    QyDetail.setSql(
        QStringLiteral("SELECT  *  FROM  KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID = :SELL_RECORD_ID  ORDER BY ENDPRODUCT_ID"));
    QyDetail.FieldsData = {F("ENDPRODUCT_ID", "商品编码"), F("ENDPRODUCT_NAME", "商品名称"), F("ENDPRODUCT_UNIT", "单位"),
                           F("ENDPRODUCT_NUMBER", "商品数量", "N"), F("ENDPRODUCT_PRICE", "单价", "N"),
                           F("ENDPRODUCT_MONEY", "金额", "N"), F("ENDPRODUCT_KICKBACK_PERCENT", "扣率", "N"),
                           F("ENDPRODUCT_KICKBACK_MONEY", "折扣金额", "N"), F("ENDPRODUCT_REAL_MONEY", "应付金额", "N"),
                           F("ENDPRODUCT_COST_PRICE", "成本价", "N"), F("ENDPRODUCT_TYPE_ID", "商品类别编号"),
                           F("SELL_NUMBER", "销售数量", "N"), F("SELL_PRICE", "商品售价", "N"),
                           F("SELL_REAL_MONEY", "实收金额", "N"), F("SELL_COST_PRICE", "成本价", "N"),
                           F("RETURN_NUMBER", "退货数量", "N"), F("RETURN_PRICE", "退货单价", "N"),
                           F("RETURN_REAL_MONEY", "实退金额", "N"), F("RETURN_COST_PRICE", "成本价", "N")};
    AddLineBillFields(QyDetail, QyMaster);
    DBGrid1->LayoutFormName = QStringLiteral("POSQueryForm");
    DBGrid1->LayoutTable = QStringLiteral("SYS_SUM_POS_TABLE");
    DBGrid2->LayoutFormName = QStringLiteral("POSQueryForm");
    DBGrid2->LayoutTable = QStringLiteral("SYS_POS_QUERY_TABLE");
    KeepColumnsInFieldsOrder(DBGrid1);
    KeepColumnsInFieldsOrder(DBGrid2);
    resize(1000, 620);  // the list's columns, 单据时间 whole among them, from the start
    PageControl1->setTabText(0, QStringLiteral("已日结销售单浏览[Ctrl+A]"));
    PageControl1->setTabText(1, QStringLiteral("销售单商品名细[B]"));
    readOnly(*this);
    // Each page gets its own credit button, since only one page is visible at a time; both run the
    // same change.
    auto* credit = new QPushButton(QStringLiteral("赊帐金额...[F2]"), SheetMaster);
    credit->setObjectName(QStringLiteral("CreditButton"));
    // Keeps Enter from pressing the button.
    credit->setAutoDefault(false);
    connect(credit, &QPushButton::clicked, this, [this] { run([this] { changeCredit(); }); });
    masterLayout()->addWidget(credit, 0, Qt::AlignLeft);
    auto* lineCredit = new QPushButton(QStringLiteral("赊帐金额...[F2]"), SheetDetail);
    lineCredit->setObjectName(QStringLiteral("LineCreditButton"));
    lineCredit->setAutoDefault(false);
    connect(lineCredit, &QPushButton::clicked, this, [this] { run([this] { changeCredit(); }); });
    detailLayout()->addWidget(lineCredit, 0, Qt::AlignLeft);
    // F2 is bound to both buttons, so it works on either page.
    for (QPushButton* b : {credit, lineCredit}) ToolBar1->bindKey(Qt::Key_F2, b);
}

void TPOSQueryForm::firstShow() {
    TKVBillForm::firstShow();
    // The detail query is opened before the master rows are chosen.
    QyDetail.open();
    // When the find dialog gives no SQL, the list opens with the condition SELL_ID = '0' in place
    // of the chosen one.
    if (const auto sql = FindDocuments(ListSqlHead, ListSqlOrder))
        ReopenQuery(QyMaster, *sql);
    else
        openList(QStringLiteral(" SELL_ID = '0'"));
}

bool TPOSQueryForm::formKeyDown(QKeyEvent* key) { return pageKeys(*this, key) || TKVBillForm::formKeyDown(key); }

void TPOSQueryForm::printClick() {
    // Prints only from the list page and only when there are rows.
    if (!onListPage() || !HasRowsToPrint(QyMaster)) return;
    PreviewList(SettledTicketsPrint(QyMaster, SecondDesignChosen(QStringLiteral("RepQuerySellList"))), QyMaster, this);
}

void TPOSQueryForm::changeCredit() {
    // Works on the current master ticket and uses the form's currency right.
    ChangeTicketCredit(QyMaster, QStringLiteral("KV_POS_MASTER_TABLE"), FormRights.currency(), this);
}

TSumPOSQueryForm::TSumPOSQueryForm(QWidget* owner) : TKVBillForm(owner) {
    setObjectName(QStringLiteral("SumPOSQueryForm"));
    setWindowTitle(QStringLiteral("商品销售日结数据查询窗口"));
    RightGroupName = QStringLiteral("商品销售管理");
    RightProgramName = QStringLiteral("商品销售日结数据查询");
    DocumentName = QStringLiteral("商品销售日结数据");
    ListSqlHead = QStringLiteral("SELECT * FROM KV_SUM_POS_MASTER_TABLE WHERE ");
    ListSqlOrder = QStringLiteral(" ORDER BY SUM_DATE");
    FindFormDialog->AllRowsSql = QStringLiteral("SELECT * FROM KV_SUM_POS_MASTER_TABLE  ") + ListSqlOrder;
    QyMaster.setTableName(QStringLiteral("KV_SUM_POS_MASTER_TABLE"));
    QyMaster.FieldsData = {F("SUM_RECORD_ID", "日结编号", "C", "合计:"), F("SUM_DATE", "日结日期", "D", "@Count"),
                           M("SELL_SUM_MONEY", "销售金额"), M("SELL_SUM_KICKBACK_MONEY", "销售折扣金额"),
                           M("SELL_SUM_REAL_MONEY", "实售金额"), M("SELL_SUM_OWE_MONEY", "销售赊帐"),
                           M("SELL_SUM_COST_MONEY", "销售商品成本"), M("SELL_SUM_GAIN_MONEY", "销售利润"),
                           M("RETURN_SUM_MONEY", "退货金额"), M("RETURN_SUM_KICKBACK_MONEY", "退货折扣金额"),
                           M("RETURN_SUM_REAL_MONEY", "实退金额"), M("RETURN_SUM_OWE_MONEY", "退货赊帐"),
                           M("RETURN_SUM_COST_MONEY", "退货商品成本"), M("RETURN_SUM_GAIN_MONEY", "退货利润"),
                           M("SELL_TOTAL_CASH_MONEY", "现金合计"), M("SELL_SUM_INTEGRAL", "会员积分"),
                           F("NOTE", "备注"), F("SUM_NAME", "日结人员")};
    // The last field, SUM_NAME, is found by "DT"; the picker set in firstShow serves it.
    QyMaster.FieldsData.back().FindKind = QStringLiteral("DT");
    // Only these fields and SUM_NAME are given find kinds.
    SetFindKinds(QyMaster.FieldsData, {{"SUM_RECORD_ID", "T"}, {"SUM_DATE", "D"}, {"NOTE", "T"}});
    AddSettlementProfits(QyMaster, false);
    QyDetail.setTableName(QStringLiteral("KV_SUM_POS_DETAIL_TABLE"));
    QyDetail.setSql(
        QStringLiteral("SELECT * FROM KV_SUM_POS_DETAIL_TABLE WHERE SUM_RECORD_ID = :SUM_RECORD_ID ORDER BY ENDPRODUCT_ID"));
    QyDetail.FieldsData = {F("ENDPRODUCT_ID", "商品编码"), F("ENDPRODUCT_NAME", "商品名称"), F("ENDPRODUCT_UNIT", "单位"),
                           F("ENDPRODUCT_TYPE_NAME", "商品类别"), F("SELL_NUMBER", "销售数量", "N"),
                           M("SELL_MONEY", "销售金额"), M("SELL_KICKBACK_MONEY", "销售折扣金额"),
                           M("SELL_REAL_MONEY", "实收金额"), M("SELL_COST_MONEY", "成本金额"),
                           M("SELL_GAIN_MONEY", "销售利润"), F("RETURN_NUMBER", "退货数量", "N"),
                           M("RETURN_MONEY", "退货金额"), M("RETURN_KICKBACK_MONEY", "退货折扣金额"),
                           M("RETURN_REAL_MONEY", "实退金额"), M("RETURN_COST_MONEY", "退货成本金额"),
                           M("RETURN_GAIN_MONEY", "退货利润"), F("CREATE_NAME", "建档人员"),
                           F("CREATE_DATE", "建档日期", "D"), F("EDIT_NAME", "修改人员"), F("EDIT_DATE", "修改日期", "D"),
                           F("ENDPRODUCT_TYPE_ID", "商品类别编号")};
    AddSettlementProfits(QyDetail, true);
    DBGrid1->LayoutFormName = QStringLiteral("SumPosQueryForm1");
    DBGrid1->LayoutTable = QStringLiteral("SYS_SUM_POS_QUERY_TABLE");
    DBGrid2->LayoutFormName = QStringLiteral("SumPosQueryForm2");
    DBGrid2->LayoutTable = QStringLiteral("SYS_SUM_POS_QUERY_TABLE");
    KeepColumnsInFieldsOrder(DBGrid1);
    KeepColumnsInFieldsOrder(DBGrid2);
    resize(1000, 620);
    PageControl1->setTabText(0, QStringLiteral("日结浏览[Ctrl+A]"));
    PageControl1->setTabText(1, QStringLiteral("日结商品名细[B]"));
    readOnly(*this);
}

void TSumPOSQueryForm::firstShow() {
    TKVBillForm::firstShow();
    // Only the settlement person's field gets the user picker; a nonzero result means no pick, and
    // the chosen name is used both as shown text and as value.
    FindFormDialog->PopupWindow = [](const TFieldsData& f, const QString& text) -> std::optional<TFindPick> {
        if (f.FieldName != QLatin1String("SUM_NAME")) return std::nullopt;
        QString value = text, marker;
        if (PickUserName(value, marker) != 0) return std::nullopt;
        return TFindPick{value, value};
    };
    QyDetail.open();
    if (const auto sql = FindDocuments(ListSqlHead, ListSqlOrder))
        ReopenQuery(QyMaster, *sql);
    else
        openList(QStringLiteral(" SUM_RECORD_ID = '1900-12-12'"));
}

bool TSumPOSQueryForm::formKeyDown(QKeyEvent* key) { return pageKeys(*this, key) || TKVBillForm::formKeyDown(key); }

void TSumPOSQueryForm::printClick() {
    if (!HasRowsToPrint(QyMaster)) return;
    // On the list page the settlements are printed; on the detail page, the goods of the current
    // settlement.
    if (onListPage()) {
        PreviewList(SettlementsPrint(QyMaster, SecondDesignChosen(QStringLiteral("RepSellListGain"))), QyMaster, this);
        return;
    }
    if (!HasRowsToPrint(QyDetail)) return;
    // The current settlement's date and id go to the goods report along with the detail rows.
    PreviewList(SettlementGoodsPrint(QyDetail, QyMaster.fieldByName(QStringLiteral("SUM_DATE")).asString(),
                                     QyMaster.fieldByName(QStringLiteral("SUM_RECORD_ID")).asString()),
                QyDetail, this);
}

// Factories that give the two windows as base forms.
TKVBaseForm* NewPOSQueryForm(QWidget* owner) { return new TPOSQueryForm(owner); }
TKVBaseForm* NewSumPOSQueryForm(QWidget* owner) { return new TSumPOSQueryForm(owner); }

}  // namespace kv
