/*
 * Implements a document window. The head query QyMaster is listed on the list page, and the lines
 * query QyDetail, linked to it, sits on the detail page; an optional OtherQuery serves further
 * pages. A Watch observer refreshes the toolbar on every state change and opens the lines once the
 * head list opens. Commands choose their target by page: head and lines on the list and detail
 * pages, OtherQuery on any other. A new document posts its head at once, and a cancel that leaves
 * it without lines deletes that head again. Bookmarks return the cursor after a save or cancel.
 */
#include "forms/KVBillFormUnit.h"

#include "forms/ListNavigation.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/Tag.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/Switches.h"
#include "forms/FormSetup.h"
#include "forms/KVDFormUnit.h"

#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// A null set and a closed one both end the command through AbortAction.
void RequireOpen(const TDataSet* ds) {
    if (!ds || !ds->active()) AbortAction();
}
}  // namespace

// Follows the states of the window's queries (the toolbar) and the opening of the
// document list (the lines open with it). A query that goes first leaves the list.
class TKVBillForm::Watch : public DataSetObserver {
public:
    explicit Watch(TKVBillForm* form) : form_(form) {}
    ~Watch() override {
        for (TDataSet* ds : watched_) ds->removeObserver(this);
    }
    void watch(TDataSet* ds) {
        // Null and already watched sets are skipped, so each set notifies this window once.
        if (!ds || watched_.contains(ds)) return;
        watched_ << ds;
        ds->addObserver(this);
    }

private:
    void stateChanged(TDataSet&) override { form_->refreshButtons(); }
    void dataSetChanged(TDataSet& ds) override {
        // Only a change of the head query can open the lines; changes of other sets are ignored
        // here.
        if (&ds == &form_->QyMaster) form_->detailFollowsMaster();
    }
    void dataSetDestroyed(TDataSet& ds) override { watched_.removeAll(&ds); }
    TKVBillForm* form_;
    QList<TDataSet*> watched_;
};

// NavigationSet starts as QyMaster, so the navigation buttons move through documents.
TKVBillForm::TKVBillForm(QWidget* owner) : TKVBaseForm(owner), NavigationSet(&QyMaster) {
    ToolBar1 = new CommandBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The member-function pointer is called through this, so a derived window's override of the
    // handler runs.
    const auto command = [this](const char* caption, int key, void (TKVBillForm::*handler)()) {
        return ToolBar1->addCommand(QString::fromUtf8(caption), key, this, [this, handler] { (this->*handler)(); });
    };
    button_new = command("新单F3", Qt::Key_F3, &TKVBillForm::newClick);
    button_add = command("增行F5", Qt::Key_F5, &TKVBillForm::addClick);
    button_edit = command("编辑F6", Qt::Key_F6, &TKVBillForm::editClick);
    button_delete = command("删除F7", Qt::Key_F7, &TKVBillForm::deleteClick);
    button_save = command("保存F8", Qt::Key_F8, &TKVBillForm::saveClick);
    button_cancel = command("取消F9", Qt::Key_F9, &TKVBillForm::cancelClick);
    button_find = command("查找F10", Qt::Key_F10, &TKVBillForm::findClick);
    button_First = command("头单Ctrl+Home", kFirstKey, &TKVBillForm::firstClick);
    button_Prior = command("前一单Ctrl+↑", kPriorKey, &TKVBillForm::priorClick);
    button_next = command("下一单Ctrl+↓", kNextKey, &TKVBillForm::nextClick);
    button_Last = command("末单Ctrl+End", kLastKey, &TKVBillForm::lastClick);
    button_check = command("确认F4", Qt::Key_F4, &TKVBillForm::checkClick);
    button_print = command("打印F11", Qt::Key_F11, &TKVBillForm::printClick);
    button_Set = command("设置F2", Qt::Key_F2, &TKVBillForm::setClick);
    Button_Other = command("其他", 0, &TKVBillForm::otherClick);
    button_close = command("关闭F12", Qt::Key_F12, &TKVBillForm::closeClick);
    for (QToolButton* hidden : {button_First, button_Prior, button_next, button_Last, button_Set, Button_Other})
        hidden->hide();

    QyMaster.name = QStringLiteral("QyMaster");
    QyMaster.cachedUpdates = true;
    QyMaster.ActiveStatus = true;
    QyMaster.addStatusEditValue(QStringLiteral("未审核"));
    QyMaster.QyDetail = &QyDetail;
    QyDetail.name = QStringLiteral("QyDetail");
    QyDetail.cachedUpdates = true;
    // setMaster links the lines to the head; the QyDetail and QyMaster pointers let each query
    // reach the other.
    QyDetail.setMaster(&QyMaster);
    QyDetail.QyMaster = &QyMaster;
    DSMaster = new TKVDataSource(&QyMaster, this);
    DSDetail = new TKVDataSource(&QyDetail, this);

    PageControl1 = new TKVPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    SheetMaster = new QWidget;
    SheetDetail = new QWidget;
    DBGrid1 = new TKVNDBGrid(SheetMaster);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(&QyMaster);
    DBGrid2 = new TKVNDBGrid(SheetDetail);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setDataSet(&QyDetail);
    masterLayout_ = new QVBoxLayout(SheetMaster);
    masterLayout_->addWidget(DBGrid1, 1);
    detailLayout_ = new QVBoxLayout(SheetDetail);
    detailLayout_->addWidget(DBGrid2, 1);
    PageControl1->addTab(SheetMaster, QStringLiteral("单据列表"));
    PageControl1->addTab(SheetDetail, QStringLiteral("单据明细"));
    // No page changes while a head, a line or a third page's row is edited. An empty
    // list does not lock the list page: the first document is made on the detail page.
    PageControl1->canChangePage = [this] { return !anyEditing(); };
    PageControl1->setCurrentWidget(SheetMaster);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { onPageChanged(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(PageControl1, 1);

    FindFormDialog = new TFindFormDialog(this);
    // The default find shows the dialog; an empty optional leaves the list as it is.
    FindDocuments = [this](const QString& head, const QString& tail) { return FindStatement(*FindFormDialog, head, tail); };

    watch_ = std::make_unique<Watch>(this);
    watch_->watch(&QyMaster);
    watch_->watch(&QyDetail);
    addDataSet(&QyMaster);
    addDataSet(&QyDetail);
    refreshButtons();
}

// The watcher goes first, so the queries closing or being destroyed later calls nothing on this
// window.
TKVBillForm::~TKVBillForm() { watch_.reset(); }

bool TKVBillForm::anyEditing() const {
    return QyMaster.editing() || QyDetail.editing() || (OtherQuery && OtherQuery->editing());
}

void TKVBillForm::refreshButtons() {
    const bool edit = anyEditing();
    Rights rights;
    // Add, edit and delete all follow the single add right; no separate edit or delete right is
    // read.
    rights.add = rights.edit = rights.del = FormRights.add();
    rights.print = FormRights.print();
    rights.check = FormRights.verify();
    const std::pair<ButtonRole, QToolButton*> buttons[] = {
        {ButtonRole::New, button_new},       {ButtonRole::Add, button_add},      {ButtonRole::Edit, button_edit},
        {ButtonRole::Delete, button_delete}, {ButtonRole::Save, button_save},    {ButtonRole::Cancel, button_cancel},
        {ButtonRole::Find, button_find},     {ButtonRole::First, button_First},  {ButtonRole::Prior, button_Prior},
        {ButtonRole::Next, button_next},     {ButtonRole::Last, button_Last},    {ButtonRole::Check, button_check},
        {ButtonRole::Print, button_print},   {ButtonRole::Other, Button_Other},  {ButtonRole::Close, button_close}};
    // ButtonEnabled sets each button from the editing state and the rights; the lines below then
    // override some of them.
    for (const auto& [role, button] : buttons) button->setEnabled(ButtonEnabled(role, edit, rights));
    // Lines are entered one after another with "增行F5": it stays on while a document is edited.
    button_add->setEnabled(rights.add);
    button_Set->setEnabled(FormRights.add());
    // "新单F3" works from the list too: it goes to the detail page first.
    if (onListPage())
        for (QToolButton* b : {button_add, button_edit}) b->setEnabled(false);
    // buttonsRefreshed runs last, so a derived window's adjustments win over the standard ones.
    buttonsRefreshed();
}

void TKVBillForm::firstShow() {
    TKVBaseForm::firstShow();
    FormRights = LoadWindowRights(*KVChild, RightGroupName, RightProgramName);
    // Deleting a head takes its lines along: the lines' table and link unless the window named them.
    const QStringList link = QyDetail.paramNames();
    // A link with exactly one parameter, such as a document number, becomes the key; with none or
    // several, DetailTable stays empty unless the window set it.
    if (QyMaster.DetailTable.isEmpty() && !QyDetail.tableName().isEmpty() && link.size() == 1) {
        QyMaster.DetailTable = QyDetail.tableName();
        if (QyMaster.KeyValue.isEmpty()) QyMaster.KeyValue = link.first();
    }
    if (FindFormDialog->Caption.isEmpty()) FindFormDialog->Caption = DocumentName;
    FindFormDialog->setFields(QyMaster.FieldsData);
    prepareQuery(QyMaster);
    prepareQuery(QyDetail);
    if (OtherQuery) {
        prepareQuery(*OtherQuery);
        // OtherQuery is watched only here, so it must be set before the first show for its state
        // changes to drive the toolbar.
        watch_->watch(OtherQuery);
    }
    // The data sources are prepared after FormRights is loaded, because they take the rights at
    // this point.
    prepareDataSource(*DSMaster);
    prepareDataSource(*DSDetail);
    refreshButtons();
    if (ToolBar1->isVisibleTo(this)) ToolBar1->setFocus();
}

bool TKVBillForm::formKeyDown(QKeyEvent* key) {
    return ToolBar1->pressKey(key);
}

bool TKVBillForm::event(QEvent* e) {
    // The buttons are recomputed on every activation, as well as on state changes.
    if (e->type() == QEvent::WindowActivate) refreshButtons();
    return TKVBaseForm::event(e);
}

void TKVBillForm::onPageChanged() {
    refreshButtons();
    pageChanged();
}

void TKVBillForm::detailFollowsMaster() {
    // The lines open only when the head list is open, the lines are still closed and they have a
    // statement.
    if (!QyMaster.active() || QyDetail.active() || QyDetail.sql().isEmpty()) return;
    run([this] { QyDetail.open(); });
}

// The condition is inserted between head and order exactly as given, with no space or keyword
// added, so the caller supplies them.
void TKVBillForm::openList(const QString& condition) { ReopenQuery(QyMaster, ListSqlHead + condition + ListSqlOrder); }

void TKVBillForm::setNumberField(QWidget* numberField, QWidget* firstEntry) {
    // With automatic numbering the number field is locked, shown in red, and the cursor starts on
    // firstEntry; otherwise the number field comes first.
    if (IsAutoNumbered(RightProgramName)) {
        SetTag(numberField, 4);  // read-only and out of the focus order in both looks
        QPalette p = numberField->palette();
        p.setColor(QPalette::Text, Qt::red);
        numberField->setPalette(p);
        QyMaster.activeControlObject = firstEntry;
    } else {
        QyMaster.activeControlObject = numberField;
    }
}

// ---- commands ----

void TKVBillForm::newClick() {
    // From the list page the page is switched only if allowChange permits, which means nothing is
    // being edited; otherwise the next check aborts the command.
    if (onListPage() && PageControl1->allowChange()) PageControl1->setCurrentWidget(SheetDetail);
    if (!onDetailPage()) AbortAction();
    RequireOpen(&QyMaster);
    RequireOpen(&QyDetail);
    confirmFlag = false;
    LoadToday();
    try {
        newDocumentSteps();
    } catch (...) {
        run([this] { cancelClick(); });
        throw;
    }
}

void TKVBillForm::newDocumentSteps() {
    headBookmark_.goBack(QyMaster);
    // An empty list has no row to come back to, so nothing is remembered.
    if (!QyMaster.isEmpty()) headBookmark_.remember(QyMaster);
    // The head is written now, without the checks of its fields, so it has its number
    // and exists before any line refers to it.
    QyMaster.NewMasterMode = true;
    QyMaster.append();
    QyMaster.post();
    newHeadPending_ = true;
    QyDetail.open();  // the lines of the new head: none yet
    QyDetail.append();
    QyMaster.NotEdit = true;
    QyMaster.edit();
    // newDocument marks a head just made; cancelClick deletes such a head when it has no lines,
    // and add, edit and delete clear the mark.
    newDocument = true;
}

void TKVBillForm::addClick() {
    confirmFlag = false;
    newDocument = false;
    // Any page other than the list and detail pages belongs to OtherQuery, which must be open.
    if (!onListPage() && !onDetailPage()) {
        RequireOpen(OtherQuery);
        LoadToday();
        OtherQuery->append();
        return;
    }
    if (!onDetailPage()) AbortAction();
    RequireOpen(&QyMaster);
    RequireOpen(&QyDetail);
    // Lines need a head: with no documents the user is sent to 新单F3.
    if (QyMaster.isEmpty()) {
        ShowWarning(QStringLiteral("请按[新单F3]按钮增加一个新") + DocumentName);
        return;
    }
    lineBookmark_.goBack(QyDetail);
    if (!QyDetail.editing()) lineBookmark_.remember(QyDetail);
    // A line being typed is posted, and a fresh one appended, only when it has entries beyond the
    // automatic fields. So pressing F5 twice on an empty new line still leaves one line.
    if (QyDetail.editing() && LineHasEntries(QyDetail, AutomaticLineFields(QyDetail))) {
        QyDetail.post();
        QyDetail.append();
    }
    if (!QyDetail.editing()) {
        LoadToday();
        QyDetail.append();
    }
}

void TKVBillForm::editClick() {
    confirmFlag = false;
    newDocument = false;
    if (!onListPage() && !onDetailPage()) {
        RequireOpen(OtherQuery);
        if (OtherQuery->isEmpty()) return;
        LoadToday();
        OtherQuery->edit();
        return;
    }
    if (!onDetailPage()) AbortAction();
    RequireOpen(&QyMaster);
    RequireOpen(&QyDetail);
    if (QyMaster.isEmpty()) return;
    LoadToday();
    QyMaster.edit();
    // A document without lines gets a new first line, so editing always has a line to type in.
    if (QyDetail.isEmpty()) QyDetail.append();
    else QyDetail.edit();
}

void TKVBillForm::deleteDocument() {
    // The question was already asked by the caller, or is not wanted at all after a cancel, so the
    // query does not ask again.
    QyMaster.SkipDeleteQuestion = true;
    QyMaster.deleteRecord();
    // Once the head is deleted, a later cancel no longer treats it as a pending new head.
    newHeadPending_ = false;
}

void TKVBillForm::deleteClick() {
    confirmFlag = false;
    newDocument = false;
    if (!onListPage() && !onDetailPage()) {
        RequireOpen(OtherQuery);
        OtherQuery->deleteRecord();
        return;
    }
    if (!QyMaster.active() || QyMaster.isEmpty()) AbortAction();
    // On the list page, or when there are no lines, only the whole document can be deleted.
    if (onListPage() || !QyDetail.active() || QyDetail.isEmpty()) {
        if (AskYesNo(QStringLiteral("是否删除该") + DocumentName)) deleteDocument();
        return;
    }
    // Choice 1 deletes the current line and choice 2 the whole document; any other result deletes
    // nothing.
    switch (ChooseOption(QStringLiteral("删除选择窗口"), QStringLiteral("删除单个") + LineName,
                         QStringLiteral("删除该") + DocumentName, this)) {
    case 1:
        QyDetail.SkipDeleteQuestion = true;
        QyDetail.deleteRecord();
        break;
    case 2: deleteDocument(); break;
    default: break;
    }
}

void TKVBillForm::saveClick() {
    confirmFlag = false;
    ToolBar1->setFocus();
    if (!onListPage() && !onDetailPage()) {
        RequireOpen(OtherQuery);
        if (OtherQuery->editing()) OtherQuery->post();
        return;
    }
    if (!onDetailPage()) AbortAction();
    RequireOpen(&QyMaster);
    RequireOpen(&QyDetail);
    // A line appended and left empty is dropped rather than refused by its checks.
    if (lineInserting() && !LineHasEntries(QyDetail, AutomaticLineFields(QyDetail))) QyDetail.cancel();
    // Both rows are validated before either is posted, so a bad line leaves the head still being
    // edited.
    if (QyMaster.editing() && !QyMaster.validate()) AbortAction();
    if (QyDetail.editing() && !QyDetail.validate()) AbortAction();
    // Both are saved: a line typed while the head was edited is not lost with it.
    if (QyMaster.editing()) QyMaster.post();
    // Once posted, the head is no longer a pending new head for cancel to remove.
    newHeadPending_ = false;
    if (QyDetail.editing()) QyDetail.post();
    refreshButtons();
    // The bookmarks taken at 新单F3 and 增行F5 bring the cursor back to where it was.
    returnToBookmarks();
}

void TKVBillForm::cancelClick() {
    if (!onListPage() && !onDetailPage()) {
        RequireOpen(OtherQuery);
        OtherQuery->cancel();
        return;
    }
    if (!onDetailPage()) AbortAction();
    RequireOpen(&QyMaster);
    RequireOpen(&QyDetail);
    // The line is cancelled first, so an appended line that was never posted does not count as one
    // of the document's lines.
    if (QyDetail.editing()) QyDetail.cancel();
    if ((newDocument || newHeadPending_) && QyDetail.isEmpty() && !QyMaster.isEmpty()) {
        // The head saved by "新单F3" got no line: it goes again, without a question.
        deleteDocument();
        queryHooks().gridsEnabled(QyMaster, true);
    } else if (QyMaster.editing()) {
        QyMaster.cancel();
    }
    newDocument = false;
    newHeadPending_ = false;
    refreshButtons();
    returnToBookmarks();
}

void TKVBillForm::returnToBookmarks() {
    // The line first: moving the head shows another document's lines.
    lineBookmark_.goBack(QyDetail);
    headBookmark_.goBack(QyMaster);
}

void TKVBillForm::findClick() {
    if (!FindDocuments) return;
    // Conditions go between ListSqlHead and ListSqlOrder, in the same way as for openList.
    if (const auto sql = FindDocuments(ListSqlHead, ListSqlOrder)) ReopenQuery(QyMaster, *sql);
}

// Navigation moves whatever NavigationSet points to and warns when the list is empty.
void TKVBillForm::firstClick() { MoveInList(*NavigationSet, ListMove::First, EmptyList::Warn); }
void TKVBillForm::priorClick() { MoveInList(*NavigationSet, ListMove::Prior, EmptyList::Warn); }
void TKVBillForm::nextClick() { MoveInList(*NavigationSet, ListMove::Next, EmptyList::Warn); }
void TKVBillForm::lastClick() { MoveInList(*NavigationSet, ListMove::Last, EmptyList::Warn); }

void TKVBillForm::checkClick() {
    // Confirming needs a current document; with none, the flag stays as it was.
    if (QyMaster.active() && !QyMaster.isEmpty()) confirmFlag = true;
}

}  // namespace kv
