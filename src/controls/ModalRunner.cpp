/*
 * RunModal hands each dialog to one shared runner and falls back to QDialog::exec when that runner
 * is empty. ScopedModalScript swaps in a runner that shows the dialog and lets a script drive it,
 * then puts the earlier runner back when it ends.
 */
#include "controls/ModalRunner.h"

#include <QApplication>
#include <QPointer>

namespace kv {

namespace {
ModalRunner& runner() {
    static ModalRunner r;
    return r;
}
}  // namespace

int RunModal(QDialog& dialog) {
    if (runner()) return runner()(dialog);
    return dialog.exec();
}

ModalRunner SetModalRunner(ModalRunner r) {
    ModalRunner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

ScopedModalScript::ScopedModalScript(std::function<void(QDialog&)> script) {
    previous_ = SetModalRunner([this, script = std::move(script)](QDialog& d) {
        ++runs_;
        const QPointer<QWidget> before = QApplication::activeWindow();
        // The result is preset to Rejected, so a script that closes nothing leaves that result.
        d.setResult(QDialog::Rejected);
        d.show();
        d.activateWindow();
        script(d);
        const int result = d.result();
        d.hide();
        // The window the dialog came over is active again, as after a modal loop on a desktop.
        if (before && before != &d && before->isVisible()) QApplication::setActiveWindow(before);
        return result;
    });
}

ScopedModalScript::~ScopedModalScript() { SetModalRunner(std::move(previous_)); }

}  // namespace kv
