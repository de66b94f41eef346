#include "controls/SelectDataFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/PickerLogic.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kv {

TSelectDataForm::TSelectDataForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("数据选择窗口"));
    query_.paramCheck = false;
    grid_ = new TKVNDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setDataSet(&query_);
    ok_ = new QPushButton(QStringLiteral("确认[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_Return, ok_);
    bindKey(Qt::Key_Enter, ok_);
    bindKey(Qt::Key_F12, close_);
    connect(ok_, &QPushButton::clicked, this, &TSelectDataForm::choose);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] {
        if (query_.active() && !query_.isEmpty()) choose();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
}

bool TSelectDataForm::openData(const QString& sql, const QStringList& titles) {
    query_.close();
    query_.setSql(sql);
    query_.open();
    for (int i = 0; i < query_.fieldCount() && i < titles.size(); ++i) query_.field(i)->displayLabel = titles[i];
    fitted_ = false;
    return !query_.isEmpty();
}

QStringList TSelectDataForm::currentRow() const {
    QStringList row;
    if (!query_.active() || query_.isEmpty()) return row;
    for (int i = 0; i < query_.fieldCount(); ++i) row << query_.field(i)->asString();
    return row;
}

void TSelectDataForm::showEvent(QShowEvent* e) {
    if (!fitted_) fitColumns();
    TKVDialog::showEvent(e);
    grid_->setFocus();
}

// Only the columns a user sees share the width.
void TSelectDataForm::fitColumns() {
    fitted_ = true;
    if (!query_.active()) return;
    std::vector<int> widths;
    QList<TField*> shown;
    for (int i = 0; i < query_.fieldCount(); ++i) {
        TField* f = query_.field(i);
        if (!f->visible) continue;
        shown << f;
        widths.push_back(f->displayWidth > 0 ? f->displayWidth : f->isNumeric() || f->size() <= 0 ? 10 : f->size());
    }
    const std::vector<int> fitted = FitColumnWidths(widths);
    int pixels = 0;
    for (int i = 0; i < shown.size(); ++i) {
        shown[i]->displayWidth = fitted[size_t(i)];
        const int c = grid_->columnOf(shown[i]->fieldName());
        if (c < 0) continue;
        grid_->setColumnChars(c, fitted[size_t(i)]);
        pixels += grid_->columnWidth(c);
    }
    Q_EMIT grid_->model()->headerDataChanged(Qt::Horizontal, 0, grid_->model()->columnCount() - 1);
    resize(pixels + grid_->verticalScrollBar()->sizeHint().width() + 2 * grid_->frameWidth() + 30, 380);
}

void TSelectDataForm::choose() {
    if (!query_.active() || query_.isEmpty()) return;
    accept();
}

}  // namespace kv
