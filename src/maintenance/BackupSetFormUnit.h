#pragma once
// "数据备份设置窗口": where backups go (the backup folder and a second destination on
// another disk), whether each is encrypted and with what, how many archives each keeps,
// and the hourly snapshot. Per-machine settings (BackupJob.h); the window only maps
// them to fields, checks them through the logic and saves.

#include "controls/KVDialog.h"
#include "maintenance/BackupJob.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kv {

class TKVEdit;

// One destination's fields: the folder, the encryption and the retention.
class TBackupPlaceBox : public QWidget {
    Q_OBJECT
public:
    TBackupPlaceBox(const QString& caption, const QString& folderHint, QWidget* parent);
    void load(const DestinationSettings& d);
    // The settings as filled in; a typed passphrase is kept for save(). Empty, or the
    // reason (the field concerned has the focus).
    QString read(DestinationSettings& d) const;
    // Writes a typed passphrase to its private file (the path given).
    bool savePassphrase(const QString& path) const;

    TKVEdit* folderBox() const { return folder_; }
    QComboBox* encryptionBox() const { return encryption_; }
    TKVEdit* passphraseBox() const { return pass_; }
    TKVEdit* passphraseAgainBox() const { return again_; }
    TKVEdit* keyFileBox() const { return keyFile_; }
    TKVEdit* dailyBox() const { return daily_; }
    TKVEdit* weeklyBox() const { return weekly_; }
    TKVEdit* monthlyBox() const { return monthly_; }
    QPushButton* chooseFolderButton() const { return chooseFolder_; }
    QPushButton* chooseKeyButton() const { return chooseKey_; }

private:
    void showEncryption();
    QString caption_;
    TKVEdit* folder_;
    QPushButton* chooseFolder_;
    QComboBox* encryption_;
    QLabel* passLabel_;
    TKVEdit* pass_;
    QLabel* againLabel_;
    TKVEdit* again_;
    QLabel* keyLabel_;
    TKVEdit* keyFile_;
    QPushButton* chooseKey_;
    TKVEdit* daily_;
    TKVEdit* weekly_;
    TKVEdit* monthly_;
    QString storedPassphraseFile_;
};

class TBackupSetForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TBackupSetForm(QWidget* parent = nullptr);
    TBackupPlaceBox* firstBox() const { return first_; }
    TBackupPlaceBox* secondBox() const { return second_; }
    TKVEdit* hourlyMinutesBox() const { return minutes_; }
    TKVEdit* hourlyFolderBox() const { return hourlyFolder_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void save();
    TBackupPlaceBox* first_;
    TBackupPlaceBox* second_;
    TKVEdit* minutes_;
    TKVEdit* hourlyFolder_;
    QPushButton* ok_;
    QPushButton* close_;
};

// The menu's "数据备份设置" (modal, administrators only).
void RunBackupSetForm(QWidget* owner);

}  // namespace kv
