/*
 * Builds the menu table once and answers lookups over it. win() makes an ordinary business-window
 * entry whose rights group is its menu, locked() adds an exclusion tag and lock group, and
 * special() makes an entry of any kind and access with no group. build() fills the vector in menu
 * order, MenuTable() keeps the one static copy, and FindMenuCommand and TopMenus read that copy,
 * so the pointers they hand out stay valid for the program's life. ToolbarButtons keeps its own
 * static list.
 */
#include "app/MenuTable.h"

#include <QStringList>
#include <Qt>

namespace kv {

namespace {

// Refusal text shared by the user-management and data-repair entries, both Admin-only.
const QString kPeople = QStringLiteral("您没有在程序\"人员管理\"中的权限");

// Kind Window and access Right come from the struct defaults; program falls back to the item
// caption, so 会员资料管理 is checked on group 会员管理 and program 会员资料管理.
MenuCommand win(const char* menu, const char* command, const char* window, const char* group, const char* program = nullptr) {
    MenuCommand c;
    c.menu = QString::fromUtf8(menu);
    c.command = QString::fromUtf8(command);
    c.window = QString::fromUtf8(window);
    c.group = QString::fromUtf8(group);
    c.program = program ? QString::fromUtf8(program) : c.command;
    return c;
}

// Takes the entry by value and returns the changed copy, so it can wrap a win() call inline; alt
// puts the item in the group's second counter.
MenuCommand locked(MenuCommand c, int tag, LockGroup g, bool alt = false) {
    c.tag = tag;
    c.lock = g;
    c.lockAlt = alt;
    return c;
}

// window holds the command's id while group and program stay empty, so a Right entry made here
// must set them itself, as the backup entry does.
MenuCommand special(const char* menu, const char* command, const char* id, MenuKind kind, MenuAccess access) {
    MenuCommand c;
    c.menu = QString::fromUtf8(menu);
    c.command = QString::fromUtf8(command);
    c.window = QString::fromUtf8(id);
    c.kind = kind;
    c.access = access;
    return c;
}

// The push_back order is the menu order and also the order TopMenus reports for the top-level
// menus.
std::vector<MenuCommand> build() {
    std::vector<MenuCommand> t;
    const char* sales = "商品销售管理";
    // The sales window is the only entry opened maximised; it shares tag 100 in lock group A with
    // the day-end window.
    MenuCommand sell = locked(win(sales, "商品销售管理", "SellPosForm", sales), 100, LockGroup::A);
    sell.maximised = true;
    t.push_back(sell);
    t.push_back(locked(win(sales, "商品销售日结管理", "SumPOSForm", sales), 100, LockGroup::A));
    t.push_back(win(sales, "商品销售日结数据查询", "SumPOSQueryForm", sales));
    t.push_back(win(sales, "已日结商品销售单据查询", "POSQueryForm", sales));

    const char* members = "会员管理";
    t.push_back(win(members, "会员资料管理", "ClientForm", members));
    t.push_back(win(members, "会员生日查询", "ClientBirthdayQueryForm", members));
    t.push_back(win(members, "会员积分设置", "SetClientDataForm", members));
    t.push_back(win(members, "会员礼品赠送管理", "ClientGiftForm", members));

    const char* buying = "商品采购管理";
    t.push_back(win(buying, "厂商资料录入编辑", "ProviderForm", buying));
    // Inbound and return slips share tag 10 in group B; the goods-data entry below joins group B
    // with tag 300 in the second counter.
    t.push_back(locked(win(buying, "商品采购入库单管理", "StockIntoForm", buying), 10, LockGroup::B));
    t.push_back(locked(win(buying, "商品采购退货单管理", "StockReturnForm", buying), 10, LockGroup::B));
    t.push_back(win(buying, "商品采购数据查询管理", "QueryStockEndproductForm", buying));
    t.push_back(win(buying, "商品采购收付款单管理", "StockPayMoneyForm", buying));
    t.push_back(win(buying, "商品采购应收应付帐款管理", "StockPlanMoneyForm", buying));
    t.push_back(win(buying, "商品订货建议", "OrderSuggestForm", buying));

    const char* store = "商品库房管理";
    t.push_back(locked(win(store, "商品资料录入编辑", "EndProductForm", store), 300, LockGroup::B, true));
    t.push_back(win(store, "商品库存盘点管理", "StockTakeForm", store));
    t.push_back(win(store, "商品售价调整管理", "PriceChangeForm", store));

    const char* reports = "数据统计报表";
    t.push_back(win(reports, "商品采购应收应付金额统计报表", "SumStockPlanReturnForm", reports));
    t.push_back(win(reports, "商品采购收付款金额统计报表", "SumStockPayReturnForm", reports));
    t.push_back(win(reports, "商品采购数据统计报表", "SumStockEndproductForm", reports));
    t.push_back(win(reports, "商品销售数据统计报表", "SumSellEndproductForm", reports));
    t.push_back(win(reports, "会员消费金额数据统计报表", "KVClientSellAnalyzeForm", reports));
    t.push_back(win(reports, "会员消费金额数据查询", "ClientSellQueryForm", reports));
    t.push_back(win(reports, "会员购买商品数据查询", "ClientEndproductQueryForm", reports));
    t.push_back(win(reports, "经营数据图表分析", "ShopChartsForm", reports));
    t.push_back(win(reports, "应付帐款帐龄分析报表", "AgedPayablesForm", reports));

    const char* basics = "基本数据录入编辑";
    // Category editing takes tag 200 in group A, beside the two sales entries.
    t.push_back(locked(win(basics, "商品类别资料录入编辑", "EndprouctTypeForm", basics), 200, LockGroup::A));
    t.push_back(win(basics, "商品单位资料录入编辑", "EndproductUnitForm", basics));
    t.push_back(win(basics, "金额小数位数及进位方式设置", "DecimalForm", basics));
    t.push_back(win(basics, "厂商区域资料录入编辑", "ProviderRegionForm", basics));
    t.push_back(win(basics, "门店部门资料录入编辑", "DeptForm", basics));
    t.push_back(win(basics, "门店员工资料录入编辑", "OperationManForm", basics));
    MenuCommand tenders = special(basics, "付款方式设置", "TenderForm", MenuKind::Window, MenuAccess::Admin);
    tenders.adminRefusal = QStringLiteral("只有系统管理员才能设置付款方式");
    t.push_back(tenders);

    const char* sys = "系统管理";
    MenuCommand users = special(sys, "用户管理", "UserForm", MenuKind::Window, MenuAccess::Admin);
    users.adminRefusal = kPeople;
    t.push_back(users);
    t.push_back(special(sys, "用户口令修改", "PasswordChangeForm", MenuKind::Modal, MenuAccess::Open));
    MenuCommand audit = special(sys, "收银操作记录", "TillAuditForm", MenuKind::Window, MenuAccess::Admin);
    audit.adminRefusal = QStringLiteral("只有系统管理员才能查看收银操作记录");
    t.push_back(audit);
    // special() leaves group and program empty, so the Right check on backup needs them set here:
    // group 系统管理, program 数据备份.
    MenuCommand backup = special(sys, "数据备份", "Backup", MenuKind::Command, MenuAccess::Right);
    backup.group = QString::fromUtf8(sys);
    backup.program = backup.command;
    t.push_back(backup);
    MenuCommand restore = special(sys, "数据恢复", "Restore", MenuKind::Command, MenuAccess::Admin);
    restore.adminRefusal = QStringLiteral("只有系统管理员才能有恢复数据库的权限");
    restore.needsNoOpenWindow = true;
    t.push_back(restore);
    // Where backups go, their encryption and retention, the hourly snapshot.
    MenuCommand backupSettings = special(sys, "数据备份设置", "BackupSetForm", MenuKind::Modal, MenuAccess::Admin);
    backupSettings.adminRefusal = QStringLiteral("只有系统管理员才能设置数据备份");
    t.push_back(backupSettings);
    // An ordinary Right entry under 系统管理, but exclusive, so it neither opens beside other windows
    // nor lets them open beside it.
    MenuCommand old = win(sys, "过时数据删除", "DeleteDataForm", sys);
    old.exclusive = true;
    old.needsNoOpenWindow = true;
    t.push_back(old);
    MenuCommand repair = special(sys, "数据修复管理", "DataRebuildForm", MenuKind::Modal, MenuAccess::Admin);
    repair.adminRefusal = kPeople;
    repair.needsNoOpenWindow = true;
    t.push_back(repair);
    t.push_back(special(sys, "设置输入法", "InputMethod", MenuKind::Command, MenuAccess::Open));
    t.push_back(special(sys, "设置窗口图像", "Picture", MenuKind::Command, MenuAccess::Open));
    t.push_back(special(sys, "改变主窗口颜色", "Colour", MenuKind::Command, MenuAccess::Open));
    MenuCommand numbering = special(sys, "编号方式设置修改", "SetAutoIDForm", MenuKind::Modal, MenuAccess::Admin);
    numbering.adminRefusal = QStringLiteral("只有系统管理员才能有设置修改编号方式的权限");
    numbering.needsNoOpenWindow = true;
    t.push_back(numbering);
    t.push_back(special(sys, "退出[T]", "Exit", MenuKind::Command, MenuAccess::Open));

    const char* help = "帮助[F1]";
    // The only entry with a shortcut: help, bound to Qt::Key_F1.
    MenuCommand helpCommand = special(help, "帮助", "Help", MenuKind::Command, MenuAccess::Open);
    helpCommand.key = Qt::Key_F1;
    t.push_back(helpCommand);
    t.push_back(special(help, "关于", "About", MenuKind::Command, MenuAccess::Open));
    return t;
}

}  // namespace

// Built on the first call into a function-local static, so every caller shares one table whose
// entries never move.
const std::vector<MenuCommand>& MenuTable() {
    static const std::vector<MenuCommand> table = build();
    return table;
}

// Linear search on the item caption, not the window name; returns the first match or nullptr.
const MenuCommand* FindMenuCommand(const QString& caption) {
    for (const MenuCommand& c : MenuTable())
        if (c.command == caption) return &c;
    return nullptr;
}

// Each menu caption is kept at its first appearance, which gives eight menus here, from 商品销售管理 to
// 帮助[F1].
QStringList TopMenus() {
    QStringList menus;
    for (const MenuCommand& c : MenuTable())
        if (!menus.contains(c.menu)) menus << c.menu;
    return menus;
}

// Each button's tag equals the tag of the entry it clicks (100, 100, 0, 0, 300, 10, 10, 0, 0, 0);
// only the 退 button has a caption that differs from its command, and the last button has an empty
// command.
const std::vector<ToolbarButton>& ToolbarButtons() {
    static const std::vector<ToolbarButton> buttons = {
        {QStringLiteral("商品销售管理"), QStringLiteral("商品销售管理"), 100, QStringLiteral("销")},
        {QStringLiteral("商品销售日结管理"), QStringLiteral("商品销售日结管理"), 100, QStringLiteral("结")},
        {QStringLiteral("商品销售日结数据查询"), QStringLiteral("商品销售日结数据查询"), 0, QStringLiteral("查")},
        {QStringLiteral("会员资料管理"), QStringLiteral("会员资料管理"), 0, QStringLiteral("会")},
        {QStringLiteral("商品资料录入编辑"), QStringLiteral("商品资料录入编辑"), 300, QStringLiteral("货")},
        {QStringLiteral("商品采购入库单管理"), QStringLiteral("商品采购入库单管理"), 10, QStringLiteral("入")},
        {QStringLiteral("商品采购出库单管理"), QStringLiteral("商品采购退货单管理"), 10, QStringLiteral("退")},
        {QStringLiteral("商品采购收付款单管理"), QStringLiteral("商品采购收付款单管理"), 0, QStringLiteral("款")},
        {QStringLiteral("数据备份"), QStringLiteral("数据备份"), 0, QStringLiteral("备")},
        {QStringLiteral("关闭系统"), QString(), 0, QStringLiteral("关")},
    };
    return buttons;
}

}  // namespace kv
