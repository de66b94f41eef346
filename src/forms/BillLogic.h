#pragma once
// The rules of the document windows that need no window: when a line holds anything
// worth saving, and returning to a remembered row.

#include <QStringList>
#include <optional>

namespace kv {

class TDataSet;
class TKVQuery;

// A line holds entries when a field other than its first, the creation stamps
// (CREATE_NAME, CREATE_DATE) and the given automatic fields has a value. Blank text
// counts as no value.
bool LineHasEntries(const TDataSet& line, const QStringList& automaticFields);

// The fields a line gets without the user: its automatic values on insert and the
// fields that link it to its document (the parameters of its statement).
QStringList AutomaticLineFields(const TKVQuery& line);

// A remembered row of a data set: its row number. Going back to it does nothing when
// the row is gone or the set is empty.
class RowBookmark {
public:
    bool pending() const { return row_.has_value(); }
    void remember(const TDataSet& ds);
    void forget() { row_.reset(); }
    // Moves back to the row and forgets it; false when nothing was pending or the row is gone.
    bool goBack(TDataSet& ds);

private:
    std::optional<int> row_;
};

}  // namespace kv
