#include "smalldisk.h"
#include "testenvironment.h"
#include "testprotocol.h"
#include "xlsxreadback.h"

#include "ModelView/View/currentmodelmanager.h"
#include "common/zmessagemanager.h"
#include "common/zpathlocal.h"
#include "device_link/export/dataexportmanager.h"
#include "device_link/export/dataexportobserver.h"
#include "device_link/export/exportjournal.h"
#include "device_link/export/xlsxdocument.h"
#include "device_link/recording/unsavedrun.h"
#include "device_link/recording/unsavedrunrecovery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <limits>

namespace {

// An exporting decoder: every frame is one byte n and gives the row
// n, n / 4, "f<n>", n odd, and for n = 0 a value Excel has no number for.
class ExportProtocol : public ProtocolBase, public DataExportObserver
{
public:
    explicit ExportProtocol(const QString& name)
        : ProtocolBase(name)
        , DataExportObserver(this)
    {
        header_ = hex("aa");
        length_ = 2;
        exportHeaders_ = QStringList{"n", "quarter(m)", "text", "odd", "special"};
    }
    ~ExportProtocol() override { withdrawFromReading(); }

    void handleData(const QByteArray& frame) override
    {
        current_ = quint8(frame.at(0));
        updateExport();
    }

    QList<QVariant> handleExportValues() override
    {
        return {current_, current_ / 4.0, QStringLiteral("f%1").arg(current_), current_ % 2 == 1,
                current_ == 0 ? QVariant(qQNaN()) : QVariant()};
    }

    void feed(int from, int to)
    {
        for (int n = from; n <= to; ++n)
            updateData(QByteArray(1, char(n)));
    }

private:
    int current_ = 0;
};

QStringList row(int n)
{
    QStringList cells{QString::number(n), QString::number(n / 4.0), QStringLiteral("f%1").arg(n),
                      n % 2 == 1 ? "true" : "false"};
    if (n == 0)
        cells << "nan";
    return cells;
}

const QStringList kTitles{"n", "quarter(m)", "text", "odd", "special"};

// An exporting decoder whose one column carries the value it is given.
class ValueProtocol : public ExportProtocol
{
public:
    explicit ValueProtocol(const QString& name)
        : ExportProtocol(name)
    {
        exportHeaders_ = QStringList{"value"};
    }

    QList<QVariant> handleExportValues() override { return {value_}; }

    void feed(const QVariant& value)
    {
        value_ = value;
        ExportProtocol::feed(0, 0);
    }

private:
    QVariant value_;
};

// A sheet of node frame rows: four fields, the node count, then five fields
// a node; rows of 11 nodes (61 fields) and, now and then, of 9 (51).
const int kNodeRows = 120;
QList<QVariant> nodeRow(int n)
{
    const int nodes = n % 7 == 3 ? 9 : 11;
    QList<QVariant> values{n, 1000 + n, n * 0.25, 1.5, nodes};
    for (int k = 0; k < nodes * 5; ++k)
        values << 10000 + k * 7 + n;
    return values;
}
QStringList nodeTitles()
{
    QStringList titles{"index", "systemTime", "localTime(s)", "rate", "nodeCount"};
    for (const char* field : {"role", "id", "dis", "fp", "rx"})
        titles << QString::fromLatin1(field);
    return titles;
}
// Exports the node rows of kNodeRows into a run left for the next start
// (target named name); the lines of its sheet's journal, each with its line
// end.
QList<QByteArray> exportNodeRows(const QString& name, QString* sheetFile)
{
    ExportJournal journal;
    if (!journal.start(name) || journal.addSheet("Node", nodeTitles()).isEmpty())
        return {};
    for (int n = 0; n < kNodeRows; ++n) {
        if (!journal.writeRow("Node", nodeRow(n)))
            return {};
    }
    *sheetFile = journal.files().value(0);
    journal.keep();
    QList<QByteArray> lines;
    const QByteArray bytes = readAll(*sheetFile);
    for (int at = 0; at < bytes.size();) {
        const int end = bytes.indexOf("\r\n", at) + 2;
        lines << bytes.mid(at, end - at);
        at = end;
    }
    return lines;
}

// A piece of a damaged journal: the whole line of a row as written (its
// number, the titles 0) or other bytes.
struct Piece
{
    QByteArray bytes;
    int row = -1;
};

QString opened;
bool recordOpen(const QString& url)
{
    opened = url;
    return true;
}

} // namespace

class TestDataExport : public QObject
{
    Q_OBJECT

private:
    QString protocolName_ = QStringLiteral("Zolta_Test_Frame");
    QStringList warnings_;

private slots:
    void initTestCase()
    {
        ZPathLocal::init();
        setUrlOpener(recordOpen);
        setCurrentProtocolNameProvider([this] { return protocolName_; });
        ZMessageManager::showOnMessageBox_ = [this](const QString& text) { warnings_ << text; };
        DataExportManager::instance();
    }

    void init()
    {
        // Nothing a failed test left for the next start.
        QDir(UnsavedRun::folder()).removeRecursively();
        opened.clear();
        warnings_.clear();
        protocolName_ = QStringLiteral("Zolta_Test_Frame");
    }

    void cleanupTestCase()
    {
        delete DataExportManager::me;
        QVERIFY(!DataExportManager::me);
    }

    void exportsOneSheetPerProtocolInUse()
    {
        ExportProtocol first("Zolta_Test_Frame1");
        ExportProtocol second("Zolta_Test_Frame2");
        ExportProtocol late("Zolta_Test_Late");
        first.setIsUsingForRead(true);
        second.setIsUsingForRead(true);
        DataExportManager* manager = DataExportManager::instance();

        manager->handleStatusChanged(true);
        const QString fileName = manager->fileName();
        QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(ZPathLocal::kExportData)
                                    + "/Zolta_Test_Frame_\\d{8}_\\d{6}\\.xlsx$")
                     .match(fileName)
                     .hasMatch(),
                 qPrintable(fileName));
        protocolName_ = QStringLiteral("Another_Protocol"); // the name was fixed at the start
        late.setIsUsingForRead(true);                        // registered too late for this export

        first.feed(0, 2);
        second.feed(7, 7);
        late.feed(1, 3);
        QVERIFY(manager->isExporting());
        manager->handleStatusChanged(false);
        QVERIFY(!manager->isExporting());
        QCOMPARE(manager->lastSavedFileName(), fileName);
        QCOMPARE(opened, ZPathLocal::kExportData);
        QVERIFY(warnings_.isEmpty());

        const XlsxReadBack book(fileName);
        QCOMPARE(book.sheetNames(), (QStringList{"Zolta_Test_Frame1", "Zolta_Test_Frame2"}));
        QCOMPARE(book.rows("Zolta_Test_Frame1"), (QVector<QStringList>{kTitles, row(0), row(1), row(2)}));
        QCOMPARE(book.rows("Zolta_Test_Frame2"), (QVector<QStringList>{kTitles, row(7)}));

        // Frames after the end belong to no export.
        first.feed(3, 3);
        QVERIFY(!first.isExportActive());
    }

    void exportWithoutFramesLeavesNoSheetOfItsOwn()
    {
        ExportProtocol first("Zolta_Test_Frame1");
        first.setIsUsingForRead(true);
        DataExportManager* manager = DataExportManager::instance();
        manager->handleStatusChanged(false); // not exporting: ignored
        QVERIFY(opened.isEmpty());

        manager->handleStatusChanged(true);
        QVERIFY(first.isExportActive());
        manager->handleStatusChanged(false);
        const XlsxReadBack book(manager->lastSavedFileName());
        QVERIFY(book.isValid());
        QVERIFY(!book.sheetNames().contains("Zolta_Test_Frame1"));
        QVERIFY(QFileInfo(manager->lastSavedFileName()).fileName().startsWith("Zolta_Test_Frame_"));
    }

    void fullSheetGoesOnInANewSheet()
    {
        ExportProtocol first("Zolta_Test_Frame1");
        first.setIsUsingForRead(true);
        DataExportManager* manager = DataExportManager::instance();
        manager->setRowLimit(3); // a title and two rows a sheet
        manager->handleStatusChanged(true);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Zolta_Test_Frame1 is full with 3 rows.*Zolta_Test_Frame1_2$"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Zolta_Test_Frame1_2 is full with 3 rows.*Zolta_Test_Frame1_3$"));
        first.feed(1, 5);
        manager->handleStatusChanged(false);
        manager->setRowLimit(XlsxDocument::kMaxRows);

        const XlsxReadBack book(manager->lastSavedFileName());
        QCOMPARE(book.sheetNames(), (QStringList{"Zolta_Test_Frame1", "Zolta_Test_Frame1_2", "Zolta_Test_Frame1_3"}));
        QCOMPARE(book.rows("Zolta_Test_Frame1"), (QVector<QStringList>{kTitles, row(1), row(2)}));
        QCOMPARE(book.rows("Zolta_Test_Frame1_2"), (QVector<QStringList>{kTitles, row(3), row(4)}));
        QCOMPARE(book.rows("Zolta_Test_Frame1_3"), (QVector<QStringList>{kTitles, row(5)}));
    }

    // A save that fails is told to the user, and the rows stay in a file.
    void failedSaveIsReportedAndKeepsTheRows()
    {
        ExportProtocol first("Zolta_Test_Frame1");
        first.setIsUsingForRead(true);
        const QString folder = ZPathLocal::kExportData;
        ZPathLocal::kExportData = TestEnvironment::instance()->root() + "/gone/export_data";
        DataExportManager* manager = DataExportManager::instance();
        manager->handleStatusChanged(true);
        first.feed(1, 2);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("gone/export_data/Zolta_Test_Frame_.*\\.xlsx save failed$"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("the exported rows are kept in"));
        manager->handleStatusChanged(false);
        ZPathLocal::kExportData = folder;

        QVERIFY(opened.isEmpty());
        QCOMPARE(warnings_.size(), 1);
        const QString kept = manager->lastSavedFileName();
        QVERIFY(!kept.isEmpty());
        QVERIFY2(warnings_.first().contains(kept), qPrintable(warnings_.first()));
        const XlsxReadBack book(kept);
        QCOMPARE(book.rows("Zolta_Test_Frame1"), (QVector<QStringList>{kTitles, row(1), row(2)}));

        // The next export starts afresh.
        manager->handleStatusChanged(true);
        first.feed(3, 3);
        manager->handleStatusChanged(false);
        QCOMPARE(XlsxReadBack(manager->lastSavedFileName()).rows("Zolta_Test_Frame1"),
                 (QVector<QStringList>{kTitles, row(3)}));
    }

    // A workbook built on one file system (its rows' folder, the library's
    // scratch files in a temporary folder in memory) is saved to a folder
    // on another: copied there first, it reaches its place whole, beside an
    // older file of its name, which stays as it is, and nothing is left
    // behind where it was built or copied to.
    void workbookMovesWholeAcrossFileSystems()
    {
        QTemporaryDir memory(QStringLiteral("/dev/shm/zarvolin_export_XXXXXX"));
        const QString root = TestEnvironment::instance()->root();
        if (!memory.isValid() || QStorageInfo(memory.path()).rootPath() == QStorageInfo(root).rootPath())
            QSKIP("no second file system for the export folder");
        const QString temp = ZPathLocal::kTemp;
        const QString exportData = ZPathLocal::kExportData;
        const auto restore = qScopeGuard([&temp, &exportData] {
            ZPathLocal::kTemp = temp;
            ZPathLocal::kExportData = exportData;
        });
        ZPathLocal::kTemp = memory.path() + "/tmp";
        QVERIFY(QDir().mkpath(ZPathLocal::kTemp));
        ZPathLocal::kExportData = memory.path() + "/export";
        QVERIFY(QDir().mkpath(ZPathLocal::kExportData));
        const QString target = ZPathLocal::kExportData + "/moved.xlsx";
        const QByteArray older(100000, 'x');
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(older) == older.size());
        file.close();
        QString folder;
        {
            ExportJournal journal;
            QVERIFY(journal.start("moved.xlsx"));
            QCOMPARE(journal.addSheet("Sheet", {"n"}), QString("Sheet"));
            QVERIFY(journal.writeRow("Sheet", {7}));
            folder = journal.folder();
            QString kept;
            QVERIFY2(journal.save(target, &kept), qPrintable(journal.errorString()));
            QCOMPARE(journal.savedFileName(), ZPathLocal::kExportData + "/moved_2.xlsx");
            journal.remove();
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), older);
        QCOMPARE(XlsxReadBack(ZPathLocal::kExportData + "/moved_2.xlsx").rows("Sheet"),
                 (QVector<QStringList>{{"n"}, {"7"}}));
        QCOMPARE(QDir(ZPathLocal::kExportData).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"moved.xlsx", "moved_2.xlsx"}));
        QCOMPARE(QDir(ZPathLocal::kTemp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A row journal damaged as crashes, power losses and stray writes leave
    // it, saved by the next start: every row whose line is whole somewhere
    // in it is saved, once and in the order written, none made up or
    // merged; the rows missing and those found twice are told, and every
    // other byte is kept beside the workbook, in order.
    void damagedRowJournalGivesBackWhatWasWritten_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a row damaged into another width") << "width";
        QTest::newRow("rows written twice, rows deleted") << "repeated";
        QTest::newRow("zeros not aligned to a sector") << "zeros";
        QTest::newRow("a journal of zeros, no whole row") << "only zeros";
        QTest::newRow("a few rows, then a cut end") << "cut";
        QTest::newRow("rows of another export's journal amid") << "other";
        QTest::newRow("rows damaged, a whole copy of them later") << "late";
        QTest::newRow("a length that takes in the next row") << "length";
        QTest::newRow("a line end lost between two rows") << "line end";
        QTest::newRow("a bit flipped in a number") << "bit";
        QTest::newRow("the description's key, a digit changed") << "key";
        QTest::newRow("the description's key, no number") << "key not hex";
        // A description that gives no key is no earlier version's: the rows
        // tell the key.
        QTest::newRow("the description without its key") << "key missing";
        QTest::newRow("the description's key, an empty list") << "key empty";
        QTest::newRow("the description's key, a text in place of the list") << "key not a list";
        QTest::newRow("the description's key, a number in place of the text") << "key a number";
        QTest::newRow("the description's key, two of them") << "key twice";
        // A run whose description holds a key is no earlier version's:
        // lines whose check is lost are no rows, whatever they read as.
        QTest::newRow("every line's check lost, the rest of it a row of an earlier version") << "checks lost";
        QTest::newRow("the description's key changed, rows of another export's journal amid") << "other and key";
    }
    void damagedRowJournalGivesBackWhatWasWritten()
    {
        QFETCH(QString, damage);
        const QString base = "Damaged_" + QString(damage).replace(' ', '_') + "_20260101_120000";
        // Another export's rows, made and saved first.
        QList<QByteArray> other;
        if (damage.startsWith("other")) {
            QString otherFile;
            other = exportNodeRows("Other_20260101_120000.xlsx", &otherFile);
            QCOMPARE(other.size(), kNodeRows + 1);
            QCOMPARE(UnsavedRunRecovery::recoverAll().size(), 1);
        }
        QString sheetFile;
        const QList<QByteArray> lines = exportNodeRows(base + ".xlsx", &sheetFile);
        QCOMPARE(lines.size(), kNodeRows + 1);
        const auto rows = [&lines](int from, int to) {
            QList<Piece> pieces;
            for (int k = from; k <= to; ++k)
                pieces << Piece{lines.at(k), k};
            return pieces;
        };
        const int last = kNodeRows;
        QList<Piece> pieces;
        if (damage == "width") {
            // Ten fields of row 40 (61 fields) deleted: 51 are left, the
            // number of a row of 9 nodes.
            QByteArray line = lines.at(41);
            int from = 0;
            for (int comma = 0; comma < 12; ++comma)
                from = line.indexOf(',', from) + 1;
            int to = from;
            for (int comma = 0; comma < 10; ++comma)
                to = line.indexOf(',', to) + 1;
            line.remove(from, to - from);
            QCOMPARE(line.count(','), lines.at(41).count(',') - 10);
            pieces << rows(0, 40) << Piece{line} << rows(42, last);
        } else if (damage == "repeated") {
            pieces << rows(0, 14) << rows(10, 14) << rows(15, 19) << rows(23, last);
        } else if (damage == "zeros") {
            QByteArray bytes;
            for (const QByteArray& line : lines)
                bytes += line;
            const int from = 5001;
            const int to = from + 333;
            int at = 0;
            for (int k = 0; k < lines.size(); ++k) {
                const int end = at + lines.at(k).size();
                if (end <= from || at >= to)
                    pieces << Piece{lines.at(k), k};
                else
                    pieces << Piece{QByteArray(lines.at(k)).replace(qMax(0, from - at), qMin(end, to) - qMax(at, from),
                                                                   QByteArray(qMin(end, to) - qMax(at, from), '\0'))};
                at = end;
            }
        } else if (damage == "only zeros") {
            pieces << Piece{QByteArray(4096, '\0')};
        } else if (damage == "cut") {
            pieces << rows(0, 3) << Piece{lines.at(4).left(lines.at(4).size() / 2)};
        } else if (damage.startsWith("other")) {
            pieces << rows(0, 20);
            for (int k = 5; k <= 15; ++k)
                pieces << Piece{other.at(k)};
            pieces << rows(21, last);
        } else if (damage == "late") {
            QByteArray noise;
            QRandomGenerator random(75);
            for (const Piece& piece : rows(30, 34)) {
                QByteArray line = piece.bytes;
                for (int i = 0; i < 6; ++i)
                    line[int(random.bounded(line.size() - 2))] = char('0' + random.bounded(10));
                noise += line;
            }
            pieces << rows(0, 29) << Piece{noise} << rows(35, 50) << rows(30, 34) << rows(51, last);
        } else if (damage == "length") {
            QByteArray line = lines.at(10);
            QList<QByteArray> header = line.left(line.indexOf(',')).split(':');
            QCOMPARE(header.size(), 5); // marker, key, number, length, check
            header[3] = QByteArray::number(header[3].toInt() + lines.at(11).size());
            line.replace(0, line.indexOf(','), header.join(':'));
            pieces << rows(0, 9) << Piece{line} << rows(11, last);
        } else if (damage == "line end") {
            pieces << rows(0, 9) << Piece{lines.at(10).chopped(2)} << rows(11, last);
        } else if (damage == "bit") {
            QByteArray line = lines.at(77);
            const int at = line.lastIndexOf(',') + 2;
            line[at] = char(line.at(at) ^ 0x01); // a digit turned another
            pieces << rows(0, 76) << Piece{line} << rows(78, last);
        } else if (damage.startsWith("key")) {
            pieces << rows(0, last);
        } else if (damage == "checks lost") {
            for (const QByteArray& line : lines)
                pieces << Piece{line.mid(line.indexOf(',') + 1)};
        }
        if (damage.contains("key")) {
            // The rows are whole; the key in the run's description is not
            // theirs.
            const QString description = QFileInfo(sheetFile).absolutePath() + "/run.ini";
            QJsonObject object = QJsonDocument::fromJson(readAll(description)).object();
            const QString key = object.value("rowKey").toArray().first().toString();
            QCOMPARE(key.size(), 8);
            QString changed = key;
            changed[3] = damage == "key not hex" ? QChar('x') : QChar(key.at(3) == '7' ? '8' : '7');
            if (damage == "key missing")
                object.remove("rowKey");
            else if (damage == "key empty")
                object.insert("rowKey", QJsonArray());
            else if (damage == "key not a list")
                object.insert("rowKey", key);
            else if (damage == "key a number")
                object.insert("rowKey", QJsonArray{double(key.toUInt(nullptr, 16))});
            else if (damage == "key twice")
                object.insert("rowKey", QJsonArray{key, changed});
            else
                object.insert("rowKey", QJsonArray{changed});
            QVERIFY(writeAll(description, QJsonDocument(object).toJson()));
        }
        QByteArray bytes;
        for (const Piece& piece : qAsConst(pieces))
            bytes += piece.bytes;
        QVERIFY(writeAll(sheetFile, bytes));

        // What the next start is to make of it: the first whole copy of
        // each row written, in the order written; the rest, in order, beside.
        QMap<int, bool> taken;
        QByteArray rest;
        int repeated = 0;
        for (const Piece& piece : qAsConst(pieces)) {
            if (piece.row >= 0 && !taken.contains(piece.row)) {
                taken.insert(piece.row, true);
                continue;
            }
            repeated += piece.row >= 0 ? 1 : 0;
            rest += piece.bytes;
        }
        const QList<int> kept = taken.keys();
        const int missing = kept.isEmpty() ? 0 : kept.last() - (kept.size() - (taken.contains(0) ? 1 : 0));

        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(told.size(), 1);
        const QString text = told.first();
        QVERIFY(QDir(UnsavedRun::folder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        const QString restFile = ZPathLocal::kExportData + '/' + base + "_unreadable.bin";
        const int dataRows = kept.size() - (taken.contains(0) ? 1 : 0);
        if (dataRows > 0) {
            QVector<QStringList> expected{taken.contains(0) ? nodeTitles() : QStringList()};
            for (const int k : kept) {
                if (k > 0)
                    expected << XlsxReadBack::cellTexts(nodeRow(k - 1));
            }
            QCOMPARE(XlsxReadBack(ZPathLocal::kExportData + '/' + base + ".xlsx").rows("Node"), expected);
            QVERIFY2(text.contains(QStringLiteral("with %1 row").arg(dataRows)), qPrintable(text));
        } else {
            QVERIFY(!QFileInfo::exists(ZPathLocal::kExportData + '/' + base + ".xlsx"));
            QVERIFY2(text.contains("held no whole row"), qPrintable(text));
        }
        QCOMPARE(readAll(restFile), rest);
        const int damaged = rest.size() - [&] {
            int copies = 0;
            QMap<int, bool> seen;
            for (const Piece& piece : qAsConst(pieces)) {
                if (piece.row >= 0 && seen.contains(piece.row))
                    copies += piece.bytes.size();
                seen.insert(piece.row, true);
            }
            return copies;
        }();
        QCOMPARE(text.contains(QStringLiteral("%1 byte(s) of it could not be read as rows").arg(damaged)),
                 damaged > 0);
        QCOMPARE(text.contains(QStringLiteral("%1 row(s) written to it are missing").arg(missing)), missing > 0);
        QCOMPARE(text.contains(QStringLiteral("%1 row(s) of it were found again").arg(repeated)), repeated > 0);
        if (!rest.isEmpty())
            QVERIFY2(text.contains(QDir::toNativeSeparators(restFile)), qPrintable(text));
        QVERIFY2(!text.contains("estimated") && !text.contains("cannot be written"), qPrintable(text));
    }

    // A row longer than the blocks a journal is read in (6.5 MB of text)
    // is checked as it is read: whole, it is saved between its neighbours;
    // with a byte changed, its bytes go beside the workbook and the row
    // after it is saved all the same.
    void rowLongerThanAReadBlock_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("whole") << false;
        QTest::newRow("a byte changed") << true;
    }
    void rowLongerThanAReadBlock()
    {
        QFETCH(bool, damaged);
        const QString base = ZPathLocal::kExportData + (damaged ? "/Long_damaged_20260101_120000" : "/Long_20260101_120000");
        QList<QVariant> longRow{1};
        for (int i = 0; i < 200; ++i)
            longRow << QString(XlsxDocument::kMaxStringLength, QChar('a' + i % 26));
        QString sheetFile;
        {
            ExportJournal journal;
            QVERIFY(journal.start(QFileInfo(base).fileName() + ".xlsx"));
            QCOMPARE(journal.addSheet("Long", {"n"}), QString("Long"));
            QVERIFY(journal.writeRow("Long", {0}));
            QVERIFY(journal.writeRow("Long", longRow));
            QVERIFY(journal.writeRow("Long", {2}));
            sheetFile = journal.files().first();
            journal.keep();
        }
        QByteArray bytes = readAll(sheetFile);
        const int from = bytes.indexOf("\r\n", bytes.indexOf("\r\n") + 2) + 2; // the long row's line
        const int to = bytes.indexOf("\r\n", from) + 2;
        QVERIFY(to - from > 6 * 1048576);
        if (damaged) {
            bytes[from + 5 * 1048576] = 'z';
            QVERIFY(writeAll(sheetFile, bytes));
        }
        const QStringList told = UnsavedRunRecovery::recoverAll();
        QCOMPARE(told.size(), 1);
        QVector<QStringList> expected{{"n"}, {"0"}};
        if (!damaged)
            expected << XlsxReadBack::cellTexts(longRow);
        expected << QStringList{"2"};
        QCOMPARE(XlsxReadBack(base + ".xlsx").rows("Long"), expected);
        QCOMPARE(readAll(base + "_unreadable.bin"), damaged ? bytes.mid(from, to - from) : QByteArray());
    }

    // A text a workbook could hold as it is but for the escape its
    // "_x0041_" needs (32,767 characters, six more when written) goes with
    // its row beside the workbook, told, at the export's end as at the next
    // start; the other rows are saved.
    void textLongerOnceEscapedGoesWithItsRowBesideTheWorkbook_data()
    {
        QTest::addColumn<bool>("live");
        QTest::newRow("saved at the end") << true;
        QTest::newRow("saved by the next start") << false;
    }
    void textLongerOnceEscapedGoesWithItsRowBesideTheWorkbook()
    {
        QFETCH(bool, live);
        const QString text = QString(32760, 'a') + "_x0041_";
        QCOMPARE(text.size(), XlsxDocument::kMaxStringLength);
        const QString base = ZPathLocal::kExportData + (live ? "/Escaped_live_20260101_120000" : "/Escaped_20260101_120000");
        ExportJournal journal;
        QVERIFY(journal.start(QFileInfo(base).fileName() + ".xlsx"));
        QCOMPARE(journal.addSheet("Texts", {"n", "text"}), QString("Texts"));
        for (int n = 0; n < 3; ++n)
            QVERIFY(journal.writeRow("Texts", {n, n == 1 ? text : QStringLiteral("t%1").arg(n)}));
        const QByteArray journalBytes = readAll(journal.files().first());
        QString told;
        if (live) {
            QString kept;
            QVERIFY2(journal.save(base + ".xlsx", &kept), qPrintable(journal.errorString()));
            QCOMPARE(journal.savedRows(), qint64(2));
            told = journal.notes().join(' ');
            journal.remove();
        } else {
            journal.keep();
            const QStringList texts = UnsavedRunRecovery::recoverAll();
            QCOMPARE(texts.size(), 1);
            told = texts.first();
            QVERIFY2(told.contains("with 2 row"), qPrintable(told));
        }
        QCOMPARE(XlsxReadBack(base + ".xlsx").rows("Texts"),
                 (QVector<QStringList>{{"n", "text"}, {"0", "t0"}, {"2", "t2"}}));
        // The row as written, beside the workbook.
        const QByteArray rest = readAll(base + "_unreadable.bin");
        QVERIFY(rest.endsWith("\r\n") && journalBytes.contains(rest) && rest.contains(text.toUtf8()));
        QVERIFY2(told.contains("1 row(s) of it hold a text that a workbook cannot hold as it is"), qPrintable(told));
        QVERIFY2(!told.contains("full"), qPrintable(told));
        QVERIFY(!XlsxDocument::holdsText(text));
        QVERIFY(XlsxDocument::holdsText(text.left(32760) + "_x004"));
    }

    // The rows wait on disk as CSV lines: every value comes back as the
    // workbook takes it, also when the text arrives in pieces.
    void journalLinesGiveBackEveryValue_data()
    {
        QTest::addColumn<QList<QVariant>>("values");
        QTest::newRow("numbers") << QList<QVariant>{0, -17, 0.1 + 0.2, 1e300, -2.5e-308, qint64(1) << 60, 0.1f,
                                                    quint8(200)};
        QTest::newRow("booleans and no value") << QList<QVariant>{true, QVariant(), false, QVariant()};
        QTest::newRow("texts Excel and CSV treat") << QList<QVariant>{
            QString("a,b"), QString("say \"hi\""), QString("two\r\nlines\n"), QString(), QString("TRUE"),
            QString("12"), QString::fromUtf8("\xe8\xb7\x9d\xe7\xa6\xbb(m)"), QString("\"")};
        QTest::newRow("texts a workbook holds otherwise, or not at all") << QList<QVariant>{
            QString("a").append(QChar(0)).append("b"), QString("x").prepend(QChar(0xFEFF)),
            QString("\x01\x1f_x0041_"), QString("y").append(QChar(0xFFFF))};
        QTest::newRow("values that become text") << QList<QVariant>{qQNaN(), qInf(), QDate(2024, 2, 29),
                                                                    QTime(23, 59, 58, 7), QVariant::fromValue(QStringList{"x"})};
        QTest::newRow("nothing") << QList<QVariant>{};
    }
    void journalLinesGiveBackEveryValue()
    {
        QFETCH(QList<QVariant>, values);
        QList<QVariant> expected;
        for (const QVariant& value : values)
            expected << XlsxDocument::cellValue(value);
        if (expected.isEmpty())
            expected << QVariant(); // a line holds one field at least
        const QByteArray line = ExportJournal::encodeRow(values);
        const QByteArray text = line + line;
        for (int cut = 0; cut <= text.size(); ++cut) {
            QByteArray pending = text.left(cut);
            QList<QList<QVariant>> rows = ExportJournal::decodeRows(&pending);
            pending += text.mid(cut);
            rows += ExportJournal::decodeRows(&pending);
            QVERIFY2(pending.isEmpty(), qPrintable(QString::number(cut)));
            QCOMPARE(rows.size(), 2);
            for (const QList<QVariant>& row : qAsConst(rows)) {
                QCOMPARE(row.size(), expected.size());
                for (int i = 0; i < row.size(); ++i) {
                    QCOMPARE(row.at(i).userType(), expected.at(i).userType());
                    QCOMPARE(row.at(i), expected.at(i));
                }
            }
        }
    }

    // The disk fills while the workbook is made at the end: the export is
    // not reported saved and no part of a workbook is left under its name.
    // A temporary folder that fills while the library writes the sheets
    // there before it packs them goes unnoticed by the library itself; a
    // disk without room for that is told at once. The rows stay; once space
    // is freed the retry saves them all, and rows the user keeps for later
    // are saved by the next start.
    void workbookThatDoesNotFitIsNeverReportedSaved_data()
    {
        QTest::addColumn<bool>("temporaryFolderFull"); // else the one disk of everything
        QTest::addColumn<bool>("retry");
        QTest::newRow("temporary folder fills, retried") << true << true;
        QTest::newRow("disk full, kept for the next start") << false << false;
    }
    void workbookThatDoesNotFitIsNeverReportedSaved()
    {
        QFETCH(bool, temporaryFolderFull);
        QFETCH(bool, retry);
        SmallDisk disk("4m");
        SmallDisk temporary("3m");
        if (!disk.isMounted() || !temporary.isMounted())
            QSKIP(qPrintable(disk.why() + temporary.why()));
        SmallDisk& full = temporaryFolderFull ? temporary : disk;
        const QStringList saved{ZPathLocal::kExportData, ZPathLocal::kUnsavedData, ZPathLocal::kTemp};
        ZPathLocal::kExportData = disk.folder("export_data");
        ZPathLocal::kUnsavedData = disk.path() + "/unsaved_data";
        ZPathLocal::kTemp = full.folder("tmp");
        const auto restore = qScopeGuard([&saved] {
            ZPathLocal::kExportData = saved.at(0);
            ZPathLocal::kUnsavedData = saved.at(1);
            ZPathLocal::kTemp = saved.at(2);
        });

        ExportProtocol first("Zolta_Test_Frame1");
        first.setIsUsingForRead(true);
        DataExportManager* manager = DataExportManager::instance();
        manager->handleStatusChanged(true);
        constexpr int kRows = 4000;
        for (int n = 0; n < kRows; ++n)
            first.updateData(QByteArray(1, char(n)));
        QVERIFY(!manager->hasStopped()); // the rows fitted
        // the sheets do not: room for twice the rows' lines but not for the
        // sheets, or hardly any room at all
        QVERIFY(full.fill(temporaryFolderFull ? 400 * 1024 : 16 * 1024));
        const QString target = manager->fileName();

        if (temporaryFolderFull) // the workbook is not tried
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not made: the disk holding "
                                                                  + QRegularExpression::escape(full.path())));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("save failed$"));
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("reason: the disk holding " + QRegularExpression::escape(full.path())
                                                + ".* (is|ran|is too) full"));
        QVERIFY(!manager->finish(true));
        QVERIFY(manager->hasUnsavedData());
        QVERIFY(!QFileInfo::exists(target));
        QVERIFY(opened.isEmpty());
        QVERIFY(QDir(ZPathLocal::kExportData).entryList(QDir::Files).isEmpty());

        const auto expectedRows = [] {
            QVector<QStringList> rows{kTitles};
            for (int n = 0; n < kRows; ++n)
                rows << row(n % 256);
            return rows;
        }();
        if (retry) {
            full.release();
            QVERIFY(manager->finish(true));
            QCOMPARE(manager->lastSavedFileName(), target);
            QCOMPARE(XlsxReadBack(target).rows("Zolta_Test_Frame1"), expectedRows);
        } else {
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("the exported rows are kept in"));
            const QString kept = manager->keepUnsaved();
            QVERIFY(!manager->hasUnsavedData());
            QCOMPARE(warnings_.size(), 1);
            QVERIFY2(warnings_.first().contains(kept) && warnings_.first().contains("next start"),
                     qPrintable(warnings_.first()));
            QFile rows(kept);
            QVERIFY2(rows.open(QIODevice::ReadOnly), qPrintable(kept));
            QCOMPARE(rows.readAll().count('\n'), kRows + 1);

            full.release();
            const auto runs = UnsavedRun::abandoned();
            QCOMPARE(int(runs.size()), 1);
            QString savedFile;
            QString error;
            qint64 count = 0;
            QVERIFY2(ExportJournal::saveAbandoned(*runs.front(), &savedFile, &count, &error), qPrintable(error));
            runs.front()->remove();
            QCOMPARE(count, qint64(kRows));
            QCOMPARE(savedFile, target);
            QCOMPARE(XlsxReadBack(target).rows("Zolta_Test_Frame1"), expectedRows);
        }
        QVERIFY(QDir(ZPathLocal::kUnsavedData).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }

    // Every digit of an integer reads back from the workbook: up to 2^53
    // (what a double holds) as a number, beyond it as the text of its
    // digits.
    void integersReadBackDigitForDigit_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("kind");
        const qint64 edge = qint64(1) << 53;
        QTest::newRow("0") << QVariant(0) << "0" << "number";
        QTest::newRow("uint32 highest") << QVariant(4294967295u) << "4294967295" << "number";
        QTest::newRow("int32 lowest") << QVariant(-2147483647 - 1) << "-2147483648" << "number";
        QTest::newRow("2^53") << QVariant(edge) << "9007199254740992" << "number";
        QTest::newRow("-2^53") << QVariant(-edge) << "-9007199254740992" << "number";
        QTest::newRow("uint64 2^53") << QVariant(quint64(edge)) << "9007199254740992" << "number";
        QTest::newRow("2^53 + 1") << QVariant(edge + 1) << "9007199254740993" << "text";
        QTest::newRow("-2^53 - 1") << QVariant(-edge - 1) << "-9007199254740993" << "text";
        QTest::newRow("uint64 2^53 + 1") << QVariant(quint64(edge) + 1) << "9007199254740993" << "text";
        QTest::newRow("nanosecond time stamp") << QVariant(quint64(1734400000123456789ULL)) << "1734400000123456789"
                                               << "text";
        QTest::newRow("uint64 highest") << QVariant(~quint64(0)) << "18446744073709551615" << "text";
        QTest::newRow("int64 lowest") << QVariant(std::numeric_limits<qint64>::min()) << "-9223372036854775808"
                                      << "text";
        QTest::newRow("int64 highest") << QVariant(std::numeric_limits<qint64>::max()) << "9223372036854775807"
                                       << "text";
    }
    void integersReadBackDigitForDigit()
    {
        QFETCH(QVariant, value);
        ValueProtocol protocol("Zolta_Test_Values");
        protocol.setIsUsingForRead(true);
        DataExportManager* manager = DataExportManager::instance();
        manager->handleStatusChanged(true);
        protocol.feed(value);
        manager->handleStatusChanged(false);
        QVERIFY(warnings_.isEmpty());
        const XlsxReadBack book(manager->lastSavedFileName());
        QFETCH(QString, text);
        QFETCH(QString, kind);
        QCOMPARE(book.rows("Zolta_Test_Values"), (QVector<QStringList>{{"value"}, {text}}));
        QCOMPARE(book.kinds("Zolta_Test_Values").value(1), QStringList{kind});
    }

    // Rows keep coming from the processing thread while the export is
    // switched on and off: every workbook holds whole rows in frame order.
    void rowsFromAnotherThreadWhileSwitching()
    {
        ExportProtocol first("Zolta_Test_Frame1");
        first.setIsUsingForRead(true);
        std::atomic<bool> stop{false};
        std::atomic<int> handled{0};
        QThread* processing = QThread::create([&] {
            for (int n = 0; !stop; n = (n + 1) % 256) {
                first.updateData(QByteArray(1, char(n)));
                ++handled;
            }
        });
        processing->start();
        DataExportManager* manager = DataExportManager::instance();
        QStringList files;
        for (int i = 0; i < 4; ++i) {
            manager->handleStatusChanged(true);
            // Two frames more: the second began after the export did (on a
            // loaded machine the thread may not run for a while).
            const int before = handled;
            QTRY_VERIFY(handled >= before + 2);
            manager->handleStatusChanged(false);
            files << manager->lastSavedFileName();
        }
        stop = true;
        QVERIFY(processing->wait(5000));
        delete processing;

        QCOMPARE(files.size(), 4);
        QCOMPARE(QSet<QString>(files.begin(), files.end()).size(), 4);
        for (const QString& file : qAsConst(files)) {
            const QVector<QStringList> rows = XlsxReadBack(file).rows("Zolta_Test_Frame1");
            QVERIFY2(rows.size() > 1, qPrintable(file));
            QCOMPARE(rows.first(), kTitles);
            for (int i = 1; i < rows.size(); ++i) {
                const int n = rows.at(i).value(0).toInt();
                QCOMPARE(rows.at(i), row(n));
                if (i > 1)
                    QCOMPARE(n, (rows.at(i - 1).value(0).toInt() + 1) % 256);
            }
        }
    }
};

ZTEST_MAIN(TestDataExport)
#include "tst_dataexport.moc"
