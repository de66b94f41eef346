#pragma once
// The catalogue import of kvshop-admin: a CSV file of goods rows (RFC 4180, UTF-8 or
// GBK), column names from the goods table or the goods window's captions, a category
// path column "商品类别". Every row is checked before anything is written; all rows go
// in one short transaction or none do. Numbers are plain decimals with "." as the point
// and no thousands separators, not negative, at most 8 digits before the point and no
// more decimals than the shop keeps (prices and cost by the decimal settings,
// quantities by the unit).

#include <QString>
#include <QStringList>

namespace kv {

struct GoodsImportResult {
    int added = 0;
    int updated = 0;
    QStringList errors;  // "line N: reason", or the reason alone when no line is to blame;
                         // nothing was imported when not empty
};

// How long the import waits for another process writing the shop before it gives up.
inline constexpr int kImportBusyWaitMs = 60000;

// The largest catalogue the import reads (far more goods than a shop keeps).
inline constexpr qint64 kMaxCatalogueBytes = 32 * 1024 * 1024;

// Reads and imports the file into the open main database. Only a regular file (or a
// link to one) of at most kMaxCatalogueBytes is read: a device, a pipe or a folder is
// refused before anything is read from it.
GoodsImportResult ImportGoodsCsv(const QString& path);
// The same on text already read (bytes as in a file).
GoodsImportResult ImportGoodsCsvData(const QByteArray& bytes, int busyWaitMs = kImportBusyWaitMs);

// RFC 4180 records: quoted fields may hold commas, doubled quotes and line breaks.
// Each record keeps the number of its first line.
struct CsvRecord {
    int line = 0;
    QStringList fields;
};
QList<CsvRecord> ParseCsv(const QString& text, QString* error = nullptr);
// UTF-8 when the bytes are valid UTF-8 (a BOM is dropped), otherwise GBK.
QString DecodeCsvBytes(const QByteArray& bytes);
// The same, refusing a file whose lines mix UTF-8 and another encoding, or that is
// neither: then the text is empty and the error names the line.
QString DecodeCsvText(const QByteArray& bytes, QString* error);

}  // namespace kv
