/*
 * Stores print templates as JSON and turns them into report pages. A template is rows of cell
 * texts over millimetre column widths. LayoutTemplate uses Filler to replace each cell's {value},
 * [column] and <store name> placeholders from the given data sets. It finds the band of rows
 * holding column placeholders and repeats that band once per record of the data set the first
 * column comes from. The rows above form a head repeated at the top of every page, and the rows
 * below a foot after the last band. RowKeeper restores the walked set's position. A process-wide
 * table also maps binding names to data sets.
 */
#include "printing/PrintTemplate.h"

#include "data/DataSet.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace kv {

namespace {

// fromJson rejects any body whose "format" value differs from this tag.
const QString kFormat = QStringLiteral("kvshop-print-template");

QHash<QString, TDataSet*>& Bindings() {
    static QHash<QString, TDataSet*> bindings;
    return bindings;
}

// Keeps the text after the first comma, trimmed: "D, Orders" gives "Orders", and a name without a
// comma is used whole. BindingLetter returns the part before the comma.
QString BindingName(const QString& binding) {
    const qsizetype comma = binding.indexOf(u',');
    return (comma < 0 ? binding : binding.mid(comma + 1)).trimmed();
}

// Puts a data set back on its row, whatever happens while it is walked.
class RowKeeper {
public:
    // Records the current record only for an active set (otherwise -1) and disables controls for
    // the whole walk.
    explicit RowKeeper(TDataSet* d) : d_(d), at_(d && d->active() ? d->recNo() : -1) {
        if (d_) d_->disableControls();
    }
    ~RowKeeper() {
        if (!d_) return;
        // The row is restored only if the set is still active and still has that many records; row
        // 5 of a set now holding 3 records is left where the walk ended.
        if (at_ >= 0 && d_->active() && at_ < d_->recordCount()) d_->setRecNo(at_);
        d_->enableControls();
    }

private:
    TDataSet* d_;
    int at_;
};

class Filler {
public:
    Filler(const TPrintTemplate& t, const TTemplateData& d) : t_(t), d_(d) {}

    // Placeholders replaced by values; unknown ones stay as typed, so a mistake shows.
    QString text(const QString& cell) const {
        // One alternative per kind, so which capture group matched tells the kind. Brackets do not
        // nest: in "{a{b}" only "{b}" matches, and the "{a" before it is copied as plain text.
        static const QRegularExpression holder(QStringLiteral("\\{([^{}]*)\\}|\\[([^\\[\\]]*)\\]|<([^<>]*)>"));
        QString out;
        qsizetype last = 0;
        for (auto it = holder.globalMatch(cell); it.hasNext();) {
            const auto m = it.next();
            out += QStringView(cell).mid(last, m.capturedStart() - last);
            last = m.capturedEnd();
            std::optional<QString> v;
            const QChar open = m.captured(0).front();
            if (open == u'{') v = value(m.captured(1), false);
            else if (open == u'[') v = value(m.captured(2), true);
            else if (m.captured(3) == QString::fromUtf8(kStoreNameVariable)) v = d_.storeName;
            // Unknown captions and any angle-bracket text other than the store-name variable are
            // copied back unchanged.
            out += v ? *v : m.captured(0);
        }
        out += QStringView(cell).mid(last);
        return out;
    }

    // The data set a row repeats over, or null for a row of single values.
    TDataSet* repeatsOver(const TTemplateRow& row) const {
        static const QRegularExpression column(QStringLiteral("\\[([^\\[\\]]*)\\]"));
        for (const QString& c : row.cells)
            for (auto it = column.globalMatch(c); it.hasNext();) {
                const QString caption = it.next().captured(1);
                for (const TPrintFields& f : d_.fields)
                    if (f.AsColumn && f.Caption == caption) return set(f.DataSetName);
            }
        return nullptr;
    }

private:
    // A letter "D" (any case) picks the detail set when there is one. Otherwise an "MD" template,
    // or data without a detail set, uses the master, and any other type uses the detail.
    TDataSet* set(const QString& letter) const {
        if (letter.compare(QStringLiteral("D"), Qt::CaseInsensitive) == 0 && d_.detail) return d_.detail;
        return t_.type == QStringLiteral("MD") || !d_.detail ? d_.master : d_.detail;
    }
    // Reads the data set's current record, which is why bands are filled while the set is walked.
    // Only a caption with no matching field of the right role gives nullopt, which leaves the
    // placeholder visible. A missing, inactive or empty set, or an unknown field name, gives an
    // empty string.
    std::optional<QString> value(const QString& caption, bool column) const {
        for (const TPrintFields& f : d_.fields) {
            if (f.Caption != caption || (column ? !f.AsColumn : !f.AsValue)) continue;
            TDataSet* s = set(f.DataSetName);
            if (!s || !s->active() || s->isEmpty()) return QString();
            TField* field = s->findField(f.FieldName);
            return field ? field->asString().trimmed() : QString();
        }
        return std::nullopt;
    }
    const TPrintTemplate& t_;
    const TTemplateData& d_;
};

}  // namespace

// An out-of-range row or column gives an empty string.
QString TPrintTemplate::cell(int row, int column) const {
    if (row < 0 || row >= int(rows.size())) return {};
    return rows[size_t(row)].cells.value(column);
}

// Grows the template to reach the cell: new rows are empty, new columns are 30 mm, and only the
// target row's cell list is padded. Negative indexes are ignored.
void TPrintTemplate::setCell(int row, int column, const QString& text) {
    if (row < 0 || column < 0) return;
    while (int(rows.size()) <= row) rows.push_back({});
    while (columnCount() <= column) columnsMm.push_back(30);
    QStringList& cells = rows[size_t(row)].cells;
    while (cells.size() <= column) cells << QString();
    cells[column] = text;
}

QByteArray TPrintTemplate::toJson() const {
    QJsonObject paperJson{{QStringLiteral("size"), paper.size == PaperSize::A4   ? QStringLiteral("A4")
                                                   : paper.size == PaperSize::A5 ? QStringLiteral("A5")
                                                                                 : QStringLiteral("Custom")},
                          {QStringLiteral("landscape"), paper.landscape},
                          {QStringLiteral("margin"), paper.marginMm}};
    // Width and height are written only for custom paper; standard sizes take their sizes from the
    // size name.
    if (paper.size == PaperSize::Custom) {
        paperJson.insert(QStringLiteral("width"), paper.widthMm);
        paperJson.insert(QStringLiteral("height"), paper.heightMm);
    }
    QJsonArray columns;
    for (double w : columnsMm) columns.append(w);
    QJsonArray rowsJson;
    for (const TTemplateRow& r : rows)
        rowsJson.append(QJsonObject{{QStringLiteral("height"), r.heightMm},
                                    {QStringLiteral("border"), r.border},
                                    {QStringLiteral("cells"), QJsonArray::fromStringList(r.cells)}});
    return QJsonDocument(QJsonObject{{QStringLiteral("format"), kFormat},
                                     {QStringLiteral("version"), 1},
                                     {QStringLiteral("type"), type},
                                     {QStringLiteral("paper"), paperJson},
                                     {QStringLiteral("font"), fontPt},
                                     {QStringLiteral("columns"), columns},
                                     {QStringLiteral("rows"), rowsJson}})
        .toJson(QJsonDocument::Indented);
}

std::optional<TPrintTemplate> TPrintTemplate::fromJson(const QByteArray& body, QString* error) {
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parse);
    const QJsonObject o = doc.object();
    // A body that parses but is not an object yields an empty object, so it fails the format check
    // too. The error is written only when a pointer is given.
    if (doc.isNull() || o.value(QStringLiteral("format")).toString() != kFormat) {
        if (error) *error = doc.isNull() ? parse.errorString() : QStringLiteral("not a template body");
        return std::nullopt;
    }
    TPrintTemplate t;
    // Missing values take defaults: type "M", size A4 (also for any unknown size name), margin 10
    // mm and font 10 points.
    t.type = o.value(QStringLiteral("type")).toString(QStringLiteral("M"));
    const QJsonObject p = o.value(QStringLiteral("paper")).toObject();
    const QString size = p.value(QStringLiteral("size")).toString(QStringLiteral("A4"));
    t.paper.size = size == QStringLiteral("A5") ? PaperSize::A5 : size == QStringLiteral("Custom") ? PaperSize::Custom : PaperSize::A4;
    t.paper.landscape = p.value(QStringLiteral("landscape")).toBool();
    t.paper.widthMm = p.value(QStringLiteral("width")).toDouble();
    t.paper.heightMm = p.value(QStringLiteral("height")).toDouble();
    t.paper.marginMm = p.value(QStringLiteral("margin")).toDouble(10);
    // Custom paper without a positive size falls back to a default TReportPaper.
    if (t.paper.size == PaperSize::Custom && (t.paper.widthMm <= 0 || t.paper.heightMm <= 0)) t.paper = TReportPaper{};
    t.fontPt = o.value(QStringLiteral("font")).toDouble(10);
    if (t.fontPt <= 0) t.fontPt = 10;
    t.columnsMm.clear();
    // Column widths default to 30 mm and row heights (below) to 6 mm. Both are raised to at least
    // 1 mm, so no column or row has zero size.
    for (const QJsonValue& w : o.value(QStringLiteral("columns")).toArray()) t.columnsMm.push_back(std::max(1.0, w.toDouble(30)));
    for (const QJsonValue& rv : o.value(QStringLiteral("rows")).toArray()) {
        const QJsonObject r = rv.toObject();
        TTemplateRow row;
        row.heightMm = std::max(1.0, r.value(QStringLiteral("height")).toDouble(6));
        row.border = r.value(QStringLiteral("border")).toBool();
        for (const QJsonValue& c : r.value(QStringLiteral("cells")).toArray()) row.cells << c.toString();
        t.rows.push_back(row);
    }
    return t;
}

TReportLayout LayoutTemplate(const TPrintTemplate& t, const TTemplateData& data) {
    Filler fill(t, data);
    // The repeating band: from the first to the last row that holds a column.
    int first = -1, last = -1;
    TDataSet* over = nullptr;
    for (int i = 0; i < int(t.rows.size()); ++i)
        if (TDataSet* s = fill.repeatsOver(t.rows[size_t(i)])) {
            if (first < 0) {
                first = i;
                over = s;
            }
            last = i;
        }
    auto heightOf = [&](int from, int to) {
        double h = 0;
        for (int i = from; i < to; ++i) h += t.rows[size_t(i)].heightMm;
        return h;
    };
    const int rowCount = int(t.rows.size());
    // Without any column row, every row is head, the band is empty and there is no foot.
    const int headEnd = first < 0 ? rowCount : first;
    const int footStart = first < 0 ? rowCount : last + 1;
    const double headH = heightOf(0, headEnd), bandH = first < 0 ? 0 : heightOf(first, footStart),
                 footH = heightOf(footStart, rowCount);

    // The texts, filled while each data set stands on the right row.
    auto texts = [&](int from, int to) {
        std::vector<QStringList> out;
        for (int i = from; i < to; ++i) {
            QStringList cells;
            for (const QString& c : t.rows[size_t(i)].cells) cells << fill.text(c);
            out.push_back(cells);
        }
        return out;
    };
    // Head and foot are filled once, before the walk, from whatever records are current at the
    // call.
    const std::vector<QStringList> head = texts(0, headEnd), foot = texts(footStart, rowCount);
    std::vector<std::vector<QStringList>> bands;
    // An inactive set yields no bands, so only head and foot are laid out.
    if (over && over->active()) {
        RowKeeper keep(over);
        for (over->first(); !over->eof(); over->next()) bands.push_back(texts(first, footStart));
    }

    TReportLayout layout;
    layout.paper = t.paper;
    if (data.rollPaper) {
        // One page as long as what it prints.
        const double width = t.paper.sizeMm().width();
        // For example, a 10 mm margin, 20 mm head, 6 mm band over 5 records and 12 mm foot give 20
        // + 20 + 30 + 12 = 82 mm. The height is at least 1 mm more than both margins.
        const double height = 2 * t.paper.marginMm + headH + bandH * double(bands.size()) + footH;
        layout.paper = TReportPaper::Custom(width, std::max(height, 2 * t.paper.marginMm + 1));
        layout.paper.marginMm = t.paper.marginMm;
    }
    layout.pageMm = layout.paper.sizeMm();
    // Roll paper gets a bottom that no content reaches, so it never breaks a page.
    const double bottom = data.rollPaper ? 1e9 : layout.pageMm.height() - t.paper.marginMm;
    double y = 0;
    auto put = [&](int templateRow, const QStringList& cells) {
        const TTemplateRow& row = t.rows[size_t(templateRow)];
        double x = t.paper.marginMm;
        auto& items = layout.pages.back().items;
        for (int c = 0; c < t.columnCount(); ++c) {
            const QRectF rect(x, y, t.columnsMm[size_t(c)], row.heightMm);
            if (row.border) items.push_back({TReportItem::Box, rect, {}, {}, t.fontPt, false});
            const QString text = cells.value(c);
            if (!text.isEmpty()) {
                // As in a spreadsheet, a text runs on over the empty cells to its right
                // (not over a bordered row's lines).
                QRectF room = rect;
                // A text in column 0 with columns 1 and 2 empty spans all three widths. The text
                // rectangle is then inset 0.8 mm on each side.
                for (int next = c + 1; !row.border && next < t.columnCount() && cells.value(next).isEmpty(); ++next)
                    room.setWidth(room.width() + t.columnsMm[size_t(next)]);
                items.push_back({TReportItem::Text, room.adjusted(0.8, 0, -0.8, 0), text, Qt::AlignLeft | Qt::AlignVCenter,
                                 t.fontPt, false});
            }
            x += t.columnsMm[size_t(c)];
        }
        y += row.heightMm;
    };
    // Each page starts at the top margin and repeats the head rows.
    auto newPage = [&] {
        layout.pages.emplace_back();
        y = t.paper.marginMm;
        for (int i = 0; i < headEnd; ++i) put(i, head[size_t(i)]);
    };
    newPage();
    for (const auto& band : bands) {
        // A band that does not fit starts a new page, but only once the page already holds a
        // detail row. A band taller than the page is still placed instead of opening empty page
        // after empty page. The 0.01 mm allows for rounding.
        if (y + bandH > bottom + 0.01 && layout.pages.back().detailRows > 0) newPage();
        for (int i = first; i < footStart; ++i) put(i, band[size_t(i - first)]);
        ++layout.pages.back().detailRows;
    }
    // Pads the last page with empty bands while one more band and the foot still fit. Bordered
    // band rows draw empty boxes, so the table reaches down the page.
    if (data.fillPage && !data.rollPaper && bandH > 0) {
        const std::vector<QStringList> empty(size_t(footStart - first));
        while (y + bandH + footH <= bottom + 0.01) {
            for (int i = first; i < footStart; ++i) put(i, empty[size_t(i - first)]);
            ++layout.pages.back().fillerRows;
        }
    }
    // A foot that does not fit moves to a new page, which repeats the head above it.
    if (footH > 0 && y + footH > bottom + 0.01) newPage();
    for (int i = footStart; i < rowCount; ++i) put(i, foot[size_t(i - footStart)]);
    return layout;
}

// QHash::insert replaces an earlier set under the same name. A name not in the table makes
// FindDataBinding return null.
void RegisterDataBinding(const QString& name, TDataSet* data) { Bindings().insert(BindingName(name), data); }
void UnregisterDataBinding(const QString& name) { Bindings().remove(BindingName(name)); }
TDataSet* FindDataBinding(const QString& binding) { return Bindings().value(BindingName(binding)); }
QString BindingLetter(const QString& binding) {
    const qsizetype comma = binding.indexOf(u',');
    return comma < 0 ? QString() : binding.left(comma).trimmed();
}

// Registers for the lifetime of the object. Unregistering removes the name whatever set it
// currently points to, including one registered later under the same name.
ScopedDataBinding::ScopedDataBinding(QString name, TDataSet* data) : name_(std::move(name)) {
    RegisterDataBinding(name_, data);
}
ScopedDataBinding::~ScopedDataBinding() { UnregisterDataBinding(name_); }

}  // namespace kv
