/*
 * Checks the display helpers that turn wire data into on-screen text: generated labels, vector
 * rows and arrays, the setters that fill them, and the time and hex formatters. Small helpers
 * build wire fields byte by byte and read the shown texts back, so a setter is judged by the
 * string a user would see. Each test function makes its own widgets or strings, so nothing carries
 * over between them. Inside a function the order of steps matters, because one row or label is
 * overwritten or cleared again and again.
 */
#include "testenvironment.h"

#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"
#include "products/pellaron/displays/widgetarray.h"
#include "products/pellaron/displays/widgetvector3d.h"

#include <QLabel>
#include <QtTest>

#include <cstring>
#include <functional>
#include <memory>

using namespace Pellaron;

namespace {

// A wire field made of its little-endian bytes.
template <typename Field>
Field wire(std::initializer_list<int> bytes)
{
    // Starts uninitialised and the list length is not checked, so callers must give exactly as
    // many bytes as the field holds: three for LeInt24, two for LeInt16 and LeUInt16.
    Field field;
    int i = 0;
    for (int b : bytes)
        reinterpret_cast<quint8*>(&field)[i++] = quint8(b);
    return field;
}

LeFloat32 wireFloat(float value)
{
    // Shifting the bit pattern puts the low byte first whatever the host's byte order: 1.0f is
    // 0x3F800000 and is stored as 00 00 80 3F.
    LeFloat32 field;
    quint32 bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; ++i)
        field.bytes[i] = quint8(bits >> (8 * i));
    return field;
}

QString value(const ZLabel* label)
{
    return label->valueLabel()->text();
}

QStringList values(const WidgetVector3D* row)
{
    return {value(row->xLabel()), value(row->yLabel()), value(row->zLabel())};
}

QStringList values(const WidgetArray* array)
{
    QStringList texts;
    for (int i = 0; i < array->count(); ++i)
        texts << value(array->label(i));
    return texts;
}

} // namespace

// Qt Test runs the private slots as test functions and pairs timeLines with the rows of
// timeLines_data.
class TestFrameLabels : public QObject
{
    Q_OBJECT

private slots:
    // Captions of the labels and rows are the name followed by the unit.
    void captions()
    {
        QWidget parent;
        const QList<QPair<ZLabel*, QString>> labels = {
            {generateLocalTimeLabel(&parent), "localTime(ms)"},
            {generateSystemTimeLabel(&parent), "systemTime(ms)"},
            {generateVoltageLabel(&parent), "voltage(V)"},
            {generateDisLabel(&parent), "dis(m)"},
        };
        for (const auto& pair : labels)
            QCOMPARE(pair.first->nameLabel()->text(), pair.second);

        const QList<QPair<WidgetVector3D*, QString>> rows = {
            {generatePosWidget(&parent), "pos(m)"},        {generateEopWidget(&parent), "eop(m)"},
            {generateVelWidget(&parent), "vel(m/s)"},      {generateAngleWidget(&parent), "angle(deg)"},
            {generateImuGyroWidget(&parent), "g(rad/s)"}, {generateImuAccWidget(&parent), "a(m/s^2)"},
        };
        for (const auto& pair : rows) {
            // Searching direct children only keeps out labels nested in child widgets. The first
            // match is taken as the title, so the title must be the row's earliest direct QLabel.
            const QList<QLabel*> titles = pair.first->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
            QVERIFY(!titles.isEmpty());
            QCOMPARE(titles.first()->text(), pair.second);
            QCOMPARE(pair.first->xLabel()->nameLabel()->text(), QString("x: "));
            QCOMPARE(pair.first->zLabel()->nameLabel()->text(), QString("z: "));
        }

        WidgetArray* dis = generateDisArray(&parent);
        QCOMPARE(dis->title(), QString("dis(m)"));
        QCOMPARE(dis->count(), 8);
        QCOMPARE(dis->label(7)->nameLabel()->text(), QString("7: "));
        WidgetArray* q = generateQuaternionArray(&parent);
        QCOMPARE(q->title(), QString("q"));
        QCOMPARE(q->count(), 4);
        // 4 columns: entry 5 of the distances stands in the second row
        parent.resize(1600, 400);
        // Positions are only meaningful once the layouts have run, which showing the parent brings
        // about. With 4 columns, entry 5 falls in row 1, column 1, directly below entry 1.
        parent.show();
        QVERIFY(dis->label(5)->y() > dis->label(1)->y());
        QCOMPARE(dis->label(5)->x(), dis->label(1)->x());
    }

    // Every setter reads its wire field at the right width and sign and
    // divides in float.
    void setters()
    {
        QWidget parent;
        WidgetVector3D* row = generatePosWidget(&parent);

        const LeInt24 pos[3] = {wire<LeInt24>({0x40, 0xE2, 0x01}), wire<LeInt24>({0xFF, 0xFF, 0xFF}),
                                wire<LeInt24>({0x00, 0x00, 0x80})};
        // Positions are divided by 1000. 0x01E240 is 123456, giving 123.456; FF FF FF must be
        // sign-extended to -1; 0x800000 is -8388608, and -8388.608 is cut to six significant
        // digits.
        setPosition(row, pos);
        QCOMPARE(values(row), QStringList({"123.456", "-0.001", "-8388.61"}));

        // The same bytes divided by 10000 instead, so a mixed-up scale between position and
        // velocity would show here.
        setVelocity(row, pos);
        QCOMPARE(values(row), QStringList({"12.3456", "-0.0001", "-838.861"}));

        // Unsigned bytes in hundredths: 255 must give 2.55, where a signed read would give -0.01.
        const quint8 eop[3] = {1, 150, 255};
        setEop(row, eop);
        QCOMPARE(values(row), QStringList({"0.01", "1.5", "2.55"}));

        // Hundredths of a degree, signed: 0xFF38 is -200 and gives -2, 0x4650 is 18000 and gives
        // 180, 0x8000 is the lowest value, -32768.
        const LeInt16 angle[3] = {wire<LeInt16>({0x38, 0xFF}), wire<LeInt16>({0x50, 0x46}),
                                  wire<LeInt16>({0x00, 0x80})};
        setAngle(row, angle);
        QCOMPARE(values(row), QStringList({"-2", "180", "-327.68"}));

        // Floats are shown unscaled, with six significant digits, so 1234567 switches to exponent
        // form.
        const LeFloat32 floats[3] = {wireFloat(0.1f), wireFloat(-9.81f), wireFloat(1234567.0f)};
        setFloatVector(row, floats);
        QCOMPARE(values(row), QStringList({"0.1", "-9.81", "1.23457e+06"}));

        // Clearing empties the values but must leave the names in place.
        row->clear();
        QCOMPARE(values(row), QStringList({"", "", ""}));
        QCOMPARE(row->xLabel()->nameLabel()->text(), QString("x: "));

        WidgetArray* dis = generateDisArray(&parent);
        LeUInt16 distances[8];
        // Steps of 40 hundredths give 0.4 per entry. The largest, 6 * 40 = 240, still fits in the
        // low byte, so the high byte can stay 0.
        for (int i = 0; i < 7; ++i)
            distances[i] = wire<LeUInt16>({i * 40, 0});
        // The largest unsigned value, 655.35; read as signed it would come out as -0.01.
        distances[7] = wire<LeUInt16>({0xFF, 0xFF});
        setDistances(dis, distances);
        QCOMPARE(values(dis), QStringList({"0", "0.4", "0.8", "1.2", "1.6", "2", "2.4", "655.35"}));
        clearArray(dis);
        QCOMPARE(values(dis), QStringList({"", "", "", "", "", "", "", ""}));

        WidgetArray* q = generateQuaternionArray(&parent);
        const LeFloat32 quaternion[4] = {wireFloat(1), wireFloat(-0.5f), wireFloat(0.25f), wireFloat(1e-7f)};
        setQuaternion(q, quaternion);
        QCOMPARE(values(q), QStringList({"1", "-0.5", "0.25", "1e-07"}));

        // an array with fewer entries than the data takes only its own
        WidgetArray shortArray("dis(m)", 3, &parent, 4);
        // The array lives on the stack but has a parent. Being declared after the parent, it is
        // destroyed first and detaches itself; in the other order the parent would delete a stack
        // object.
        setDistances(&shortArray, distances);
        QCOMPARE(values(&shortArray), QStringList({"0", "0.4", "0.8"}));
        // Indexes just past either end are ignored and leave the shown values as they were.
        shortArray.setValue(3, 1.0f);
        shortArray.setValue(-1, 1.0f);
        QCOMPARE(values(&shortArray), QStringList({"0", "0.4", "0.8"}));

        ZLabel* label = generateVoltageLabel(&parent);
        setLabelNumber(label, 3.7f);
        QCOMPARE(value(label), QString("3.7"));
        // Whole numbers keep all their digits; formatted as a float, this one would read
        // 4.29497e+09.
        setLabelNumber(label, quint32(4294967295u));
        QCOMPARE(value(label), QString("4294967295"));
        setLabelNumber(label, qint32(-12));
        QCOMPARE(value(label), QString("-12"));
        setLabelNumber(label, float(65535) / 1000.0f);
        QCOMPARE(value(label), QString("65.535"));
        clearLabel(label);
        QCOMPARE(value(label), QString());
        QCOMPARE(label->nameLabel()->text(), QString("voltage(V)"));
    }

    void timeLines_data()
    {
        // The column types must match the QFETCH types exactly, which is why the rows cast their
        // numbers.
        QTest::addColumn<quint32>("systemTime");
        QTest::addColumn<qint32>("localTime");
        QTest::addColumn<QString>("line");
        QTest::newRow("both") << quint32(3723004) << qint32(45296789) << "system: 01:02:03.004, pc: 12:34:56.789";
        // A system time of 0 leaves out the whole system part, so the midnight row uses 1 ms to
        // keep it.
        QTest::newRow("no system time") << quint32(0) << qint32(36903250) << "pc: 10:15:03.250";
        QTest::newRow("midnight") << quint32(1) << qint32(0) << "system: 00:00:00.001, pc: 00:00:00.000";
        QTest::newRow("last ms of a day") << quint32(86399999) << qint32(86399999)
                                          << "system: 23:59:59.999, pc: 23:59:59.999";
        // a system time of a day or more is a duration with days
        QTest::newRow("one day") << quint32(86400000) << qint32(1) << "system: 1d 00:00:00.000, pc: 00:00:00.001";
        QTest::newRow("a day and more") << quint32(86400000 + 3723004) << qint32(5)
                                        << "system: 1d 01:02:03.004, pc: 00:00:00.005";
        // 49 days are 4233600000 ms; the remaining 61367295 ms are 17 h, 2 min and 47.295 s.
        QTest::newRow("largest") << quint32(4294967295u) << qint32(0) << "system: 49d 17:02:47.295, pc: 00:00:00.000";
    }

    void timeLines()
    {
        QFETCH(quint32, systemTime);
        QFETCH(qint32, localTime);
        QFETCH(QString, line);
        QCOMPARE(timeLine(systemTime, localTime), line);
    }

    void timeOfDayWithOtherSeparator()
    {
        QCOMPARE(timeOfDayText(3723004, QLatin1Char(':')), QString("01:02:03:004"));
        // The separator replaces only the one before the milliseconds; the day prefix stays the
        // same.
        QCOMPARE(timeOfDayText(86400000LL * 2 + 1, QLatin1Char(':')), QString("2d 00:00:00:001"));
    }

    void hex()
    {
        QString text = "x";
        // Spaces stand only between byte pairs, none after the text already there, and empty data
        // adds nothing.
        appendHex(text, QByteArray::fromHex("0055aaff10"));
        QCOMPARE(text, QString("x00 55 aa ff 10"));
        appendHex(text, QByteArray());
        QCOMPARE(text, QString("x00 55 aa ff 10"));

        // a frame of the raw pane is one paragraph: title, a line break
        // inside it, the hex; a further frame is set apart by a new line,
        // and the text ends without one (the pane's append makes its own)
        QString raw;
        appendRawRecord(raw, "pc: 00:00:00.001", QByteArray::fromHex("55aa"));
        QCOMPARE(raw, "[pc: 00:00:00.001]" + QString(QChar(QChar::LineSeparator)) + "55 aa");
        appendRawRecord(raw, "pc: 00:00:00.002", QByteArray::fromHex("01"));
        QCOMPARE(raw, "[pc: 00:00:00.001]" + QString(QChar(QChar::LineSeparator)) + "55 aa\n[pc: 00:00:00.002]"
                          + QString(QChar(QChar::LineSeparator)) + "01");
    }
};

ZTEST_MAIN(TestFrameLabels)
#include "tst_framelabels.moc"
