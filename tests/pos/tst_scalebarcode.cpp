// Codes of the shop's scales: both layouts, the check digit, and the weighed line the
// sales screen makes of them.
#include "pos/ScaleBarcode.h"

#include <QtTest>

using namespace kv;

class TestScaleBarcode : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows either parse to a code or not; error text is expected only where refused is true.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("weightSetting");
        QTest::addColumn<QString>("plu");  // empty: no scale code
        QTest::addColumn<double>("amount");  // -1: not in the code
        QTest::addColumn<double>("weight");
        QTest::addColumn<bool>("refused");
        // The digits line up as "20", the PLU "00123", "00750" for 7.50 and "00500" for 0.5 kg,
        // with the check digit last.
        QTest::newRow("18 digits") << "200012300750005003" << false << "00123" << 7.5 << 0.5 << false;
        // In 13 digits there is room for only one value after the PLU, so "00750" is read as the
        // amount when weightSetting is false.
        QTest::newRow("13 digits, amount") << "2000123007502" << false << "00123" << 7.5 << -1.0 << false;
        // With the weight setting, the same field reads "00500" as 0.5 kg and no amount is set.
        QTest::newRow("13 digits, weight") << "2000123005003" << true << "00123" << -1.0 << 0.5 << false;
        // Only a bad check digit fills the error; the other rows that are not scale codes come
        // back empty without one.
        QTest::newRow("wrong check digit") << "200012300750005004" << false << "" << -1.0 << -1.0 << true;
        QTest::newRow("an EAN-13 of a maker") << "6901234567892" << false << "" << -1.0 << -1.0 << false;
        QTest::newRow("not digits") << "2A00123007502" << false << "" << -1.0 << -1.0 << false;
        QTest::newRow("other length") << "20012300750" << false << "" << -1.0 << -1.0 << false;
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(bool, weightSetting);
        QFETCH(QString, plu);
        QFETCH(double, amount);
        QFETCH(double, weight);
        QFETCH(bool, refused);
        QString error;
        // weightSetting picks which value a 13-digit code carries; the 18-digit code carries both.
        const auto code = ParseScaleCode(text, weightSetting ? ScaleValue::Weight : ScaleValue::Amount, &error);
        QCOMPARE(!error.isEmpty(), refused);
        QCOMPARE(code.has_value(), !plu.isEmpty());
        if (!code) return;
        QCOMPARE(code->plu, plu);
        // value_or(-1) turns a value missing from the code into the table's -1.
        QCOMPARE(code->amount.value_or(-1), amount);
        QCOMPARE(code->weightKg.value_or(-1), weight);
    }

    void lineFromTheCode() {
        // The scale's own amount stays, even where weight × price rounds otherwise.
        ScaleCode both{"00123", 7.51, 0.5};
        // 0.5 kg at 15 would make 7.50, but the scale's 7.51 is kept as the money.
        QCOMPARE(ScaleLineFor(both, 15).money, 7.51);
        QCOMPARE(ScaleLineFor(both, 15).number, 0.5);
        // An amount alone gives the quantity from the price: 7.5 / 15 = 0.5.
        QCOMPARE(ScaleLineFor({"1", 7.5, {}}, 15).number, 0.5);
        // A weight alone gives the money: 0.333 × 15 = 4.995, expected as 5.0.
        QCOMPARE(ScaleLineFor({"1", {}, 0.333}, 15).money, 5.0);
    }
};

// QTEST_GUILESS_MAIN starts the tests without a GUI application, since only parsing runs here.
QTEST_GUILESS_MAIN(TestScaleBarcode)
#include "tst_scalebarcode.moc"
