// The chart resource kinds: live values, kept lists and tracks, setting
// columns, the value types, and values shared between threads.
#include "ModelView/Model/Resource/attituderesourceitem.h"
#include "ModelView/Model/Resource/attituderesourceitemfactory.h"
#include "ModelView/Model/Resource/baseresourcemodel.h"
#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/Resource/lineresourceitemfactory.h"
#include "ModelView/Model/Resource/scatter3dresourceitem.h"
#include "ModelView/Model/Resource/scatter3dresourceitemfactory.h"
#include "ModelView/Model/Resource/scatterresourceitem.h"
#include "ModelView/Model/Resource/scatterresourceitemfactory.h"
#include "testenvironment.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>

namespace {
// Gives a test a one-row table of a single kind. Item is reached through an unchecked static_cast,
// so Factory has to be the factory that creates exactly that Item. A test that needs a second,
// independent item builds a second Fixture rather than appending another row.
template <typename Item, typename Factory>
struct Fixture
{
    BaseResourceModel table{new Factory};
    // Members are initialised in the order they are declared, so the table has to stay above the
    // item that is appended to it.
    Item* item = static_cast<Item*>(table.appendNewItem());
};

// Runs the writer and the reader on two threads for about a second (bounded
// by a count as well) and returns the reader's first complaint, if any.
QString hammer(const std::function<void(int)>& write, const std::function<QString()>& check,
               const std::function<void(int)>& adjust = {})
{
    // Each of the three atomics has a single writing thread: the calling thread sets stop, the
    // reader sets failed and the writer sets written.
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::atomic<int> written{0};
    QString complaint; // the reader's until it is joined
    std::unique_ptr<QThread> writer(QThread::create([&] {
        // Numbering starts at 1, and the count bound ends the loop even if stop comes late.
        // Callers build their values from this number, so its range also limits what they can
        // represent exactly.
        for (int i = 1; !stop && i < 50000000; ++i) {
            write(i);
            written = i;
        }
    }));
    // The reader stops at its first complaint, so a later check cannot overwrite it with an empty
    // string.
    std::unique_ptr<QThread> reader(QThread::create([&] {
        while (!stop && complaint.isEmpty())
            complaint = check();
        // The flag is raised after the last write to complaint. The calling thread polls this flag
        // instead of the string, which is not protected against access from two threads.
        failed = !complaint.isEmpty();
    }));
    writer->start();
    reader->start();
    QElapsedTimer clock;
    clock.start();
    int round = 0;
    // The calling thread acts as a third party here: it runs adjust while the other two are busy.
    // The pause of a millisecond limits this to roughly a thousand rounds, and a failure ends the
    // wait early.
    while (clock.elapsed() < 1000 && !failed) {
        if (adjust)
            adjust(round++);
        QThread::msleep(1);
    }
    // Has to come before both waits. A reader that finds nothing wrong has no other way out of its
    // loop, so waiting first would hang the test.
    stop = true;
    writer->wait();
    reader->wait();
    // A run with almost no writes proves nothing about concurrency, so fewer than 1000 counts as a
    // failure of its own. A complaint by the reader takes precedence and is not replaced.
    if (complaint.isEmpty() && written < 1000)
        complaint = QStringLiteral("the writer hardly ran: %1").arg(written.load());
    return complaint;
}

// Feeds a track values 0, 1, 2, ... in steps (x values, then the length y
// when y >= 0) and compares what the track shows with the newest values a
// plain list keeps: trimmed to the length current at each value, a changed
// length taking effect with the next value. Returns the first difference.
QString followTrack(const QVector<QPoint>& steps, int length, const std::function<void(int)>& write,
                    const std::function<QVector<int>()>& shown, const std::function<void(int)>& setLength)
{
    // The reference model: a plain queue trimmed by the stated rule. The counter next runs on
    // across the steps, so a value identifies a point uniquely and a lost, doubled or swapped
    // point shows up as a wrong number.
    std::deque<int> kept;
    int next = 0;
    // The sizes are compared first, which keeps the index into kept within range in the loop
    // below.
    const auto compare = [&](const QString& where) {
        const QVector<int> now = shown();
        if (now.size() != int(kept.size()))
            return QStringLiteral("%1: %2 points, expected %3").arg(where).arg(now.size()).arg(kept.size());
        for (int k = 0; k < now.size(); ++k) {
            if (now.at(k) != kept[size_t(k)])
                return QStringLiteral("%1: point %2 is %3, expected %4").arg(where).arg(k).arg(now.at(k)).arg(kept[size_t(k)]);
        }
        return QString();
    };
    for (const QPoint& step : steps) {
        for (int i = 0; i < step.x(); ++i, ++next) {
            write(next);
            kept.push_back(next);
            // With length 0 the value just pushed is popped again and the queue stays empty. The
            // lower bound of 0 keeps a negative length from popping an empty deque, which would be
            // undefined.
            while (int(kept.size()) > qMax(0, length))
                kept.pop_front();
            // Every value for short tracks, the end of the step for long ones.
            if (length <= 600 || i == step.x() - 1) {
                // The counter is advanced by the loop header only after this point, so the text
                // names the value that was just written.
                const QString complaint = compare(QStringLiteral("after value %1").arg(next));
                if (!complaint.isEmpty())
                    return complaint;
            }
        }
        // Zero is a real length here; only a negative y means that the length stays as it is.
        if (step.y() >= 0) {
            length = step.y();
            setLength(length);
            // The queue is deliberately not trimmed before this comparison. After going from 500
            // to 50 the track must still show 500 points, and only the next value may cut it to
            // 50.
            const QString complaint = compare(QStringLiteral("after length %1").arg(length));
            if (!complaint.isEmpty())
                return complaint;
        }
    }
    return QString();
}
} // namespace

// Each test that needs an item builds its own Fixture, so no state passes from one slot to the
// next. Column 6 takes the live value in all four kinds used here, while the kept length sits in
// column 8 for lines, 16 for flat scatters and 12 for 3-D ones. The first tests pin down the
// behaviour on one thread; the last three use hammer to check that copies stay consistent while
// another thread writes. Values are chosen so that a wrong copy can be recognised from its own
// numbers.
class TestResourceKinds : public QObject
{
    Q_OBJECT
private slots:
    void lineKeepsTheNewestLengthValues()
    {
        // The default length is 200, so of the 250 values 1 to 250 the first 50 are dropped and 51
        // becomes the oldest.
        Fixture<LineResourceItem, LineResourceItemFactory> f;
        QCOMPARE(f.item->length(), 200);
        for (int i = 1; i <= 250; ++i)
            f.item->setData(6, double(i));
        const QList<double> values = f.item->values();
        QCOMPARE(values.size(), 200);
        QCOMPARE(values.first(), 51.);
        QCOMPARE(values.last(), 250.);
        QCOMPARE(f.item->data(6, Qt::DisplayRole).toDouble(), 250.);

        // Shortening does its trimming with the next value: after 251 arrives, the three newest
        // are 249, 250 and 251.
        f.item->setData(8, 3);
        f.item->setData(6, 251.);
        QCOMPARE(f.item->values(), (QList<double>{249., 250., 251.}));

        // The same value again: no change reported, but it is kept and marks
        // the item updated.
        QSignalSpy changed(f.item, &BaseItem::dataChanged);
        f.item->setUpdated(false);
        f.item->setData(6, 251.);
        QCOMPARE(changed.count(), 0);
        QVERIFY(f.item->isUpdated());
        QCOMPARE(f.item->values(), (QList<double>{250., 251., 251.}));

        // Texts: a number is taken, anything else is 0.
        f.item->setData(6, "12.5");
        QCOMPARE(f.item->value(), 12.5);
        f.item->setData(6, "twelve");
        QCOMPARE(f.item->value(), 0.);

        // For a line, clearing resets the current value as well as the list. The 3-D kind differs:
        // there the last value survives, as scatter3DPointsAndSettings shows.
        f.item->handleDataCleared();
        QVERIFY(f.item->values().isEmpty());
        QCOMPARE(f.item->value(), 0.);
    }

    void lineLengthBelowOneKeepsOneValue_data()
    {
        // The column is a QVariant so that numbers and a text that is no number can go through the
        // same setData call.
        QTest::addColumn<QVariant>("length");
        QTest::newRow("zero") << QVariant(0);
        QTest::newRow("negative") << QVariant(-5);
        QTest::newRow("text") << QVariant("none");
    }
    void lineLengthBelowOneKeepsOneValue()
    {
        QFETCH(QVariant, length);
        Fixture<LineResourceItem, LineResourceItemFactory> f;
        f.item->setData(8, length);
        QCOMPARE(f.item->length(), 1);
        for (int i = 0; i < 5; ++i)
            f.item->setData(6, double(i));
        // With a length of 1 each write replaces the one before, so of 0 to 4 only 4 is left.
        QCOMPARE(f.item->values(), QList<double>{4.});
    }

    void scatterTrackStaysBounded()
    {
        Fixture<ScatterResourceItem, ScatterResourceItemFactory> f;
        QCOMPARE(f.item->data(16, Qt::DisplayRole).toInt(), 500);
        // Of the points 0 to 1199 the newest 500 remain, which makes 700 the first and 1199 the
        // last. The mirrored y shows that both coordinates belong to the same write.
        for (int i = 0; i < 1200; ++i)
            f.item->setData(6, QVariant::fromValue(ScatterValue{float(i), float(-i), 0.f}));
        QVector<QPointF> track = f.item->track();
        QCOMPARE(track.size(), 500);
        QCOMPARE(track.first(), QPointF(700, -700));
        QCOMPARE(track.last(), QPointF(1199, -1199));

        // A track length of 0 switches off the history, not the live value. The point still
        // arrives in value(), including ez, which the two-coordinate track points do not carry.
        f.item->setData(16, 0);
        f.item->setData(6, QVariant::fromValue(ScatterValue{5.f, 6.f, 7.f}));
        QVERIFY(f.item->track().isEmpty());
        QCOMPARE(f.item->value().px, 5.f);
        QCOMPARE(f.item->value().ez, 7.f);
        f.item->setData(16, -3); // a hand-edited file: no points, no failure
        QCOMPARE(f.item->data(16, Qt::DisplayRole).toInt(), 0);
        f.item->setData(6, QVariant::fromValue(ScatterValue{1.f, 1.f, 1.f}));
        QVERIFY(f.item->track().isEmpty());

        // Values of other types are ignored and leave the flag alone.
        f.item->setUpdated(false);
        QSignalSpy changed(f.item, &BaseItem::dataChanged);
        f.item->setData(6, QPointF(1, 2));
        f.item->setData(6, "1,2");
        QCOMPARE(changed.count(), 0);
        QVERIFY(!f.item->isUpdated());

        // A marker file: the path, then the type.
        f.item->setUseMarkerFile("/maps/m.png");
        // A listener that hears of the type in column 10 has by then been told of the path in
        // column 11. Setting the same path again changes neither column and stays silent, so the
        // count remains 2.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toInt(), 11);
        QCOMPARE(changed.at(1).at(0).toInt(), 10);
        f.item->setUseMarkerFile("/maps/m.png");
        QCOMPARE(changed.count(), 2);
    }

    // What a track shows, point by point, over long runs and length changes.
    void tracksKeepTheNewestPointsInOrder_data()
    {
        // QPoint serves as a plain pair here, in the form followTrack expects: x values to write,
        // then y as the new length, or -1 to leave it.
        QTest::addColumn<QVector<QPoint>>("steps");
        QTest::newRow("default length, many values") << QVector<QPoint>{{5000, -1}};
        QTest::newRow("one point") << QVector<QPoint>{{0, 1}, {300, -1}};
        QTest::newRow("no points") << QVector<QPoint>{{0, 0}, {200, -1}};
        // Covers both directions of a length change. At length 50 the track drops to 50 points
        // with the next value. Raising the length to 1000 brings none of the dropped points back,
        // so the next value makes 51, and the 2000 after it fill the track up to 1000 before it
        // shrinks to 3.
        QTest::newRow("shorter, then longer")
            << QVector<QPoint>{{1200, 50}, {1, -1}, {70, 1000}, {1, -1}, {2000, 3}, {10, 500}, {700, -1}};
        // Lengths above 600 are compared only at the end of a step, which keeps this row
        // affordable. The last step starts from 70000 points, adds 100000 and is trimmed to
        // 120000, ending with the values 230001 to 350000. All of them are small enough for a
        // float to hold exactly.
        QTest::newRow("long track") << QVector<QPoint>{{0, 100000}, {250000, 70000}, {1, 120000}, {100000, -1}};
    }
    void tracksKeepTheNewestPointsInOrder()
    {
        QFETCH(QVector<QPoint>, steps);
        Fixture<ScatterResourceItem, ScatterResourceItemFactory> flat;
        // The starting length of 500 has to equal the default of both kinds, because followTrack
        // does not set it on the item before the first step.
        QString complaint = followTrack(
            steps, 500,
            [&flat](int i) { flat.item->setData(6, QVariant::fromValue(ScatterValue{float(i), float(-i), 0.f})); },
            [&flat] {
                QVector<int> shown;
                // A point whose y does not mirror its x becomes -1. That number is never written,
                // so the comparison reports a mixed-up point as well as a missing one.
                for (const QPointF& point : flat.item->track())
                    shown << (point.y() == -point.x() ? int(point.x()) : -1);
                return shown;
            },
            [&flat](int length) { flat.item->setData(16, length); });
        QVERIFY2(complaint.isEmpty(), qPrintable("2-D " + complaint));

        // The same steps run against the 3-D kind, with its length in column 12.
        Fixture<Scatter3DResourceItem, Scatter3DResourceItemFactory> solid;
        complaint = followTrack(
            steps, 500,
            [&solid](int i) {
                solid.item->setData(6, QVariant::fromValue(Scatter3DValue{float(i), 0.f, 1.f, 0.f, 0.f, 90.f}));
            },
            [&solid] {
                QVector<int> shown;
                // The constant pz of 1 comes out as the y of the position, so checking it proves
                // that the point was converted as a whole. Anything else becomes -1 as above.
                for (const auto& point : solid.item->track())
                    shown << (point.position().y() == 1.f ? int(point.position().x()) : -1);
                return shown;
            },
            [&solid](int length) { solid.item->setData(12, length); });
        QVERIFY2(complaint.isEmpty(), qPrintable("3-D " + complaint));
    }

    void scatter3DPointsAndSettings()
    {
        Fixture<Scatter3DResourceItem, Scatter3DResourceItemFactory> f;
        QCOMPARE(Scatter3DResourceItem::markerTypeNames(), (QStringList{"Sphere", "Pyramid", "Airplane"}));
        QCOMPARE(f.item->data(9, Qt::DisplayRole).toInt(), int(Scatter3DResourceItem::Airplane));
        // The position takes the value's second and third coordinates in swapped order: 1, 2, 3
        // becomes 1, 3, 2. A last angle of 90 with the other two at 0 stands for no rotation at
        // all.
        f.item->setData(6, QVariant::fromValue(Scatter3DValue{1.f, 2.f, 3.f, 0.f, 0.f, 90.f}));
        const auto track = f.item->track();
        QCOMPARE(track.size(), 1);
        QCOMPARE(track.last().position(), QVector3D(1, 3, 2));
        QVERIFY(qFuzzyCompare(track.last().rotation(), QQuaternion()));

        // Ten more values with a length of 2 leave the points for 8 and 9.
        f.item->setData(12, 2);
        for (int i = 0; i < 10; ++i)
            f.item->setData(6, QVariant::fromValue(Scatter3DValue{float(i), 0.f, 0.f, 0.f, 0.f, 0.f}));
        QCOMPARE(f.item->track().size(), 2);
        QCOMPARE(f.item->track().last().position().x(), 9.f);

        // An ignoreMessage whose message does not arrive fails the test, so these lines also
        // demand that the replacement is reported.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("scatter3d markersize=0,auto replaced with 0.1f$"));
        f.item->setData(10, 0);
        QCOMPARE(f.item->data(10, Qt::DisplayRole).toFloat(), 0.1f);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("scatter3d markersize=0,auto replaced with 0.1f$"));
        // A size this close to zero is treated like zero and replaced. The test is for nearness to
        // zero and not for sign, which is why -0.5 is stored unchanged.
        f.item->setData(10, 0.000005);
        f.item->setData(10, -0.5);
        QCOMPARE(f.item->data(10, Qt::DisplayRole).toFloat(), -0.5f);

        QSignalSpy changed(f.item, &BaseItem::dataChanged);
        f.item->setData(11, 0.1000001f); // float tolerance
        QCOMPARE(changed.count(), 0);
        // Clearing empties the track but leaves the last value, so px is still 9 from the loop
        // above.
        f.item->handleDataCleared();
        QVERIFY(f.item->track().isEmpty());
        QCOMPARE(f.item->value().px, 9.f);
    }

    void attitudeReportsOnlyNewAngles()
    {
        Fixture<AttitudeResourceItem, AttitudeResourceItemFactory> f;
        QVERIFY(f.item->isUpdated());
        f.item->setUpdated(false);
        QSignalSpy changed(f.item, &BaseItem::dataChanged);
        // The item already holds zero angles, so this write is no change and must not raise the
        // flag. Lines behave differently: there a repeated value still marks the item updated.
        f.item->setData(6, QVector3D(0, 0, 0));
        QVERIFY(!f.item->isUpdated());
        f.item->setData(6, QVector3D(10, 20, 30));
        QVERIFY(f.item->isUpdated());
        f.item->setUpdated(false);
        f.item->setData(6, QVector3D(10, 20, 30));
        // The count of 1 shows that a text is refused and not converted. QVariant cannot turn this
        // text into a vector and would yield a zero vector, which would have counted as a second
        // change.
        f.item->setData(6, "10,20,30");
        QCOMPARE(changed.count(), 1);
        QVERIFY(!f.item->isUpdated());
        f.item->handleDataCleared();
        QCOMPARE(f.item->value(), QVector3D(0, 0, 0));
    }

    void colourColumn()
    {
        Fixture<LineResourceItem, LineResourceItemFactory> f;
        QVERIFY(!f.item->color().isValid());
        QSignalSpy changed(f.item, &BaseItem::dataChanged);
        // The name of a QColor is its hex form, so 109, 95 and 213 become 6d, 5f and d5. Writing
        // that same text again is silent.
        f.item->setData(5, QColor(109, 95, 213).name());
        QCOMPARE(f.item->data(5, Qt::DisplayRole).toString(), QStringLiteral("#6d5fd5"));
        f.item->setData(5, "#6d5fd5");
        QCOMPARE(changed.count(), 1);
        f.item->setData(5, "red");
        f.item->setData(5, "red"); // another spelling of the same colour still counts
        // One change for the hex colour plus two for the writes of red. The repeated word is told
        // again although the colour stays the same, so listeners have to cope with a change that
        // alters nothing.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(f.item->color(), QColor(Qt::red));
    }

    void valueTypesAreRegisteredWithoutTextForm()
    {
        const QVariant scatter = QVariant::fromValue(ScatterValue{1.f, 2.f, 3.f});
        const QVariant scatter3D = QVariant::fromValue(Scatter3DValue{});
        QCOMPARE(QByteArray(scatter.typeName()), QByteArray("ScatterValue"));
        QCOMPARE(QByteArray(scatter3D.typeName()), QByteArray("Scatter3DValue"));
        // The fromValue calls above have already registered the type, so the lookup by name can
        // find it.
        QCOMPARE(QMetaType::type("ScatterValue"), qMetaTypeId<ScatterValue>());
        // An empty text is what ends up in the stored field for such a value, as
        // loadedValuesRestart shows with column 6.
        QVERIFY(scatter.toString().isEmpty());
        QVERIFY(!scatter.canConvert<Scatter3DValue>());
        QVERIFY(!QVariant(QString("1,2,3")).canConvert<ScatterValue>());
        QCOMPARE(scatter.value<ScatterValue>().py, 2.f);
    }

    void loadedValuesRestart()
    {
        // The line value is stored as text and read back as one kept value;
        // the other kinds' values have no text form and start at zero.
        Fixture<LineResourceItem, LineResourceItemFactory> line;
        line.item->setData(6, 3.25);
        Fixture<LineResourceItem, LineResourceItemFactory> lineBack;
        // Passing output straight to input carries the fields as text from one item to another
        // without a file in between.
        lineBack.item->input(line.item->output());
        QCOMPARE(lineBack.item->values(), QList<double>{3.25});

        Fixture<ScatterResourceItem, ScatterResourceItemFactory> scatter;
        scatter.item->setData(6, QVariant::fromValue(ScatterValue{1.f, 2.f, 3.f}));
        QVERIFY(scatter.item->output().at(6).isEmpty());
        Fixture<ScatterResourceItem, ScatterResourceItemFactory> scatterBack;
        scatterBack.item->input(scatter.item->output());
        // The empty field must neither alter the zero value nor add a point at the origin to the
        // track.
        QCOMPARE(scatterBack.item->value().px, 0.f);
        QVERIFY(scatterBack.item->track().isEmpty());
    }

    // Producers write on one thread while views copy on another; a copy must
    // never show a half-written value or list, while the container changes
    // the kept length at the same time.
    void lineUnderConcurrentReadersAndWriters()
    {
        Fixture<LineResourceItem, LineResourceItemFactory> f;
        LineResourceItem* item = f.item;
        // The writer produces consecutive whole numbers, so a consistent copy rises by exactly 1
        // from one entry to the next, whatever length was current.
        const QString complaint = hammer([item](int i) { item->setData(6, double(i)); },
                                         [item]() -> QString {
                                             const QList<double> values = item->values();
                                             if (values.size() > 300)
                                                 return QStringLiteral("kept %1 values").arg(values.size());
                                             for (int k = 1; k < values.size(); ++k) {
                                                 if (values.at(k) != values.at(k - 1) + 1)
                                                     return QStringLiteral("gap at %1").arg(k);
                                             }
                                             // The value is read after the list, so it can only be
                                             // as new or newer than the last entry. Reading it
                                             // first would make the comparison fail for a correct
                                             // item.
                                             const double value = item->data(6, Qt::DisplayRole).toDouble();
                                             if (!values.isEmpty() && value < values.last())
                                                 return QStringLiteral("value went back");
                                             // The lengths jump about between 1 and 300, beginning
                                             // 1, 38, 75, which is why the reader accepts up to
                                             // 300 values.
                                             return QString();
                                         },
                                         [item](int round) { item->setData(8, 1 + (round * 37) % 300); });
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void scatterUnderConcurrentReadersAndWriters()
    {
        Fixture<ScatterResourceItem, ScatterResourceItemFactory> f;
        ScatterResourceItem* item = f.item;
        // All three members derive from one number, so a copy mixing two writes breaks one of the
        // relations. The starting value of zeros satisfies them too and needs no exception.
        const QString complaint = hammer(
            [item](int i) { item->setData(6, QVariant::fromValue(ScatterValue{float(i), float(-i), float(2 * i)})); },
            [item]() -> QString {
                const ScatterValue v = item->data(6, Qt::DisplayRole).value<ScatterValue>();
                if (v.py != -v.px || v.ez != 2 * v.px)
                    return QStringLiteral("torn value %1 %2 %3").arg(v.px).arg(v.py).arg(v.ez);
                const QVector<QPointF> track = item->track();
                // The bound is the default of 500; the lengths set during the run lie between 0
                // and 499.
                if (track.size() > 500)
                    return QStringLiteral("track of %1").arg(track.size());
                for (int k = 0; k < track.size(); ++k) {
                    if (track.at(k).y() != -track.at(k).x() || (k > 0 && track.at(k).x() != track.at(k - 1).x() + 1))
                        return QStringLiteral("torn track at %1").arg(k);
                }
                return QString();
            },
            [item](int round) { item->setData(16, (round * 53) % 500); });
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }

    void scatter3DUnderConcurrentReadersAndWriters()
    {
        Fixture<Scatter3DResourceItem, Scatter3DResourceItemFactory> f;
        Scatter3DResourceItem* item = f.item;
        const QString complaint = hammer(
            [item](int i) {
                // Cycling below 100000 keeps x, x + 1 and x + 2 exact in a float, however long the
                // writer runs. The numbers wrap around, so the reader checks each point by itself
                // and not against its neighbour.
                const float x = float(i % 100000);
                item->setData(6, QVariant::fromValue(Scatter3DValue{x, x + 1, x + 2, 0.f, 0.f, 90.f}));
            },
            [item]() -> QString {
                const Scatter3DValue v = item->value();
                // Before the first write the value is all zeros, which does not fit the pattern. A
                // written value has a py of at least 1, so it cannot be mistaken for this state.
                const bool untouched = v.px == 0 && v.py == 0 && v.pz == 0;
                if (!untouched && (v.py != v.px + 1 || v.pz != v.px + 2))
                    return QStringLiteral("torn value");
                const Scatter3DResourceItem::Track track = item->track();
                if (track.size() > 500)
                    return QStringLiteral("track of %1").arg(track.size());
                for (const auto& point : track) {
                    const QVector3D p = point.position();
                    // The position has the second and third coordinates swapped, so y carries x +
                    // 2 and z carries x + 1.
                    if (p.y() != p.x() + 2 || p.z() != p.x() + 1)
                        return QStringLiteral("torn point");
                }
                return QString();
            });
        QVERIFY2(complaint.isEmpty(), qPrintable(complaint));
    }
};

ZTEST_GUILESS_MAIN(TestResourceKinds)
#include "tst_resourcekinds.moc"
