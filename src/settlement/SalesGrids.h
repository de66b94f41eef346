#pragma once
// What the sales windows' grids share: columns in the order of their field
// descriptions, the ticket rows' colours, and the print fields of a ticket list.

#include "printing/PrintTemplate.h"

#include <initializer_list>
#include <utility>
#include <vector>

class QWidget;

namespace kv {

class TKVComboEdit;
class TKVNDBGrid;
class TKVQuery;
struct TFieldsData;

// Keeps the grid's columns in the order of its query's field descriptions, also after
// every reopen (the grid shows them in the table's order otherwise).
void KeepColumnsInFieldsOrder(TKVNDBGrid* grid);
// Working tickets painted by status: held light green, credit pink, paid returns light red.
void ColourTicketRows(TKVNDBGrid* grid, TKVQuery& tickets);
// Print fields from field descriptions: letter "M" or "D"; columns and values both.
TPrintFieldsArray PrintFieldsOf(const std::vector<TFieldsData>& fields, const QString& letter);

// The fields a window's find dialog offers: field name and find kind ("T", "D", "B" ...).
void SetFindKinds(std::vector<TFieldsData>& fields, std::initializer_list<std::pair<const char*, const char*>> kinds);

// A date field "YYYY-MM-DD" with its calendar button.
TKVComboEdit* NewDateField(QWidget* parent, const QString& text);

}  // namespace kv
