#pragma once
// Bar codes printed by the shop's own scales for goods sold by weight. The in-store
// prefix "2", then a flag digit, the PLU (the goods code on the scale) and the values,
// closed by an EAN-13 style check digit:
//   18 digits: 2 F PPPPP MMMMM WWWWW C   (amount in fen, weight in grams)
//   13 digits: 2 F PPPPP VVVVV C         (V is the amount or the weight, by a setting)

#include <QString>
#include <optional>

namespace kv {

enum class ScaleValue { Amount, Weight };

struct ScaleCode {
    QString plu;                     // as printed, with its leading zeros
    std::optional<double> amount;    // yuan
    std::optional<double> weightKg;
};

// The check digit of the digits before it (weights 3 and 1 from the right).
int ScaleCheckDigit(const QString& digitsWithoutCheck);

// Nothing when the text is no scale code (not all digits, other prefix or length);
// a code with a wrong check digit gives *error the message and nothing.
std::optional<ScaleCode> ParseScaleCode(const QString& text, ScaleValue thirteenDigitValue, QString* error);

// Number and money of the line: the weight and the scale's amount, each derived from
// the other through the goods' price when the code carries only one.
struct ScaleLine {
    double number = 0;
    double money = 0;
};
ScaleLine ScaleLineFor(const ScaleCode& code, double price);

}  // namespace kv
