#pragma once
// Every modal window of the controls is shown through RunModal, so a test can put a
// script in place of the user while the window is "modal".

#include <QDialog>
#include <functional>

namespace kv {

// Shows the dialog modally and returns its result (QDialog::Accepted on OK).
using ModalRunner = std::function<int(QDialog&)>;

int RunModal(QDialog& dialog);
// Replaces the runner; an empty one restores QDialog::exec. Returns the previous one.
ModalRunner SetModalRunner(ModalRunner runner);

// For tests: while it lives, each modal window is shown (not run in a loop of its own)
// and handed to the script, which drives it with keys; the window's result is what
// the script left (Rejected when it closed nothing). The window active before it is
// active again afterwards, as the window system makes it after a modal loop.
class ScopedModalScript {
public:
    explicit ScopedModalScript(std::function<void(QDialog&)> script);
    ~ScopedModalScript();
    ScopedModalScript(const ScopedModalScript&) = delete;
    ScopedModalScript& operator=(const ScopedModalScript&) = delete;
    int runs() const { return runs_; }

private:
    ModalRunner previous_;
    int runs_ = 0;
};

}  // namespace kv
