#pragma once
#include "data/MessageService.h"

namespace kv {

// The caption as the window manager shows it (with the program's name after it), for
// sizing a window so that its caption is not cut off.
QString WindowCaptionText(const QString& caption);

// Modal, always-on-top boxes owned by the active window.
class QtMessageService : public MessageService {
public:
    bool show(MessageKind kind, const QString& caption, const QString& text, QObject* owner) override;
};

}  // namespace kv
