/*
 * Lists the print templates of one group and kind in a grid and lets the user add, retitle and
 * delete them, and choose one with OK. A three-state machine (browse, adding, editing) gates the
 * controls. The grid, navigation and OK work only while browsing, and the title field, save and
 * cancel only while adding or editing. Every change writes through the template functions, then
 * reload rereads the list from storage, so entries_ and the grid rows stay in step by index.
 */
#include "printing/SavePrintTableEditFormUnit.h"

#include "data/Database.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TSavePrintTableEditForm::TSavePrintTableEditForm(QString printIndex, QString printType, TTemplateStore store, QWidget* parent)
    : TKVDialog(parent), index_(std::move(printIndex)), type_(std::move(printType)), store_(std::move(store)) {
    setWindowTitle(QStringLiteral("报表模板资料录入编辑窗口"));
    grid = new QTableWidget(0, 3, this);
    grid->setHorizontalHeaderLabels({QStringLiteral("报表模板标题"), QStringLiteral("类型"), QStringLiteral("模板编号")});
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid->setColumnWidth(1, 60);
    grid->setColumnWidth(2, 150);
    grid->verticalHeader()->hide();
    // The title follows the selected row only while browsing, so text typed for a new or edited
    // row is not overwritten.
    connect(grid, &QTableWidget::currentCellChanged, this, [this] {
        if (state_ == State::Browse)
            if (auto e = current()) titleEdit->setText(e->name);
    });
    titleEdit = new QLineEdit(this);
    // Each button gets its function key through bindKey; a key of 0 leaves the button without one.
    auto button = [this](const QString& text, int key, void (TSavePrintTableEditForm::*slot)()) {
        auto* b = new QPushButton(text, this);
        if (key) bindKey(key, b);
        connect(b, &QPushButton::clicked, this, slot);
        return b;
    };
    addButton = button(QStringLiteral("增加[F5]"), Qt::Key_F5, &TSavePrintTableEditForm::addRow);
    editButton = button(QStringLiteral("编辑[F6]"), Qt::Key_F6, &TSavePrintTableEditForm::editRow);
    deleteButton = button(QStringLiteral("删除[F7]"), Qt::Key_F7, &TSavePrintTableEditForm::deleteRow);
    saveButton = button(QStringLiteral("保存[F8]"), Qt::Key_F8, &TSavePrintTableEditForm::saveRow);
    cancelButton = button(QStringLiteral("取消[F9]"), Qt::Key_F9, &TSavePrintTableEditForm::cancelRow);
    okButton = button(QStringLiteral("确定[F3]"), Qt::Key_F3, &TSavePrintTableEditForm::confirm);
    closeButton = button(QStringLiteral("关闭[F12]"), Qt::Key_F12, &TSavePrintTableEditForm::reject);
    allButton = button(QStringLiteral("全部数据"), 0, &TSavePrintTableEditForm::reload);

    auto* title = new QHBoxLayout;
    title->addWidget(new QLabel(QStringLiteral("报表模板标题"), this));
    title->addWidget(titleEdit, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {addButton, editButton, deleteButton, saveButton, cancelButton, okButton, closeButton, allButton})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(title);
    layout->addLayout(buttons);
    resize(640, 420);
    reload();
}

void TSavePrintTableEditForm::reload() {
    // Outside browse state the list is not reread, so saveRow has to return to browse before it
    // calls reload.
    if (state_ != State::Browse) return;
    entries_ = TemplatesOfGroup(index_, type_);
    grid->setRowCount(int(entries_.size()));
    for (int r = 0; r < int(entries_.size()); ++r) {
        grid->setItem(r, 0, new QTableWidgetItem(entries_[size_t(r)].name));
        grid->setItem(r, 1, new QTableWidgetItem(entries_[size_t(r)].type));
        grid->setItem(r, 2, new QTableWidgetItem(entries_[size_t(r)].id));
    }
    // The first row is selected, or none with an empty list, which clears the title field.
    selectRow(entries_.empty() ? -1 : 0);
    setState(State::Browse);
}

void TSavePrintTableEditForm::selectRow(int row) {
    grid->setCurrentCell(row, 0);
    if (auto e = current()) titleEdit->setText(e->name);
    else titleEdit->clear();
}

std::optional<TTemplateEntry> TSavePrintTableEditForm::current() const {
    const int r = grid->currentRow();
    // Row -1 (nothing selected) and any row past entries_ give no entry.
    if (r < 0 || r >= int(entries_.size())) return std::nullopt;
    return entries_[size_t(r)];
}

void TSavePrintTableEditForm::setState(State s) {
    state_ = s;
    const bool browse = s == State::Browse;
    // The grid is disabled while adding or editing, so the selection cannot move off the row being
    // changed; save and cancel are live only then.
    for (QPushButton* b : {addButton, editButton, deleteButton, okButton, allButton}) b->setEnabled(browse);
    saveButton->setEnabled(!browse);
    cancelButton->setEnabled(!browse);
    titleEdit->setReadOnly(browse);
    grid->setEnabled(browse);
}

void TSavePrintTableEditForm::addRow() {
    setState(State::Adding);
    titleEdit->clear();
    titleEdit->setFocus();
}

void TSavePrintTableEditForm::editRow() {
    if (!current()) return ShowWarningOn(this, QStringLiteral("必须选择一个记录"));
    setState(State::Editing);
    titleEdit->setFocus();
}

void TSavePrintTableEditForm::deleteRow() {
    const auto e = current();
    if (!e) return ShowWarningOn(this, QStringLiteral("必须选择一个记录"));
    if (!AskYesNoOn(this, QStringLiteral("请确认是否删除"))) return;
    // The body goes first: a body that cannot be removed keeps its row.
    if (!DeleteTemplateBody(store_, e->id)) return;
    // The list row is removed only after its body; reload then drops it from the grid.
    DeleteTemplateEntry(e->index, e->id);
    reload();
}

void TSavePrintTableEditForm::saveRow() {
    const QString title = titleEdit->text().trimmed();
    if (title.isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须输入报表模板标题"));
        return titleEdit->setFocus();
    }
    QString id;
    if (state_ == State::Adding) {
        // The new entry takes the window's group and kind. Its id is read from e after
        // AddTemplateEntry returns, for reselecting below.
        TTemplateEntry e{index_, title, type_};
        if (!AddTemplateEntry(e)) return ShowWarningOn(this, QStringLiteral("报表模板标题保存过程发生错误"));
        id = e.id;
    } else if (auto e = current()) {
        id = e->id;
        // An edited row takes the window's kind.
        if (!RenameTemplate(e->index, e->id, title) ||
            !ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("UPDATE SYS_PRINT_NAME_TABLE SET PRINT_TYPE = ") + Quoted(type_) +
                                                         QStringLiteral(" WHERE PRINT_INDEX = ") + Quoted(e->index) +
                                                         QStringLiteral(" AND PRINT_ID = ") + Quoted(e->id)))
            return ShowWarningOn(this, QStringLiteral("报表模板标题保存过程发生错误"));
    }
    // Back to browse first, since reload does nothing otherwise. The new or edited row is then
    // found again by id; if none matches, the first row stays selected.
    setState(State::Browse);
    reload();
    for (int r = 0; r < int(entries_.size()); ++r)
        if (entries_[size_t(r)].id == id) selectRow(r);
}

void TSavePrintTableEditForm::cancelRow() {
    setState(State::Browse);
    // Reselecting the current row puts its stored title back, discarding what was typed; with no
    // row the field is cleared.
    selectRow(grid->currentRow());
}

void TSavePrintTableEditForm::confirm() {
    // OK is ignored mid-edit. In browse it needs a selected row, which it keeps for chosen()
    // before closing with accept.
    if (state_ != State::Browse) return;
    const auto e = current();
    if (!e) return ShowWarningOn(this, QStringLiteral("必须选择一个记录"));
    chosen_ = e;
    accept();
}

void TSavePrintTableEditForm::reject() {
    // Closing is refused while a row is being added or edited, so typed text is not dropped
    // unnoticed.
    if (state_ != State::Browse) return ShowWarningOn(this, QStringLiteral("必须保存或取消新增、修改的数据"));
    TKVDialog::reject();
}

bool TSavePrintTableEditForm::enterPressed(QWidget*) {
    // While browsing, Enter acts as OK; otherwise returning false leaves the key to the base
    // dialog.
    if (state_ != State::Browse) return false;
    confirm();
    return true;
}

}  // namespace kv
