#pragma once

#include <QString>
#include <QtGlobal>

// The factor of an integer codec as the decimal it was written as, M x 10^e
// (M the significant digits), and the exact arithmetic of a scaled integer
// with it: the quotient of a raw value by the factor in millionths, and the
// whole number nearest to a typed decimal times the factor. Nothing passes
// through a double, so that every raw value of 64 bits shows all its
// digits and every typed decimal gives the raw value nearest to it.
//
// A factor is exact with at most 18 significant digits and e from -12 to
// 18 ("100", "0.001", "-2.5", "1000000"); another one (more digits, or a
// factor known only as a non-whole double) is invalid, and its codec
// divides and multiplies in double precision.
class ZcDecimalFactor
{
public:
    // The factor 1.
    static ZcDecimalFactor one();
    // A decimal factor ("100", "0.001", "-2.5", "1."); invalid when it
    // does not read as one, is 0, or lies outside the exact forms.
    static ZcDecimalFactor fromText(const QString& text);
    // A factor given as a double: exact only when it is a whole number of
    // at most 18 digits (a double that is whole is exactly that number).
    static ZcDecimalFactor fromDouble(double factor);

    bool isValid() const { return significand_ != 0; }

    // How a quotient is rounded to millionths: halves upwards, as the texts
    // of floating values are rounded, or toward zero, which keeps the ends
    // of a range (which holds 0) inside it.
    enum Rounding { HalfUp, TowardZero };

    // raw / factor rounded to millionths, with at most six decimals,
    // trailing zeros and a bare point cut, right-aligned in width
    // characters.
    QString quotientText(qint64 raw, int width, Rounding rounding = HalfUp) const;
    QString quotientText(quint64 raw, int width, Rounding rounding = HalfUp) const;

    // The typed decimal (sign, digits with an optional point, an optional
    // exponent: "-12.5", "+1.5e1", ".5"; blanks trimmed by the caller; an
    // empty text is no number) times the factor, rounded to the nearest
    // whole number with halves away from zero, as its 64-bit two's
    // complement in *bits. False for a text that is no decimal number, a
    // product outside lowest to highest, and with wholeOnly a product that
    // has a fraction.
    bool wholeProduct(const QString& text, bool wholeOnly, qint64 lowest, quint64 highest, quint64* bits) const;
    // Whether a text reads as a decimal number as wholeProduct reads it.
    static bool isDecimal(const QString& text);

    // The text of micro millionths as quotientText gives it.
    static QString millionthsText(qint64 micro, int width);

private:
    quint64 significand_ = 0; // M, 0 for invalid
    int exponent_ = 0;        // e
    bool negative_ = false;
};
