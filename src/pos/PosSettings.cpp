/*
 * Reads and writes a till's device settings as one row of KV_DATA_TABLE, keyed by the till letter
 * and DATA_ID 1, mapping its numbered text and number columns onto PosSettingsData.
 * LoadPosSettings fills the globals PosSettings, AppPosLetter and AppSellType, using
 * ReadPosSettings, which supplies defaults when the row or a column is missing. SavePosSettings
 * updates the row or inserts it. Several flags are stored as "0" or "1" numbers, PrintPoints with
 * the meaning inverted.
 */
#include "pos/PosSettings.h"

#include "pos/TillIdentity.h"

#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "platform/Settings.h"

#include <cmath>

namespace kv {

// Defaults in force until LoadPosSettings runs: till "A", selling.
PosSettingsData PosSettings;
QString AppPosLetter = QStringLiteral("A");
QString AppSellType = QString::fromUtf8(pos::kSelling);

namespace pos {
QString ComDriveText(int port) { return QStringLiteral("通过COM%1口驱动").arg(port); }
// Only the exact texts for ports 1 to 4 match: the text built for 3 gives 3, while any other text,
// a COM5 text included, gives 0.
int ComDrivePort(const QString& text) {
    for (int n = 1; n <= 4; ++n)
        if (text == ComDriveText(n)) return n;
    return 0;
}
}  // namespace pos

// Built with an explicit length of 5, so the embedded zero byte is kept in the string.
QString DrawerKickCommand() { return QString::fromLatin1("\x1bp\x00\x32\xc8", 5); }

namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);

QString RowSql(const QString& posLetter) {
    return QStringLiteral("SELECT * FROM KV_DATA_TABLE WHERE RECORD_ID = ") + Quoted(posLetter) +
           QStringLiteral(" AND DATA_ID = 1");
}

// A number column as the text the dialog shows: empty when null.
QString NumberText(TQuery& q, const char* column) {
    const TField& f = q.fieldByName(QString::fromLatin1(column));
    return f.isNull() ? QString() : f.asString();
}
// Null reads as 0; otherwise lround rounds to the nearest whole number, halves away from zero, so
// 2.5 gives 3.
int Rounded(TQuery& q, const char* column) {
    const TField& f = q.fieldByName(QString::fromLatin1(column));
    return f.isNull() ? 0 : int(std::lround(f.asFloat()));
}
QString Text(TQuery& q, const char* column) { return q.fieldByName(QString::fromLatin1(column)).asString(); }

// Blank or unparsable text is stored as SQL NULL; otherwise up to 15 significant digits, so " 3 "
// gives "3".
QString NumberOrNull(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QString::number(v, 'g', 15) : QStringLiteral("NULL");
}
}  // namespace

PosSettingsData ReadPosSettings(const QString& posLetter) {
    PosSettingsData s;
    auto q = OpenSqlQuery(kDb, RowSql(posLetter));
    // A missing row or failed query leaves every field at its default.
    if (q && !q->isEmpty()) {
        s.PrintMode = Text(*q, "DATA_STR2");
        s.PrinterPortKind = Text(*q, "DATA_STR3");
        s.PrinterPortNo = NumberText(*q, "DATA_NUMBER1");
        s.ReceiptCopies = Rounded(*q, "DATA_NUMBER8");
        s.DrawerOpenMode = Text(*q, "DATA_STR4");
        s.DrawerDriveMode = Text(*q, "DATA_STR5");
        s.DrawerCommand = Text(*q, "DATA_STR7");
        s.DrawerPort = Text(*q, "DATA_STR6");
        s.ReceiptFooter1 = Text(*q, "DATA_STR8");
        s.ReceiptFooter2 = Text(*q, "DATA_STR9");
        s.ExtraFeedLines = Rounded(*q, "DATA_NUMBER2");
        s.PaperWidth = NumberText(*q, "DATA_NUMBER4");
        s.DisplayPort = NumberText(*q, "DATA_NUMBER7");
        // Inverted: "0" means points are printed; SavePosSettings writes the same inversion.
        s.PrintPoints = NumberText(*q, "DATA_NUMBER6") == QStringLiteral("0");
        // Only "1" selects the plain printer; null or any other value selects the POS printer.
        s.PrinterKind = QString::fromUtf8(NumberText(*q, "DATA_NUMBER5") == QStringLiteral("1") ? pos::kPlainPrinter
                                                                                                : pos::kPosPrinter);
        s.ScaleBarcodeOn = NumberText(*q, "DATA_NUMBER9") == QStringLiteral("1");
        s.ScaleBarcodeValue = QString::fromUtf8(NumberText(*q, "DATA_NUMBER10") == QStringLiteral("1") ? pos::kScaleWeight
                                                                                                      : pos::kScaleAmount);
    }
    // A null or zero copy count becomes one copy.
    if (s.ReceiptCopies == 0) s.ReceiptCopies = 1;
    // The pay mode always reads back as cash, whatever was saved.
    s.PayModeSetting = QString::fromUtf8(pos::kCashPay);
    // Every mode but program mode uses the built-in kick command, and SavePosSettings stores the
    // command only for program mode.
    if (!s.drawerByProgram()) s.DrawerCommand = DrawerKickCommand();
    // The cut command is fixed here; its stored field is always written empty.
    s.CutCommand = QByteArray("\x1bi", 2);
    return s;
}

void LoadPosSettings() {
    AppPosLetter = TillSettingsLetter();
    // A till new to the shop starts from the first till's settings until it saves its own.
    const bool own = !QueryString(kDb, QStringLiteral("SELECT RECORD_ID FROM KV_DATA_TABLE WHERE DATA_ID = 1 AND RECORD_ID = ") +
                                           Quoted(AppPosLetter))
                          .isEmpty();
    // A till with no row of its own reads till "A"'s row; saving under its own letter later gives
    // it one.
    PosSettings = ReadPosSettings(own ? AppPosLetter : QStringLiteral("A"));
    const QString kind = ReadSetting(QStringLiteral("KVSELL_TYPE"));
    // Only the exact returning text selects returning; anything else, an empty setting included,
    // selects selling.
    AppSellType = QString::fromUtf8(kind == QString::fromUtf8(pos::kReturning) ? pos::kReturning : pos::kSelling);
}

bool SavePosSettings(const QString& posLetter, const PosSettingsData& s, const QString& hiddenKind) {
    const bool program = s.drawerByProgram();
    const QStringList columns = {
        QStringLiteral("DATA_STR1"),     QStringLiteral("DATA_STR2"),     QStringLiteral("DATA_STR3"),
        QStringLiteral("DATA_STR4"),     QStringLiteral("DATA_STR5"),     QStringLiteral("DATA_STR6"),
        QStringLiteral("DATA_STR7"),     QStringLiteral("DATA_STR8"),     QStringLiteral("DATA_STR9"),
        QStringLiteral("DATA_STR10"),    QStringLiteral("DATA_NUMBER1"),  QStringLiteral("DATA_NUMBER2"),
        QStringLiteral("DATA_NUMBER3"),  QStringLiteral("DATA_NUMBER4"),  QStringLiteral("DATA_NUMBER5"),
        QStringLiteral("DATA_NUMBER6"),  QStringLiteral("DATA_NUMBER7"),  QStringLiteral("DATA_NUMBER8"),
        QStringLiteral("DATA_NUMBER9"),  QStringLiteral("DATA_NUMBER10")};
    // The values pair with the columns by index, so both lists must keep the same order and
    // length; the paper width is stored as 75 or 58 according to wide().
    const QStringList values = {
        Quoted(hiddenKind),
        Quoted(s.PrintMode),
        Quoted(s.PrinterPortKind),
        Quoted(s.DrawerOpenMode),
        Quoted(s.DrawerDriveMode),
        Quoted(s.DrawerPort),
        Quoted(program ? s.DrawerCommand : QString()),
        Quoted(s.ReceiptFooter1),
        Quoted(s.ReceiptFooter2),
        Quoted(QString()),  // the hidden cut-command field: not used
        NumberOrNull(s.PrinterPortNo),
        QString::number(s.ExtraFeedLines),
        s.PayModeSetting == QString::fromUtf8(pos::kCardPay) ? QStringLiteral("1") : QStringLiteral("0"),
        s.wide() ? QStringLiteral("75") : QStringLiteral("58"),
        s.PrinterKind == QString::fromUtf8(pos::kPlainPrinter) ? QStringLiteral("1") : QStringLiteral("0"),
        s.PrintPoints ? QStringLiteral("0") : QStringLiteral("1"),
        NumberOrNull(s.DisplayPort),
        QString::number(s.ReceiptCopies),
        s.ScaleBarcodeOn ? QStringLiteral("1") : QStringLiteral("0"),
        s.ScaleBarcodeValue == QString::fromUtf8(pos::kScaleWeight) ? QStringLiteral("1") : QStringLiteral("0")};
    const QString key = QStringLiteral(" WHERE RECORD_ID = ") + Quoted(posLetter) + QStringLiteral(" AND DATA_ID = 1");
    // A null result means no row for this till, so an INSERT is built instead of an UPDATE.
    const bool exists = !QueryValue(kDb, QStringLiteral("SELECT RECORD_ID FROM KV_DATA_TABLE") + key).isNull();
    QString sql;
    if (exists) {
        QStringList sets;
        for (int i = 0; i < columns.size(); ++i) sets << columns[i] + QStringLiteral(" = ") + values[i];
        sql = QStringLiteral("UPDATE KV_DATA_TABLE SET ") + sets.join(QStringLiteral(", ")) + key;
    } else {
        sql = QStringLiteral("INSERT INTO KV_DATA_TABLE (RECORD_ID, DATA_ID, ") + columns.join(QStringLiteral(", ")) +
              QStringLiteral(") VALUES (") + Quoted(posLetter) + QStringLiteral(", 1, ") +
              values.join(QStringLiteral(", ")) + QStringLiteral(")");
    }
    // The result is whatever ExecSql returns for the single statement.
    return ExecSql(kDb, sql);
}

}  // namespace kv
