#include "customize_protocol/zcvariantsimple.h"

#include "customize_protocol/parseexception.h"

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

// The text of micro millionths with six decimals, trailing zeros (and a bare
// decimal point) dropped, right-aligned in width characters: what
// floatingText gives for micro / 10^6 while that lies within 2^33, where the
// double's error stays below half a millionth.
QString microText(qint64 micro, int width)
{
    char buffer[32];
    char* const end = buffer + sizeof buffer;
    char* at = end;
    const bool negative = micro < 0;
    const quint64 magnitude = negative ? quint64(0) - quint64(micro) : quint64(micro);
    quint64 whole = magnitude / 1000000;
    quint64 fraction = magnitude % 1000000;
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
    do {
        *--at = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    if (negative)
        *--at = '-';
    return alignedText(at, int(end - at), width);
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

// Truncation toward zero that stays defined beyond the target's range: such
// products take the nearest end of the range, not-a-number gives 0.
template <typename T>
T truncated(double x)
{
    if (std::isnan(x))
        return 0;
    if (x <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (x >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(x);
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

QVariant decodeScaled(const ZcVariantSimple& codec, const char* data)
{
    double raw;
    switch (codec.type) {
    case ZcVariantSimple::kFloat:
        raw = double(readFloat(data));
        break;
    case ZcVariantSimple::kDouble:
        raw = readDouble(data);
        break;
    default:
        raw = isSignedType(codec.type) ? double(readSigned(data, codec.size))
                                       : double(readUnsigned(data, codec.size));
        break;
    }
    const double quotient = raw / codec.multiply;
    switch (codec.type) {
    case ZcVariantSimple::kUint32:
    case ZcVariantSimple::kUint64:
    case ZcVariantSimple::kInt32:
    case ZcVariantSimple::kInt64:
    case ZcVariantSimple::kDouble:
        return QVariant(fromDouble(quotient));
    default:
        return QVariant(fromFloat(float(quotient)));
    }
}

void encodeRaw(const ZcVariantSimple& codec, const QVariant& value, QByteArray* out)
{
    switch (codec.type) {
    case ZcVariantSimple::kUint8:
    case ZcVariantSimple::kUint16:
    case ZcVariantSimple::kUint24:
    case ZcVariantSimple::kUint32:
        appendLittleEndian(value.toUInt(), codec.size, out);
        break;
    case ZcVariantSimple::kUint64:
        appendLittleEndian(value.toULongLong(), 8, out);
        break;
    case ZcVariantSimple::kInt8:
    case ZcVariantSimple::kInt16:
    case ZcVariantSimple::kInt24:
    case ZcVariantSimple::kInt32:
        appendLittleEndian(quint64(qint64(value.toInt())), codec.size, out);
        break;
    case ZcVariantSimple::kInt64:
        appendLittleEndian(quint64(value.toLongLong()), 8, out);
        break;
    case ZcVariantSimple::kFloat:
        appendFloat(value.toFloat(), out);
        break;
    case ZcVariantSimple::kDouble:
        appendDouble(value.toDouble(), out);
        break;
    default:
        break;
    }
}

void encodeScaled(const ZcVariantSimple& codec, const QVariant& value, QByteArray* out)
{
    const double factor = codec.multiply;
    switch (codec.type) {
    case ZcVariantSimple::kUint8:
    case ZcVariantSimple::kInt8:
    case ZcVariantSimple::kUint16:
    case ZcVariantSimple::kInt16:
    case ZcVariantSimple::kInt24:
    case ZcVariantSimple::kInt32:
        appendLittleEndian(quint64(qint64(truncated<qint32>(double(value.toFloat()) * factor))), codec.size, out);
        break;
    case ZcVariantSimple::kUint24:
    case ZcVariantSimple::kUint32:
        appendLittleEndian(quint64(truncated<qint64>(double(value.toFloat()) * factor)), codec.size, out);
        break;
    case ZcVariantSimple::kUint64:
        appendLittleEndian(truncated<quint64>(value.toDouble() * factor), 8, out);
        break;
    case ZcVariantSimple::kInt64:
        appendLittleEndian(quint64(truncated<qint64>(value.toDouble() * factor)), 8, out);
        break;
    case ZcVariantSimple::kFloat:
        appendFloat(float(double(value.toFloat()) * factor), out);
        break;
    case ZcVariantSimple::kDouble:
        appendDouble(value.toDouble() * factor, out);
        break;
    default:
        break;
    }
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

void ZcVariantSimple::parse(const std::string& typeName, double multiply)
{
    for (std::size_t i = 0; i < kDataTypeNames.size(); ++i) {
        if (typeName == kDataTypeNames[i]) {
            init(DataType(i), multiply);
            return;
        }
    }
    init(kInvalid, multiply);
    throw CustomizeProtocol::ParseException(
        QStringLiteral("data type %1 is not supported").arg(QString::fromStdString(typeName)));
}

void ZcVariantSimple::init(DataType dataType, double factor)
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
    decoder = scaled_ ? &decodeScaled : &decodeRaw;
    encoder = scaled_ ? &encodeScaled : &encodeRaw;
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
    switch (type) {
    case kUint8:
        return 255;
    case kUint16:
        return 65535;
    case kUint24:
        return 16777215;
    case kInt8:
        return 127;
    case kInt16:
        return 32767;
    case kInt24:
        return 8388607;
    default:
        return std::numeric_limits<int>::max();
    }
}

QVariant ZcVariantSimple::decode(const char* data) const
{
    return decoder ? decoder(*this, data) : QVariant();
}

void ZcVariantSimple::updateRawData(const QVariant& element, QByteArray* out) const
{
    if (encoder)
        encoder(*this, element, out);
}

QString fromFloat(float value)
{
    // The product is formed in single precision; the rounding in double.
    const float factor = 1e6f;
    const float product = value * factor;
    const double micro = std::floor(double(product) + 0.5);
    // Within 2^33 (8e15 millionths) the millionths give the digits directly.
    if (std::abs(micro) < 8e15)
        return microText(qint64(micro), 10);
    return floatingText(micro / double(factor), 10);
}

QString fromDouble(double value)
{
    const double factor = 1e16;
    const double rounded = std::floor(value * factor + 0.5) / factor;
    return floatingText(rounded, 20);
}
