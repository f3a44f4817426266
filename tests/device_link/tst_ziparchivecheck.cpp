/*
 * Builds ZIP archives in memory, byte by byte, and runs ZipArchiveCheck over them, both whole and
 * with one deliberate fault each. Each data row holds a list of entries, a length to cut the
 * archive to, a block size and the exact error text expected. The check turns the entries into an
 * archive with zipOf, writes it to a temporary folder and lets the checker read it. Contents come
 * back through a callback and are compared with what went in, but only for rows that expect no
 * fault.
 */
#include "device_link/export/ziparchivecheck.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <zlib.h>

namespace {

// One entry of an archive made for a test, with what may be made wrong in it.
struct Entry
{
    QByteArray name;
    QByteArray content;
    bool deflated = false;
    // Damage: bytes cut from the end of the packed data, bytes appended to
    // it, a CRC-32 and an unpacked size other than the content's, a method
    // number of its own.
    int cutPacked = 0;
    QByteArray appendPacked;
    bool wrongCrc = false;
    bool wrongSize = false;
    // Below zero the number follows from deflated: 8 for deflated data, 0 for stored.
    int method = -1;
};

QByteArray deflateRaw(const QByteArray& content)
{
    z_stream stream{};
    // Negative window bits give a raw deflate stream without the zlib header and checksum, which
    // is the form a ZIP entry holds.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets the single deflate call with Z_FINISH complete; the array is
    // then cut to the bytes really written.
    QByteArray packed(int(deflateBound(&stream, uLong(content.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.constData()));
    stream.avail_in = uInt(content.size());
    stream.next_out = reinterpret_cast<Bytef*>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, Z_FINISH);
    packed.resize(int(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

// Appends the low 16 bits, low byte first, as ZIP fields are stored.
void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void put32(QByteArray& b, quint32 v)
{
    // Low half first keeps the whole value little-endian: 0x04034b50 becomes the bytes 50 4b 03
    // 04.
    put16(b, int(v & 0xFFFF));
    put16(b, int(v >> 16));
}

QByteArray zipOf(const QVector<Entry>& entries)
{
    QByteArray archive;
    QByteArray directory;
    for (const Entry& entry : entries) {
        QByteArray packed = entry.deflated ? deflateRaw(entry.content) : entry.content;
        // Damage is done before the packed size is recorded, so the headers agree with the bytes
        // present and the fault shows only on unpacking.
        packed.chop(entry.cutPacked);
        packed += entry.appendPacked;
        // The CRC covers the unpacked content, so cutting or appending packed bytes leaves it as
        // it was.
        quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef*>(entry.content.constData()),
                                    uInt(entry.content.size())));
        if (entry.wrongCrc)
            crc ^= 0x00010000;
        const int method = entry.method >= 0 ? entry.method : (entry.deflated ? 8 : 0);
        const quint32 unpacked = quint32(entry.content.size()) + (entry.wrongSize ? 1 : 0);
        // These 26 bytes have the same layout in the local header and in the directory record, so
        // a wrong CRC, size or method stands in both alike.
        const auto common = [&](QByteArray& b) {
            put16(b, 20); // version needed
            put16(b, 0);  // flags
            put16(b, method);
            put32(b, 0); // time and date
            put32(b, crc);
            put32(b, quint32(packed.size()));
            put32(b, unpacked);
            put16(b, entry.name.size());
            put16(b, 0); // extra field
        };
        // Taken before the header is appended, since the directory record must point at its first
        // byte; the first entry gets 0.
        const quint32 local = quint32(archive.size());
        put32(archive, 0x04034b50);
        common(archive);
        archive += entry.name + packed;

        put32(directory, 0x02014b50);
        put16(directory, 20); // made by
        common(directory);
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, local);
        directory += entry.name;
    }
    const quint32 directoryAt = quint32(archive.size());
    archive += directory;
    put32(archive, 0x06054b50);
    // Four zero bytes fill two 16-bit fields: the number of this disk and of the disk where the
    // directory starts.
    put32(archive, 0); // disks
    // The count is written twice: entries on this disk, then entries in total.
    put16(archive, entries.size());
    put16(archive, entries.size());
    put32(archive, quint32(directory.size()));
    put32(archive, directoryAt);
    put16(archive, 0); // comment
    return archive;
}

Entry makeEntry(const char* name, const QByteArray& content, bool deflated)
{
    Entry e;
    e.name = name;
    e.content = content;
    e.deflated = deflated;
    return e;
}

// Text that packs about as well as a sheet does.
QByteArray sheetLikeText(int rows)
{
    QByteArray text;
    for (int r = 1; r <= rows; ++r)
        text += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>"
            + QByteArray::number(r * 0.37, 'g', 9) + "</v></c></row>";
    return text;
}

} // namespace

class TestZipArchiveCheck : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

// Qt needs the type declared to carry it in a QVariant, as addColumn and QFETCH do; it must stand
// outside any namespace and before its first use.
Q_DECLARE_METATYPE(QVector<Entry>)

void TestZipArchiveCheck::check_data()
{
    QTest::addColumn<QVector<Entry>>("entries");
    QTest::addColumn<int>("cutArchiveTo"); // -1: whole
    QTest::addColumn<int>("blockSize");
    QTest::addColumn<QString>("fault"); // empty: whole archive

    const QByteArray text = sheetLikeText(3000);
    // The rows below damage entries by index: 0 and 1 are deflated, 2 is stored.
    const QVector<Entry> mixed{makeEntry("[Content_Types].xml", "<Types/>", true),
                               makeEntry("xl/worksheets/sheet1.xml", text, true), makeEntry("docProps/app.xml", text, false),
                               makeEntry("empty.txt", QByteArray(), false), makeEntry("empty-deflated.txt", QByteArray(), true)};
    const int small = 1024;
    QTest::newRow("stored and deflated entries") << mixed << -1 << int(ZipArchiveCheck::kBlockSize) << QString();
    // Even the 8 bytes of <Types/> need at least two blocks of 7.
    QTest::newRow("blocks smaller than every entry") << mixed << -1 << 7 << QString();
    // Runs of zeros pack into a few bits a block: the last byte of input is
    // used up while blocks of output are still owed.
    QTest::newRow("output pending when the input is used up, 4 MB")
        << QVector<Entry>{makeEntry("zeros.bin", QByteArray(4 << 20, '\0'), true)} << -1 << 64 << QString();
    QTest::newRow("output pending when the input is used up, 64 KB")
        << QVector<Entry>{makeEntry("zeros.bin", QByteArray(1 << 16, '\0'), true)} << -1 << 256 << QString();

    // The stored docProps/app.xml alone takes over 100,000 bytes, so a cut at 9000 loses the
    // directory and the end record behind it.
    QTest::newRow("archive cut short") << mixed << 9000 << small << QStringLiteral("no end of the central directory");
    QVector<Entry> damaged = mixed;
    damaged[1].cutPacked = 40;
    QTest::newRow("deflated data cut short")
        << damaged << -1 << small << QStringLiteral("xl/worksheets/sheet1.xml does not unpack whole");
    // Starting again from mixed drops the damage of the row before, so each row has a single
    // fault.
    damaged = mixed;
    damaged[1].appendPacked = "junk";
    QTest::newRow("bytes after the deflated data")
        << damaged << -1 << small << QStringLiteral("xl/worksheets/sheet1.xml does not unpack whole");
    damaged = mixed;
    damaged[1].wrongCrc = true;
    QTest::newRow("wrong CRC of a deflated entry")
        << damaged << -1 << small << QStringLiteral("xl/worksheets/sheet1.xml does not unpack whole");
    damaged = mixed;
    damaged[2].wrongCrc = true;
    QTest::newRow("wrong CRC of a stored entry")
        << damaged << -1 << small << QStringLiteral("docProps/app.xml does not unpack whole");
    damaged = mixed;
    damaged[1].wrongSize = true;
    QTest::newRow("wrong unpacked size")
        << damaged << -1 << small << QStringLiteral("xl/worksheets/sheet1.xml does not unpack whole");
    damaged = mixed;
    // Only the recorded method changes; the data stays deflated.
    damaged[0].method = 12;
    QTest::newRow("unknown packing")
        << damaged << -1 << small << QStringLiteral("[Content_Types].xml is packed in an unknown way");
}

void TestZipArchiveCheck::check()
{
    QFETCH(QVector<Entry>, entries);
    QFETCH(int, cutArchiveTo);
    QFETCH(int, blockSize);
    QFETCH(QString, fault);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("archive.zip"));
    QByteArray archive = zipOf(entries);
    if (cutArchiveTo >= 0)
        archive.truncate(cutArchiveTo);
    {
        // The inner scope closes the file, which flushes it, before the checker opens it by name.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(archive), qint64(archive.size()));
    }

    ZipArchiveCheck check(blockSize);
    QMap<QByteArray, QByteArray> read;
    int largestBlock = 0;
    check.setContentReader([&read, &largestBlock](const QByteArray& name, const char* data, int size) {
        // A key appears only when the callback runs, so the size comparison below also demands a
        // call for each empty entry. Appending joins the blocks in the order they come.
        read[name].append(data, size);
        largestBlock = qMax(largestBlock, size);
    });
    const bool whole = check.check(fileName);
    if (!fault.isEmpty()) {
        QVERIFY(!whole);
        QCOMPARE(check.errorString(), fault);
        return;
    }
    QVERIFY2(whole, qPrintable(check.errorString()));
    QCOMPARE(check.entriesChecked(), entries.size());
    // Every entry read back as it went in, in blocks no larger than asked.
    QCOMPARE(read.size(), entries.size());
    for (const Entry& e : entries)
        QVERIFY2(read.value(e.name) == e.content, e.name.constData());
    QVERIFY(largestBlock <= blockSize);
}

QTEST_GUILESS_MAIN(TestZipArchiveCheck)
#include "tst_ziparchivecheck.moc"
