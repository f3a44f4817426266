#include "uwbtestsupport.h"

#include "device_link/system/pellaronrole.h"
#include "products/pellaron/protocols/protocolanchorframe0.h"
#include "products/pellaron/protocols/protocolerrorframe0.h"
#include "products/pellaron/protocols/protocolnodeframe0.h"
#include "products/pellaron/protocols/protocolnodeframe1.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"
#include "products/pellaron/protocols/protocolnodeframe3.h"
#include "products/pellaron/protocols/protocoltagframe0.h"

#include <QRandomGenerator>

#include <sys/mman.h>
#include <unistd.h>

#include <functional>

using namespace Pellaron;

namespace {

// Frame bytes placed so that they end right at an inaccessible page: a
// decoder that reads one byte past a frame's end crashes the test.
class GuardedBuffer
{
public:
    GuardedBuffer()
    {
        page_ = int(sysconf(_SC_PAGESIZE));
        size_ = 4 * page_;
        void* memory = mmap(nullptr, size_t(size_ + page_), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = memory == MAP_FAILED ? nullptr : static_cast<char*>(memory);
        if (base_)
            mprotect(base_ + size_, size_t(page_), PROT_NONE);
    }
    ~GuardedBuffer()
    {
        if (base_)
            munmap(base_, size_t(size_ + page_));
    }
    bool isValid() const { return base_; }
    int capacity() const { return size_; }

    // The bytes, ending at the guard page; valid until the next place.
    QByteArray place(const QByteArray& bytes)
    {
        char* at = base_ + size_ - bytes.size();
        memcpy(at, bytes.constData(), size_t(bytes.size()));
        return QByteArray::fromRawData(at, bytes.size());
    }

private:
    char* base_ = nullptr;
    int page_ = 0;
    int size_ = 0;
};

// The decoders of one process: each with a maker of well-formed frames and
// the way its frames are closed (8-bit sum or the anchor frame's end mark).
struct Subject
{
    QString name;
    std::function<ProtocolBase*()> create;
    std::function<void()> destroy;
    std::function<void()> drain;
    std::function<QByteArray(QRandomGenerator&)> wellFormed;
    bool variable = false;
    bool endMark = false;
};

template <typename Decoder>
Subject subject(const QString& name, std::function<QByteArray(QRandomGenerator&)> wellFormed, bool variable,
                bool endMark = false)
{
    return Subject{name,
                   [] { return static_cast<ProtocolBase*>(Decoder::createInstance(nullptr)); },
                   [] { delete Decoder::me; },
                   [] {
                       if (Decoder::me)
                           Decoder::me->takeAllDatas();
                   },
                   wellFormed,
                   variable,
                   endMark};
}

int small(QRandomGenerator& r, int bound)
{
    return int(r.bounded(bound));
}

QList<Subject> subjects()
{
    QList<Subject> all;
    all << subject<ProtocolNodeFrame1>("node frame 1", [](QRandomGenerator& r) {
        QList<PositionNode> nodes;
        for (int i = small(r, 4); i > 0; --i)
            nodes << PositionNode{small(r, 3), small(r, 4), small(r, 0x1000000), small(r, 0x1000000), -small(r, 9999)};
        return nodeFrame1(small(r, 3), small(r, 9), r.generate(), r.generate(), small(r, 65536), nodes);
    }, true);
    all << subject<ProtocolNodeFrame2>("node frame 2", [](QRandomGenerator& r) {
        NodeFrame2Head h;
        h.pos[0] = small(r, 0x1000000), h.angle[2] = small(r, 65536), h.q[1] = float(r.generateDouble());
        h.millivolts = small(r, 65536);
        QList<RangeNode> nodes;
        for (int i = small(r, 4); i > 0; --i)
            nodes << RangeNode{small(r, 2), small(r, 4), small(r, 0x1000000), small(r, 256), small(r, 256)};
        return nodeFrame2(h, nodes);
    }, true);
    all << subject<ProtocolNodeFrame3>("node frame 3", [](QRandomGenerator& r) {
        QList<RangeNode> nodes;
        for (int i = small(r, 4); i > 0; --i)
            nodes << RangeNode{small(r, 2), small(r, 4), small(r, 0x1000000), small(r, 256), small(r, 256)};
        return nodeFrame3(r.generate(), r.generate(), small(r, 65536), nodes);
    }, true);
    all << subject<ProtocolNodeFrame0>("node frame 0", [](QRandomGenerator& r) {
        QList<DataBlock> blocks;
        for (int i = small(r, 4); i > 0; --i)
            blocks << DataBlock{small(r, 7), small(r, 256), QByteArray(small(r, 40), char(small(r, 256)))};
        return nodeFrame0(blocks);
    }, true);
    all << subject<ProtocolAnchorFrame0>("anchor frame 0", [](QRandomGenerator& r) {
        QList<AnchorSlot> anchors;
        for (int i = small(r, 5); i > 0; --i)
            anchors << AnchorSlot{small(r, 6), small(r, 99999), -small(r, 99999), small(r, 0x1000000),
                                  {small(r, 65536), 1, 2, 3, 4, 5, 6, small(r, 65536)}};
        return anchorFrame0(anchors, r.generate(), small(r, 65536), small(r, 65536), r.generate(), small(r, 256),
                            small(r, 8));
    }, false, true);
    all << subject<ProtocolTagFrame0>("tag frame 0", [](QRandomGenerator& r) {
        TagFrame t;
        t.pos[0] = small(r, 0x1000000), t.angle[1] = small(r, 65536), t.q[3] = float(r.generateDouble());
        t.eop[0] = small(r, 256), t.millivolts = small(r, 65536);
        return tagFrame0(t);
    }, false);
    all << subject<ProtocolErrorFrame0>("error frame 0", [](QRandomGenerator& r) {
        return errorFrame0(small(r, 256), small(r, 256), r.generate(), small(r, 256), small(r, 256), 0, small(r, 256));
    }, false);
    return all;
}

// Closes a frame as its protocol's verification wants it.
QByteArray closed(QByteArray frame, bool endMark)
{
    if (frame.isEmpty())
        return frame;
    if (endMark) {
        frame[frame.size() - 1] = char(0xEE);
        return frame;
    }
    quint32 sum = 0;
    for (int i = 0; i < frame.size() - 1; ++i)
        sum += quint8(frame.at(i));
    frame[frame.size() - 1] = char(sum & 0xFF);
    return frame;
}

// A well-formed frame mutated: bytes changed (counts and lengths among them),
// cut short or lengthened, its length field left or set to the new size,
// then closed again. Or plain random bytes behind the header.
QByteArray mutated(const Subject& s, QRandomGenerator& r, int maxSize)
{
    QByteArray frame = s.wellFormed(r);
    const QByteArray header = frame.left(2);
    switch (small(r, 6)) {
    case 0: // random bytes of a random size
        frame = header + QByteArray(small(r, qMin(maxSize, 1200)), '\0');
        for (int i = 2; i < frame.size(); ++i)
            frame[i] = char(small(r, 256));
        break;
    case 1: // cut short
        frame.truncate(small(r, frame.size() + 1));
        break;
    case 2: // lengthened
        frame += QByteArray(small(r, 64), char(small(r, 256)));
        break;
    default: // bytes changed, the count byte and the length field most often
        for (int n = 1 + small(r, 4); n > 0 && !frame.isEmpty(); --n) {
            const int at = small(r, 3) == 0 ? small(r, frame.size()) : qMin(frame.size() - 1, 2 + small(r, 120));
            frame[at] = char(small(r, 256));
        }
        break;
    }
    if (s.variable && frame.size() >= 4 && small(r, 2) == 0) {
        frame[2] = char(frame.size() & 0xFF);
        frame[3] = char((frame.size() >> 8) & 0xFF);
    }
    return closed(frame.left(maxSize), s.endMark);
}

} // namespace

class TestUwbFuzz : public QObject
{
    Q_OBJECT

private:
    QList<Subject> subjects_ = subjects();

    // Random and mutated frames handed to every decoder directly, each frame
    // ending at a guard page; the length rule and the verification see the
    // same bytes.
    void feedDirectly(int perDecoder, quint32 seed)
    {
        GuardedBuffer buffer;
        QVERIFY(buffer.isValid());
        QRandomGenerator random(seed);
        for (const Subject& s : qAsConst(subjects_)) {
            ProtocolBase* decoder = s.create();
            for (int i = 0; i < perDecoder; ++i) {
                const QByteArray frame = buffer.place(mutated(s, random, buffer.capacity()));
                if (decoder->updateLength(frame.constData(), ulong(frame.size())) && decoder->length_ <= frame.size()
                    && decoder->length_ >= 3)
                    decoder->verify(frame.constData());
                decoder->updateData(frame);
                if (i % 100 == 0)
                    s.drain();
            }
            s.drain();
        }
    }

private slots:
    void initTestCase()
    {
        // Nothing is logged per frame that matters here; keep the output short.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    }

    // Without a model (no protocol current yet) the decoders publish nothing
    // and survive anything.
    void randomFramesWithoutAModel() { feedDirectly(4000, 1); }

    // With a model every decoder makes its static and node resources from
    // whatever the frames name.
    void randomFramesIntoAModel()
    {
        for (const Subject& s : qAsConst(subjects_))
            s.destroy();
        ModelManager model(TestEnvironment::instance()->tempDir() + "/fuzz.ini",
                           {ResourceType::Data, ResourceType::Line, ResourceType::Scatter, ResourceType::Attitude,
                            ResourceType::Scatter3D});
        model.load();
        UwbPipeline::setModel(&model);
        feedDirectly(1500, 2);
        QVERIFY(findResource(&model, ResourceType::Line, "Zolta_Pellaron_Node_Frame2", "pos_x(m)"));
        for (const Subject& s : qAsConst(subjects_))
            s.destroy();
        setCurrentModelManagerProvider(nullptr);
    }

    // A stream of mutated frames with good checksums and garbage through the
    // running pipeline; a good frame of every decoder at the end still
    // arrives.
    void mutatedStreamThroughThePipeline()
    {
        UwbPipeline pipeline;
        QVERIFY(pipeline.isOpen());
        for (const Subject& s : qAsConst(subjects_))
            s.create()->setIsUsingForRead(true);
        QRandomGenerator random(3);
        QByteArray stream;
        for (int i = 0; i < 3000; ++i) {
            const Subject& s = subjects_.at(small(random, subjects_.size()));
            stream += mutated(s, random, 2048);
            if (small(random, 10) == 0)
                stream += QByteArray(small(random, 30), char(small(random, 256)));
        }
        for (int at = 0; at < stream.size(); at += 4096) {
            QVERIFY(pipeline.send(stream.mid(at, 4096)));
            QTest::qWait(1);
            for (const Subject& s : qAsConst(subjects_))
                s.drain();
        }
        // Enough bytes to complete any frame still waiting for its length,
        // then one good frame of each decoder.
        QVERIFY(pipeline.send(QByteArray(70000, '\0')));
        QTest::qWait(200);
        for (const Subject& s : qAsConst(subjects_))
            s.drain();
        QVERIFY(pipeline.send(nodeFrame1(kRoleTag, 1, 0xC0FFEE, 0, 3300, {}) + nodeFrame2(NodeFrame2Head(), {})
                              + nodeFrame3(0, 0xC0FFEE, 3300, {}) + nodeFrame0({{0, 1, "end"}})
                              + anchorFrame0({}, 0, 0, 0, 0xC0FFEE, 0, 0) + tagFrame0(TagFrame())
                              + errorFrame0(0, 0, 0xC0FFEE, 0, 0, 0, 0)));
        QVERIFY(!waitForRecords(ProtocolNodeFrame1::me, 1).isEmpty());
        QVERIFY(!waitForRecords(ProtocolNodeFrame2::me, 1).isEmpty());
        QVERIFY(!waitForRecords(ProtocolNodeFrame3::me, 1).isEmpty());
        QVERIFY(!waitForRecords(ProtocolNodeFrame0::me, 1).isEmpty());
        QVERIFY(!waitForRecords(ProtocolAnchorFrame0::me, 1).isEmpty());
        QVERIFY(!waitForRecords(ProtocolTagFrame0::me, 1).isEmpty());
        QVERIFY(!waitForRecords(ProtocolErrorFrame0::me, 1).isEmpty());
    }

    void cleanupTestCase()
    {
        for (const Subject& s : qAsConst(subjects_))
            s.destroy();
    }
};

ZTEST_MAIN(TestUwbFuzz)
#include "tst_uwbfuzz.moc"
