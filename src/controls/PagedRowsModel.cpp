/*
 * Serves a table view from a PagedRows source. reload asks for the count under the current
 * narrowing text and drops every cached page. data reads rows through page, which fetches a
 * hundred-row block on first use and keeps at most forty blocks, evicting the one used longest
 * ago. Setting a new source clears the narrowing text.
 */
#include "controls/PagedRowsModel.h"

namespace kv {
namespace {
constexpr int kPagesKept = 40;  // a few thousand rows stay in memory, whatever the list's length
}  // namespace

PagedRowsModel::PagedRowsModel(QStringList titles, QList<int> rightAligned, QObject* parent)
    : QAbstractTableModel(parent), titles_(std::move(titles)), rightAligned_(std::move(rightAligned)) {}

void PagedRowsModel::setSource(PagedRows source) {
    source_ = std::move(source);
    narrow_.clear();
    reload();
}

void PagedRowsModel::setNarrow(const QString& text) {
    if (text == narrow_) return;
    narrow_ = text;
    reload();
}

void PagedRowsModel::reload() {
    beginResetModel();
    pages_.clear();
    recent_.clear();
    rowsRead_ = 0;
    // A missing count function or a negative count gives an empty list.
    count_ = source_.count ? qMax(0, source_.count(narrow_)) : 0;
    endResetModel();
}

const QList<QStringList>& PagedRowsModel::page(int p) const {
    auto it = pages_.find(p);
    if (it == pages_.end()) {
        QList<QStringList> rows = source_.rows ? source_.rows(narrow_, p * kPageRows, kPageRows) : QList<QStringList>();
        rowsRead_ += int(rows.size());
        // The page evicted is the first in recent_, the least recently used; the new page is not
        // in recent_ yet, so it is never the one removed.
        if (pages_.size() >= kPagesKept && !recent_.isEmpty()) pages_.remove(recent_.takeFirst());
        it = pages_.insert(p, std::move(rows));
    }
    recent_.removeOne(p);
    recent_.append(p);
    return *it;
}

QStringList PagedRowsModel::row(int r) const {
    if (r < 0 || r >= count_) return {};
    // Row 250 is entry 50 of page 2; a page shorter than expected gives an empty row.
    return page(r / kPageRows).value(r % kPageRows);
}

int PagedRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }
int PagedRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(titles_.size()); }

QVariant PagedRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return row(index.row()).value(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(rightAligned_.contains(index.column()) ? Qt::AlignRight | Qt::AlignVCenter
                                                                          : Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

QVariant PagedRowsModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) return titles_.value(section);
    return QAbstractTableModel::headerData(section, o, role);
}

}  // namespace kv
