/*
 * Runs the supplier records window: a region tree and a provider list on the left, and on the
 * right a tab control with a basic page, five side pages and two payables pages (accounts and
 * money). The six side queries are described against Query, so they follow the provider row picked
 * in the list. Toolbar commands check which page is shown and work on that page's query through
 * currentQuery. A Watch observer on all seven queries sends their events to fixButtons,
 * updateHeaders and the money-page handlers. firstShow must run before the window is used, because
 * it prepares the queries, opens the list and pages, and builds the tree.
 */
#include "purchasing/ProviderFormUnit.h"

#include "controls/FindFormDialog.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVPanel.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/LookupPickers.h"
#include "controls/ModalRunner.h"
#include "controls/SelectCodeFormUnit.h"
#include "controls/SelectEmployeeFormUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "controls/Tag.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/Numbering.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/FieldPanel.h"
#include "forms/KVChildUnit.h"
#include "goods/GoodsTree.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"
#include "purchasing/PayablesLogic.h"
#include "purchasing/PayablesPopupsUnit.h"
#include "purchasing/ProviderLogic.h"
#include "purchasing/ProviderTree.h"
#include "purchasing/StockBillLogic.h"

#include <QCheckBox>
#include <QDate>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QShortcut>
#include <QSplitter>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv {

namespace {
// S turns UTF-8 literals into captions and messages; F turns ASCII field and object names into
// strings as Latin-1.
QString S(const char* s) { return QString::fromUtf8(s); }
QString F(const char* s) { return QString::fromLatin1(s); }
// A non-empty AppToday replaces the system date, so every stamp and print date follows it. Both
// are used as ISO yyyy-MM-dd text.
QString Today() { return AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday; }
// A closed query counts as having no row, just like an open empty one.
bool HasRow(const TDataSet& q) { return q.active() && !q.isEmpty(); }
// Callers go on as if the action ends here. For example, addClick uses the tree node right after
// refusing a null one.
void Refuse(const QString& text) {
    ShowWarning(text);
    AbortAction();
}
}  // namespace

// Follows every query of the window: buttons, headers and the money pages' fields.
class TProviderForm::Watch : public DataSetObserver {
public:
    // Any of the three callbacks may be left empty; each override checks for that before calling.
    std::function<void(TDataSet&)> onState, onScroll, onRecord;

private:
    void stateChanged(TDataSet& d) override {
        if (onState) onState(d);
    }
    void scrolled(TDataSet& d) override {
        if (onScroll) onScroll(d);
    }
    // A whole-set change is handled like a scroll, so headers and buttons refresh after a reopen
    // as well as after a move.
    void dataSetChanged(TDataSet& d) override {
        if (onScroll) onScroll(d);
    }
    // The changed field's index is dropped; handlers only need to know which query changed.
    void recordChanged(TDataSet& d, int) override {
        if (onRecord) onRecord(d);
    }
};

// The chooser is a function-local static returned by reference, so assigning to it replaces the
// dialog for every form. The default has no parent and uses the *.* filter. Callers treat an empty
// result as a cancel.
std::function<QString()>& TProviderForm::FileOpenChooser() {
    static std::function<QString()> f = [] { return QFileDialog::getOpenFileName(nullptr, QString(), QString(), QStringLiteral("*.*")); };
    return f;
}
// The proposed name is passed as the dialog's starting path, so the stored file name is offered as
// the target.
std::function<QString(const QString&)>& TProviderForm::FileSaveChooser() {
    static std::function<QString(const QString&)> f = [](const QString& proposed) { return QFileDialog::getSaveFileName(nullptr, QString(), proposed); };
    return f;
}
// Both the mailto links and the viewing copies of documents open through this one hook.
std::function<void(const QUrl&)>& TProviderForm::DesktopOpener() {
    static std::function<void(const QUrl&)> f = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return f;
}
// fileButton reads 1 as export and 2 as view; any other result does nothing.
std::function<int(QWidget*)>& TProviderForm::FileActionChooser() {
    static std::function<int(QWidget*)> f = [](QWidget* parent) {
        return ChooseOption(S("操作选择窗口"), S("导出文件"), S("浏览文件"), parent);
    };
    return f;
}

// The order matters: Query gets its descriptions and SQL with an empty filter before its
// FieldsData is copied for the list grid, and the pages are built before the shortcuts and
// observers that refer to them.
TProviderForm::TProviderForm(QWidget* owner) : TKVDForm(owner), watch_(new Watch) {
    setObjectName(QStringLiteral("ProviderForm"));
    setWindowTitle(S("供货厂商资料管理窗口"));
    RightGroupName = S("商品采购管理");
    RightProgramName = S("厂商资料录入编辑");
    DescribeProviderQuery(Query, false);
    Query.setSql(ProviderListSql({}));
    // Each side query gets its name, holds its changes in the cache, and is registered with the
    // form before it is described.
    const std::pair<TKVQuery*, const char*> sides[] = {{&QyContact, "QyContact"}, {&QyNote, "QyNote"},       {&QyFile, "QyFile"},
                                                       {&QyTruck, "QyTruck"},     {&QyAccount, "QyAccount"}, {&QyMoney, "QyMoney"}};
    for (const auto& [q, name] : sides) {
        q->name = F(name);
        q->cachedUpdates = true;
        addDataSet(q);
    }
    // Passing &Query makes contacts, note, documents and dealings follow the provider row that is
    // current in the list.
    DescribeContactQuery(QyContact, &Query);
    DescribeNoteQuery(QyNote, &Query);
    DescribeFileQuery(QyFile, &Query);
    DescribeTruckQuery(QyTruck, &Query);
    DSContact = new TKVDataSource(&QyContact, this);
    DSNote = new TKVDataSource(&QyNote, this);
    DSFile = new TKVDataSource(&QyFile, this);
    DSTruck = new TKVDataSource(&QyTruck, this);
    DSAccount = new TKVDataSource(&QyAccount, this);
    DSMoney = new TKVDataSource(&QyMoney, this);

    auto* split = new QSplitter(body());
    auto* left = new QWidget(split);
    tree = new TKVTreeView(left);
    PrepareProviderRegionTree(tree, S("厂商区域"));
    // Tree changes pass through run, as every other UI callback here does, and then go to
    // nodeChanged.
    tree->OnChange = [this](QTreeWidgetItem* node) { run([this, node] { nodeChanged(node); }); };
    onlyThisRegion = new QCheckBox(S("不显示下级区域厂商记录"), left);
    // force is true, so ticking the box reloads the list even when the region has not changed.
    connect(onlyThisRegion, &QCheckBox::toggled, this, [this] { run([this] { nodeChanged(tree->currentItem(), true); }); });
    // Only the names beside the tree, however often the list is reopened.
    for (TFieldsData d : Query.FieldsData) {
        // The loop takes copies, so Query.FieldsData keeps its widths and footers for the basic
        // grid. Only PROVIDER_NAME gets width 20; every other field gets -2, and all footers are
        // removed.
        d.DisplayWidth = d.FieldName == QLatin1String("PROVIDER_NAME") ? 20 : -2;
        d.Footer.clear();
        listFields_.push_back(d);
    }
    listGrid = new TKVNDBGrid(left);
    listGrid->FieldsData = &listFields_;
    listGrid->setDataSet(&Query);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tree, 2);
    leftLayout->addWidget(onlyThisRegion);
    leftLayout->addWidget(listGrid, 3);

    PageControl1 = new TKVPageControl(split);
    // Pages cannot be switched while any query is editing. OnChanging also blocks leaving the
    // basic page when the list has no row, because the other pages have no provider to follow.
    PageControl1->canChangePage = [this] { return !anyEditing(); };
    PageControl1->OnChanging = [this] {
        if (PageControl1->currentWidget() == basicPage && !HasRow(Query)) {
            ShowWarning(S("厂商资料页面没有记录，不能改变页面"));
            return false;
        }
        return true;
    };

    // Basic page.
    basicPage = new QWidget(PageControl1);
    // codeEdit and nameEdit are kept for focus on add and edit; codeEdit is also kept so it can be
    // made read-only when codes are numbered automatically.
    auto* basic = new FieldPanel(DS, basicPage, 3);
    codeEdit = basic->edit(S("厂商编号"), F("PROVIDER_ID"));
    nameEdit = basic->edit(S("厂商名称"), F("PROVIDER_NAME"));
    basic->edit(S("厂商地址"), F("PROVIDER_ADD"));
    basic->edit(S("厂商邮编"), F("PROVIDER_POSTCODE"));
    basic->edit(S("厂商电话"), F("PROVIDER_PHONE"));
    basic->edit(S("厂商传真"), F("PROVIDER_FAX"));
    basic->edit(S("厂商主页"), F("PROVIDER_HOME"));
    emailEdit = basic->buttonEdit(S("电子邮箱"), F("PROVIDER_EMAIL"), [this] {
        run([this] { mailTo(F("PROVIDER_EMAIL"), Query, S("此厂商没有电子邮件地址")); });
    });
    SetTag(emailEdit, 5);  // typed while editing, mailed while browsing (see fixButtons)
    basic->edit(S("银行账号"), F("PROVIDER_ACCOUNT_NUMBER"));
    basic->edit(S("开户银行"), F("PROVIDER_BANK"));
    // The picker works only while the row is being edited, and it writes back only when
    // PickProviderKind returns 0. marker is not used afterwards.
    basic->buttonEdit(S("厂商类别"), F("PROVIDER_KIND_NAME"), [this] {
        if (!Query.editing()) return;
        QString text = Query.fieldByName(F("PROVIDER_KIND_NAME")).asString(), marker;
        if (PickProviderKind(text, marker) == 0) Query.fieldByName(F("PROVIDER_KIND_NAME")).setValue(text);
    });
    basic->buttonEdit(S("厂商状态"), F("PROVIDER_STATUS"), [this] {
        if (!Query.editing()) return;
        QString text = Query.fieldByName(F("PROVIDER_STATUS")).asString(), marker;
        if (PickProviderStatus(text, marker) == 0) Query.fieldByName(F("PROVIDER_STATUS")).setValue(text);
    });
    basic->edit(S("往来日期"), F("TRUCK_DATE"), TEditTypes::etDate);
    // Name and id are written together, so the shown employee and the stored id always match.
    basic->buttonEdit(S("主管员工"), F("EMPLOYEE_NAME"), [this] {
        if (!Query.editing()) return;
        QString id, name;
        if (!PickEmployee(id, name, this)) return;
        Query.fieldByName(F("EMPLOYEE_NAME")).setValue(name);
        Query.fieldByName(F("EMPLOYEE_ID")).setValue(id);
    });
    basic->edit(S("备注"), F("NOTE"));
    basicGrid = new TKVNDBGrid(basicPage);
    basicGrid->LayoutFormName = objectName();
    basicGrid->setDataSet(&Query);
    auto* basicLayout = new QVBoxLayout(basicPage);
    basicLayout->addWidget(basic);
    basicLayout->addWidget(basicGrid, 1);
    PageControl1->addTab(basicPage, S("基本资料[Ctrl+A]"));

    // Contacts.
    contactPage = new QWidget(PageControl1);
    auto* contact = new FieldPanel(DSContact, contactPage, 3);
    contact->edit(S("序号"), F("ORDER_ID"), TEditTypes::etInteger);
    contactNameEdit = contact->edit(S("联系人"), F("RELATION_MAN_NAME"));
    contact->combo(S("性别"), F("RELATION_MAN_SEX"), {S("男"), S("女")});
    contact->edit(S("出生日期"), F("RELATION_MAN_BIRTHDAY"), TEditTypes::etDate);
    // Builds a button handler for a code-list field. It does nothing while browsing and writes
    // only when SelectCodeValue returns a value; a cancel leaves the field as it was.
    const auto listPick = [this](const QString& field) {
        return [this, field] {
            if (!QyContact.editing()) return;
            if (const auto v = SelectCodeValue(field, QyContact.fieldByName(field).asString(), this)) QyContact.fieldByName(field).setValue(*v);
        };
    };
    contact->buttonEdit(S("职务"), F("RELATION_MAN_POST"), listPick(F("RELATION_MAN_POST")));
    contact->buttonEdit(S("任职部门"), F("RELATION_MAN_DEPT"), listPick(F("RELATION_MAN_DEPT")));
    contact->edit(S("工作电话"), F("RELATION_MAN_WORK_PHONE"));
    contact->edit(S("家庭电话"), F("RELATION_MAN_PHONE"));
    contact->edit(S("手机"), F("RELATION_MAN_HANDSET"));
    contact->edit(S("传真"), F("RELATION_MAN_FAX"));
    contactEmailEdit = contact->buttonEdit(S("电子邮箱"), F("RELATION_MAN_E_MAIL"), [this] {
        run([this] { mailTo(F("RELATION_MAN_E_MAIL"), QyContact, S("此厂商联系人没有电子邮件地址")); });
    });
    SetTag(contactEmailEdit, 5);
    contact->edit(S("工作地址"), F("RELATION_MAN_WORK_ADD"));
    contact->edit(S("家庭地址"), F("RELATION_MAN_FAMILY_ADD"));
    contact->buttonEdit(S("性格"), F("RELATION_MAN_CHARACTER"), listPick(F("RELATION_MAN_CHARACTER")));
    contact->buttonEdit(S("爱好"), F("RELATION_MAN_LIKE"), listPick(F("RELATION_MAN_LIKE")));
    contact->edit(S("备注"), F("NOTE"));
    contactGrid = new TKVNDBGrid(contactPage);
    contactGrid->setDataSet(&QyContact);
    auto* contactLayout = new QVBoxLayout(contactPage);
    // Each makeHeader call adds its labels to headers_, so updateHeaders fills this page's header
    // as well.
    contactLayout->addWidget(makeHeader(contactPage));
    contactLayout->addWidget(contact);
    contactLayout->addWidget(contactGrid, 1);
    PageControl1->addTab(contactPage, S("联系人[B]"));

    // Note.
    notePage = new QWidget(PageControl1);
    auto* note = new FieldPanel(DSNote, notePage, 1);
    note->memo(S("厂商备注"), F("PROVIDER_NOTE"), 16);
    auto* noteLayout = new QVBoxLayout(notePage);
    noteLayout->addWidget(makeHeader(notePage));
    noteLayout->addWidget(note, 1);
    PageControl1->addTab(notePage, S("厂商备注[D]"));

    // Documents.
    filePage = new QWidget(PageControl1);
    auto* file = new FieldPanel(DSFile, filePage, 2);
    fileTitleEdit = file->edit(S("文档题目"), F("FILE_TITLE_NAME"));
    fileNameEdit = file->buttonEdit(S("文档名称"), F("FILE_SAVE_NAME"), [this] { run([this] { fileButton(); }); });
    // Picked, never typed; its button works while browsing and editing.
    fileNameEdit->setDirectInput(false);
    SetTag(fileNameEdit, 5);
    SetTag(file->edit(S("保存日期"), F("SAVE_DATE"), TEditTypes::etDate), 3);
    file->edit(S("备注"), F("NOTE"));
    fileGrid = new TKVNDBGrid(filePage);
    fileGrid->setDataSet(&QyFile);
    // A double-click opens the document only while browsing, so it cannot disturb a row that is
    // being edited.
    connect(fileGrid, &QAbstractItemView::doubleClicked, this, [this] {
        run([this] {
            if (!QyFile.editing()) viewFile();
        });
    });
    auto* fileLayout = new QVBoxLayout(filePage);
    fileLayout->addWidget(makeHeader(filePage));
    fileLayout->addWidget(file);
    fileLayout->addWidget(fileGrid, 1);
    PageControl1->addTab(filePage, S("相关文档[E]"));

    // Dealings.
    truckPage = new QWidget(PageControl1);
    auto* truck = new FieldPanel(DSTruck, truckPage, 2);
    truck->edit(S("往来日期"), F("TRUCK_DATE"), TEditTypes::etDate);
    // The reason field uses the same code-list picker as the contact fields, and it too writes
    // only while QyTruck is editing.
    truck->buttonEdit(S("往来事由"), F("TRUCK_CAUSE"), [this] {
        if (!QyTruck.editing()) return;
        if (const auto v = SelectCodeValue(F("TRUCK_CAUSE"), QyTruck.fieldByName(F("TRUCK_CAUSE")).asString(), this))
            QyTruck.fieldByName(F("TRUCK_CAUSE")).setValue(*v);
    });
    truck->memo(S("简要说明"), F("TRUCK_NOTE"), 3);
    truckGrid = new TKVNDBGrid(truckPage);
    truckGrid->setDataSet(&QyTruck);
    auto* truckLayout = new QVBoxLayout(truckPage);
    truckLayout->addWidget(makeHeader(truckPage));
    truckLayout->addWidget(truck);
    truckLayout->addWidget(truckGrid, 1);
    PageControl1->addTab(truckPage, S("往来记录[F]"));

    // accountGrid, accountPage and moneyPage are used just below, so this call must come before
    // the row colouring and the shortcut table.
    buildMoneyPages();

    // Unverified accounts and money rows on light green.
    const auto greenUnverified = [](TKVQuery& q) {
        return [&q](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
            if (o.state & QStyle::State_Selected) return;
            const TField* f = q.findField(F("STATUS"));
            if (f && q.valueAt(o.index.row(), f->index()).toString() == S("未审核")) {
                o.backgroundBrush = QColor(0xCF, 0xF9, 0xC1);
                o.palette.setColor(QPalette::Text, Qt::black);
            }
        };
    };
    accountGrid->OnApplyCellAttr = greenUnverified(QyAccount);
    moneyGrid->OnApplyCellAttr = greenUnverified(QyMoney);

    // The header labels and the button states depend on which page is shown, so both are refreshed
    // after every page switch.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        run([this] {
            updateHeaders();
            fixButtons();
        });
    });
    // Ctrl plus the letter in a page's caption.
    const std::pair<QWidget*, char> keys[] = {{basicPage, 'A'}, {contactPage, 'B'}, {notePage, 'D'}, {filePage, 'E'},
                                              {truckPage, 'F'}, {accountPage, 'G'}, {moneyPage, 'H'}};
    for (const auto& [page, letter] : keys) {
        // Qt letter key codes are consecutive. For example, 'E' - 'A' = 4 gives Key_E, so Ctrl+E
        // opens the documents page. No page uses C.
        auto* sc = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_A + (letter - 'A'))), this);
        connect(sc, &QShortcut::activated, this, [this, page] {
            // The shortcut goes through allowChange, like a click on a tab, and does nothing if
            // that page is already shown.
            if (PageControl1->currentWidget() != page && PageControl1->allowChange()) PageControl1->setCurrentWidget(page);
        });
    }

    split->addWidget(left);
    split->addWidget(PageControl1);
    // Only the pages side grows when the window is resized; the tree and list start at 240 pixels.
    split->setStretchFactor(1, 1);
    split->setSizes({240, 800});
    auto* layout = new QHBoxLayout(body());
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(split);

    // The spare button is used to move a provider to another region, and the check button verifies
    // or resets payables rows.
    Button_Other->setText(S("移动F3"));
    Button_Other->show();
    button_check->setText(S("审核F4"));
    for (QToolButton* b : {button_First, button_Prior, button_next, button_Last}) b->show();

    findDialog_ = new TFindFormDialog(this);
    findDialog_->Caption = S("供货厂商");
    regionPicker_ = new TSelectProviderRegionForm(this);
    regionPicker_->setWindowTitle(S("移往厂商区域选择窗口"));
    // The root region cannot be chosen as a move target; picking it shows RootRefusal.
    regionPicker_->AllowRoot = false;
    regionPicker_->RootRefusal = S("必须选择一个厂商区域节点");

    // A state change in any query resets the buttons. A scroll in Query refreshes the headers. A
    // scroll in the two money queries resets the buttons, because the check button's text depends
    // on the current row's STATUS.
    watch_->onState = [this](TDataSet&) { fixButtons(); };
    watch_->onScroll = [this](TDataSet& d) {
        if (&d == &Query) updateHeaders();
        if (&d == &QyAccount || &d == &QyMoney) fixButtons();
    };
    // Typing in an account row goes to accountTyped, and typing in a money row goes to
    // applyMoneyType, so the fields that depend on each other are updated at once.
    watch_->onRecord = [this](TDataSet& d) {
        if (&d == &QyAccount) accountTyped();
        if (&d == &QyMoney) applyMoneyType();
    };
    Query.addObserver(watch_);
    for (TKVQuery* q : {&QyContact, &QyNote, &QyFile, &QyTruck, &QyAccount, &QyMoney}) q->addObserver(watch_);
    DS->OnStateChange = [this] { fixButtons(); };
    resize(1100, 680);
}

// The observer is removed from all seven queries before it is freed, so no query can call a
// deleted Watch. The tree callbacks are cleared so tree events during teardown cannot reach a
// half-destroyed form.
TProviderForm::~TProviderForm() {
    Query.removeObserver(watch_);
    for (TKVQuery* q : {&QyContact, &QyNote, &QyFile, &QyTruck, &QyAccount, &QyMoney}) q->removeObserver(watch_);
    delete watch_;
    tree->OnChange = nullptr;
    tree->OnExpanding = nullptr;
}

// Builds six caption and value pairs in two rows of three. For example, i = 4 goes to row 1, with
// its caption in column 2 and its value in column 3. The value labels are stored in the same order
// as the texts in updateHeaders.
QWidget* TProviderForm::makeHeader(QWidget* page) {
    auto* box = new QWidget(page);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    QList<QLabel*> labels;
    const char* captions[] = {"厂商名称", "厂商地址", "厂商编号", "厂商区域", "厂商类别", "主管员工"};
    for (int i = 0; i < 6; ++i) {
        auto* value = new QLabel(box);
        value->setFrameShape(QFrame::Panel);
        value->setFrameShadow(QFrame::Sunken);
        value->setMinimumWidth(120);
        grid->addWidget(new QLabel(S(captions[i]), box), i / 3, (i % 3) * 2);
        grid->addWidget(value, i / 3, (i % 3) * 2 + 1);
        labels << value;
    }
    // Only the value columns (1, 3 and 5) stretch; the caption columns keep their natural width.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);
    headers_ << labels;
    return box;
}

void TProviderForm::updateHeaders() {
    // The labels go blank when there is no row and while a new provider is being inserted, so an
    // unsaved row is never shown as the current provider.
    const bool has = HasRow(Query) && Query.state() != DataSetState::Insert;
    const auto v = [&](const char* f) { return has ? Query.fieldByName(F(f)).asString() : QString(); };
    // The row stores only the region id, so the name shown is looked up from it.
    const QString region = has ? RegionName(v("PROVIDER_REGION_ID")) : QString();
    const QStringList texts{v("PROVIDER_NAME"), v("PROVIDER_ADD"), v("PROVIDER_ID"), region, v("PROVIDER_KIND_NAME"), v("EMPLOYEE_NAME")};
    for (const auto& labels : headers_)
        for (int i = 0; i < labels.size(); ++i) labels[i]->setText(texts[i]);
}

void TProviderForm::firstShow() {
    TKVDForm::firstShow();
    // The payables pages use the rights of the accounts program, loaded once for the current user,
    // and not this form's own rights.
    moneyRights_ = KVChild->loadRights(S("商品采购管理"), S("商品采购应收应付帐款管理"), AppUserId);
    for (auto [q, ds] : {std::pair{&QyContact, DSContact}, {&QyNote, DSNote}, {&QyFile, DSFile}, {&QyTruck, DSTruck}}) {
        prepareQuery(*q);
        prepareDataSource(*ds);
    }
    // FormRights is swapped to the money rights only while each money data source is prepared, and
    // then put back, so the rest of the form keeps its own rights.
    TFormRights money = moneyRights_;
    for (auto [q, ds] : {std::pair{&QyAccount, DSAccount}, {&QyMoney, DSMoney}}) {
        prepareQuery(*q);
        queryHooks().addDataSource(ds);
        // The money pages follow the rights of the accounts program.
        TFormRights saved = FormRights;
        FormRights = money;
        prepareDataSource(*ds);
        FormRights = saved;
    }
    // When codes are numbered automatically, the code field can't be typed in and is shown in
    // blue; fixButtons keeps it read-only.
    autoCode_ = IsAutoProviderCode();
    if (autoCode_) {
        codeEdit->setReadOnly(true);
        QPalette p = codeEdit->palette();
        p.setColor(QPalette::Text, Qt::blue);
        codeEdit->setPalette(p);
    }
    findDialog_->setFields(Query.FieldsData);
    // Kind and status fields use their own pickers; any other field that opens a popup uses the
    // employee picker. Each returns the shown text and a condition of the form FIELD = quoted
    // value followed by " @". A cancelled picker returns nullopt, so nothing is added.
    findDialog_->PopupWindow = [this](const TFieldsData& f, const QString&) -> std::optional<TFindPick> {
        QString text, marker;
        if (f.FieldName == QLatin1String("PROVIDER_KIND_NAME")) {
            if (PickProviderKind(text, marker) != 0) return std::nullopt;
            return TFindPick{text, QStringLiteral("PROVIDER_KIND_NAME = ") + Quoted(text) + QStringLiteral(" @")};
        }
        if (f.FieldName == QLatin1String("PROVIDER_STATUS")) {
            if (PickProviderStatus(text, marker) != 0) return std::nullopt;
            return TFindPick{text, QStringLiteral("PROVIDER_STATUS = ") + Quoted(text) + QStringLiteral(" @")};
        }
        QString id, name;
        if (!PickEmployee(id, name, this)) return std::nullopt;
        return TFindPick{name, QStringLiteral("EMPLOYEE_NAME = ") + Quoted(name) + QStringLiteral(" @")};
    };
    // The window starts at the root region with an empty filter, which is the same list the
    // constructor described.
    regionId_ = F(kRegionRoot);
    regionName_ = S("厂商区域");
    filter_.clear();
    Query.setSql(ProviderListSql(filter_));
    Query.open();
    // The side pages are opened only after Query is open, because their queries follow its current
    // row.
    openPages();
    arrangeColumns();
    BuildProviderRegionTree(tree);
    updateHeaders();
    fixButtons();
}

// ---- list ----

void TProviderForm::nodeChanged(QTreeWidgetItem* node, bool force) {
    // Tree changes are ignored while any query is editing. Picking the region that is already
    // current does nothing unless force is set, as the checkbox toggle does.
    if (!node || anyEditing()) return;
    const QString id = TKVTreeView::NodeId(node);
    if (!force && id == regionId_) return;
    regionId_ = id;
    regionName_ = TKVTreeView::NodeName(node);
    filter_ = ProviderRegionFilter(id, onlyThisRegion->isChecked());
    reloadList();
}

// The pages follow the provider list; a reopened list leaves them closed.
void TProviderForm::openPages() {
    // Only closed queries are opened, so pages that are already open keep their rows and their
    // position.
    for (TKVQuery* q : {&QyContact, &QyNote, &QyFile, &QyTruck, &QyAccount, &QyMoney})
        if (!q->active()) q->open();
}

// Each grid shows its columns in the order of its query's descriptions.
void TProviderForm::arrangeColumns() {
    ArrangeColumns(basicGrid, Query.FieldsData);
    const std::pair<TKVNDBGrid*, TKVQuery*> grids[] = {{contactGrid, &QyContact}, {fileGrid, &QyFile}, {truckGrid, &QyTruck},
                                                       {accountGrid, &QyAccount}, {moneyGrid, &QyMoney}};
    for (const auto& [grid, q] : grids) ArrangeColumns(grid, q->FieldsData);
}

// The order matches findClick: reopen the list, reopen the side pages, rearrange the columns, then
// refresh the footers and headers.
void TProviderForm::reloadList() {
    ReopenQuery(Query, ProviderListSql(filter_));
    openPages();
    arrangeColumns();
    basicGrid->refreshFooters();
    updateHeaders();
}

// Checks the master and all six side queries; one editing query is enough to lock the tree, the
// list, the pages and most buttons.
bool TProviderForm::anyEditing() const {
    for (const TKVQuery* q : {&Query, &QyContact, &QyNote, &QyFile, &QyTruck, &QyAccount, &QyMoney})
        if (q->editing()) return true;
    return false;
}

bool TProviderForm::onMoneyPages() const {
    return PageControl1->currentWidget() == accountPage || PageControl1->currentWidget() == moneyPage;
}

// Every page without its own query, which here is only the basic page, works on the provider list.
TKVQuery* TProviderForm::currentQuery() {
    QWidget* p = PageControl1->currentWidget();
    if (p == contactPage) return &QyContact;
    if (p == notePage) return &QyNote;
    if (p == filePage) return &QyFile;
    if (p == truckPage) return &QyTruck;
    if (p == accountPage) return &QyAccount;
    if (p == moneyPage) return &QyMoney;
    return &Query;
}

void TProviderForm::fixButtons() {
    // fixButtons can be reached before the page control is built; until then there are no buttons
    // to set.
    if (!PageControl1) return;
    TKVQuery* q = currentQuery();
    const bool editing = anyEditing();
    const bool basic = PageControl1->currentWidget() == basicPage;
    const bool note = PageControl1->currentWidget() == notePage;
    const bool money = onMoneyPages();
    // Add, edit and delete all depend on the add right: the accounts program's right on the
    // payables pages, and this form's right elsewhere.
    const bool change = money ? moneyRights_.add() : FormRights.add();
    // The note page has no add or delete; its single row is made on its first edit.
    button_add->setEnabled(!editing && change && !note);
    button_edit->setEnabled(!editing && change);
    button_delete->setEnabled(!editing && change && !note);
    button_save->setEnabled(q->editing());
    // Once a document is stored, cancel stays disabled, because the file has already been written;
    // cancelClick checks the same flag.
    button_cancel->setEnabled(q->editing() && !fileStored_);
    button_find->setEnabled(!editing && basic);
    Button_Other->setEnabled(!editing && basic && FormRights.add());
    button_print->setEnabled(!editing && FormRights.print());
    for (QToolButton* b : {button_First, button_Prior, button_next, button_Last}) b->setEnabled(!editing);
    button_check->setVisible(money);
    button_check->setEnabled(money && !editing && moneyRights_.verify());
    // The text follows the current row. An already verified row offers a reset; any other row,
    // including a missing one, offers verification.
    if (money && HasRow(*q)) button_check->setText(q->fieldByName(F("STATUS")).asString() == S("已审核") ? S("重置F4") : S("审核F4"));
    else button_check->setText(S("审核F4"));
    tree->setEnabled(!editing);
    listGrid->setEnabled(!editing);
    onlyThisRegion->setEnabled(!editing);
    if (autoCode_) codeEdit->setReadOnly(true);
    // Fields whose buttons also work while browsing: typed only while their row is edited.
    emailEdit->setDirectInput(Query.editing());
    contactEmailEdit->setDirectInput(QyContact.editing());
    stockPaidEdit->setDirectInput(QyAccount.editing());
    returnPaidEdit->setDirectInput(QyAccount.editing());
}

void TProviderForm::requireRegion() {
    // Blocks the command when no tree node is selected.
    if (!tree->currentItem()) Refuse(S("必须选择一个厂商区域(节点)"));
}

void TProviderForm::requireProvider(const QString& message) {
    if (!HasRow(Query)) Refuse(message);
}

// The side rows take today's stamps and the current user.
void TProviderForm::stampSideQueries() {
    LoadToday();
    // Each side query takes today's stamps and the current user, with Query as the source row. The
    // first check entry sends focus to the contact name, so QyContact needs at least one CheckData
    // entry.
    for (TKVQuery* q : {&QyContact, &QyNote, &QyFile, &QyTruck}) StampSideAudit(*q, &Query);
    QyContact.CheckData[0].FocusControl = contactNameEdit;
}

// ---- commands ----

void TProviderForm::addClick() {
    QWidget* page = PageControl1->currentWidget();
    if (page == basicPage) {
        QTreeWidgetItem* node = tree->currentItem();
        if (tree->rootNode() && !TKVTreeView::HasChildren(tree->rootNode()) && !HasProviderRegions())
            Refuse(S("必须先在“基本数据录入编辑”菜单下打开“厂商区域录入编辑”窗口输入厂商区域资料"));
        if (!node) Refuse(S("必须选择一个厂商区域(节点)"));
        if (!node->parent()) Refuse(S("不能选择根节点"));
        LoadToday();
        StampProviderAudit(Query, autoCode_);
        TKVDForm::addClick();
        Query.fieldByName(F("PROVIDER_REGION_ID")).setValue(regionId_);
        (autoCode_ ? nameEdit : codeEdit)->setFocus();
        return;
    }
    // Adding on the note page does nothing; editClick makes the note row when there is none.
    if (page == notePage) return;
    if (page == contactPage) requireProvider(S("没有厂商记录，不能有厂商联系人"));
    else requireProvider(S("没有厂商记录"));
    stampSideQueries();
    TKVQuery* q = currentQuery();
    if (page == accountPage) {
        // A new account row gets an id with prefix X, an unverified status, today's dates and the
        // current user. Its provider id, name and region are copied from the current row of Query.
        // After the append, PLAN_TYPE is set to kPayable and applyPlanType sets the fields that
        // depend on it.
        q->InsertData = {{.FieldName = "BILL_RECORD_ID", .Label = "纪录编号", .Kind = "T", .Prefix = "X"},
                         {.FieldName = "STATUS", .Label = "状态", .Value = "未审核", .Kind = "A"},
                         {.FieldName = "BILL_DATE", .Label = "帐款日期", .Value = Today(), .Kind = "A"},
                         {.FieldName = "PROVIDER_ID", .Value = "PROVIDER_ID", .SourceDataSet = &Query, .Kind = "B"},
                         {.FieldName = "PROVIDER_NAME", .Value = "PROVIDER_NAME", .SourceDataSet = &Query, .Kind = "B"},
                         {.FieldName = "PROVIDER_REGION_ID", .Value = "PROVIDER_REGION_ID", .SourceDataSet = &Query, .Kind = "B"},
                         {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
                         {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = Today(), .Kind = "A"}};
        q->EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                       {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = Today()}};
        q->append();
        q->fieldByName(F("PLAN_TYPE")).setValue(S(kPayable));
        applyPlanType();
        planTypeBox->setFocus();
        return;
    }
    if (page == moneyPage) {
        // Each money row gets a new time-stamp id with prefix Z for BILL_RECORD_ID. MONEY_TYPE
        // starts as kPaymentRow, and applyMoneyType sets the fields that depend on it.
        const QString z = TimeStampId(QStringLiteral("Z"), QDateTime::currentDateTime(), QStringLiteral("BILL_RECORD_ID"));
        q->InsertData = {{.FieldName = "MONEY_RECORD_ID", .Label = "纪录编号", .Kind = "T", .Prefix = "X"},
                         {.FieldName = "BILL_RECORD_ID", .Value = z, .Kind = "A"},
                         {.FieldName = "STATUS", .Label = "状态", .Value = "未审核", .Kind = "A"},
                         {.FieldName = "MONEY_DATE", .Label = "单据日期", .Value = Today(), .Kind = "A"},
                         {.FieldName = "PROVIDER_ID", .Value = "PROVIDER_ID", .SourceDataSet = &Query, .Kind = "B"},
                         {.FieldName = "PROVIDER_NAME", .Value = "PROVIDER_NAME", .SourceDataSet = &Query, .Kind = "B"},
                         {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
                         {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = Today(), .Kind = "A"}};
        q->EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                       {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = Today()}};
        q->append();
        q->fieldByName(F("MONEY_TYPE")).setValue(S(kPaymentRow));
        applyMoneyType();
        moneyTypeBox->setFocus();
        return;
    }
    // Contacts, documents and dealings just append. A new document row clears fileStored_, so
    // cancel is allowed again.
    q->append();
    if (page == contactPage) contactNameEdit->setFocus();
    if (page == filePage) {
        fileStored_ = false;
        fileTitleEdit->setFocus();
    }
}

void TProviderForm::editClick() {
    QWidget* page = PageControl1->currentWidget();
    if (page == basicPage) {
        // With no provider row, editing on the basic page does nothing and shows no warning.
        requireRegion();
        if (!HasRow(Query)) return;
        LoadToday();
        StampProviderAudit(Query, autoCode_);
        TKVDForm::editClick();
        if (Query.editing()) nameEdit->setFocus();
        return;
    }
    requireProvider(S("没有厂商记录"));
    stampSideQueries();
    TKVQuery* q = currentQuery();
    if (page == notePage) {
        // The note row is made on its first edit.
        if (QyNote.isEmpty()) QyNote.append();
        else QyNote.edit();
        return;
    }
    // On the other side pages, an empty page means there is nothing to edit.
    if (!HasRow(*q)) return;
    if (page == accountPage) {
        // A non-empty refusal text blocks the edit. The last argument is false here, while
        // deleteClick passes true to MoneyRowChangeRefusal for deletes.
        const QString refusal = AccountDocumentRefusal(q->fieldByName(F("BILL_RECORD_ID")).asString(), q->fieldByName(F("PLAN_TYPE")).asString(), false);
        if (!refusal.isEmpty()) Refuse(refusal);
        q->EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                       {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = Today()}};
    }
    if (page == moneyPage) {
        const QString refusal = MoneyRowChangeRefusal(q->fieldByName(F("MONEY_RECORD_ID")).asString(), q->fieldByName(F("BILL_RECORD_ID")).asString(),
                                                      q->fieldByName(F("MONEY_TYPE")).asString(), false);
        if (!refusal.isEmpty()) Refuse(refusal);
        q->EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                       {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = Today()}};
    }
    // After edit begins, a document row clears fileStored_, and the payables rows reapply their
    // type rules so the right fields are enabled.
    q->edit();
    if (page == filePage) fileStored_ = false;
    if (page == accountPage) applyPlanType();
    if (page == moneyPage) applyMoneyType();
}

void TProviderForm::deleteClick() {
    QWidget* page = PageControl1->currentWidget();
    if (page == basicPage) {
        requireRegion();
        if (!HasRow(Query)) return;
        // The provider is checked for dependent records before it is deleted; a non-empty refusal
        // text blocks the delete.
        const QString refusal = ProviderDeleteRefusal(Query.fieldByName(F("PROVIDER_RECORD_ID")).asString());
        if (!refusal.isEmpty()) Refuse(refusal);
        TKVDForm::deleteClick();
        basicGrid->refreshFooters();
        updateHeaders();
        return;
    }
    if (page == notePage) return;
    TKVQuery* q = currentQuery();
    if (!HasRow(*q)) return;
    if (page == accountPage) {
        const QString refusal = AccountDeleteRefusal(q->fieldByName(F("BILL_RECORD_ID")).asString(), q->fieldByName(F("PLAN_TYPE")).asString(),
                                                     AccountWindow::ProviderPage);
        if (!refusal.isEmpty()) Refuse(refusal);
    }
    if (page == moneyPage) {
        const QString refusal = MoneyRowChangeRefusal(q->fieldByName(F("MONEY_RECORD_ID")).asString(), q->fieldByName(F("BILL_RECORD_ID")).asString(),
                                                      q->fieldByName(F("MONEY_TYPE")).asString(), true);
        if (!refusal.isEmpty()) Refuse(refusal);
    }
    // The file id is read before the row is deleted, while it is still there. The stored file is
    // removed only when no row left in the table refers to that id.
    const QString fileId = page == filePage ? q->fieldByName(F("FILE_RECORD_ID")).asString() : QString();
    q->deleteRecord();
    // The stored file goes with its row.
    if (!fileId.isEmpty() &&
        QueryNumber(QString::fromUtf8(kDatabaseName), QStringLiteral("SELECT COUNT(*) FROM KV_PROVIDER_FILE_TABLE WHERE FILE_RECORD_ID = ") + Quoted(fileId)) == 0)
        RemoveProviderFile(fileId);
}

void TProviderForm::saveClick() {
    TKVQuery* q = currentQuery();
    // Provider rows save through TKVDForm. Side rows save through TKVAppForm::saveClick, which
    // skips TKVDForm's own save, and then post if they are still editing.
    if (q == &Query) {
        TKVDForm::saveClick();
        basicGrid->refreshFooters();
        updateHeaders();
        return;
    }
    TKVAppForm::saveClick();
    if (q->editing()) q->post();
    // Once the row is no longer editing, fileStored_ is cleared, and cancel works again on the
    // next edit.
    if (!q->editing()) fileStored_ = false;
    fixButtons();
}

void TProviderForm::cancelClick() {
    TKVQuery* q = currentQuery();
    if (q == &Query) {
        TKVDForm::cancelClick();
        return;
    }
    // After a document is stored, cancel is ignored, because the file has already been written for
    // this row.
    if (fileStored_) return;
    q->cancel();
}

// Navigation always moves the query of the page that is shown.
void TProviderForm::firstClick() { currentQuery()->first(); }
void TProviderForm::lastClick() { currentQuery()->last(); }
void TProviderForm::priorClick() { currentQuery()->prior(); }
void TProviderForm::nextClick() { currentQuery()->next(); }

void TProviderForm::findClick() {
    if (PageControl1->currentWidget() != basicPage) return;
    requireRegion();
    // The search runs within the current region's filter and sorts by provider code. filter_ is
    // not changed, so a later reloadList brings back the region's full list. If FindStatement
    // returns nothing, the list is left as it was.
    findDialog_->AllRowsSql = ProviderListSql(filter_);
    const auto sql = FindStatement(*findDialog_, ProviderFindHead(filter_), QStringLiteral(" ORDER BY PROVIDER_ID"));
    if (!sql) return;
    ReopenQuery(Query, *sql);
    openPages();
    arrangeColumns();
    basicGrid->refreshFooters();
    updateHeaders();
}

void TProviderForm::otherClick() {
    if (PageControl1->currentWidget() != basicPage) return;
    moveProvider();
}

void TProviderForm::moveProvider() {
    if (!HasRow(Query)) Refuse(S("没有厂商记录"));
    if (RunModal(*regionPicker_) != QDialog::Accepted) return;
    // The record id is read before the refresh, so the same provider can be found and made current
    // again after it moves.
    const QString recordId = Query.fieldByName(F("PROVIDER_RECORD_ID")).asString();
    if (!MoveProvider(recordId, regionPicker_->chosenId())) {
        ShowError(S("厂商资料保存过程发生错误"));
        return;
    }
    // The pages are reopened before the locate, in case the refresh left them closed; then the
    // locate makes the moved provider current again.
    Query.refresh();
    openPages();
    Query.locate({F("PROVIDER_RECORD_ID")}, {recordId});
    updateHeaders();
}

// Works only on the accounts and money pages, on a browsed row. Account rows use BILL_RECORD_ID
// and KV_STOCK_MASTER_TABLE; money rows use MONEY_RECORD_ID and KV_STOCK_MONEY_TABLE.
void TProviderForm::checkClick() {
    if (!onMoneyPages()) return;
    TKVQuery* q = currentQuery();
    if (!HasRow(*q) || q->editing()) return;
    const bool accounts = q == &QyAccount;
    const QString keyColumn = accounts ? F("BILL_RECORD_ID") : F("MONEY_RECORD_ID");
    const QString key = q->fieldByName(keyColumn).asString();
    if (accounts) {
        // Only account rows go through a refusal check. The flag is true when the row is already
        // verified, which means the click is a reset.
        const QString refusal = AccountVerifyRefusal(key, q->fieldByName(F("PLAN_TYPE")).asString(),
                                                     q->fieldByName(F("STATUS")).asString() == S("已审核"));
        if (!refusal.isEmpty()) Refuse(refusal);
    }
    // An empty result from ToggleVerified ends the command with no refresh; otherwise the query is
    // refreshed, the same row is found again, and the button text is updated.
    if (ToggleVerified(accounts ? F("KV_STOCK_MASTER_TABLE") : F("KV_STOCK_MONEY_TABLE"), keyColumn, key).isEmpty()) return;
    q->refresh();
    q->locate({keyColumn}, {key});
    fixButtons();
}

// ---- e-mail and documents ----

void TProviderForm::mailTo(const QString& field, TKVQuery& q, const QString& missing) {
    // Leading and trailing spaces are trimmed. A blank address, or no row at all, shows the
    // missing message instead of opening a mailto link.
    const QString address = HasRow(q) ? q.fieldByName(field).asString().trimmed() : QString();
    if (address.isEmpty()) {
        ShowWarning(missing);
        return;
    }
    DesktopOpener()(QUrl(QStringLiteral("mailto:") + address));
}

void TProviderForm::fileButton() {
    // While the row is being edited, the button stores a file. While browsing, it offers export or
    // view of the row's stored file.
    if (QyFile.editing()) {
        storeFile();
        return;
    }
    if (!HasRow(QyFile)) return;
    const int action = FileActionChooser()(this);
    if (action == 1) exportFile();
    else if (action == 2) viewFile();
}

void TProviderForm::storeFile() {
    const QString old = QyFile.fieldByName(F("FILE_SAVE_NAME")).asString();
    // Confirmation is asked only when the row already names a stored file.
    if (!old.isEmpty() && !AskYesNo(S("以前保存的文件\"") + old + S("\"将被新选的文件替换，是否继续"))) return;
    // A new row is saved first so that it has its record id.
    if (QyFile.state() == DataSetState::Insert) {
        // Validation is skipped only for this post, and is switched back on even when the post
        // throws. The row then goes back into edit, so a cancelled file choice leaves it posted
        // and still editing.
        QyFile.SkipValidation = true;
        try {
            QyFile.post();
        } catch (...) {
            QyFile.SkipValidation = false;
            throw;
        }
        QyFile.SkipValidation = false;
        QyFile.edit();
    }
    const QString chosen = FileOpenChooser()();
    if (chosen.isEmpty()) {
        ShowWarning(S("必须选择要保存的文件"));
        return;
    }
    const QString id = QyFile.fieldByName(F("FILE_RECORD_ID")).asString();
    if (!StoreProviderFile(id, chosen)) {
        ShowError(S("附件保存过程发生错误"));
        return;
    }
    // Only the file name is kept, without its directory. For example, dir/report.pdf becomes
    // report.pdf.
    QyFile.fieldByName(F("FILE_SAVE_NAME")).setValue(QFileInfo(chosen).fileName());
    // Marking the file as stored disables cancel until the row is saved.
    fileStored_ = true;
    fixButtons();
}

void TProviderForm::exportFile() {
    const QString id = QyFile.fieldByName(F("FILE_RECORD_ID")).asString();
    const QString name = QyFile.fieldByName(F("FILE_SAVE_NAME")).asString();
    // The stored copy is looked up by record id; the saved name is only proposed as the export
    // target.
    if (!QFileInfo::exists(ProviderFilePath(id))) {
        ShowWarning(S("\"") + name + S("\"文件不存在"));
        return;
    }
    const QString target = FileSaveChooser()(name);
    if (target.isEmpty()) return;
    if (!ExportProviderFile(id, target)) {
        ShowError(S("文件导出错误"));
        return;
    }
    ShowInformation(S("文件成功导出到：") + target);
}

void TProviderForm::viewFile() {
    if (!HasRow(QyFile)) return;
    const QString id = QyFile.fieldByName(F("FILE_RECORD_ID")).asString();
    const QString name = QyFile.fieldByName(F("FILE_SAVE_NAME")).asString();
    if (!QFileInfo::exists(ProviderFilePath(id))) {
        ShowWarning(S("\"") + name + S("\"文件不存在"));
        return;
    }
    // A viewing copy named after the document is made and opened with the desktop's default
    // handler; an empty path means the copy failed.
    const QString copy = ProviderFileViewCopy(id, name);
    if (copy.isEmpty()) {
        ShowError(S("文件导出错误"));
        return;
    }
    DesktopOpener()(QUrl::fromLocalFile(copy));
}

// ---- printing ----

void TProviderForm::printClick() {
    QWidget* page = PageControl1->currentWidget();
    TPreviewOptions o;
    // The contacts page prints the current provider's contacts under its name. Every other page
    // prints the provider list, headed by the store name.
    if (page == contactPage) {
        if (!HasRow(QyContact)) {
            ShowWarning(S("没有数据，不能打印"));
            return;
        }
        TReportDefinition r;
        r.title = S("厂商联系人资料");
        r.headerLines = {S("厂商名称：") + Query.fieldByName(F("PROVIDER_NAME")).asString()};
        r.columns = {{S("姓名"), F("RELATION_MAN_NAME"), 12}, {S("职务"), F("RELATION_MAN_POST"), 12},
                     {S("任职部门"), F("RELATION_MAN_DEPT"), 14}, {S("工作电话"), F("RELATION_MAN_WORK_PHONE"), 16},
                     {S("家庭电话"), F("RELATION_MAN_PHONE"), 16}, {S("手机"), F("RELATION_MAN_HANDSET"), 14}};
        r.footerText = S("打印日期:") + Today();
        PreviewReport(r, QyContact, o, this);
        return;
    }
    if (!HasRow(Query)) {
        ShowWarning(S("没有数据，不能打印"));
        return;
    }
    TReportDefinition r;
    r.title = S("厂商资料");
    r.headerLines = {AppStoreName};
    // The first column has no field.
    r.columns = {{S("序号"), {}, 6, Qt::AlignRight},           {S("厂商编号"), F("PROVIDER_ID"), 16},
                 {S("厂商名称"), F("PROVIDER_NAME"), 30, Qt::AlignLeft, false, -1, true},
                 {S("厂商地址"), F("PROVIDER_ADD"), 30, Qt::AlignLeft, false, -1, true},
                 {S("厂商电话"), F("PROVIDER_PHONE"), 16},     {S("厂商传真"), F("PROVIDER_FAX"), 16}};
    r.footerText = S("打印日期:") + Today();
    PreviewReport(r, Query, o, this);
}

}  // namespace kv
