// The sort of a work file in bounded memory: whatever the number of runs and
// of merge passes, the output holds the entries of the input in order, equal
// ones in their order, and nothing of the scratch files stays.
#include "testenvironment.h"

#include "device_link/recording/workfilesort.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// An entry: a key with many equal ones, and its place in the input.
struct Entry
{
    qint64 key;
    qint64 place;
};

bool keyLess(const char* a, const char* b)
{
    Entry x;
    Entry y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x.key < y.key;
}

} // namespace

class TestWorkFileSort : public QObject
{
    Q_OBJECT

private slots:
    void sortsInAnyNumberOfRuns_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("inMemory"); // entries of a run
        QTest::addColumn<int>("merged");   // runs merged at a time
        QTest::newRow("no entry") << 0 << 4 << 2;
        QTest::newRow("one entry") << 1 << 4 << 2;
        QTest::newRow("one run") << 100 << 100 << 2;
        QTest::newRow("one run and one entry") << 101 << 100 << 2;
        QTest::newRow("runs merged at once") << 64 << 8 << 8;
        QTest::newRow("three passes") << 1000 << 7 << 3;
        QTest::newRow("many passes of two") << 5000 << 3 << 2;
    }
    void sortsInAnyNumberOfRuns()
    {
        QFETCH(int, count);
        QFETCH(int, inMemory);
        QFETCH(int, merged);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QRandomGenerator random(quint32(count * 31 + inMemory));
        std::vector<Entry> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back(Entry{qint64(random.bounded(count / 4 + 1)) - count / 8, i});
        const QString input = folder.filePath("entries");
        const QString output = folder.filePath("sorted");
        QVERIFY(writeAll(input, QByteArray(reinterpret_cast<const char*>(entries.data()),
                                           int(entries.size() * sizeof(Entry)))));

        WorkFileSort sort(int(sizeof(Entry)), keyLess, inMemory, merged);
        QVERIFY2(sort.sort(input, output), qPrintable(sort.errorString()));

        std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
        const QByteArray bytes = readAll(output);
        QCOMPARE(bytes.size(), int(entries.size() * sizeof(Entry)));
        for (int i = 0; i < count; ++i) {
            Entry e;
            std::memcpy(&e, bytes.constData() + i * int(sizeof(Entry)), sizeof e);
            QCOMPARE(e.key, entries[std::size_t(i)].key);
            QCOMPARE(e.place, entries[std::size_t(i)].place);
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files, QDir::Name), (QStringList{"entries", "sorted"}));

        // read back through the reader, from an entry on
        WorkFileSort::Reader reader(int(sizeof(Entry)), 3 * sizeof(Entry));
        QVERIFY(reader.open(output, count / 2));
        int read = 0;
        while (const char* entry = reader.next()) {
            Entry e;
            std::memcpy(&e, entry, sizeof e);
            QCOMPARE(e.place, entries[std::size_t(count / 2 + read)].place);
            ++read;
        }
        QVERIFY(!reader.failed());
        QCOMPARE(read, count - count / 2);
    }

    // An output that cannot be written is told with its name; nothing is
    // left of it.
    void unwritableOutputIsTold()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString input = folder.filePath("entries");
        QVERIFY(writeAll(input, QByteArray(40 * int(sizeof(Entry)), '\x01')));
        const QString output = folder.filePath("missing/sorted");
        for (const int inMemory : {100, 4}) {
            WorkFileSort sort(int(sizeof(Entry)), keyLess, inMemory, 2);
            QVERIFY(!sort.sort(input, output));
            QVERIFY2(sort.errorString().contains(QDir::toNativeSeparators(folder.filePath("missing"))),
                     qPrintable(sort.errorString()));
            QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"entries"});
        }
    }
};

QTEST_GUILESS_MAIN(TestWorkFileSort)
#include "tst_workfilesort.moc"
