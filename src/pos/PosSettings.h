#pragma once
// The front desk's device settings, kept in the KV_DATA_TABLE row (AppPosLetter, 1),
// and the front desk's shared values.

#include <QByteArray>
#include <QString>

namespace kv {

// Stored values of the settings row, as the dialog offers them.
namespace pos {
inline constexpr const char* kNoPrint = "不打印单据";
inline constexpr const char* kPrint = "打印单据";
inline constexpr const char* kAskPrint = "选择打印";
inline constexpr const char* kPortAuto = "自动检测打印机";
inline constexpr const char* kPortSerial = "安装在电脑串口";
inline constexpr const char* kPortParallel = "安装在电脑并口";
inline constexpr const char* kDrawerManual = "不自动开启";
inline constexpr const char* kDrawerAuto = "自动开启钱箱";
inline constexpr const char* kDriveCommand = "用钱箱驱动指令";
inline constexpr const char* kDriveProgram = "用钱箱驱动程序";
inline constexpr const char* kDrawerByPrinter = "通过打印机驱动";
inline constexpr const char* kPosPrinter = "POS打印机";
inline constexpr const char* kPlainPrinter = "普通打印机";
inline constexpr const char* kCashPay = "现金结帐";
inline constexpr const char* kCardPay = "用卡结帐";
inline constexpr const char* kSelling = "商品销售";
inline constexpr const char* kReturning = "客户退货";
// The five digits V of a 13-digit scale code: the amount or the weight.
inline constexpr const char* kScaleAmount = "金额";
inline constexpr const char* kScaleWeight = "重量";
// "通过COM1口驱动" .. "通过COM4口驱动"
QString ComDriveText(int port);
// 1..4 for "通过COMn口驱动", else 0.
int ComDrivePort(const QString& text);
}  // namespace pos

struct PosSettingsData {
    QString PrintMode;        // DATA_STR2
    QString PrinterPortKind;  // DATA_STR3
    QString PrinterPortNo;    // DATA_NUMBER1 as text, empty when unset
    QString DrawerOpenMode;   // DATA_STR4
    QString DrawerDriveMode;  // DATA_STR5
    // With "用钱箱驱动程序" the program's path (DATA_STR7), else the kick bytes as Latin-1.
    QString DrawerCommand = QString::fromLatin1("\x1bp\x00\x32\xc8", 5);
    QString DrawerPort;       // DATA_STR6
    int ExtraFeedLines = 0;   // DATA_NUMBER2
    QString PaperWidth;       // DATA_NUMBER4 as text: "75" or "58"
    QString PrinterKind = QString::fromUtf8(pos::kPosPrinter);  // DATA_NUMBER5: 0 / 1
    bool PrintPoints = false;  // DATA_NUMBER6 "0"
    QString DisplayPort;       // DATA_NUMBER7 as text: "1".."4" or empty
    int ReceiptCopies = 1;     // DATA_NUMBER8
    QString ReceiptFooter1;    // DATA_STR8
    QString ReceiptFooter2;    // DATA_STR9
    QString PayModeSetting = QString::fromUtf8(pos::kCashPay);  // DATA_NUMBER3
    QByteArray CutCommand = QByteArray("\x1bi", 2);
    bool ScaleBarcodeOn = false;                                   // DATA_NUMBER9 1
    QString ScaleBarcodeValue = QString::fromUtf8(pos::kScaleAmount);  // DATA_NUMBER10 0 / 1

    bool wide() const { return PaperWidth == QStringLiteral("75"); }
    bool drawerByProgram() const { return DrawerDriveMode == QString::fromUtf8(pos::kDriveProgram); }
};

// ESC "p" 0 50 200: the drawer kick of a receipt printer.
QString DrawerKickCommand();

extern PosSettingsData PosSettings;
extern QString AppPosLetter;  // "A"
extern QString AppSellType;   // "商品销售" or "客户退货"

// The settings row's values, defaults when the row is missing.
PosSettingsData ReadPosSettings(const QString& posLetter);
// Fills PosSettings from the row (AppPosLetter, 1) and sets AppSellType from the
// machine's "KVSELL_TYPE" ("客户退货", else "商品销售").
void LoadPosSettings();
// Writes the row (appended when missing); hiddenKind is the "默认单据类别" text.
// False after a failed statement (nothing changed).
bool SavePosSettings(const QString& posLetter, const PosSettingsData& s, const QString& hiddenKind);

}  // namespace kv
