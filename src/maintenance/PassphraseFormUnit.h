#pragma once
// "备份文件口令输入窗口": the passphrase of an encrypted archive, typed hidden.

#include "controls/KVDialog.h"
#include "maintenance/ArchiveCrypt.h"

class QPushButton;

namespace kv {

class TKVEdit;

class TPassphraseForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TPassphraseForm(QWidget* parent = nullptr);
    QString passphrase() const;
    TKVEdit* passphraseBox() const { return box_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool enterPressed(QWidget* field) override;

private:
    void confirm();
    TKVEdit* box_;
    QPushButton* ok_;
    QPushButton* close_;
};

// The key an encrypted archive needs: its passphrase typed in the window above, or its
// key file chosen. Not set when the user gave none.
ArchiveKey AskArchiveKey(ArchiveKey::Kind kind, QWidget* owner);

}  // namespace kv
