#pragma once
// What the look-up pickers need without a window: their descriptions, the statement
// each one runs, what a pick hands back, and the column-width fitting of the data
// selection window.

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// " LIKE '%text%' ESCAPE '\'": the text is found as typed. A typed % or _ matches
// itself, not any text, and a quote stays inside the literal.
QString LikeContains(const QString& text);

// Display widths in characters fitted to a total of `total` (the data selection
// window fits to 102): a short total grows every column alike, a long one shrinks
// the wide columns most. No column is left narrower than one character.
std::vector<int> FitColumnWidths(const std::vector<int>& widths, int total = 102);

enum class PickerKind {
    UserName,
    GoodsByName,
    ProviderStatus,
    EmployeePost,
    CardType,
    GiftName,
    ProviderKind,
    InvoiceType,
    Provider,
    MoneyName,
    PayMode,
    BillType,
};

// What a pick writes into the second result.
enum class PickMarker {
    G,          // the letter "G"
    SameValue,  // the chosen name again
    Id,         // the chosen row's code column
};

struct PickerInfo {
    PickerKind kind;
    QString table;
    QString idColumn;      // empty for one-column pickers
    QString nameColumn;    // searched, and the first result
    QStringList titles;    // one per column shown, in column order
    PickMarker marker;
    QString notFound;
    bool allRows = false;  // lists every row, whatever the search text
};

const PickerInfo& PickerInfoFor(PickerKind kind);
const std::vector<PickerInfo>& AllPickerInfos();

// SELECT <columns> FROM <table> [WHERE <name> LIKE '%text%' ...] ORDER BY <name>.
QString PickerSql(const PickerInfo& info, const QString& text);

// The chosen row (values in the statement's column order) into the two results.
void ApplyPick(const PickerInfo& info, const QStringList& row, QString& text, QString& marker);

}  // namespace kv
