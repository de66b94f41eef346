/*
 * Runs the till's sales screen: an entry line for goods codes, a grid of the current ticket's
 * lines, running totals, large due and change figures, and the last settled ticket. All ticket
 * state lives in Ticket; each command calls its methods and then the refresh methods redraw the
 * grid, totals, status, member and bottom lines from it. Keys arrive in formKeyDown and most of
 * them go through tillCommand, which lets Ticket catch up after a reconnection before the command
 * runs. Printing, the drawer, the customer display and the settings windows are reached through
 * the Devices callbacks set in the constructor, and the form checks each callback before calling
 * it.
 */
#include "pos/SellPosFormUnit.h"

#include "controls/ComboItems.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVPanel.h"
#include "controls/ModalRunner.h"
#include "controls/SelectDataFormUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/Amounts.h"
#include "forms/FormSetup.h"
#include "goods/GoodsWindows.h"
#include "members/MemberLogic.h"
#include "members/MemberWindows.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Decimals.h"
#include "data/ErrorHandler.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "platform/Settings.h"
#include "pos/CashCountFormUnit.h"
#include "pos/FrontDeskDevices.h"
#include "pos/OriginalReturnFormUnit.h"
#include "pos/PosDevices.h"
#include "pos/ReceiptBody.h"
#include "pos/ReceiptTicket.h"
#include "pos/POSPayFormUnit.h"
#include "pos/PosGoodsList.h"
#include "pos/ScaleBarcode.h"
#include "pos/SelectStopSellEndproductFormUnit.h"
#include "pos/TillIdentity.h"
#include "pos/TillMoney.h"
#include "pos/PosLineDialogs.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {
namespace {

// Row 0 holds the column titles; ticket lines start at row 1.
constexpr int kGridRows = 1000;
constexpr int kKeyColumn = 9;  // the line's DETAIL_RECORD_ID, out of view
// Nine visible columns; kWide is used when the screen is at least 1024 wide or its width is
// unknown, kNarrow otherwise.
const char* const kTitles[] = {"序号", "商品编码", "商品名称", "单位", "数量", "单价", "金额", "折扣金额", "实售金额"};
const int kWide[] = {34, 120, 303, 72, 96, 92, 91, 90, 94};
const int kNarrow[] = {34, 95, 225, 51, 74, 74, 75, 69, 72};

// Quantities and member points use this plain number text instead of the ticket's money rounding.
QString shortest(double v) { return NumberText(v); }

// The sunken, bold, right-aligned box used for the running totals (16 pt) and the last ticket's
// figures (12 pt).
QLabel* box(QWidget* parent, int pointSize) {
    auto* l = new QLabel(parent);
    QFont f = l->font();
    f.setPointSize(pointSize);
    f.setBold(true);
    l->setFont(f);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    return l;
}

}  // namespace

TSellPosForm::TSellPosForm(QWidget* owner) : TKVBaseForm(owner) {
    setObjectName(QStringLiteral("SellPosForm"));
    setWindowTitle(QStringLiteral("商品销售管理窗口"));
    RightGroupName = QStringLiteral("商品销售管理");
    RightProgramName = QStringLiteral("商品销售管理");
    // Up and Down belong to the grid here, not to moving between fields.
    KVChild->Options = moEnter;

    // A screen width of 0 counts as wide.
    const bool wide = AppScreenWidth == 0 || AppScreenWidth >= 1024;
    QFont twelve = font();
    twelve.setPointSize(12);

    // Ten columns: the nine titled ones plus the hidden key column. The real header is hidden, so
    // the titles are written into row 0 as ordinary cells below.
    grid_ = new TKVStrGrid(kGridRows, 10, this);
    grid_->setFont(twelve);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setColumnHidden(kKeyColumn, true);
    for (int c = 0; c < 9; ++c) {
        grid_->setColumnWidth(c, wide ? kWide[c] : kNarrow[c]);
        grid_->setCell(c, 0, QString::fromUtf8(kTitles[c]));
    }
    // The wide layout has the room for a whole 13-digit code in this font; the compact one
    // shows an ellipsis instead.
    if (wide) grid_->setColumnWidth(1, qMax(kWide[1], QFontMetrics(twelve).horizontalAdvance(QString(13, QLatin1Char('0'))) + 8));
    // Row 0 keeps its look. The number column and every column from the quantity on align right,
    // code, name and unit left, and every line turns red while the ticket is not a sale.
    grid_->OnGetCellColor = [this](int row, int col, int, TCellAlignment& a, bool&, QBrush&, QFont&, QColor& colour) {
        if (row == 0) return;
        a = col == 0 || col >= 4 ? TCellAlignment::caMiddleRight : TCellAlignment::caMiddleLeft;
        if (!Ticket.selling()) colour = Qt::red;
    };
    // Moving the selection shows the selected line's name, quantity and amount in the status line.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] { refreshStatus(); });

    entry_ = new TKVEdit(this);
    entry_->setFont(twelve);
    entry_->setObjectName(QStringLiteral("KVEdit1"));
    // Enter on the entry line is consumed here and runs entered() through tillCommand, so a
    // reconnection is caught up before the goods are looked for.
    entry_->OnSelect = [this](bool& handled) {
        handled = true;
        tillCommand([this] { entered(); });
    };
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Label12"));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("商品编码"), this));
    top->addWidget(entry_, 1);
    top->addWidget(status_, 2);

    // The running totals, and the last settled ticket beside them.
    auto* money = new QGridLayout;
    const char* const totalCaptions[] = {"合计金额", "扣率", "折扣金额", "应付金额"};
    for (int i = 0; i < 4; ++i) {
        money->addWidget(new QLabel(QString::fromUtf8(totalCaptions[i]), this), 0, i);
        totals_[i] = box(this, 16);
        money->addWidget(totals_[i], 1, i);
    }
    // Columns 5 to 7 show the last settled ticket; finish() relabels the second and third captions
    // for credit tickets.
    const char* const lastCaptions[] = {"应付金额", "预收金额", "找零金额"};
    for (int i = 0; i < 3; ++i) {
        lastCaption_[i] = new QLabel(QString::fromUtf8(lastCaptions[i]), this);
        money->addWidget(lastCaption_[i], 0, 5 + i);
        last_[i] = box(this, 12);
        money->addWidget(last_[i], 1, 5 + i);
    }
    // Column 4 stays empty as the gap between the running totals and the last ticket.
    money->setColumnMinimumWidth(4, 24);

    // What the customer pays and gets back, large enough to read from the other side of
    // the counter.
    auto* large = new QGridLayout;
    // Style sheets, not fonts: the form's look sets every child's font when it is shown.
    const int bigPoints = wide ? 28 : 22;
    QFont bigFont = font();
    bigFont.setPointSize(bigPoints);
    bigFont.setBold(true);
    // Returns the figure label; the caption beside it stays fixed.
    const auto bigFigure = [&](const QString& caption, int row, const QColor& colour) {
        auto* c = new QLabel(caption, this);
        c->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold;"));
        auto* v = new QLabel(this);
        v->setStyleSheet(QStringLiteral("font-size: %1pt; font-weight: bold; color: %2;").arg(bigPoints).arg(colour.name()));
        v->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Wide enough for "88888.88" in the big font, so the layout does not move as the amount
        // grows.
        v->setMinimumWidth(QFontMetrics(bigFont).horizontalAdvance(QStringLiteral("88888.88")) + 12);
        large->addWidget(c, row, 0);
        large->addWidget(v, row, 1);
        return v;
    };
    bigDue_ = bigFigure(QStringLiteral("应付"), 0, QColor(0x00, 0x00, 0xc0));
    bigChange_ = bigFigure(QStringLiteral("找零"), 1, QColor(0xc0, 0x00, 0x00));
    bigDue_->setObjectName(QStringLiteral("BigDue"));
    bigChange_->setObjectName(QStringLiteral("BigChange"));
    // The boxes keep their height beside the taller figures.
    auto* moneyColumn = new QVBoxLayout;
    moneyColumn->addLayout(money);
    moneyColumn->addStretch();
    auto* moneyRow = new QHBoxLayout;
    moneyRow->addLayout(moneyColumn);
    moneyRow->addStretch();
    moneyRow->addLayout(large);

    member_ = new QLabel(this);
    member_->setAlignment(Qt::AlignCenter);
    QFont hintFont = font();
    hintFont.setPointSize(wide ? 11 : 10);
    for (auto*& h : hints_) {
        h = new QLabel(this);
        h->setFont(hintFont);
    }
    // hints_[1] is filled by refreshHints, since it names the current kind.
    hints_[0]->setText(wide ? QStringLiteral("F2 F3：结单收款   F4：单项打折  F5：修改数量   F6：修改价格  ↑：上一行 ↓：下一行  Del：删除操作  Home：统计  Ins：会员礼品  ")
                            : QStringLiteral("F2 F3：结单收款 F4：单项打折 F5：修改数量 F6：修改价格 ↑：上一行 ↓：下一行 Del：删除操作 Home：统计 Ins：会员礼品 "));
    hints_[2]->setText(wide ? QStringLiteral("数量*编码：一次输入多件   Ctrl+P：重印小票   Ctrl+R：原单退货")
                            : QStringLiteral("数量*编码：输入多件  Ctrl+P：重印小票  Ctrl+R：原单退货"));
    kindLine_ = new QLabel(this);
    cashierLine_ = new QLabel(this);
    kindLine_->setFont(hintFont);
    cashierLine_->setFont(hintFont);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(kindLine_);
    bottom->addStretch();
    bottom->addWidget(cashierLine_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addLayout(moneyRow);
    layout->addWidget(member_);
    layout->addWidget(hints_[0]);
    layout->addWidget(hints_[1]);
    layout->addWidget(hints_[2]);
    layout->addLayout(bottom);
    resize(wide ? 1000 : 790, 640);

    // Ticks once a second so the time on the bottom line stays current.
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, [this] { refreshBottom(); });

    // The front desk's devices and settings; the settings also give the kind.
    Devices.loadSettings = [this] {
        LoadPosSettings();
        Devices.printMode = PosSettings.PrintMode;
        Devices.drawerMode = PosSettings.DrawerOpenMode;
        // Only a screen without a ticket takes the configured kind; a ticket in progress keeps its
        // own.
        if (!Ticket.hasTicket()) Ticket.sellType = AppSellType;
    };
    // Prints what the database holds for the ticket, with the member from the screen; a ticket
    // that cannot be loaded prints nothing. a and b are the money texts finish() passes on.
    Devices.printReceipt = [](PosTicket& ticket, bool paid, const QString& a, const QString& b) {
        std::optional<ReceiptTicket> r = LoadReceiptTicket(ticket.recordId(), ticket.sellType);
        if (!r) return;
        r->MemberId = ticket.memberId;
        r->MemberName = ticket.memberName;
        PrintReceipt(*r, paid, ParseMoney(a), ParseMoney(b));
    };
    Devices.openDrawer = [] { return OpenDrawer(); };
    Devices.showAmount = [](const QString& amount) { ShowOnCustomerDisplay(amount); };
    Devices.showChange = [](double change) { ShowChangeOnCustomerDisplay(change); };
    // Returns false when the ticket cannot be loaded, so reprint() records nothing; the receipt is
    // stamped with the time of the reprint.
    Devices.reprintReceipt = [](const QString& id) {
        std::optional<ReceiptTicket> r = LoadReceiptTicket(id, AppSellType);
        if (!r) return false;
        r->Reprinted = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        const ReceiptPayment p = ReceiptPaymentOf(*r);
        return PrintReceipt(*r, p.paid, p.a, p.b);
    };
    Devices.settingsWindow = [](QWidget* owner) { EditPosSettings(owner); };
    Devices.runningTotals = [](QWidget* owner) { ShowRunningTotals(owner); };

    // Enter on an empty entry line: the goods picker.
    PickGoods = [](QWidget* parent, GoodsForSale& g) {
        QVariantHash row;
        // A closed picker adds nothing.
        if (!PickEndproduct(row, parent)) return false;
        const auto text = [&row](const char* c) { return row.value(QString::fromLatin1(c)).toString(); };
        g.typeId = text("ENDPRODUCT_TYPE_ID");
        g.code = text("ENDPRODUCT_ID");
        g.name = text("ENDPRODUCT_NAME");
        g.unit = text("ENDPRODUCT_UNIT");
        g.recordId = text("ENDPRODUCT_RECORD_ID");
        g.sellPrice = row.value(QStringLiteral("SELL_PRICE")).toDouble();
        g.memberPrice = row.value(QStringLiteral("CLIENT_SELL_PRICE")).toDouble();
        g.costPrice = row.value(QStringLiteral("COST_PRICE")).toDouble();
        return true;
    };

    // The member's side of the till.
    PointsFor = [](const QString& kind, double due) { return PointsForAmount(kind, due); };
    AskMemberCard = [](QWidget* parent) {
        TPosMemberCardForm card(parent);
        // An empty id means the card window was not accepted, and memberCard then takes no member.
        return RunModal(card) == QDialog::Accepted ? card.clientId() : QString();
    };
    MemberGifts = [this](QWidget* parent, const QString& memberId) { RunClientGiftPopup(memberId, Ticket.rounding, parent); };

    // Both of the ticket's queries are registered with the base form.
    addDataSet(&Ticket.Query, 1);
    addDataSet(&Ticket.QyDetail, 1);
}

TSellPosForm::~TSellPosForm() = default;

// The ticket gets its prefix, rounding, user and date before Ticket.prepare(), which is called
// after all of them.
void TSellPosForm::firstShow() {
    TKVBaseForm::firstShow();
    // Each opening moves the ticket prefix on through 0..99.
    const int c = ReadIntSetting(QStringLiteral("KVPOSID")).toInt();
    // A stored 41 gives 42 and a stored 99 wraps to 0; the new value is written back before use so
    // the next opening moves on from it.
    const int prefix = c < 99 ? c + 1 : 0;
    WriteSetting(QStringLiteral("KVPOSID"), QString::number(prefix));
    Ticket.ticketPrefix = prefix;
    Ticket.rounding = ReadDecimalSetting(QStringLiteral("商品销售单"));
    Ticket.userName = AppUserName;
    Ticket.userId = AppUserId;
    Ticket.today = AppToday;
    refreshTill();
    Ticket.prepare();
    LoadPointSwitches();
    LoadPointSettings();
    clock_->start();
}

void TSellPosForm::showEvent(QShowEvent* e) {
    // Runs on every show, so rights, the category discount switch and the device settings are read
    // again each time; the boxes and the entry line are emptied but the ticket is kept.
    TKVBaseForm::showEvent(e);
    loadRights();
    Ticket.categoryDiscountOn = IsAutoNumbered(QStringLiteral("启用商品类别会员折扣"));
    if (Devices.loadSettings) Devices.loadSettings();
    const QString registryKind = ReadSetting(QStringLiteral("KVSELL_TYPE"));
    // Without a settings loader the kind comes from the KVSELL_TYPE setting: the return kind is
    // taken as it is, any other value means selling, and a ticket on screen keeps its kind.
    if (!Devices.loadSettings && !Ticket.hasTicket()) Ticket.sellType = registryKind == QString::fromUtf8(kPosReturn) ? QString::fromUtf8(kPosReturn) : QString::fromUtf8(kPosSelling);
    for (QLabel* t : totals_) t->clear();
    entry_->clear();
    status_->clear();
    if (Devices.showAmount) Devices.showAmount(QStringLiteral("0"));
    refreshHints();
    refreshBottom();
    refreshMember();
    entry_->setFocus();
}

// The rights of whoever works the till now: read on show and after a cashier change.
void TSellPosForm::loadRights() {
    // Ticket.addRight follows the new rights, so a cashier change updates what the ticket allows.
    FormRights = LoadWindowRights(*KVChild, RightGroupName, RightProgramName);
    Ticket.addRight = FormRights.add();
}

// The currency right gates credit sales, discounts, and price changes on sales.
bool TSellPosForm::moneyRight() const { return FormRights.currency(); }
// Read-only views of the on-screen texts; totalText takes 0 to 3 and lastSettled 0 to 2.
QString TSellPosForm::totalText(int i) const { return totals_[i]->text(); }
QString TSellPosForm::statusLine() const { return status_->text(); }
QString TSellPosForm::memberLine() const { return member_->text(); }
QString TSellPosForm::lastSettled(int i) const { return last_[i]->text(); }
QString TSellPosForm::bigDue() const { return bigDue_->text(); }
QString TSellPosForm::bigChange() const { return bigChange_->text(); }

// ---- entry ----

void TSellPosForm::entered() {
    const QString typed = entry_->text().trimmed();
    // "3*6901014126691": the quantity before the code (or the name).
    const QuantityEntry q = SplitQuantity(typed);
    // A malformed quantity prefix is refused before any ticket is started.
    if (!q.refusal.isEmpty()) {
        ShowWarningOn(this, q.refusal);
        entry_->setFocus();
        return;
    }
    const QString text = q.text;
    // A return against a sale takes its goods from the sale only.
    if (!Ticket.originalRecordId().isEmpty() && Ticket.lineCount() > 0) {
        ShowWarningOn(this, QStringLiteral("原单退货只能从原单选择商品,请按Ctrl+R"));
        entry_->setFocus();
        return;
    }
    // If starting the ticket throws, the typed text goes back into the entry line so the cashier
    // need not type it again, and the exception goes on up.
    try {
        if (!Ticket.start()) return;
    } catch (...) {
        entry_->setText(typed);
        throw;
    }
    refreshBottom();
    // An empty text opens the goods picker, and the chosen goods are added with the typed
    // quantity.
    if (text.isEmpty()) {
        GoodsForSale g;
        if (PickGoods && PickGoods(this, g)) addGoods(g, q.number);
        entry_->setFocus();
        return;
    }
    Database& db = Database::main();
    const int found = CountGoodsForSale(db, text);
    // With no match and scale codes switched on, the text is tried as a scale barcode; addWeighed
    // returns false when it is not one, and the not-found warning below follows.
    if (found == 0 && PosSettings.ScaleBarcodeOn && addWeighed(text)) {
        entry_->setFocus();
        return;
    }
    if (found == 0) {
        ShowWarningOn(this, QStringLiteral("商品数据库中找不到符合查找条件的商品"));
        entry_->setFocus();
        return;
    }
    if (found == 1) {
        // A single match is read as one page of one row.
        const QList<GoodsForSale> one = GoodsForSalePage(db, text, {}, 0, 1);
        if (!one.isEmpty()) addGoods(one.first(), q.number);
    } else {
        // Several goods: the cashier chooses in the data selection window, which reads
        // the rows as it shows them however many there are.
        TSelectDataForm pick(this);
        pick.openRows(GoodsForSaleRows(db, text, Ticket.rounding.decimals, found), GoodsListTitles(), GoodsListWidths(),
                      GoodsListNumbers());
        // Goods are added only when the picker was accepted with a row selected.
        if (RunModal(pick) == QDialog::Accepted && !pick.currentRow().isEmpty()) addGoods(GoodsFromListRow(pick.currentRow()), q.number);
    }
    entry_->setFocus();
}

// A code of the shop's scales: the goods by its PLU, the weight and the scale's amount.
bool TSellPosForm::addWeighed(const QString& text) {
    QString error;
    // The scale code carries the weight when the setting equals pos::kScaleWeight and the amount
    // for any other value.
    const ScaleValue v = PosSettings.ScaleBarcodeValue == QString::fromUtf8(pos::kScaleWeight) ? ScaleValue::Weight : ScaleValue::Amount;
    const std::optional<ScaleCode> code = ParseScaleCode(text, v, &error);
    // A parse error is shown and counts as handled, so entered() does not also warn that nothing
    // was found.
    if (!error.isEmpty()) {
        ShowWarningOn(this, error);
        return true;
    }
    // No error and no code means the text is not a scale barcode; entered() then shows its own
    // warning.
    if (!code) return false;
    QStringList codes{code->plu};
    QString bare = code->plu;
    while (bare.size() > 1 && bare.startsWith(QLatin1Char('0'))) bare.remove(0, 1);
    if (bare != code->plu) codes << bare;
    const QList<GoodsForSale> goods = LookupGoodsByCodes(Database::main(), codes);
    if (goods.isEmpty()) {
        ShowWarningOn(this, QStringLiteral("商品数据库中找不到电子秤条码的商品: ") + code->plu);
        return true;
    }
    // Only the first goods found is used; the line's number and money come from the scale code and
    // that goods' sell price.
    const ScaleLine line = ScaleLineFor(*code, goods.first().sellPrice);
    if (Ticket.addGoods(goods.first(), line.number, line.money)) {
        entry_->clear();
        // refreshAfterSave selects the line whose key Ticket.lineAt(0) gives.
        refreshAfterSave(Ticket.lineAt(0).key);
    }
    return true;
}

void TSellPosForm::addGoods(const GoodsForSale& g, double number) {
    if (!Ticket.addGoods(g, number)) return;
    entry_->clear();
    refreshAfterSave(Ticket.lineAt(0).key);
}

// ---- grid and boxes ----

QString TSellPosForm::selectedKey() const {
    // Row 0 is the titles and -1 is no selection; both give an empty key, on which the line
    // commands do nothing.
    const int row = grid_->currentRow();
    return row > 0 ? grid_->cell(kKeyColumn, row) : QString();
}

void TSellPosForm::refreshAfterSave(const QString& key) {
    refreshGrid();
    // The row is the key's index in newestFirst plus one for the title row; a key not found gives
    // -1 + 1 = 0 and no row is selected.
    const int row = Ticket.newestFirst().indexOf(key) + 1;
    if (row > 0) grid_->setCurrentCell(row, 1);
    refreshTotals();
    refreshStatus();
}

// Rewrites rows 1 to n from the ticket's lines, newest first, then blanks what is left of a longer
// ticket.
void TSellPosForm::refreshGrid() {
    const QList<PosLineView> lines = Ticket.linesNewestFirst();
    const int used = int(lines.size());
    for (int i = 0; i < used; ++i) {
        const PosLineView& v = lines[i];
        const int row = i + 1;
        // The key goes into the hidden column so each command finds its line from the selected
        // row; the price uses TillMoney, the amounts the ticket's rounding mode.
        const QString cells[] = {QString::number(row), v.code, v.name, v.unit, shortest(v.number),
                                 TillMoney(v.price, Ticket.rounding.decimals),
                                 RoundText(Ticket.rounding.decimals, Ticket.rounding.mode, v.money),
                                 RoundText(Ticket.rounding.decimals, Ticket.rounding.mode, v.kickback),
                                 RoundText(Ticket.rounding.decimals, Ticket.rounding.mode, v.realMoney), v.key};
        for (int c = 0; c < 10; ++c) grid_->setCell(c, row, cells[c]);
    }
    // Rows below the ticket are empty.
    for (int row = used + 1; row < kGridRows && !grid_->cell(kKeyColumn, row).isEmpty(); ++row)
        for (int c = 0; c < 10; ++c) grid_->setCell(c, row, QString());
    // The selection stays on a line (the new last one after a deletion), never on an empty row.
    if (grid_->currentRow() > used) {
        if (used > 0) grid_->setCurrentCell(used, 1);
        else grid_->setCurrentCell(-1, -1);
    }
    grid_->viewport()->update();
}

void TSellPosForm::refreshTotals() {
    const PosTotals t = Ticket.totals();
    totals_[0]->setText(t.money);
    totals_[1]->setText(t.rate);
    totals_[2]->setText(t.kickback);
    totals_[3]->setText(t.due);
    bigDue_->setText(t.due);
    // Any change to the lines removes the change figure, which belongs to the ticket settled
    // before.
    bigChange_->clear();
    if (Devices.showAmount) Devices.showAmount(t.due);
}

void TSellPosForm::refreshStatus() {
    const QString key = selectedKey();
    // With no line selected the status line is emptied.
    if (key.isEmpty()) return status_->clear();
    const PosLineView v = Ticket.line(key);
    status_->setText(QStringLiteral("商品名称：") + v.name + QStringLiteral("    数量：") + shortest(v.number) +
                     QStringLiteral("    金额：") + RoundText(Ticket.rounding.decimals, Ticket.rounding.mode, v.realMoney));
}

void TSellPosForm::refreshMember() {
    if (Ticket.memberId.isEmpty()) return member_->clear();
    QString text = QStringLiteral("会员卡号：") + Ticket.memberId + QStringLiteral("    会员姓名：") + Ticket.memberName;
    // Points are shown only while the points feature is on.
    if (PointsOn) text += QStringLiteral("    会员积分：") + shortest(Ticket.memberPoints);
    member_->setText(text);
}

void TSellPosForm::refreshTill() {
    Ticket.tillRefusal = TillRefusal();
    // When a till number is required but not entered, the bottom line shows 未设置 in its place.
    tillLabel_ = TillNumberRequired() && !TillNumberEntered() ? QStringLiteral("未设置") : ThisProcess().till;
    refreshBottom();
}

void TSellPosForm::refreshBottom() {
    // Called every second by clock_ as well as after changes to the ticket.
    kindLine_->setText(QStringLiteral("单据类别：") + Ticket.sellType + QStringLiteral("    单据编号：") + Ticket.sellId());
    cashierLine_->setText(QStringLiteral("收银机：") + tillLabel_ + QStringLiteral("    销售人员：") + AppUserId + QStringLiteral("    销售时间：") +
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy'年'MM'月'dd'日'HH'点'mm'分'")));
}

void TSellPosForm::refreshHints() {
    const bool wide = AppScreenWidth == 0 || AppScreenWidth >= 1024;
    const QString kind = Ticket.sellType;
    // The F11 hint names the current kind, so this is redrawn after each kind change; the grid
    // repaints because its line colour depends on the kind too.
    hints_[1]->setText(wide ? QStringLiteral("F12：会员消费  F7：打印设置  F8：开钱箱   F9：输入备注  F10：赊帐销售   F11：") + kind +
                                  QStringLiteral("   Alt：挂单   End：锁屏换人   Esc：关闭 ")
                            : QStringLiteral("F12：会员消费  F7：打印设置 F8：开钱箱 F9：输入备注 F10：赊帐销售 F11：") + kind +
                                  QStringLiteral("  Alt：挂单  End：锁屏换人  Esc：关闭 "));
    grid_->viewport()->update();
}

// The customer display follows the emptied boxes: the next customer sees 0.00, not
// the amount of the one before.
void TSellPosForm::clearScreen(bool showZero) {
    // The ticket is cleared before the grid is redrawn, so the grid empties with it.
    Ticket.clear();
    refreshGrid();
    for (QLabel* t : totals_) t->clear();
    bigDue_->clear();
    bigChange_->clear();
    // finish() passes f.credit here: a paid ticket skips the display because it gets the change
    // straight after.
    if (showZero && Devices.showAmount) Devices.showAmount(totals_[3]->text());
    // After a return against a sale the screen sells again as it did before.
    if (kindBefore_) {
        Ticket.sellType = *kindBefore_;
        kindBefore_.reset();
        refreshHints();
    }
    entry_->clear();
    status_->clear();
    refreshMember();
    refreshBottom();
}

// ---- keys ----

bool TSellPosForm::formKeyDown(QKeyEvent* key) {
    const int k = key->key();
    // Every command gives the focus back to the entry line.
    const auto command = [this](const std::function<void()>& f) {
        tillCommand(f);
        entry_->setFocus();
        return true;
    };
    if (k == Qt::Key_Space && !entry_->text().isEmpty()) return false;  // a space inside a typed name
    // With Ctrl held only P and R are handled; any other Ctrl key passes on.
    if (key->modifiers() & Qt::ControlModifier) {
        if (k == Qt::Key_P) return command([this] { reprint(); });
        if (k == Qt::Key_R) return command([this] {
            ForceFocus(this);
            returnAgainstSale();
        });
        return false;
    }
    switch (k) {
    case Qt::Key_F2:
    case Qt::Key_F3:
    // Space settles only while the entry line is empty, as the check above ensures.
    case Qt::Key_Space: return command([this] { settle(false); });
    case Qt::Key_F4: return command([this] { lineDiscount(); });
    case Qt::Key_F5: return command([this] { changeQuantity(); });
    case Qt::Key_F6: return command([this] { changePrice(); });
    case Qt::Key_F7: return command([this] { settings(); });
    case Qt::Key_F8: return command([this] { openDrawer(QStringLiteral("F8")); });
    case Qt::Key_F9: return command([this] { note(); });
    case Qt::Key_F10: return command([this] {
        ForceFocus(this);
        settle(true);
    });
    case Qt::Key_F11: return command([this] {
        ForceFocus(this);
        switchKind();
    });
    case Qt::Key_Home: return command([this] { runningTotals(); });
    case Qt::Key_Insert: return command([this] { if (MemberGifts) MemberGifts(this, Ticket.memberId); });
    case Qt::Key_F12: return command([this] { memberCard(); });
    // Esc closes the form directly, not through tillCommand.
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The first arrow press only moves the focus into the grid and, when no line is selected,
        // selects row 1.
        if (!grid_->hasFocus() && grid_->isVisible()) {
            grid_->setFocus();
            if (grid_->currentRow() < 1 && Ticket.lineCount() > 0) grid_->setCurrentCell(1, 1);
            return true;
        }
        // In the grid the arrows move the row, but not onto the titles or past the lines.
        if (k == Qt::Key_Up && grid_->currentRow() <= 1) return true;
        // Lines fill rows 1 to lineCount, so Down stops on the last of them.
        if (k == Qt::Key_Down && grid_->currentRow() >= Ticket.lineCount()) return true;
        return false;
    case Qt::Key_Delete: return command([this] { deleteCommand(); });
    case Qt::Key_End: return command([this] { changeCashier(); });
    // Alt holds a ticket that has lines, or recalls a held one when the screen has none.
    case Qt::Key_Alt: return command([this] { holdOrRecall(); });
    default: return false;
    }
}

// ---- commands ----

// After the connection to the server was made again the ticket is read back first: the
// lines that were saved are shown, and a ticket whose payment went through after all is
// finished instead of the command.
void TSellPosForm::tillCommand(const std::function<void()>& f) {
    run([&] {
        switch (Ticket.catchUp()) {
        case PosCatchUp::InStep: break;
        case PosCatchUp::ReadBack:
            refreshGrid();
            refreshTotals();
            refreshStatus();
            refreshBottom();
            break;
        // A ticket found paid meanwhile is finished, and the command that was asked for does not
        // run.
        case PosCatchUp::PaidMeanwhile: return finishStoredPayment();
        }
        f();
    });
}

void TSellPosForm::finishStoredPayment() {
    // Rebuilds the settlement figures from the stored receipt; without one the due is left empty
    // and the payment keeps its defaults.
    const std::optional<ReceiptTicket> r = LoadReceiptTicket(Ticket.recordId(), Ticket.sellType);
    const ReceiptPayment p = r ? ReceiptPaymentOf(*r) : ReceiptPayment{};
    ShowWarningOn(this, QStringLiteral("单据") + Ticket.sellId() + QStringLiteral("已经结帐"));
    Finished f;
    // A stored ticket that is not paid is shown as a credit ticket.
    f.credit = !p.paid;
    const int d = Ticket.rounding.decimals;
    f.due = r ? TillMoney(r->TotalRealMoney, d) : QString();
    f.a = TillMoney(p.a, d);
    f.b = TillMoney(p.b, d);
    f.change = p.paid ? p.b : 0;
    if (r)
        for (const ReceiptTender& t : r->Tenders) f.cashMoved = f.cashMoved || (t.Cash && t.Tendered != 0);
    f.cashMoved = f.cashMoved || f.change > 0;
    // Only the 打印单据 mode prints here, since no settlement dialog ran to ask.
    f.print = Devices.printMode == QStringLiteral("打印单据");
    finish(f);
}

void TSellPosForm::settle(bool credit) {
    // With no ticket or no lines there is nothing to settle, for sales and returns alike.
    if (!Ticket.hasTicket() || Ticket.lineCount() == 0) {
        ShowWarningOn(this, Ticket.selling() ? QStringLiteral("没有商品销售纪录") : QStringLiteral("没有客户退货纪录"));
        return;
    }
    // Credit needs the money right only on a sale; a return may be credited without it.
    if (credit && Ticket.selling() && !moneyRight()) {
        ShowWarningOn(this, QStringLiteral("您没有金额权限,不能赊账销售商品"));
        return;
    }
    Ticket.checkShopInPlace();
    // The dialog offers a print choice only for a paid ticket in the 选择打印 mode.
    TPosSettleForm dialog(credit ? TPosSettleForm::Mode::Credit : TPosSettleForm::Mode::Pay, Ticket, moneyRight(),
                          !credit && Devices.printMode == QStringLiteral("选择打印"), this);
    if (PointsFor) dialog.pointsFor = [this](const QString& due) { return PointsFor(Ticket.sellType, ParseMoney(due)); };
    if (RunModal(dialog) != QDialog::Accepted) return entry_->setFocus();
    const PosPayment& p = dialog.payment();
    Finished f;
    f.credit = credit;
    f.due = p.boxes.due;
    // For credit, a is the dialog's result and b the credit; when paid, a is the tendered amount
    // and b the result. finish() shows them in its boxes in that light.
    f.a = credit ? dialog.resultText() : p.tendered;
    f.b = credit ? p.credit : dialog.resultText();
    f.change = p.change;
    f.cashMoved = p.cashMoved();
    f.print = Devices.printMode == QStringLiteral("打印单据") || dialog.printWanted();
    finish(f);
}

void TSellPosForm::finish(const Finished& f) {
    // The last ticket's money in the same form as every other amount on the screen.
    const int d = Ticket.rounding.decimals;
    last_[0]->setText(TillMoney(ParseMoney(f.due), d));
    lastCaption_[1]->setText(f.credit ? QStringLiteral("赊帐金额") : QStringLiteral("预收金额"));
    lastCaption_[2]->setText(f.credit ? QStringLiteral("实付金额") : QStringLiteral("找零金额"));
    // A paid ticket shows a in the second box and b in the third; a credit ticket shows b, then a.
    last_[1]->setText(TillMoney(ParseMoney(f.credit ? f.b : f.a), d));
    last_[2]->setText(TillMoney(ParseMoney(f.credit ? f.a : f.b), d));
    // Kept before clearScreen empties the ticket, so Ctrl+P can reprint it.
    lastPaid_ = Ticket.recordId();
    // The drawer opens for cash only: taken, or given back as change.
    if (Devices.drawerMode == QStringLiteral("自动开启钱箱") && f.cashMoved) openDrawer(Devices.drawerMode);
    // The sale is saved; a printer fault must not undo or stop it.
    if (f.print && Devices.printReceipt) {
        try {
            // Runs before clearScreen because the callback reads the ticket's id, kind and member.
            Devices.printReceipt(Ticket, !f.credit, f.a, f.b);
        } catch (const std::exception& e) {
            HandleAppException(this, e);
        }
    }
    // Cleared before the big figures are set, so they survive the clearing.
    clearScreen(f.credit);
    // The customer sees the change; the cashier sees what was due and the change, large.
    if (!f.credit) {
        bigDue_->setText(TillMoney(ParseMoney(f.due), d));
        bigChange_->setText(TillMoney(f.change, d));
        if (Devices.showChange) Devices.showChange(f.change);
    }
    entry_->setFocus();
}

void TSellPosForm::lineDiscount() {
    const QString key = selectedKey();
    if (key.isEmpty()) return;
    // Discounts apply to sale lines only; on a return the command does nothing.
    if (!Ticket.selling()) return;
    if (!moneyRight()) return ShowWarningOn(this, QStringLiteral("您没有金额权限,不能打折销售商品"));
    const PosLineView v = Ticket.line(key);
    TPosDiscountForm d(v.money, v.percent, RoundText(Ticket.rounding.decimals, Ticket.rounding.mode, v.realMoney), Ticket.rounding, this);
    if (RunModal(d) != QDialog::Accepted) return;
    Ticket.applyDiscount(key, d.percent(), d.kickback(), d.realMoney());
    refreshAfterSave(key);
}

void TSellPosForm::changeQuantity() {
    const QString key = selectedKey();
    if (key.isEmpty()) return;
    const PosLineView v = Ticket.line(key);
    TPosChangeForm d(QStringLiteral("商品数量修改窗口"), QStringLiteral("修改前数量"), QStringLiteral("修改后数量"), shortest(v.number), this);
    if (RunModal(d) == QDialog::Accepted) {
        // The check against the original sale gets only the new quantity and leaves the price out;
        // a refusal keeps the line as it was.
        const QString refusal = Ticket.originalCapRefusal(key, ParseMoney(d.value()), std::nullopt);
        if (refusal.isEmpty()) Ticket.changeQuantity(key, d.value());
        else ShowWarningOn(this, refusal);
    }
    // The grid is redrawn even when the window was cancelled.
    refreshAfterSave(key);
}

void TSellPosForm::changePrice() {
    const QString key = selectedKey();
    if (key.isEmpty()) return;
    // The money right is needed only to change prices on a sale, not on a return.
    if (Ticket.selling() && !moneyRight()) return ShowWarningOn(this, QStringLiteral("您没有金额权限,不能修改商品价格"));
    const PosLineView v = Ticket.line(key);
    TPosChangeForm d(QStringLiteral("商品价格修改窗口"), QStringLiteral("修改前价格"), QStringLiteral("修改后价格"),
                     TillMoney(v.price, Ticket.rounding.decimals), this);
    if (RunModal(d) == QDialog::Accepted) {
        const QString refusal = Ticket.originalCapRefusal(key, std::nullopt, ParseMoney(d.value()));
        if (refusal.isEmpty()) Ticket.changePrice(key, d.value());
        else ShowWarningOn(this, refusal);
    }
    refreshAfterSave(key);
}

void TSellPosForm::deleteCommand() {
    if (!Ticket.hasTicket()) return;
    // Only an unsettled ticket may lose lines or be deleted.
    if (Ticket.status() != QStringLiteral("未结帐")) {
        ShowWarningOn(this, Ticket.selling() ? QStringLiteral("只有未确认的商品销售单据才能删除") : QStringLiteral("只有未确认的客户退货单据才能删除"));
        return;
    }
    const QString key = selectedKey();
    // With a selected line the cashier picks 1 for that line or 2 for all lines, and any other
    // choice does nothing; with none the whole ticket goes after a confirmation.
    if (Ticket.lineCount() > 0 && !key.isEmpty()) {
        const int choice = ChooseOption(QStringLiteral("删除选择窗口"), QStringLiteral("删除单条商品记录"), QStringLiteral("删除全部商品记录"), this);
        if (choice == 1) {
            Ticket.deleteLine(key);
            refreshGrid();
            refreshTotals();
            refreshStatus();
        } else if (choice == 2 && Ticket.deleteAllLines()) {
            clearScreen();
        }
        return;
    }
    if (!AskYesNoOn(this, Ticket.selling() ? QStringLiteral("是否删除该商品销售单据") : QStringLiteral("是否删除客户退货单据"))) return;
    if (Ticket.deleteTicket()) clearScreen();
}

void TSellPosForm::holdOrRecall() {
    // A ticket with lines is held; only an empty screen can recall one.
    const bool empty = Ticket.lineCount() == 0;
    if (!empty) {
        if (!AskYesNoOn(this, QStringLiteral("是否将此单据挂单"))) return;
        Ticket.hold();
        clearScreen();
        return;
    }
    // The current ticket's id is left out of the list, so the empty ticket on screen is not
    // offered.
    const QString id = PickHeldTicket(Ticket.rounding, this, Ticket.recordId());
    if (id.isEmpty()) return;
    // A recall that fails clears the screen.
    if (!Ticket.recall(id)) return clearScreen();
    refreshGrid();
    // Row 1 when the recalled ticket has lines, otherwise row 0, the titles.
    grid_->setCurrentCell(Ticket.lineCount() > 0 ? 1 : 0, 1);
    refreshTotals();
    refreshHints();
    refreshMember();
    refreshBottom();
}

void TSellPosForm::memberCard() {
    if (!AskMemberCard) return;
    const QString card = AskMemberCard(this);
    // The member line is redrawn whether or not a member was taken.
    if (!card.isEmpty() && Ticket.takeMember(card, QStringLiteral("会员资料里没有该卡号或该名称的会员记录"))) refreshMember();
    refreshMember();
    refreshBottom();
}

void TSellPosForm::switchKind() {
    if (!Ticket.switchKind()) return;
    refreshHints();
    refreshBottom();
}

void TSellPosForm::changeCashier() {
    if (Ticket.refuseWithLines(QString())) return;
    entry_->clear();
    const QString oldId = Ticket.userId, oldName = Ticket.userName;
    // The cashier who leaves counts the drawer first (or goes on without a count).
    const double expected = ExpectedCashOfCashier(oldName);
    // A cancelled count writes nothing and the change goes on.
    if (const std::optional<double> counted = AskCashCount(QString::fromUtf8(kCountAtCashierChange), oldName, expected, this))
        WriteCashCount({QString::fromUtf8(kCountAtCashierChange), oldId, oldName, expected, *counted, QString()});
    // Only after a successful change does the ticket take the new user, rights, audit entry and a
    // fresh prepare().
    if (ChangeCashier && ChangeCashier(this)) {
        Ticket.userName = AppUserName;
        Ticket.userId = AppUserId;
        loadRights();
        Ticket.auditCashierChange(oldId, oldName);
        Ticket.prepare();
        refreshBottom();
    }
    entry_->clear();
}

void TSellPosForm::note() {
    if (!Ticket.hasTicket()) return;
    TPosChangeForm d(QStringLiteral("备注输入窗口"), QStringLiteral("单据编号"), QStringLiteral("备注"), Ticket.sellId(), this);
    // Free text, up to 160 characters and 160 bytes, whichever limit is reached first.
    d.edit()->EditType = TEditTypes::etString;
    d.edit()->setMaxLength(160);
    d.edit()->setMaxBytes(160);
    // Starts from the note the ticket already has.
    d.edit()->setText(Ticket.Query.fieldByName(QStringLiteral("NOTE")).asString());
    if (RunModal(d) == QDialog::Accepted) Ticket.setNote(d.edit()->text());
}

void TSellPosForm::settings() {
    if (Ticket.refuseWithLines(QStringLiteral("操作后，才能改变设置"))) return;
    if (Devices.settingsWindow) Devices.settingsWindow(this);
    if (Devices.loadSettings) Devices.loadSettings();
    // Re-read after the settings window, since the till number may have changed there.
    refreshTill();
    // A saved ticket is deleted before the screen is cleared, so the next ticket starts under the
    // new settings.
    if (Ticket.hasTicket() && Ticket.isSaved()) Ticket.deleteTicket();
    clearScreen();
    refreshHints();
}

void TSellPosForm::runningTotals() {
    if (Ticket.refuseWithLines(QString())) return;
    if (Devices.runningTotals) Devices.runningTotals(this);
}

// The last paid ticket's receipt again, marked "重印"; the trail records it once it went out.
void TSellPosForm::reprint() {
    // Falls back to this cashier's last paid ticket when nothing was settled since the form
    // opened.
    const QString id = !lastPaid_.isEmpty() ? lastPaid_ : LastPaidTicket(Ticket.userName);
    const std::optional<ReceiptTicket> t = id.isEmpty() ? std::nullopt : LoadReceiptTicket(id, Ticket.sellType);
    // An unsettled ticket cannot be reprinted.
    if (!t || t->Status == QStringLiteral("未结帐")) return ShowWarningOn(this, QStringLiteral("没有可以重印的小票"));
    // Recorded only when the reprint callback reports that it printed.
    if (Devices.reprintReceipt && Devices.reprintReceipt(id)) Ticket.auditReprint(t->SellId, id, F2(t->TotalRealMoney));
}

// Goods taken back against the ticket that sold them: the screen turns to returns for
// this ticket and back afterwards.
void TSellPosForm::returnAgainstSale() {
    if (Ticket.refuseWithLines(QStringLiteral("操作后，才能原单退货"))) return;
    TPosOriginalReturnForm pick(Ticket.rounding, this);
    if (RunModal(pick) != QDialog::Accepted) return;
    // A selling screen switches to returns first and remembers its kind so clearScreen switches
    // back; a screen already on returns stays so and remembers nothing.
    if (Ticket.selling()) {
        const QString before = Ticket.sellType;
        if (!Ticket.switchKind()) return;
        kindBefore_ = before;
        refreshHints();
    }
    if (!Ticket.start()) return;
    // The chosen sale and its picked lines go onto the new return ticket.
    Ticket.addOriginalLines(pick.sale(), pick.picks());
    refreshGrid();
    if (Ticket.lineCount() > 0) grid_->setCurrentCell(1, 1);
    refreshTotals();
    refreshStatus();
    refreshMember();
    refreshBottom();
}

// The trail records a drawer that opened, not a kick that never went out.
void TSellPosForm::openDrawer(const QString& how) {
    // how is "F8" for the key or the drawer mode for automatic opening.
    if (Devices.openDrawer && Devices.openDrawer()) Ticket.auditDrawer(how);
}

bool TSellPosForm::formCloseQuery() {
    // Closing is refused while the ticket says it may not close; otherwise the customer display
    // gets an empty text.
    if (!Ticket.mayClose()) return false;
    if (Devices.showAmount) Devices.showAmount(QString());
    return true;
}

}  // namespace kv
