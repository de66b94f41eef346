#pragma once
// The catalogue import of kvshop-admin: a CSV file of goods rows (RFC 4180, UTF-8 or
// GBK), column names from the goods table or the goods window's captions, a category
// path column "商品类别". All rows go in one transaction or none do.

#include <QString>
#include <QStringList>

namespace kv {

struct GoodsImportResult {
    int added = 0;
    int updated = 0;
    QStringList errors;  // "line N: reason"; nothing was imported when not empty
};

// Reads and imports the file into the open main database.
GoodsImportResult ImportGoodsCsv(const QString& path);
// The same on text already read (bytes as in a file).
GoodsImportResult ImportGoodsCsvData(const QByteArray& bytes);

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks.
// Each record keeps the number of its first line.
struct CsvRecord {
    int line = 0;
    QStringList fields;
};
QList<CsvRecord> ParseCsv(const QString& text, QString* error = nullptr);
// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), otherwise GBK.
QString DecodeCsvBytes(const QByteArray& bytes);

}  // namespace kv
