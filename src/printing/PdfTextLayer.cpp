/*
 * Builds tables that map the code point Qt names a glyph after to the character that should name
 * it, and applies them to a finished PDF. RadicalIdeographs and PrintedCharacters scan each font
 * through QRawFont, keeping the result per font key in a cache guarded by a mutex. NameGlyphs
 * reads the classic cross-reference table and rewrites each uncompressed ToUnicode stream through
 * RenameInCMap. It then shifts every recorded object offset by the bytes the rewritten streams
 * gained or lost. WritePdfFile paints into a memory buffer, asks for the names only afterwards,
 * and writes the renamed bytes through QSaveFile, so a failed write leaves an existing file
 * untouched.
 */
#include "printing/PdfTextLayer.h"

#include <QFontDatabase>
#include <QMutex>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QBuffer>
#include <algorithm>
#include <map>

namespace kv {

namespace {

// CJK Radicals Supplement and Kangxi Radicals.
constexpr char16_t kFirstRadical = 0x2E80, kLastRadical = 0x2FDF;
// CJK Unified Ideographs, Extension A first.
constexpr std::pair<char16_t, char16_t> kIdeographs[] = {{0x3400, 0x4DBF}, {0x4E00, 0x9FFF}};

// Halves of a surrogate pair have no glyph of their own, so they are left out of every character
// list built here.
bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Prefers the font Qt uses for Simplified Chinese writing, where the radicals and ideographs are
// looked up. It falls back to the plain font when that gives no valid raw font.
QRawFont ChineseRawFont(const QFont& font) {
    QRawFont raw = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
    return raw.isValid() ? raw : QRawFont::fromFont(font);
}

// First records, for each glyph, the first ideograph that uses it. Extension A is walked before
// the main block, so the lower code point wins. Each radical whose glyph is in that record then
// gets the ideograph. Glyph 0 means the font lacks the character and is ignored. Entries already
// in out are kept, so an earlier font wins.
void AddRadicalsOf(const QFont& font, QHash<char16_t, char16_t>& out) {
    const QRawFont raw = ChineseRawFont(font);
    if (!raw.isValid()) return;
    QString ideographs;
    for (const auto& [from, to] : kIdeographs)
        for (char32_t c = from; c <= to; ++c) ideographs += QChar(char16_t(c));
    const QList<quint32> glyphs = raw.glyphIndexesForString(ideographs);
    QHash<quint32, char16_t> ideographOfGlyph;
    // Both sizes bound the index, so a glyph list shorter than the string cannot be read past its
    // end.
    for (qsizetype i = 0; i < glyphs.size() && i < ideographs.size(); ++i)
        if (glyphs[i] != 0 && !ideographOfGlyph.contains(glyphs[i])) ideographOfGlyph.insert(glyphs[i], ideographs[i].unicode());
    QString radicals;
    for (char32_t c = kFirstRadical; c <= kLastRadical; ++c) radicals += QChar(char16_t(c));
    const QList<quint32> radicalGlyphs = raw.glyphIndexesForString(radicals);
    for (qsizetype i = 0; i < radicalGlyphs.size() && i < radicals.size(); ++i) {
        const auto it = ideographOfGlyph.constFind(radicalGlyphs[i]);
        if (radicalGlyphs[i] != 0 && it != ideographOfGlyph.constEnd() && !out.contains(radicals[i].unicode()))
            out.insert(radicals[i].unicode(), *it);
    }
}

// Four upper-case hex digits, as a ToUnicode map writes a 16-bit code: 0x2F49 gives "2F49", 0x41
// gives "0041".
QByteArray Hex4(char16_t c) { return QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0'); }

// One ToUnicode map with each destination renamed: the codes of a linear range that
// holds one are listed one by one.
QByteArray RenameInCMap(const QByteArray& cmap, const QHash<char16_t, char16_t>& ideographs, bool* changed) {
    // Matches "<a> <b> rest". In a bfchar section, a is the code and b the destination. In a
    // bfrange section, a and b are the low and high codes and rest is the destination.
    static const QRegularExpression range(QStringLiteral("^\\s*<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(.*)$"));
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>"));
    const auto named = [&](const QString& h) -> QString {
        // Only four-digit destinations are single UTF-16 units; longer ones (pairs or strings)
        // pass unchanged.
        if (h.size() != 4) return h;
        const char16_t c = char16_t(h.toUInt(nullptr, 16));
        const auto it = ideographs.constFind(c);
        if (it == ideographs.constEnd()) return h;
        *changed = true;
        return QString::fromLatin1(Hex4(*it));
    };
    QStringList out;
    enum { None, Ranges, Chars } section = None;
    for (const QString& line : QString::fromLatin1(cmap).split(QLatin1Char('\n'))) {
        // Section keywords switch the mode. The keyword lines themselves do not match range and
        // are copied unchanged, as is everything outside a section.
        if (line.endsWith(QLatin1String("beginbfrange"))) section = Ranges;
        else if (line.endsWith(QLatin1String("beginbfchar"))) section = Chars;
        else if (line.startsWith(QLatin1String("endbf"))) section = None;
        const auto m = range.match(line);
        if (section == None || !m.hasMatch()) {
            out << line;
            continue;
        }
        const QString lo = m.captured(1), hi = m.captured(2), rest = m.captured(3).trimmed();
        if (section == Chars) {
            // "<code> <destination>": the second is the character.
            out << QStringLiteral("<%1> <%2>").arg(lo, named(hi));
            continue;
        }
        // An explicit destination array: each entry is renamed in place and the codes stay as they
        // are.
        if (rest.startsWith(QLatin1Char('['))) {
            QString list = rest;
            QStringList names;
            for (auto it = hex.globalMatch(rest); it.hasNext();) names << QLatin1Char('<') + named(it.next().captured(1)) + QLatin1Char('>');
            list = QLatin1Char('[') + names.join(QLatin1Char(' ')) + QStringLiteral(" ]");
            out << QStringLiteral("<%1> <%2> %3").arg(lo, hi, list);
            continue;
        }
        // "<lo> <hi> <first>": consecutive characters from the first.
        const auto d = hex.match(rest);
        const uint first = d.hasMatch() ? d.captured(1).toUInt(nullptr, 16) : 0;
        // For example, <0010> <0013> <2F48> covers 4 codes, named 2F48 to 2F4B in turn. That range
        // is rewritten only if one of those names is to be renamed, since a renamed destination
        // breaks the consecutive run.
        const uint count = hi.toUInt(nullptr, 16) - lo.toUInt(nullptr, 16) + 1;
        bool any = false;
        for (uint k = 0; d.hasMatch() && d.captured(1).size() == 4 && k < count; ++k)
            any = any || ideographs.contains(char16_t(first + k));
        if (!any) {
            out << line;
            continue;
        }
        QStringList names;
        // With 2F49 → 6708, the example above becomes <0010> <0013> [<2F48> <6708> <2F4A> <2F4B>
        // ].
        for (uint k = 0; k < count; ++k) names << QLatin1Char('<') + named(QString::fromLatin1(Hex4(char16_t(first + k)))) + QLatin1Char('>');
        out << QStringLiteral("<%1> <%2> [%3 ]").arg(lo, hi, names.join(QLatin1Char(' ')));
    }
    return out.join(QLatin1Char('\n')).toLatin1();
}

// One in-use entry of the cross-reference table and the byte position of its object.
struct XrefEntry {
    qsizetype at;      // where its ten offset digits stand in the file
    qint64 offset;
};

}  // namespace

// Each font's table is built once per font key and kept for the program's lifetime. The lock
// covers both the lookup and the insertion into the shared cache. For a radical found in several
// fonts, the first font in the list wins.
QHash<char16_t, char16_t> RadicalIdeographs(const QList<QFont>& fonts) {
    static QMutex lock;
    static QHash<QString, QHash<char16_t, char16_t>> known;
    QHash<char16_t, char16_t> out;
    for (QFont f : fonts) {
        f.setPointSize(12);  // the glyphs a font maps do not change with its size
        const QString key = f.key();
        QMutexLocker hold(&lock);
        auto it = known.find(key);
        if (it == known.end()) {
            QHash<char16_t, char16_t> one;
            AddRadicalsOf(f, one);
            it = known.insert(key, one);
        }
        for (auto r = it->constBegin(); r != it->constEnd(); ++r)
            if (!out.contains(r.key())) out.insert(r.key(), r.value());
    }
    return out;
}

// Looks only at characters of the text above space. For each, it takes the lowest code point
// sharing that character's glyph. When that code point differs, the pair is recorded. Example: a
// font drawing U+2F49 and U+6708 with one glyph gives 月 the name 2F49, so out[2F49] = 6708. The
// first font that yields a name wins.
QHash<char16_t, char16_t> PrintedCharacters(const QString& printed, const QList<QFont>& fonts) {
    // Per font, the lowest code point of each glyph: the one Qt names it after.
    static QMutex lock;
    static QHash<QString, QHash<quint32, char16_t>> known;
    QSet<char16_t> chars;
    for (QChar c : printed)
        if (c.unicode() > 0x20 && !IsSurrogate(c.unicode())) chars.insert(c.unicode());
    QHash<char16_t, char16_t> out;
    for (QFont f : fonts) {
        f.setPointSize(12);
        const QRawFont raw = ChineseRawFont(f);
        if (!raw.isValid()) continue;
        QMutexLocker hold(&lock);
        auto lowest = known.find(f.key());
        if (lowest == known.end()) {
            // Scans the whole Basic Multilingual Plane once per font key, so later calls only look
            // up single characters.
            QString all;
            for (char32_t c = 0x21; c <= 0xFFFF; ++c)
                if (!IsSurrogate(char16_t(c))) all += QChar(char16_t(c));
            const QList<quint32> glyphs = raw.glyphIndexesForString(all);
            QHash<quint32, char16_t> first;
            for (qsizetype i = 0; i < glyphs.size() && i < all.size(); ++i)
                if (glyphs[i] != 0 && !first.contains(glyphs[i])) first.insert(glyphs[i], all[i].unicode());
            lowest = known.insert(f.key(), first);
        }
        for (char16_t c : std::as_const(chars)) {
            const QList<quint32> g = raw.glyphIndexesForString(QString(QChar(c)));
            if (g.isEmpty() || g.first() == 0) continue;
            const char16_t named = lowest->value(g.first(), c);
            if (named != c && !out.contains(named)) out.insert(named, c);
        }
    }
    return out;
}

// Any layout other than one classic xref table with plain offsets returns the input unchanged,
// never a half-edited file.
QByteArray NameGlyphs(const QByteArray& pdf, const QHash<char16_t, char16_t>& ideographs) {
    if (ideographs.isEmpty()) return pdf;
    // The cross-reference table: where each object starts.
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0) return pdf;
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+)"));
    // "startxref" is 9 bytes long. The 24 bytes after it allow room for whitespace and the offset
    // digits.
    const auto xrefAt = number.match(QString::fromLatin1(pdf.mid(startxref + 9, 24)));
    if (!xrefAt.hasMatch()) return pdf;
    const qsizetype xref = xrefAt.captured(1).toLongLong();
    // The offset must lie inside the file and land on the "xref" keyword.
    if (xref <= 0 || xref >= pdf.size() || !pdf.mid(xref).startsWith("xref")) return pdf;
    std::map<int, XrefEntry> objects;
    {
        // Each subsection header "first count" is followed by count entries of exactly 20 bytes.
        // An entry holds 10 offset digits, a space, 5 generation digits, a space, the n or f flag
        // at byte 17, and a two-byte line end. A header "0 6" therefore covers objects 0 to 5.
        qsizetype at = xref + 4;
        static const QRegularExpression subsection(QStringLiteral("^\\s*(\\d+) (\\d+)\\s*\\n"));
        for (;;) {
            const auto m = subsection.match(QString::fromLatin1(pdf.mid(at, 40)));
            if (!m.hasMatch()) break;
            const int first = m.captured(1).toInt(), count = m.captured(2).toInt();
            at += m.capturedLength(0);
            for (int i = 0; i < count; ++i, at += 20) {
                // A table cut short leaves the whole file as it is.
                if (at + 20 > pdf.size()) return pdf;
                if (pdf.at(at + 17) == 'n') objects[first + i] = {at, pdf.mid(at, 10).toLongLong()};
            }
        }
    }
    // Each ToUnicode map rewritten where it needs it: (offset, old length, new bytes).
    struct Change {
        qint64 from, to;
        QByteArray bytes;
    };
    std::vector<Change> changes;
    // Several fonts may name the same map, and seen makes sure each map object is rewritten only
    // once.
    static const QRegularExpression toUnicode(QStringLiteral("/ToUnicode\\s+(\\d+)\\s+0\\s+R"));
    static const QRegularExpression lengthKey(QStringLiteral("/Length\\s+(\\d+)(\\s+\\d+\\s+R)?"));
    QList<int> seen;
    const QString text = QString::fromLatin1(pdf);
    for (auto it = toUnicode.globalMatch(text); it.hasNext();) {
        const int object = it.next().captured(1).toInt();
        if (seen.contains(object) || !objects.count(object)) continue;
        seen << object;
        const qint64 start = objects[object].offset;
        // The first "stream" after the object's start ends its dictionary. /Length gives how many
        // data bytes follow.
        const qsizetype streamAt = pdf.indexOf("stream", start);
        if (streamAt < 0) continue;
        const QString dict = QString::fromLatin1(pdf.mid(start, streamAt - start));
        const auto len = lengthKey.match(dict);
        // Compressed or with an indirect length: not as Qt writes its maps, left alone.
        if (!len.hasMatch() || !len.captured(2).isEmpty() || dict.contains(QLatin1String("/Filter"))) continue;
        // The data starts after "stream" and its line end, either CRLF or LF.
        qsizetype dataAt = streamAt + 6;
        if (pdf.mid(dataAt, 2) == "\r\n") dataAt += 2;
        else if (pdf.at(dataAt) == '\n') dataAt += 1;
        const qsizetype length = len.captured(1).toLongLong();
        bool changed = false;
        const QByteArray cmap = RenameInCMap(pdf.mid(dataAt, length), ideographs, &changed);
        if (!changed) continue;
        // The dictionary gets the new length. The change spans from the object's start to the end
        // of the old data, so "endstream" and what follows keep their bytes.
        QByteArray head = pdf.mid(start, dataAt - start);
        head.replace(len.capturedStart(0), len.capturedLength(0), "/Length " + QByteArray::number(cmap.size()));
        changes.push_back({start, dataAt + length, head + cmap});
    }
    if (changes.empty()) return pdf;
    std::sort(changes.begin(), changes.end(), [](const Change& a, const Change& b) { return a.from < b.from; });
    // Adds the growth of every change that begins before the offset. Example: changes at 500 (+12
    // bytes) and 900 (−4 bytes) move offset 700 to 712 and offset 1000 to 1008.
    const auto moved = [&changes](qint64 offset) {
        qint64 shift = 0;
        for (const Change& c : changes)
            if (c.from < offset) shift += c.bytes.size() - (c.to - c.from);
        return offset + shift;
    };
    QByteArray out = pdf;
    // Offsets first (the table lies after every object), then the objects from the last.
    for (const auto& [object, e] : objects) out.replace(e.at, 10, QByteArray::number(moved(e.offset)).rightJustified(10, '0'));
    const QByteArray newXref = QByteArray::number(moved(xref));
    // The startxref number may change its width, but it lies after the table and every object, so
    // no position used later shifts.
    out.replace(startxref + 9 + xrefAt.capturedStart(1), xrefAt.capturedLength(1), newXref);
    // Working from the last change keeps the from and to offsets of every earlier change valid.
    for (auto c = changes.rbegin(); c != changes.rend(); ++c) out.replace(c->from, c->to - c->from, c->bytes);
    return out;
}

// Wraps the fixed names in a callable and delegates to the general form.
bool WritePdfFile(const QString& fileName, const QHash<char16_t, char16_t>& names, const std::function<void(QPdfWriter&)>& setUp,
                  const std::function<bool(QPainter&, QPdfWriter&)>& paint) {
    return WritePdfFile(fileName, [&names] { return names; }, setUp, paint);
}

// Nothing touches the file until painting has succeeded. Names are asked for only after the
// painter has ended, so any names gathered while painting are complete.
bool WritePdfFile(const QString& fileName, const std::function<QHash<char16_t, char16_t>()>& names,
                  const std::function<void(QPdfWriter&)>& setUp, const std::function<bool(QPainter&, QPdfWriter&)>& paint) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The scope ends both the painter and the writer before the buffer's bytes are read.
        QPdfWriter pdf(&buffer);
        if (setUp) setUp(pdf);
        QPainter painter;
        if (!painter.begin(&pdf)) return false;
        const bool painted = paint(painter, pdf);
        if (!painter.end() || !painted) return false;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file
    // unchanged.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(NameGlyphs(buffer.data(), names()));
    return file.commit();
}

}  // namespace kv
