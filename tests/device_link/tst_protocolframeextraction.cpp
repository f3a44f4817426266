#include "testenvironment.h"
#include "testprotocol.h"

#include "common/zthreadmanager.h"
#include "device_link/protocol/protocoldataprocessor.h"
#include "device_link/protocol/protocolframeextraction.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

QString out(const char* name, const QByteArray& frame)
{
    return QString::fromLatin1(name) + QLatin1Char(':') + QString::fromLatin1(frame.toHex());
}

// A self-described frame: header, 16-bit length, payload, sum.
QByteArray sFrame(const QByteArray& payload)
{
    QByteArray frame = hex("a55ac33c");
    const int length = frame.size() + 2 + payload.size() + 1;
    frame.append(char(length & 0xFF)).append(char(length >> 8)).append(payload);
    return withSum(frame);
}

using Protocols = std::vector<std::unique_ptr<TestProtocol>>;

// The rows of a stream of pieces (good frames and what lies between them) in
// one chunk, a piece a chunk and a byte a chunk, and, when cut is set, in two
// chunks cut after each byte: columns protocols, chunks and expected (the
// good frames, in order).
void addStreamRows(const char* name, const QStringList& protocols, const QList<QByteArray>& pieces,
                   const QStringList& expected, bool cut = false)
{
    QByteArray whole;
    for (const QByteArray& piece : pieces)
        whole += piece;
    QList<QByteArray> perByte;
    for (const char byte : whole)
        perByte << QByteArray(1, byte);
    QTest::addRow("%s, in one chunk", name) << protocols << QList<QByteArray>{whole} << expected;
    QTest::addRow("%s, a piece a chunk", name) << protocols << pieces << expected;
    QTest::addRow("%s, a byte a chunk", name) << protocols << perByte << expected;
    for (int at = 1; cut && at < whole.size(); ++at) {
        QTest::addRow("%s, cut after byte %d", name, at)
            << protocols << QList<QByteArray>{whole.left(at), whole.mid(at)} << expected;
    }
}

// A decoder that runs a function while it handles a frame (where a reply's
// protocol switch would wait in a local event loop).
class ReentrantProtocol : public ProtocolBase
{
public:
    explicit ReentrantProtocol(QStringList* log)
        : ProtocolBase(QStringLiteral("Waiting"))
        , log_(log)
    {
        header_ = hex("cc66");
        length_ = 6;
    }
    ~ReentrantProtocol() override { withdrawFromReading(); }
    void handleData(const QByteArray& frame) override
    {
        *log_ << name_ + QLatin1Char(':') + QString::fromLatin1(frame.toHex());
        if (during)
            during();
    }
    std::function<void()> during;

private:
    QStringList* log_;
};

} // namespace

class TestProtocolFrameExtraction : public QObject
{
    Q_OBJECT

private:
    // Feeds every chunk to its own pass and delivers the queued frames after
    // each pass; one entry per pass: the frames delivered, space separated.
    QStringList run(const QList<QByteArray>& chunks)
    {
        QStringList passes;
        for (const QByteArray& chunk : chunks) {
            extraction_->appendNewData(chunk);
            extraction_->handleData();
            ProtocolDataProcessor::me->handleData();
            passes << log_.join(QLatin1Char(' '));
            log_.clear();
        }
        return passes;
    }

    Protocols registerProtocols(const QStringList& texts)
    {
        Protocols protocols;
        for (const QString& text : texts) {
            protocols.emplace_back(TestProtocol::fromText(text));
            protocols.back()->setLog(&log_);
            protocols.back()->setIsUsingForRead(true);
        }
        return protocols;
    }

    // The body of the tests over addStreamRows: every good frame comes once,
    // in order, and nothing else.
    void deliversTheGoodFrames()
    {
        QFETCH(QStringList, protocols);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, expected);

        const Protocols registered = registerProtocols(protocols);
        const QString delivered = run(chunks).join(QLatin1Char(' ')).simplified();
        QCOMPARE(delivered.split(QLatin1Char(' ')), expected);
    }

    ProtocolFrameExtraction* extraction_ = nullptr;
    QStringList log_;

private slots:
    void initTestCase()
    {
        // Threads are made but not started: the processor waits in the
        // processing thread's queue, and the test runs every pass itself.
        ZThreadManager::createInstance();
    }

    void init()
    {
        extraction_ = ProtocolFrameExtraction::createInstance(nullptr);
        QVERIFY(ProtocolDataProcessor::me);
        QVERIFY(!extraction_->isEnabled_);
    }

    void cleanup()
    {
        delete extraction_;
        QVERIFY(!ProtocolFrameExtraction::me);
        log_.clear();
    }

    void cleanupTestCase() { delete ZThreadManager::me; }

    void extractsFrames_data()
    {
        QTest::addColumn<QStringList>("protocols");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("expected"); // per pass
        QTest::addColumn<QByteArray>("leftover");  // after the last pass

        const QString a = QStringLiteral("A fixed aa55 6");
        const QString b = QStringLiteral("B fixed aa55 8");
        const QString h = QStringLiteral("H fixed d1d2d3 6");
        const QString s = QStringLiteral("S self a55ac33c 0 8");
        const QString t = QStringLiteral("T tail 24 0 6 0d0a");

        const QByteArray a1 = withSum(hex("aa55010203"));
        const QByteArray a2 = withSum(hex("aa55112233"));
        const QByteArray badA = hex("aa5501020300");
        const QByteArray h1 = withSum(hex("d1d2d30102"));
        const QByteArray h2 = withSum(hex("d1d2d30304"));
        const QByteArray s1 = sFrame(hex("0102030405"));
        const QByteArray sLong = hex("a55ac33c280001"); // claims 40 bytes
        const QByteArray garbage = hex("00115566");

        QTest::newRow("two frames in one chunk, in order")
            << QStringList{a} << QList<QByteArray>{a1 + a2} << QStringList{out("A", a1) + ' ' + out("A", a2)}
            << a2.right(1);
        QTest::newRow("frame split over two chunks waits for its last byte")
            << QStringList{a} << QList<QByteArray>{a1.left(4), a1.mid(4)} << QStringList{"", out("A", a1)}
            << a1.right(1);
        QTest::newRow("chunk ending after a frame keeps its last byte")
            << QStringList{a} << QList<QByteArray>{a1, a2} << QStringList{out("A", a1), out("A", a2)} << a2.right(1);
        QTest::newRow("2-byte header split 1 + 1")
            << QStringList{a} << QList<QByteArray>{garbage + a1.left(1), a1.mid(1)} << QStringList{"", out("A", a1)}
            << a1.right(1);
        QTest::newRow("3-byte header split 1 + 2")
            << QStringList{h} << QList<QByteArray>{garbage + h1.left(1), h1.mid(1)} << QStringList{"", out("H", h1)}
            << h1.right(1);
        QTest::newRow("3-byte header split 2 + 1")
            << QStringList{h} << QList<QByteArray>{garbage + h1.left(2), h1.mid(2)} << QStringList{"", out("H", h1)}
            << h1.right(1);
        QTest::newRow("3-byte header split 2 + 1 right after a frame")
            << QStringList{h} << QList<QByteArray>{h1 + h2.left(2), h2.mid(2)}
            << QStringList{out("H", h1), out("H", h2)} << h2.right(1);
        QTest::newRow("4-byte header split 3 + 1 beside a shorter header")
            << QStringList{a, s} << QList<QByteArray>{garbage + s1.left(3), s1.mid(3)}
            << QStringList{"", out("S", s1)} << s1.right(1);
        QTest::newRow("4-byte header split 2 + 2")
            << QStringList{s} << QList<QByteArray>{a1 + s1.left(2), s1.mid(2)} << QStringList{"", out("S", s1)}
            << s1.right(1);
        QTest::newRow("failed checksum does not shadow a frame inside it")
            << QStringList{a} << QList<QByteArray>{hex("aa55") + a1} << QStringList{out("A", a1)} << a1.right(1);
        QTest::newRow("incomplete candidate before an accepted frame is dropped")
            << QStringList{a, s} << QList<QByteArray>{sLong + a1} << QStringList{out("A", a1)} << a1.right(1);
        QTest::newRow("incomplete candidate at the end is kept from its header on")
            << QStringList{a, s} << QList<QByteArray>{a1 + garbage + sLong} << QStringList{out("A", a1)} << sLong;
        QTest::newRow("empty pass leaves the leftover untouched")
            << QStringList{a, s} << QList<QByteArray>{a1 + sLong, QByteArray()} << QStringList{out("A", a1), ""}
            << sLong;

        // Two protocols with one header at one offset: the smaller stored
        // length is tried first, whatever the order of registration.
        QByteArray both = a1 + hex("10");
        both = withSum(both); // also a good 8-byte frame
        QTest::newRow("same offset: shorter accepted, longer removed")
            << QStringList{b, a} << QList<QByteArray>{both} << QStringList{out("A", a1)} << both.right(1);
        const QByteArray onlyLong = withSum(badA + hex("10"));
        QTest::newRow("same offset: longer accepted when the shorter fails")
            << QStringList{b, a} << QList<QByteArray>{onlyLong} << QStringList{out("B", onlyLong)}
            << onlyLong.right(1);

        QTest::newRow("tail frame below the minimum is checked with the previous length")
            << QStringList{t} << QList<QByteArray>{"$ABCD\r\n", "$A\r\nxyz"}
            << QStringList{out("T", "$ABCD\r\n"), out("T", "$A\r\nxyz")} << QByteArray("z");
        QTest::newRow("tail frame below the minimum waits while the previous length does not fit")
            << QStringList{t} << QList<QByteArray>{"$ABCD\r\n", "$A\r\nx"} << QStringList{out("T", "$ABCD\r\n"), ""}
            << QByteArray("$A\r\nx");
        QTest::newRow("tail frame without its tail waits")
            << QStringList{t} << QList<QByteArray>{"$ABCDE", "F\r\n"} << QStringList{"", out("T", "$ABCDEF\r\n")}
            << QByteArray("\n");
        // A header whose tail never comes is dropped once the kept bytes
        // pass their bound, instead of growing (and being searched) forever.
        const QByteArray endless = QByteArray("$") + QByteArray(ProtocolFrameExtraction::kMaxLeftover, 'x');
        QTest::newRow("header without a tail is dropped at the bound of the kept bytes")
            << QStringList{t} << QList<QByteArray>{endless, "$ABCD\r\n"} << QStringList{"", out("T", "$ABCD\r\n")}
            << QByteArray("\n");

        QTest::newRow("no protocol registered: one byte kept, nothing queued")
            << QStringList{} << QList<QByteArray>{a1 + a2} << QStringList{""} << a2.right(1);
        QTest::newRow("garbage, bad sums and three kinds mixed")
            << QStringList{a, s, t} << QList<QByteArray>{garbage + a1 + badA + "$GPX\r\n" + s1 + hex("0102")}
            << QStringList{out("A", a1) + ' ' + out("T", "$GPX\r\n") + ' ' + out("S", s1)} << hex("0102");
    }

    void extractsFrames()
    {
        QFETCH(QStringList, protocols);
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, expected);
        QFETCH(QByteArray, leftover);

        const Protocols registered = registerProtocols(protocols);
        QCOMPARE(run(chunks), expected);
        QCOMPARE(extraction_->leftover().toHex(), leftover.toHex());
    }

    // A header that overlaps itself (5C 5C, AA BA AA) starts again inside a
    // run of its bytes and inside the end of the frame before: frames that
    // end in its bytes, runs of them as garbage, bad sums, given in one
    // chunk, a piece a chunk and a byte a chunk. Every good frame comes once,
    // in order, and nothing else.
    void findsEveryFrameOfAHeaderThatOverlapsItself_data()
    {
        QTest::addColumn<QStringList>("protocols");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("expected");

        // pieces: hex texts, a good frame marked with a leading '+'.
        const auto add = [](const char* name, const QString& protocol, const QStringList& pieces) {
            QList<QByteArray> perPiece;
            QStringList expected;
            for (const QString& piece : pieces) {
                perPiece << hex(piece.mid(piece.startsWith('+') ? 1 : 0).toLatin1());
                if (piece.startsWith('+'))
                    expected << out(protocol.left(1).toLatin1(), perPiece.last());
            }
            addStreamRows(name, {protocol}, perPiece, expected);
        };

        // 5c5c102044 2c also sums shifted by a byte (5c 5c5c102044): after
        // a frame ending in 5c, that shift begins inside the frame before.
        add("5C 5C, fixed length", "R fixed 5c5c 6",
            {"+5c5c0102a15c", "+5c5c1020442c", "+5c5c03049d5c", "+5c5c050607ca", "5c5c0102035c", "+5c5c111213ee",
             "5c5c5c5c", "+5c5c0a0b0cd9"});
        // The hit that starts at a frame's last byte reads a length of
        // thousands and waits for it.
        add("5C 5C, length in the frame", "S self 5c5c 0 8",
            {"+5c5c08000102995c", "+5c5c0800030405cc", "+5c5c08000a0b875c", "5c5c5c", "+5c5c0800101112f3"});
        add("AA BA AA, fixed length", "H fixed aabaaa 7",
            {"+aabaaa0101aaba", "+aabaaa0101aaba", "+aabaaa02030417", "aaba", "+aabaaa05060720"});
    }

    void findsEveryFrameOfAHeaderThatOverlapsItself() { deliversTheGoodFrames(); }

    // A header hit inside a frame whose length field reads less than the
    // protocol's items take is no frame, though its few bytes may pass their
    // check (5C 5C 02: the frame 5C 5C, whose sum and XOR are 5C; 7E 01: the
    // frame 7E, which ends in its end byte; a garbage byte 01 before the
    // frame 02 03 of another protocol: 01 02 03, whose XOR is right); so is
    // one whose tail comes too soon. It never costs the frame around it or
    // after it, whichever byte a chunk ends after.
    void aHitShorterThanItsItemsIsNoFrame_data()
    {
        QTest::addColumn<QStringList>("protocols");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("expected");

        // Header, an 8-bit length, x and y of 16 bits, a check: 8 bytes.
        for (const char* header : {"5c5c", "ffff", "aaaa"}) {
            for (const bool bcc : {false, true}) {
                const QString protocol =
                    QStringLiteral("P self %1 8 0 field=1 shortest=8 check=%2").arg(header, bcc ? "bcc" : "sum");
                const QByteArray h = hex(header);
                const auto frame = [&](const QByteArray& body) {
                    const QByteArray bytes = h + body;
                    return bcc ? withBcc(bytes) : withSum(bytes);
                };
                const QByteArray plain = frame(hex("0801000200"));
                // The header and 02 inside: x = n + 256 h0 and y = h1 + 2 * 256;
                // x = h0 + 256 h1 and y = 2.
                const QByteArray inY = frame(hex("0801") + h + hex("02"));
                const QByteArray inX = frame(hex("08") + h + hex("0200"));
                const QList<QByteArray> pieces{plain, inY, inX, plain};
                QStringList expected;
                for (const QByteArray& piece : pieces)
                    expected << out("P", piece);
                const QByteArray name = QByteArray(header) + (bcc ? " with bcc" : " with sum");
                addStreamRows(name.constData(), {protocol}, pieces, expected, true);
            }
        }

        // End bytes that repeat the header's: 5C 5C 5C, an 8-bit length, x
        // and y, 5C 5C (10 bytes); 7E, an 8-bit length, x, 7E (5 bytes).
        const QList<QByteArray> ends{hex("5c5c5c0a010002005c5c"), hex("5c5c5c0a5c5c5c035c5c"),
                                     hex("5c5c5c0a030004005c5c")};
        addStreamRows("5c5c5c ending in 5c5c", {QStringLiteral("E self 5c5c5c 10 0 field=1 shortest=10 check=5c5c")},
                      ends, {out("E", ends[0]), out("E", ends[1]), out("E", ends[2])}, true);
        const QList<QByteArray> sevens{hex("7e0501007e"), hex("7e057e017e"), hex("7e0502007e")};
        addStreamRows("7e ending in 7e", {QStringLiteral("E self 7e 5 0 field=1 shortest=5 check=7e")}, sevens,
                      {out("E", sevens[0]), out("E", sevens[1]), out("E", sevens[2])}, true);

        // Measured up to the tail: $, at least 3 letters, CR LF.
        addStreamRows("a tail too soon after the header", {QStringLiteral("T tail 24 0 0 0d0a shortest=6")},
                      {"$A\r\n", "$ABC\r\n", "$\r\n", "$ABCD\r\n"},
                      {out("T", "$ABC\r\n"), out("T", "$ABCD\r\n")}, true);

        // Two protocols of one file: Q (01 02, XOR) and P (02 03, sum), 6
        // bytes each; a garbage byte 01 before a frame of P.
        const QByteArray p1 = withSum(hex("0203061020"));
        const QByteArray p2 = withSum(hex("0203063040"));
        const QByteArray q1 = withBcc(hex("0102060506"));
        addStreamRows("two protocols, garbage 01 before 02 03",
                      {QStringLiteral("Q self 0102 6 0 field=1 shortest=6 check=bcc"),
                       QStringLiteral("P self 0203 6 0 field=1 shortest=6 check=sum")},
                      {p1, hex("01"), p2, q1, hex("01"), p1},
                      {out("P", p1), out("P", p2), out("Q", q1), out("P", p1)}, true);
    }

    void aHitShorterThanItsItemsIsNoFrame() { deliversTheGoodFrames(); }

    // A stream of every kind of frame with garbage and bad sums between them
    // gives the same frames, in order, whatever the chunks it arrives in.
    void keepsEveryFrameWhateverTheSplit_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed = 1; seed <= 8; ++seed)
            QTest::addRow("seed %u", seed) << seed;
    }

    void keepsEveryFrameWhateverTheSplit()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        // Bytes that could start a header or end a tail appear only where
        // they belong, so that every candidate is a real frame or a bad sum.
        const QByteArray special = hex("aaa5d1240d0a");
        auto plainByte = [&] {
            char c;
            do
                c = char(random.bounded(256));
            while (special.contains(c));
            return c;
        };
        auto plainBytes = [&](int count) {
            QByteArray bytes;
            while (bytes.size() < count)
                bytes.append(plainByte());
            return bytes;
        };
        auto summed = [&](QByteArray head, int payload) {
            QByteArray frame;
            do
                frame = withSum(head + plainBytes(payload));
            while (special.contains(frame.back()));
            return frame;
        };

        QByteArray stream;
        QStringList expected;
        for (int item = 0; item < 400; ++item) {
            switch (random.bounded(6)) {
            case 0: {
                const QByteArray f = summed(hex("aa55"), 3);
                stream += f;
                expected << out("A", f);
                break;
            }
            case 1: {
                int payload;
                do
                    payload = int(random.bounded(1, 25));
                while (special.contains(char(payload + 7)));
                QByteArray head = hex("a55ac33c");
                head.append(char(payload + 7)).append(char(0));
                const QByteArray f = summed(head, payload);
                stream += f;
                expected << out("S", f);
                break;
            }
            case 2: {
                const QByteArray f = summed(hex("d1d2d3"), 2);
                stream += f;
                expected << out("H", f);
                break;
            }
            case 3: {
                QByteArray f = "$";
                const int letters = int(random.bounded(3, 20));
                for (int i = 0; i < letters; ++i)
                    f.append(char('A' + random.bounded(26)));
                f.append("\r\n");
                stream += f;
                expected << out("T", f);
                break;
            }
            case 4: {
                QByteArray bad;
                do {
                    bad = summed(hex("aa55"), 3);
                    bad.back() = char(bad.back() ^ 0x40); // a wrong sum
                } while (special.contains(bad.back()));
                stream += bad;
                break;
            }
            default:
                stream += plainBytes(int(random.bounded(1, 20)));
            }
        }

        const QStringList protocols{"A fixed aa55 6", "S self a55ac33c 0 8", "H fixed d1d2d3 6", "T tail 24 0 6 0d0a"};
        const Protocols registered = registerProtocols(protocols);

        QList<QByteArray> chunks;
        for (int at = 0; at < stream.size();) {
            const int size = int(random.bounded(1, 50));
            chunks << stream.mid(at, size);
            at += size;
        }
        const QString delivered = run(chunks).join(QLatin1Char(' ')).simplified();
        QCOMPARE(delivered.split(QLatin1Char(' ')), expected);
    }

    // The processor hands frames over in stream order and only once.
    void processorDeliversInQueueOrderOnce()
    {
        TestProtocol first("First", TestProtocol::Fixed, hex("aa55"), 6);
        TestProtocol second("Second", TestProtocol::Fixed, hex("bb66"), 6);
        first.setLog(&log_);
        second.setLog(&log_);
        ProtocolDataProcessor::me->appendFrame(&first, "1");
        std::vector<ProtocolDataProcessor::QueuedFrame> batch{{&second, "2"}, {&first, "3"}};
        ProtocolDataProcessor::me->appendFrames(batch);
        QVERIFY(batch.empty());
        ProtocolDataProcessor::me->handleData();
        ProtocolDataProcessor::me->handleData();
        QCOMPARE(log_, (QStringList{"First:31", "Second:32", "First:33"}));
    }

    // A decoder that waits in a local event loop of the processing thread
    // (as a reply's protocol switch does), where the tick fires again: the
    // frames queued meanwhile wait for the next pass, the running pass goes
    // on with its own, in order, and no decoder is entered again.
    void aPassIsNeverEnteredAgain()
    {
        TestProtocol plain("Plain", TestProtocol::Fixed, hex("aa55"), 6);
        ReentrantProtocol waiting(&log_);
        plain.setLog(&log_);
        ProtocolDataProcessor* processor = ProtocolDataProcessor::me;
        waiting.during = [&] {
            processor->appendFrame(&plain, "4");
            QVERIFY(!processor->handleData());
        };
        std::vector<ProtocolDataProcessor::QueuedFrame> batch{{&plain, "1"}, {&waiting, "2"}, {&plain, "3"}};
        processor->appendFrames(batch);
        QVERIFY(processor->handleData());
        QCOMPARE(log_, (QStringList{"Plain:31", "Waiting:32", "Plain:33"}));
        QVERIFY(processor->handleData());
        QCOMPARE(log_, (QStringList{"Plain:31", "Waiting:32", "Plain:33", "Plain:34"}));
        QVERIFY(!processor->handleData());
    }

    // Last, as it runs the threads: both 1 ms ticks sleep while nothing
    // waits, bytes wake the extraction and its frames wake the processor,
    // and bytes that came while passes were off are handled once they are
    // switched on.
    void ticksRunOnlyWhileBytesOrFramesWait()
    {
        TestProtocol protocol("A", TestProtocol::Fixed, hex("aa55"), 6);
        protocol.setIsUsingForRead(true);
        ProtocolDataProcessor* processor = ProtocolDataProcessor::me;
        ZThreadManager::moveObjectToThread(extraction_, ZThreadManager::kThreadFrameExtraction);
        ZThreadManager::me->startThread(ZThreadManager::kThreadFrameExtraction);
        ZThreadManager::me->startThread(ZThreadManager::kThreadDataProcessing);

        const QByteArray first = withSum(hex("aa55010203"));
        extraction_->appendNewData(first);
        QTest::qWait(50);
        QVERIFY(protocol.frames().isEmpty()); // passes are off
        extraction_->isEnabled_ = true;
        QTRY_COMPARE_WITH_TIMEOUT(protocol.frames(), QList<QByteArray>{first}, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!extraction_->isTicking() && !processor->isTicking(), 5000);

        for (int round = 0; round < 3; ++round) {
            QTest::qWait(20);
            QVERIFY(!extraction_->isTicking() && !processor->isTicking());
            const QByteArray frame = withSum(hex("aa5511").append(char(round)).append(char(0x33)));
            // Split, so that the first pass keeps an incomplete frame.
            extraction_->appendNewData(frame.left(3));
            extraction_->appendNewData(frame.mid(3));
            QTRY_COMPARE_WITH_TIMEOUT(protocol.frames().size(), round + 2, 5000);
            QCOMPARE(protocol.frames().last(), frame);
            QTRY_VERIFY_WITH_TIMEOUT(!extraction_->isTicking() && !processor->isTicking(), 5000);
        }

        extraction_->isEnabled_ = false;
        protocol.setIsUsingForRead(false);
        ZThreadManager::me->quitAll();
        // Both went with their threads.
        QVERIFY(!ProtocolFrameExtraction::me);
        QVERIFY(!ProtocolDataProcessor::me);
        extraction_ = nullptr;
    }
};

ZTEST_GUILESS_MAIN(TestProtocolFrameExtraction)
#include "tst_protocolframeextraction.moc"
