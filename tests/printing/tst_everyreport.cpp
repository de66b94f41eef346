// Every report the menu prints, on a shop whose rows hold long values: a 13-digit code,
// a full time stamp, a 12-digit amount and a 50-byte name. Each window is opened from
// the menu and printed with F11; the preview's pages are saved as PDF and read back
// with pdftotext: no word reaches outside its cell, and each long value stands whole
// in one cell. With KVSHOP_SHOTS set to a folder, the pages are also saved there as
// pictures (pdftoppm) to look at.
#include "../scenario/ShopProgram.h"
#include "PdfText.h"
#include "XlsxSheet.h"

#include "app/EnrolLogic.h"
#include "app/MenuTable.h"
#include "controls/FindFormUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/GbkText.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/AnalyzeSelectFormUnit.h"
#include "forms/KVAnalyzeFormUnit.h"
#include "forms/KVBillFormUnit.h"
#include "platform/EngineConfig.h"
#include "platform/Settings.h"
#include "printing/PrevFormUnit.h"
#include "settlement/ClientBirthdayQueryFormUnit.h"
#include "settlement/ClientSellQueryFormUnit.h"

#include <QDir>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::ShopProgram;

namespace {

// The database name as a QString, shared by every exec and query in this file.
const QString kDb = QString::fromUtf8(kDatabaseName);
const QString kAdmin = QStringLiteral("王老板");
const QString kPassword = QStringLiteral("boss1");

// The long values.
const QString kCode = QStringLiteral("6901234567892");
const QString kTime = QStringLiteral("09:41:22");
// Twelve digits before the point and two after, the widest amount the reports must print whole.
const QString kAmount = QStringLiteral("987654321098.76");
// The name has 25 characters, which is 50 GBK bytes.
const QString kName = QStringLiteral("五常有机稻花香大米礼盒装特级精选东北黑龙江产地直供");
const QString kTicket = QStringLiteral("20261213000001");
// Document numbers of the stock-in and the stock-return.
const QString kBillIn = QStringLiteral("2026121300000001");
const QString kBillBack = QStringLiteral("2026121300000002");

// Today() and Stamp() build the date and time stamp as the reports print them; Stamp() is today's
// date, a space and kTime.
QString Today() { return QDate::currentDate().toString(Qt::ISODate); }
QString Stamp() { return Today() + QLatin1Char(' ') + kTime; }
// A Chinese text of `bytes` GBK bytes: a column's widest value.
QString Wide(int bytes) { return kName.left(bytes / 2); }

// On failure, QVERIFY2 records the SQL text and returns from this helper only.
void exec(const QString& sql) { QVERIFY2(ExecSql(kDb, sql), qPrintable(sql)); }

// One row of every table a report reads, each with the longest values it takes.
void seedShop() {
    // d, c and n are quoted SQL literals. a is inserted unquoted, as a number.
    const QString d = Quoted(Today()), c = Quoted(kCode), n = Quoted(kName), a = kAmount;
    // A price change from 10 to 12.5 on the long product, made today by the admin.
    exec(QStringLiteral("INSERT INTO KV_PRICE_CHANGE_TABLE(CHANGE_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,OLD_PRICE,NEW_PRICE,"
                        "CHANGE_MODE,CHANGE_NAME,CHANGE_DATE,CHANGE_TIME) VALUES('J1',%1,%2,'瓶',10,12.5,'按金额+2.50',%3,%4,%5)")
             .arg(c, n, Quoted(kAdmin), d, Quoted(kTime)));
    // Category '01' sits under 'G001'; the categories window's tree and list read it.
    exec(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TYPE_TABLE(ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME,PRIOR_ID,ORDER_ID,NOTE) "
                        "VALUES('01',%1,'G001',1,%2)")
             .arg(Quoted(Wide(20)), Quoted(Wide(40))));
    // The product in category '01', with its cost, sale and member prices all set to the long
    // amount.
    exec(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_RECORD_ID,ENDPRODUCT_NAME,"
                        "ENDPRODUCT_UNIT,ENDPRODUCT_NUMBER,COST_PRICE,SELL_PRICE,CLIENT_SELL_PRICE,NOTE) "
                        "VALUES(%1,'01','E1',%2,'瓶',1,%3,%3,%3,%4)")
             .arg(c, n, a, Quoted(Wide(60))));
    // A till audit row dated with the full stamp. SELL_ID and SELL_RECORD_ID are both the ticket;
    // the values run from '12.50' to the long amount.
    exec(QStringLiteral("INSERT INTO SYS_TILL_AUDIT_TABLE(AUDIT_TIME,AUDIT_KIND,USE_ID,USE_NAME,SELL_ID,SELL_RECORD_ID,ENDPRODUCT_ID,"
                        "ENDPRODUCT_NAME,OLD_VALUE,NEW_VALUE) VALUES(%1,'修改价格','0001',%2,%3,%3,%4,%5,'12.50',%6)")
             .arg(Quoted(Stamp()), Quoted(Wide(20)), Quoted(kTicket), c, n, a));
    // A settled sale to a member, and its settlement.
    exec(QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SUM_RECORD_ID,SELL_DATE,SELL_TIME,"
                        "SELL_COST_MONEY,SELL_TOTAL_MONEY,SELL_KICKBACK_MONEY,SELL_TOTAL_REAL_MONEY,SELL_TOTAL_OWE_MONEY,"
                        "CLIENT_ID,CLIENT_NAME,SELL_INTEGRAL,STATUS,SUM_DATE) "
                        "VALUES(%1,%1,'商品销售','S1',%2,%3,1,%4,0,%4,0,%5,%6,12,'已结帐',%2)")
             .arg(Quoted(kTicket), d, Quoted(kTime), a, c, Quoted(Wide(20))));
    exec(QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,"
                        "ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SELL_COST_PRICE,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,"
                        "SELL_REAL_MONEY,RETURN_NUMBER,RETURN_MONEY,RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE) "
                        "VALUES('L1',%1,%2,'01',%3,'瓶',1,1,%4,%4,0,%4,0,0,0,0,0)")
             .arg(Quoted(kTicket), c, n, a));
    // Settlement 'S1', dated today, with the long amount as its sale, real and cash totals.
    exec(QStringLiteral("INSERT INTO KV_SUM_POS_MASTER_TABLE(SUM_RECORD_ID,SELL_SUM_MONEY,SELL_SUM_KICKBACK_MONEY,SELL_SUM_REAL_MONEY,"
                        "SELL_SUM_OWE_MONEY,SELL_SUM_COST_MONEY,RETURN_SUM_MONEY,RETURN_SUM_KICKBACK_MONEY,RETURN_SUM_REAL_MONEY,"
                        "RETURN_SUM_OWE_MONEY,RETURN_SUM_COST_MONEY,SELL_TOTAL_CASH_MONEY,SELL_SUM_INTEGRAL,NOTE,SUM_NAME,SUM_DATE) "
                        "VALUES('S1',%1,0,%1,0,1,0,0,0,0,0,%1,12,'',%2,%3)")
             .arg(a, Quoted(Wide(10)), d));
    exec(QStringLiteral("INSERT INTO KV_SUM_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SUM_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                        "ENDPRODUCT_TYPE_ID,SELL_COST_MONEY,SELL_MONEY,SELL_NUMBER,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,"
                        "RETURN_COST_MONEY,RETURN_NUMBER,RETURN_MONEY,RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY) "
                        "VALUES('D1','S1',%1,%2,'瓶','01',1,%3,1,0,%3,0,0,0,0,0)")
             .arg(c, n, a));
    // A member with a birthday today, and a gift.
    const QString birthday = Quoted(QDate::currentDate().addYears(-30).toString(Qt::ISODate));
    // The member's address is Wide(100), the whole name, which the birthdays report must print
    // whole.
    exec(QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_DATE,CLIENT_NAME,CLIENT_SEX,CLIENT_BIRTHDAY,CLIENT_ADD,"
                        "CLIENT_PHONE,SUM_INTEGRAL,SUM_GUERDON_MONEY,SUM_USE_MONEY,STATUS) "
                        "VALUES(%1,%2,%3,'男',%4,%5,'13912345678',12,0,%6,'卡有效')")
             .arg(c, d, Quoted(Wide(20)), birthday, Quoted(Wide(100)), a));
    exec(QStringLiteral("INSERT INTO KV_CLIENT_GIFT_TABLE(GIFT_ORDER_ID,GIFT_DATE,CLIENT_ID,GIFT_NAME,GIFT_NUMBER,GIFT_MONEY,"
                        "DEC_INTEGRAL,STATUS) VALUES('G1',%1,%2,%3,1,%4,10,'未审核')")
             .arg(d, c, Quoted(Wide(30)), a));
    // A provider in a region, its contact, a verified stock-in and stock-return, a payment.
    exec(QStringLiteral("INSERT INTO KV_PROVIDER_REGION_TABLE(PROVIDER_REGION_ID,PRIOR_ID,PROVIDER_REGION_NAME,ORDER_ID,NOTE) "
                        "VALUES('R1','G001',%1,1,%2)")
             .arg(Quoted(Wide(20)), Quoted(Wide(40))));
    // The provider's PROVIDER_RECORD_ID 'P1' is the key its contact row uses.
    exec(QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_REGION_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_ADD,"
                        "PROVIDER_PHONE,PROVIDER_FAX) VALUES(%1,'R1','P1',%2,%3,'0755-88889999','0755-88889998')")
             .arg(c, Quoted(Wide(40)), Quoted(Wide(80))));
    exec(QStringLiteral("INSERT INTO KV_PROVIDER_RELATION_MAN_TABLE(PROVIDER_RECORD_ID,RELATION_MAN_NAME,RELATION_MAN_POST,"
                        "RELATION_MAN_DEPT,RELATION_MAN_WORK_PHONE,RELATION_MAN_PHONE,RELATION_MAN_HANDSET) "
                        "VALUES('P1',%1,%2,%3,'0755-88889999-1234','0755-88889999','13912345678')")
             .arg(Quoted(Wide(20)), Quoted(Wide(16)), Quoted(Wide(30))));
    // B1 is the stock-in, whose columns start with STOCK_. B2 is the stock-return, whose columns
    // start with RETURN_.
    for (const auto& [record, type, group] : {std::tuple{"B1", "商品采购入库单", "STOCK"}, std::tuple{"B2", "商品采购退货单", "RETURN"}}) {
        const QString g = QString::fromLatin1(group);
        // record[1] == '1' chooses kBillIn for B1 and kBillBack for B2. Both documents are
        // verified and owe 12.5.
        exec(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,PLAN_TYPE,BILL_DATE,PROVIDER_ID,"
                            "PROVIDER_NAME,PROVIDER_REGION_ID,%1_MONEY,%1_TAX_MONEY,%1_SHOULD_MONEY,%1_ALREADY_MONEY,%1_OWE_MONEY,"
                            "STATUS,VERIFY_NAME) VALUES(%2,%3,%4,'应付帐款',%5,%6,%7,'R1',%8,0,%8,0,12.5,'已审核',%9)")
                 .arg(g == QLatin1String("STOCK") ? QStringLiteral("STOCK") : QStringLiteral("RETURN"),
                      Quoted(record[1] == '1' ? kBillIn : kBillBack), Quoted(QString::fromLatin1(record)), Quoted(QString::fromUtf8(type)), d,
                      c, Quoted(Wide(40)), a, Quoted(kAdmin)));
        // The same test on record[1] gives DETAIL_RECORD_ID 1 for B1 and 2 for B2.
        exec(QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,"
                            "ENDPRODUCT_NAME,ENDPRODUCT_UNIT,%1_COST_PRICE,%1_NUMBER,%1_PRICE,%1_MONEY,%1_TAX_MONEY,%1_DETAIL_MONEY) "
                            "VALUES(%2,%3,%4,'01',%5,'瓶',%6,1,12.5,%6,0,%6)")
                 .arg(g, record[1] == '1' ? QStringLiteral("1") : QStringLiteral("2"), Quoted(QString::fromLatin1(record)), c, n, a));
    }
    // A cash payment against B1. Its MONEY_ID is kCode followed by seven more digits, 20 in all,
    // and the provider payment detail expects it whole.
    exec(QStringLiteral("INSERT INTO KV_STOCK_MONEY_TABLE(MONEY_RECORD_ID,BILL_RECORD_ID,MONEY_TYPE,STATUS,MONEY_DATE,MONEY_NAME,"
                        "PROVIDER_NAME,PROVIDER_ID,PAY_MODE,PAY_MONEY,RETURN_MONEY,MONEY_ID) "
                        "VALUES('X1','B1','付款单','已审核',%1,%2,%3,%4,'现金',%5,0,%6)")
             .arg(d, Quoted(Wide(30)), Quoted(Wide(40)), c, a, Quoted(kCode + QStringLiteral("0000001"))));
    // A department of the store and an employee in it.
    exec(QStringLiteral("INSERT INTO SYS_COMPANY_TABLE(COMPANY_ID,COMPANY_NAME,COMPANY_PHONE,PRIOR_ID,ORDER_ID,NOTE) "
                        "VALUES('C1',%1,'0755-88889999-1234',%2,1,%3)")
             .arg(Quoted(Wide(40)), Quoted(QStringLiteral("G001")), Quoted(Wide(80))));
    // The employee's id and 18-digit card number are values the employees case expects whole.
    exec(QStringLiteral("INSERT INTO KV_EMPLOYEE_TABLE(EMPLOYEE_ID,EMPLOYEE_NAME,EMPLOYEE_CARD,COMPANY_ID,EMPLOYEE_POST,"
                        "EMPLOYEE_PHONE,EMPLOYEE_HANDSET,COMPANY_NAME) VALUES('2026121301',%1,'440301198001011234','C1',%2,"
                        "'0755-88889999-1234','13912345678',%3)")
             .arg(Quoted(Wide(20)), Quoted(Wide(12)), Quoted(Wide(40))));
    // Every user's NOTE becomes Wide(30), which the user lists must print.
    exec(QStringLiteral("UPDATE SYS_USER_TABLE SET NOTE = %1").arg(Quoted(Wide(30))));
}

// Falls back to the active window when no widget has focus, so keys still reach the window just
// opened.
void key(int k, Qt::KeyboardModifiers m = {}) {
    QWidget* w = QApplication::focusWidget();
    if (!w) w = QApplication::activeWindow();
    QTest::keyClick(w, Qt::Key(k), m);
}

// A page of a window chosen as a person does: a click on its tab.
void clickTab(QWidget* window, int index) {
    // Clicks the centre of the tab in the first QTabWidget that has more than index pages. QFAIL
    // returns only from this helper.
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (tabs->count() <= index) continue;
        QTabBar* bar = tabs->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        return;
    }
    QFAIL("no page to click");
}

// Types a key into the member panel and runs the query with Enter.
void queryMember(QWidget* window, const QString& key) {
    auto* panel = window->findChild<MemberQueryPanel*>();
    QVERIFY(panel);
    // The key is typed over the selected text, so an earlier query's key is replaced rather than
    // extended.
    panel->EditKey->setFocus();
    panel->EditKey->selectAll();
    QTest::keyClicks(panel->EditKey, key);
    QTest::keyClick(panel->EditKey, Qt::Key_Return);
}

// A tree's node chosen with the keys: Home, then Down until the text shows.
void chooseNode(QWidget* window, const QString& text) {
    auto* tree = window->findChild<QTreeWidget*>();
    QVERIFY(tree);
    tree->setFocus();
    tree->expandAll();
    QTest::keyClick(tree, Qt::Key_Home);
    // Presses Down at most 20 times and stops early once the current item's text contains the
    // wanted text, or once there is no current item.
    for (int i = 0; i < 20 && tree->currentItem() && !tree->currentItem()->text(0).contains(text); ++i)
        QTest::keyClick(tree, Qt::Key_Down);
    QVERIFY2(tree->currentItem() && tree->currentItem()->text(0).contains(text), qPrintable(text));
}

// The purchase documents listed with F10. Their find window offers no field to search
// and no "全部数据", so the window's find is given every document of its kind.
void listDocuments(QWidget* window, bool open) {
    auto* bill = qobject_cast<TKVBillForm*>(window);
    QVERIFY(bill);
    // Replaces the find with one that puts "(1 = 1)" between the query's head and tail, so every
    // document of the window's kind matches.
    bill->FindDocuments = [](const QString& head, const QString& tail) { return std::optional<QString>(head + "(1 = 1)" + tail); };
    key(Qt::Key_F10);
    QVERIFY(bill->QyMaster.active() && !bill->QyMaster.isEmpty());
    // With open set, the second page is clicked, the one showing the current document.
    if (open) clickTab(window, 1);
}

// One printed report. settings are written before the window opens, and choices answer the option
// windows in order; an empty before means F11 is pressed straight away.
struct ReportCase {
    const char* name;
    const char* command;                        // the menu item
    const char* title;                          // how the report's title begins or ends
    QList<QPair<QString, QString>> settings;    // paper and layout options in the registry
    QList<int> choices;                         // answers of "打印选择窗口", in order
    std::function<void(QWidget*)> before;       // what the person does before F11
    QStringList whole;                          // values that must stand whole in one cell
};

// A goods line must keep its code, its name and its amount whole.
const QStringList kGoodsLine{kCode, kName, kAmount};

// The cases are built once, on the first call, and the data function and the test index into that
// same vector. For example, "goods list" answers the first print choice with 2 and the next with
// 1.
const std::vector<ReportCase>& Cases() {
    static const std::vector<ReportCase> cases = {
        {"settlements", "商品销售日结数据查询", "商品销售日结记录", {{"RepSellListGain", "0"}}, {}, {}, {kAmount, Today()}},
        {"settlements, second design", "商品销售日结数据查询", "商品销售日结记录", {{"RepSellListGain", "1"}}, {}, {}, {kAmount, Today()}},
        {"settled goods", "商品销售日结数据查询", "商品销售数据统计报表", {}, {}, [](QWidget* w) { key(Qt::Key_B, Qt::ControlModifier); (void)w; }, kGoodsLine},
        {"settled tickets", "已日结商品销售单据查询", "商品销售单据列表", {{"RepQuerySellList", "0"}}, {}, {}, {kTicket, Stamp(), kAmount}},
        {"settled tickets, second design", "已日结商品销售单据查询", "商品销售单据列表", {{"RepQuerySellList", "1"}}, {}, {}, {kTicket, Stamp(), kAmount}},
        {"members", "会员资料管理", "会员卡资料报表", {}, {}, {}, {kCode, Wide(20), kAmount}},
        {"birthdays", "会员生日查询", "过生日会员资料", {}, {}, {}, {kCode, Wide(20), Wide(100)}},
        {"gifts", "会员礼品赠送管理", "会员礼品赠送资料报表", {}, {}, {}, {kCode, Wide(30), kAmount}},
        {"providers", "厂商资料录入编辑", "厂商资料", {}, {}, {}, {kCode, Wide(40), Wide(80)}},
        {"provider contacts", "厂商资料录入编辑", "厂商联系人资料", {}, {}, [](QWidget*) { key(Qt::Key_B, Qt::ControlModifier); }, {Wide(20), Wide(30)}},
        {"stock-in list, paid", "商品采购入库单管理", "商品采购入库单列表", {}, {1}, [](QWidget* w) { listDocuments(w, false); }, {kBillIn, Wide(40), kAmount}},
        {"stock-in list, tax", "商品采购入库单管理", "商品采购入库单列表", {}, {2}, [](QWidget* w) { listDocuments(w, false); }, {kBillIn, Wide(40), kAmount}},
        {"stock-in, A4 with code", "商品采购入库单管理", "商品采购入库单", {{"RepStockInto", "0"}, {"SetRepStockInto", "4"}}, {},
         [](QWidget* w) { listDocuments(w, true); }, {kCode, kName, kAmount}},
        {"stock-in, A5 landscape", "商品采购入库单管理", "商品采购入库单", {{"RepStockInto", "1"}, {"SetRepStockInto", "3"}}, {},
         [](QWidget* w) { listDocuments(w, true); }, {kName, kAmount}},
        {"stock-in, 210 x 140 with code", "商品采购入库单管理", "商品采购入库单", {{"RepStockInto", "2"}, {"SetRepStockInto", "4"}}, {},
         [](QWidget* w) { listDocuments(w, true); }, {kCode, kName, kAmount}},
        {"stock-return list", "商品采购退货单管理", "商品采购退货单列表", {}, {1}, [](QWidget* w) { listDocuments(w, false); }, {kBillBack, Wide(40), kAmount}},
        {"stock-return, A4 with code", "商品采购退货单管理", "商品采购退货单", {{"RepStockReturn", "0"}, {"SetRepStockReturn", "4"}}, {},
         [](QWidget* w) { listDocuments(w, true); }, {kCode, kName, kAmount}},
        {"purchase data, with profit", "商品采购数据查询管理", "商品采购资料", {}, {1}, {}, {kName, kBillIn, kAmount}},
        {"purchase data, without profit", "商品采购数据查询管理", "商品采购资料", {}, {2}, {}, {kName, kBillIn, kAmount}},
        {"payments", "商品采购收付款单管理", "商品采购收付款单", {}, {}, {}, {Wide(30), Wide(40), kAmount}},
        {"accounts", "商品采购应收应付帐款管理", "商品采购应收应付帐款", {}, {}, {}, {Wide(40), kAmount}},
        {"goods price list", "商品资料录入编辑", "商品价格表", {}, {1}, {}, kGoodsLine},
        {"goods list", "商品资料录入编辑", "商品资料报表", {}, {2, 1}, {}, kGoodsLine},
        {"goods list with cost", "商品资料录入编辑", "商品资料报表", {}, {2, 2}, {}, kGoodsLine},
        {"accounts by provider", "商品采购应收应付金额统计报表", "商品采购应收应付帐款统计报表", {}, {}, {}, {kCode, Wide(40), kAmount}},
        {"accounts of a provider", "商品采购应收应付金额统计报表", "商品采购应收应付帐款明细报表", {}, {}, [](QWidget*) { key(Qt::Key_B, Qt::ControlModifier); },
         {kBillIn, kAmount}},
        {"payments by provider", "商品采购收付款金额统计报表", "商品采购收付款金额统计报表", {}, {}, {}, {kCode, Wide(40), kAmount}},
        {"payments of a provider", "商品采购收付款金额统计报表", "商品采购收付款金额明细报表", {}, {}, [](QWidget*) { key(Qt::Key_B, Qt::ControlModifier); },
         {Wide(30), kCode + "0000001", kAmount}},
        {"purchased goods", "商品采购数据统计报表", "商品采购数据统计报表", {}, {}, {}, kGoodsLine},
        {"sold goods", "商品销售数据统计报表", "商品销售数据统计报表", {}, {}, {}, kGoodsLine},
        {"member ranking", "会员消费金额数据统计报表", "会员消费金额统计报表", {}, {}, {}, {kCode, kAmount}},
        {"member tickets", "会员消费金额数据查询", "会员消费金额数据", {}, {}, [](QWidget* w) { queryMember(w, kCode); }, {kTicket, kAmount}},
        {"member goods", "会员购买商品数据查询", "会员购买商品数据", {}, {}, [](QWidget* w) { queryMember(w, kCode); }, kGoodsLine},
        {"categories", "商品类别资料录入编辑", "商品类别资料列表", {}, {1}, [](QWidget* w) { chooseNode(w, QStringLiteral("商品类别")); },
         {Wide(20), Wide(40)}},
        {"categories numbered", "商品类别资料录入编辑", "商品类别资料列表", {}, {2}, [](QWidget* w) { chooseNode(w, QStringLiteral("商品类别")); },
         {Wide(20), Wide(40)}},
        {"regions", "厂商区域资料录入编辑", "供货厂商区域列表", {}, {1}, {}, {Wide(20), Wide(40)}},
        {"regions numbered", "厂商区域资料录入编辑", "供货厂商区域列表", {}, {2}, {}, {Wide(20), Wide(40)}},
        {"departments", "门店部门资料录入编辑", "公司部门资料", {}, {1}, {}, {Wide(40), Wide(80)}},
        {"departments numbered", "门店部门资料录入编辑", "公司部门资料", {}, {2}, {}, {Wide(40), Wide(80)}},
        {"employees", "门店员工资料录入编辑", "员工资料", {}, {}, [](QWidget* w) { chooseNode(w, Wide(40)); },
         {Wide(20), QStringLiteral("2026121301"), QStringLiteral("440301198001011234")}},
        {"users", "用户管理", "用户列表", {{"RepUserList", "0"}}, {}, {}, {kAdmin, Wide(30), Today()}},
        {"users, landscape", "用户管理", "用户列表", {{"RepUserList", "1"}}, {}, {}, {kAdmin, Wide(30)}},
        {"till audit, landscape", "收银操作记录", "收银操作记录: ", {{"RepTillAudit", "0"}}, {}, {}, {Stamp(), kTicket, kCode, kName, kAmount}},
        {"till audit, portrait", "收银操作记录", "收银操作记录: ", {{"RepTillAudit", "1"}}, {}, {}, {Stamp(), kTicket, kCode, kName, kAmount}},
        {"what to order", "商品订货建议", "商品订货建议表", {}, {}, {}, {}},
        {"stock take", "商品库存盘点管理", "商品盘点报告", {}, {2}, [](QWidget*) { key(Qt::Key_F3); }, {kCode}},
        {"price labels", "商品售价调整管理", "商品价签", {}, {}, {}, {}},
        {"aged payables", "应付帐款帐龄分析报表", "应付帐款帐龄分析表", {}, {1}, {}, {}},
        {"provider statement", "应付帐款帐龄分析报表", "厂商应付帐款对帐单", {}, {2}, {}, {}},
    };
    return cases;
}

// Menu windows that print no fixed layout, and why.
const QStringList& NoFixedLayout() {
    static const QStringList commands = {
        QStringLiteral("商品销售管理"),        // receipts on the till's printer
        QStringLiteral("商品销售日结管理"),    // user templates
        QStringLiteral("会员积分设置"),        QStringLiteral("商品单位资料录入编辑"),
        QStringLiteral("金额小数位数及进位方式设置"), QStringLiteral("过时数据删除"),
        QStringLiteral("经营数据图表分析"),  // saves its charts as a picture or a PDF page
        QStringLiteral("付款方式设置"),        // a few tenders on the screen
    };
    return commands;
}

// Answers every modal window of the windows: the find window with "全部数据", the
// selection windows with this year, the option windows with the case's choices.
struct Answers {
    QList<int> choices;
    QStringList seen;
    ScopedModalScript scope{[this](QDialog& d) { answer(d); }};
    void answer(QDialog& d) {
        seen << d.windowTitle();
        if (auto* f = qobject_cast<TFindForm*>(&d)) {
            QTest::mouseClick(f->allButton(), Qt::LeftButton);
        } else if (auto* o = qobject_cast<TSelectOptionForm*>(&d)) {
            // Choices are taken in order, and only by "打印选择窗口". Any other option window, or one
            // met after the choices run out, is accepted as it stands.
            if (d.windowTitle() == QStringLiteral("打印选择窗口") && !choices.isEmpty()) o->setChosen(choices.takeFirst());
            QTest::mouseClick(o->okButton(), Qt::LeftButton);
        } else if (auto* s = qobject_cast<TKVAnalyzeSelectForm*>(&d)) {
            // Selection windows ask for one year back up to today, which covers every seeded row.
            s->EditFromDate->setText(QDate::currentDate().addYears(-1).toString(Qt::ISODate));
            s->EditToDate->setText(Today());
            QTest::mouseClick(s->ButtonOK, Qt::LeftButton);
        } else if (auto* b = qobject_cast<TFindBirthdayForm*>(&d)) {
            b->EditDays->setFocus();
            b->EditDays->selectAll();
            // A range of 3 days includes today's birthday.
            QTest::keyClicks(b->EditDays, QStringLiteral("3"));
            QTest::keyClick(b->EditDays, Qt::Key_Return);
        } else {
            d.reject();
        }
    }
};

// Only visible top-level previews are counted, so a hidden leftover is neither found nor returned.
QList<TPrevForm*> Previews() {
    QList<TPrevForm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) out << p;
    return out;
}

}  // namespace

// shop_ runs the program on its own data folder, and rec_ records the messages it shows.
class TestEveryReport : public QObject {
    Q_OBJECT
    ShopProgram shop_;
    RecordMessages rec_;

    // Opens the case's window from the menu, does what the person does and presses
    // F11: the preview that opened, or null.
    TPrevForm* printFromMenu(const ReportCase& c) {
        rec_->clear();
        for (const auto& [name, value] : c.settings) WriteSetting(name, value);
        const QList<TPrevForm*> before = Previews();
        const QList<TKVBaseForm*> open = shop_.main().findChildren<TKVBaseForm*>();
        Answers answers;
        answers.choices = c.choices;
        if (!shop_.choose(QString::fromUtf8(c.command))) return nullptr;
        TKVBaseForm* window = nullptr;
        for (TKVBaseForm* w : shop_.main().findChildren<TKVBaseForm*>())
            if (w->isVisible() && !open.contains(w)) window = w;
        if (!window) return nullptr;
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window)) return nullptr;
        QTest::qWait(50);  // selection windows come up once the window shows
        if (c.before) c.before(window);
        key(Qt::Key_F11);
        QTest::qWait(20);
        // The first preview not open before F11 is the one returned.
        for (TPrevForm* p : Previews())
            if (!before.contains(p)) return p;
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        // Without pdftotext no page can be read back, so the whole class is skipped rather than
        // failed.
        if (!kvtest::CanReadPdf()) QSKIP("pdftotext (poppler-utils) is not installed: the printed pages cannot be read back");
        QCOMPARE(CreateDatabase(shop_.dataDir(), QString::fromUtf8(kAliasName)), QString());
        QVERIFY(shop_.create());
        EnrolInput in{QStringLiteral("丰和超市"), QStringLiteral("518000"), {}, QStringLiteral("0755-8888"),
                      QStringLiteral("深圳市福田路1号"), QStringLiteral("0001"), kAdmin, kPassword, kPassword, {}};
        QVERIFY(RunEnrol(in, {}));
        seedShop();
        QVERIFY(shop_.logOn(kAdmin, kPassword));
    }
    void cleanupTestCase() { shop_.stop(); }
    // A failed case leaves nothing open for the next one.
    void cleanup() {
        for (TPrevForm* p : Previews()) p->close();
        for (TKVBaseForm* w : shop_.main().findChildren<TKVBaseForm*>()) w->close();
        QCoreApplication::processEvents();
    }

    // Every window of the menu is either printed below or prints no fixed layout.
    void everyMenuWindowIsCovered() {
        QSet<QString> printed;
        for (const ReportCase& c : Cases()) printed << QString::fromUtf8(c.command);
        // Only entries of kind MenuKind::Window are checked; each must have a print case or be
        // listed in NoFixedLayout().
        for (const MenuCommand& c : MenuTable()) {
            if (c.kind != MenuKind::Window) continue;
            QVERIFY2(printed.contains(c.command) || NoFixedLayout().contains(c.command), qPrintable(c.command));
        }
    }

    // The till audit's "导到Excel": its sheet is named after a heading with a colon.
    void tillAuditExportsToAWorkbook() {
        if (!kvtest::CanReadXlsx()) QSKIP("unzip is not installed: the written workbook cannot be read back");
        // The title is empty because this test checks the workbook, not the heading.
        TPrevForm* preview = printFromMenu({"till audit", "收银操作记录", "", {{"RepTillAudit", "0"}}, {}, {}, {}});
        QVERIFY(preview);
        QVERIFY(preview->excelButton->isVisible());
        const QString file = shop_.path(QStringLiteral("audit.xlsx"));
        QString opened;
        // Both hooks are restored right after the click, so later cases use the usual file dialog
        // and opener.
        auto savedChooser = TKVExcel::SaveFileChooser();
        auto savedOpener = TKVExcel::FileOpener();
        TKVExcel::SaveFileChooser() = [&](const QString&) { return file; };
        TKVExcel::FileOpener() = [&](const QString& f) {
            opened = f;
            return true;
        };
        QTest::mouseClick(preview->excelButton, Qt::LeftButton);
        TKVExcel::SaveFileChooser() = savedChooser;
        TKVExcel::FileOpener() = savedOpener;
        QCOMPARE(rec_->texts(), QStringList());
        QCOMPARE(opened, file);
        QString sheet;
        const auto cells = kvtest::ReadXlsxSheet(file, &sheet);
        // The heading's colon appears as the full-width "：" in the sheet name, and 31 characters
        // is the longest sheet name Excel accepts.
        QVERIFY2(sheet.startsWith(QStringLiteral("收银操作记录： ")), qPrintable(sheet));
        QVERIFY(sheet.size() <= 31);
        // The first audit row must carry the full stamp in B2 and the long name in G2.
        QCOMPARE(cells.value(QStringLiteral("B2")).value, Stamp());
        QCOMPARE(cells.value(QStringLiteral("G2")).value, kName);
    }

    void valuesStandWholeInTheirCells_data() {
        QTest::addColumn<int>("index");
        // Each row is named after its case and carries only the case's index into Cases().
        for (size_t i = 0; i < Cases().size(); ++i) QTest::newRow(Cases()[i].name) << int(i);
    }

    void valuesStandWholeInTheirCells() {
        QFETCH(int, index);
        const ReportCase& c = Cases()[size_t(index)];
        TPrevForm* preview = printFromMenu(c);
        QVERIFY2(preview, qPrintable(QStringLiteral("no preview; messages: ") + rec_->texts().join(u'|')));
        const TReportLayout layout = preview->report();
        // layout.problem must be empty; any text in it is shown as the failure message.
        QVERIFY2(layout.problem.isEmpty(), qPrintable(layout.problem));
        // The preview's own PDF copy is what is read back.
        const QString pdf = QDir(shop_.path(QString())).filePath(QStringLiteral("report-%1.pdf").arg(index));
        auto savedChooser = TPrevForm::PdfFileChooser();
        TPrevForm::PdfFileChooser() = [&](const QString&) { return pdf; };
        QTest::mouseClick(preview->pdfButton, Qt::LeftButton);
        TPrevForm::PdfFileChooser() = savedChooser;
        // Windows are closed before the checks, so a failing check leaves nothing open behind it.
        cleanup();
        QVERIFY(QFileInfo::exists(pdf));
        bool titled = false;
        // The title is only looked for on the first page, as the start or the end of a text item.
        for (const TReportItem& it : layout.pages[0].items)
            titled = titled || it.text.startsWith(QString::fromUtf8(c.title)) || it.text.endsWith(QString::fromUtf8(c.title));
        QVERIFY2(titled, c.title);

        kvtest::ShootPdf(pdf, QString::fromUtf8(c.name));
        const QList<kvtest::PdfPage> pages = kvtest::ReadPdfWords(pdf);
        // pdftotext must find as many pages as the layout has.
        QCOMPARE(pages.size(), layout.pageCount());
        QStringList cells;
        for (int p = 0; p < pages.size(); ++p) {
            const QStringList outside = kvtest::WordsOutsideTheirCells(layout.pages[size_t(p)], pages[p]);
            QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
            // The text of the saved page is what it printed: 大米, not ⼤⽶.
            const QString text = kvtest::TextLayerDifference(layout.pages[size_t(p)], pages[p]);
            QVERIFY2(text.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(p + 1) + text));
            // Cell texts are gathered over all pages, so a whole value may stand on any page.
            cells << kvtest::CellTexts(layout.pages[size_t(p)], pages[p]);
        }
        for (const QString& v : c.whole)
            QVERIFY2(kvtest::CellShows(cells, v), qPrintable(v + QStringLiteral(" is not whole in one cell: ") + cells.join(u'|')));
    }
};

QTEST_MAIN(TestEveryReport)
#include "tst_everyreport.moc"
