/*
 * Builds the find dialog's SQL condition texts from a field's find type (FindKind), its data kind
 * (Kind) and what the user entered. FindCheck is meant to run first and return the warning;
 * FindConditionText then picks a branch by find type, using the helpers here to quote, escape or
 * turn dates into numbers. TFindConditionList collects the conditions with their display lines.
 * Its first line carries no " and " / " or " prefix, and the prefix is stripped again whenever a
 * line becomes first.
 */
#include "controls/FindCondition.h"

#include "data/SqlText.h"

#include <QDate>
#include <QRegularExpression>

namespace kv {

namespace {

const QString kLike = QStringLiteral("相似");
const QString kEqual = QStringLiteral("等于");

bool in(const QString& kind, std::initializer_list<const char*> kinds) {
    for (const char* k : kinds)
        if (kind == QLatin1String(k)) return true;
    return false;
}

bool digits(const QString& s) {
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    // The loop alone would accept an empty text, so emptiness is rejected here.
    return !s.isEmpty();
}

// Plain decimal notation only: "inf", "nan" or "1e5" would pass toDouble() yet are
// no number literal (or no number at all) in SQL.
bool isNumber(const QString& s) {
    // Accepts "12", "-3", "1." and ".5"; rejects "", ".", "1e5" and "inf".
    static const QRegularExpression number(QStringLiteral("^[-+]?([0-9]+[.]?[0-9]*|[.][0-9]+)$"));
    return number.match(s).hasMatch();
}

// Extra wins when both are set; FindExtra is only the fallback.
QString extra(const TFieldsData& f) { return f.Extra.isEmpty() ? f.FindExtra : f.Extra; }

// "'%value%'": a typed % or _ is matched as itself (escaped, with the ESCAPE clause only
// when there is something to escape, so ordinary finds read as before).
QString likeText(const QString& value) {
    QString pattern;
    bool escaped = false;
    for (const QChar c : value) {
        // For "50%" the pattern becomes "50\%" and escaped is set, so the ESCAPE clause is
        // appended after the quoted text.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) {
            pattern += QLatin1Char('\\');
            escaped = true;
        }
        pattern += c;
    }
    return QStringLiteral("'%") + Escaped(pattern) + QStringLiteral("%'") + (escaped ? QStringLiteral(" ESCAPE '\\'") : QString());
}

// A value as the relation and the data kind want it. Numbers go in as typed, but a
// text that is no number is quoted so that it can never break the statement.
QString valueText(const TFieldsData& f, const QString& relation, const QString& value) {
    if (relation == kLike) return likeText(value);
    // Only number-kind fields with a plain decimal value go in unquoted, trimmed; everything else
    // goes through Quoted.
    if (f.Kind == QLatin1String("N") && isNumber(value.trimmed())) return value.trimmed();
    return Quoted(value);
}

// A number column asked about a text that is no number is compared as text: the same
// (empty) answer on every engine, where a server refuses to compare a number with text.
bool textCompared(const TFieldsData& f, const QString& relation, const QString& value) {
    // Only "T" find types on "N" columns with a non-Like relation and a non-numeric value take
    // this path; the caller then casts the column to TEXT.
    return f.FindKind == QLatin1String("T") && f.Kind == QLatin1String("N") && relation != kLike &&
           !isNumber(value.trimmed());
}

// A number built by the dialog (YYYYMM, YYYYMMDD) is a number whatever the data kind.
QString numberText(const QString& relation, const QString& number) {
    // Like wraps the number in '%...%' so it is matched as text; other relations compare it bare.
    if (relation == kLike) return QStringLiteral("'%") + number + QStringLiteral("%'");
    return number;
}

QString quotedValue(const QString& relation, const QString& value) {
    if (relation == kLike) return likeText(value);
    return Quoted(value);
}

QString dateNumberExpression(const QString& column) {
    // 2000-08-08 gives 10000*2000 + 100*8 + 8 = 20000808, the same number dateNumber builds from
    // "2000-08-08".
    return QStringLiteral("(10000 * EXTRACT(YEAR FROM %1) + 100 * EXTRACT(MONTH FROM %1)) + EXTRACT(DAY FROM %1)")
        .arg(column);
}

QString yearMonthExpression(const QString& column) {
    // Year 2000, month 08 gives 200008.
    return QStringLiteral("(100 * EXTRACT(YEAR FROM %1) + EXTRACT(MONTH FROM %1))").arg(column);
}

QString dateNumber(const QString& isoDate) {
    // A text that is not an ISO date yields an invalid QDate, whose toString is empty.
    return QDate::fromString(isoDate, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("yyyyMMdd"));
}

// The text typed or picked: the pick's value while the box still shows what it returned.
QString buttonValue(const TFindValue& v) {
    // Once the user edits the box away from what the pop-up returned, the typed text is used
    // instead.
    return (v.picked && v.text == v.pickedText) ? v.pickedValue : v.text;
}

QString templateOf(const TFindValue& v) {
    // "cond@x" gives "cond"; without an at-sign the whole picked value is the template.
    const int at = v.pickedValue.indexOf(QLatin1Char('@'));
    return at >= 0 ? v.pickedValue.left(at) : v.pickedValue;
}

}  // namespace

const std::vector<TFindRelation>& FindRelations() {
    // The captions are what the dialog shows and FindRelationOperator looks up; order sets the
    // list order.
    static const std::vector<TFindRelation> relations = {
        {QStringLiteral("相似"), QStringLiteral("Like")},     {QStringLiteral("等于"), QStringLiteral("=")},
        {QStringLiteral("不等于"), QStringLiteral("<>")},     {QStringLiteral("小于等于"), QStringLiteral("<=")},
        {QStringLiteral("大于等于"), QStringLiteral(">=")},
    };
    return relations;
}

QString FindRelationOperator(const QString& caption) {
    for (const auto& r : FindRelations())
        if (r.caption == caption) return r.op;
    return {};
}

TFindEntry FindEntryFor(const QString& k) {
    if (in(k, {"B", "BLS"})) return TFindEntry::List;
    if (k == QLatin1String("S")) return TFindEntry::SelectList;
    if (k == QLatin1String("Y")) return TFindEntry::YearMonth;
    if (in(k, {"D", "DLS"})) return TFindEntry::Date;
    // "ESB" must be tested before FindHasPopup, which also lists it and would map it to Button.
    if (k == QLatin1String("ESB")) return TFindEntry::ReadOnlyButton;
    if (FindHasPopup(k) || k == QLatin1String("DS")) return TFindEntry::Button;
    return TFindEntry::Text;
}

bool FindHasPopup(const QString& k) {
    return in(k, {"DS", "DSF", "DT", "LDT", "ES", "ESB", "ELS", "BS", "LBS", "BT", "BF"});
}

bool FindNeedsPick(const QString& k) { return in(k, {"ES", "ESB", "ELS", "BS", "LBS", "BF"}); }

bool FindOffered(const TFieldsData& f) { return !FindFieldCaption(f).isEmpty() && !f.FindKind.isEmpty(); }

QString FindFieldCaption(const TFieldsData& f) {
    if (f.FindKind == QLatin1String("Y") && !extra(f).isEmpty()) return extra(f);
    return f.FindCaption.isEmpty() ? f.DisplayLabel : f.FindCaption;
}

QString FindColumn(const TFieldsData& f) {
    return f.TablePrefix.isEmpty() ? f.FieldName : f.TablePrefix + QLatin1Char('.') + f.FieldName;
}

QStringList FindListValues(const TFieldsData& f) { return extra(f).split(QLatin1Char(';'), Qt::SkipEmptyParts); }

bool FindRelationFixed(const TFieldsData& f, const TFindValue& v) {
    return f.FindKind == QLatin1String("BF") && v.picked && v.pickedValue.contains(QLatin1Char('@'));
}

QString FindCheck(const TFieldsData* f, const QString& relation, const TFindValue& v) {
    if (!f) return QStringLiteral("必须有一个查找字段");
    // A BF template with an at-sign needs no chosen relation, since it is fixed to "等于" later.
    if (FindRelationOperator(relation).isEmpty() && !FindRelationFixed(*f, v))
        return QStringLiteral("必须有一个查找关系");
    const QString& k = f->FindKind;
    switch (FindEntryFor(k)) {
    // Year-month and date entries return here and never reach the value-box check, so their text
    // box may be empty.
    case TFindEntry::YearMonth:
        if (v.year.trimmed().isEmpty()) return QStringLiteral("必须有一个查找的年份");
        if (v.year.size() != 4 || !digits(v.year))
            return QStringLiteral("错误的年份,正确的年份如2000年是:“2000”");
        if (v.month.trimmed().isEmpty()) return QStringLiteral("必须有一个查找的月份");
        // The month must be exactly two digits in 01..12, so "8" and "13" are refused.
        if (v.month.size() != 2 || !digits(v.month) || v.month.toInt() < 1 || v.month.toInt() > 12)
            return QStringLiteral("错误的月份,正确的月份如8月是:“08”");
        return {};
    case TFindEntry::Date:
        if (v.date.trimmed().isEmpty()) return QStringLiteral("必须有一个查找的日期");
        if (v.date.size() != 10 || !QDate::fromString(v.date, QStringLiteral("yyyy-MM-dd")).isValid())
            return QStringLiteral("错误的日期格式,正确的日期格式如2000年8月8日是:“2000-08-08”");
        return {};
    default:
        break;
    }
    if (FindNeedsPick(k)) {
        // The pick must exist and its shown text must still be in the box; otherwise the condition
        // would not match what was picked.
        if (!v.picked) return QStringLiteral("必须从弹出的窗口里选择一个值");
        if (v.text != v.pickedText) return QStringLiteral("选择出来的值不能改变");
        return {};
    }
    if (v.text.trimmed().isEmpty()) return QStringLiteral("必须有一个查找的值");
    return {};
}

QString FindConditionText(const TFieldsData& f, const QString& relationCaption, const TFindValue& v) {
    const QString& k = f.FindKind;
    // A fixed BF relation overrides whatever caption the user chose.
    const QString relation = FindRelationFixed(f, v) ? kEqual : relationCaption;
    const QString op = FindRelationOperator(relation);
    const QString column = FindColumn(f);
    const QString head = column + QLatin1Char(' ') + op + QLatin1Char(' ');

    if (k == QLatin1String("Y")) {
        // A text column stores the month as "2000年08月", so it is compared as that quoted text.
        if (f.Kind == QLatin1String("C"))
            return head + quotedValue(relation, v.year + QStringLiteral("年") + v.month + QStringLiteral("月"));
        // Otherwise year 2000 and month "08" give 2000*100 + 8 = 200008, compared with the
        // column's year-month expression.
        const QString number = QString::number(v.year.toInt() * 100 + v.month.toInt());
        return yearMonthExpression(column) + QLatin1Char(' ') + op + QLatin1Char(' ') + numberText(relation, number);
    }
    if (k == QLatin1String("D")) {
        if (f.Kind == QLatin1String("D"))
            return dateNumberExpression(column) + QLatin1Char(' ') + op + QLatin1Char(' ') +
                   numberText(relation, dateNumber(v.date));
        if (f.Kind == QLatin1String("N")) return head + numberText(relation, dateNumber(v.date));
        return head + quotedValue(relation, v.date);
    }
    if (k == QLatin1String("DLS"))
        return f.FieldName + QLatin1Char(' ') + dateNumberExpression(extra(f)) + QLatin1Char(' ') + op +
               QLatin1Char(' ') + numberText(relation, dateNumber(v.date)) + QLatin1Char(')');
    if (k == QLatin1String("DS"))
        return column + QStringLiteral(" IN (SELECT ") + f.LookupKey + QStringLiteral(" FROM ") + f.LookupTable +
               QStringLiteral(" WHERE ") + f.LookupSearch + QLatin1Char(' ') + op + QLatin1Char(' ') +
               quotedValue(relation, v.text) + QLatin1Char(')');
    if (in(k, {"ES", "ESB", "ELS"}))
        return head + quotedValue(relation, v.pickedValue) + (k == QLatin1String("ELS") ? QStringLiteral(")") : QString());
    // The pop-up returned the whole condition, so it is used as is.
    if (k == QLatin1String("BS")) return v.pickedValue;
    if (k == QLatin1String("LBS")) return f.FieldName + v.pickedValue + QLatin1Char(')');
    if (k == QLatin1String("BT")) return column + QStringLiteral(" LIKE '%") + Escaped(buttonValue(v)) + QStringLiteral("%'");
    if (k == QLatin1String("BF")) {
        const QString tpl = templateOf(v);
        // Without "*" the template is itself the condition; otherwise every "*" is replaced by the
        // column, the operator and the shown pick's value.
        if (!tpl.contains(QLatin1Char('*'))) return tpl;
        QString out = tpl;
        return out.replace(QLatin1Char('*'), head + valueText(f, relation, v.pickedText));
    }
    if (in(k, {"DSF", "DT", "LDT"}))
        return head + valueText(f, relation, buttonValue(v)) + (k == QLatin1String("LDT") ? QStringLiteral(")") : QString());
    // "T", "LS", "B", "BLS", "S"
    QString out = textCompared(f, relation, v.text) ? QStringLiteral("CAST(") + column + QStringLiteral(" AS TEXT) ") + op + QLatin1Char(' ') + Quoted(v.text)
                                                    : head + valueText(f, relation, v.text);
    // "LS" and "BLS" conditions end with ") ".
    if (in(k, {"LS", "BLS"})) out += QStringLiteral(") ");
    return out;
}

QString FindDisplayValue(const TFieldsData& f, const TFindValue& v) {
    switch (FindEntryFor(f.FindKind)) {
    case TFindEntry::YearMonth: return v.year + QStringLiteral("年") + v.month + QStringLiteral("月");
    case TFindEntry::Date: return v.date;
    default: return v.text;
    }
}

QString FindDisplayLine(const TFieldsData& f, const QString& relation, const TFindValue& v) {
    const QString rel = FindRelationFixed(f, v) ? kEqual : relation;
    return QLatin1Char(' ') + FindFieldCaption(f) + QLatin1Char(' ') + rel + QLatin1Char(' ') + FindDisplayValue(f, v);
}

QString TFindConditionList::add(const QString& condition, const QString& display, TFindLogic logic) {
    // The first condition is stored without a logic word, whatever logic was passed.
    if (lines_.isEmpty()) {
        lines_ << condition;
        display_ << display;
        return {};
    }
    if (logic == TFindLogic::None) return QStringLiteral("必须有一个查找逻辑");
    const bool isAnd = logic == TFindLogic::And;
    lines_ << (isAnd ? QStringLiteral(" and ") : QStringLiteral(" or ")) + condition;
    display_ << (isAnd ? QStringLiteral(" 并且 ") : QStringLiteral(" 或着 ")) + display;
    return {};
}

void TFindConditionList::remove(int index) {
    if (index < 0 || index >= lines_.size()) return;
    lines_.removeAt(index);
    display_.removeAt(index);
    // Only removing the first line leaves a new first line whose " and " / " or " (and its display
    // word) must be stripped.
    if (index != 0 || lines_.isEmpty()) return;
    for (const char* word : {" and ", " or "})
        if (lines_[0].startsWith(QLatin1String(word))) lines_[0].remove(0, int(qstrlen(word)));
    for (const QString& word : {QStringLiteral(" 并且 "), QStringLiteral(" 或着 ")})
        if (display_[0].startsWith(word)) display_[0].remove(0, word.size());
}

void TFindConditionList::clear() {
    lines_.clear();
    display_.clear();
}

QStringList TFindConditionList::finished() const {
    QStringList out = lines_;
    // The first line is stripped again here, in case it still starts with a logic word.
    if (!out.isEmpty())
        for (const char* word : {" and ", " or "})
            if (out[0].startsWith(QLatin1String(word))) out[0].remove(0, int(qstrlen(word)));
    return out;
}

// Lines "a=1" and " and b=2" give "(a=1 and b=2)"; an empty list gives "()".
QString TFindConditionList::joined() const { return QLatin1Char('(') + finished().join(QString()) + QLatin1Char(')'); }

}  // namespace kv
