#pragma once

#include "customize_protocol/zcdecimalfactor.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <string>

// The element codec of the customized protocols: one of twelve fixed-width,
// little-endian element types with an optional factor, and the pair of
// functions that decode one element from frame bytes and encode one element
// into frame bytes.
//
// Without a factor (a factor that equals 1 up to the double precision)
// integers decode to numbers and floats to their text (fromFloat,
// fromDouble); with a factor every type decodes to the text of the raw value
// divided by the factor, and encoding multiplies by it. A scaled integer is
// divided exactly, as integers (ZcDecimalFactor: the factor as the decimal
// it was written as), and shown with the digits it has, up to six decimals,
// so that its text typed back encodes the same raw value, 64 bits wide
// too; only a factor of more digits than the exact arithmetic takes
// divides and multiplies in double precision. A scaled float is narrowed
// to single precision before its text is made.
//
// Every type has its range, and with its factor the range of the values it
// takes: an unscaled integer field takes the whole numbers of its type, a
// scaled one the numbers whose product with the factor, rounded to the
// nearest whole number, lies in the type's range; a float or double field
// every number whose product its type can hold. A value outside is never
// encoded: no low bytes of it go out. An empty text encodes as 0; a text
// that is no number is not encoded either.
//
// The coding functions are chosen once, when the codec is set up, and take
// the codec they belong to as their first argument, so that a copied codec
// codes with its own type, size and factor.
class ZcVariantSimple
{
    Q_DECLARE_TR_FUNCTIONS(ZcVariantSimple)

public:
    enum DataType : int {
        kUint8 = 0,
        kUint16 = 1,
        kUint24 = 2,
        kUint32 = 3,
        kUint64 = 4,
        kInt8 = 5,
        kInt16 = 6,
        kInt24 = 7,
        kInt32 = 8,
        kInt64 = 9,
        kFloat = 10,
        kDouble = 11,
        kInvalid = -1,
    };

    // Decodes the element at data; encodes value and appends its bytes to
    // out when out is given, false (appending nothing) when the value does
    // not fit the field.
    using Decoder = QVariant (*)(const ZcVariantSimple& codec, const char* data);
    using Encoder = bool (*)(const ZcVariantSimple& codec, const QVariant& value, QByteArray* out);

    ZcVariantSimple() = default;
    // The new state, then parse().
    ZcVariantSimple(const QString& typeName, double multiply);
    ZcVariantSimple(const std::string& typeName, double multiply);

    // The names of the element types, indexed by DataType: "uint8_t",
    // "uint16_t", "uint24_t", "uint32_t", "uint64_t", "int8_t", "int16_t",
    // "int24_t", "int32_t", "int64_t", "float", "double".
    static const QStringList& typeNames();
    // The byte count of a type; 0 for kInvalid.
    static int typeSize(int type);

    // Looks the name up among typeNames() (exact, case-sensitive) and sets the
    // codec up with it. A name that is no element type throws
    // CustomizeProtocol::ParseException ("data type %1 is not supported"):
    // no frame byte is ever read or skipped by a codec without a size.
    // factorText is the factor as written ("0.001"), for its exact form.
    void parse(const std::string& typeName, double multiply, const QString& factorText = QString());
    // Stores type and factor, sets the size and chooses the coding
    // functions. A scaled integer type codes exactly with the factor as
    // factorText writes it, else with a whole double factor.
    void init(DataType type, double multiply, const QString& factorText = QString());

    // Decodes one element at data + *offset, keeps it in value, moves *offset
    // on by size and returns the element.
    QVariant update(const char* data, int* offset);
    // Decodes one element at data without keeping it (safe on another thread
    // than the one that decodes with update()).
    QVariant decode(const char* data) const;
    // Appends the size bytes of the element; false, appending nothing, when
    // it does not fit the field (fits()).
    bool updateRawData(const QVariant& value, QByteArray* out) const;
    // Whether the value lies in the range the field takes with its factor.
    bool fits(const QVariant& value) const;
    // Whether a typed value reads as a number at all: a decimal number
    // ("12", "-0.5", "1e3"; "nan" and "inf" for the floating types), the
    // same in every language; an empty text is 0. A text that is no number
    // ("abc", "0x10", "3,5") fits no field.
    static bool readsAsNumber(const QVariant& value);
    // That range in words, in the units typed: "whole numbers from 0 to
    // 255" (uint8_t), "from -327.68 to 327.67" (int16_t/100). Each end is
    // the value of the type's edge cut toward zero to the digits told (six
    // decimals; 7 or 17 significant digits for a float or a double), so
    // that typed it is taken: "from 0 to 0.000019" (uint8_t/13000000).
    QString rangeText() const;

    bool isScaled() const { return scaled_; }
    // The exact form of an integer type's factor (ZcDecimalFactor::one()
    // unscaled); invalid for the floating types and for a factor that has
    // none.
    const ZcDecimalFactor& exactFactor() const { return exactFactor_; }
    // The greatest count or length a field of this type carries when it is
    // read as an int: the type's largest value for the integer types of up
    // to three bytes, the largest int otherwise.
    double largestCount() const;

    QVariant value;          // the last decoded element; invalid until then
    int type = kInvalid;     // a DataType, kInvalid when the name was unknown
    int size = 0;            // the element's byte count
    double multiply = 1.0;   // the factor
    Decoder decoder = nullptr;
    Encoder encoder = nullptr;

private:
    bool scaled_ = false;
    // The factor of an integer type in its exact form (1 unscaled); invalid
    // where the double precision codes.
    ZcDecimalFactor exactFactor_;
};

// The text of a floating value: rounded to six decimals, trailing zeros (and
// a bare decimal point) dropped, right-aligned in 10 characters
// (fromFloat(0.1f) is "       0.1"); fromDouble rounds to 16 decimals before
// the same six-decimal formatting and aligns in 20 characters. A value
// beyond the rounding's reach (about 3.4e32 for a float, whose rounding is
// formed in single precision, 1.8e292 for a double) is a whole number and
// shows every digit it has, which typed back gives the same value: no
// finite value shows as "inf".
QString fromFloat(float value);
QString fromDouble(double value);
