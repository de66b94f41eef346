/*
 * Translates statements in the local SQL dialect into text that the embedded SQLite engine or a
 * PostgreSQL server accepts, and caches each result by source text, parameter mode and target.
 * TranslateSql first splits the text into tokens. For the server only, a chain of passes then
 * edits the token list in place: they name unnamed select items, order NULLs as the embedded
 * engine does, cast LIKE operands and give LIKE an empty escape, name sub-selects in FROM, and
 * turn GLOB into regular expressions. A Translator then walks the tokens once and builds the
 * output text. On the way it numbers parameters into the caller's list, turns M/D/YYYY literals
 * met by date columns into ISO dates, drops the .DB suffix, and maps functions and types. The
 * Translator only builds a string and never inserts tokens, so the token indexes it records up
 * front stay valid.
 */
#include "data/Dialect.h"

#include "data/Schema.h"

#include <QHash>
#include <QSet>
#include <QMutex>
#include <QRegularExpression>

namespace kv {
namespace {

// Word covers names, keywords and numbers alike. Space also stands in for a removed -- comment.
// Param exists only when parameters are parsed.
enum class Tok { Space, Word, String, QuotedName, Param, Punct };

struct Token {
    Tok kind;
    QString text;  // as written; Param without its colon
};

// A word may contain '$' but not start with it, and it never starts with a digit, except that
// digits alone also form a Word.
bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Joining the token texts gives back the input, except that each -- comment becomes one space and
// each Param loses its colon. It never fails: an unterminated quote simply runs to the end.
// Example: "WHERE A<>:B" gives Word WHERE, Space, Word A, Punct <>, Param B.
QList<Token> tokenize(const QString& s, bool params) {
    QList<Token> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        const int start = i;
        if (c.isSpace()) {
            while (i < n && s[i].isSpace()) ++i;
            out.append({Tok::Space, s.mid(start, i - start)});
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            ++i;
            while (i < n) {
                if (s[i] == c) {
                    // A doubled quote is an escaped quote, so 'it''s' stays one String token.
                    if (i + 1 < n && s[i + 1] == c) { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            out.append({c == QLatin1Char('\'') ? Tok::String : Tok::QuotedName, s.mid(start, i - start)});
        } else if (isWordStart(c) || c.isDigit()) {
            while (i < n && (isWordChar(s[i]) || (c.isDigit() && s[i] == QLatin1Char('.')))) ++i;
            out.append({Tok::Word, s.mid(start, i - start)});
        } else if (params && c == QLatin1Char(':') && i + 1 < n && isWordStart(s[i + 1])) {
            ++i;
            while (i < n && isWordChar(s[i])) ++i;
            out.append({Tok::Param, s.mid(start + 1, i - start - 1)});
        } else if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
            out.append({Tok::Space, QStringLiteral(" ")});
        } else {
            ++i;
            // keep two-character operators together so that nothing splits them
            if (i < n && ((c == QLatin1Char('<') && (s[i] == QLatin1Char('>') || s[i] == QLatin1Char('='))) ||
                          (c == QLatin1Char('>') && s[i] == QLatin1Char('=')) ||
                          (c == QLatin1Char('!') && s[i] == QLatin1Char('=')) ||
                          (c == QLatin1Char('|') && s[i] == QLatin1Char('|'))))
                ++i;
            out.append({Tok::Punct, s.mid(start, i - start)});
        }
    }
    return out;
}

bool isWord(const Token& t, const char* word) {
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isPunct(const Token& t, const char* p) { return t.kind == Tok::Punct && t.text == QLatin1String(p); }

// 'M/D/YYYY' -> 'YYYY-MM-DD'; other strings unchanged. Only for a date's place.
QString dateLiteral(const QString& quoted) {
    // The pattern is anchored and includes the quotes, so only a literal that is nothing but the
    // date matches. Example: '3/7/2024' becomes '2024-03-07'. Day and month are range-checked
    // separately, so '2/31/2024' still becomes '2024-02-31', while '13/1/2024' stays as it was.
    static const QRegularExpression re(QStringLiteral("^'(\\d{1,2})/(\\d{1,2})/(\\d{4})'$"));
    const auto m = re.match(quoted);
    if (!m.hasMatch()) return quoted;
    const int month = m.captured(1).toInt();
    const int day = m.captured(2).toInt();
    if (month < 1 || month > 12 || day < 1 || day > 31) return quoted;
    return QStringLiteral("'%1-%2-%3'")
        .arg(m.captured(3))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

// Column names the schema knows, upper case: those of a date type, and the others.
struct KnownColumns {
    // Built once from every table of the schema. A name that is a date in one table and something
    // else in another lands in both sets.
    QSet<QString> dates, others;
    KnownColumns() {
        for (const TableDef& t : AllTables())
            for (const ColumnDef& c : t.columns) {
                const bool date = c.type == ColumnType::Date || c.type == ColumnType::DateTime;
                (date ? dates : others).insert(QString::fromUtf8(c.name).toUpper());
            }
    }
};
// A function-local static, so the schema is scanned only on first use, and that first use is
// thread-safe under C++11.
const KnownColumns& knownColumns() {
    static const KnownColumns known;
    return known;
}

// A column that may hold a date: a date column of the schema, or a name the schema does
// not know (an alias of a derived table). A text column never takes a date literal.
bool mayBeDateColumn(const QString& name) {
    // Example: a derived-table alias such as LASTSALE appears in neither set, so it counts as a
    // possible date. A name that is a date column anywhere counts as a date even where it is also
    // text.
    const QString n = name.toUpper();
    return knownColumns().dates.contains(n) || !knownColumns().others.contains(n);
}

bool isComparison(const Token& t) {
    static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("!="), QStringLiteral("<"),
                                    QStringLiteral(">"), QStringLiteral("<="), QStringLiteral(">=")};
    return t.kind == Tok::Punct && ops.contains(t.text);
}

bool endsWithDb(const QString& name) { return name.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive); }

// ---- the server's dialect: what PostgreSQL needs beyond the token translation ----

Token space() { return {Tok::Space, QStringLiteral(" ")}; }

bool isSolid(const Token& t) { return t.kind != Tok::Space; }

// Words after which an operand or clause has ended.
bool endsOperand(const Token& t) {
    // These words stop the backward and forward operand scans of the LIKE, sub-select and
    // select-item passes.
    static const char* const kWords[] = {"AND", "OR", "ESCAPE", "ORDER", "GROUP", "HAVING", "UNION", "LIMIT", "OFFSET",
                                         "THEN", "WHEN", "ELSE", "END", "FROM", "WHERE", "AS", "ON", "JOIN", "INNER",
                                         "LEFT", "RIGHT", "NOT", "IS", "IN", "BETWEEN", "LIKE"};
    if (t.kind != Tok::Word) return false;
    for (const char* w : kWords)
        if (isWord(t, w)) return true;
    return false;
}

bool isKeyword(const Token& t) {
    // Words that can end a select item without being an alias of it: "DISTINCT X" or "CASE ...
    // END" keep their own names.
    static const char* const kWords[] = {"END", "NULL", "DISTINCT", "ALL", "ASC", "DESC", "FROM", "SELECT", "CASE", "ELSE", "THEN"};
    if (t.kind != Tok::Word) return false;
    for (const char* w : kWords)
        if (isWord(t, w)) return true;
    return false;
}

bool isOperatorPunct(const Token& t) {
    // ")" and "*" are excluded because they can end an operand: in "SUM(X) TOTAL" the ")" before
    // TOTAL shows that TOTAL is an alias.
    return t.kind == Tok::Punct && !isPunct(t, ")") && !isPunct(t, "*");
}

// The select list of the statement's first SELECT: an expression without a name gets its
// own text as its name, as the embedded engine names it (SUM(X) stays "SUM(X)").
void nameSelectItems(QList<Token>& t) {
    // Only the first solid token is checked for SELECT, so an INSERT ... SELECT or a statement
    // opening with "(" is left unnamed.
    int i = 0;
    while (i < t.size() && !isSolid(t[i])) ++i;
    if (i >= t.size() || !isWord(t[i], "SELECT")) return;
    ++i;
    // The lambda returns how many tokens it inserted, so the caller can move its index past them.
    auto item = [&](int from, int to) {  // [from, to)
        QList<int> solid;
        for (int k = from; k < to; ++k)
            if (isSolid(t[k])) solid << k;
        if (solid.isEmpty()) return 0;
        int first = 0;
        // A leading DISTINCT or ALL is not part of the item's name.
        if (isWord(t[solid[0]], "DISTINCT") || isWord(t[solid[0]], "ALL")) first = 1;
        const int n = int(solid.size()) - first;
        if (n <= 0) return 0;
        const Token& a = t[solid[first]];
        // a column, table.column, * or table.*
        if (n == 1 && (a.kind == Tok::Word || a.kind == Tok::QuotedName || isPunct(a, "*"))) return 0;
        if (n == 3 && a.kind == Tok::Word && isPunct(t[solid[first + 1]], ".")) return 0;
        int depth = 0;
        for (int k = from; k < to; ++k) {
            if (isPunct(t[k], "(")) ++depth;
            if (isPunct(t[k], ")")) --depth;
            // An AS at depth 0 means the item already has a name. An AS inside CAST(... AS ...)
            // sits at depth 1 and does not count.
            if (depth == 0 && isWord(t[k], "AS")) return 0;
        }
        // expr alias
        const Token& last = t[solid.last()];
        // A trailing word counts as an alias when the token before it could end an operand.
        // Example: in "A + B" the "+" before B is an operator, so the item gets the name "A + B".
        // In "SUM(X) TOTAL" it keeps TOTAL.
        if (n >= 2 && (last.kind == Tok::Word || last.kind == Tok::QuotedName) && !isKeyword(last) &&
            !isOperatorPunct(t[solid[solid.size() - 2]]) && !endsOperand(t[solid[solid.size() - 2]]))
            return 0;
        QString text;
        // The name is rebuilt from every token of the item, spaces included, with the colon put
        // back on parameters, so it matches the text as written.
        for (int k = solid[first]; k <= solid.last(); ++k) text += t[k].kind == Tok::Param ? QLatin1Char(':') + t[k].text : t[k].text;
        // Each insert goes to the same index, so the four tokens end up reversed into ` AS
        // "SUM(X)"`. Quotes inside the name are doubled.
        t.insert(solid.last() + 1, {Tok::QuotedName, QLatin1Char('"') + text.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"')});
        t.insert(solid.last() + 1, space());
        t.insert(solid.last() + 1, {Tok::Word, QStringLiteral("AS")});
        t.insert(solid.last() + 1, space());
        return 4;
    };
    // Items are split at commas at depth 0 and end at the first clause word at depth 0.
    int depth = 0, start = i;
    for (; i < t.size(); ++i) {
        if (isPunct(t[i], "(")) ++depth;
        else if (isPunct(t[i], ")")) --depth;
        else if (depth == 0 && (isPunct(t[i], ",") || isWord(t[i], "FROM") || isWord(t[i], "UNION") || isPunct(t[i], ";") ||
                                isWord(t[i], "WHERE") || isWord(t[i], "GROUP") || isWord(t[i], "HAVING") ||
                                isWord(t[i], "ORDER") || isWord(t[i], "LIMIT") || isWord(t[i], "OFFSET") ||
                                isWord(t[i], "EXCEPT") || isWord(t[i], "INTERSECT"))) {
            // After the shift, t[i] is the separator again. A separator that is not a comma ends
            // the select list.
            i += item(start, i);
            if (!isPunct(t[i], ",")) return;
            start = i + 1;
        }
    }
    // The last item when the statement ends without any clause word.
    item(start, i);
}

// NULLs sort first in ascending order on the embedded engine, last on the server.
void orderNullsAsEmbedded(QList<Token>& t) {
    for (int i = 0; i < t.size(); ++i) {
        if (!isWord(t[i], "ORDER")) continue;
        int j = i + 1;
        while (j < t.size() && !isSolid(t[j])) ++j;
        if (j >= t.size() || !isWord(t[j], "BY")) continue;
        int depth = 0;
        int k = j + 1;
        bool desc = false, nulls = false;
        // Ascending items get NULLS FIRST and descending items get NULLS LAST. An item that
        // already states NULLS is left alone. Example: "ORDER BY A DESC, B" becomes "ORDER BY A
        // DESC NULLS LAST, B NULLS FIRST". The function returns the number of inserted tokens.
        auto close = [&](int at) {
            if (!nulls) {
                t.insert(at, {Tok::Word, desc ? QStringLiteral("NULLS LAST") : QStringLiteral("NULLS FIRST")});
                t.insert(at, space());
                return 2;
            }
            return 0;
        };
        for (; k < t.size(); ++k) {
            if (isPunct(t[k], "(")) ++depth;
            else if (isPunct(t[k], ")")) {
                // A closing parenthesis at depth 0 ends the ORDER BY of a sub-select or window.
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && (isWord(t[k], "LIMIT") || isWord(t[k], "OFFSET") || isWord(t[k], "UNION") ||
                                      isWord(t[k], "FOR") || isPunct(t[k], ";"))) {
                break;
            } else if (depth == 0 && isPunct(t[k], ",")) {
                // Inserting at k moves the comma two places on, so adding the count puts k back on
                // the comma.
                k += close(k);
                desc = nulls = false;
            } else if (depth == 0 && isWord(t[k], "DESC")) {
                desc = true;
            } else if (depth == 0 && isWord(t[k], "NULLS")) {
                nulls = true;
            }
        }
        // the last item: before trailing spaces
        int end = k;
        while (end > j + 1 && !isSolid(t[end - 1])) --end;
        close(end);
        // The scan resumes after BY. The inserted words contain no ORDER, so they are never
        // revisited as a new clause.
        i = j;
    }
}

// Numeric columns of the schema: LIKE needs text on the server.
bool numericColumn(const QString& name) {
    // Built once on first use from every table of the schema. Booleans count as numeric here too.
    static const QSet<QString> numbers = [] {
        QSet<QString> n;
        for (const TableDef& t : AllTables())
            for (const ColumnDef& c : t.columns)
                if (c.type == ColumnType::Float || c.type == ColumnType::Integer || c.type == ColumnType::Bcd ||
                    c.type == ColumnType::Boolean)
                    n.insert(QString::fromLatin1(c.name).toUpper());
        return n;
    }();
    return numbers.contains(name.toUpper());
}

// The embedded engine compares anything with LIKE as text; the server wants text: the
// left operand is cast unless it is a text column.
int castLikeOperand(QList<Token>& t, int like) {
    // Steps back over an optional NOT to the last token of the left operand. Returns the number of
    // tokens inserted before LIKE, 0 or 2.
    int end = like - 1;
    while (end >= 0 && !isSolid(t[end])) --end;
    if (end >= 0 && isWord(t[end], "NOT")) {
        --end;
        while (end >= 0 && !isSolid(t[end])) --end;
    }
    if (end < 0) return 0;
    int start = end, depth = 0;
    // Walks back while still inside one operand. Dots, || and arithmetic signs continue it; any
    // other punctuation, a comma, SELECT or a clause word ends it.
    for (int k = end; k >= 0; --k) {
        if (isPunct(t[k], ")")) ++depth;
        else if (isPunct(t[k], "(")) {
            // An unmatched "(" means the operand starts just inside a call or group.
            if (depth == 0) break;
            --depth;
        } else if (depth == 0 && (endsOperand(t[k]) || isPunct(t[k], ",") || isWord(t[k], "SELECT") ||
                                  (t[k].kind == Tok::Punct && !isPunct(t[k], ".") && !isPunct(t[k], "||") &&
                                   !isPunct(t[k], "+") && !isPunct(t[k], "-") && !isPunct(t[k], "*") && !isPunct(t[k], "/")))) {
            break;
        }
        if (isSolid(t[k])) start = k;
    }
    QList<int> solid;
    for (int k = start; k <= end; ++k)
        if (isSolid(t[k])) solid << k;
    const bool bare = (solid.size() == 1 && t[solid[0]].kind == Tok::Word) ||
                      (solid.size() == 3 && t[solid[0]].kind == Tok::Word && isPunct(t[solid[1]], "."));
    // A bare COL or T.COL is cast only when the schema gives it a numeric type. Names unknown to
    // the schema stay as they are. Example: "PRICE LIKE '1%'" becomes "CAST(PRICE AS TEXT) LIKE
    // '1%'".
    if (bare && !numericColumn(t[solid.last()].text)) return 0;
    // The end is inserted first so that start still points at the same token. Both pieces are Word
    // tokens, so the parenthesis depth counts of later passes ignore them.
    t.insert(end + 1, {Tok::Word, QStringLiteral(" AS TEXT)")});
    t.insert(start, {Tok::Word, QStringLiteral("CAST(")});
    return 2;
}

// LIKE has no escape character on the embedded engine; the server's default is "\".
void likeWithoutEscape(QList<Token>& t) {
    // Example: "NAME LIKE 'A\%'" becomes "NAME LIKE 'A\%' ESCAPE ''", so the backslash is an
    // ordinary character as it is on the embedded engine.
    for (int i = 0; i < t.size(); ++i) {
        if (!isWord(t[i], "LIKE")) continue;
        // Any cast inserted before LIKE shifts it forward, so i is moved to stay on LIKE.
        i += castLikeOperand(t, i);
        int depth = 0, k = i + 1;
        while (k < t.size() && !isSolid(t[k])) ++k;
        for (; k < t.size(); ++k) {
            if (isPunct(t[k], "(")) ++depth;
            else if (isPunct(t[k], ")")) {
                if (depth == 0) break;
                --depth;
            } else if (depth == 0 && (endsOperand(t[k]) || isPunct(t[k], ",") || isPunct(t[k], ";"))) {
                break;
            }
        }
        // A pattern that already has ESCAPE keeps it.
        if (k < t.size() && isWord(t[k], "ESCAPE")) continue;
        int end = k;
        while (end > i + 1 && !isSolid(t[end - 1])) --end;
        t.insert(end, {Tok::String, QStringLiteral("''")});
        t.insert(end, space());
        t.insert(end, {Tok::Word, QStringLiteral("ESCAPE")});
        t.insert(end, space());
        // Skips the four inserted tokens so the scan goes on after ESCAPE ''.
        i = end + 4;
    }
}

// A sub-select in FROM needs a name on the server.
void nameSubSelects(QList<Token>& t) {
    // Names are numbered in order of appearance within the statement: kv_sub1, kv_sub2, ...
    int names = 0;
    for (int i = 0; i < t.size(); ++i) {
        if (!isPunct(t[i], "(")) continue;
        int p = i - 1;
        while (p >= 0 && !isSolid(t[p])) --p;
        // Only a "(" that follows FROM, JOIN or a comma can open a derived table.
        if (p < 0 || !(isWord(t[p], "FROM") || isWord(t[p], "JOIN") || isPunct(t[p], ","))) continue;
        if (isPunct(t[p], ",")) {
            // a comma of a FROM list only: look back for FROM at this depth
            int depth = 0;
            bool inFrom = false;
            for (int q = p - 1; q >= 0; --q) {
                if (isPunct(t[q], ")")) ++depth;
                else if (isPunct(t[q], "(")) {
                    if (depth == 0) break;
                    --depth;
                } else if (depth == 0 && isWord(t[q], "FROM")) {
                    inFrom = true;
                    break;
                } else if (depth == 0 && (isWord(t[q], "SELECT") || isWord(t[q], "WHERE"))) {
                    break;
                }
            }
            if (!inFrom) continue;
        }
        int n = i + 1;
        while (n < t.size() && !isSolid(t[n])) ++n;
        // A parenthesis that does not open a SELECT, such as a grouped join, gets no name.
        if (n >= t.size() || !isWord(t[n], "SELECT")) continue;
        int depth = 0, k = i;
        // Moves k to the parenthesis that closes the sub-select.
        for (; k < t.size(); ++k) {
            if (isPunct(t[k], "(")) ++depth;
            else if (isPunct(t[k], ")") && --depth == 0) break;
        }
        int a = k + 1;
        while (a < t.size() && !isSolid(t[a])) ++a;
        // An existing alias, written with AS or as a plain word that is no clause keyword, is
        // kept.
        if (a < t.size() && (isWord(t[a], "AS") || (t[a].kind == Tok::Word && !endsOperand(t[a]) && !isWord(t[a], "GROUP") &&
                                                      !isWord(t[a], "ORDER") && !isWord(t[a], "WHERE")))) continue;
        t.insert(k + 1, {Tok::Word, QStringLiteral("kv_sub%1").arg(++names)});
        t.insert(k + 1, space());
    }
}

// x [NOT] GLOB 'pattern' -> x !~ / ~ 'regex' (the server has no GLOB).
void globAsRegex(QList<Token>& t) {
    // Example: "CODE NOT GLOB 'A*[0-9]'" becomes "CODE   !~ '^A.*[0-9]$'". NOT is replaced by a
    // space and the pattern is anchored at both ends. Only a string-literal pattern is rewritten;
    // otherwise GLOB stays as written.
    for (int i = 0; i < t.size(); ++i) {
        if (!isWord(t[i], "GLOB")) continue;
        int p = i - 1;
        while (p >= 0 && !isSolid(t[p])) --p;
        const bool negated = p >= 0 && isWord(t[p], "NOT");
        int n = i + 1;
        while (n < t.size() && !isSolid(t[n])) ++n;
        if (n >= t.size() || t[n].kind != Tok::String) continue;
        const QString glob = t[n].text.mid(1, t[n].text.size() - 2);
        QString re = QStringLiteral("^");
        for (int k = 0; k < glob.size(); ++k) {
            const QChar c = glob[k];
            if (c == QLatin1Char('*')) re += QStringLiteral(".*");
            else if (c == QLatin1Char('?')) re += QLatin1Char('.');
            else if (c == QLatin1Char('[')) {
                const int close = int(glob.indexOf(QLatin1Char(']'), k + 1));
                // A "[" without a closing "]" matches itself.
                if (close < 0) { re += QStringLiteral("\\["); continue; }
                // A bracket class is copied as written.
                re += glob.mid(k, close - k + 1);
                k = close;
            } else if (QStringLiteral(".^$+(){}|\\").contains(c)) re += QLatin1Char('\\') + c;
            else re += c;
        }
        re += QLatin1Char('$');
        t[n].text = QLatin1Char('\'') + re + QLatin1Char('\'');
        t[i] = {Tok::Punct, negated ? QStringLiteral("!~") : QStringLiteral("~")};
        if (negated) t[p] = space();
    }
}

class Translator {
public:
    // The tokens are owned here, while params is the caller's list, which parameters are appended
    // to. Insert dates are found up front, while the token indexes are as tokenized.
    Translator(QList<Token> tokens, QStringList& params, EngineKind target)
        : t_(std::move(tokens)), params_(params), target_(target) {
        findInsertDates();
    }

    // Translates tokens [i, end) where end is the index of a closing parenthesis or
    // a stop word at depth 0 (FROM / FOR inside the special functions).
    QString run(int& i, const QStringList& stopWords = {}) {
        // depth is local to this run. Stop words apply only at depth 0, and a closing ")" at depth
        // 0 ends the run only when stop words were given. The top-level call, with none,
        // translates every token.
        QString out;
        int depth = 0;
        while (i < t_.size()) {
            const Token& tok = t_[i];
            if (depth == 0 && isPunct(tok, ")") && !stopWords.isEmpty()) break;
            if (depth == 0 && tok.kind == Tok::Word && stopWords.contains(tok.text.toUpper())) break;
            // The "," stop word lets group_concat's value end at its separator.
            if (depth == 0 && isPunct(tok, ",") && stopWords.contains(QStringLiteral(","))) break;
            if (isPunct(tok, "(")) ++depth;
            if (isPunct(tok, ")")) --depth;
            out += translateOne(i);
        }
        return out;
    }

private:
    int nextSolid(int i) const {
        while (i < t_.size() && t_[i].kind == Tok::Space) ++i;
        return i;
    }
    int prevSolid(int i) const {
        while (i >= 0 && t_[i].kind == Tok::Space) --i;
        return i;
    }

    // The column a value is compared with or assigned to, when the neighbour of the
    // operator is a plain or qualified column name.
    bool columnBefore(int op, QString* name) const {
        // Only the single word next to the operator is used. For T.COL = ..., that word is COL.
        // Words starting with a digit are numbers, not columns.
        const int j = prevSolid(op - 1);
        if (j < 0 || t_[j].kind != Tok::Word || t_[j].text.at(0).isDigit()) return false;
        *name = t_[j].text;
        return true;
    }
    bool columnAfter(int op, QString* name) const {
        int j = nextSolid(op + 1);
        if (j >= t_.size() || t_[j].kind != Tok::Word || t_[j].text.at(0).isDigit()) return false;
        // For a qualified name after the operator, the column is the part after the dot.
        if (j + 2 < t_.size() && isPunct(t_[j + 1], ".") && t_[j + 2].kind == Tok::Word) j += 2;  // alias.column
        *name = t_[j].text;
        return true;
    }

    // 'M/D/YYYY' is a date where it meets a date: compared with a column (=, <, BETWEEN
    // ... AND ...), assigned to one, or inserted into one. Anywhere else it is text.
    bool inDateContext(int i) const {
        // Example: "WHERE D BETWEEN '1/1/2024' AND '1/31/2024'". The first literal follows
        // BETWEEN. For the second, AND is preceded by a String and then BETWEEN, so both take D.
        // "NAME = '3/7/2024'" stays text when NAME is a known non-date column.
        if (insertDates_.contains(i)) return true;
        QString column;
        const int prev = prevSolid(i - 1), next = nextSolid(i + 1);
        if (prev >= 0 && isComparison(t_[prev]) && columnBefore(prev, &column)) return mayBeDateColumn(column);
        if (next < t_.size() && isComparison(t_[next]) && columnAfter(next, &column)) return mayBeDateColumn(column);
        int between = -1;
        if (prev >= 0 && isWord(t_[prev], "BETWEEN")) between = prev;
        if (prev >= 0 && isWord(t_[prev], "AND")) {
            const int low = prevSolid(prev - 1);
            const int b = low >= 0 ? prevSolid(low - 1) : -1;
            if (low >= 0 && t_[low].kind == Tok::String && b >= 0 && isWord(t_[b], "BETWEEN")) between = b;
        }
        return between >= 0 && columnBefore(between, &column) && mayBeDateColumn(column);
    }

    // INSERT INTO table (columns) VALUES (values): the literals that go into date columns.
    void findInsertDates() {
        // Looks only at INSERT INTO t (cols) VALUES (...). INSERT ... SELECT finds no VALUES and
        // records nothing.
        int i = nextSolid(0);
        if (i >= t_.size() || !isWord(t_[i], "INSERT")) return;
        i = nextSolid(i + 1);
        if (i >= t_.size() || !isWord(t_[i], "INTO")) return;
        i = nextSolid(i + 1);
        if (i >= t_.size()) return;
        QString table = t_[i].kind == Tok::QuotedName ? t_[i].text.mid(1, t_[i].text.size() - 2) : t_[i].text;
        // def is null for a table the schema does not know; the columns are then judged by name
        // alone.
        const TableDef* def = FindTable(table);
        i = nextSolid(i + 1);
        // Skips a ".DB" suffix after the table name.
        if (i + 1 < t_.size() && isPunct(t_[i], ".") && isWord(t_[i + 1], "DB")) i = nextSolid(i + 2);
        if (i >= t_.size() || !isPunct(t_[i], "(")) return;
        QStringList columns;
        for (i = nextSolid(i + 1); i < t_.size() && !isPunct(t_[i], ")"); i = nextSolid(i + 1))
            if (t_[i].kind == Tok::Word) columns << t_[i].text;
        i = nextSolid(i + 1);
        if (i >= t_.size() || !isWord(t_[i], "VALUES")) return;
        // Every row of the VALUES list: ( ... ) [, ( ... ) ...]
        for (i = nextSolid(i + 1); i < t_.size() && isPunct(t_[i], "("); i = nextSolid(i + 1)) {
            int position = 0, depth = 0;
            for (i = i + 1; i < t_.size(); ++i) {
                const Token& tok = t_[i];
                if (isPunct(tok, "(")) ++depth;
                else if (isPunct(tok, ")") && depth-- == 0) break;
                else if (depth == 0 && isPunct(tok, ",")) ++position;
                else if (depth == 0 && tok.kind == Tok::String && position < columns.size()) {
                    const ColumnDef* c = def ? def->column(columns[position]) : nullptr;
                    const bool date = c ? (c->type == ColumnType::Date || c->type == ColumnType::DateTime)
                                        : mayBeDateColumn(columns[position]);
                    // Only a value that is the literal alone: 'a' || '1/2/2024' stays text.
                    if (date && isPunctOrEdge(prevSolid(i - 1), "(", ",") && isPunctOrEdge(nextSolid(i + 1), ")", ","))
                        insertDates_.insert(i);
                }
            }
            // Rows are separated by commas. Anything else ends the scan.
            i = nextSolid(i + 1);  // a comma before the next row, or the end
            if (i >= t_.size() || !isPunct(t_[i], ",")) return;
        }
    }
    bool isPunctOrEdge(int j, const char* a, const char* b) const {
        return j >= 0 && j < t_.size() && (isPunct(t_[j], a) || isPunct(t_[j], b));
    }

    // Consumes one or more tokens starting at i, moves i past them and returns their translated
    // text.
    QString translateOne(int& i) {
        const Token& tok = t_[i];
        switch (tok.kind) {
        case Tok::String: {
            const bool date = inDateContext(i);
            ++i;
            return date ? dateLiteral(tok.text) : tok.text;
        }
        case Tok::QuotedName: {
            ++i;
            QString inner = tok.text.mid(1, tok.text.size() - 2);
            // "X.DB" written quoted becomes bare X, without quotes or suffix, on both targets.
            if (endsWithDb(inner)) return inner.left(inner.size() - 3);
            // The server folds bare names: a quoted plain name is written bare there too.
            static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
            // Example: on the server "Total" becomes Total, while "Net Sum" stays quoted.
            if (server() && plain.match(inner).hasMatch()) return inner;
            return tok.text;
        }
        case Tok::Param:
            ++i;
        {
            if (!params_.contains(tok.text)) params_.append(tok.text);
            const int number = int(params_.indexOf(tok.text)) + 1;
            // Each distinct name gets a single number, assigned in order of first use: ":A, :B,
            // :A" becomes ?1, ?2, ?1 (or $1, $2, $1), and the caller's list reads A, B.
            return (target_ == EngineKind::Sqlite ? QLatin1Char('?') : QLatin1Char('$')) + QString::number(number);
        }
        case Tok::Word: {
            // TABLE.DB -> TABLE: the tokenizer stops words at '.', so look ahead.
            if (i + 2 < t_.size() && isPunct(t_[i + 1], ".") && isWord(t_[i + 2], "DB") &&
                tok.text.endsWith(QLatin1String("_TABLE"), Qt::CaseInsensitive)) {
                i += 3;
                return tok.text;
            }
            const int open = nextSolid(i + 1);
            // These rewrites happen only when "(" follows the word, so a column named like a
            // function stays as it is.
            if (open < t_.size() && isPunct(t_[open], "(")) {
                if (isWord(tok, "EXTRACT")) return extract(i, open);
                if (isWord(tok, "SUBSTRING")) return substring(i, open);
                if (server() && isWord(tok, "INSTR")) {
                    ++i;
                    return QStringLiteral("strpos");
                }
                if (server() && isWord(tok, "IFNULL")) {
                    ++i;
                    return QStringLiteral("COALESCE");
                }
                if (server() && isWord(tok, "GROUP_CONCAT")) return groupConcat(i, open);
            }
            ++i;
            // The server's REAL has single precision; the embedded engine's is a double.
            if (server() && isWord(tok, "REAL")) return QStringLiteral("DOUBLE PRECISION");
            return tok.text;
        }
        default: {
            // An anonymous "?" is a positional parameter too: numbered on the server.
            if (tok.kind == Tok::Punct && tok.text == QLatin1String("?")) {
                ++i;
                // Every anonymous "?" gets its own entry in the list, even when it repeats. On the
                // server it is numbered by that entry's position.
                params_.append(QStringLiteral("?"));
                return server() ? QStringLiteral("$%1").arg(params_.size()) : QStringLiteral("?");
            }
            // "+COLUMN" keeps the embedded engine off an index; a server has no unary plus for text.
            if (server() && tok.kind == Tok::Punct && tok.text == QLatin1String("+")) {
                const int before = prevSolid(i - 1);
                const int after = nextSolid(i + 1);
                // Only a "+" that starts an operand and is followed by a word is dropped. Binary
                // "a + b" keeps it.
                const bool startsOperand = before < 0 || isPunct(t_[before], "(") || isPunct(t_[before], ",") ||
                                           isWord(t_[before], "WHERE") || isWord(t_[before], "AND") ||
                                           isWord(t_[before], "OR") || isWord(t_[before], "ON") || isWord(t_[before], "NOT");
                if (startsOperand && after < t_.size() && t_[after].kind == Tok::Word) {
                    ++i;
                    return QString();
                }
            }
            // "= :OLD_X" finds the row as read, a NULL column included.
            const int next = nextSolid(i + 1);
            ++i;
            // A NULL column then matches a NULL parameter, which "=" never does.
            if (tok.kind == Tok::Punct && tok.text == QLatin1String("=") && next < t_.size() &&
                t_[next].kind == Tok::Param && t_[next].text.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive))
                return server() ? QStringLiteral("IS NOT DISTINCT FROM") : QStringLiteral("IS");
            return tok.text;
        }
        }
    }

    // EXTRACT(YEAR FROM x) -> CAST(strftime('%Y', x) AS INTEGER)
    QString extract(int& i, int open) {
        int j = nextSolid(open + 1);
        // With nothing after "(", only the word EXTRACT is emitted and the rest is translated
        // normally.
        if (j >= t_.size()) { ++i; return t_[i - 1].text; }
        const QString part = t_[j].text.toUpper();
        const char* fmt = part == QLatin1String("YEAR") ? "%Y" : part == QLatin1String("MONTH") ? "%m"
                                                       : part == QLatin1String("DAY") ? "%d" : nullptr;
        const int from = nextSolid(j + 1);
        // Parts other than YEAR, MONTH or DAY, or a missing FROM, also leave EXTRACT to normal
        // translation.
        if (!fmt || from >= t_.size() || !isWord(t_[from], "FROM")) { ++i; return t_[i - 1].text; }
        int k = from + 1;
        // The stop word matches no word token, so only the closing parenthesis ends the
        // expression.
        const QString expr = run(k, {QStringLiteral("\x01")}).trimmed();
        if (k < t_.size()) ++k;  // the closing parenthesis
        i = k;
        if (server())
            return QStringLiteral("CAST(EXTRACT(%1 FROM CAST(NULLIF(CAST(%2 AS TEXT), '') AS DATE)) AS INTEGER)").arg(part, expr);
        // Example: EXTRACT(YEAR FROM D) becomes CAST(strftime('%Y', D) AS INTEGER).
        return QStringLiteral("CAST(strftime('%1', %2) AS INTEGER)").arg(QLatin1String(fmt), expr);
    }

    // SUBSTRING(x FROM a FOR b) -> substr(x, a, b)
    QString substring(int& i, int open) {
        int k = open + 1;
        // Without FROM, the run stops at the closing parenthesis, and expr holds the whole
        // comma-separated argument list.
        const QString expr = run(k, {QStringLiteral("FROM")}).trimmed();
        if (k >= t_.size() || !isWord(t_[k], "FROM")) {  // ordinary call with commas
            i = k < t_.size() ? k + 1 : k;
            return QStringLiteral("substr(") + expr + QLatin1Char(')');
        }
        ++k;
        // Example: SUBSTRING(CODE FROM 2 FOR 3) gives expr CODE, start 2 and length 3, then
        // substr(CODE, 2, 3).
        const QString start = run(k, {QStringLiteral("FOR")}).trimmed();
        QString length;
        if (k < t_.size() && isWord(t_[k], "FOR")) {
            ++k;
            length = run(k, {QStringLiteral("\x01")}).trimmed();
        }
        if (k < t_.size()) ++k;
        i = k;
        // The server's substr needs text, so numbers are cast first.
        if (server())
            return length.isEmpty() ? QStringLiteral("substr(CAST(%1 AS TEXT), %2)").arg(expr, start)
                                    : QStringLiteral("substr(CAST(%1 AS TEXT), %2, %3)").arg(expr, start, length);
        return length.isEmpty() ? QStringLiteral("substr(%1, %2)").arg(expr, start)
                                : QStringLiteral("substr(%1, %2, %3)").arg(expr, start, length);
    }

    // group_concat(x [, sep]) -> string_agg(CAST(x AS TEXT), sep), "," by default
    QString groupConcat(int& i, int open) {
        int k = open + 1;
        // The value ends at a comma at depth 0 or at the closing parenthesis. A missing separator
        // stays "','".
        const QString value = run(k, {QStringLiteral(",")}).trimmed();
        QString separator = QStringLiteral("','");
        if (k < t_.size() && isPunct(t_[k], ",")) {
            ++k;
            separator = run(k, {QStringLiteral("\x01")}).trimmed();
        }
        if (k < t_.size()) ++k;  // the closing parenthesis
        i = k;
        // Example: GROUP_CONCAT(N, ';') becomes string_agg(CAST(N AS TEXT), ';').
        return QStringLiteral("string_agg(CAST(%1 AS TEXT), %2)").arg(value, separator);
    }

    bool server() const { return target_ == EngineKind::Postgres; }

    QList<Token> t_;
    QStringList& params_;
    EngineKind target_;
    // Indexes of String tokens in VALUES rows that go into date columns, taken from the token list
    // as it was when the Translator was built.
    QSet<int> insertDates_;  // token indexes
};

}  // namespace

Translation TranslateSql(const QString& localSql, bool parseParameters, EngineKind target) {
    // The mutex is held through the whole translation, so concurrent callers translate one at a
    // time.
    static QMutex mutex;
    static QHash<QString, Translation> cache[4];
    QMutexLocker lock(&mutex);
    // One table per combination: bit 0 is parseParameters, bit 1 is the server target. The same
    // text can tokenize differently under each.
    auto& table = cache[(parseParameters ? 1 : 0) + (target == EngineKind::Postgres ? 2 : 0)];
    auto it = table.constFind(localSql);
    // A hit returns a copy of the cached translation: its text and parameter order.
    if (it != table.constEnd()) return *it;
    Translation tr;
    QList<Token> tokens = tokenize(localSql, parseParameters);
    if (target == EngineKind::Postgres) {
        // The server passes run in this order, each on the token list as left by the one before.
        nameSelectItems(tokens);
        orderNullsAsEmbedded(tokens);
        likeWithoutEscape(tokens);
        nameSubSelects(tokens);
        globAsRegex(tokens);
    }
    Translator translator(std::move(tokens), tr.parameters, target);
    int i = 0;
    tr.sql = translator.run(i);
    // Past 4096 entries the whole table is emptied before this result is added.
    if (table.size() > 4096) table.clear();  // built statements with values vary without end
    return *table.insert(localSql, tr);
}

}  // namespace kv
