#pragma once
#include <QApplication>

namespace kv {

// Every exception that escapes an event handler reaches the application handler;
// the window stays usable.
class KvApplication : public QApplication {
    Q_OBJECT
public:
    KvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Qt's own Chinese texts for its standard dialogs (file, print, page set-up, colour)
// and buttons, from the system's Qt translations; false when they are not installed.
bool InstallQtTranslations(QCoreApplication& app);

// The program entry: splash, data module, main window, logon or first-run set-up.
int RunProgram(KvApplication& app);

}  // namespace kv
