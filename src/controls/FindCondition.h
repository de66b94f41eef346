#pragma once
// The find dialogs' condition texts, without widgets: which fields are offered, the
// relations, the checks "增加" makes and the SQL text built for one field, relation
// and value, plus the list of conditions joined with and / or.

#include "data/KVQuery.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

struct TFindRelation {
    QString caption;  // "相似", "等于", ...
    QString op;       // "Like", "=", ...
};
// "相似" first.
const std::vector<TFindRelation>& FindRelations();
// The operator of a relation caption; empty for an unknown caption.
QString FindRelationOperator(const QString& caption);

// How the value is entered for a find type.
enum class TFindEntry { Text, List, SelectList, YearMonth, Date, Button, ReadOnlyButton };
TFindEntry FindEntryFor(const QString& findKind);
// The value must come from the window's pop-up (the condition depends on what it returned).
bool FindNeedsPick(const QString& findKind);
bool FindHasPopup(const QString& findKind);

// Offered when it has a caption and a find type.
bool FindOffered(const TFieldsData& f);
// The caption shown in the field box ("Y" fields under their extra caption).
QString FindFieldCaption(const TFieldsData& f);
// prefix + "." + name, or the name.
QString FindColumn(const TFieldsData& f);
// The fixed values of a "B" / "BLS" field.
QStringList FindListValues(const TFieldsData& f);

// What the user entered for one condition.
struct TFindValue {
    QString text;    // value box (display text of a pick)
    QString year;    // "Y": 4 digits
    QString month;   // "Y": 2 digits
    QString date;    // "D", "DLS": YYYY-MM-DD
    // From the window's pop-up: what it showed, and the value or condition to use.
    bool picked = false;
    QString pickedText;
    QString pickedValue;
};

// A template with an at-sign fixes the relation to "等于".
bool FindRelationFixed(const TFieldsData& f, const TFindValue& v);

// The warning "增加" shows, empty when the condition can be added. A null field means
// no field was chosen; an empty relation means none was chosen.
QString FindCheck(const TFieldsData* f, const QString& relation, const TFindValue& v);

// The condition text; call after FindCheck gave no warning.
QString FindConditionText(const TFieldsData& f, const QString& relation, const TFindValue& v);
// The value part of a list line (" 商品名称 相似 abc").
QString FindDisplayValue(const TFieldsData& f, const TFindValue& v);
// " " + field caption + " " + relation caption + " " + value (" 等于 " when fixed).
QString FindDisplayLine(const TFieldsData& f, const QString& relation, const TFindValue& v);

enum class TFindLogic { None, And, Or };

// The conditions of the find dialog in the order entered.
class TFindConditionList {
public:
    // The first line needs no logic; later ones do ("必须有一个查找逻辑"). Returns the
    // warning, empty when added.
    QString add(const QString& condition, const QString& display, TFindLogic logic);
    void remove(int index);
    void clear();
    int count() const { return int(lines_.size()); }
    bool isEmpty() const { return lines_.isEmpty(); }
    // The condition texts, later ones starting with " and " / " or ".
    const QStringList& lines() const { return lines_; }
    const QStringList& displayLines() const { return display_; }
    // Lines for the query: the first without a leading logic word.
    QStringList finished() const;
    // "(" + lines joined + ")".
    QString joined() const;

private:
    QStringList lines_;
    QStringList display_;
};

}  // namespace kv
