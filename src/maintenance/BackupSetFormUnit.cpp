/*
 * Builds the backup settings dialog: one TBackupPlaceBox panel per destination plus an hourly
 * snapshot group, filled from BackupSettings::read() in the constructor. Each panel shows only the
 * fields of the encryption mode chosen in its combo box. Its read() turns the fields into a
 * DestinationSettings, or returns a message and focuses the field at fault. save() reads both
 * panels and the hourly fields, offers to create missing key files, runs CheckBackupSettings, and
 * only after that writes typed passphrases to their files and saves the settings, closing the
 * dialog on success.
 */
#include "maintenance/BackupSetFormUnit.h"

#include "controls/Colors.h"
#include "controls/FileChooser.h"
#include "controls/FolderFormUnit.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/MessageService.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

// The values are the positions of the combo box items added in the constructor; the two must stay
// in the same order.
enum Encryption { kPlain = 0, kPassphrase = 1, kKeyFile = 2 };
// Counted as QString::size(), so in UTF-16 code units.
constexpr int kMinPassphrase = 8;

TKVEdit* newEdit(QWidget* parent, TEditTypes type = TEditTypes::etString) {
    auto* e = new TKVEdit(parent);
    e->EditType = type;
    e->setColor(ColorFromBgr(AppEditColor));
    e->ColorOnFocus = ColorFromBgr(AppFocusColor);
    return e;
}

// At most three characters (up to 999); the width fits four zeros plus padding.
TKVEdit* newCount(QWidget* parent) {
    TKVEdit* e = newEdit(parent, TEditTypes::etInteger);
    e->setMaxLength(3);
    e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    return e;
}

// A count field: a whole number from 0 up.
bool readCount(TKVEdit* box, int& into) {
    // The text is trimmed. Blank text fails toInt, so an empty count is an error rather than zero.
    // On failure into is left unchanged.
    bool ok = false;
    const int n = box->text().trimmed().toInt(&ok);
    if (!ok || n < 0) {
        box->setFocus();
        return false;
    }
    into = n;
    return true;
}

// Beside a field that takes a typed path: Enter in the field moves on to the next
// field, not onto this button; its key (or a click) opens the chooser.
QPushButton* chooseButton(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("选择..."), parent);
    b->setAutoDefault(false);
    // Click focus keeps Tab off the button; from the keyboard it is reached through the function
    // key the form binds to it.
    b->setFocusPolicy(Qt::ClickFocus);
    return b;
}

}  // namespace

TBackupPlaceBox::TBackupPlaceBox(const QString& caption, const QString& folderHint, QWidget* parent)
    : QWidget(parent), caption_(caption) {
    auto* group = new QGroupBox(caption, this);
    folder_ = newEdit(group);
    chooseFolder_ = chooseButton(group);
    encryption_ = new QComboBox(group);
    encryption_->addItems({QStringLiteral("不加密"), QStringLiteral("用口令加密"), QStringLiteral("用密钥文件加密")});
    passLabel_ = new QLabel(QStringLiteral("口令"), group);
    pass_ = newEdit(group);
    pass_->setPasswordMode();
    againLabel_ = new QLabel(QStringLiteral("再输一次口令"), group);
    again_ = newEdit(group);
    again_->setPasswordMode();
    keyLabel_ = new QLabel(QStringLiteral("密钥文件"), group);
    keyFile_ = newEdit(group);
    chooseKey_ = chooseButton(group);
    daily_ = newCount(group);
    weekly_ = newCount(group);
    monthly_ = newCount(group);

    auto* grid = new QGridLayout(group);
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("文件夹"), group), row, 0);
    grid->addWidget(folder_, row, 1);
    grid->addWidget(chooseFolder_, row++, 2);
    // The hint row appears only for a non-empty hint, so the rows below it shift down by one.
    if (!folderHint.isEmpty()) {
        // One line: a wrapped label is squeezed when the key fields appear below it.
        grid->addWidget(new QLabel(folderHint, group), row++, 1, 1, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("加密"), group), row, 0);
    grid->addWidget(encryption_, row++, 1);
    grid->addWidget(passLabel_, row, 0);
    grid->addWidget(pass_, row++, 1);
    grid->addWidget(againLabel_, row, 0);
    grid->addWidget(again_, row++, 1);
    grid->addWidget(keyLabel_, row, 0);
    grid->addWidget(keyFile_, row, 1);
    grid->addWidget(chooseKey_, row++, 2);
    auto* keep = new QHBoxLayout;
    keep->addWidget(new QLabel(QStringLiteral("每天的最新一份保留"), group));
    keep->addWidget(daily_);
    keep->addWidget(new QLabel(QStringLiteral("天, 每周的"), group));
    keep->addWidget(weekly_);
    keep->addWidget(new QLabel(QStringLiteral("周, 每月的"), group));
    keep->addWidget(monthly_);
    keep->addWidget(new QLabel(QStringLiteral("个月"), group));
    keep->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("保留"), group), row, 0);
    grid->addLayout(keep, row++, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    // Both destinations' fields line up whether or not the passphrase rows show.
    grid->setColumnMinimumWidth(0, againLabel_->sizeHint().width());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);

    connect(encryption_, &QComboBox::currentIndexChanged, this, &TBackupPlaceBox::showEncryption);
    connect(chooseFolder_, &QPushButton::clicked, this, [this] {
        // Text beginning with "LABEL=" is not a path, so the chooser then gets no starting folder.
        // A cancelled chooser returns empty and leaves the text as it was.
        const QString chosen = ChooseFolder(folder_->text().startsWith(QStringLiteral("LABEL=")) ? QString() : folder_->text(), window());
        if (!chosen.isEmpty()) folder_->setText(chosen);
        folder_->setFocus();
    });
    connect(chooseKey_, &QPushButton::clicked, this, [this] {
        const QString chosen = ChooseOpenFile({}, QFileInfo(keyFile_->text()).absolutePath(), window());
        if (!chosen.isEmpty()) keyFile_->setText(chosen);
        keyFile_->setFocus();
    });
    // Sets the first visibility before load() runs.
    showEncryption();
}

void TBackupPlaceBox::showEncryption() {
    const int mode = encryption_->currentIndex();
    // The passphrase rows show only in mode kPassphrase and the key rows only in kKeyFile; kPlain
    // hides both.
    for (QWidget* w : {static_cast<QWidget*>(passLabel_), static_cast<QWidget*>(pass_), static_cast<QWidget*>(againLabel_),
                       static_cast<QWidget*>(again_)})
        w->setVisible(mode == kPassphrase);
    for (QWidget* w : {static_cast<QWidget*>(keyLabel_), static_cast<QWidget*>(keyFile_), static_cast<QWidget*>(chooseKey_)})
        w->setVisible(mode == kKeyFile);
    // A passphrase already kept need not be typed again.
    const QString kept = storedPassphraseFile_.isEmpty() ? QString() : QStringLiteral("不改变口令时不用输入");
    pass_->setPlaceholderText(kept);
    again_->setPlaceholderText(kept);
}

void TBackupPlaceBox::load(const DestinationSettings& d) {
    folder_->setText(d.where);
    // Remembered so that read() can keep the old passphrase file when both fields are left empty.
    storedPassphraseFile_ = d.passphraseFile;
    keyFile_->setText(d.keyFile);
    pass_->clear();
    again_->clear();
    // A key file wins when both a key file and a passphrase file are set. Changing the index
    // triggers showEncryption, but an unchanged index does not, hence the explicit call below,
    // which also refreshes the placeholders.
    encryption_->setCurrentIndex(!d.keyFile.isEmpty() ? kKeyFile : !d.passphraseFile.isEmpty() ? kPassphrase : kPlain);
    daily_->setText(QString::number(d.keep.daily));
    weekly_->setText(QString::number(d.keep.weekly));
    monthly_->setText(QString::number(d.keep.monthly));
    showEncryption();
}

// Both encryption fields are cleared first, so only the chosen mode's value remains and plain
// leaves both empty.
QString TBackupPlaceBox::read(DestinationSettings& d) const {
    d.where = folder_->text().trimmed();
    d.passphraseFile.clear();
    d.keyFile.clear();
    switch (encryption_->currentIndex()) {
    case kPassphrase:
        // Both fields empty with a stored file keeps that file. If only one field is typed, the
        // length and match checks apply.
        if (pass_->text().isEmpty() && again_->text().isEmpty() && !storedPassphraseFile_.isEmpty()) {
            d.passphraseFile = storedPassphraseFile_;
            break;
        }
        if (pass_->text().size() < kMinPassphrase) {
            pass_->setFocus();
            return caption_ + QStringLiteral(": 口令至少要%1个字符").arg(kMinPassphrase);
        }
        if (pass_->text() != again_->text()) {
            again_->setFocus();
            return caption_ + QStringLiteral(": 两次输入的口令不一样");
        }
        // passphraseFile stays empty here; save() fills it after writing the file.
        break;  // the form writes it and names its file
    case kKeyFile:
        d.keyFile = keyFile_->text().trimmed();
        if (d.keyFile.isEmpty()) {
            keyFile_->setFocus();
            return caption_ + QStringLiteral(": 必须指定密钥文件");
        }
        break;
    default:
        break;
    }
    // Counts are read in order and the first bad one stops the loop with the focus on it. The
    // earlier counts are already written into d, and d.keep.last is never touched here.
    for (auto [box, into] : {std::pair{daily_, &d.keep.daily}, std::pair{weekly_, &d.keep.weekly}, std::pair{monthly_, &d.keep.monthly}})
        if (!readCount(box, *into)) return caption_ + QStringLiteral(": 保留的份数必须是0或正整数");
    return {};
}

bool TBackupPlaceBox::savePassphrase(const QString& path) const {
    // Returns true without writing when the mode is not passphrase or the field is empty;
    // otherwise it returns the write result.
    return encryption_->currentIndex() != kPassphrase || pass_->text().isEmpty() || WritePassphraseFile(path, pass_->text());
}

TBackupSetForm::TBackupSetForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("数据备份设置窗口"));
    // The first destination has no hint row.
    first_ = new TBackupPlaceBox(QString::fromUtf8(kFirstDestination), {}, this);
    second_ = new TBackupPlaceBox(QString::fromUtf8(kSecondDestination),
                                  QStringLiteral("另一个磁盘: U盘写 LABEL=卷标 (例如 LABEL=SHOPBACKUP), 或已挂载的网络共享文件夹"),
                                  this);
    auto* hourly = new QGroupBox(QStringLiteral("每小时快照 (营业时每隔一段时间保存一份, 只保留当天的)"), this);
    minutes_ = newCount(hourly);
    hourlyFolder_ = newEdit(hourly);
    QPushButton* chooseHourly = chooseButton(hourly);
    // Each chooser on a key of its own, said on its face.
    const std::pair<QPushButton*, int> choosers[] = {{first_->chooseFolderButton(), Qt::Key_F5},
                                                     {first_->chooseKeyButton(), Qt::Key_F6},
                                                     {second_->chooseFolderButton(), Qt::Key_F7},
                                                     {second_->chooseKeyButton(), Qt::Key_F8},
                                                     {chooseHourly, Qt::Key_F9}};
    for (const auto& [button, key] : choosers) {
        // The key code gives the label: Qt::Key_F1..Key_F35 are consecutive, so Key_F7 - Key_F1 +
        // 1 = 7 yields "[F7]".
        button->setText(QStringLiteral("选择...[F%1]").arg(key - Qt::Key_F1 + 1));
        bindKey(key, button);
    }
    auto* grid = new QGridLayout(hourly);
    grid->addWidget(new QLabel(QStringLiteral("间隔分钟 (0 不做快照)"), hourly), 0, 0);
    grid->addWidget(minutes_, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("文件夹 (空: 备份保存位置下的 hourly)"), hourly), 1, 0);
    grid->addWidget(hourlyFolder_, 1, 1);
    grid->addWidget(chooseHourly, 1, 2);
    grid->setColumnStretch(1, 1);
    connect(chooseHourly, &QPushButton::clicked, this, [this] {
        const QString chosen = ChooseFolder(hourlyFolder_->text(), this);
        if (!chosen.isEmpty()) hourlyFolder_->setText(chosen);
        hourlyFolder_->setFocus();
    });

    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F12, close_);
    connect(ok_, &QPushButton::clicked, this, &TBackupSetForm::save);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(first_);
    layout->addWidget(second_);
    layout->addWidget(hourly);
    layout->addLayout(buttons);
    setMinimumWidth(640);

    // The fields show the stored settings; closing without OK writes nothing.
    const BackupSettings s = BackupSettings::read();
    first_->load(s.first);
    second_->load(s.second);
    minutes_->setText(QString::number(s.hourlyMinutes));
    hourlyFolder_->setText(s.hourlyFolder);
}

void TBackupSetForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // The base class show runs first, then the first destination's folder field takes the focus.
    first_->folderBox()->setFocus();
}

void TBackupSetForm::save() {
    // Starts from the stored settings, so values the form never shows (such as keep.last) are
    // carried through unchanged.
    BackupSettings s = BackupSettings::read();
    QString error = first_->read(s.first);
    // The second destination is checked only if the first passed, so one message is shown at a
    // time.
    if (error.isEmpty()) error = second_->read(s.second);
    if (error.isEmpty() && !readCount(minutes_, s.hourlyMinutes)) error = QStringLiteral("每小时快照的间隔必须是0或正整数");
    s.hourlyFolder = hourlyFolder_->text().trimmed();
    if (!error.isEmpty()) {
        ShowWarningOn(this, error);
        return;
    }
    // A key file named but not there yet is made, once the user agrees.
    for (TBackupPlaceBox* box : {first_, second_}) {
        // Only panels in key-file mode whose file does not exist yet are asked about. Declining
        // focuses that field and saves nothing.
        const QString file = box->encryptionBox()->currentIndex() == kKeyFile ? box->keyFileBox()->text().trimmed() : QString();
        if (file.isEmpty() || QFileInfo::exists(file)) continue;
        if (!AskYesNoOn(this, QStringLiteral("密钥文件不存在: ") + file + QLatin1Char('\n') + QStringLiteral("是否生成新的密钥文件"))) {
            box->keyFileBox()->setFocus();
            return;
        }
        // A non-empty result is the failure message. A key file made here stays on disk even if a
        // later check rejects the settings.
        if (const QString made = WriteNewKeyFile(file); !made.isEmpty()) {
            ShowWarningOn(this, made);
            return;
        }
        ShowWarningOn(this, QStringLiteral("密钥文件已生成: ") + file + QLatin1Char('\n') +
                                QStringLiteral("请把它另外保存一份(例如存到另一个U盘): 没有它,用它加密的备份文件不能恢复"));
    }
    // Typed passphrases get their files only when everything else is right.
    if (const QString wrong = CheckBackupSettings(s); !wrong.isEmpty()) {
        ShowWarningOn(this, wrong);
        return;
    }
    const std::pair<TBackupPlaceBox*, DestinationSettings*> places[] = {{first_, &s.first}, {second_, &s.second}};
    // i + 1 numbers the destinations 1 and 2 for PassphraseFilePath.
    for (int i = 0; i < 2; ++i) {
        auto [box, d] = places[i];
        // The same test as in savePassphrase, so passphraseFile points at a file only after it was
        // written here.
        if (box->encryptionBox()->currentIndex() == kPassphrase && !box->passphraseBox()->text().isEmpty()) {
            if (!box->savePassphrase(PassphraseFilePath(i + 1))) {
                ShowWarningOn(this, QStringLiteral("不能写入文件: ") + PassphraseFilePath(i + 1));
                return;
            }
            d->passphraseFile = PassphraseFilePath(i + 1);
        }
    }
    // On failure the dialog stays open, and any passphrase files just written remain.
    if (!s.write()) return;  // the settings store said why
    accept();
}

void RunBackupSetForm(QWidget* owner) {
    // The dialog lives on the stack for the duration of RunModal.
    TBackupSetForm form(owner);
    RunModal(form);
}

}  // namespace kv
