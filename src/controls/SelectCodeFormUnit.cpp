/*
 * A dialog for browsing and editing one column of a code table: a grid bound to query_, a stacked
 * box and buttons bound to function keys. The stacked box shows a search edit while browsing and a
 * value edit while a row is being changed. The buttons are registered with a TKVDataSource, whose
 * OnStateChange calls followState. Every action goes through run, so a thrown error is reported
 * and the dialog stays open, and done refuses to close during an edit. SelectCodeValue shows the
 * dialog through RunModal and returns the chosen row's value.
 */
#include "controls/SelectCodeFormUnit.h"

#include "controls/KVDataSource.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "data/ErrorHandler.h"
#include "data/MessageService.h"
#include "data/Schema.h"
#include "data/SqlFunctions.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

// A refused save puts the focus back where the value is typed.
class TSelectCodeForm::FocusHooks : public QueryViewHooks {
public:
    explicit FocusHooks(TSelectCodeForm& form) : form_(form) {}
    void focusControl(QObject* control) override {
        if (auto* w = qobject_cast<QWidget*>(control)) w->setFocus();
    }
    // Any field the query wants focused maps to the value edit, the only place the column is
    // typed.
    void focusField(TKVQuery&, const QString&) override { form_.data_->setFocus(); }

private:
    TSelectCodeForm& form_;
};

TSelectCodeForm::TSelectCodeForm(const CodeTableInfo& info, QWidget* parent) : TKVDialog(parent), info_(info) {
    setWindowTitle(info.caption + QStringLiteral("数据选择编辑窗口"));
    SetUpCodeTableQuery(query_, info);

    grid_ = new TKVNDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setDataSet(&query_);
    // The focus hooks sit under the grid's hooks, and the query reports through the latter; the
    // form owns both.
    focusHooks_ = std::make_unique<FocusHooks>(*this);
    hooks_ = std::make_unique<GridViewHooks>(focusHooks_.get());
    hooks_->addGrid(grid_);
    query_.view = hooks_.get();

    input_ = new QGroupBox(QStringLiteral("数据输入"), this);
    label_ = new QLabel(input_);
    label_->setMinimumWidth(label_->fontMetrics().horizontalAdvance(QStringLiteral("按回车键进行查找")) + 8);
    boxes_ = new QStackedWidget(input_);
    search_ = new TKVEdit(boxes_);
    data_ = new TKVEdit(boxes_);
    // The value edit is limited to the column's byte width from the schema; when the table or
    // column is not found, no limit is set.
    if (const TableDef* def = FindTable(info.table))
        if (const ColumnDef* c = def->column(info.column)) data_->setMaxBytes(c->width);
    boxes_->addWidget(search_);
    boxes_->addWidget(data_);
    auto* inputLayout = new QHBoxLayout(input_);
    inputLayout->addWidget(label_);
    inputLayout->addWidget(boxes_, 1);
    // Ties the query's first field entry to the value edit; front() needs SetUpCodeTableQuery to
    // have left at least one entry.
    query_.FieldsData.front().Control = data_;

    const auto button = [this](const char* caption, int key) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        bindKey(key, b);
        return b;
    };
    add_ = button("增加[F5]", Qt::Key_F5);
    edit_ = button("编辑[F6]", Qt::Key_F6);
    delete_ = button("删除[F7]", Qt::Key_F7);
    save_ = button("保存[F8]", Qt::Key_F8);
    cancel_ = button("取消[F9]", Qt::Key_F9);
    ok_ = button("确定[F3]", Qt::Key_F3);
    close_ = button("关闭[F12]", Qt::Key_F12);
    all_ = new QPushButton(QStringLiteral("全部数据"), this);
    // It has no function key and is not auto-default, so it never becomes the default button that
    // Enter presses.
    all_->setAutoDefault(false);

    connect(add_, &QPushButton::clicked, this, [this] { run([](TSelectCodeForm* f) { f->query_.append(); }); });
    connect(edit_, &QPushButton::clicked, this, [this] { run([](TSelectCodeForm* f) { f->query_.edit(); }); });
    connect(delete_, &QPushButton::clicked, this, [this] { run([](TSelectCodeForm* f) { f->query_.deleteRecord(); }); });
    connect(save_, &QPushButton::clicked, this, [this] { run([](TSelectCodeForm* f) { f->save(); }); });
    connect(cancel_, &QPushButton::clicked, this, [this] { run([](TSelectCodeForm* f) { f->query_.cancel(); }); });
    connect(ok_, &QPushButton::clicked, this, [this] { run([](TSelectCodeForm* f) { f->confirm(); }); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(all_, &QPushButton::clicked, this, [this] { run([](TSelectCodeForm* f) { f->showAll(); }); });
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] {
        // A double-click chooses a row only while browsing.
        if (!query_.editing()) run([](TSelectCodeForm* f) { f->confirm(); });
    });

    auto* edits = new QHBoxLayout;
    for (QPushButton* b : {add_, edit_, delete_, save_, cancel_}) edits->addWidget(b);
    edits->addStretch();
    for (QPushButton* b : {all_, ok_, close_}) edits->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addWidget(input_);
    layout->addLayout(edits);
    resize(820, 460);

    source_ = new TKVDataSource(&query_, this);
    source_->setButton(ButtonRole::Add, add_);
    source_->setButton(ButtonRole::Edit, edit_);
    source_->setButton(ButtonRole::Delete, delete_);
    source_->setButton(ButtonRole::Save, save_);
    source_->setButton(ButtonRole::Cancel, cancel_);
    source_->setButton(ButtonRole::Add, ok_);  // choosing waits while a row is being changed
    source_->setButton(ButtonRole::Find, all_);
    source_->addControl(grid_, ControlKind::Grid);
    source_->addControl(data_, ControlKind::DataEdit);
    source_->OnStateChange = [this] { followState(); };

    // The query is opened before the observer and the look are set, and followState then puts the
    // label and boxes into the browse state.
    query_.open();
    query_.addObserver(this);
    source_->applyLook();
    followState();
    grid_->setFocus();
}

TSelectCodeForm::~TSelectCodeForm() {
    // Detached here so the query holds no pointer into the form once it is gone.
    query_.removeObserver(this);
    query_.view = nullptr;
}

QString TSelectCodeForm::currentValue() const {
    // Empty when the query is closed or empty, or when the column is not among its fields.
    if (!query_.active() || query_.isEmpty()) return {};
    const TField* f = query_.findField(info_.column);
    return f ? f->asString() : QString();
}

void TSelectCodeForm::run(void (*action)(TSelectCodeForm*)) {
    try {
        action(this);
    } catch (...) {
        // Any exception is reported with the form as owner, and the form stays open.
        HandleCurrentException(this);
    }
}

void TSelectCodeForm::search() { ReopenQuery(query_, CodeTableSearchSql(info_, search_->text())); }

void TSelectCodeForm::showAll() { ReopenQuery(query_, CodeTableListSql(info_)); }

void TSelectCodeForm::save() {
    query_.fieldByName(info_.column).setValue(data_->text());
    // If post throws, showCurrent is skipped and run reports the error.
    query_.post();
    showCurrent();
}

void TSelectCodeForm::confirm() {
    // OK on an empty list only warns, and the dialog stays open.
    if (!query_.active() || query_.isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须选择一个记录"));
        return;
    }
    accept();
}

void TSelectCodeForm::done(int r) {
    // accept and reject both end here, so neither OK, F12 nor Esc closes the form in the middle of
    // an edit.
    if (query_.editing()) {
        ShowWarningOn(this, QStringLiteral("必须保存或取消新增、修改的数据"));
        return;
    }
    TKVDialog::done(r);
}

// Browsing shows the search box, changing a row the value being typed.
void TSelectCodeForm::followState() {
    const bool editing = query_.editing();
    label_->setText(editing ? info_.caption : QStringLiteral("按回车键进行查找"));
    boxes_->setCurrentWidget(editing ? data_ : search_);
    if (editing) {
        // A new row starts empty; an edited row starts with its current value.
        data_->setText(query_.state() == DataSetState::Insert ? QString() : currentValue());
        data_->setFocus();
    } else {
        showCurrent();
    }
}

void TSelectCodeForm::showCurrent() {
    // While editing, the typed value is left alone. While browsing, the search box mirrors the
    // current row, and Edit and Delete are enabled only when there is a row.
    if (query_.editing()) return;
    search_->setText(currentValue());
    const bool rows = query_.active() && !query_.isEmpty();
    edit_->setEnabled(rows);
    delete_->setEnabled(rows);
}

bool TSelectCodeForm::enterPressed(QWidget* field) {
    // Only Enter in the search box is handled here; returning false leaves other fields to the
    // caller.
    if (field != search_) return false;
    run([](TSelectCodeForm* f) { f->search(); });
    return true;
}

bool TSelectCodeForm::eventFilter(QObject* watched, QEvent* e) {
    // Enter on the grid chooses the row only while browsing; during an edit the key goes on to the
    // base filter.
    if (watched == grid_ && e->type() == QEvent::KeyPress && !query_.editing()) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            run([](TSelectCodeForm* f) { f->confirm(); });
            return true;
        }
    }
    return TKVDialog::eventFilter(watched, e);
}

std::optional<QString> SelectCodeValue(const CodeTableInfo& info, const QString& current, QWidget* parent) {
    TSelectCodeForm form(info, parent);
    // When a current value is given, the grid starts on it.
    if (!current.isEmpty()) form.query().locate({info.column}, {current});
    // Anything but OK gives nullopt, which is distinct from an accepted empty value.
    if (RunModal(form) != QDialog::Accepted) return std::nullopt;
    return form.currentValue();
}

std::optional<QString> SelectCodeValue(const QString& column, const QString& current, QWidget* parent) {
    const CodeTableInfo* info = FindCodeTable(column);
    // A column with no code table gives nullopt without showing a window.
    if (!info) return std::nullopt;
    return SelectCodeValue(*info, current, parent);
}

}  // namespace kv
