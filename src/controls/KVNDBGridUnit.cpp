/*
 * Shows a data set in a table view: field descriptions decide labels, widths, hiding and footers,
 * and a footer strip under the columns shows totals, counts or fixed texts. setDataSet builds a
 * DataSetModel and shapes the columns. PrepareColumns then applies the field descriptions and any
 * layout the user has saved, and refreshFooters computes the footer texts that GridFooter paints.
 * The view's current row and the data set's record follow each other, with following_ stopping the
 * echo. Column widths the user drags are collected by widthsChanged into names_/widths_, loaded by
 * LoadLayout and written back by SaveLayout. SetColWidthChange is switched off around every
 * programmatic resize so that only the user's widths get recorded.
 */
#include "controls/KVNDBGridUnit.h"
#include "controls/WindowKeys.h"

#include "controls/Colors.h"
#include "controls/DataSetModel.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QFocusEvent>
#include <QHeaderView>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace kv {

// Turns pixels into characters at 16 per 100 pixels, rounding to the nearest; an exact half rounds
// to even. For example, 103 px gives 16.48 and rounds to 16, and 104 px gives 16.64 and rounds to
// 17.
int WidthChars(int pixels) {
    const int n = pixels * 16;
    int q = n / 100;
    const int r = n % 100;
    if (r > 50 || (r == 50 && q % 2 != 0)) ++q;
    return q;
}

// This is roughly the inverse of WidthChars: 10 characters give (250+2)/4 = 63 px, and
// WidthChars(63) is 10 again. Zero or a negative count gives 0 px.
int CharsWidth(int chars) { return chars <= 0 ? 0 : (chars * 25 + 2) / 4; }

QStringList DigitBoxTexts(const QVariant& value, int boxCount) {
    QStringList boxes;
    QString digits;
    // The value is taken to two decimals with the point removed, so 123.4 becomes "12340".
    if (value.isValid() && !value.isNull()) digits = QString::number(value.toDouble(), 'f', 2).remove(QLatin1Char('.'));
    // Box 1 holds the last digit (the cents) and counting goes leftward: for "12340", boxes 1 to 5
    // are 0, 4, 3, 2, 1, and any further boxes are empty.
    for (int k = 1; k <= boxCount; ++k) boxes << (k <= digits.size() ? QString(digits[digits.size() - k]) : QString());
    return boxes;
}

QString FormatNumber(const QString& format, double value) {
    // Only the first ';' section is used.
    const QString section = format.section(QLatin1Char(';'), 0, 0);
    QString prefix, suffix;
    int intZeros = 0, minDec = 0, maxDec = 0;
    bool seenPlaceholder = false, afterPoint = false, thousands = false;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        QString literal;
        // Quoted text is copied as a literal; an unclosed quote runs to the end of the section.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = section.indexOf(c, i + 1);
            literal = section.mid(i + 1, (end < 0 ? section.size() : end) - i - 1);
            i = end < 0 ? section.size() : end;
        } else if (QStringLiteral("0#.,").contains(c)) {
            seenPlaceholder = true;
            if (c == QLatin1Char('.')) afterPoint = true;
            else if (c == QLatin1Char(',')) thousands = true;
            else if (afterPoint) {
                ++maxDec;
                if (c == QLatin1Char('0')) minDec = maxDec;
            } else if (c == QLatin1Char('0')) ++intZeros;
            continue;
        } else {
            literal = c;
        }
        (seenPlaceholder ? suffix : prefix) += literal;
    }
    // A format with no placeholders still shows the number, with one integer digit.
    if (!seenPlaceholder) intZeros = 1;
    QString text = QString::number(qAbs(value), 'f', maxDec);
    if (maxDec > minDec) {
        int cut = int(text.size());
        while (cut > 0 && text[cut - 1] == QLatin1Char('0') && text.size() - cut < maxDec - minDec) --cut;
        text.truncate(cut);
        if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    QString whole = text.section(QLatin1Char('.'), 0, 0);
    const QString frac = text.contains(QLatin1Char('.')) ? text.section(QLatin1Char('.'), 1) : QString();
    // With no integer '0', a zero whole part disappears: "#.##" shows 0.5 as ".5".
    if (whole == QLatin1String("0") && intZeros == 0) whole.clear();
    while (whole.size() < intZeros) whole.prepend(QLatin1Char('0'));
    if (thousands)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    // The minus sign appears only when some shown digit is nonzero, so -0.001 with "0.00" shows
    // "0.00".
    const bool negative = value < 0 && (whole + frac).contains(QRegularExpression(QStringLiteral("[1-9]")));
    return prefix + (negative ? QStringLiteral("-") : QString()) + whole + (frac.isEmpty() ? QString() : QStringLiteral(".") + frac) + suffix;
}

namespace {

int IndexOfName(const QStringList& names, const QString& name) {
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool IsSumOrCount(const QString& footer) { return footer == QLatin1String("@Count") || footer == QLatin1String("@Sum"); }

// A sum rounded as its column's values are (amounts to the cent, quantities to four
// decimals), as the shortest plain text without an exponent.
QString SumText(double v, int decimals) {
    QString s = Fixed(decimals, v);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    }
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

// Amounts and prices are kept to the cent.
bool IsMoneyField(const TField& f) {
    // The match is case-sensitive on the field name.
    return f.fieldName().contains(QLatin1String("MONEY")) || f.fieldName().contains(QLatin1String("PRICE"));
}

}  // namespace

// The footer strip under the columns; it only paints what refreshFooters computed.
class GridFooter : public QWidget {
public:
    explicit GridFooter(TKVNDBGrid* grid) : QWidget(grid), grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        QHeaderView* header = grid_->horizontalHeader();
        // Each footer is drawn at its section's viewport position, so it follows moved sections
        // and horizontal scrolling; hidden and zero-width columns are skipped.
        for (int c = 0; c < int(grid_->footers_.size()); ++c) {
            if (header->isSectionHidden(c) || header->sectionSize(c) <= 0) continue;
            const QRect cell(header->sectionViewportPosition(c), 0, header->sectionSize(c), height());
            p.setPen(palette().color(QPalette::Mid));
            p.drawLine(cell.topRight(), cell.bottomRight());
            p.setPen(palette().color(QPalette::WindowText));
            const auto& f = grid_->footers_[size_t(c)];
            p.drawText(cell.adjusted(2, 0, -3, 0), int(f.align | Qt::AlignVCenter), f.text);
        }
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
    }

private:
    TKVNDBGrid* grid_;
};

// Cell attributes from the window, and amounts in digit boxes.
class GridCellDelegate : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(TKVNDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(o, index);
        // The displayed text comes from cellText, so a column's GridFormat is applied before the
        // window's OnApplyCellAttr hook sees the option.
        o->text = grid_->cellText(index.row(), index.column());
        if (grid_->OnApplyCellAttr)
            if (TField* f = grid_->model_->fieldAt(index.column())) grid_->OnApplyCellAttr(*grid_, *f, *o);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const TFieldsData* d = grid_->entryFor(index.column());
        TField* f = grid_->model_->fieldAt(index.column());
        // Only columns whose description asks for digit boxes are painted here; all others use the
        // normal painting.
        if (!d || !f || !d->DigitBoxes || d->DigitBoxCount <= 0) return QStyledItemDelegate::paint(p, option, index);
        QStyleOptionViewItem o(option);
        initStyleOption(&o, index);
        o.text.clear();
        // The style draws the background and selection with the text cleared; the digits are then
        // drawn box by box from the right.
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        const QVariant v = grid_->dataSet()->valueAt(index.row(), f->index());
        const QStringList boxes = DigitBoxTexts(v, d->DigitBoxCount);
        const QFontMetrics fm(o.font);
        // Each box is one '0' wide plus 4 px.
        const int boxWidth = fm.horizontalAdvance(QLatin1Char('0')) + 4;
        const bool negative = !v.isNull() && v.toDouble() < 0;
        p->save();
        p->setFont(o.font);
        for (int k = 1; k <= d->DigitBoxCount; ++k) {
            const int right = o.rect.right() - (k - 1) * boxWidth;
            const QRect box(right - boxWidth + 1, o.rect.top(), boxWidth, o.rect.height());
            // The separator on the right of box 3, after the units digit, is red. Those on the
            // right of boxes 1, 6, 9, 12, 15 and 18 are green: the outer edge and the thousands
            // groups. The rest use the disabled text colour.
            const bool green = k == 1 || (k >= 6 && k % 3 == 0 && k <= 18);
            p->setPen(k == 3 ? QColor(Qt::red) : green ? QColor(0, 0x80, 0) : o.palette.color(QPalette::Disabled, QPalette::Text));
            p->drawLine(right, box.top(), right, box.bottom());
            p->setPen(negative ? QColor(Qt::red) : QColor(Qt::black));
            p->drawText(box.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, boxes[k - 1]);
        }
        p->restore();
    }

private:
    TKVNDBGrid* grid_;
};

// LayoutUserId defaults to the application's user id, so saved layouts are stored per user.
TKVNDBGrid::TKVNDBGrid(QWidget* parent) : QTableView(parent), LayoutUserId(AppUserId) {
    setItemDelegate(new GridCellDelegate(this));
    StyleListView(*this);
    ColorOnFocus = ColorFromBgr(AppFocusColor);
    footer_ = new GridFooter(this);
    // The footer stays hidden until updateGeometries finds a footer to show.
    footer_->hide();
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        // A drag is recorded as a layout change first, and then the footer is repainted to follow
        // the new section edges.
        widthsChanged();
        footer_->update();
    });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, footer_, qOverload<>(&QWidget::update));
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
}

TKVNDBGrid::~TKVNDBGrid() = default;

void TKVNDBGrid::setDataSet(TDataSet* ds) {
    // The old model is deleted later, not at once, because it may still be sending the signal that
    // led here.
    if (model_) model_->deleteLater();
    dataSet_ = ds;
    model_ = nullptr;
    // Clearing shapedFor_ means the new data set's columns are always shaped afresh.
    shapedFor_.clear();
    if (!ds) {
        setModel(nullptr);
        return;
    }
    model_ = new DataSetModel(ds, this);
    model_->setAllFields(true);
    setModel(model_);
    connect(model_, &DataSetModel::currentRowChanged, this, &TKVNDBGrid::followCursor);
    connect(model_, &DataSetModel::columnShown, this, &TKVNDBGrid::followShown);
    connect(model_, &DataSetModel::dataSetReloaded, this, [this] {
        // On a reload the columns are reshaped only when the field names differ from the last
        // shaping, so widths and hiding survive a plain requery.
        if (model_->columnCount() > 0 && dataSet_->fieldNames() != shapedFor_) columnsFromFields();
        followShown();
        refreshFooters();
        followCursor(dataSet_->recNo());
    });
    columnsFromFields();
    refreshFooters();
    followCursor(ds->recNo());
}

const std::vector<TFieldsData>* TKVNDBGrid::fieldsData() const {
    // The grid's own FieldsData pointer takes precedence; otherwise the descriptions come from the
    // data set when it is a TKVQuery, and else there are none.
    if (FieldsData) return FieldsData;
    auto* q = dynamic_cast<TKVQuery*>(dataSet_);
    return q ? &q->FieldsData : nullptr;
}

const TFieldsData* TKVNDBGrid::entryFor(int column) const {
    const auto* all = fieldsData();
    TField* f = model_ ? model_->fieldAt(column) : nullptr;
    if (!all || !f) return nullptr;
    for (const TFieldsData& d : *all)
        if (d.FieldName.compare(f->fieldName(), Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

int TKVNDBGrid::columnOf(const QString& fieldName) const { return model_ ? model_->columnOf(fieldName) : -1; }

// A column with a display format shows its numbers through it ("0.00": 5.5 as 5.50).
QString TKVNDBGrid::cellText(int row, int column) const {
    const QString text = model_ ? model_->index(row, column).data().toString() : QString();
    const TFieldsData* d = entryFor(column);
    TField* f = model_ ? model_->fieldAt(column) : nullptr;
    // The model's text is used unless the column has a format, the field is numeric and the row
    // exists; a null value also keeps the model's text.
    if (!d || d->GridFormat.isEmpty() || !f || !f->isNumeric() || row < 0 || row >= dataSet_->recordCount()) return text;
    const QVariant v = dataSet_->valueAt(row, f->index());
    return v.isNull() ? text : FormatNumber(d->GridFormat, v.toDouble());
}

namespace {
// A column never shows less than its whole title: a short value under a four-character
// Chinese title would cut the title off.
void widenToTitle(QTableView& view, int column, const QString& title) {
    // Columns set to width 0 on purpose stay at 0.
    if (view.columnWidth(column) == 0) return;
    const int titleWidth = view.horizontalHeader()->fontMetrics().horizontalAdvance(title) + 10;
    if (view.columnWidth(column) < titleWidth) view.setColumnWidth(column, titleWidth);
}
}  // namespace

void SetListColumnChars(QTableView& view, int column, int chars, const QString& title) {
    view.setColumnWidth(column, CharsWidth(chars));
    // A width of 0 means zero or fewer characters; such a column is left as it is.
    if (view.columnWidth(column) == 0) return;
    // The width rule assumes a font of about six pixels a character; ours is wider. Short
    // columns (codes, dates, amounts, quantities) must show their values whole, so they get
    // the real width of that many digits.
    constexpr int kLongestWhole = 16;
    const int digits = view.fontMetrics().horizontalAdvance(QString(chars, QLatin1Char('0'))) + 8;
    if (chars <= kLongestWhole && view.columnWidth(column) < digits) view.setColumnWidth(column, digits);
    // A longer text column shows whole what its width promises in GBK bytes: half as many
    // Chinese characters. Only longer texts are cut at their end.
    const int chinese = view.fontMetrics().horizontalAdvance(QString(chars / 2, QChar(0x4E2D))) +
                        (chars % 2 ? view.fontMetrics().horizontalAdvance(QLatin1Char('0')) : 0) + 8;
    if (chars > kLongestWhole && view.columnWidth(column) < chinese) view.setColumnWidth(column, chinese);
    widenToTitle(view, column, title);
}

void StyleListView(QTableView& view) {
    // Tab leaves the list for the next field; Home and End go to the first and last row.
    view.setTabKeyNavigation(false);
    UseListKeys(view);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::SingleSelection);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setAttribute(Qt::WA_InputMethodEnabled, false);  // no input method in a grid
    view.verticalHeader()->hide();
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The row height is the font height plus 6 px, and rows cannot be resized.
    view.verticalHeader()->setDefaultSectionSize(view.fontMetrics().height() + 6);
    view.horizontalHeader()->setStretchLastSection(false);
    view.horizontalHeader()->setMinimumSectionSize(0);
    QPalette pal = view.palette();
    pal.setColor(QPalette::Base, ColorFromBgr(AppBrowseColor));
    view.setPalette(pal);
}

void TKVNDBGrid::setColumnChars(int column, int chars) {
    const TField* f = model_ ? model_->fieldAt(column) : nullptr;
    SetListColumnChars(*this, column, chars, f ? f->displayLabel : QString());
}

// The toolkit's columns: one per field, its label, width and visibility.
void TKVNDBGrid::columnsFromFields() {
    // The previous recording state is kept and restored afterwards, so these programmatic widths
    // are not taken as the user's.
    const bool tracking = SetColWidthChange;
    SetColWidthChange = false;
    for (int c = 0; c < model_->columnCount(); ++c) {
        TField* f = model_->fieldAt(c);
        const int chars = f->displayWidth > 0 ? f->displayWidth
                                              : qBound(4, qMax(f->isNumeric() ? 10 : f->size(), int(f->displayLabel.size()) * 2), 40);
        setColumnChars(c, chars);
        setColumnHidden(c, !f->visible);
    }
    // The field names are remembered so that a reload with the same fields keeps this shaping.
    shapedFor_ = dataSet_->fieldNames();
    rememberShown();
    SetColWidthChange = tracking;
}

void TKVNDBGrid::rememberShown() {
    shown_.assign(size_t(model_->columnCount()), 0);
    for (int c = 0; c < model_->columnCount(); ++c) shown_[size_t(c)] = model_->fieldAt(c)->visible;
}

// A field shown or hidden since the columns were shaped: only that column changes, so
// widths and the hiding done by the field descriptions and the saved layout stay.
void TKVNDBGrid::followShown() {
    if (!model_) return;
    // When the column count changed, the visibility is only snapshotted again, and no column is
    // hidden or shown.
    if (shown_.size() != size_t(model_->columnCount())) return rememberShown();
    for (int c = 0; c < model_->columnCount(); ++c) {
        const bool visible = model_->fieldAt(c)->visible;
        if (bool(shown_[size_t(c)]) == visible) continue;
        shown_[size_t(c)] = visible;
        setColumnHidden(c, !visible);
    }
}

void TKVNDBGrid::PrepareColumns() {
    // A call right after a completed preparation only clears the flag, so the call after that
    // prepares again.
    if (prepared_) {
        prepared_ = false;
        return;
    }
    if (!model_ || model_->columnCount() <= 1) return;
    setAttribute(Qt::WA_InputMethodEnabled, false);
    const bool sums = sumsOn_;
    // Footers are not computed while the columns are rebuilt; the previous setting is restored at
    // the end.
    sumsOn_ = false;
    SetColWidthChange = false;
    columnsFromFields();
    footers_.assign(size_t(model_->columnCount()), Footer{});
    const auto* all = fieldsData();
    if (all) {
        for (const TFieldsData& d : *all) {
            const int c = columnOf(d.FieldName);
            if (c < 0) continue;
            if (!d.DisplayLabel.isEmpty()) model_->fieldAt(c)->displayLabel = d.DisplayLabel;
            widenToTitle(*this, c, model_->fieldAt(c)->displayLabel);
            if (d.DisplayWidth == -1) setColumnWidth(c, 0);  // shown with width 0
            // A DisplayWidth of -2 hides the column. -1 keeps it visible with width 0, and any
            // other value hides it when it is not Visible.
            setColumnHidden(c, d.DisplayWidth == -2 || (d.DisplayWidth != -1 && !d.Visible));
            Footer& f = footers_[size_t(c)];
            if (d.Footer == QLatin1String("@Sum")) {
                const TField* summed = d.SumField.isEmpty() ? model_->fieldAt(c) : dataSet_->findField(d.SumField);
                f = {FooterKind::Sum, {}, d.FooterFormat, summed ? summed->index() : -1, Qt::AlignRight};
            } else if (d.Footer == QLatin1String("@Count")) {
                f = {FooterKind::Count, {}, d.FooterFormat, -1, Qt::AlignRight};
            } else if (!d.Footer.isEmpty()) {
                // A plain footer text is right-aligned for kind "N" and left-aligned otherwise.
                f = {FooterKind::Text, d.Footer, {}, -1, d.Kind == QLatin1String("N") ? Qt::AlignRight : Qt::AlignLeft};
            }
        }
        if (!LayoutFormName.isEmpty()) {
            // The saved layout is read from the database only once; after that the widths come
            // from the lists in memory.
            if (names_.isEmpty()) LoadLayout();
            for (const TFieldsData& d : *all) {
                const int c = columnOf(d.FieldName);
                const int i = IndexOfName(names_, d.FieldName);
                if (c < 0 || !d.Visible || i < 0) continue;
                const int saved = widths_[i].toInt();
                // A saved width above 10 px shows the column at that width. A smaller one
                // collapses it to 0 and hides it, unless it carries a sum or count.
                if (saved > 10) {
                    setColumnHidden(c, false);
                    setColumnWidth(c, saved);
                } else {
                    setColumnWidth(c, 0);
                    setColumnHidden(c, !IsSumOrCount(d.Footer));
                }
            }
        }
        // The -1 and -2 rules are applied again last, so the saved layout can never bring those
        // columns back.
        for (const TFieldsData& d : *all) {
            const int c = columnOf(d.FieldName);
            if (c < 0 || (d.DisplayWidth != -1 && d.DisplayWidth != -2)) continue;
            setColumnWidth(c, 0);
            setColumnHidden(c, d.DisplayWidth == -2);
        }
        // The header is told that every label changed, because the labels were set directly on the
        // fields.
        Q_EMIT model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
    }
    rememberShown();
    sumsOn_ = sums;
    prepared_ = true;
    // Recording ends up switched on whatever it was before, so later drags by the user are
    // recorded.
    SetColWidthChange = true;
    refreshFooters();
    updateGeometries();
}

bool TKVNDBGrid::hasFooters() const {
    for (const Footer& f : footers_)
        if (f.kind != FooterKind::None) return true;
    return false;
}

// One pass over the rows per refresh (the data set sums a long list on the engine);
// painting only reads the texts.
void TKVNDBGrid::refreshFooters() {
    if (!sumsOn_ || !dataSet_) return;
    // A column count that no longer matches resets every footer to none.
    if (footers_.size() != size_t(model_ ? model_->columnCount() : 0)) footers_.assign(size_t(model_ ? model_->columnCount() : 0), Footer{});
    const int rows = dataSet_->active() ? dataSet_->recordCount() : 0;
    std::vector<int> summed;
    for (const Footer& f : footers_)
        if (f.kind == FooterKind::Sum) summed.push_back(f.sumColumn);
    const std::vector<double> sums =
        summed.empty() ? std::vector<double>() : rows > 0 ? dataSet_->fieldSums(summed) : std::vector<double>(summed.size(), 0);
    size_t next = 0;
    for (Footer& f : footers_) {
        if (f.kind == FooterKind::Count) {
            f.text = f.format.isEmpty() ? QString::number(rows) : FormatNumber(f.format, rows);
        } else if (f.kind == FooterKind::Sum) {
            // next walks the sums in the same order they were requested.
            const double sum = sums[next++];
            const TField* field = f.sumColumn >= 0 && f.sumColumn < dataSet_->fieldCount() ? dataSet_->field(f.sumColumn) : nullptr;
            // A footer format takes precedence; otherwise the total is rounded to 2 decimals for
            // money and price fields, and to 4 for others.
            f.text = !f.format.isEmpty() ? FormatNumber(f.format, sum) : SumText(sum, field && IsMoneyField(*field) ? 2 : 4);
        }
    }
    const bool show = hasFooters();
    // The geometry is redone only when the footer must appear or disappear, since that changes the
    // viewport margins.
    if (footer_->isVisible() != show || (show && footer_->isHidden())) updateGeometries();
    widenToFooters();
    footer_->update();
}

// A total is never cut: its column widens to hold it (the user's saved width stays as it was).
void TKVNDBGrid::widenToFooters() {
    const bool tracking = SetColWidthChange;
    SetColWidthChange = false;
    const QFontMetrics fm(footer_->font());
    for (int c = 0; c < int(footers_.size()); ++c) {
        const Footer& f = footers_[size_t(c)];
        // Only sums and counts widen their column; text footers, hidden columns and zero-width
        // columns are left alone.
        if ((f.kind != FooterKind::Sum && f.kind != FooterKind::Count) || f.text.isEmpty() || isColumnHidden(c) || columnWidth(c) == 0)
            continue;
        const int need = fm.horizontalAdvance(f.text) + kFooterPadding;
        if (columnWidth(c) < need) setColumnWidth(c, need);
    }
    SetColWidthChange = tracking;
}

QString TKVNDBGrid::footerText(int column) const {
    return column >= 0 && column < int(footers_.size()) ? footers_[size_t(column)].text : QString();
}

Qt::Alignment TKVNDBGrid::footerAlignment(int column) const {
    return column >= 0 && column < int(footers_.size()) ? footers_[size_t(column)].align : Qt::AlignLeft;
}

// The footer takes a strip at the bottom of the frame's contents, under the columns.
void TKVNDBGrid::updateGeometries() {
    // The strip is one text line plus 6 px high, or 0 when no column has a footer.
    const int h = hasFooters() ? fontMetrics().height() + 6 : 0;
    QTableView::updateGeometries();
    // The table keeps its headers in the viewport's left and top margins; the footer takes
    // the bottom one, so it sits between the rows and the horizontal scroll bar.
    const QMargins m = viewportMargins();
    // The margins are set only when they differ, because setViewportMargins lays the view out
    // again.
    if (m.bottom() != h) setViewportMargins(m.left(), m.top(), m.right(), h);
    footer_->setVisible(h > 0);
    // The strip starts just below the viewport and is exactly as wide as it.
    if (h > 0) footer_->setGeometry(viewport()->x(), viewport()->geometry().bottom() + 1, viewport()->width(), h);
}

// ---- cursor ----

void TKVNDBGrid::followCursor(int row) {
    if (!model_ || row < 0 || row >= model_->rowCount()) return;
    const QModelIndex now = currentIndex();
    // When the view is already on that row, nothing happens, so the column the user picked stays.
    if (now.isValid() && now.row() == row) return;
    int column = now.isValid() ? now.column() : 0;
    while (column < model_->columnCount() - 1 && isColumnHidden(column)) ++column;
    // following_ stops currentChanged from setting the data set's record back while the view
    // follows it.
    following_ = true;
    setCurrentIndex(model_->index(row, column));
    following_ = false;
}

void TKVNDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // While the data set is inactive or editing, the view's row moves without moving the record.
    if (following_ || !current.isValid() || !dataSet_ || !dataSet_->active() || dataSet_->editing()) return;
    if (current.row() != dataSet_->recNo()) dataSet_->setRecNo(current.row());
}

// ---- focus colour ----

void TKVNDBGrid::focusInEvent(QFocusEvent* e) {
    if (FocusColorChange) {
        QPalette pal = palette();
        // Each focus-in remembers the current background, and focus-out restores it only when one
        // was remembered.
        remembered_ = pal.color(QPalette::Base);
        pal.setColor(QPalette::Base, ColorOnFocus);
        setPalette(pal);
    }
    // The input method is turned off again on every focus-in.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    QTableView::focusInEvent(e);
}

void TKVNDBGrid::focusOutEvent(QFocusEvent* e) {
    if (FocusColorChange && remembered_.isValid()) {
        QPalette pal = palette();
        pal.setColor(QPalette::Base, remembered_);
        setPalette(pal);
    }
    QTableView::focusOutEvent(e);
}


// ---- saved layout ----

QString TKVNDBGrid::gridName() const { return objectName(); }

QString TKVNDBGrid::layoutWhere() const {
    // A layout row belongs to one user, form and grid; the grid is identified by its object name.
    return QStringLiteral(" WHERE  USE_ID = ") + Quoted(LayoutUserId) + QStringLiteral(" AND FORM_NAME = ") +
           Quoted(LayoutFormName) + QStringLiteral(" AND DBGRID_NAME = ") + Quoted(gridName());
}

void TKVNDBGrid::LoadLayout() {
    // The lists are loaded only once while they hold names; SaveLayout empties them.
    if (LayoutFormName.isEmpty() || !names_.isEmpty()) return;
    names_.clear();
    widths_.clear();
    savedNames_.clear();
    savedWidths_.clear();
    // The lists count as loaded even when the query fails, so widths dragged afterwards are still
    // recorded.
    listsExist_ = true;
    try {
        auto q = OpenSqlQuery(LayoutDatabase, QStringLiteral("SELECT FIELD_WIDTH,FIELD_NAME FROM ") + LayoutTable +
                                                  QStringLiteral(" WHERE USE_ID = ") + Quoted(LayoutUserId) +
                                                  QStringLiteral(" AND FORM_NAME = ") + Quoted(LayoutFormName) +
                                                  QStringLiteral(" AND DBGRID_NAME = ") + Quoted(gridName()) +
                                                  QStringLiteral(" ORDER BY FIELD_NAME"));
        // Each saved row fills both the working lists and the saved copies; SaveLayout compares
        // the two to skip unchanged widths.
        for (q->first(); !q->eof(); q->next()) {
            const QString name = q->field(1)->asString();
            if (name.isEmpty()) continue;
            names_ << name;
            savedNames_ << name;
            widths_ << q->field(0)->asString();
            savedWidths_ << q->field(0)->asString();
        }
    } catch (const std::exception&) {
        // No layout table or no database: the window shows its own widths.
    }
}

bool TKVNDBGrid::hasSavedLayout() {
    LoadLayout();
    return !LayoutFormName.isEmpty() && !names_.isEmpty();
}

QHash<QString, int> TKVNDBGrid::savedLayout() {
    LoadLayout();
    QHash<QString, int> saved;
    // The keys are upper-cased; a width that is not a number becomes 0.
    for (int i = 0; i < names_.size(); ++i) saved.insert(names_[i].toUpper(), widths_[i].toInt());
    return saved;
}

// Every column is compared with the list, so a single drag records all columns.
void TKVNDBGrid::widthsChanged() {
    // Nothing is recorded during programmatic resizes, without an active data set, or after
    // SaveLayout has emptied the lists.
    if (!SetColWidthChange || !dataSet_ || !dataSet_->active() || !listsExist_ || !model_) return;
    for (int c = 0; c < model_->columnCount(); ++c) {
        if (isColumnHidden(c)) continue;
        const QString name = model_->fieldAt(c)->fieldName();
        const int w = columnWidth(c);
        const int i = IndexOfName(names_, name);
        if (i < 0) {
            names_ << name;
            widths_ << QString::number(w);
            // A "1" entry never equals a field name, so SaveLayout always writes newly added
            // columns.
            savedNames_ << QStringLiteral("1");
            savedWidths_ << QStringLiteral("1");
            continue;
        }
        const int d = WidthChars(widths_[i].toInt()) - WidthChars(w);
        // A change of at most one character on a column wider than 10 characters keeps the old
        // width. For example, 100 px (16 characters) dragged to 104 px (17 characters) stays 100,
        // while 110 px (18 characters) is stored.
        if (!(d >= -1 && d <= 1 && WidthChars(w) > 10)) widths_[i] = QString::number(w);
    }
}

void TKVNDBGrid::SaveLayout() {
    // Nothing is written after ResetLayout or when the lists were never loaded; a single entry is
    // also not saved.
    if (LayoutFormName.isEmpty() || layoutReset_ || !listsExist_ || names_.size() <= 1) return;
    const QString where = layoutWhere();
    for (int i = 0; i < names_.size(); ++i) {
        const QString& name = names_[i];
        if (name.isEmpty()) continue;
        const int now = WidthChars(widths_[i].toInt());
        // An entry is skipped when it sits at the same index as its saved copy and its width
        // differs by at most one character and is over 10 characters.
        if (savedNames_.size() > 1 && i < savedNames_.size() && savedNames_[i] == name &&
            qAbs(WidthChars(savedWidths_[i].toInt()) - now) <= 1 && now > 10)
            continue;
        try {
            auto q = OpenSqlQuery(LayoutDatabase, QStringLiteral("SELECT FIELD_WIDTH FROM ") + LayoutTable + where +
                                                      QStringLiteral(" AND FIELD_NAME = ") + Quoted(name));
            // A missing row is inserted; an existing one is updated only when its stored text
            // differs.
            if (q->isEmpty()) {
                ExecSql(LayoutDatabase, QStringLiteral("INSERT INTO ") + LayoutTable +
                                            QStringLiteral("(USE_ID,FORM_NAME,DBGRID_NAME,FIELD_NAME,FIELD_WIDTH) VALUES(") +
                                            Quoted(LayoutUserId) + QLatin1Char(',') + Quoted(LayoutFormName) +
                                            QLatin1Char(',') + Quoted(gridName()) + QLatin1Char(',') + Quoted(name) +
                                            QLatin1Char(',') + QString::number(widths_[i].toInt()) + QLatin1Char(')'));
            } else if (q->field(0)->asString() != widths_[i]) {
                ExecSql(LayoutDatabase, QStringLiteral("UPDATE ") + LayoutTable + QStringLiteral(" SET FIELD_WIDTH = ") +
                                            QString::number(widths_[i].toInt()) + where +
                                            QStringLiteral(" AND FIELD_NAME = ") + Quoted(name));
            }
        } catch (const std::exception&) {
            // Layout saving is silent.
        }
    }
    names_.clear();
    widths_.clear();
    savedNames_.clear();
    savedWidths_.clear();
    // After saving, the lists are emptied and recording stops until LoadLayout runs again.
    listsExist_ = false;
}

void TKVNDBGrid::ResetLayout() {
    if (LayoutFormName.isEmpty()) return;
    // The user must confirm before every saved width for this grid is deleted.
    if (!AskYesNo(QStringLiteral("是否恢复默认显示设置"))) return;
    if (ExecSql(LayoutDatabase, QStringLiteral("DELETE FROM ") + LayoutTable + layoutWhere())) {
        ShowWarning(QStringLiteral("请关闭窗口后再重新打开"));
        // The flag stops SaveLayout from writing the widths back when the window closes.
        layoutReset_ = true;
    } else {
        ShowWarning(QStringLiteral("恢复默认显示设置过程发生错误"));
    }
}

bool TKVNDBGrid::DeleteFieldLayout(const QString& fieldName) {
    if (!ExecSql(LayoutDatabase, QStringLiteral("DELETE FROM ") + LayoutTable + layoutWhere() +
                                     QStringLiteral(" AND FIELD_NAME = ") + Quoted(fieldName))) {
        ShowWarning(QStringLiteral("隐藏字段删除过程发生错误"));
        return false;
    }
    // Forget the entry too, or closing the window would write the row back.
    for (int i = int(names_.size()) - 1; i >= 0; --i) {
        if (names_[i].compare(fieldName, Qt::CaseInsensitive) != 0) continue;
        names_.removeAt(i);
        widths_.removeAt(i);
        if (i < savedNames_.size()) {
            savedNames_.removeAt(i);
            savedWidths_.removeAt(i);
        }
    }
    return true;
}

}  // namespace kv
