/*
 * Computes and checks frame checksums, picks release notes by version, and converts hex text, bits
 * and transfer times. For the 8-bit and 16-bit sums and both CRCs, one function computes the
 * value, an update function writes it at the end of the frame, and a verify function computes it
 * again and compares, so update and verify must agree on layout and start value. The notes
 * functions sort the version keys of one QSettings group and walk them newest first. They read
 * groups relative to where the settings stand, so the caller must set that level beforehand.
 */
#include "common/zalgo.h"

#include "common/dothem.h"
#include "common/widgets/separatorlines.h"
#include "common/zlog.h"
#include "common/zregexps.h"
#include "common/ztimermanager.h"
#include "common/ztranslatormanager.h"

#include <QFrame>
#include <QObject>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <array>
#include <atomic>

namespace {

// Each entry is its index after eight shifts, lowest bit first, with 0x8C xored in whenever a one
// drops out. Index 1 goes through 8C, 46, 23, 9D, C2, 61 and BC and ends as 5E.
constexpr std::array<quint8, 256> makeCrc8Table()
{
    std::array<quint8, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint8 crc = quint8(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x01) ? quint8((crc >> 1) ^ 0x8C) : quint8(crc >> 1);
        table[std::size_t(i)] = crc;
    }
    return table;
}

// Works as the 8-bit table does, but with 0x8408: index 1 is 0x1081 after four shifts and 0x1189
// after eight.
constexpr std::array<quint16, 256> makeCrc16Table()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x0001) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
        table[std::size_t(i)] = crc;
    }
    return table;
}

constexpr std::array<quint8, 256> kCrc8Table = makeCrc8Table();
constexpr std::array<quint16, 256> kCrc16Table = makeCrc16Table();

// Views the same memory as unsigned. Where char is signed, a byte F0 would otherwise add -16 to a
// sum instead of 240.
const quint8* bytes(const char* data)
{
    return reinterpret_cast<const quint8*>(data);
}

quint8* bytes(char* data)
{
    return reinterpret_cast<quint8*>(data);
}

// Dot-separated integer parts; a part that is empty or no number is 0.
QVector<int> versionParts(const QString& text)
{
    QVector<int> parts;
    // split keeps empty parts, so "1..3" gives 1, 0, 3 and an empty text gives a single 0.
    for (const QString& part : text.split(QLatin1Char('.')))
        parts << part.toInt();
    return parts;
}

// -1, 0 or 1 as a is older than, equal to or newer than b (zero padded).
int compareParts(QVector<int> a, QVector<int> b)
{
    const int size = std::max(a.size(), b.size());
    // resize fills with zeros, so 1.2 equals 1.2.0. The vectors are copies, so the caller's keep
    // their length.
    a.resize(size);
    b.resize(size);
    for (int i = 0; i < size; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

// The notes text of one key. A note with unquoted commas reads back as a
// list; it is put together again instead of being lost.
QString noteText(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

QString noteBlock(const QString& key, const QString& text)
{
    // Both values go in through one arg call, so a %1 or %2 inside a note stays as it is; chained
    // calls would replace it.
    return QStringLiteral("[v%1]\n%2\n***********************************\n").arg(key, text);
}

} // namespace

bool ZAlgo::verifyCheckSum8(const quint8* data, unsigned short length)
{
    // Three bytes at least means two or more bytes of content before the check byte.
    if (!data || length < 3)
        return false;
    return getCheckSum8(data, quint16(length - 1)) == data[length - 1];
}

bool ZAlgo::verifyCheckSum8(const char* data, unsigned short length)
{
    return verifyCheckSum8(bytes(data), length);
}

void ZAlgo::updateCheckSum8(quint8* data, unsigned short length)
{
    if (!data || length < 3)
        return;
    // After FF 02 the sum 0x101 wraps and 01 is written. A null or shorter frame is left
    // unchanged, and the caller is not told.
    data[length - 1] = getCheckSum8(data, quint16(length - 1));
}

void ZAlgo::updateCheckSum8(char* data, unsigned short length)
{
    updateCheckSum8(bytes(data), length);
}

quint64 ZAlgo::getCheckSum(const quint8* data, int length)
{
    quint64 sum = 0;
    if (!data)
        return sum;
    // A negative length adds nothing, and the 64-bit total cannot overflow for an int length.
    for (int i = 0; i < length; ++i)
        sum += data[i];
    return sum;
}

quint64 ZAlgo::getCheckSum(const char* data, int length)
{
    return getCheckSum(bytes(data), length);
}

quint8 ZAlgo::getBCC(const quint8* data, int length)
{
    quint8 bcc = 0;
    if (!data)
        return bcc;
    // Equal bytes cancel out: 01 03 gives 02, and with that 02 appended the whole run gives 0.
    for (int i = 0; i < length; ++i)
        bcc ^= data[i];
    return bcc;
}

quint8 ZAlgo::getBCC(const char* data, int length)
{
    return getBCC(bytes(data), length);
}

quint8 ZAlgo::getCheckSum8(const quint8* data, unsigned short length)
{
    quint8 sum = 0;
    if (!data)
        return sum;
    for (unsigned int i = 0; i < length; ++i)
        sum = quint8(sum + data[i]);
    return sum;
}

quint16 ZAlgo::getCheckSum16(const quint8* data, unsigned short length)
{
    quint16 sum = 0;
    if (!data)
        return sum;
    // Adds single bytes, not 16-bit words, so it takes at least 258 bytes for the sum to wrap.
    for (unsigned int i = 0; i < length; ++i)
        sum = quint16(sum + data[i]);
    return sum;
}

bool ZAlgo::verifyCheckSum16(const quint8* data, unsigned short length)
{
    if (!data || length < 3)
        return false;
    // The low byte comes first: a frame ending in 34 12 holds 0x1234.
    const quint16 stored = quint16(data[length - 2] | (data[length - 1] << 8));
    return getCheckSum16(data, quint16(length - 2)) == stored;
}

void ZAlgo::updateCheckSum16(quint8* data, unsigned short length)
{
    if (!data || length < 3)
        return;
    const quint16 sum = getCheckSum16(data, quint16(length - 2));
    data[length - 2] = quint8(sum & 0xFF);
    data[length - 1] = quint8(sum >> 8);
}

// A long block can be done in pieces by passing the result of one call as the start of the next.
// Null data hands the start back.
quint8 ZAlgo::getCRC8CheckSum(const quint8* data, unsigned short length, quint8 start)
{
    quint8 crc = start;
    if (!data)
        return crc;
    for (unsigned int i = 0; i < length; ++i)
        crc = kCrc8Table[crc ^ data[i]];
    return crc;
}

bool ZAlgo::verifyCRC8(const quint8* data, unsigned short length)
{
    if (!data || length < 3)
        return false;
    return getCRC8CheckSum(data, quint16(length - 1), 0xFF) == data[length - 1];
}

void ZAlgo::updateCRC8(quint8* data, unsigned short length)
{
    if (!data || length < 3)
        return;
    data[length - 1] = getCRC8CheckSum(data, quint16(length - 1), 0xFF);
}

quint16 ZAlgo::getCRC16CheckSum(const quint8* data, quint32 length, quint16 start)
{
    // Here null data gives 0xFFFF whatever the start is, unlike getCRC8CheckSum.
    if (!data)
        return 0xFFFF;
    quint16 crc = start;
    // The low byte of the running value, xored with the data, picks the entry, and the high byte
    // moves down. From FFFF, a byte FE picks entry 1, and 0x00FF ^ 0x1189 gives 0x1176.
    for (quint32 i = 0; i < length; ++i)
        crc = quint16((crc >> 8) ^ kCrc16Table[(crc ^ data[i]) & 0xFF]);
    return crc;
}

bool ZAlgo::verifyCRC16(const quint8* data, quint32 length)
{
    if (!data || length < 3)
        return false;
    const quint16 stored = quint16(data[length - 2] | (data[length - 1] << 8));
    return getCRC16CheckSum(data, length - 2, 0xFFFF) == stored;
}

void ZAlgo::updateCRC16(quint8* data, quint32 length)
{
    if (!data || length < 3)
        return;
    const quint16 crc = getCRC16CheckSum(data, length - 2, 0xFFFF);
    data[length - 2] = quint8(crc & 0xFF);
    data[length - 1] = quint8(crc >> 8);
}

QString ZAlgo::extractVersion(const QString& text)
{
    // The pattern is built on the first call and then reused. Text without a match gives an empty
    // string.
    static const QRegularExpression pattern(ZRegExps::kVersion);
    return pattern.match(text).captured(QStringLiteral("version"));
}

QString ZAlgo::extraReleaseNotes(QSettings& settings, const QVersionNumber& lower, const QVersionNumber& upper)
{
    const QString language = ZTranslatorManager::pickLanguageName(settings.childGroups());
    if (language.isEmpty())
        return QString();
    QString notes;
    DoThem group([&] { settings.beginGroup(language); }, [&] { settings.endGroup(); });
    QStringList keys = settings.childKeys();
    // Sorted as numbers, since as text 1.10 would come before 1.9 and the early stop below would
    // lose notes.
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        return compareParts(versionParts(a), versionParts(b)) < 0;
    });
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        const QVersionNumber version = QVersionNumber::fromString(*it);
        // The lower bound is left out and the upper one included; a null bound is open. With keys
        // 1.0 to 1.3, lower 1.0 and upper 1.2, the walk skips 1.3, adds 1.2 and 1.1 and stops at
        // 1.0.
        if (!lower.isNull() && version <= lower)
            break;
        if (!upper.isNull() && version > upper)
            continue;
        notes += noteBlock(*it, noteText(settings, *it));
    }
    return notes;
}

QString ZAlgo::extraSoftwareReleaseNotes(QSettings& settings, const QVersionNumber& current,
                                         const QVersionNumber& target)
{
    const QString kPublic = QStringLiteral("public");
    zDebug().nospace().noquote() << "currentVersion:" << current.toString()
                                 << " targetVersion:" << target.toString();

    QStringList publicKeys;
    QVersionNumber upper;
    QString source;
    // The target is looked up as text, so a target 1.2 does not find a key "1.2.0". The first
    // group holding the key supplies all the notes.
    const QString targetText = target.toString();
    for (const QString& name : settings.childGroups()) {
        DoThem group([&] { settings.beginGroup(name); }, [&] { settings.endGroup(); });
        const QStringList keys = settings.childKeys();
        if (name == kPublic)
            publicKeys = keys;
        if (!targetText.isEmpty() && keys.contains(targetText)) {
            upper = target;
            source = name;
            break;
        }
    }
    if (source.isEmpty()) {
        if (publicKeys.isEmpty())
            return QString();
        // No group names the target, so the notes run up to the newest public version instead:
        // with 1.8 as the greatest public key, a target 2.0 gives those after current up to 1.8.
        upper = QVersionNumber::fromString(greatestVersionKey(settings, kPublic));
        source = kPublic;
    }

    QString notes;
    DoThem group([&] { settings.beginGroup(source); }, [&] { settings.endGroup(); });
    QStringList keys = settings.childKeys();
    std::stable_sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) {
        return QVersionNumber::fromString(a) < QVersionNumber::fromString(b);
    });
    for (auto it = keys.crbegin(); it != keys.crend(); ++it) {
        const QVersionNumber version = QVersionNumber::fromString(*it);
        // The keys are sorted by the same comparison, so everything further on is no newer than
        // current either.
        if (!current.isNull() && version <= current)
            break;
        if (version <= upper)
            notes += noteBlock(*it, noteText(settings, *it));
    }
    return notes;
}

QString ZAlgo::greatestVersionKey(QSettings& settings, const QString& group)
{
    QString greatestKey;
    QVersionNumber greatest;
    const QStringList groups = group.isEmpty() ? settings.childGroups() : QStringList {group};
    for (const QString& name : groups) {
        DoThem open([&] { settings.beginGroup(name); }, [&] { settings.endGroup(); });
        for (const QString& key : settings.childKeys()) {
            const QVersionNumber version = QVersionNumber::fromString(key);
            // A key that does not start with a number parses as null and is passed over. Of equal
            // versions the first one found stays, and the key is returned as written, ready for a
            // lookup.
            if (!version.isNull() && (greatest.isNull() || version > greatest)) {
                greatest = version;
                greatestKey = key;
            }
        }
    }
    return greatestKey;
}

int ZAlgo::compareVersion(const QString& a, const QString& b)
{
    const QVector<int> partsA = versionParts(a);
    const QVector<int> partsB = versionParts(b);
    if (partsA.size() != partsB.size())
        zDebug() << "compare versions of different lengths:" << a << b;
    const int order = compareParts(partsA, partsB);
    // The result is 0 when a is newer, 1 when equal and 2 when older: "1.10" against "1.9" gives
    // 0.
    return order > 0 ? 0 : (order == 0 ? 1 : 2);
}

QFrame* ZAlgo::verticalLine(QWidget* parent)
{
    return generateVerticalLine(parent);
}

QFrame* ZAlgo::horizontalLine(QWidget* parent)
{
    return generateHorizontalLine(parent);
}

QColor ZAlgo::generateColor()
{
    static const QVector<QColor> palette = {QColor(109, 95, 213), QColor(191, 89, 62),  QColor(32, 159, 223),
                                            QColor(153, 202, 83), QColor(246, 166, 37), QColor(255, 85, 0)};
    // Producers publish from worker threads too, so the position is atomic.
    static std::atomic<unsigned int> position{0};
    // fetch_add hands each caller the value before its own step, so two threads do not share a
    // position. After the sixth colour the first comes round again.
    return palette[int(position.fetch_add(1) % unsigned(palette.size()))];
}

int ZAlgo::msWaitWriteReady(int baud, int bytes)
{
    if (baud <= 0)
        return 0;
    // Reckons ten bits to a byte and rounds to the nearest millisecond: 12 bytes at 9600 baud take
    // 12.5 ms, returned as 13.
    return int(float(bytes) * 1000.0f * 10.0f / float(baud) + 0.5f);
}

void ZAlgo::delayMs(int ms)
{
    ZTimerManager::delay(ms);
}

bool ZAlgo::delayMs(int ms, const QObject* object, const char* signal)
{
    return ZTimerManager::waitFor(ms, ZTimerManager::signalConnector(object, signal));
}

bool ZAlgo::waitUntil(const QObject* object, const char* signal, int ms)
{
    // The result is the opposite of what delayMs returns for the same wait, so the two cannot be
    // swapped freely.
    return !delayMs(ms, object, signal);
}

QString ZAlgo::merge(const QStringList& list, const QString& separator)
{
    return list.join(separator);
}

QVector<int> ZAlgo::toVectorInt(const QString& text, const QString& separator)
{
    QVector<int> values;
    // Empty parts are kept so that later values hold their positions: "1,,3" split at commas gives
    // 1, 0, 3.
    for (const QString& part : text.split(separator, Qt::KeepEmptyParts))
        values << part.toInt();
    return values;
}

QByteArray ZAlgo::StringToHex(QString text)
{
    // Everything but hexadecimal digits is dropped; an odd last digit is
    // taken as the low half of its byte.
    QByteArray digits;
    // One more than the text, to leave room for the 0 inserted below.
    digits.reserve(text.size() + 1);
    for (const QChar c : qAsConst(text)) {
        const ushort u = c.unicode();
        if ((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'))
            digits.append(char(u));
    }
    // "A1 B" leaves the digits A1B, which become A10B and so the bytes A1 0B. Without the inserted
    // 0, fromHex would give 0A 1B.
    if (digits.size() % 2 != 0)
        digits.insert(digits.size() - 1, '0');
    return QByteArray::fromHex(digits);
}

QString ZAlgo::HexToString(const QByteArray& bytes)
{
    // Even empty input gives one space, and other results end in one: the bytes 01 AB give "01 ab
    // ".
    if (bytes.isEmpty())
        return QStringLiteral(" ");
    return QString::fromLatin1(bytes.toHex(' ')) + QLatin1Char(' ');
}

QString ZAlgo::charToString(quint8 c)
{
    return QStringLiteral("%1").arg(uint(c), 2, 16, QLatin1Char('0'));
}

quint8 ZAlgo::charToHex(char c)
{
    if (c >= '0' && c <= '9')
        return quint8(c - '0');
    if (c >= 'A' && c <= 'F')
        return quint8(c - 'A' + 10);
    if (c >= 'a' && c <= 'f')
        return quint8(c - 'a' + 10);
    // Other characters give 0 too, so the caller cannot tell them from '0'.
    return 0;
}

bool ZAlgo::getBit(quint8 byte, int n)
{
    // Bits count from the lowest, so bit 2 of 0x05 is set; a position outside 0 to 7 reads as
    // false.
    if (n < 0 || n >= 8)
        return false;
    return (byte >> n) & 0x01;
}

void ZAlgo::setBit(quint8& byte, int n, bool on)
{
    if (n < 0 || n >= 8)
        return;
    // From 0x05, setting bit 1 gives 0x07 and clearing bit 0 gives 0x04. The cast drops the high
    // bits that ~ sets in the wider type.
    if (on)
        byte = quint8(byte | (1u << n));
    else
        byte = quint8(byte & ~(1u << n));
}
