/*
 * Computes a frame's CRC with a model whose parameters come from the description. The CrcModel
 * constructor cuts them to the width and fills a 256-entry table through step(); operator() then
 * does one table lookup per byte, while bitwise() runs step() on each byte for the same result.
 * CrcVerifyItem writes that result low byte first.
 */
#include "customize_protocol/crcverifyitem.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolglobals.h"


namespace CustomizeProtocol {

namespace {

quint64 widthMask(int bits)
{
    // Shifting a 64-bit value by 64 is undefined, so the full width has its own case; 8 bits give
    // 0xFF.
    return bits >= 64 ? ~quint64(0) : (quint64(1) << bits) - 1;
}

// The CRC's width in bits from "bytes": 1, 2, 4 or 8.
int crcWidthBits(const Json& description)
{
    const int width = intOf(description, kBytes);
    if (width != 1 && width != 2 && width != 4 && width != 8)
        throw ParseException(description,
                             QStringLiteral("crc of bytes %1 is not supported, only 1, 2, 4 or 8").arg(width));
    return width * 8;
}

// A parameter text: "0x" and hexadecimal digits, or a decimal number.
quint64 crcParameter(const Json& description, const char* key)
{
    // Surrounding blanks are dropped. "0x1F" and "31" both give 31; a decimal text with a sign
    // leaves ok false and throws.
    const QString text = QString::fromStdString(description.at(key).get<std::string>()).trimmed();
    bool ok = false;
    quint64 value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.midRef(2).toULongLong(&ok, 16);
    else if (!text.startsWith(QLatin1Char('+')) && !text.startsWith(QLatin1Char('-')))
        value = text.toULongLong(&ok, 10);
    if (!ok)
        throw ParseException(description, QStringLiteral("%1 %2 is not a number (decimal, or hexadecimal after 0x)")
                                              .arg(QLatin1String(key), text));
    return value;
}

} // namespace

quint64 reflectBits(quint64 value, int bits)
{
    // Bit i moves to bits - 1 - i: 0x07 in 8 bits becomes 0xE0.
    quint64 reflected = 0;
    for (int i = 0; i < bits; ++i) {
        if (value & (quint64(1) << i))
            reflected |= quint64(1) << (bits - 1 - i);
    }
    return reflected;
}

// The initialisers rely on the member order in the struct: mask comes before the values cut with
// it, polynomial before its reversal. The table is filled last because step() reads these members.
CrcModel::CrcModel(int widthBits, quint64 polynomialValue, quint64 initial, quint64 finalXorValue, bool reflectIn,
                   bool reflectOut)
    : width(widthBits)
    , mask(widthMask(widthBits))
    , polynomial(polynomialValue & mask)
    , reversedPolynomial(reflectBits(polynomial, widthBits))
    , initialValue(initial & mask)
    , finalXor(finalXorValue & mask)
    , reflectInput(reflectIn)
    , reflectOutput(reflectOut)
{
    // Entry i: the eight steps over the register holding i where the byte
    // meets it (the low byte reflected, the top byte otherwise).
    for (quint64 i = 0; i < 256; ++i)
        table_[i] = step(reflectInput ? i : i << (width - 8));
}

quint64 CrcModel::step(quint64 r) const
{
    if (reflectInput) {
        for (int bit = 0; bit < 8; ++bit)
            r = (r & 1) ? (r >> 1) ^ reversedPolynomial : r >> 1;
    } else {
        // With width 8 and polynomial 0x07, r = 0x01 moves up to 0x80 in seven steps; the eighth
        // finds the top bit set and leaves 0x07.
        const quint64 top = quint64(1) << (width - 1);
        for (int bit = 0; bit < 8; ++bit)
            r = (r & top) ? ((r << 1) ^ polynomial) & mask : (r << 1) & mask;
    }
    return r;
}

quint64 CrcModel::bitwise(const char* data, int count) const
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    quint64 r = initialValue;
    for (int i = 0; i < count; ++i)
        r = step(reflectInput ? r ^ bytes[i] : r ^ (quint64(bytes[i]) << (width - 8)));
    // A reflected input leaves the register in reflected order already, so it is reversed just
    // when the two flags differ.
    if (reflectInput != reflectOutput)
        r = reflectBits(r, width);
    return r ^ finalXor;
}

quint64 CrcModel::operator()(const char* data, int count) const
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    quint64 r = initialValue;
    if (reflectInput) {
        // The low byte meets the data; the other bits move down untouched.
        for (int i = 0; i < count; ++i)
            r = (r >> 8) ^ table_[(r ^ bytes[i]) & 0xFF];
    } else {
        // The top byte meets the data; the other bits move up untouched.
        const int shift = width - 8;
        // At width 8 the shift is 0 and the masked part is 0, so the table entry becomes the whole
        // register.
        for (int i = 0; i < count; ++i)
            r = ((r << 8) & mask) ^ table_[((r >> shift) ^ bytes[i]) & 0xFF];
    }
    if (reflectInput != reflectOutput)
        r = reflectBits(r, width);
    return r ^ finalXor;
}

CrcVerifyItem::CrcVerifyItem(const Json& description, ProtocolItemBase* parent)
    : VerifyItem(parent)
    , crcFunction_(crcWidthBits(description), crcParameter(description, "polynomial"),
                   crcParameter(description, "initial_value"), crcParameter(description, "final_xor"),
                   description.at("reflect_input").get<bool>(), description.at("reflect_output").get<bool>())
{
    // The model counts its width in bits, the item its length in bytes: 32 becomes 4.
    minimumLength_ = crcFunction_.width / 8;
}

QByteArray CrcVerifyItem::crc(const char* data, int count) const
{
    QByteArray bytes(width(), '\0');
    computeCheck(data, count, bytes.data());
    return bytes;
}

void CrcVerifyItem::computeCheck(const char* data, int count, char* out) const
{
    // A 16-bit CRC of 0x1234 goes out as 0x34, 0x12.
    const quint64 value = crcFunction_(data, count);
    for (int i = 0; i < width(); ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
}

} // namespace CustomizeProtocol
