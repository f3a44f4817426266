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

// The fixed six-decimal text of value without trailing zeros, right-aligned
// in width characters (longer texts are not cut).
QString floatingText(double value, int width)
{
    char buffer[400];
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
// whose factor has no exact form is divided in double precision.
QVariant decodeScaled(const ZcVariantSimple& codec, const char* data)
{
    switch (codec.type) {
    case ZcVariantSimple::kFloat:
        return QVariant(fromFloat(float(double(readFloat(data)) / codec.multiply)));
    case ZcVariantSimple::kDouble:
        return QVariant(fromDouble(readDouble(data) / codec.multiply));
    default:
        break;
    }
    const double raw = isSignedType(codec.type) ? double(readSigned(data, codec.size))
                                                : double(readUnsigned(data, codec.size));
    const double quotient = raw / codec.multiply;
    return QVariant(roundedText(std::floor(quotient * 1e6 + 0.5), quotient, scaledWidth(codec)));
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
    if (isIntegerType(type) && !scaled_)
        return tr("whole numbers from %1 to %2")
            .arg(QString::number(kLowestRaw[std::size_t(type)]), QString::number(kHighestRaw[std::size_t(type)]));
    if (exactFactor_.isValid()) {
        QString lowest = exactFactor_.quotientText(kLowestRaw[std::size_t(type)], 0);
        QString highest = exactFactor_.quotientText(kHighestRaw[std::size_t(type)], 0);
        if (multiply < 0)
            std::swap(lowest, highest);
        return tr("numbers from %1 to %2").arg(lowest, highest);
    }
    double lowest;
    double highest;
    if (isIntegerType(type)) {
        lowest = double(kLowestRaw[std::size_t(type)]) / multiply;
        highest = double(kHighestRaw[std::size_t(type)]) / multiply;
    } else {
        highest = (type == kFloat ? double(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max())
            / std::abs(multiply);
        lowest = -highest;
    }
    if (lowest > highest)
        std::swap(lowest, highest);
    const auto text = [this](double bound) {
        if (!isIntegerType(type))
            return QString::number(bound, 'g', type == kFloat ? 7 : 17);
        return fromDouble(bound).trimmed();
    };
    return tr("numbers from %1 to %2").arg(text(lowest), text(highest));
}

QString fromFloat(float value)
{
    // The product is formed in single precision; the rounding in double.
    const float factor = 1e6f;
    const float product = value * factor;
    const double micro = std::floor(double(product) + 0.5);
    return roundedText(micro, micro / double(factor), 10);
}

QString fromDouble(double value)
{
    const double factor = 1e16;
    const double rounded = std::floor(value * factor + 0.5) / factor;
    return floatingText(rounded, 20);
}
