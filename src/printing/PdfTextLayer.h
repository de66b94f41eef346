#pragma once
// The text layer of the PDF files we write. Qt's PDF writer names each glyph of a font
// (its ToUnicode map) after the lowest code point that the font maps to the glyph. A
// CJK font draws a Kangxi or supplementary radical (U+2F49 ⽉, U+2EF0 ⻰) with the glyph
// of its ideograph (U+6708 月, U+9F99 龙), so the text of a saved page read radicals: a
// search for 金额 or 大米 found nothing and copied text was wrong, though the page looked
// right. The maps are rewritten after the ideographs that share those glyphs.

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <functional>

class QPainter;
class QPdfWriter;

namespace kv {

// The names to give glyphs: the code point Qt names a glyph after → the character to
// name it after. For text not known in advance: each radical → the unified ideograph
// drawn with the same glyph in the fonts (each with its fallback for Chinese text).
QHash<char16_t, char16_t> RadicalIdeographs(const QList<QFont>& fonts);
// For a known text: each character of it that shares its glyph with a lower code point
// (a radical, or ¥ beside ￥) → that character, so the text reads as printed.
QHash<char16_t, char16_t> PrintedCharacters(const QString& printed, const QList<QFont>& fonts);

// The PDF with every ToUnicode map's code points renamed by the names and its
// cross-reference table moved with the changed objects; the bytes as they are when
// nothing needs it or the file is not laid out as Qt writes it.
QByteArray NameGlyphs(const QByteArray& pdf, const QHash<char16_t, char16_t>& names);

// Writes a PDF file painted by `paint` on a writer set up by `setUp`, its text layer
// named by `names`. False when painting or writing fails.
bool WritePdfFile(const QString& fileName, const QHash<char16_t, char16_t>& names, const std::function<void(QPdfWriter&)>& setUp,
                  const std::function<bool(QPainter&, QPdfWriter&)>& paint);
// The same with names known once the pages are painted (asked after `paint`).
bool WritePdfFile(const QString& fileName, const std::function<QHash<char16_t, char16_t>()>& names,
                  const std::function<void(QPdfWriter&)>& setUp, const std::function<bool(QPainter&, QPdfWriter&)>& paint);

}  // namespace kv
