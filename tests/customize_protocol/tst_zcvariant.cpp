// The value codec: formats parsed into element codec, count, size and element
// names; bytes decoded into numbers or texts and typed values encoded back,
// little-endian, with and without a factor; the padded texts of floating
// values; and the formats refused while a description loads.
#include "testenvironment.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/zcvariant.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Two digits make one byte, written in the order the bytes lie in memory. Since the codec reads
// little-endian, the low byte stands first: hex("3412") is the uint16 0x1234, which is 4660.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// "type:value" texts of a list, so that a test sees int and unsigned apart.
QStringList typed(const QVariantList& list)
{
    // An empty QVariantList gives an empty QStringList, which is what the row of an empty array
    // expects. A scaled value appears as QString with its padding kept, so the width of the text
    // is compared too.
    QStringList out;
    for (const QVariant& v : list)
        out << QStringLiteral("%1:%2").arg(QString::fromLatin1(v.typeName()), v.toString());
    return out;
}

// number x 10^-shift as a decimal text, exactly or cut toward zero to six
// decimals; number is the text of a whole number.
QString shiftedDecimal(const QString& number, int shift, bool cut)
{
    // The sign is taken off first, so that padding and cutting work on digits alone. For example
    // "-128" with shift 3 becomes "128", then "0128", then whole "0" and fraction "128", and comes
    // out as "-0.128".
    const bool negative = number.startsWith('-');
    QString digits = number.mid(negative ? 1 : 0);
    // A negative shift multiplies: "255" with shift -2 gets two zeros and becomes "25500". The
    // shift is then 0, so the fraction below is empty.
    if (shift < 0) {
        digits += QString(-shift, '0');
        shift = 0;
    }
    // One digit more than the shift guarantees a digit before the point. Without it "255" with
    // shift 3 would leave the whole part empty and give ".255".
    digits = digits.rightJustified(shift + 1, '0');
    QString fraction = digits.right(shift);
    // The cut has to come before the zeros are dropped. 255 with shift 9 has the fraction
    // "000000255", cut to "000000", and only then does it vanish and leave "0".
    if (cut)
        fraction.truncate(6);
    while (fraction.endsWith('0'))
        fraction.chop(1);
    // Counted with the shift and not with the length of the fraction, which may have been
    // shortened by now. Padding has left at least one digit here; the loop after it keeps the last
    // one, so a zero stays "0".
    QString whole = digits.left(digits.size() - shift);
    while (whole.size() > 1 && whole.startsWith('0'))
        whole.remove(0, 1);
    const QString text = whole + (fraction.isEmpty() ? "" : "." + fraction);
    // A negative number cut down to nothing is shown as "0" without its sign, as the codec is
    // expected to tell it.
    return negative && text != "0" ? "-" + text : text;
}

// The two ends of a told range.
QStringList toldEnds(const ZcVariantSimple& codec)
{
    // The pattern is anchored at both ends and takes the text with or without "whole", so plain
    // and scaled fields are both read. The ends are taken as texts, since a double could not hold
    // those of 64 bits exactly. A text of another form gives an empty list, which the caller
    // recognizes by its size.
    const QRegularExpressionMatch match =
        QRegularExpression("^(?:whole )?numbers from (\\S+) to (\\S+)$").match(codec.rangeText());
    return match.hasMatch() ? QStringList{match.captured(1), match.captured(2)} : QStringList();
}

} // namespace

// Qt Test runs each private slot as a test; a slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row. The tests share no members: each builds
// its own codec, so rows and tests don't depend on their order. The column names have to agree
// between addColumn, QFETCH and QTEST, because they are looked up by text at run time.
class TestZcVariant : public QObject
{
    Q_OBJECT

private slots:
    // The type column holds the position of the type in the list that typeTable() checks: 0 for
    // uint8_t, 6 for int16_t, 11 for double. The size is in bytes and covers the whole array, so
    // int16_t[3] has 3 x 2 = 6.
    void parsesFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("scaled");
        // Without brackets the single element carries the plain name. With brackets the names get
        // an index counted from 0, "x_0" and so on.
        QTest::newRow("bare") << "uint8_t" << 0 << 1 << 1 << QStringList{"x"} << false;
        QTest::newRow("array") << "int16_t[3]" << 6 << 3 << 6 << QStringList{"x_0", "x_1", "x_2"} << false;
        QTest::newRow("24 bits take three bytes") << "int24_t[2]" << 7 << 2 << 6 << QStringList{"x_0", "x_1"} << false;
        QTest::newRow("blanks ignored") << "int16_t / 100 [ 2 ]" << 6 << 2 << 4 << QStringList{"x_0", "x_1"} << true;
        QTest::newRow("trailing text ignored") << "int8_t[2]xyz" << 5 << 2 << 2 << QStringList{"x_0", "x_1"} << false;
        // A length of 0 is accepted, not refused: no elements, no bytes and no names.
        QTest::newRow("empty array") << "uint8_t[0]" << 0 << 0 << 0 << QStringList{} << false;
        // A factor that differs from 1 by only 10^-13 has to leave the codec unscaled. That
        // decides the kind of the decoded value as well: decodes() expects an int for this format,
        // not a padded text.
        QTest::newRow("factor near 1 is none") << "uint8_t/1.0000000000001" << 0 << 1 << 1 << QStringList{"x"} << false;
        QTest::newRow("negative factor") << "int16_t/-10" << 6 << 1 << 2 << QStringList{"x"} << true;
        QTest::newRow("double") << "double[2]" << 11 << 2 << 16 << QStringList{"x_0", "x_1"} << false;
        QTest::newRow("uint64") << "uint64_t" << 4 << 1 << 8 << QStringList{"x"} << false;
    }
    void parsesFormats()
    {
        QFETCH(QString, format);
        ZcVariant variant;
        variant.parse(format.toStdString(), "x");
        QTEST(variant.simple.type, "type");
        QTEST(variant.count, "count");
        QTEST(variant.size, "size");
        QTEST(variant.names, "names");
        QTEST(variant.simple.isScaled(), "scaled");
        QCOMPARE(variant.name, QString("x"));
    }

    // The message quotes the offending part and then the whole format, except for an unknown type,
    // where only the type is named. The texts are compared literally, so a change of wording in
    // the parser has to be made here too.
    void refusesBadFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("message");
        QTest::newRow("array length of a name") << "uint8_t[n]" << "arrayLength n in uint8_t[n] is illegal";
        QTest::newRow("array length beyond int")
            << "uint8_t[99999999999]" << "arrayLength 99999999999 in uint8_t[99999999999] is illegal";
        // The count alone fits an int here, but 1000000000 x 8 bytes does not. The limit therefore
        // applies to the product of count and element size, not only to the count.
        QTest::newRow("array bytes beyond int")
            << "double[1000000000]" << "arrayLength 1000000000 in double[1000000000] is illegal";
        QTest::newRow("unknown type") << "int17_t" << "data type int17_t is not supported";
        QTest::newRow("type case matters") << "Float" << "data type Float is not supported";
        QTest::newRow("factor 0") << "int16_t/0" << "factor 0 in int16_t/0 is illegal";
        QTest::newRow("factor 0.000") << "int16_t/0.000[2]" << "factor 0.000 in int16_t/0.000[2] is illegal";
        QTest::newRow("factor no number") << "int16_t/1.2.3" << "factor 1.2.3 in int16_t/1.2.3 is illegal";
        // An empty format leaves an empty type name, hence the two blanks in a row in the expected
        // message.
        QTest::newRow("nothing") << "" << "data type  is not supported";
    }
    void refusesBadFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, message);
        ZcVariant variant;
        // The refusal has to come from parse() itself, before any value is coded. If parse()
        // returns, QFAIL ends the row as failed; an exception of another type is not caught here.
        try {
            variant.parse(format.toStdString(), "x");
            QFAIL("no exception");
        } catch (const CustomizeProtocol::ParseException& e) {
            QCOMPARE(QString::fromUtf8(e.what()), message);
        }
    }

    // The expected texts fix the type of the QVariant as well as the number. The integers of 8 and
    // 16 bits come out as int whether signed or not, uint24_t and uint32_t as uint, and 64 bits as
    // qulonglong or qlonglong.
    void decodes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("uint8") << "uint8_t" << hex("ff") << QStringList{"int:255"};
        QTest::newRow("uint16") << "uint16_t" << hex("3412") << QStringList{"int:4660"};
        QTest::newRow("int16 array") << "int16_t[3]" << hex("0100ffff0080") << QStringList{"int:1", "int:-1", "int:-32768"};
        QTest::newRow("uint24") << "uint24_t" << hex("ffffff") << QStringList{"uint:16777215"};
        QTest::newRow("int24 -1") << "int24_t" << hex("ffffff") << QStringList{"int:-1"};
        // Bit 23 is the sign of a 24-bit value and has to be extended to the whole int: 0x800000
        // is -8388608, and not the 8388608 that the three bytes alone would give.
        QTest::newRow("int24 lowest") << "int24_t" << hex("000080") << QStringList{"int:-8388608"};
        QTest::newRow("int24 highest") << "int24_t" << hex("ffff7f") << QStringList{"int:8388607"};
        QTest::newRow("uint32") << "uint32_t" << hex("ffffffff") << QStringList{"uint:4294967295"};
        QTest::newRow("int32") << "int32_t" << hex("feffffff") << QStringList{"int:-2"};
        QTest::newRow("uint64") << "uint64_t" << hex("ffffffffffffffff") << QStringList{"qulonglong:18446744073709551615"};
        QTest::newRow("int64") << "int64_t" << hex("ffffffffffffffff") << QStringList{"qlonglong:-1"};
        QTest::newRow("int8") << "int8_t[2]xyz" << hex("01ff") << QStringList{"int:1", "int:-1"};
        // The raw value is 10, and 10 / 100 = 0.1. Scaled texts are right-aligned, to 10
        // characters for integers up to 24 bits and for float, to 20 for integers of 32 and 64
        // bits and for double.
        QTest::newRow("scaled 0.1") << "int16_t/100" << hex("0a00") << QStringList{"QString:       0.1"};
        QTest::newRow("scaled 12.34") << "int16_t/100" << hex("d204") << QStringList{"QString:     12.34"};
        QTest::newRow("blanks") << "int16_t / 100 [ 2 ]" << hex("0a001400")
                                << QStringList{"QString:       0.1", "QString:       0.2"};
        // The divisor keeps its sign: 0x64 is 100, and 100 / -10 = -10.
        QTest::newRow("negative factor") << "int16_t/-10" << hex("6400") << QStringList{"QString:       -10"};
        QTest::newRow("factor near 1") << "uint8_t/1.0000000000001" << hex("05") << QStringList{"int:5"};
        QTest::newRow("scaled uint32 in double") << "uint32_t/1000" << hex("10270000")
                                                 << QStringList{"QString:                  10"};
        QTest::newRow("scaled int24") << "int24_t/10" << hex("ffffff") << QStringList{"QString:      -0.1"};
        // Scaled integers are divided in double precision and show the
        // digits the device sent.
        QTest::newRow("int16/100 highest") << "int16_t/100" << hex("ff7f") << QStringList{"QString:    327.67"};
        QTest::newRow("uint16/1000 highest") << "uint16_t/1000" << hex("ffff") << QStringList{"QString:    65.535"};
        QTest::newRow("uint24/100 highest") << "uint24_t/100" << hex("ffffff") << QStringList{"QString: 167772.15"};
        QTest::newRow("int24/100 lowest") << "int24_t/100" << hex("000080") << QStringList{"QString: -83886.08"};
        // 1 / -10000000 is -0.0000001, which rounds to 0 at six decimals. The text must then lose
        // its minus sign too.
        QTest::newRow("tiny negative is 0") << "int8_t/-10000000" << hex("01") << QStringList{"QString:         0"};
        QTest::newRow("uint32/100 highest") << "uint32_t/100" << hex("ffffffff")
                                            << QStringList{"QString:         42949672.95"};
        // 64 bits are divided exactly, whatever their size: every digit
        // of the quotient, up to six decimals.
        QTest::newRow("uint64/1000 time stamp") << "uint64_t/1000" << hex("40e2e7776d290600")
                                                << QStringList{"QString:   1734400000123.456"};
        QTest::newRow("uint64/100 highest") << "uint64_t/100" << hex("ffffffffffffffff")
                                            << QStringList{"QString:184467440737095516.15"};
        QTest::newRow("int64/100 lowest") << "int64_t/100" << hex("0000000000000080")
                                          << QStringList{"QString:-92233720368547758.08"};
        QTest::newRow("int64/-100 lowest") << "int64_t/-100" << hex("0000000000000080")
                                           << QStringList{"QString:92233720368547758.08"};
        QTest::newRow("int64/1000000 highest") << "int64_t/1000000" << hex("ffffffffffffff7f")
                                               << QStringList{"QString:9223372036854.775807"};
        // The quotient has 19 digits before the point and an endless fraction, far more than a
        // double holds. It stops after six decimals, and the text grows past 20 characters instead
        // of losing digits.
        QTest::newRow("uint64/7 highest") << "uint64_t/7" << hex("ffffffffffffffff")
                                          << QStringList{"QString:2635249153387078802.142857"};
        QTest::newRow("uint64/2.5 highest") << "uint64_t/2.5" << hex("ffffffffffffffff")
                                            << QStringList{"QString: 7378697629483820646"};
        // The raw value 9007199254740993 is 2^53 + 1, the first whole number a double can't hold.
        // Passing through a double would give a result ending in 2000 instead of 3000.
        QTest::newRow("uint64/0.001 2^53+1") << "uint64_t/0.001" << hex("0100000000002000")
                                             << QStringList{"QString: 9007199254740993000"};
        QTest::newRow("int64/100 -2^53") << "int64_t/100" << hex("000000000000e0ff")
                                         << QStringList{"QString:  -90071992547409.92"};
        // A scaled float is narrowed to single precision first.
        QTest::newRow("float/100") << "float/100" << hex("00feff46") << QStringList{"QString:327.670016"};
        QTest::newRow("float") << "float" << hex("0000c03f") << QStringList{"QString:       1.5"};
        QTest::newRow("double") << "double" << hex("000000000000e03f") << QStringList{"QString:                 0.5"};
        QTest::newRow("empty array") << "uint8_t[0]" << QByteArray() << QStringList{};
    }
    void decodes()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        ZcVariant variant;
        variant.parse(format.toStdString(), "v");
        // update() gets a bare pointer without a length, so the codec's size must equal the number
        // of bytes in the row. QCOMPARE leaves the function when they differ, before anything
        // could be read past the end.
        QCOMPARE(variant.size, bytes.size());
        const QVariant decoded = variant.update(bytes.constData());
        QTEST(typed(decoded.toList()), "values");
        // update() both returns the list and keeps it in the member value; the two have to agree.
        QCOMPARE(variant.value, decoded);
    }

    // The values are mostly texts, as a user types them, and the expected bytes stand in the order
    // they are sent. Rows with an unreadable or unfitting value expect zero bytes in its place;
    // that such a value is also reported is checked in refusesWhatDoesNotFit().
    void encodes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("float 1.5") << "float" << QVariantList{"1.5"} << hex("0000c03f");
        // The product with the factor is rounded: what is typed is sent.
        QTest::newRow("0.29 rounds to 29") << "uint8_t/100" << QVariantList{"0.29"} << hex("1d");
        QTest::newRow("2.55 rounds to 255") << "uint8_t/100" << QVariantList{"2.55"} << hex("ff");
        QTest::newRow("327.67 rounds to 32767") << "int16_t/100" << QVariantList{"327.67"} << hex("ff7f");
        QTest::newRow("int24 -1") << "int24_t" << QVariantList{"-1"} << hex("ffffff");
        QTest::newRow("scaled int16") << "int16_t/100" << QVariantList{"12.34"} << hex("d204");
        QTest::newRow("negative factor") << "int16_t/-10" << QVariantList{"-10"} << hex("6400");
        QTest::newRow("empty text is 0") << "uint16_t" << QVariantList{""} << hex("0000");
        QTest::newRow("no number holds its place with zeros") << "uint16_t" << QVariantList{"abc"} << hex("0000");
        QTest::newRow("blanks only are 0") << "int16_t/100" << QVariantList{"  "} << hex("0000");
        QTest::newRow("empty float is 0") << "float" << QVariantList{""} << hex("00000000");
        QTest::newRow("blanks around") << "uint8_t" << QVariantList{" 255 "} << hex("ff");
        QTest::newRow("exponent") << "uint16_t" << QVariantList{"1e3"} << hex("e803");
        QTest::newRow("array") << "int8_t[2]" << QVariantList{"1", "-1"} << hex("01ff");
        // The list may hold numbers instead of texts, signed and unsigned mixed. 258 is 0x0102, so
        // its bytes are 02 01.
        QTest::newRow("numbers too") << "uint16_t[2]" << QVariantList{7, 258u} << hex("07000201");
        QTest::newRow("double 0.5") << "double" << QVariantList{"0.5"} << hex("000000000000e03f");
        QTest::newRow("uint64 highest") << "uint64_t" << QVariantList{"18446744073709551615"} << hex("ffffffffffffffff");
        QTest::newRow("int64 lowest") << "int64_t" << QVariantList{"-9223372036854775808"} << hex("0000000000000080");
        // Exactly, 64 bits wide: the raw value nearest to what is typed.
        QTest::newRow("uint64/1000 time stamp") << "uint64_t/1000" << QVariantList{"1734400000123.456"}
                                                << hex("40e2e7776d290600");
        QTest::newRow("uint64/100 highest") << "uint64_t/100" << QVariantList{"184467440737095516.15"}
                                            << hex("ffffffffffffffff");
        // 184467440737095516 x 100 = 18446744073709551600, which is 2^64 - 16, hence f0 in the
        // lowest byte. A product formed in double precision would round up to 2^64 and no longer
        // fit.
        QTest::newRow("uint64/100 whole") << "uint64_t/100" << QVariantList{"184467440737095516"}
                                          << hex("f0ffffffffffffff");
        QTest::newRow("uint64/100 10^17 and a step") << "uint64_t/100" << QVariantList{"100000000000000000.01"}
                                                     << hex("0100e8890423c78a");
        QTest::newRow("int64/100 highest") << "int64_t/100" << QVariantList{"92233720368547758.07"}
                                           << hex("ffffffffffffff7f");
        // -0.005 x 100 = -0.5, and a half is rounded away from zero to -1, which is all bits set.
        QTest::newRow("int64/100 half a step away from 0") << "int64_t/100" << QVariantList{"-0.005"}
                                                           << hex("ffffffffffffffff");
        QTest::newRow("uint64/100 exponent") << "uint64_t/100" << QVariantList{"1.8446744073709551615e17"}
                                             << hex("ffffffffffffffff");
        // The shown text was shortened to six decimals, so the product is
        // 18446744073709551614.999999. Rounding brings it back to the highest raw value; cutting
        // would miss it by one.
        QTest::newRow("uint64/7 highest as shown") << "uint64_t/7" << QVariantList{"2635249153387078802.142857"}
                                                   << hex("ffffffffffffffff");
        QTest::newRow("uint64 whole with decimals") << "uint64_t" << QVariantList{"9007199254740993.000"}
                                                    << hex("0100000000002000");
        QTest::newRow("int64 highest with a point") << "int64_t" << QVariantList{"9223372036854775807."}
                                                    << hex("ffffffffffffff7f");
        // 128 is beyond int8_t, but its byte is still written as 00. Were it left out, the -1
        // behind it would move to the second place and the array would be one byte short.
        QTest::newRow("a refused value holds its place with zeros")
            << "int8_t[3]" << QVariantList{"1", "128", "-1"} << hex("0100ff");
    }
    void encodes()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, values);
        ZcVariant variant;
        variant.parse(format.toStdString(), "v");
        // The buffer starts with a foreign byte, because the encoder has to append to what is
        // there. mid(1) takes it off again before the comparison.
        QByteArray out("\x42", 1);
        variant.updateRawData(values, &out);
        QFETCH(QByteArray, bytes);
        QCOMPARE(out.mid(1).toHex(), bytes.toHex());
    }

    // Every type knows its range with its factor: a value outside it is
    // refused, named with that range, and none of its bytes are encoded.
    void refusesWhatDoesNotFit_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<QString>("range");
        const QString u8 = "whole numbers from 0 to 255";
        QTest::newRow("uint8 300") << "uint8_t" << "300" << false << u8;
        QTest::newRow("uint8 -1") << "uint8_t" << "-1" << false << u8;
        // A field without a factor refuses a fraction instead of rounding it. With a factor the
        // value is rounded to the nearest raw step, as 2.554 in uint8_t/100 shows below.
        QTest::newRow("uint8 12.5") << "uint8_t" << "12.5" << false << u8;
        // A text that is no number fits no field: decimal numbers only, the
        // same in every language.
        QTest::newRow("uint8 no number") << "uint8_t" << "abc" << false << u8;
        QTest::newRow("uint8 hexadecimal") << "uint8_t" << "0x10" << false << u8;
        QTest::newRow("uint8 exponent") << "uint8_t" << "1e2" << true << u8;
        // An empty text counts as 0 and is accepted, whereas "abc" is refused, though encodes()
        // expects zero bytes for both.
        QTest::newRow("uint8 empty") << "uint8_t" << "" << true << u8;
        QTest::newRow("uint64 no number") << "uint64_t" << "1 000" << false
                                          << "whole numbers from 0 to 18446744073709551615";
        QTest::newRow("scaled decimal comma") << "int16_t/100" << "3,5" << false << "numbers from -327.68 to 327.67";
        QTest::newRow("scaled full-width digits") << "int16_t/100" << QString::fromUtf8("\xef\xbc\x93") << false
                                                  << "numbers from -327.68 to 327.67";
        QTest::newRow("float no number") << "float" << "1.5f" << false << "numbers from -3.402823e+38 to 3.402823e+38";
        QTest::newRow("double decimal comma") << "double" << "1,5" << false
                                              << "numbers from -1.7976931348623157e+308 to 1.7976931348623157e+308";
        QTest::newRow("uint16 65536") << "uint16_t" << "65536" << false << "whole numbers from 0 to 65535";
        QTest::newRow("uint24 16777216") << "uint24_t" << "16777216" << false << "whole numbers from 0 to 16777215";
        QTest::newRow("uint32 4294967296") << "uint32_t" << "4294967296" << false
                                           << "whole numbers from 0 to 4294967295";
        QTest::newRow("uint64 2^64") << "uint64_t" << "18446744073709551616" << false
                                     << "whole numbers from 0 to 18446744073709551615";
        QTest::newRow("uint64 highest") << "uint64_t" << "18446744073709551615" << true
                                        << "whole numbers from 0 to 18446744073709551615";
        QTest::newRow("int8 -129") << "int8_t" << "-129" << false << "whole numbers from -128 to 127";
        QTest::newRow("int24 8388608") << "int24_t" << "8388608" << false << "whole numbers from -8388608 to 8388607";
        QTest::newRow("int32 2^31") << "int32_t" << "2147483648" << false
                                    << "whole numbers from -2147483648 to 2147483647";
        QTest::newRow("int64 -2^63-1") << "int64_t" << "-9223372036854775809" << false
                                       << "whole numbers from -9223372036854775808 to 9223372036854775807";
        QTest::newRow("scaled int16 400") << "int16_t/100" << "400" << false << "numbers from -327.68 to 327.67";
        QTest::newRow("scaled int16 -327.68") << "int16_t/100" << "-327.68" << true
                                              << "numbers from -327.68 to 327.67";
        QTest::newRow("scaled int16 1e30") << "int16_t/1000" << "1e30" << false << "numbers from -32.768 to 32.767";
        // With a negative factor the ends change places: raw 127 is -12.7 and raw -128 is 12.8.
        // The value 12.9 would need raw -129.
        QTest::newRow("negative factor") << "int8_t/-10" << "12.9" << false << "numbers from -12.7 to 12.8";
        QTest::newRow("scaled uint8 2.56") << "uint8_t/100" << "2.56" << false << "numbers from 0 to 2.55";
        // Rounding comes before the check of the range: 2.554 x 100 = 255.4 becomes 255 and fits,
        // while 2.56 gives 256 and does not.
        QTest::newRow("scaled uint8 2.554 rounds in") << "uint8_t/100" << "2.554" << true << "numbers from 0 to 2.55";
        QTest::newRow("scaled uint32") << "uint32_t/1000" << "4294967.296" << false
                                       << "numbers from 0 to 4294967.295";
        // The ranges of 64 bits are exact, and so is what fits them.
        const QString u64 = "numbers from 0 to 184467440737095516.15";
        QTest::newRow("uint64/100 highest") << "uint64_t/100" << "184467440737095516.15" << true << u64;
        // The same order holds at the edge of 64 bits. The value ending in .154 gives raw
        // 18446744073709551615.4 and is rounded down to the highest raw value; .155 gives .5, is
        // rounded up to 2^64 and refused.
        QTest::newRow("uint64/100 rounds in") << "uint64_t/100" << "184467440737095516.154" << true << u64;
        QTest::newRow("uint64/100 rounds out") << "uint64_t/100" << "184467440737095516.155" << false << u64;
        QTest::newRow("uint64/100 a step beyond") << "uint64_t/100" << "184467440737095516.16" << false << u64;
        QTest::newRow("uint64/100 double's highest") << "uint64_t/100" << "184467440737095520" << false << u64;
        // Digits and exponents of any length have to be handled without overflow: 10^40 and an
        // exponent of twelve nines are too large, and the same exponent with a minus sign is
        // simply 0 and fits.
        QTest::newRow("uint64/100 long digits") << "uint64_t/100" << "1" + QString(40, '0') << false << u64;
        QTest::newRow("uint64/100 huge exponent") << "uint64_t/100" << "1e999999999999" << false << u64;
        QTest::newRow("uint64/100 tiny exponent") << "uint64_t/100" << "1e-999999999999" << true << u64;
        QTest::newRow("uint64/100 nan") << "uint64_t/100" << "nan" << false << u64;
        // -0.004 x 100 = -0.4 rounds to 0, which an unsigned field takes. -0.005 gives -0.5, which
        // is rounded away from zero to -1 and refused.
        QTest::newRow("uint64/100 -0.004") << "uint64_t/100" << "-0.004" << true << u64;
        QTest::newRow("uint64/100 -0.005") << "uint64_t/100" << "-0.005" << false << u64;
        const QString i64 = "numbers from -92233720368547758.08 to 92233720368547758.07";
        QTest::newRow("int64/100 a step beyond") << "int64_t/100" << "92233720368547758.08" << false << i64;
        QTest::newRow("int64/100 a step below") << "int64_t/100" << "-92233720368547758.09" << false << i64;
        QTest::newRow("int64/-100") << "int64_t/-100" << "92233720368547758.08" << true
                                    << "numbers from -92233720368547758.07 to 92233720368547758.08";
        QTest::newRow("uint64/1000 range") << "uint64_t/1000" << "18446744073709551.616" << false
                                           << "numbers from 0 to 18446744073709551.615";
        QTest::newRow("uint64 2^64 with a point") << "uint64_t" << "18446744073709551616.0" << false
                                                  << "whole numbers from 0 to 18446744073709551615";
        // Read as a double, 9007199254740992.5 would lose its half and look like a whole number.
        // It has to be refused for its fraction, so the text itself must be examined.
        QTest::newRow("uint64 a fraction past 2^53") << "uint64_t" << "9007199254740992.5" << false
                                                     << "whole numbers from 0 to 18446744073709551615";
        QTest::newRow("float beyond") << "float" << "1e39" << false
                                      << "numbers from -3.402823e+38 to 3.402823e+38";
        // The product decides, not the typed value: 1e9 is small for a float, but times the factor
        // 1e30 it is 1e39 and beyond single precision.
        QTest::newRow("scaled float beyond") << "float/1000000000000000000000000000000" << "1e9" << false
                                             << "numbers from -3.402823e+08 to 3.402823e+08";
        QTest::newRow("float nan") << "float" << "nan" << true << "numbers from -3.402823e+38 to 3.402823e+38";
        // An end is cut toward zero, inside the range, where the factor
        // leaves more than six decimals.
        QTest::newRow("uint8/13000000 end") << "uint8_t/13000000" << "0.000019" << true << "numbers from 0 to 0.000019";
        QTest::newRow("uint8/13000000 beyond") << "uint8_t/13000000" << "0.00002" << false
                                               << "numbers from 0 to 0.000019";
        const QString i64Wide = "numbers from -709490156681.1366 to 709490156681.1366";
        QTest::newRow("int64/13000000 end") << "int64_t/13000000" << "709490156681.1366" << true << i64Wide;
        QTest::newRow("int64/13000000 lowest end") << "int64_t/13000000" << "-709490156681.1366" << true << i64Wide;
        // The told end 709490156681.1366 gives raw 9223372036854775800, seven below the highest.
        // One millionth more adds 13 to the raw value and passes 2^63 - 1.
        QTest::newRow("int64/13000000 rounded out") << "int64_t/13000000" << "709490156681.136601" << false << i64Wide;
        QTest::newRow("int64/13000000 rounded out below") << "int64_t/13000000" << "-709490156681.136601" << false
                                                          << i64Wide;
        // The highest float divided by 9 is 3.7809149...e37. The seventh digit is cut and not
        // rounded to 3.780915, which the field could not take.
        QTest::newRow("float/9 end") << "float/9" << "3.780914e+37" << true
                                     << "numbers from -3.780914e+37 to 3.780914e+37";
        // What a double field takes ends where a typed double ends.
        const QString dHalf = "numbers from -1.7976931348623157e+308 to 1.7976931348623157e+308";
        // Half of the largest double is all that arrives in the field for this value. Larger
        // quotients would still fit the raw value, but they can't be typed as a double, so the
        // range ends at the largest double and not at twice that.
        QTest::newRow("double/0.5 end") << "double/0.5" << "1.7976931348623157e308" << true << dHalf;
        QTest::newRow("double/0.5 beyond") << "double/0.5" << "1e309" << false << dHalf;
        QTest::newRow("float/0.5 end") << "float/0.5" << "6.805646e38" << true
                                       << "numbers from -6.805646e+38 to 6.805646e+38";
    }
    void refusesWhatDoesNotFit()
    {
        QFETCH(QString, format);
        QFETCH(QString, value);
        QFETCH(bool, fits);
        QFETCH(QString, range);
        ZcVariant variant;
        variant.parse(format.toStdString(), "v");
        // Four answers have to agree on the same value: fits(), the result of the element codec's
        // updateRawData(), the number of bytes it appended, and the list of refused positions from
        // the variant.
        QCOMPARE(variant.simple.fits(value), fits);
        QCOMPARE(variant.simple.rangeText(), range);
        QByteArray out;
        QCOMPARE(variant.simple.updateRawData(value, &out), fits);
        // The element codec appends nothing for a refused value, unlike the variant, which fills
        // the place with zeros to keep the following elements where they belong.
        QCOMPARE(out.size(), fits ? variant.simple.size : 0);
        // The value is given as the second of two, so a refusal must report position 1. The
        // leading "0" fits every field and must not be listed.
        const QList<int> refused = variant.updateRawData({"0", value}, &out);
        QCOMPARE(refused, fits ? QList<int>{} : QList<int>{1});
        if (!fits) {
            // The reason depends on whether the text reads as a number at all: "300" in a uint8_t
            // does not fit, "abc" is no number. The format has no brackets, so the message names
            // the field plainly "v" even for position 1.
            const char* why = ZcVariantSimple::readsAsNumber(value) ? "does not fit" : "is no number";
            QCOMPARE(variant.refusal(1, value), QString("v: %1 %2, the field takes %3").arg(value, QString(why), range));
        }
    }

    void decodedValuesEncodeBack_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("float") << "float" << hex("0000c03f");
        QTest::newRow("double") << "double" << hex("000000000000e03f");
        QTest::newRow("scaled int16") << "int16_t/100" << hex("d204");
        QTest::newRow("scaled uint32") << "uint32_t/1000" << hex("10270000");
        QTest::newRow("int24") << "int24_t[2]" << hex("000080ffffff");
        QTest::newRow("scaled uint64") << "uint64_t/1000[2]" << hex("40e2e7776d290600ffffffffffffffff");
        QTest::newRow("scaled int64") << "int64_t/100[2]" << hex("0000000000000080ffffffffffffff7f");
    }
    void decodedValuesEncodeBack()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        ZcVariant variant;
        variant.parse(format.toStdString(), "v");
        QByteArray again;
        // The decoded list goes straight into the encoder, so the padded texts have to be readable
        // with their leading blanks. A refused element would be encoded as zeros, and since no
        // element in the rows is all zeros, the comparison would notice it.
        variant.updateRawData(variant.update(bytes.constData()).toList(), &again);
        QCOMPARE(again.toHex(), bytes.toHex());
    }

    // What a scaled integer shows, typed back, encodes the bytes it came
    // from: every type, 64 bits too, with factors that leave up to six
    // decimals, over its edges and values between.
    void scaledIntegersShownEncodeBack()
    {
        const QStringList types{"uint8_t", "uint16_t", "uint24_t", "uint32_t", "uint64_t",
                                "int8_t",  "int16_t",  "int24_t",  "int32_t",  "int64_t"};
        // The step between two raw values is at least 10^-6 with these factors, so six decimals
        // tell neighbours apart. Where the quotient is endless, the lost part is small: with 7 an
        // error below 10^-6 becomes less than 0.000007 raw, and rounding recovers the value.
        const QStringList factors{"10", "100", "1000", "1000000", "3", "7", "0.5", "-100", "0.001", "2.5"};
        // A fixed seed gives the same values in each run, so a failure can be repeated.
        QRandomGenerator random(82);
        for (const QString& type : types) {
            for (const QString& factor : factors) {
                ZcVariant variant;
                variant.parse((type + "/" + factor).toStdString(), "v");
                const ZcVariantSimple& codec = variant.simple;
                // The edges as bit patterns: 0, 1, all bits set, only the top bit set, and all but
                // the top bit. In a signed type the last three are -1, the lowest and the highest
                // value; in an unsigned one the highest and the two values around the middle.
                QList<quint64> raws{0, 1, ~quint64(0), quint64(1) << (8 * codec.size - 1),
                                    (quint64(1) << (8 * codec.size - 1)) - 1};
                for (int i = 0; i < 2000; ++i)
                    raws << random.generate64();
                for (const quint64 raw : raws) {
                    QByteArray bytes(codec.size, '\0');
                    // Only the low bytes of the 64-bit number are taken, lowest first, so one list
                    // of values serves types of every size. All bits set becomes ff in a uint8_t
                    // and ffffff in a uint24_t.
                    for (int b = 0; b < codec.size; ++b)
                        bytes[b] = char(raw >> (8 * b));
                    const QString shown = codec.decode(bytes.constData()).toString();
                    QByteArray again;
                    // Acceptance is checked before the bytes, so that a refused value and a
                    // wrongly encoded one give different messages.
                    QVERIFY2(codec.updateRawData(shown, &again), qPrintable(type + "/" + factor + ": " + shown));
                    QVERIFY2(again == bytes, qPrintable(type + "/" + factor + ": " + shown + " from " + bytes.toHex()
                                                        + " gives " + again.toHex()));
                }
            }
        }
    }

    // Each end of the range a field tells is the value of the type's edge
    // cut toward zero, so that typed it is taken; the value one raw step
    // beyond is refused. Every integer type with the factors 10^-12 to
    // 10^18, where the ends are known digit for digit, then other factors,
    // factors beyond the exact arithmetic, and the floating types.
    void toldEndsAreTaken()
    {
        // The edges are kept as decimal texts, since no single 64-bit integer type holds both the
        // highest uint64_t and the lowest int64_t.
        struct Type
        {
            const char* name;
            const char* lowest;
            const char* highest;
        };
        const Type types[] = {
            {"uint8_t", "0", "255"},
            {"uint16_t", "0", "65535"},
            {"uint24_t", "0", "16777215"},
            {"uint32_t", "0", "4294967295"},
            {"uint64_t", "0", "18446744073709551615"},
            {"int8_t", "-128", "127"},
            {"int16_t", "-32768", "32767"},
            {"int24_t", "-8388608", "8388607"},
            {"int32_t", "-2147483648", "2147483647"},
            {"int64_t", "-9223372036854775808", "9223372036854775807"},
        };
        // The edge one raw step further out.
        const auto beyond = [](const char* edge, int step) {
            __extension__ typedef __int128 Int128;
            const QString text(edge);
            Int128 value = 0;
            for (const QChar c : text.mid(text.startsWith('-') ? 1 : 0))
                value = value * 10 + (c.unicode() - '0');
            // The sign is applied before the step, so that the step moves along the number line:
            // "-128" with step -1 becomes -129 and not -127.
            value = (text.startsWith('-') ? -value : value) + step;
            QString digits;
            // The digits are taken from the low end and put in front. The test for empty digits
            // lets the loop run at least once, so a value of 0 would give "0" and not an empty
            // text.
            for (Int128 rest = value < 0 ? -value : value; digits.isEmpty() || rest; rest /= 10)
                digits.prepend(QChar('0' + int(rest % 10)));
            return value < 0 ? "-" + digits : digits;
        };
        // QVERIFY2 returns only from this lambda, not from the test. Each caller therefore asks
        // currentTestFailed() afterwards and returns itself, before it relies on there being two
        // ends.
        const auto check = [](const ZcVariantSimple& codec, const QString& name, const QStringList& ends) {
            QVERIFY2(ends.size() == 2, qPrintable(name + ": " + codec.rangeText()));
            for (const QString& end : ends) {
                bool ok = false;
                QVERIFY2(std::isfinite(end.toDouble(&ok)) && ok, qPrintable(name + ": " + codec.rangeText()));
                QVERIFY2(codec.fits(end), qPrintable(name + ": " + end + " refused"));
            }
        };
        for (const Type& type : types) {
            for (int power = -12; power <= 18; ++power) {
                // The factor is built as text to be exactly a power of ten: power 2 gives "100",
                // power 0 gives "1", power -3 gives "0." + "00" + "1".
                const QString factor = power >= 0 ? "1" + QString(power, '0') : "0." + QString(-power - 1, '0') + "1";
                const QString name = QString(type.name) + "/" + factor;
                ZcVariant variant;
                variant.parse(name.toStdString(), "v");
                const QStringList ends = toldEnds(variant.simple);
                check(variant.simple, name, ends);
                if (QTest::currentTestFailed())
                    return;
                // Dividing by 10^power only moves the decimal point, so the expected ends are
                // known without arithmetic: int8_t/1000 must tell -0.128 and 0.127. With large
                // powers both ends may be "0", as for uint8_t/1000000000.
                QCOMPARE(ends, (QStringList{shiftedDecimal(type.lowest, power, true),
                                            shiftedDecimal(type.highest, power, true)}));
                // The value beyond is written with all its decimals. Cut to six it could fall back
                // inside the range: 256 / 10^9 would become 0, which fits.
                QVERIFY2(!variant.simple.fits(shiftedDecimal(beyond(type.highest, 1), power, false)), qPrintable(name));
                QVERIFY2(!variant.simple.fits(shiftedDecimal(beyond(type.lowest, -1), power, false)), qPrintable(name));
            }
            // Other factors, and factors of more digits or a smaller
            // exponent than the exact arithmetic takes.
            for (const char* factor : {"7", "3", "2.5", "0.5", "-100", "-0.001", "13000000", "123456789", "0.3",
                                       "1.23456789012345678901", "0.0000000000001", "-1234567890123456789000"}) {
                const QString name = QString(type.name) + "/" + factor;
                ZcVariant variant;
                variant.parse(name.toStdString(), "v");
                // For these factors only the promise is checked that a told end is finite and
                // taken; its digits are not compared with expected ones.
                check(variant.simple, name, toldEnds(variant.simple));
                if (QTest::currentTestFailed())
                    return;
            }
        }
        // The floating types, where the product must stay finite; one step
        // of the last digit told beyond is refused.
        for (const char* factor : {"1", "100", "7", "9", "3", "0.5", "0.001", "1000000000000000000", "0.3"}) {
            for (const char* type : {"float", "double"}) {
                const QString name = QString(type) + "/" + factor;
                ZcVariant variant;
                variant.parse(name.toStdString(), "v");
                const QStringList ends = toldEnds(variant.simple);
                check(variant.simple, name, ends);
                if (QTest::currentTestFailed())
                    return;
                // The step is relative and has to be larger than what the told end lost when it
                // was cut. For float, 3.402823e+38 x 1.000001 is about 3.4028264e+38, above the
                // highest float of about 3.4028235e+38. A step of 10^-7 would still fit.
                const double step = variant.simple.type == ZcVariantSimple::kFloat ? 1e-6 : 1e-15;
                // In long double: past the largest double too.
                char text[64];
                const long double beyond = std::strtold(qPrintable(ends.at(1)), nullptr) * (1 + step);
                // std::to_chars writes no terminating zero, so the length comes from the returned
                // pointer. The shortest text that still reads back as the same long double is
                // used.
                const QString past(QLatin1String(text, int(std::to_chars(text, text + 64, beyond).ptr - text)));
                QVERIFY2(!variant.simple.fits(past), qPrintable(name + ": " + past));
            }
        }
    }

    // A finite floating value shows as a finite number, whatever its size:
    // rounded to six decimals where the rounding reaches (to about 3.4e32
    // in single precision, 1.8e292 in double), every digit of it beyond,
    // which typed back encodes the bytes it came from. A scaled float
    // beyond that shows its quotient before the narrowing; a quotient
    // beyond the double's range (a factor below 1) shows too, though no
    // double takes it back.
    void floatingEdgesShowAsNumbers_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("typesBack");
        // The largest double written out in full, 309 digits; the adjacent literals are joined
        // into one text.
        const QString dblMax = "17976931348623157081452742373170435679807056752584499659891747680315726078002853876"
                               "05895586327668781715404589535143824642343213268894641827684675467035375169860499105"
                               "76551282076245490090389328944075868508455133942304583236903222948165808559332123348"
                               "274797826204144723168738177180919299881250404026184124858368";
        // Values that encode back are the normal case, so typesBack need not be given; the
        // quotient beyond the double's range sets it to false.
        const auto row = [](const char* name, const char* format, const char* bytes, const QString& shown,
                            bool typesBack = true) {
            QTest::newRow(name) << QString(format) << hex(bytes) << shown << typesBack;
        };
        row("float highest", "float", "ffff7f7f", "340282346638528859811704183484516925440");
        row("float lowest", "float", "ffff7fff", "-340282346638528859811704183484516925440");
        row("float -3.4e38", "float", "9ec97fff", "-339999995214436424907732413799364296704");
        // This row and the next are neighbouring floats, one bit pattern apart. The value here
        // times 10^6 is still finite in single precision and gets rounded; the next one overflows
        // in the product and is shown from the value itself.
        row("float last rounded", "float", "bc378675", "340282326356119271120343203315712");
        row("float first whole", "float", "bd378675", "340282366061808076199320696651776");
        row("float infinity", "float", "0000807f", "inf");
        row("float/100 3.4e36", "float/100", "9ec97f7f", "3399999952144364296300988966690095104");
        // The quotient is twice the highest float. Narrowed to single precision it would be
        // infinite, so it has to be shown from the double before that.
        row("float/0.5 highest", "float/0.5", "ffff7f7f", "680564693277057719623408366969033850880");
        row("double highest", "double", "ffffffffffffef7f", dblMax);
        row("double lowest", "double", "ffffffffffffefff", "-" + dblMax);
        row("double 1e300", "double", "9c7500883ce4377e",
            "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
            "0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
            "5323497079994508111903896764088007465274278014249457925878882005684283811566947219638686545940054016"
            "0");
        row("double last rounded", "double", "bb89d897b2d29c7c",
            "17976931348623156485707533691135447768756420122323964070667416400083021523892335376474737401774771001"
            "56479616036256085256171575937567902918215238388408962498425642485496876544617391071787077167811322143"
            "6670332246438679397968325556444382292653738178697083433838393406914090676001148030626562048");
        row("double first whole", "double", "bc89d897b2d29c7c",
            "17976931348623158701535398811580733205360589356809232859094831382691666271286449089889193591056075994"
            "55099019898665466794610937717402687553309828209644158461634106437799008463132781296163379222736050095"
            "2976459660902431581810145924716073953054784586153926899924569568400068304014854107999240192");
        row("double/0.5 highest", "double/0.5", "ffffffffffffef7f",
            "3595386269724631416290548474634087135961411350516899931978349536063145215600570775211791172655337563"
            "4308091790702876492846864265377892836553693509340707503397209982115310256415249098018077865788815173"
            "7016910267884609166473806445896331617118664246696549595652408289446337476354361838599762500808052368"
            "249716736",
            false);
    }
    void floatingEdgesShowAsNumbers()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        ZcVariant variant;
        variant.parse(format.toStdString(), "v");
        const QString text = variant.simple.decode(bytes.constData()).toString();
        // The padding only fills up to 10 or 20 characters. The long texts are wider than that and
        // are expected whole.
        QCOMPARE(text, shown.rightJustified(format.startsWith("float") ? 10 : 20));
        QFETCH(bool, typesBack);
        QByteArray again;
        // A text that can't be typed back must be refused openly, with false as the result; only
        // accepted ones have bytes to compare.
        QCOMPARE(variant.simple.updateRawData(text, &again), typesBack);
        if (typesBack)
            QCOMPARE(again.toHex(), bytes.toHex());
    }

    void floatingTexts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.1") << 0.1 << true << "       0.1";
        QTest::newRow("2") << 2.0 << true << "         2";
        QTest::newRow("-10") << -10.0 << true << "       -10";
        // Trailing zeros may be dropped only behind the point; otherwise 100 would shrink to 1.
        QTest::newRow("100: zeros before the point stay") << 100.0 << true << "       100";
        QTest::newRow("0") << 0.0 << true << "         0";
        QTest::newRow("rounded to six decimals") << 1.23456789 << true << "  1.234568";
        QTest::newRow("tiny negative is 0") << -0.0000001 << true << "         0";
        // The product with 10^6 is formed in single precision.
        QTest::newRow("longer texts are not cut") << 123456789.0 << true << "123456788.103168";
        QTest::newRow("double 0.5") << 0.5 << false << "                 0.5";
        QTest::newRow("double 1/3") << 1.0 / 3.0 << false << "            0.333333";
        QTest::newRow("double wide") << 1e21 << false << "1000000000000000000000";
        QTest::newRow("double infinity") << qInf() << false << "                 inf";
    }
    void floatingTexts()
    {
        QFETCH(double, value);
        QFETCH(bool, single);
        // The column holds a double for both cases, so the value is narrowed to float just before
        // fromFloat() gets it.
        QTEST(single ? fromFloat(float(value)) : fromDouble(value), "text");
    }

    // The single-precision text, made from the rounded millionths, is the
    // six-decimal formatting of the rounded value for every finite float
    // (of the value itself beyond the rounding's reach).
    void floatTextsMatchTheFormatting()
    {
        // An independent, slower way to the same text, used as the reference. The product is
        // formed in single precision on purpose, then rounded in double with floor(x + 0.5); done
        // in double throughout, it would differ from the expected texts for large values.
        const auto formatted = [](float value) {
            const float product = value * 1e6f;
            // Beyond the rounding's reach, the value itself.
            const double rounded = std::isfinite(product) ? std::floor(double(product) + 0.5) / 1e6 : value;
            // Ample room: the largest float has 39 digits before the point, and sign, point and
            // six decimals add eight characters.
            char buffer[400];
            const std::to_chars_result result =
                std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 6);
            QString text = QString::fromLatin1(buffer, int(result.ptr - buffer));
            // Six decimals are always written, so a point is there and the pattern can reach only
            // zeros behind it, with the point itself if nothing else remains: "100.000000" becomes
            // "100" and "1.500000" becomes "1.5".
            text.remove(QRegularExpression("\\.?0+$"));
            return text.rightJustified(10, ' ');
        };
        QRandomGenerator random(9);
        for (int i = 0; i < 200000; ++i) {
            float value;
            // Random bits, copied into a float, spread the values over all exponents, tiny and
            // huge alike. Infinities and NaN come up among them and are skipped, as the comparison
            // is for finite values.
            const quint32 bits = random.generate();
            std::memcpy(&value, &bits, 4);
            if (!std::isfinite(value))
                continue;
            // Every other value is replaced by an ordinary one. bounded(-100000.0) lies between
            // -100000 and 0 and the doubled second part between 0 and 100000, so the sum covers
            // both signs; dividing by 1 to 2048 adds binary fractions.
            if (i % 2) // the ranges that frames carry
                value = float(random.bounded(-100000.0) + random.bounded(50000.0) * 2) / float(1 << random.bounded(12));
            QCOMPARE(fromFloat(value), formatted(value));
        }
        // Fixed cases that random values would hardly hit, among them half a millionth with either
        // sign, where the rounding decides between 0 and a whole millionth.
        for (float value : {8589.9345f, 8589.934f, -8589.934f, 0.0000005f, -0.0000005f, 1e-7f, 999999.94f})
            QCOMPARE(fromFloat(value), formatted(value));
    }

    void copiedCodecCodesWithItsOwnType()
    {
        // The original is gone before the copy is used, so the copy has to carry its type and
        // factor itself and may not refer to the object it was assigned from.
        ZcVariantSimple copy;
        {
            ZcVariantSimple original(QString("int16_t"), 100);
            copy = original;
        }
        // The first byte is skipped by the offset. update() reads two bytes from there, 0x04d2 =
        // 1234, and moves the offset on to 3, where a following element would start.
        int offset = 1;
        const QByteArray bytes = hex("00d204");
        QCOMPARE(copy.update(bytes.constData(), &offset).toString(), QString("     12.34"));
        QCOMPARE(offset, 3);
        QCOMPARE(copy.value.toString(), QString("     12.34"));
        QByteArray out;
        copy.updateRawData("12.34", &out);
        QCOMPARE(out.toHex(), QByteArray("d204"));
        // decode() takes the address of the value itself and no offset; it must give the same text
        // as update().
        QCOMPARE(copy.decode(bytes.constData() + 1).toString(), QString("     12.34"));
    }

    void typeTable()
    {
        // The order matters, not only the names: the position is the type number that typeSize()
        // takes and that parsesFormats() expects. A type inserted in between shifts all numbers
        // after it.
        QCOMPARE(ZcVariantSimple::typeNames(),
                 (QStringList{"uint8_t", "uint16_t", "uint24_t", "uint32_t", "uint64_t", "int8_t", "int16_t", "int24_t",
                              "int32_t", "int64_t", "float", "double"}));
        QList<int> sizes;
        // The bound equals the number of names above and has to grow with them.
        for (int type = 0; type < 12; ++type)
            sizes << ZcVariantSimple::typeSize(type);
        QCOMPARE(sizes, (QList<int>{1, 2, 3, 4, 8, 1, 2, 3, 4, 8, 4, 8}));
    }
};

// The class with Q_OBJECT is defined in this source and not in a header, so the output of moc is
// included here, after the class it refers to.
ZTEST_GUILESS_MAIN(TestZcVariant)
#include "tst_zcvariant.moc"
