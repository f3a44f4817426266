#pragma once

#include "customize_protocol/verifyitem.h"

#include <QByteArray>

namespace CustomizeProtocol {

// A CRC of 8, 16, 32 or 64 bits, computed bit by bit, one byte at a time, by
// the parametrised model (width, polynomial, initial value, reflect input,
// reflect output, final XOR) with one difference: with reflect input the
// register starts at the initial value itself, not at its bit reversal.
//
// operator() takes the bytes through a table of the 256 register updates
// that the bitwise rule makes for one byte (built with bitwise() itself), so
// both give the same CRC for every input.
struct CrcModel
{
    CrcModel(int widthBits, quint64 polynomial, quint64 initialValue, quint64 finalXor, bool reflectInput,
             bool reflectOutput);

    // The CRC of count bytes at data, in the model's width.
    quint64 operator()(const char* data, int count) const;
    // The same, bit by bit.
    quint64 bitwise(const char* data, int count) const;

    int width;              // in bits: 8, 16, 32 or 64
    quint64 mask;           // the width's bits
    quint64 polynomial;     // without the top bit, cut to the width
    quint64 reversedPolynomial;
    quint64 initialValue;   // cut to the width
    quint64 finalXor;       // cut to the width
    bool reflectInput;
    bool reflectOutput;

private:
    // The register after one byte's eight steps, starting from r.
    quint64 step(quint64 r) const;
    // The register's part that one byte's update depends on.
    quint64 table_[256];
};

// The lowest bits of value in reverse order.
quint64 reflectBits(quint64 value, int bits);

// "check_type": "crc": a CRC of "bytes" (1, 2, 4 or 8) bytes, low byte first,
// with "polynomial", "initial_value" and "final_xor" given as texts (decimal
// or "0x" hexadecimal, cut to the width) and the booleans "reflect_input"
// and "reflect_output".
class CrcVerifyItem : public VerifyItem
{
public:
    // Throws ParseException for another "bytes" or a parameter text that is
    // no number, the JSON library's exceptions for missing or mistyped keys.
    CrcVerifyItem(const Json& description, ProtocolItemBase* parent);

    // The CRC of count bytes at data: width() bytes, low byte first.
    QByteArray crc(const char* data, int count) const;

    const CrcModel& model() const { return crcFunction_; }

protected:
    void computeCheck(const char* data, int count, char* out) const override;

private:
    CrcModel crcFunction_;
};

} // namespace CustomizeProtocol
