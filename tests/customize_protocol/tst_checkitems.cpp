// The check items of a protocol's "frame_tail": the CRC models over
// "123456789" as protocol tails, the sum, XOR and fixed checks, frames too
// short for their check, the descriptions refused at load, and the checks
// and length fields of composed frames whose size varies.
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "customizetestsupport.h"
#include "testenvironment.h"

#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "customize_protocol/crcverifyitem.h"
#include "customize_protocol/generalprotocol.h"
#include "customize_protocol/hexarrayitem.h"
#include "customize_protocol/rootitem.h"
#include "customize_protocol/verifyitem.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QtTest>

#include <memory>

using namespace CustomizeProtocol;
using CustomizeTest::make;
using CustomizeTest::refusal;

namespace {

// A protocol whose frames are "123456789" followed by the tail.
QString overDigits(const QString& tail)
{
    // The description is read_write, so one protocol can both verify a received frame and compose
    // its own. The tail must be a single JSON object without a trailing comma, because the
    // header's comma stands before it and the array closes right after it.
    return QStringLiteral(R"({"name":"Check","mode":"read_write","block":[{"use":"frame_header","string":"123456789"},)") +
           tail + QStringLiteral("]}");
}

// The three CRC parameters go into the JSON as quoted strings, since the protocol refuses a bare
// number there. They can therefore be written in decimal or, after 0x, in hexadecimal. Only the
// byte count and the two booleans are unquoted.
QString crcTail(int bytes, const QString& polynomial, const QString& initial, const QString& finalXor, bool in,
                bool out)
{
    // The first arg fills %1, which leaves %2 as the lowest place. The second call then fills %2
    // to %6 in one pass, in the order of the parameters, so the two calls cannot change places.
    return QStringLiteral(R"({"use":"frame_tail","check_type":"crc","bytes":%1,"polynomial":"%2","initial_value":"%3",)"
                          R"("final_xor":"%4","reflect_input":%5,"reflect_output":%6})")
        .arg(bytes)
        .arg(polynomial, initial, finalXor, in ? "true" : "false", out ? "true" : "false");
}

// The frame passes its protocol's check with exactly these bytes: every
// single bit flipped, in the check or before it, fails it.
bool passesOnlyAsIs(GeneralProtocol* protocol, const QByteArray& frame)
{
    // verify gets no size and relies on the protocol's own length(), so the frame must hold at
    // least that many bytes. The unchanged frame comes first: without it, a protocol that refused
    // everything would pass the loop below.
    if (!protocol->verify(frame.constData()))
        return false;
    // A frame of 9 digits and a two-byte check has 11 bytes, so 88 changed frames are tried.
    for (int bit = 0; bit < 8 * frame.size(); ++bit) {
        QByteArray changed = frame;
        // Bit 13 is bit 5 of byte 1: the mask 0x20 turns '2' (0x32) into 0x12. The XOR is done as
        // int, hence the cast back to char. Each round starts from a fresh copy, so exactly one
        // bit differs.
        changed[bit / 8] = char(changed.at(bit / 8) ^ (1 << (bit % 8)));
        if (protocol->verify(changed.constData()))
            return false;
    }
    return true;
}

} // namespace

// Most tests here are table driven: Qt runs the slot once for each row of the slot with the same
// name and "_data", and each run builds its own protocol. They share only the current model.
class TestCheckItems : public QObject
{
    Q_OBJECT

    std::unique_ptr<CustomizeTest::CurrentModel> model_;

private slots:
    // Runs once before the first test, because the items of a protocol publish into the current
    // model and so it has to be registered before any protocol is built.
    void initTestCase() { model_ = std::make_unique<CustomizeTest::CurrentModel>(); }
    // The destructor of CurrentModel withdraws the provider before its ModelManager member is
    // destroyed, so nobody is handed a model that is going away.
    void cleanupTestCase() { model_.reset(); }

    // Each row pairs a tail with the check of "123456789", written as it lies in the frame.
    // CRC-16/MODBUS has the check value 4B37, so its bytes are 37 4B.
    void crcModelsHoldAsTails_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QByteArray>("check"); // low byte first
        QTest::newRow("CRC-8") << crcTail(1, "7", "0", "0", false, false) << QByteArray::fromHex("f4");
        QTest::newRow("CRC-8/MAXIM") << crcTail(1, "0x31", "0", "0", true, true) << QByteArray::fromHex("a1");
        // 32773 is 0x8005 in decimal.
        QTest::newRow("CRC-16/ARC") << crcTail(2, "32773", "0", "0", true, true) << QByteArray::fromHex("3dbb");
        QTest::newRow("CRC-16/MODBUS") << crcTail(2, "32773", "65535", "0", true, true) << QByteArray::fromHex("374b");
        // The MODBUS row again in hexadecimal, with both 0x and 0X as prefix: the same check shows
        // that the notation makes no difference.
        QTest::newRow("CRC-16/MODBUS in hex") << crcTail(2, "0x8005", "0XFFFF", "0x0", true, true)
                                              << QByteArray::fromHex("374b");
        QTest::newRow("CRC-16/CCITT-FALSE") << crcTail(2, "4129", "65535", "0", false, false)
                                            << QByteArray::fromHex("b129");
        QTest::newRow("CRC-16/MCRF4XX") << crcTail(2, "4129", "65535", "0", true, true) << QByteArray::fromHex("916f");
        // Reflected input starts the register at the initial value itself:
        // the catalogue's CRC-16/RIELLO (initial B2AA, check 63D0) is the
        // initial value 554D here, its bit reversal.
        QTest::newRow("reflected, initial value used as given")
            << crcTail(2, "0x1021", "0x554D", "0", true, true) << QByteArray::fromHex("d063");
        // The catalogue's initial value entered unchanged gives DB52 instead of 63D0. If the
        // program reversed the initial value itself, this row and the one before would swap their
        // results.
        QTest::newRow("reflected, initial value not reversed")
            << crcTail(2, "0x1021", "0xB2AA", "0", true, true) << QByteArray::fromHex("52db");
        // Only the final reversal differs from CRC-16/MCRF4XX: its 6F91 with the 16 bits reversed
        // is 89F6, stored as F6 89.
        QTest::newRow("reflect input only") << crcTail(2, "4129", "65535", "0", true, false)
                                            << QByteArray::fromHex("f689");
        // The counterpart for unreflected input: 29B1 of CRC-16/CCITT-FALSE with its bits reversed
        // is 8D94, stored as 94 8D.
        QTest::newRow("reflect output only") << crcTail(2, "4129", "65535", "0", false, true)
                                             << QByteArray::fromHex("948d");
        QTest::newRow("CRC-32") << crcTail(4, "79764919", "4294967295", "4294967295", true, true)
                                << QByteArray::fromHex("2639f4cb");
        // The parameters of the CRC-32 row, here in hexadecimal, but without reflection.
        QTest::newRow("CRC-32/BZIP2") << crcTail(4, "0x04C11DB7", "0xFFFFFFFF", "0xFFFFFFFF", false, false)
                                      << QByteArray::fromHex("181989fc");
        // The initial value is 2^64 - 1 in decimal, the largest accepted and beyond a signed
        // 64-bit number, so the parsing has to be unsigned.
        QTest::newRow("CRC-64/XZ") << crcTail(8, "0x42F0E1EBA9EA3693", "18446744073709551615",
                                              "0xFFFFFFFFFFFFFFFF", true, true)
                                   << QByteArray::fromHex("fa3919dfbbc95d99");
        QTest::newRow("CRC-64/ECMA-182") << crcTail(8, "4823603603198064275", "0", "0", false, false)
                                         << QByteArray::fromHex("4773490b5fdf406c");
        // Only the low 8 bits count for one byte: 0x107 becomes 07, while 0x100 and 0x300 become
        // 0. That is the CRC-8 of the first row, with the same check F4.
        QTest::newRow("parameters cut to the width") << crcTail(1, "0x107", "0x100", "0x300", false, false)
                                                     << QByteArray::fromHex("f4");
    }
    void crcModelsHoldAsTails()
    {
        QFETCH(QString, tail);
        QFETCH(QByteArray, check);
        auto protocol = make(overDigits(tail));
        QCOMPARE(protocol->length(), 9 + check.size());
        const QByteArray frame = QByteArray("123456789") + check;
        QVERIFY(passesOnlyAsIs(protocol.get(), frame));
        // Composing needs no input, as the header is constant; it must arrive at the same check
        // bytes that verify accepted.
        QCOMPARE(protocol->updateDataFromGui(), frame);
    }

    void sumBccAndFixedChecks_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QByteArray>("frame"); // header FF, the byte 2D, the check
        // FF + 2D = 300.
        QTest::newRow("sum of 2 bytes") << R"({"use":"frame_tail","check_type":"sum","bytes":2})"
                                        << QByteArray::fromHex("ff2d2c01");
        // Only the low byte of the sum is kept: 300 - 256 = 44, which is 2C.
        QTest::newRow("sum of 1 byte") << R"({"use":"frame_tail","check_type":"sum","bytes":1})"
                                       << QByteArray::fromHex("ff2d2c");
        QTest::newRow("sum of 6 bytes, zero extended") << R"({"use":"frame_tail","check_type":"sum","bytes":6})"
                                                       << QByteArray::fromHex("ff2d2c0100000000");
        // FF XOR 2D = D2. A bcc takes no "bytes"; it is one byte wide.
        QTest::newRow("bcc") << R"({"use":"frame_tail","check_type":"bcc"})" << QByteArray::fromHex("ff2dd2");
        // The lone digit A after the space becomes a byte of its own, 0A.
        QTest::newRow("fixed hex, odd digits") << R"({"use":"frame_tail","check_type":"fixed","hex":"0D A"})"
                                               << QByteArray::fromHex("ff2d0d0a");
        // The escape \x2d ends before the O because O is no hexadecimal digit. A text starting
        // with A to F would be drawn into the escape.
        QTest::newRow("fixed string") << R"({"use":"frame_tail","check_type":"fixed","string":"OK"})"
                                      << QByteArray("\xff\x2dOK", 4);
        QTest::newRow("fixed hex wins over string")
            << R"({"use":"frame_tail","check_type":"fixed","string":"OK","hex":"EE"})" << QByteArray::fromHex("ff2dee");
    }
    void sumBccAndFixedChecks()
    {
        QFETCH(QString, tail);
        QFETCH(QByteArray, frame);
        // The placeholder supplies the 2D when the frame is composed without input.
        auto protocol = make(QStringLiteral(R"({"name":"Sum","mode":"read_write","block":[)"
                                            R"({"use":"frame_header","hex":"FF"},{"use":"reserved","bytes":1,"placeholder":"0x2D"},)") +
                             tail + "]}");
        QCOMPARE(protocol->length(), frame.size());
        QVERIFY(protocol->verify(frame.constData()));
        QCOMPARE(protocol->updateDataFromGui(), frame);
        const bool fixed = tail.contains("fixed");
        QByteArray otherByte = frame;
        // The reserved byte is changed, not the header, so a refusal can only come from the check:
        // the sum would now be 301 and the bcc D1.
        otherByte[1] = char(0x2E);
        QCOMPARE(protocol->verify(otherByte.constData()), fixed); // a fixed tail checks no byte before it
        QByteArray otherCheck = frame;
        // The last byte belongs to the check in every row. For the sum of 6 bytes it is one of the
        // extending zeros, so those are compared as well.
        otherCheck[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x10);
        QVERIFY(!protocol->verify(otherCheck.constData()));
    }

    // The tail is described second but belongs at the end of the frame: FF, the two reserved bytes
    // 00 2D, then FF XOR 00 XOR 2D = D2.
    void checkPlacedFirstChecksTheEnd()
    {
        auto protocol = make(R"({"name":"First","block":[{"use":"frame_header","hex":"FF"},
                               {"use":"frame_tail","check_type":"bcc"},{"use":"reserved","bytes":2}]})");
        QCOMPARE(protocol->length(), 4);
        QVERIFY(protocol->verify(QByteArray::fromHex("ff002dd2").constData()));
        QVERIFY(!protocol->verify(QByteArray::fromHex("ff002dd3").constData()));
    }

    void bccCoversEveryByteOfALongFrame()
    {
        auto protocol = make(R"({"name":"Long","block":[{"use":"frame_header","hex":"A5"},
                               {"use":"frame_length","data_type":"uint16_t"},{"use":"frame_tail","check_type":"bcc"}]})");
        // 2C 01 is the length 300 (0x012C), low byte first, and counts the whole frame including
        // the header and the check.
        QByteArray frame = QByteArray::fromHex("a52c01");
        // 296 bytes bring the frame to 299, leaving the last place for the check. The cast keeps
        // the low byte of i * 7, so the values vary along the frame.
        for (int i = 3; i < 299; ++i)
            frame.append(char(i * 7));
        char x = 0;
        for (char c : frame)
            x = char(x ^ c);
        frame.append(x);
        QCOMPARE(frame.size(), 300);
        // updateLength reads the length field and sets length(), which verify goes by, so it has
        // to come first.
        QVERIFY(protocol->updateLength(frame.constData(), 300));
        QCOMPARE(protocol->length(), 300);
        QVERIFY(protocol->verify(frame.constData()));
        // A byte far from both ends is changed, so a check that covered only part of the frame
        // could miss it.
        frame[150] = char(frame.at(150) ^ 0x40);
        QVERIFY(!protocol->verify(frame.constData()));
        // One byte: its own check, passing when it is 0.
        QVERIFY(protocol->verifyItem()->verify("\0", 1));
        QVERIFY(!protocol->verifyItem()->verify("\1", 1));
    }

    // A length field may announce fewer bytes than the check needs: the
    // check then fails, looking at nothing outside the frame.
    void framesShorterThanTheirCheckFail_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::newRow("crc-64") << crcTail(8, "0x42F0E1EBA9EA3693", "0", "0", false, false);
        QTest::newRow("crc-16") << crcTail(2, "32773", "65535", "0", true, true);
        QTest::newRow("sum") << R"({"use":"frame_tail","check_type":"sum","bytes":4})";
        QTest::newRow("bcc") << R"({"use":"frame_tail","check_type":"bcc"})";
        QTest::newRow("fixed") << R"({"use":"frame_tail","check_type":"fixed","hex":"0d0a0d0a"})";
    }
    void framesShorterThanTheirCheckFail()
    {
        QFETCH(QString, tail);
        auto protocol = make(QStringLiteral(R"({"name":"Short","block":[{"use":"frame_header","hex":"AA"},)"
                                            R"({"use":"frame_length","data_type":"uint8_t"},)") +
                             tail + "]}");
        // The width comes from the item itself: 8, 2, 4, 1 and 4 in the order of the rows. For the
        // bcc only the empty frame is tried.
        const int width = protocol->verifyItem()->width();
        for (int length = 0; length < width; ++length) {
            // Exactly the frame's bytes, each a copy of its own.
            const QByteArray frame = QByteArray(length, '\0');
            // The bytes are zeros on purpose: the sum or XOR of nothing is 0, so a check that
            // compared just the bytes present would pass. The length alone has to make it fail.
            QVERIFY(!protocol->verifyItem()->verify(frame.constData(), length));
        }
        // Through the protocol: a field saying 2 leaves room for no check of
        // two bytes or more.
        if (width >= 2) {
            const QByteArray frame = QByteArray::fromHex("aa02");
            QVERIFY(protocol->updateLength(frame.constData(), 2));
            QCOMPARE(protocol->length(), 2);
            QVERIFY(!protocol->verify(QByteArray(frame.constData(), 2).constData()));
        }
    }

    // The messages quote the tail exactly as written, with its keys in their order and no spaces.
    // A row's description must therefore stay compact, or the quoted text no longer matches.
    void refusesUnusableChecks_data()
    {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("message");
        const QString crc = R"({"use":"frame_tail","check_type":"crc","bytes":%1,"polynomial":"%2","initial_value":"0",)"
                            R"("final_xor":"0","reflect_input":true,"reflect_output":true})";
        QTest::newRow("crc of 3 bytes") << crc.arg("3", "4129")
                                        << QString("crc of bytes 3 is not supported, only 1, 2, 4 or 8 in ") +
                                               crc.arg("3", "4129");
        QTest::newRow("crc of 16 bytes") << crc.arg("16", "4129")
                                         << QString("crc of bytes 16 is not supported, only 1, 2, 4 or 8 in ") +
                                                crc.arg("16", "4129");
        QTest::newRow("crc of 0 bytes") << crc.arg("0", "4129")
                                        << QString("crc of bytes 0 is not supported, only 1, 2, 4 or 8 in ") +
                                               crc.arg("0", "4129");
        QTest::newRow("polynomial a word")
            << crc.arg("2", "abc")
            << QString("polynomial abc is not a number (decimal, or hexadecimal after 0x) in ") + crc.arg("2", "abc");
        // The empty value leaves two spaces in a row in the message.
        QTest::newRow("polynomial empty")
            << crc.arg("2", "") << QString("polynomial  is not a number (decimal, or hexadecimal after 0x) in ") +
                                       crc.arg("2", "");
        // A sign is refused, not wrapped round to a huge unsigned number.
        QTest::newRow("polynomial negative")
            << crc.arg("2", "-1") << QString("polynomial -1 is not a number (decimal, or hexadecimal after 0x) in ") +
                                         crc.arg("2", "-1");
        QTest::newRow("polynomial 0x alone")
            << crc.arg("2", "0x") << QString("polynomial 0x is not a number (decimal, or hexadecimal after 0x) in ") +
                                         crc.arg("2", "0x");
        // Cutting to the width applies only to what fits in 64 bits: 0x107 is accepted for one
        // byte, but this value is refused even for eight.
        QTest::newRow("polynomial beyond 64 bits")
            << crc.arg("8", "0x1FFFFFFFFFFFFFFFF")
            << QString("polynomial 0x1FFFFFFFFFFFFFFFF is not a number (decimal, or hexadecimal after 0x) in ") +
                   crc.arg("8", "0x1FFFFFFFFFFFFFFFF");
        // A missing or wrongly typed key is reported in the JSON library's own words, passed on
        // unchanged, so these texts depend on that library.
        QTest::newRow("crc without reflect_output")
            << R"({"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":"1","initial_value":"0","final_xor":"0","reflect_input":true})"
            << "[json.exception.out_of_range.403] key 'reflect_output' not found";
        QTest::newRow("crc polynomial a number")
            << R"({"use":"frame_tail","check_type":"crc","bytes":2,"polynomial":4129,"initial_value":"0","final_xor":"0","reflect_input":true,"reflect_output":true})"
            << "[json.exception.type_error.302] type must be string, but is number";
        // A sum takes any width from 1 to 8, unlike a CRC; 0 and 9 are the values just outside.
        QTest::newRow("sum of 0 bytes") << R"({"use":"frame_tail","check_type":"sum","bytes":0})"
                                        << R"(sum of bytes 0 is not supported, only 1 to 8 in {"use":"frame_tail","check_type":"sum","bytes":0})";
        QTest::newRow("sum of 9 bytes") << R"({"use":"frame_tail","check_type":"sum","bytes":9})"
                                        << R"(sum of bytes 9 is not supported, only 1 to 8 in {"use":"frame_tail","check_type":"sum","bytes":9})";
        QTest::newRow("sum without bytes") << R"({"use":"frame_tail","check_type":"sum"})"
                                           << "[json.exception.out_of_range.403] key 'bytes' not found";
        // An unknown key such as "text" does not stand in for "hex" or "string".
        QTest::newRow("fixed of neither")
            << R"({"use":"frame_tail","check_type":"fixed","text":"x"})"
            << R"(neither hex or string existed in {"use":"frame_tail","check_type":"fixed","text":"x"})";
    }
    void refusesUnusableChecks()
    {
        QFETCH(QString, tail);
        // refusal returns an empty text when the description builds, so a check accepted by
        // mistake fails the comparison too.
        QTEST(refusal(QStringLiteral(R"({"name":"Bad","block":[{"use":"frame_header","hex":"AA"},)") + tail + "]}"),
              "message");
    }

    // The length field holds the size of the frame as composed and the check
    // covers everything before it, however many bytes a hex array added; the
    // program decodes the frames it sends.
    void composedVariableFramesCarryLengthAndCheck_data()
    {
        // The length field counts the check as well, so its value differs with the width: 0C for
        // two bytes, 0E for four, 0B for one. Each expected check is computed over its own frame.
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QByteArray>("check");
        // The frame: AA 55, the length, then 04 and 01 02 03 04 of the hex
        // array, 7E, then the check over all of it.
        QTest::newRow("crc-16") << crcTail(2, "32773", "65535", "0", true, true) << QByteArray::fromHex("dabf");
        QTest::newRow("crc-32") << crcTail(4, "0x04C11DB7", "0xFFFFFFFF", "0xFFFFFFFF", true, true)
                                << QByteArray::fromHex("2e60d0ad");
        // AA + 55 + 0C + 00 + 04 + 01 + 02 + 03 + 04 + 7E = 407, which is 0x0197, low byte first.
        QTest::newRow("sum") << R"({"use":"frame_tail","check_type":"sum","bytes":2})" << QByteArray::fromHex("9701");
        // With the length 0B: AA XOR 55 = FF, with 0B it is F4, with the count 04 it is F0, with
        // 01 02 03 04 it is F4, and with 7E it is 8A.
        QTest::newRow("bcc") << R"({"use":"frame_tail","check_type":"bcc"})" << QByteArray::fromHex("8a");
        QTest::newRow("fixed") << R"({"use":"frame_tail","check_type":"fixed","hex":"0D0A"})"
                               << QByteArray::fromHex("0d0a");
    }
    void composedVariableFramesCarryLengthAndCheck()
    {
        QFETCH(QString, tail);
        QFETCH(QByteArray, check);
        auto protocol = make(QStringLiteral(R"({"name":"Var","mode":"read_write","block":[)"
                                            R"({"use":"frame_header","hex":"AA55"},)"
                                            R"({"use":"frame_length","data_type":"uint16_t"},)"
                                            R"({"use":"hex_array","name":"payload","length":{"data_type":"uint8_t"}},)"
                                            R"({"use":"reserved","bytes":1,"placeholder":"0x7E"},)") +
                             tail + "]}");
        const int width = check.size();
        QCOMPARE(protocol->length(), 6 + width);
        // Nothing typed: the least frame, checked.
        const QByteArray least = protocol->updateDataFromGui();
        // The least frame has two header bytes, two of length, the count 0 of the empty array and
        // 7E, 6 in all before the check. The 00007E holds the high length byte, the count and the
        // placeholder.
        QCOMPARE(least.left(6), QByteArray::fromHex("aa55") + char(6 + width) + QByteArray::fromHex("00007e"));
        QCOMPARE(least.size(), 6 + width);
        QVERIFY(protocol->verify(least.constData()));

        protocol->rootItem()->generateGui();
        // Index 2 is the hex array, after the header and the length field. The cast is unchecked,
        // so the index must follow any change in the order of the blocks.
        static_cast<HexArrayItem*>(protocol->rootItem()->items().at(2))->writeEdit()->setPlainText("01 02 03 04");
        const QByteArray frame = protocol->updateDataFromGui();
        QCOMPARE(frame, QByteArray::fromHex("aa55") + char(10 + width) + QByteArray::fromHex("0004010203047e") + check);

        // The frame extraction takes it whole, its check passes, and it
        // decodes back to the array.
        QVERIFY(protocol->updateLength(frame.constData(), ulong(frame.size())));
        QCOMPARE(protocol->length(), frame.size());
        QVERIFY(protocol->verify(frame.constData()));
        protocol->updateData(frame);
        QCOMPARE(protocol->receivedFrameCount(), 1);
        // Only the array exports values, its count and its bytes as text; header, length,
        // placeholder and check add none.
        QCOMPARE(protocol->handleExportValues(), (QList<QVariant>{4, "01 02 03 04"}));
    }

    // After an array of varying size the length field would have no fixed place, though it is what
    // tells a receiver where the frame ends. The message quotes the length field, not the array.
    void lengthFieldMustComeBeforeVariableItems()
    {
        QCOMPARE(refusal(R"({"name":"Bad","block":[{"use":"frame_header","hex":"AA"},
                          {"use":"hex_array","length":{"data_type":"uint8_t"}},{"use":"frame_length","data_type":"uint8_t"}]})"),
                 QString(R"(frame_length cannot follow items of variable size in {"use":"frame_length","data_type":"uint8_t"})"));
    }

    void crcModelAlone()
    {
        // The register of a reflected model starts at the given value; with
        // the value's own reversal it is the catalogue's model.
        const CrcModel modbus(16, 0x8005, 0xFFFF, 0, true, true);
        // The model returns the check as a number; a tail stores the same value as 37 4B.
        QCOMPARE(modbus("123456789", 9), quint64(0x4B37));
        // Without any bytes the register keeps its initial value, and the final XOR with 0 leaves
        // it so.
        QCOMPARE(modbus("", 0), quint64(0xFFFF));
        // Bit 0 moves to bit 63. The 1 must be a quint64 before the shift, as an int has no bit
        // 63.
        QCOMPARE(reflectBits(0x1, 64), quint64(1) << 63);
        QCOMPARE(reflectBits(0xB2AA, 16), quint64(0x554D));

        // The table gives what the bits give, for every width and direction.
        QRandomGenerator random(5);
        QByteArray data(64, '\0');
        for (int round = 0; round < 200; ++round) {
            // Shifting 8 by 0 to 3 gives the widths 8, 16, 32 and 64.
            const int width = 8 << random.bounded(4);
            // The parameters are random over 64 bits whatever the width, so both ways of computing
            // also have to agree on cutting them.
            const CrcModel model(width, random.generate64(), random.generate64(), random.generate64(),
                                 random.bounded(2), random.bounded(2));
            for (char& byte : data)
                byte = char(random.bounded(256));
            // bounded(65) gives 0 to 64, so empty data and the whole buffer are both possible.
            const int count = int(random.bounded(65));
            QCOMPARE(model(data.constData(), count), model.bitwise(data.constData(), count));
        }
    }
};

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included here,
// after the class.
ZTEST_MAIN(TestCheckItems)
#include "tst_checkitems.moc"
