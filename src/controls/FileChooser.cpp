/*
 * Parses a "name|patterns|name|patterns" filter into name/pattern pairs and uses them in three
 * ways: plain patterns, Qt name-filter strings, and a match test on a file name. Each pattern is
 * trimmed, "*," is repaired to "*.", and every cased letter becomes a two-case class, so matching
 * ignores case. ChooseOpenFile builds a non-native QFileDialog from those filters with Chinese
 * captions, runs it modally and returns the first selected path.
 */
#include "controls/FileChooser.h"

#include "controls/ModalRunner.h"
#include "controls/WindowKeys.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeView>

namespace kv {

namespace {

struct FilterPair {
    QString name;
    QStringList patterns;
};

// "*,Jpeg" is a slip for "*.Jpeg": without the fix JPEG files would never be offered.
QString cleanPattern(QString p) {
    p = p.trimmed();
    if (p.startsWith(QLatin1String("*,"))) p[1] = QLatin1Char('.');
    return p;
}

QString anyCase(const QString& pattern) {
    QString out;
    for (const QChar c : pattern) {
        // Letters without case, such as Chinese characters, have equal lower and upper forms and
        // are copied unchanged; "*.Bmp" becomes "*.[Bb][Mm][Pp]".
        if (c.isLetter() && c.toLower() != c.toUpper())
            out += QLatin1Char('[') + c.toUpper() + c.toLower() + QLatin1Char(']');
        else
            out += c;
    }
    return out;
}

std::vector<FilterPair> pairs(const QString& filter) {
    std::vector<FilterPair> out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Parts are taken two at a time, so an odd last part is ignored: "BMP|*.Bmp|X" gives one pair.
    // A pair whose patterns are all blank is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        FilterPair pair{parts[i].trimmed(), {}};
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (!cleanPattern(p).isEmpty()) pair.patterns << anyCase(cleanPattern(p));
        if (!pair.patterns.isEmpty()) out.push_back(pair);
    }
    return out;
}

}  // namespace

QStringList FileFilterPatterns(const QString& filter) {
    QStringList out;
    for (const auto& p : pairs(filter)) out << p.patterns;
    return out;
}

QStringList QtFileFilters(const QString& filter) {
    QStringList out;
    for (const auto& p : pairs(filter))
        out << (p.name.isEmpty() ? p.patterns.join(QLatin1Char(' '))
                                 : p.name + QStringLiteral(" (") + p.patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    // With no usable pair the dialog still gets one filter that shows every file.
    if (out.isEmpty()) out << QStringLiteral("* (*)");
    return out;
}

bool FileFilterMatches(const QString& filter, const QString& fileName) {
    const QStringList patterns = FileFilterPatterns(filter);
    // An empty or pattern-less filter accepts every name.
    if (patterns.isEmpty()) return true;
    for (const QString& p : patterns) {
        // wildcardToRegularExpression anchors the pattern, so "*.[Bb][Mm][Pp]" must match the
        // whole name, not a part of it.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(p));
        if (re.match(fileName).hasMatch()) return true;
    }
    return false;
}

QString ChooseOpenFile(const QString& filter, const QString& directory, QWidget* parent) {
    QFileDialog dialog(parent ? parent : QApplication::activeWindow(), QStringLiteral("打开"), directory);
    // Qt's own dialog: it takes the captions below and behaves alike on every desktop.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(QtFileFilters(filter));
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("查找范围:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("文件名:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("文件类型:"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("打开"));
    dialog.setLabelText(QFileDialog::Reject, QStringLiteral("取消"));
    // Names whole, in one column: a shop's backup archives differ only by the time at their end.
    dialog.setViewMode(QFileDialog::Detail);
    // The lookup is by object name; when no such tree view is found, the column keeps its default
    // width.
    if (auto* names = dialog.findChild<QTreeView*>(QStringLiteral("treeView")))
        names->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    dialog.resize(900, 520);
    FitOnScreen(&dialog);
    if (RunModal(dialog) != QDialog::Accepted) return {};
    // value(0) gives an empty string when nothing was selected.
    return dialog.selectedFiles().value(0);
}

}  // namespace kv
