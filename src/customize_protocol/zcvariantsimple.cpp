#include "customize_protocol/zcvariantsimple.h"

#include "customize_protocol/parseexception.h"

#include <QCoreApplication>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr std::array<const char*, 12> kDataTypeNames = {
    "uint8_t", "uint16_t", "uint24_t", "uint32_t", "uint64_t", "int8_t",
    "int16_t", "int24_t",  "int32_t",  "int64_t",  "float",    "double",
};
constexpr std::array<int, 12> kDataTypeSizes = {1, 2, 3, 4, 8, 1, 2, 3, 4, 8, 4, 8};

// The text right-aligned in width characters (longer texts are not cut).
QString alignedText(const char* text, int length, int width)
{
    const int size = std::max(width, length);
    QString out(size, QLatin1Char(' '));
    QChar* at = out.data() + (size - length);
    for (int i = 0; i < length; ++i)
        at[i] = QLatin1Char(text[i]);
    return out;
}

// The rounding of the floating texts: to millionths, the product with the
// value formed in single precision for a float, to 10^-16 for a double.
constexpr float kFloatRounding = 1e6f;
constexpr double kDoubleRounding = 1e16;

// The fixed six-decimal text of value without trailing zeros, right-aligned
// in width characters (longer texts are not cut). A long double carries a
// quotient beyond the range of a double.
template <typename Real>
QString floatingText(Real value, int width)
{
    // Room for the digits of the largest finite value and six decimals.
    char buffer[std::numeric_limits<Real>::max_exponent10 + 16];
    const char* text = buffer;
    int length = 0;
    if (std::isnan(value)) {
        text = "nan";
        length = 3;
    } else if (std::isinf(value)) {
        text = value < 0 ? "-inf" : "inf";
        length = int(std::strlen(text));
    } else {
        const std::to_chars_result result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
        const char* end = result.ptr;
        // The fixed form always has its decimal point here: drop the
        // trailing zeros, and the point when nothing is left behind it.
        if (std::memchr(buffer, '.', std::size_t(end - buffer))) {
            while (end[-1] == '0')
                --end;
            if (end[-1] == '.')
                --end;
        }
        length = int(end - buffer);
    }
    return alignedText(text, length, width);
}

// The text of value rounded to millionths (half up), with at most six
// decimals and right-aligned in width characters; micro is that rounding,
// done by the caller in the precision its value has.
QString roundedText(double micro, double value, int width)
{
    // Within 2^33 (8e15 millionths) the millionths give the digits directly
    // (and never a "-0").
    if (std::abs(micro) < 8e15)
        return ZcDecimalFactor::millionthsText(qint64(micro), width);
    return floatingText(value, width);
}

// The raw element as an integer, sign-extended for the signed types.
quint64 readUnsigned(const char* data, int size)
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    switch (size) {
    case 1:
        return bytes[0];
    case 2:
        return qFromLittleEndian<quint16>(bytes);
    case 3:
        return quint64(bytes[0]) | (quint64(bytes[1]) << 8) | (quint64(bytes[2]) << 16);
    case 4:
        return qFromLittleEndian<quint32>(bytes);
    default:
        return qFromLittleEndian<quint64>(bytes);
    }
}

qint64 readSigned(const char* data, int size)
{
    const quint64 raw = readUnsigned(data, size);
    switch (size) {
    case 1:
        return qint8(raw);
    case 2:
        return qint16(raw);
    case 3:
        return qint64((raw ^ 0x800000u)) - 0x800000;
    case 4:
        return qint32(raw);
    default:
        return qint64(raw);
    }
}

float readFloat(const char* data)
{
    const quint32 bits = qFromLittleEndian<quint32>(reinterpret_cast<const uchar*>(data));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double readDouble(const char* data)
{
    const quint64 bits = qFromLittleEndian<quint64>(reinterpret_cast<const uchar*>(data));
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

void appendLittleEndian(quint64 value, int size, QByteArray* out)
{
    char bytes[8];
    for (int i = 0; i < size; ++i)
        bytes[i] = char((value >> (8 * i)) & 0xFF);
    out->append(bytes, size);
}

void appendFloat(float f, QByteArray* out)
{
    quint32 bits;
    std::memcpy(&bits, &f, 4);
    appendLittleEndian(bits, 4, out);
}

void appendDouble(double d, QByteArray* out)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    appendLittleEndian(bits, 8, out);
}

bool isSignedType(int type)
{
    return type >= ZcVariantSimple::kInt8 && type <= ZcVariantSimple::kInt64;
}

bool isIntegerType(int type)
{
    return type >= ZcVariantSimple::kUint8 && type <= ZcVariantSimple::kInt64;
}

// The raw values of the integer types, indexed by DataType.
constexpr std::array<qint64, 10> kLowestRaw = {
    0, 0, 0, 0, 0, -0x80, -0x8000, -0x800000, -0x80000000LL, std::numeric_limits<qint64>::min(),
};
constexpr std::array<quint64, 10> kHighestRaw = {
    0xFF, 0xFFFF, 0xFFFFFF, 0xFFFFFFFFu, std::numeric_limits<quint64>::max(),
    0x7F, 0x7FFF, 0x7FFFFF, 0x7FFFFFFF,  quint64(std::numeric_limits<qint64>::max()),
};

// The typed value as the encoders read it: the text of a number (numbers
// are read through their text too); blanks around it do not count.
QString typedText(const QVariant& value)
{
    return value.toString().trimmed();
}

// The number a typed text reads as: decimal, with an optional sign,
// decimals after a point and an exponent, the same in every language (no
// group separators, no decimal comma); an empty text is 0. False for a text
// that is no number.
bool typedNumber(const QString& text, double* number)
{
    if (text.isEmpty()) {
        *number = 0;
        return true;
    }
    bool ok = false;
    *number = text.toDouble(&ok);
    return ok;
}

// The raw integer an integer codec puts on the wire for value, as the bits
// of its 64-bit two's complement. An unscaled field takes whole numbers, a
// scaled one the value times the factor rounded to the nearest whole
// number (halves away from zero); an empty text gives 0. False for a text
// that is no number, and when the number lies outside the type's range (or
// is no whole number for an unscaled field). Exact, digit for digit, with
// the exact form of the factor; in double precision with another one.
bool integerBits(const ZcVariantSimple& codec, const QVariant& value, quint64* bits)
{
    const ZcDecimalFactor& factor = codec.exactFactor();
    const auto type = std::size_t(codec.type);
    const qint64 lowest = kLowestRaw[type];
    const quint64 highest = kHighestRaw[type];
    const QString text = typedText(value);
    if (text.isEmpty()) {
        *bits = 0;
        return true;
    }
    if (factor.isValid())
        return factor.wholeProduct(text, !codec.isScaled(), lowest, highest, bits);
    double number = 0;
    if (!typedNumber(text, &number))
        return false;
    number = std::round(number * codec.multiply);
    // highest + 1 is exact as a double for every type; NaN fails here too.
    if (!(number >= double(lowest) && number < double(highest) + 1.0))
        return false;
    *bits = number < 0 ? quint64(qint64(number)) : quint64(number);
    return true;
}

// The value times the factor of a floating codec (times 1 unscaled); false
// for a text that is no number and when a finite value gives a product the
// type cannot hold.
template <bool Scaled>
bool floatingProduct(const ZcVariantSimple& codec, const QVariant& value, double* product)
{
    double typed = 0;
    if (!typedNumber(typedText(value), &typed))
        return false;
    *product = Scaled ? typed * codec.multiply : typed;
    if (!std::isfinite(typed))
        return true;
    return codec.type == ZcVariantSimple::kFloat ? std::isfinite(float(*product)) : std::isfinite(*product);
}

QVariant decodeRaw(const ZcVariantSimple& codec, const char* data)
{
    switch (codec.type) {
    case ZcVariantSimple::kUint8:
    case ZcVariantSimple::kUint16:
        return QVariant(int(readUnsigned(data, codec.size)));
    case ZcVariantSimple::kUint24:
    case ZcVariantSimple::kUint32:
        return QVariant(uint(readUnsigned(data, codec.size)));
    case ZcVariantSimple::kUint64:
        return QVariant(qulonglong(readUnsigned(data, 8)));
    case ZcVariantSimple::kInt8:
    case ZcVariantSimple::kInt16:
    case ZcVariantSimple::kInt24:
    case ZcVariantSimple::kInt32:
        return QVariant(int(readSigned(data, codec.size)));
    case ZcVariantSimple::kInt64:
        return QVariant(qlonglong(readSigned(data, 8)));
    case ZcVariantSimple::kFloat:
        return QVariant(fromFloat(readFloat(data)));
    case ZcVariantSimple::kDouble:
        return QVariant(fromDouble(readDouble(data)));
    default:
        return QVariant();
    }
}

// The width of a scaled value's text: 10 characters for the types of up to
// three bytes, 20 for the wider ones.
int scaledWidth(const ZcVariantSimple& codec)
{
    return codec.size <= 3 ? 10 : 20;
}

// A scaled integer is the raw value divided exactly by the factor, shown
// with the digits it has (up to six decimals): the text typed back gives
// the same raw value.
QVariant decodeExactQuotient(const ZcVariantSimple& codec, const char* data)
{
    const ZcDecimalFactor& factor = codec.exactFactor();
    if (isSignedType(codec.type))
        return QVariant(factor.quotientText(readSigned(data, codec.size), scaledWidth(codec)));
    return QVariant(factor.quotientText(readUnsigned(data, codec.size), scaledWidth(codec)));
}

// A scaled float is narrowed to single precision first; a scaled integer
// whose factor has no exact form is divided in double precision. A
// quotient that the rounding of the texts cannot take keeps the digits it
// has (it is a whole number), so that no finite value shows as infinite.
QVariant decodeScaled(const ZcVariantSimple& codec, const char* data)
{
    double raw;
    switch (codec.type) {
    case ZcVariantSimple::kFloat:
        raw = readFloat(data);
        break;
    case ZcVariantSimple::kDouble:
        raw = readDouble(data);
        break;
    default:
        raw = isSignedType(codec.type) ? double(readSigned(data, codec.size))
                                       : double(readUnsigned(data, codec.size));
        break;
    }
    const int width = codec.type == ZcVariantSimple::kFloat ? 10 : scaledWidth(codec);
    const double quotient = raw / codec.multiply;
    // A factor below 1 takes the largest values beyond the double's range.
    if (!std::isfinite(quotient) && std::isfinite(raw))
        return QVariant(floatingText(static_cast<long double>(raw) / codec.multiply, width));
    switch (codec.type) {
    case ZcVariantSimple::kFloat: {
        const float narrowed = float(quotient);
        if (std::isfinite(narrowed * kFloatRounding) || !std::isfinite(quotient))
            return QVariant(fromFloat(narrowed));
        // Beyond the single precision's rounding (or its range): the
        // quotient itself, whose digits type back to the raw value.
        return QVariant(floatingText(quotient, width));
    }
    case ZcVariantSimple::kDouble:
        return QVariant(fromDouble(quotient));
    default:
        return QVariant(roundedText(std::floor(quotient * 1e6 + 0.5), quotient, width));
    }
}

// Appends the size bytes of the element to out (when out is given); false,
// appending nothing, when the value does not fit the field.
template <bool Scaled>
bool encodeElement(const ZcVariantSimple& codec, const QVariant& value, QByteArray* out)
{
    if (isIntegerType(codec.type)) {
        quint64 bits = 0;
        if (!integerBits(codec, value, &bits))
            return false;
        if (out)
            appendLittleEndian(bits, codec.size, out);
        return true;
    }
    double product = 0;
    if (!floatingProduct<Scaled>(codec, value, &product))
        return false;
    if (!out)
        return true;
    if (codec.type == ZcVariantSimple::kFloat)
        appendFloat(float(product), out);
    else
        appendDouble(product, out);
    return true;
}

// The digits of a finite value, exactly: |value| = d.ddd x 10^exponent,
// without trailing zeros (none for 0).
struct ExactDigits
{
    std::string digits;
    int exponent = 0;
};

ExactDigits exactDigits(double value)
{
    // 767 significant digits write every double exactly.
    char buffer[800];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, std::abs(value), std::chars_format::scientific, 766);
    const char* e = static_cast<const char*>(std::memchr(buffer, 'e', std::size_t(result.ptr - buffer)));
    ExactDigits out;
    out.digits.assign(1, buffer[0]);
    out.digits.append(buffer + 2, std::size_t(e - (buffer + 2)));
    std::from_chars(e + (e[1] == '+' ? 2 : 1), result.ptr, out.exponent);
    out.digits.erase(out.digits.find_last_not_of('0') + 1);
    return out;
}

// The first count digits of value, cut toward zero, in fixed notation, or
// as QString::number writes count significant digits ("3.402823e+38",
// "340.2823"); trailing zeros go, and a bare point; nothing left is "0".
QString cutText(double value, int count, bool significant)
{
    ExactDigits d = exactDigits(value);
    if (count < int(d.digits.size()))
        d.digits.erase(std::size_t(std::max(count, 0)));
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    if (d.digits.empty())
        return QStringLiteral("0");
    std::string text = value < 0 ? "-" : "";
    const std::string& digits = d.digits;
    if (significant && (d.exponent < -4 || d.exponent >= count)) {
        text += digits.substr(0, 1);
        if (digits.size() > 1)
            text += "." + digits.substr(1);
        const int magnitude = std::abs(d.exponent);
        text += d.exponent < 0 ? "e-" : "e+";
        text += (magnitude < 10 ? "0" : "") + std::to_string(magnitude);
    } else if (d.exponent >= 0) {
        const std::size_t whole = std::size_t(d.exponent) + 1;
        text += digits.substr(0, whole) + std::string(whole > digits.size() ? whole - digits.size() : 0, '0');
        if (digits.size() > whole)
            text += "." + digits.substr(whole);
    } else {
        text += "0." + std::string(std::size_t(-d.exponent - 1), '0') + digits;
    }
    return QString::fromStdString(text);
}

// An end of the range that a codec without an exact factor tells, worked
// out in double precision: cut toward zero (inward, as every range holds
// 0) to six decimals for an integer type, to 7 or 17 significant digits
// for a float or a double. Where the double lies a last bit beyond what
// the field takes, the text steps inward until the field takes it: the
// encoding has the last word. A typed value is read as a double, which
// bounds an end beyond it.
QString endText(const ZcVariantSimple& codec, double end)
{
    end = std::clamp(end, -std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    const auto cut = [&codec](double value) {
        if (isIntegerType(codec.type))
            return cutText(value, exactDigits(value).exponent + 7, false);
        return cutText(value, codec.type == ZcVariantSimple::kFloat ? 7 : 17, true);
    };
    QString text = cut(end);
    // Each step lowers the last digit kept: the text nears 0, which fits.
    while (!codec.fits(text))
        text = cut(std::nextafter(text.toDouble(), 0.0));
    return text;
}

} // namespace

ZcVariantSimple::ZcVariantSimple(const QString& typeName, double multiply)
{
    parse(typeName.toStdString(), multiply);
}

ZcVariantSimple::ZcVariantSimple(const std::string& typeName, double multiply)
{
    parse(typeName, multiply);
}

const QStringList& ZcVariantSimple::typeNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char* name : kDataTypeNames)
            list << QString::fromLatin1(name);
        return list;
    }();
    return names;
}

int ZcVariantSimple::typeSize(int type)
{
    return type >= 0 && type < int(kDataTypeSizes.size()) ? kDataTypeSizes[std::size_t(type)] : 0;
}

void ZcVariantSimple::parse(const std::string& typeName, double multiply, const QString& factorText)
{
    for (std::size_t i = 0; i < kDataTypeNames.size(); ++i) {
        if (typeName == kDataTypeNames[i]) {
            init(DataType(i), multiply, factorText);
            return;
        }
    }
    init(kInvalid, multiply);
    throw CustomizeProtocol::ParseException(
        QStringLiteral("data type %1 is not supported").arg(QString::fromStdString(typeName)));
}

void ZcVariantSimple::init(DataType dataType, double factor, const QString& factorText)
{
    type = dataType;
    multiply = factor;
    size = typeSize(dataType);
    if (dataType == kInvalid) {
        decoder = nullptr;
        encoder = nullptr;
        return;
    }
    // The fuzzy equality of doubles: a factor this close to 1 is no factor.
    scaled_ = std::abs(factor - 1.0) * 1e12 > std::min(std::abs(factor), 1.0);
    exactFactor_ = ZcDecimalFactor();
    if (isIntegerType(dataType)) {
        if (!scaled_)
            exactFactor_ = ZcDecimalFactor::one();
        else if (!(exactFactor_ = ZcDecimalFactor::fromText(factorText)).isValid())
            exactFactor_ = ZcDecimalFactor::fromDouble(factor);
    }
    if (!scaled_)
        decoder = &decodeRaw;
    else
        decoder = exactFactor_.isValid() ? &decodeExactQuotient : &decodeScaled;
    encoder = scaled_ ? &encodeElement<true> : &encodeElement<false>;
}

QVariant ZcVariantSimple::update(const char* data, int* offset)
{
    if (!decoder)
        return QVariant();
    value = decoder(*this, data + *offset);
    *offset += size;
    return value;
}

double ZcVariantSimple::largestCount() const
{
    if (type >= kUint8 && type <= kInt64 && size <= 3)
        return double(kHighestRaw[std::size_t(type)]);
    return std::numeric_limits<int>::max();
}

QVariant ZcVariantSimple::decode(const char* data) const
{
    return decoder ? decoder(*this, data) : QVariant();
}

bool ZcVariantSimple::updateRawData(const QVariant& element, QByteArray* out) const
{
    return encoder && encoder(*this, element, out);
}

bool ZcVariantSimple::fits(const QVariant& element) const
{
    return encoder && encoder(*this, element, nullptr);
}

bool ZcVariantSimple::readsAsNumber(const QVariant& element)
{
    const QString text = typedText(element);
    double number = 0;
    return ZcDecimalFactor::isDecimal(text) || typedNumber(text, &number);
}

QString ZcVariantSimple::rangeText() const
{
    if (type == kInvalid)
        return QString();
    const auto index = std::size_t(type);
    if (isIntegerType(type) && !scaled_)
        return tr("whole numbers from %1 to %2")
            .arg(QString::number(kLowestRaw[index]), QString::number(kHighestRaw[index]));
    // Each end is the value of the type's edge, cut toward zero: typed, it
    // is taken.
    QString lowest;
    QString highest;
    if (exactFactor_.isValid()) {
        lowest = exactFactor_.quotientText(kLowestRaw[index], 0, ZcDecimalFactor::TowardZero);
        highest = exactFactor_.quotientText(kHighestRaw[index], 0, ZcDecimalFactor::TowardZero);
    } else if (isIntegerType(type)) {
        lowest = endText(*this, double(kLowestRaw[index]) / multiply);
        highest = endText(*this, double(kHighestRaw[index]) / multiply);
    } else {
        const double largest =
            type == kFloat ? double(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
        highest = endText(*this, largest / std::abs(multiply));
        lowest = endText(*this, -largest / std::abs(multiply));
    }
    if (isIntegerType(type) && multiply < 0)
        std::swap(lowest, highest);
    return tr("numbers from %1 to %2").arg(lowest, highest);
}

QString fromFloat(float value)
{
    // The product is formed in single precision; the rounding in double.
    const float product = value * kFloatRounding;
    // Beyond about 3.4e32 the product leaves the single precision's range:
    // such a value, a whole number, is shown with all its digits.
    if (!std::isfinite(product))
        return floatingText(double(value), 10);
    const double micro = std::floor(double(product) + 0.5);
    return roundedText(micro, micro / double(kFloatRounding), 10);
}

QString fromDouble(double value)
{
    const double product = value * kDoubleRounding;
    // Beyond about 1.8e292, likewise.
    if (!std::isfinite(product))
        return floatingText(value, 20);
    return floatingText(std::floor(product + 0.5) / kDoubleRounding, 20);
}
