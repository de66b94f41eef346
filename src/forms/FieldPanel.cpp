/*
 * Lays out labelled controls bound to one data source in a grid, filling places left to right and
 * wrapping after the given number of places per row. Each place uses two grid columns: the label,
 * then the control. The factory methods create and bind a control, and all of them go through
 * place, which keeps the current row and column.
 */
#include "forms/FieldPanel.h"

#include "controls/KVDataSource.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>

namespace kv {

FieldPanel::FieldPanel(TKVDataSource* source, QWidget* parent, int columns)
    : QWidget(parent), source_(source), columns_(std::max(1, columns)) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(8, 6, 8, 6);
    grid_->setHorizontalSpacing(8);
    grid_->setVerticalSpacing(4);
    // Only the control columns (odd indexes) stretch; label columns keep their natural width.
    for (int c = 0; c < columns_; ++c) grid_->setColumnStretch(2 * c + 1, 1);
}

void FieldPanel::place(const QString& label, QWidget* control, int span) {
    // The span is clamped to 1..columns; a control wider than the places left in the row starts a
    // new row.
    span = std::min(std::max(1, span), columns_);
    if (column_ + span > columns_) newRow();
    if (!label.isEmpty()) {
        auto* l = new QLabel(label, this);
        l->setBuddy(control);
        grid_->addWidget(l, row_, 2 * column_, Qt::AlignRight | Qt::AlignVCenter);
    }
    // A span of s places covers 2s-1 grid columns and swallows the labels in between. With 2
    // columns, span 2 at place 0 puts the control in grid column 1 across columns 1 to 3.
    grid_->addWidget(control, row_, 2 * column_ + 1, 1, 2 * span - 1);
    column_ += span;
    // A full row wraps at once, so the next control starts on a fresh row.
    if (column_ >= columns_) newRow();
}

void FieldPanel::newRow() {
    // At the start of a row nothing happens, so repeated calls never leave empty rows.
    if (column_ == 0) return;
    ++row_;
    column_ = 0;
}

void FieldPanel::add(const QString& label, QWidget* control, int span) {
    // Reparenting makes the panel own a control that was created elsewhere.
    control->setParent(this);
    place(label, control, span);
}

TKVDBEdit* FieldPanel::edit(const QString& label, const QString& field, TEditTypes type) {
    auto* e = new TKVDBEdit(this);
    e->EditType = type;
    e->setDataBinding(source_, field);
    place(label, e, 1);
    return e;
}

TKVDBComboBox* FieldPanel::combo(const QString& label, const QString& field, const QStringList& items) {
    auto* c = new TKVDBComboBox(this);
    c->addItems(items);
    c->setDataBinding(source_, field);
    place(label, c, 1);
    return c;
}

TKVDBComboEdit* FieldPanel::buttonEdit(const QString& label, const QString& field, const std::function<void()>& onClick) {
    auto* e = new TKVDBComboEdit(this);
    e->setGlyphKind(TGlyphKind::gkEllipsis);
    e->OnButtonClick = onClick;
    e->setDataBinding(source_, field);
    place(label, e, 1);
    return e;
}

TKVDBMemo* FieldPanel::memo(const QString& label, const QString& field, int lines) {
    // A memo takes a whole row of its own: the current row is ended first, and the full span wraps
    // again after it.
    newRow();
    auto* m = new TKVDBMemo(this);
    // Height is the given number of text lines plus 10 pixels of margin.
    m->setFixedHeight(QFontMetrics(m->font()).lineSpacing() * lines + 10);
    m->setDataBinding(source_, field);
    place(label, m, columns_);
    return m;
}

TKVDBCheckBox* FieldPanel::check(const QString& caption, const QString& field) {
    auto* c = new TKVDBCheckBox(caption, this);
    c->setDataBinding(source_, field);
    place(QString(), c, 1);
    return c;
}

}  // namespace kv
