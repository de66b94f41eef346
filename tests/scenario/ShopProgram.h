#pragma once
// The program as a shop meets it, for the stories: one shop folder with its own
// KVSHOP_HOME, the data module and the main window started as main() starts them,
// the logon typed into the real logon window, menu commands chosen from the menu.

#include "TestDatabase.h"
#include "Typing.h"
#include "app/DMUnit.h"
#include "app/KVMainUnit.h"
#include "app/LogonFormUnit.h"
#include "app/MainFormUnit.h"
#include "controls/KVComboEdit.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "forms/ExclusionGroups.h"
#include "forms/KVBaseFormUnit.h"

#include <QAction>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace kvtest {

class ShopProgram {
public:
    ShopProgram() { qputenv("KVSHOP_HOME", home().toUtf8()); }
    ~ShopProgram() { stop(); }

    QString home() const { return dir_.path() + QStringLiteral("/home"); }
    QString dataDir() const { return dir_.path() + QStringLiteral("/shop/data"); }
    QString path(const QString& name) const { return dir_.filePath(name); }

    // The data module and the main window, as main() creates them before the logon.
    bool create() {
        stop();
        kv::ExclusionCounters::reset();
        dm_ = std::make_unique<kv::TDM>();
        if (dm_->startFailed()) return false;
        main_ = std::make_unique<kv::TMainForm>(*dm_);
        return !main_->createFailed();
    }
    // The main window after a successful logon or set-up, with its start-up chores run.
    bool showMain() {
        main_->show();
        if (!QTest::qWaitForWindowExposed(main_.get())) return false;
        QTest::qWait(10);
        return true;
    }
    // The program started again and the user logged on by name and password.
    bool logOn(const QString& name, const QString& password) {
        if (!create()) return false;
        kv::TLogonForm logon;
        logon.show();
        if (!QTest::qWaitForWindowExposed(&logon)) return false;
        TypeText(logon.userBox()->lineEdit(), name);
        QTest::keyClick(logon.userBox()->lineEdit(), Qt::Key_Return);
        QTest::keyClicks(logon.passwordBox(), password);
        QTest::keyClick(logon.passwordBox(), Qt::Key_F3);
        if (logon.result() != QDialog::Accepted) return false;
        return showMain();
    }
    void stop() {
        if (!main_) return;
        for (kv::TKVBaseForm* w : main_->findChildren<kv::TKVBaseForm*>()) w->close();
        QCoreApplication::processEvents();
        main_.reset();
        dm_.reset();
    }

    kv::TMainForm& main() { return *main_; }
    // Chooses a menu item; false when the menu has no such item.
    bool choose(const QString& command) {
        QAction* a = main_->menuAction(command);
        if (!a) return false;
        a->trigger();
        QCoreApplication::processEvents();
        return true;
    }
    // The open business window of that type, if any.
    template <class T>
    T* window() {
        for (T* w : main_->findChildren<T*>())
            if (w->isVisible()) return w;
        return nullptr;
    }

private:
    QTemporaryDir dir_;
    std::unique_ptr<kv::TDM> dm_;
    std::unique_ptr<kv::TMainForm> main_;
};

}  // namespace kvtest
