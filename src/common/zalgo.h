#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QVersionNumber>

class QFrame;
class QObject;
class QSettings;
class QWidget;

// Stateless helpers: frame checksums, version numbers and release notes,
// separator lines, waits and small conversions. Buffers are raw bytes, every
// byte counts as unsigned. Verify functions reject a null buffer or a length
// below 3; update functions leave such a buffer alone.
class ZAlgo
{
public:
    ZAlgo() = delete;

    // 8-bit byte sum of bytes 0..n-2 kept in byte n-1.
    static bool verifyCheckSum8(const quint8* data, unsigned short length);
    static bool verifyCheckSum8(const char* data, unsigned short length);
    static void updateCheckSum8(quint8* data, unsigned short length);
    static void updateCheckSum8(char* data, unsigned short length);
    // Sum of all bytes, 64 bits wide; 0 for a length of 0 or less.
    static quint64 getCheckSum(const quint8* data, int length);
    static quint64 getCheckSum(const char* data, int length);
    // XOR of all bytes (block check character); 0 for a length of 0 or less.
    static quint8 getBCC(const quint8* data, int length);
    static quint8 getBCC(const char* data, int length);

    // Sum of all bytes modulo 256 and modulo 65536.
    static quint8 getCheckSum8(const quint8* data, unsigned short length);
    static quint16 getCheckSum16(const quint8* data, unsigned short length);
    // 16-bit byte sum of bytes 0..n-3 kept little-endian in bytes n-2, n-1.
    static bool verifyCheckSum16(const quint8* data, unsigned short length);
    static void updateCheckSum16(quint8* data, unsigned short length);

    // CRC-8 (polynomial 0x31 reflected, input/output reflected, no final XOR)
    // continued from start; the verify/update pair presets the register to 0xFF
    // and keeps the CRC of bytes 0..n-2 in byte n-1.
    static quint8 getCRC8CheckSum(const quint8* data, unsigned short length, quint8 start);
    static bool verifyCRC8(const quint8* data, unsigned short length);
    static void updateCRC8(quint8* data, unsigned short length);
    // CRC-16/MCRF4XX continued from start (0xFFFF for a null buffer); the
    // verify/update pair presets 0xFFFF and keeps the CRC of bytes 0..n-3 in
    // bytes n-2 (low) and n-1 (high).
    static quint16 getCRC16CheckSum(const quint8* data, quint32 length, quint16 start);
    static bool verifyCRC16(const quint8* data, quint32 length);
    static void updateCRC16(quint8* data, quint32 length);

    // The first dotted version number in text ("V1.2.3 beta" gives "1.2.3"),
    // empty when there is none.
    static QString extractVersion(const QString& text);
    // Release notes of the user-interface language (one INI group per
    // language, one key per version) for lower < version <= upper, newest
    // first. A null bound does not limit.
    static QString extraReleaseNotes(QSettings& settings, const QVersionNumber& lower, const QVersionNumber& upper);
    // The program's own release notes (one INI group per release channel)
    // above current and up to target, or up to the newest "public" version
    // when no channel lists target.
    static QString extraSoftwareReleaseNotes(QSettings& settings, const QVersionNumber& current,
                                             const QVersionNumber& target);
    // The key with the greatest version number in group (in every group of
    // the current level when group is empty); keys that are no version number
    // are skipped, the first of equal versions wins. Empty when there is none.
    static QString greatestVersionKey(QSettings& settings, const QString& group = QString());
    // 0 when a is newer, 1 when equal, 2 when b is newer; parts that are empty
    // or no number count as 0, the shorter version is padded with zeros.
    static int compareVersion(const QString& a, const QString& b);

    // Separator lines, the same as generateVerticalLine/generateHorizontalLine.
    static QFrame* verticalLine(QWidget* parent);
    static QFrame* horizontalLine(QWidget* parent);

    // The next colour of a fixed palette of six, in turn. One palette and one
    // position serve the whole program (chart resources draw from it too).
    static QColor generateColor();

    // Wire time of bytes at baud with ten bits a byte, in milliseconds.
    static int msWaitWriteReady(int baud, int bytes);

    // Waits in a local event loop of the calling thread (see ZTimerManager).
    static void delayMs(int ms);
    // Waits for object's signal (SIGNAL() form) or ms milliseconds; true when
    // the time ran out. ms of 0 or less: no time limit.
    static bool delayMs(int ms, const QObject* object, const char* signal);
    // The same wait; true when the signal came.
    static bool waitUntil(const QObject* object, const char* signal, int ms);

    static QString merge(const QStringList& list, const QString& separator);
    // The text split at separator (empty parts kept), each part as an integer
    // (0 when it is no number).
    static QVector<int> toVectorInt(const QString& text, const QString& separator);
    // Hexadecimal text to bytes: every character that is no hexadecimal
    // digit is dropped, an odd digit count gets a 0 before its last digit,
    // then the digits are decoded pairwise ("abc" gives AB 0C).
    static QByteArray StringToHex(QString text);
    // Bytes to text: two lower-case digits and one blank per byte ("01 ab ");
    // an empty input gives a single blank.
    static QString HexToString(const QByteArray& bytes);
    // The byte as two lower-case hexadecimal digits.
    static QString charToString(quint8 c);
    // The value of one hexadecimal digit, 0 for any other character.
    static quint8 charToHex(char c);
    static bool getBit(quint8 byte, int n);
    static void setBit(quint8& byte, int n, bool on);
};
