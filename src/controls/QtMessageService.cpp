#include "controls/QtMessageService.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace kv {

// What the window manager shows: the caption and the program's name after it.
QString WindowCaptionText(const QString& caption) {
    const QString program = QGuiApplication::applicationDisplayName();
    return program.isEmpty() || program == caption ? caption : caption + QStringLiteral(" — ") + program;
}

bool QtMessageService::show(MessageKind kind, const QString& caption, const QString& text, QObject* owner) {
    QWidget* parent = qobject_cast<QWidget*>(owner);
    if (!parent) parent = QApplication::activeWindow();
    if (parent) {
        parent = parent->window();
        parent->raise();
        parent->activateWindow();
    }
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setWindowFlags(box.windowFlags() | Qt::WindowStaysOnTopHint);
    switch (kind) {
    case MessageKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        break;
    case MessageKind::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageKind::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageKind::Information: box.setIcon(QMessageBox::Information); break;
    }
    if (kind != MessageKind::Question) {
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    }
    // The box is sized by its text; a short text under a long caption would have the
    // window manager cut the caption off. Room for the caption, its icon and buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const int caption = box.fontMetrics().horizontalAdvance(WindowCaptionText(box.windowTitle())) * 6 / 5 + 120;
        grid->addItem(new QSpacerItem(caption, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    return box.exec() == QMessageBox::Yes || kind != MessageKind::Question;
}

}  // namespace kv
