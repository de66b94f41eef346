/*
 * Shows rows for picking in one of two modes: a query grid filled by openData, or a paged list
 * with a narrowing box, which the first openRows call builds and which then hides the grid. Both
 * modes share the OK and close buttons, and currentRow, hasRows, showEvent and the column fitting
 * each test rows_ first to tell which mode is on. Columns are fitted once per opening: openData
 * and openRows clear fitted_, and the next showEvent sizes the columns and the window. OK, its
 * bound keys and a double click all go through choose, which accepts only when there is a row to
 * take.
 */
#include "controls/SelectDataFormUnit.h"

#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/PickerLogic.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace kv {

TSelectDataForm::TSelectDataForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("数据选择窗口"));
    query_.paramCheck = false;
    grid_ = new TKVNDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // The grid reads query_ directly, so the open in openData fills it with no further wiring.
    grid_->setDataSet(&query_);
    ok_ = new QPushButton(QStringLiteral("确认[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_Return, ok_);
    bindKey(Qt::Key_Enter, ok_);
    bindKey(Qt::Key_F12, close_);
    connect(ok_, &QPushButton::clicked, this, &TSelectDataForm::choose);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QAbstractItemView::doubleClicked, this, &TSelectDataForm::choose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
}

bool TSelectDataForm::openData(const QString& sql, const QStringList& titles) {
    // Closed first so that the new statement replaces any earlier one.
    query_.close();
    query_.setSql(sql);
    query_.open();
    // Only as many labels are set as there are both fields and titles, so extra titles are ignored
    // and extra fields keep their own labels.
    for (int i = 0; i < query_.fieldCount() && i < titles.size(); ++i) query_.field(i)->displayLabel = titles[i];
    // Cleared so that the next showEvent fits the columns to the new fields.
    fitted_ = false;
    return !query_.isEmpty();
}

bool TSelectDataForm::openRows(PagedRows source, const QStringList& titles, const std::vector<int>& widths,
                               const QList<int>& numbers) {
    // The paged list is built only on the first call; later calls just swap the source. Its rows
    // go in above the constructor's grid and buttons, at layout positions 0 and 1, and the grid
    // stays hidden from then on.
    if (!rows_) {
        rows_ = new PagedRowsModel(titles, numbers, this);
        rowsView_ = new QTableView(this);
        rowsView_->setObjectName(QStringLiteral("DBGrid1"));
        StyleListView(*rowsView_);
        rowsView_->setModel(rows_);
        connect(rowsView_, &QAbstractItemView::doubleClicked, this, &TSelectDataForm::choose);
        narrow_ = new TKVEdit(this);
        narrow_->setObjectName(QStringLiteral("NarrowEdit"));
        connect(narrow_, &QLineEdit::textChanged, this, &TSelectDataForm::narrowed);
        found_ = new QLabel(this);
        auto* top = new QHBoxLayout;
        top->addWidget(new QLabel(QStringLiteral("在结果中查找"), this));
        top->addWidget(narrow_, 1);
        top->addWidget(found_);
        auto* layout = static_cast<QVBoxLayout*>(this->layout());
        layout->insertLayout(0, top);
        layout->insertWidget(1, rowsView_, 1);
        grid_->hide();
        // Tab goes from the narrowing box into the list, then to the buttons.
        setTabOrder(narrow_, rowsView_);
        setTabOrder(rowsView_, ok_);
        setTabOrder(ok_, close_);
    }
    // Kept for fitRowColumns, which runs at the next show.
    rowWidths_ = widths;
    rows_->setSource(std::move(source));
    // Clearing an already empty box emits no textChanged, so narrowed is called directly to apply
    // the new source and count its rows.
    narrow_->clear();
    narrowed();
    fitted_ = false;
    return rows_->rowCount() > 0;
}

// Each change of the narrowing text asks the source again; the first row is current.
void TSelectDataForm::narrowed() {
    // The label shows how many rows are left after narrowing; when none are left, no row is made
    // current.
    rows_->setNarrow(narrow_->text());
    found_->setText(QStringLiteral("共 %1 条记录").arg(rows_->rowCount()));
    if (rows_->rowCount() > 0) rowsView_->setCurrentIndex(rows_->index(0, 0));
}

QStringList TSelectDataForm::currentRow() const {
    // In query mode every field of the current record is read, hidden ones included; a closed or
    // empty query gives an empty list.
    if (rows_) return rows_->row(rowsView_->currentIndex().row());
    QStringList row;
    if (!query_.active() || query_.isEmpty()) return row;
    for (int i = 0; i < query_.fieldCount(); ++i) row << query_.field(i)->asString();
    return row;
}

void TSelectDataForm::showEvent(QShowEvent* e) {
    // Fitting waits for the first show after an opening, so it runs once per openData or openRows
    // call. In paged mode the focus goes to the narrowing box so that typing narrows at once.
    if (!fitted_) rows_ ? fitRowColumns() : fitColumns();
    TKVDialog::showEvent(e);
    if (rows_) narrow_->setFocus();
    else grid_->setFocus();
}

// Typing narrows the list: in the narrowing box, or inside the list, whose keys go on to
// the box; the box's arrow and page keys move in the list.
bool TSelectDataForm::eventFilter(QObject* watched, QEvent* e) {
    // Only key presses on the box or the list, and only in paged mode, are rerouted; everything
    // else goes to the base filter.
    if (rows_ && e->type() == QEvent::KeyPress && (watched == narrow_ || watched == rowsView_)) {
        auto* key = static_cast<QKeyEvent*>(e);
        const int k = key->key();
        // Ctrl+Home and Ctrl+End too: Home and End stay the box's own.
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        const bool moves = k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown ||
                           (ctrl && (k == Qt::Key_Home || k == Qt::Key_End));
        // Backspace, or printable text without Ctrl or Alt, counts as typing, so shortcuts such as
        // Ctrl+C stay with the list.
        const bool types = k == Qt::Key_Backspace || (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                                                      !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
        if (watched == narrow_ && moves) {
            // A copy goes to the list and true is returned, so the box never handles the moving
            // key itself.
            QKeyEvent copy(QEvent::KeyPress, k, key->modifiers(), key->text());
            QApplication::sendEvent(rowsView_, &copy);
            return true;
        }
        if (watched == rowsView_ && types) {
            // The focus moves first, so after the first typed key the rest go straight to the box.
            narrow_->setFocus();
            QKeyEvent copy(QEvent::KeyPress, k, key->modifiers(), key->text());
            QApplication::sendEvent(narrow_, &copy);
            return true;
        }
    }
    return TKVDialog::eventFilter(watched, e);
}

// Only the columns a user sees share the width.
void TSelectDataForm::fitColumns() {
    // Set even when the query is closed, so a show with no data does not try again.
    fitted_ = true;
    if (!query_.active()) return;
    std::vector<int> widths;
    QList<TField*> shown;
    for (int i = 0; i < query_.fieldCount(); ++i) {
        TField* f = query_.field(i);
        if (!f->visible) continue;
        shown << f;
        // A field's own display width wins; otherwise numeric or sizeless fields ask for 10
        // characters and text fields for their size, e.g. 30 for a 30-character field.
        widths.push_back(f->displayWidth > 0 ? f->displayWidth : f->isNumeric() || f->size() <= 0 ? 10 : f->size());
    }
    const std::vector<int> fitted = FitColumnWidths(widths);
    int pixels = 0;
    for (int i = 0; i < shown.size(); ++i) {
        // The fitted width is also written back to the field, not only to the grid column.
        shown[i]->displayWidth = fitted[size_t(i)];
        const int c = grid_->columnOf(shown[i]->fieldName());
        // A visible field without a grid column keeps its fitted width but adds nothing to the
        // window's width.
        if (c < 0) continue;
        grid_->setColumnChars(c, fitted[size_t(i)]);
        pixels += grid_->columnWidth(c);
    }
    Q_EMIT grid_->model()->headerDataChanged(Qt::Horizontal, 0, grid_->model()->columnCount() - 1);
    // The width is the columns plus the scroll bar, both frame edges and 30 pixels; the height is
    // fixed at 380.
    resize(pixels + grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth() + 30, 380);
}

void TSelectDataForm::fitRowColumns() {
    fitted_ = true;
    const std::vector<int> fitted = FitColumnWidths(rowWidths_);
    int pixels = 0;
    // Stops at whichever is shorter, the model's columns or the stored widths.
    for (int c = 0; c < rows_->columnCount() && c < int(fitted.size()); ++c) {
        SetListColumnChars(*rowsView_, c, fitted[size_t(c)], rows_->headerData(c, Qt::Horizontal).toString());
        pixels += rowsView_->columnWidth(c);
    }
    resize(pixels + rowsView_->verticalScrollBar()->sizeHint().width() + 2 * rowsView_->frameWidth() + 30, 420);
}

bool TSelectDataForm::hasRows() const {
    // In paged mode a row exists only while the view has a valid current index.
    if (rows_) return rowsView_->currentIndex().isValid();
    return query_.active() && !query_.isEmpty();
}

void TSelectDataForm::choose() {
    if (hasRows()) accept();
}

}  // namespace kv
