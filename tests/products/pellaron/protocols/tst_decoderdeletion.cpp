// Decoders deleted while frames stream to them through the running frame
// extraction and processing threads: no decoder is used after it is freed
// (the sanitized build tells), a decoder made afterwards gets its own frames
// only, and a decoder that waits for the GUI thread while the GUI thread
// deletes it neither holds the deletion up nor has the GUI thread run
// anything out of turn.
#include "uwbtestsupport.h"

#include "products/pellaron/protocols/pellaron.h"
#include "products/pellaron/protocols/protocolanchorframe0.h"
#include "products/pellaron/protocols/protocolnodeframe1.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"
#include "products/pellaron/protocols/protocolnodeframe3.h"
#include "products/pellaron/protocols/protocoltagframe0.h"

#include <QEventLoop>
#include <QMutex>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

using namespace Pellaron;

namespace {

// A product decoder under test: its one instance made and deleted, its
// frame number n, and the records it has queued since the last call.
struct Subject
{
    std::function<ProtocolBase*()> make;
    std::function<void()> drop;
    std::function<QByteArray(int)> frame;
    std::function<int()> takeRecords;
};

template <typename Decoder>
Subject subject(std::function<QByteArray(int)> frame)
{
    return Subject{[] { return static_cast<ProtocolBase*>(Decoder::createInstance(nullptr)); },
                   [] { delete Decoder::me; },
                   std::move(frame),
                   [] { return Decoder::me ? Decoder::me->takeAllDatas().size() : 0; }};
}

QList<PositionNode> positions(int n)
{
    QList<PositionNode> nodes;
    for (int id = 0; id < 20; ++id)
        nodes << PositionNode{kRoleAnchor, id, n * 10 + id, -n, id * 100};
    return nodes;
}

QList<RangeNode> ranges(int n)
{
    QList<RangeNode> nodes;
    for (int id = 0; id < 12; ++id)
        nodes << RangeNode{kRoleAnchor, id, 1000 + n + id, 100, 120};
    return nodes;
}

const QList<Subject>& subjects()
{
    static const QList<Subject> all{
        subject<ProtocolNodeFrame1>([](int n) { return nodeFrame1(kRoleTag, 1, quint32(n), quint32(n), 3700, positions(n)); }),
        subject<ProtocolNodeFrame2>([](int n) {
            NodeFrame2Head head;
            head.systemTime = quint32(n);
            head.pos[0] = n;
            return nodeFrame2(head, ranges(n));
        }),
        subject<ProtocolNodeFrame3>([](int n) { return nodeFrame3(quint32(n), quint32(n), 3600, ranges(n)); }),
        subject<ProtocolAnchorFrame0>([](int n) {
            QList<AnchorSlot> anchors;
            for (int id = 0; id < 8; ++id)
                anchors << AnchorSlot{id, n, id * 1000, 0, {100, 200, 300, 400, 500, 600, 700, 800}};
            return anchorFrame0(anchors, quint32(n), 0, 3700, quint32(n), 0, kRoleAnchor);
        }),
        subject<ProtocolTagFrame0>([](int n) {
            TagFrame tag;
            tag.id = 3;
            tag.pos[0] = n;
            tag.systemTime = quint32(n);
            return tagFrame0(tag);
        }),
    };
    return all;
}

// A decoder that, for every frame, queues one function to the GUI thread
// and then waits for another one there, as a reply's protocol switch waits.
// What the functions record outlives the decoder.
class CallingDecoder : public ProtocolBase
{
public:
    explicit CallingDecoder(std::shared_ptr<QStringList> order)
        : ProtocolBase(QStringLiteral("Calling"))
        , order_(std::move(order))
    {
        header_ = QByteArray::fromHex("d88d");
        length_ = 4;
    }
    ~CallingDecoder() override { withdrawFromReading(); }

    bool verify(const char*) override { return true; }
    void handleData(const QByteArray&) override
    {
        const std::shared_ptr<QStringList> order = order_;
        ZThreadManager::runInThread(ZThreadManager::kThreadGui, [order] { *order << "queued by the decoder"; });
        queued_ = true;
        ZThreadManager::runInThread(
            ZThreadManager::kThreadGui, [order] { *order << "waited for by the decoder"; },
            ZThreadManager::kRunBlocking);
    }

    std::atomic<bool> queued_{false};

private:
    std::shared_ptr<QStringList> order_;
};

// Notes from several threads, in the order they were made.
class Notes
{
public:
    void add(const QString& note)
    {
        QMutexLocker locker(&mutex_);
        notes_ << note;
    }
    QStringList all() const
    {
        QMutexLocker locker(&mutex_);
        return notes_;
    }

private:
    mutable QMutex mutex_;
    QStringList notes_;
};

// A decoder that, for every frame, waits for a function of the GUI thread
// and then notes that it has finished the frame.
class WaitingDecoder : public ProtocolBase
{
public:
    explicit WaitingDecoder(std::shared_ptr<Notes> notes)
        : ProtocolBase(QStringLiteral("Waiting"))
        , notes_(std::move(notes))
    {
        header_ = QByteArray::fromHex("d99d");
        length_ = 4;
    }
    ~WaitingDecoder() override { withdrawFromReading(); }

    bool verify(const char*) override { return true; }
    void handleData(const QByteArray&) override
    {
        ZThreadManager::runInThread(ZThreadManager::kThreadGui, onGui_, ZThreadManager::kRunBlocking);
        notes_->add(QStringLiteral("frame done"));
    }

    std::function<void()> onGui_;

private:
    std::shared_ptr<Notes> notes_;
};

// Waits, without serving events, until done() or 10 s have passed.
bool spinUntil(const std::function<bool()>& done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 10000)
        QThread::msleep(1);
    return done();
}

} // namespace

class TestDecoderDeletion : public QObject
{
    Q_OBJECT

    std::unique_ptr<UwbPipeline> pipeline_;

private slots:
    void initTestCase()
    {
        pipeline_ = std::make_unique<UwbPipeline>();
        QVERIFY(pipeline_->isOpen());
    }
    void cleanupTestCase() { pipeline_.reset(); }

    void productDecoderDeletedWhileItsFramesStream_data()
    {
        QTest::addColumn<int>("index");
        QTest::newRow("node frame 1") << 0;
        QTest::newRow("node frame 2") << 1;
        QTest::newRow("node frame 3") << 2;
        QTest::newRow("anchor frame 0") << 3;
        QTest::newRow("tag frame 0") << 4;
    }

    // Bursts of frames are handed to the extraction, and the decoder is
    // deleted while the processing thread works through them, then made
    // anew; every burst from the device itself goes through the serial
    // port as well.
    void productDecoderDeletedWhileItsFramesStream()
    {
        QFETCH(int, index);
        const Subject& s = subjects().at(index);
        QRandomGenerator random(quint32(61 + index));
        s.make()->setIsUsingForRead(true);
        int n = 0;
        for (int round = 0; round < 40; ++round) {
            QByteArray burst;
            for (int i = 0; i < 60; ++i)
                burst += s.frame(n++);
            if (round % 4 == 0) {
                QVERIFY(pipeline_->send(burst));
                QTest::qWait(int(random.bounded(3)));
            } else {
                ProtocolFrameExtraction::me->appendNewData(burst);
                QThread::usleep(random.bounded(3000u));
            }
            s.drop();
            s.make()->setIsUsingForRead(true);
        }
        s.drop();
        QTest::qWait(50); // what is still on its way finds no decoder
        QCOMPARE(ProtocolBase::allUsedProtocols(), QList<ProtocolBase*>());

        // A decoder made afterwards gets the frames sent to it, and no other.
        s.make()->setIsUsingForRead(true);
        QByteArray bytes;
        for (int i = 0; i < 30; ++i)
            bytes += s.frame(n++);
        QVERIFY(pipeline_->send(bytes));
        int records = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                records += s.takeRecords();
                return records >= 30;
            },
            10000));
        QTest::qWait(20);
        records += s.takeRecords();
        QCOMPARE(records, 30);
        s.drop();
    }

    // The GUI thread deletes a decoder that waits for it: what the decoder
    // waits for is given up and never runs, the deletion returns once the
    // decoder is done, and what it queued besides runs in its turn, after
    // what was queued to the GUI thread before.
    void queuedEventsKeepTheirOrderAcrossADecodersDeletion()
    {
        auto order = std::make_shared<QStringList>();
        QObject receiver;
        QMetaObject::invokeMethod(
            &receiver, [order] { *order << "queued before"; }, Qt::QueuedConnection);
        auto* decoder = new CallingDecoder(order);
        decoder->setIsUsingForRead(true);
        ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("d88d0102"));
        QVERIFY(spinUntil([decoder] { return decoder->queued_.load(); }));
        delete decoder;
        QVERIFY(order->isEmpty()); // nothing ran inside the deletion
        QTRY_COMPARE(*order, (QStringList{"queued before", "queued by the decoder"}));
        QTest::qWait(50);
        QCOMPARE(*order, (QStringList{"queued before", "queued by the decoder"}));
    }

    void decoderDeletedByTheFunctionItWaitsFor_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("in the function") << false;
        QTest::newRow("in a local event loop of the function") << true;
    }

    // The function of the GUI thread that a decoder waits for deletes that
    // decoder, at once or from a local event loop: the decoder's wait ends,
    // it finishes its frame before the deletion returns, and the function
    // goes on to its end.
    void decoderDeletedByTheFunctionItWaitsFor()
    {
        QFETCH(bool, nested);
        auto notes = std::make_shared<Notes>();
        auto* decoder = new WaitingDecoder(notes);
        decoder->onGui_ = [decoder, notes, nested] {
            const auto drop = [decoder, notes] {
                notes->add(QStringLiteral("deleting"));
                delete decoder;
                notes->add(QStringLiteral("deleted"));
            };
            if (nested) {
                QEventLoop loop;
                QTimer::singleShot(0, &loop, [&] {
                    drop();
                    loop.quit();
                });
                loop.exec();
            } else {
                drop();
            }
            notes->add(QStringLiteral("function done"));
        };
        decoder->setIsUsingForRead(true);
        ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("d99d0102"));
        const QStringList expected{"deleting", "frame done", "deleted", "function done"};
        QTRY_COMPARE_WITH_TIMEOUT(notes->all(), expected, 10000);
        QCOMPARE(ProtocolBase::allUsedProtocols(), QList<ProtocolBase*>());

        // The frames of a decoder made afterwards are decoded again.
        auto* next = new WaitingDecoder(notes);
        next->onGui_ = [notes] { notes->add(QStringLiteral("next")); };
        next->setIsUsingForRead(true);
        ProtocolFrameExtraction::me->appendNewData(QByteArray::fromHex("d99d0304"));
        const QStringList afterwards = expected + QStringList{"next", "frame done"};
        QTRY_COMPARE_WITH_TIMEOUT(notes->all(), afterwards, 10000);
        delete next;
    }
};

ZTEST_MAIN(TestDecoderDeletion)
#include "tst_decoderdeletion.moc"
