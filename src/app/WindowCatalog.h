#pragma once
// Which business windows this build has, by registration name, and how to make them.
// A command whose window is not here tells the user so and opens nothing.

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

namespace kv {

class TKVBaseForm;

using WindowFactory = std::function<TKVBaseForm*(QWidget* owner)>;
using ModalWindowRunner = std::function<void(QWidget* owner)>;
// A window that shows or edits one record for another window (a document, an account
// and its money rows), given the record's columns by name.
using RecordWindowRunner = std::function<void(QWidget* owner, const QVariantHash& record)>;

class WindowCatalog {
public:
    static WindowCatalog& instance();
    void addWindow(const QString& name, WindowFactory make);
    void addModal(const QString& name, ModalWindowRunner run);
    WindowFactory window(const QString& name) const;
    ModalWindowRunner modal(const QString& name) const;
    void addRecordWindow(const QString& name, RecordWindowRunner run);
    RecordWindowRunner recordWindow(const QString& name) const;  // empty when not in this build
    bool has(const QString& name) const;

private:
    WindowCatalog();
    QHash<QString, WindowFactory> windows_;
    QHash<QString, ModalWindowRunner> modals_;
    QHash<QString, RecordWindowRunner> recordWindows_;
};

// The text shown for a command whose window this build does not have yet.
QString NotBuiltText(const QString& command);

}  // namespace kv
