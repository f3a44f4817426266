#include "customize_protocol/zcdecimalfactor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// The exact forms: M of at most 18 digits, e from -12 to 18. A raw value of
// 64 bits times 10^(6 - e), doubled, then stays within 2^125; M x 10^(e - 6)
// within 2^100.
constexpr int kLargestSignificandDigits = 18;
constexpr int kLowestExponent = -12;
constexpr int kHighestExponent = 18;
// An exponent beyond this says the same as any larger one.
constexpr qint64 kExponentLimit = 1000000000000LL;
// Digits of the largest magnitude a 64-bit field holds (2^64 - 1).
constexpr qint64 kWholeDigits = 20;

// A decimal number exactly: (-1)^negative x digits x 10^exponent, the
// digits without leading or trailing zeros (none for 0).
struct Decimal
{
    bool negative = false;
    std::string digits;
    qint64 exponent = 0;
};

void trimZeros(Decimal* d)
{
    const std::size_t first = d->digits.find_first_not_of('0');
    if (first == std::string::npos) {
        d->digits.clear();
        d->exponent = 0;
        return;
    }
    d->digits.erase(0, first);
    const std::size_t last = d->digits.find_last_not_of('0');
    d->exponent += qint64(d->digits.size() - 1 - last);
    d->digits.erase(last + 1);
}

// Reads [+-](digits[.digits]|.digits)[(e|E)[+-]digits], nothing else.
bool readDecimal(const QString& text, Decimal* d)
{
    const int size = text.size();
    int at = 0;
    const auto isDigit = [&text](int i) { return text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); };
    d->negative = false;
    d->digits.clear();
    d->exponent = 0;
    if (at < size && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-')))
        d->negative = text.at(at++) == QLatin1Char('-');
    int count = 0;
    for (; at < size && isDigit(at); ++at, ++count)
        d->digits += char(text.at(at).unicode());
    if (at < size && text.at(at) == QLatin1Char('.')) {
        for (++at; at < size && isDigit(at); ++at, ++count) {
            d->digits += char(text.at(at).unicode());
            --d->exponent;
        }
    }
    if (count == 0)
        return false;
    if (at < size && (text.at(at) == QLatin1Char('e') || text.at(at) == QLatin1Char('E'))) {
        ++at;
        bool negativeExponent = false;
        if (at < size && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-')))
            negativeExponent = text.at(at++) == QLatin1Char('-');
        if (at == size || !isDigit(at))
            return false;
        qint64 exponent = 0;
        for (; at < size && isDigit(at); ++at)
            exponent = std::min(kExponentLimit, exponent * 10 + (text.at(at).unicode() - '0'));
        d->exponent += negativeExponent ? -exponent : exponent;
    }
    if (at != size)
        return false;
    trimZeros(d);
    return true;
}

// The digits times m, without leading zeros.
std::string times(const std::string& digits, quint64 m)
{
    std::string product;
    product.reserve(digits.size() + 20);
    UInt128 carry = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        const UInt128 t = UInt128(quint64(*it - '0')) * m + carry;
        product.push_back(char('0' + int(t % 10)));
        carry = t / 10;
    }
    for (; carry; carry /= 10)
        product.push_back(char('0' + int(carry % 10)));
    std::reverse(product.begin(), product.end());
    return product;
}

Int128 powerOfTen(int n)
{
    Int128 p = 1;
    for (int i = 0; i < n; ++i)
        p *= 10;
    return p;
}

bool fitsInt64(Int128 v)
{
    return v >= Int128(std::numeric_limits<qint64>::min()) && v <= Int128(std::numeric_limits<qint64>::max());
}

// Writes the decimal digits of whole before at (at least one).
template <typename Unsigned>
char* writeDigits(Unsigned whole, char* at)
{
    do {
        *--at = char('0' + int(whole % 10));
        whole /= 10;
    } while (whole);
    return at;
}

QString millionths(Int128 micro, int width)
{
    char buffer[64];
    char* const end = buffer + sizeof buffer;
    char* at = end;
    const bool negative = micro < 0;
    const UInt128 magnitude = negative ? UInt128(0) - UInt128(micro) : UInt128(micro);
    const UInt128 whole = magnitude / 1000000;
    quint32 fraction = quint32(magnitude % 1000000);
    int decimals = 6;
    while (decimals > 0 && fraction % 10 == 0) {
        fraction /= 10;
        --decimals;
    }
    for (int i = 0; i < decimals; ++i) {
        *--at = char('0' + fraction % 10);
        fraction /= 10;
    }
    if (decimals > 0)
        *--at = '.';
    // Digits of 64 bits come at a fraction of the cost of 128.
    at = whole <= std::numeric_limits<quint64>::max() ? writeDigits(quint64(whole), at) : writeDigits(whole, at);
    if (negative)
        *--at = '-';
    return QString::fromLatin1(at, int(end - at)).rightJustified(width);
}

// raw / ((-1)^negative x m x 10^e) in millionths: raw x 10^(6 - e) / m,
// cut toward zero, or rounded as floor(q + 1/2) = floor((2n + d) / 2d), as
// its text.
QString quotient(Int128 raw, quint64 m, int e, bool negative, int width, ZcDecimalFactor::Rounding rounding)
{
    Int128 numerator = raw;
    Int128 denominator = m;
    const int shift = 6 - e;
    if (shift >= 0)
        numerator *= powerOfTen(shift);
    else
        denominator *= powerOfTen(-shift);
    if (negative)
        numerator = -numerator;
    const bool halfUp = rounding == ZcDecimalFactor::HalfUp;
    const Int128 n = halfUp ? 2 * numerator + denominator : numerator;
    const Int128 d = halfUp ? 2 * denominator : denominator;
    // The division cuts toward zero; halves upwards floor it.
    Int128 micro;
    if (fitsInt64(n) && fitsInt64(d)) { // the common case, in 64 bits
        const qint64 n64 = qint64(n);
        const qint64 d64 = qint64(d);
        micro = n64 / d64 - (halfUp && n64 % d64 != 0 && n64 < 0 ? 1 : 0);
    } else {
        micro = n / d - (halfUp && n % d != 0 && n < 0 ? 1 : 0);
    }
    return millionths(micro, width);
}

} // namespace

ZcDecimalFactor ZcDecimalFactor::one()
{
    ZcDecimalFactor factor;
    factor.significand_ = 1;
    return factor;
}

ZcDecimalFactor ZcDecimalFactor::fromText(const QString& text)
{
    ZcDecimalFactor factor;
    Decimal d;
    if (!readDecimal(text, &d) || d.digits.empty() || int(d.digits.size()) > kLargestSignificandDigits
        || d.exponent < kLowestExponent || d.exponent > kHighestExponent)
        return factor;
    factor.significand_ = std::stoull(d.digits);
    factor.exponent_ = int(d.exponent);
    factor.negative_ = d.negative;
    return factor;
}

ZcDecimalFactor ZcDecimalFactor::fromDouble(double value)
{
    // A whole double is exactly the number its digits write.
    if (!(std::abs(value) < 1e18) || std::trunc(value) != value)
        return ZcDecimalFactor();
    return fromText(QString::number(qint64(value)));
}

QString ZcDecimalFactor::quotientText(qint64 raw, int width, Rounding rounding) const
{
    return quotient(raw, significand_, exponent_, negative_, width, rounding);
}

QString ZcDecimalFactor::quotientText(quint64 raw, int width, Rounding rounding) const
{
    return quotient(Int128(raw), significand_, exponent_, negative_, width, rounding);
}

QString ZcDecimalFactor::millionthsText(qint64 micro, int width)
{
    return millionths(micro, width);
}

bool ZcDecimalFactor::isDecimal(const QString& text)
{
    Decimal d;
    return readDecimal(text, &d);
}

bool ZcDecimalFactor::wholeProduct(const QString& text, bool wholeOnly, qint64 lowest, quint64 highest,
                                   quint64* bits) const
{
    Decimal product;
    if (!isValid() || !readDecimal(text, &product))
        return false;
    product.digits = times(product.digits, significand_);
    product.exponent += exponent_;
    product.negative = product.negative != negative_;
    trimZeros(&product);

    // Its whole part and whether the first digit after the point rounds
    // it up: no more than 20 whole digits are of use.
    UInt128 magnitude = 0;
    bool roundsUp = false;
    if (!product.digits.empty()) {
        const qint64 wholeDigits = qint64(product.digits.size()) + product.exponent;
        if (wholeDigits > kWholeDigits)
            return false;
        if (product.exponent < 0 && wholeOnly)
            return false;
        const qint64 digits = qint64(product.digits.size());
        for (qint64 i = 0; i < wholeDigits; ++i)
            magnitude = magnitude * 10 + UInt128(i < digits ? product.digits[std::size_t(i)] - '0' : 0);
        if (wholeDigits >= 0 && wholeDigits < digits)
            roundsUp = product.digits[std::size_t(wholeDigits)] >= '5';
        if (roundsUp)
            ++magnitude;
    }
    if (product.negative && magnitude != 0) {
        if (magnitude > UInt128(0) - UInt128(Int128(lowest)))
            return false;
        *bits = quint64(0) - quint64(magnitude);
        return true;
    }
    if (magnitude > highest)
        return false;
    *bits = quint64(magnitude);
    return true;
}
