#pragma once
// Reads back the first sheet of an .xlsx workbook as written (unzip and the XML of
// the parts), so a test sees what a spreadsheet program would show.

#include <QMap>
#include <QString>

namespace kvtest {

struct XlsxCell {
    QString value;
    bool text = false;        // a string cell
    bool textFormat = false;  // with the number format "@"
    QString format;           // the cell's own number format code, empty for the general one
};

// False when the unzip program is missing (the caller skips with that reason).
bool CanReadXlsx();
// The first sheet's cells by reference ("A1"), and the sheet's name.
QMap<QString, XlsxCell> ReadXlsxSheet(const QString& file, QString* sheetName = nullptr);

}  // namespace kvtest
