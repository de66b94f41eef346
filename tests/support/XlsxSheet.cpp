/*
 * Pulls the shared strings, the styles, the workbook and the first worksheet out of the .xlsx with
 * the external unzip program, and walks each part with QXmlStreamReader. Shared strings and style
 * tables are read first because cells refer to both by index. Each cell's value is then resolved
 * through them and stored under its reference.
 */
#include "XlsxSheet.h"

#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>

namespace kvtest {

namespace {
// Writes the part's bytes to standard output with unzip -p and waits at most 20 seconds. Whatever
// was printed is returned, so a missing part or a failed run gives an empty array, and the reader
// loops below then find no elements.
QByteArray unzipPart(const QString& file, const QString& part) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    p.waitForFinished(20000);
    return p.readAllStandardOutput();
}
}  // namespace

// Only looks the program up on the search path; it does not run it.
bool CanReadXlsx() { return !QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty(); }

QMap<QString, XlsxCell> ReadXlsxSheet(const QString& file, QString* sheetName) {
    QStringList shared;
    // Each t element's text is collected in document order, and a string cell's v value later
    // indexes into this list.
    QXmlStreamReader s(unzipPart(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("t")) shared << s.readElementText();
    // Styles whose number format is text (built-in 49, or a format "@"), and each
    // style's own format code.
    QList<bool> textStyle;
    QStringList styleFormat;
    QStringList textFormats{QStringLiteral("49")};
    QMap<QString, QString> codes;
    QXmlStreamReader st(unzipPart(file, QStringLiteral("xl/styles.xml")));
    // Only xf elements inside cellXfs are cell styles; cellStyleXfs holds xf elements too, and the
    // flag keeps them out, so entry n of textStyle and styleFormat matches style index n.
    bool inXfs = false;
    while (!st.atEnd()) {
        st.readNext();
        if (st.isStartElement() && st.name() == QLatin1String("numFmt")) {
            const QString id = st.attributes().value(QLatin1String("numFmtId")).toString();
            codes.insert(id, st.attributes().value(QLatin1String("formatCode")).toString());
            // A custom format whose code is "@" is text as well; numFmts precede cellXfs in
            // styles.xml, so this list is complete before the xf entries consult it.
            if (codes.value(id) == QLatin1String("@")) textFormats << id;
        }
        if (st.isStartElement() && st.name() == QLatin1String("cellXfs")) inXfs = true;
        if (st.isEndElement() && st.name() == QLatin1String("cellXfs")) inXfs = false;
        if (inXfs && st.isStartElement() && st.name() == QLatin1String("xf")) {
            const QString id = st.attributes().value(QLatin1String("numFmtId")).toString();
            textStyle << textFormats.contains(id);
            // A built-in id has no numFmt entry, so its code comes back empty, as does the general
            // format 0.
            styleFormat << codes.value(id);
        }
    }
    if (sheetName) {
        QXmlStreamReader wb(unzipPart(file, QStringLiteral("xl/workbook.xml")));
        // Each sheet element overwrites the name, so a one-sheet workbook yields that sheet's
        // name.
        while (!wb.atEnd())
            if (wb.readNext() == QXmlStreamReader::StartElement && wb.name() == QLatin1String("sheet"))
                *sheetName = wb.attributes().value(QLatin1String("name")).toString();
    }
    QMap<QString, XlsxCell> cells;
    QXmlStreamReader x(unzipPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement || x.name() != QLatin1String("c")) continue;
        const QString ref = x.attributes().value(QLatin1String("r")).toString();
        XlsxCell c;
        // t="s" marks a shared-string cell whose v holds an index; any other type keeps v as
        // written.
        c.text = x.attributes().value(QLatin1String("t")) == QLatin1String("s");
        // A missing s attribute reads as 0, the default style.
        const int style = x.attributes().value(QLatin1String("s")).toInt();
        // The bounds check keeps a style index past the parsed xf list from indexing out of range;
        // such a cell counts as not text-formatted, and value() gives it an empty format.
        c.textFormat = style < textStyle.size() && textStyle[style];
        c.format = styleFormat.value(style);
        // Walks the c element's children; only v is kept, and others such as f are skipped so the
        // reader stays at the cell's level.
        while (x.readNextStartElement()) {
            if (x.name() == QLatin1String("v")) {
                const QString v = x.readElementText();
                // An index beyond the shared list yields an empty string through value().
                c.value = c.text ? shared.value(v.toInt()) : v;
            } else {
                x.skipCurrentElement();
            }
        }
        // A cell without v is still stored, with an empty value.
        cells.insert(ref, c);
    }
    return cells;
}

}  // namespace kvtest
