#pragma once
// The three messages a business window sends the main window's manager: it is showing,
// it was minimised, it closed. Windows and the manager meet only through this hub, the
// way the original windows met through registered window messages; delivery is queued,
// so a close is seen after the window's own close handling.

#include <QObject>

namespace kv {

class FormMessages : public QObject {
    Q_OBJECT
public:
    static FormMessages& instance();
    // A new window id, never 0 and never reused in the process.
    static int newWindowId();

    void postShow(int windowId);
    void postHide(int windowId);
    void postClose(int windowId);

signals:
    void TKVShowFormMessage(int windowId);
    void TKVHideFormMessage(int windowId);
    void TKVCloseFormMessage(int windowId);
};

}  // namespace kv
