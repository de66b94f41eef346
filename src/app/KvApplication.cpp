/*
 * Starts the program and keeps it running. KvApplication installs Qt's Chinese texts when it is
 * built, and its notify override sends every exception that escapes an event handler to the
 * application handler. RunProgram installs the message and wait services before anything can warn,
 * then shows the splash, connects the data module and builds the main window, and waits out the
 * splash timer. It then asks for a logon, or for the first administrator when there is none,
 * before it shows the main window maximised. It returns 1 when start-up fails, 0 when the logon is
 * cancelled, and otherwise the event loop's exit code.
 */
#include "app/KvApplication.h"

#include "app/AboutFormUnit.h"
#include "app/BusyWaitDisplay.h"
#include "app/DMUnit.h"
#include "app/EnrolFormUnit.h"
#include "app/LogonFormUnit.h"
#include "app/LogonLogic.h"
#include "app/MainFormUnit.h"
#include "app/ShowFormUnit.h"
#include "controls/QtMessageService.h"
#include "controls/ReadWaitDisplay.h"
#include "data/AppValues.h"
#include "data/ErrorHandler.h"
#include "maintenance/MaintenanceWindows.h"
#include "data/ShopUse.h"
#include "platform/BackupNotice.h"
#include "platform/Settings.h"
#include "platform/Version.h"

#include <QFont>
#include <QLibraryInfo>
#include <QScreen>
#include <QTranslator>

namespace kv {

KvApplication::KvApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("kvshop"));
    setApplicationVersion(ProgramVersion());
    InstallQtTranslations(*this);
}

bool InstallQtTranslations(QCoreApplication& app) {
    // The program speaks Chinese whatever the desktop's language.
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // True as soon as either catalogue loads; false only when both fail.
    bool any = false;
    for (const char* catalogue : {"qtbase", "qtserialport"}) {
        // Each translator is owned by the application. It is deleted at once if it fails to load
        // or to install, so only working ones stay.
        auto* t = new QTranslator(&app);
        if (t->load(QString::fromLatin1(catalogue) + QStringLiteral("_zh_CN"), dir) && app.installTranslator(t)) {
            any = true;
        } else {
            delete t;
        }
    }
    return any;
}

bool KvApplication::notify(QObject* receiver, QEvent* event) {
    try {
        // Any exception is caught here, not only std::exception. Returning true marks the event as
        // handled, so event dispatch goes on and the program stays up.
        return QApplication::notify(receiver, event);
    } catch (...) {
        HandleCurrentException(receiver);
        return true;
    }
}

int RunProgram(KvApplication& app) {
    InstallMessageService(std::make_unique<QtMessageService>());
    InstallBusyWaitDisplay();
    InstallReadWaitDisplay();
    // Without a primary screen, AppScreenWidth keeps whatever value it had.
    if (const QScreen* s = QApplication::primaryScreen()) AppScreenWidth = s->geometry().width();
    QFont font = QApplication::font();
    // The current family comes last, so it is used when neither CJK family is present.
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"), font.family()});
    QApplication::setFont(font);

    auto splash = std::make_unique<TShowForm>();
    // Repainting and processing events makes the splash draw before the slow database connection
    // begins.
    splash->show();
    splash->repaint();
    QApplication::processEvents();
    QApplication::setApplicationDisplayName(QStringLiteral("丰和超市收银管理系统"));

    // How other processes (a second till, cron's kvshop-admin) see this one.
    SetProcessName(QStringLiteral("收银程序"));
    SetProcessTill(TillNumber());
    TDM dm;
    // Either failure has already been reported (the main window's constructor reports a failed
    // connection), so the program just ends with 1.
    if (dm.startFailed()) return 1;
    TMainForm main(dm);
    if (main.createFailed()) return 1;
    // The lambda holds main by reference. This is valid because main lives until RunProgram
    // returns, which is after the event loop ends.
    main.BackupOffer = [&main] { StartupBackup(&main); };
    TAboutForm about(&main);

    while (!splash->timerDone()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    splash.reset();

    // The nightly backup has no screen: its failure is said here, once.
    const QString backupNotice = TakeBackupFailureNotice();
    if (!backupNotice.isEmpty()) ShowWarning(backupNotice);

    int admins = 0;
    try {
        // An error while counting is reported and ends the program with 1, because no logon can be
        // checked without the user table.
        admins = CountAdministrators();
    } catch (const std::exception& e) {
        HandleAppException(nullptr, e);
        return 1;
    }
    // With no administrator yet, the enrol window creates the first one instead of asking for a
    // logon. Cancelling either window ends the program with 0.
    if (admins > 0) {
        TLogonForm logon;
        if (logon.exec() != QDialog::Accepted) return 0;
    } else {
        TEnrolForm enrol;
        if (enrol.exec() != QDialog::Accepted) return 0;
    }
    main.showMaximized();
    // While the shop is open a disk failure loses minutes, not the day.
    StartHourlySnapshots(&main);
    return app.exec();
}

}  // namespace kv
