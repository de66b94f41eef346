#pragma once
// Choosing a file to open (a backup archive, a picture) with the system's captions and
// a filter written as "BMP,JPG,JPEG|*.Bmp;*.jpg;*.Jpeg": pairs of name|patterns, "|"
// between the pairs, patterns separated by ";" and matched in any case.

#include <QString>
#include <QStringList>

class QWidget;

namespace kv {

// The patterns of every pair, each letter written as a class of both cases
// ("*.[Bb][Mm][Pp]"), usable as QDir or QFileDialog name filters.
QStringList FileFilterPatterns(const QString& filter);
// The pairs as Qt name filters: "BMP,JPG,JPEG (*.[Bb][Mm][Pp] ...)"; all files when empty.
QStringList QtFileFilters(const QString& filter);
// The bare file name matches one of the patterns.
bool FileFilterMatches(const QString& filter, const QString& fileName);

// "打开": the chosen file's full path, empty when closed.
QString ChooseOpenFile(const QString& filter, const QString& directory = {}, QWidget* parent = nullptr);

}  // namespace kv
