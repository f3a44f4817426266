// Checksums, version numbers, release notes, the run-before/run-after guard
// and the small helpers of ZAlgo.
#include "common/dothem.h"
#include "common/zalgo.h"
#include "common/zregexps.h"
#include "common/ztranslatormanager.h"
#include "testenvironment.h"

#include <QFrame>
#include <QLocale>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace {
// Turns pairs of hexadecimal digits into bytes, so "ff02" gives the two bytes 0xFF and 0x02 and
// the frames below can be written as they travel.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The non-const data() detaches the array first, so what is written through the pointer reaches
// this array alone and not a copy that still shares its bytes. The pointer holds until the array
// is resized or destroyed.
quint8* raw(QByteArray& data)
{
    return reinterpret_cast<quint8*>(data.data());
}

// Chosen for const arrays such as kCheckDigits: constData() neither copies nor detaches.
const quint8* raw(const QByteArray& data)
{
    return reinterpret_cast<const quint8*>(data.constData());
}

// These nine ASCII digits are the customary input for which CRC check values are published, so the
// results below can be compared with known ones.
const QByteArray kCheckDigits("123456789");

// Writes an INI file and opens it as the program does.
std::unique_ptr<QSettings> iniFile(const QTemporaryDir& dir, const QByteArray& content)
{
    // The name is the same at every call, so a second call with the same directory overwrites the
    // first file. The tests finish with one settings object before they ask for the next.
    const QString path = dir.filePath(QStringLiteral("notes.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    // Closing writes out what is still buffered; QSettings opens the path by itself and would
    // otherwise find a file not yet complete.
    file.close();
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // The codec has to be set before the first key is read, or the Chinese notes would be decoded
    // as something other than UTF-8.
    settings->setIniCodec("UTF-8");
    return settings;
}

// Collects the versions from the headings of a notes text, in the order they stand there, so that
// a comparison checks the order as well as the choice. "[v1.9]\nnine" gives "1.9", without the
// brackets and the v.
QStringList versionsOf(const QString& notes)
{
    QStringList versions;
    QRegularExpressionMatchIterator it = QRegularExpression(QStringLiteral("\\[v([^\\]]+)\\]")).globalMatch(notes);
    while (it.hasNext())
        versions << it.next().captured(1);
    return versions;
}
} // namespace

// Each private slot is a test that QtTest calls by itself; one with a partner ending in _data runs
// once for each row added there.
class TestZAlgo : public QObject
{
    Q_OBJECT
private slots:
    // In a valid frame the last byte is the sum of the bytes before it, modulo 256: 01 + 02 = 03.
    void checkSum8_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<bool>("valid");
        QTest::newRow("sum matches") << hex("010203") << true;
        QTest::newRow("sum differs") << hex("010204") << false;
        // The sum would match here, 01 and 01, so the refusal comes from the length: two bytes are
        // too few for a frame.
        QTest::newRow("two bytes") << hex("0101") << false;
        // 0xFF + 0x02 = 0x101, of which the low byte 0x01 is kept.
        QTest::newRow("sum wraps") << hex("ff0201") << true;
        // The eight bytes add up to 0x2EE, so the narrowing to char leaves 0xEE as the ninth byte.
        QTest::newRow("long frame") << hex("55aa1020304050ff") + QByteArray(1, char(0x55 + 0xaa + 0x10 + 0x20 + 0x30 + 0x40 + 0x50 + 0xff)) << true;
    }
    void checkSum8()
    {
        QFETCH(QByteArray, frame);
        QFETCH(bool, valid);
        // The same frame goes through the char and the quint8 overload. Where char is signed,
        // bytes from 0x80 on are negative there, and both must still agree.
        QCOMPARE(ZAlgo::verifyCheckSum8(frame.constData(), quint16(frame.size())), valid);
        QCOMPARE(ZAlgo::verifyCheckSum8(raw(frame), quint16(frame.size())), valid);
    }

    void updatesWriteTheTrailingChecksum()
    {
        // The last byte, aa, only holds the place; the update replaces it with the sum of the two
        // before it. The length passed counts the checksum byte too.
        QByteArray frame = hex("ff02aa");
        ZAlgo::updateCheckSum8(frame.data(), 3);
        QCOMPARE(frame, hex("ff0201"));
        QVERIFY(ZAlgo::verifyCheckSum8(frame.constData(), 3));

        // The two data bytes add up to 0x1FE, stored low byte first as fe 01 in the last two
        // bytes.
        QByteArray sum16 = hex("ffff0000");
        ZAlgo::updateCheckSum16(raw(sum16), 4);
        QCOMPARE(sum16, hex("fffffe01"));
        QVERIFY(ZAlgo::verifyCheckSum16(raw(sum16), 4));
        // With the first byte lowered by one the data add up to 0x1FD, while the stored sum still
        // says 0x1FE.
        sum16[0] = char(0xfe);
        QVERIFY(!ZAlgo::verifyCheckSum16(raw(sum16), 4));

        // The added zero byte makes room for the CRC. The expected 0x0B is the value for a start
        // of 0xFF, as checkValuesAndSums shows.
        QByteArray crc8 = kCheckDigits + '\0';
        ZAlgo::updateCRC8(raw(crc8), quint16(crc8.size()));
        QCOMPARE(quint8(crc8.back()), quint8(0x0B));
        QVERIFY(ZAlgo::verifyCRC8(raw(crc8), quint16(crc8.size())));
        crc8[0] = '0';
        QVERIFY(!ZAlgo::verifyCRC8(raw(crc8), quint16(crc8.size())));

        QByteArray crc16 = kCheckDigits + QByteArray(2, '\0');
        ZAlgo::updateCRC16(raw(crc16), quint32(crc16.size()));
        QCOMPARE(crc16.right(2), hex("916f")); // 0x6F91, low byte first
        QVERIFY(ZAlgo::verifyCRC16(raw(crc16), quint32(crc16.size())));
        crc16[4] = 'x';
        QVERIFY(!ZAlgo::verifyCRC16(raw(crc16), quint32(crc16.size())));
    }

    void shortOrMissingBuffersAreRejectedAndLeftAlone()
    {
        QByteArray two = hex("0102");
        // The copy shares its bytes with the original until raw() detaches the original, so it
        // keeps the old content whatever the updates do.
        const QByteArray before = two;
        // A sum written here would turn the last byte from 02 into 01, so an update that ignored
        // the minimum length would show in the comparison.
        ZAlgo::updateCheckSum8(raw(two), 2);
        ZAlgo::updateCheckSum16(raw(two), 2);
        ZAlgo::updateCRC8(raw(two), 2);
        ZAlgo::updateCRC16(raw(two), 2);
        QCOMPARE(two, before);
        QVERIFY(!ZAlgo::verifyCheckSum16(raw(two), 2));
        QVERIFY(!ZAlgo::verifyCRC8(raw(two), 2));
        QVERIFY(!ZAlgo::verifyCRC16(raw(two), 2));

        // The pointer needs a type, as a bare nullptr would fit the char and the quint8 overloads
        // alike. The length of 10 would be enough for each check, so it is the missing buffer that
        // is refused.
        const quint8* none = nullptr;
        QVERIFY(!ZAlgo::verifyCheckSum8(none, 10));
        QVERIFY(!ZAlgo::verifyCheckSum16(none, 10));
        QVERIFY(!ZAlgo::verifyCRC8(none, 10));
        QVERIFY(!ZAlgo::verifyCRC16(none, 10));
        ZAlgo::updateCheckSum8(static_cast<quint8*>(nullptr), 10);
        ZAlgo::updateCRC16(static_cast<quint8*>(nullptr), 10);
        // A missing buffer gives 0xFFFF whatever the start value, unlike an empty one, which gives
        // the start value back.
        QCOMPARE(ZAlgo::getCRC16CheckSum(none, 10, 0x1234), quint16(0xFFFF));
    }

    void checkValuesAndSums()
    {
        // CRC-8 (reflected 0x31) and CRC-16/MCRF4XX check values.
        QCOMPARE(ZAlgo::getCRC8CheckSum(raw(kCheckDigits), 9, 0xFF), quint8(0x0B));
        QCOMPARE(ZAlgo::getCRC8CheckSum(raw(kCheckDigits), 9, 0x00), quint8(0xA1)); // CRC-8/MAXIM-DOW
        QCOMPARE(ZAlgo::getCRC16CheckSum(raw(kCheckDigits), 9, 0xFFFF), quint16(0x6F91));
        // Continuing from a start value equals one pass over the whole.
        const quint16 half = ZAlgo::getCRC16CheckSum(raw(kCheckDigits), 4, 0xFFFF);
        // The first pass took "1234"; this one takes the remaining five digits and starts from its
        // result. No final step may therefore alter the value a pass returns.
        QCOMPARE(ZAlgo::getCRC16CheckSum(raw(kCheckDigits) + 4, 5, half), quint16(0x6F91));
        const quint8 half8 = ZAlgo::getCRC8CheckSum(raw(kCheckDigits), 4, 0xFF);
        QCOMPARE(ZAlgo::getCRC8CheckSum(raw(kCheckDigits) + 4, 5, half8), quint8(0x0B));
        // With no bytes to process the start value comes back unchanged.
        QCOMPARE(ZAlgo::getCRC8CheckSum(raw(kCheckDigits), 0, 0x5A), quint8(0x5A));
        QCOMPARE(ZAlgo::getCRC16CheckSum(raw(kCheckDigits), 0, 0x1234), quint16(0x1234));

        const QByteArray ones(300, char(0xFF));
        // 300 * 255 = 76500, which the 64-bit sum holds in full. The narrower sums below keep the
        // remainder: 212 in 8 bits and 10964 in 16 bits.
        QCOMPARE(ZAlgo::getCheckSum(ones.constData(), ones.size()), quint64(300 * 255));
        QCOMPARE(ZAlgo::getCheckSum(ones.constData(), 0), quint64(0));
        QCOMPARE(ZAlgo::getCheckSum8(raw(ones), 300), quint8((300 * 255) % 256));
        QCOMPARE(ZAlgo::getCheckSum16(raw(ones), 300), quint16(300 * 255));
        QCOMPARE(ZAlgo::getCheckSum16(raw(ones), 0), quint16(0));

        QByteArray bcc(300, '\0');
        for (int i = 0; i < bcc.size(); ++i)
            bcc[i] = char(i);
        quint8 expected = 0;
        for (int i = 0; i < 300; ++i)
            expected ^= quint8(i);
        QCOMPARE(ZAlgo::getBCC(bcc.constData(), 300), expected);
        QCOMPARE(ZAlgo::getBCC(bcc.constData(), 0), quint8(0));
        // The length is signed, and a negative one counts as empty.
        QCOMPARE(ZAlgo::getBCC(bcc.constData(), -4), quint8(0));
    }

    // A version needs a dot with digits on both sides. The first one in the text is taken, and a
    // text without one gives an empty string.
    void extractVersion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("version");
        QTest::newRow("prefixed") << "V1.2.3 beta" << "1.2.3";
        QTest::newRow("first of two") << "from 2.0 to 3.1.4" << "2.0";
        QTest::newRow("no dot") << "build 42" << "";
        QTest::newRow("empty") << "" << "";
        // A digit and a dot are there, but no digit follows the dot.
        QTest::newRow("trailing dot") << "v7. release" << "";
    }
    void extractVersion()
    {
        QFETCH(QString, text);
        QFETCH(QString, version);
        QCOMPARE(ZAlgo::extractVersion(text), version);
    }

    // The result says which side is newer: 0 for the first, 2 for the second, 1 for equal.
    void compareVersion_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        // Parts are compared as numbers: 10 is more than 9, though as text "1.10" would sort
        // before "1.9".
        QTest::newRow("a newer") << "1.10" << "1.9" << 0;
        // Parts missing at the end count as 0.
        QTest::newRow("equal") << "1.2.0" << "1.2" << 1;
        QTest::newRow("b newer") << "1.2" << "1.2.1" << 2;
        QTest::newRow("junk part is 0") << "1.x.5" << "1.0.5" << 1;
        // "2..1" is read as 2.0.1, which is older than 2.0.2.
        QTest::newRow("empty part is 0") << "2..1" << "2.0.2" << 2;
    }
    void compareVersion()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(ZAlgo::compareVersion(a, b), result);
    }

    void releaseNotesOfTheLanguageNewestFirst()
    {
        QTemporaryDir dir;
        auto notes = iniFile(dir, "[Chinese]\n1.9=\"\xe4\xb9\x9d\"\n1.2=\"\xe4\xba\x8c\"\n"
                                  "[English]\n1.9=\"nine\"\n1.10=\"ten\"\n1.2=two, unquoted\n1.0=one\n");
        // The user interface runs in English.
        QLocale::setDefault(QLocale(QLocale::English));
        // Created after the default locale is set, so that the language it starts with is English
        // and the notes below come from the [English] group.
        QScopedPointer<ZTranslatorManager> language(ZTranslatorManager::createInstance());
        QCOMPARE(language->startupLanguage(), QStringLiteral("English"));

        // 1.2 < 1.9 < 1.10; the upper bound 1.9 leaves out 1.10.
        const QString upTo19 = ZAlgo::extraReleaseNotes(*notes, QVersionNumber(), QVersionNumber(1, 9));
        // An empty QVersionNumber leaves its side open, here the lower one; the upper bound itself
        // is included.
        QCOMPARE(versionsOf(upTo19), QStringList({"1.9", "1.2", "1.0"}));
        // Each note is a heading, its text and a line of stars, and the next heading follows
        // directly.
        QVERIFY(upTo19.startsWith(QStringLiteral("[v1.9]\nnine\n***********************************\n[v1.2]\n")));
        // QSettings reads an unquoted value with a comma as a list of strings; the note still has
        // to come out as one text.
        QVERIFY(upTo19.contains(QStringLiteral("two, unquoted")));
        // The lower bound is exclusive.
        QCOMPARE(versionsOf(ZAlgo::extraReleaseNotes(*notes, QVersionNumber(1, 2), QVersionNumber())),
                 QStringList({"1.10", "1.9"}));
        // The groups opened while reading must be closed again, or the caller's next keys would be
        // looked up inside the last one.
        QVERIFY(notes->group().isEmpty());

        // Without a group of the language, the first one is taken.
        auto other = iniFile(dir, "[public]\n1.0=x\n");
        QCOMPARE(ZAlgo::extraReleaseNotes(*other, QVersionNumber(), QVersionNumber()),
                 QStringLiteral("[v1.0]\nx\n***********************************\n"));
        auto empty = iniFile(dir, "");
        QCOMPARE(ZAlgo::extraReleaseNotes(*empty, QVersionNumber(), QVersionNumber()), QString());
        // The default locale belongs to the whole process, so it is put back for the tests that
        // follow.
        QLocale::setDefault(QLocale::system());
    }

    void softwareReleaseNotes_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("versions");
        // The notes come from [beta] here: 1.2.5 is among them, the 1.2.0 of [public] is not, and
        // 1.4.0 lies above the target.
        QTest::newRow("target only in beta") << "1.3.0" << QStringList({"1.3.0", "1.2.5", "1.1.0"});
        // For a target in neither group the [public] notes are taken, up to the last one below it.
        QTest::newRow("target listed nowhere") << "9.9" << QStringList({"1.2.0", "1.1.0"});
        // 1.1.0 stands in both groups and must still appear once.
        QTest::newRow("target public") << "1.1.0" << QStringList({"1.1.0"});
    }
    void softwareReleaseNotes()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, versions);
        QTemporaryDir dir;
        auto notes = iniFile(dir, "[public]\n0.9.0=old\n1.0.0=base\n1.1.0=p11\n1.2.0=p12\n"
                                  "[beta]\n1.0.0=b10\n1.1.0=b11\n1.2.5=b125\n1.3.0=b13\n1.4.0=b14\n");
        // The lower bound of 1.0.0 is exclusive, so 1.0.0 and 0.9.0 are left out in every row.
        const QString text = ZAlgo::extraSoftwareReleaseNotes(*notes, QVersionNumber(1, 0, 0),
                                                              QVersionNumber::fromString(target));
        QCOMPARE(versionsOf(text), versions);
        QVERIFY(notes->group().isEmpty());

        // 1.3.0 lies between the bounds, yet without a [public] group and with a target listed
        // nowhere the result is empty.
        auto noPublic = iniFile(dir, "[beta]\n1.3.0=b13\n");
        QCOMPARE(ZAlgo::extraSoftwareReleaseNotes(*noPublic, QVersionNumber(1, 0, 0), QVersionNumber(2, 0)), QString());
    }

    void greatestVersionKey_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("key");
        // An empty group name searches the groups as well: 1.10 from [beta] beats 1.9.2 from
        // [public]. The key is returned without its group.
        QTest::newRow("every group") << "" << "1.10";
        QTest::newRow("one group, numeric order") << "public" << "1.9.2";
        QTest::newRow("no version among the keys") << "misc" << "";
        QTest::newRow("group missing") << "nightly" << "";
    }
    void greatestVersionKey()
    {
        QFETCH(QString, group);
        QFETCH(QString, key);
        QTemporaryDir dir;
        // Keys that are no version number ("latest", "V9.0") never win.
        auto notes = iniFile(dir, "top=1\n[public]\n1.2=a\n1.9.2=b\nlatest=c\nV9.0=d\n"
                                  "[beta]\n1.10=e\n[misc]\nname=x\nV9.0=y\n");
        QCOMPARE(ZAlgo::greatestVersionKey(*notes, group), key);
        QVERIFY(notes->group().isEmpty());
    }

    void guardRunsItsSecondActionOnEveryWayOut()
    {
        QStringList log;
        // Leaves by its end, by an early return or by an exception, as the two flags say, and logs
        // each step it reaches.
        auto operation = [&log](bool early, bool fail) {
            // The guard needs a name: it then lives to the end of the block, and its destructor
            // logs "after" on leaving. A temporary would be destroyed at the end of this very
            // statement, before "work".
            DoThem guard([&log] { log << "before"; }, [&log] { log << "after"; });
            log << "work";
            if (early)
                return;
            if (fail)
                throw std::runtime_error("device gone");
            log << "done";
        };
        operation(false, false);
        QCOMPARE(log, QStringList({"before", "work", "done", "after"}));
        log.clear();
        operation(true, false);
        QCOMPARE(log, QStringList({"before", "work", "after"}));
        log.clear();
        // The exception is caught only after the block has been unwound, so "after" is already in
        // the log when it is compared.
        QVERIFY_EXCEPTION_THROWN(operation(false, true), std::runtime_error);
        QCOMPARE(log, QStringList({"before", "work", "after"}));

        // A failing first action leaves the guard unbuilt: no second action.
        log.clear();
        QVERIFY_EXCEPTION_THROWN(DoThem([] { throw std::runtime_error("no"); }, [&log] { log << "after"; }),
                                 std::runtime_error);
        QVERIFY(log.isEmpty());
        // An empty second action is refused before the first one runs.
        QVERIFY_EXCEPTION_THROWN(DoThem([&log] { log << "before"; }, DoThem::Action()), std::bad_function_call);
        QVERIFY(log.isEmpty());
    }

    void conversionsAndBits()
    {
        QCOMPARE(ZAlgo::charToString(0x0A), QStringLiteral("0a"));
        QCOMPARE(ZAlgo::charToString(0xFF), QStringLiteral("ff"));
        QCOMPARE(ZAlgo::charToHex('7'), quint8(7));
        QCOMPARE(ZAlgo::charToHex('B'), quint8(11));
        QCOMPARE(ZAlgo::charToHex('f'), quint8(15));
        // A character that is no hexadecimal digit gives 0, the same as '0', so the result alone
        // does not tell them apart.
        QCOMPARE(ZAlgo::charToHex('g'), quint8(0));
        // Empty and unreadable parts become 0 rather than being dropped, so the other numbers keep
        // their positions.
        QCOMPARE(ZAlgo::toVectorInt(QStringLiteral("1,,x,-4"), QStringLiteral(",")), QVector<int>({1, 0, 0, -4}));
        QCOMPARE(ZAlgo::merge({"a", "b", "c"}, QStringLiteral(",")), QStringLiteral("a,b,c"));
        // Typed hexadecimal text: separators and other characters dropped, an
        // odd last digit taken as a whole byte.
        QCOMPARE(ZAlgo::StringToHex(QStringLiteral(" 0a 1B\nff ")), QByteArray::fromHex("0a1bff"));
        QCOMPARE(ZAlgo::StringToHex(QStringLiteral("abc")), QByteArray::fromHex("ab0c"));
        // Once z, g and the spaces are dropped, the digits 1, 2 and 3 remain: 12 makes one byte,
        // and the single 3 becomes 03.
        QCOMPARE(ZAlgo::StringToHex(QStringLiteral("zz 12 g3")), QByteArray::fromHex("1203"));
        // The first two characters are full-width digits. Unicode counts them as digits, but they
        // are dropped here and only the plain 7 counts.
        QCOMPARE(ZAlgo::StringToHex(QString::fromUtf8("\xef\xbc\x91\xef\xbc\x92 7")), QByteArray::fromHex("07"));
        QCOMPARE(ZAlgo::StringToHex(QString()), QByteArray());
        // The values agree with ten bits on the line for each byte, fractions dropped: 1280 bits
        // at 115200 baud take 11.1 ms, and 320 bits at 9600 baud take 33.3 ms.
        QCOMPARE(ZAlgo::msWaitWriteReady(115200, 128), 11);
        QCOMPARE(ZAlgo::msWaitWriteReady(9600, 32), 33);
        // A rate of 0 gives no wait instead of a division by zero.
        QCOMPARE(ZAlgo::msWaitWriteReady(0, 32), 0);

        quint8 byte = 0;
        ZAlgo::setBit(byte, 7, true);
        ZAlgo::setBit(byte, 0, true);
        QCOMPARE(byte, quint8(0x81));
        ZAlgo::setBit(byte, 7, false);
        // Bit 8 lies outside the byte, so setting it changes nothing and only bit 0 remains.
        // Reading it below gives false even for 0xFF.
        ZAlgo::setBit(byte, 8, true);
        QCOMPARE(byte, quint8(0x01));
        QVERIFY(ZAlgo::getBit(0x80, 7));
        QVERIFY(!ZAlgo::getBit(0x80, 6));
        QVERIFY(!ZAlgo::getBit(0xFF, 8));

        // The hexadecimal pattern of the send entries.
        const QRegularExpression hexText(ZRegExps::kHexAdecimal);
        QVERIFY(hexText.match(QStringLiteral(" 01 a2 FF ")).hasMatch());
        // Only whole pairs match, so three digits are refused here, although StringToHex would
        // accept them.
        QVERIFY(!hexText.match(QStringLiteral("012")).hasMatch());
    }

    void paletteCyclesThroughSixColours()
    {
        QVector<QColor> drawn;
        for (int i = 0; i < 12; ++i)
            drawn << ZAlgo::generateColor();
        const QVector<QColor> palette = {QColor(109, 95, 213), QColor(191, 89, 62),  QColor(32, 159, 223),
                                         QColor(153, 202, 83), QColor(246, 166, 37), QColor(255, 85, 0)};
        // The position in the palette outlives a single call, so the first colour drawn may be any
        // of the six; the rest is checked relative to it.
        const int offset = palette.indexOf(drawn.first());
        // indexOf gives -1 for a colour outside the palette, which must not reach the index
        // computed below.
        QVERIFY(offset >= 0);
        // Twelve draws make two full rounds. With an offset of 4, the third draw is at (4 + 2) % 6
        // = 0, the start of the palette again.
        for (int i = 0; i < drawn.size(); ++i)
            QCOMPARE(drawn[i], palette[(offset + i) % 6]);
    }

    void separatorLines()
    {
        QWidget parent;
        QFrame* vertical = ZAlgo::verticalLine(&parent);
        QFrame* horizontal = ZAlgo::horizontalLine(&parent);
        // The parent owns both lines and deletes them when it goes out of scope, so the test does
        // not.
        QCOMPARE(vertical->parent(), &parent);
        QCOMPARE(vertical->frameShape(), QFrame::VLine);
        QCOMPARE(vertical->frameShadow(), QFrame::Sunken);
        // The line keeps its width and may grow in height with the layout; the horizontal one
        // below has the two policies exchanged.
        QCOMPARE(vertical->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
        QCOMPARE(vertical->sizePolicy().verticalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(horizontal->frameShape(), QFrame::HLine);
        QCOMPARE(horizontal->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
        QCOMPARE(horizontal->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
};

// The moc file included after this holds the meta-object code of the class, which a Q_OBJECT class
// declared in a source file needs in order to link.
ZTEST_MAIN(TestZAlgo)
#include "tst_zalgo.moc"
