#include "testenvironment.h"
#include "testprotocol.h"
#include "virtualserialdevice.h"

#include "common/zthreadmanager.h"
#include "device_link/protocol/protocolframeextraction.h"
#include "device_link/serial/zserialport.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

// A fixed-length frame with a 2-byte header and the 8-bit sum; the payload
// never holds the header's first byte.
QByteArray frame(int number)
{
    QByteArray bytes = hex("aa55");
    for (int i = 0; i < 9; ++i)
        bytes.append(char((number * 9 + i) % 0xA0));
    return withSum(bytes);
}

} // namespace

// The frame pipeline on its worker threads, fed through the serial port by a
// device on a pseudo-terminal, as the main window connects them: however the
// bytes come (a lone piece after a quiet spell, pieces close together that
// the extraction gathers, a reply to each frame), every frame is decoded
// without more bytes having to follow it.
class TestFramePipeline : public QObject
{
    Q_OBJECT

public:
    enum Pace {
        kOnceRead,    // a piece as soon as the port has read the one before
        kAfterQuiet,  // a piece after a quiet spell
        kOnceDecoded, // a frame as soon as the one before was decoded
    };
    Q_ENUM(Pace)

signals:
    // A frame was decoded; told in this thread (a spy on the decoder's own
    // signal would record in the frame-processing thread).
    void frameDecoded();

private:
    std::unique_ptr<VirtualSerialDevice> device_;
    std::unique_ptr<ZSerialPort> port_;
    ZThreadManager* threads_ = nullptr;
    ProtocolFrameExtraction* extraction_ = nullptr;
    qint64 written_ = 0;
    qint64 read_ = 0;

    // Writes bytes and waits until the port has read them, serving events:
    // the next write follows at once.
    bool writeAndWaitRead(const QByteArray& bytes)
    {
        QSignalSpy arrived(port_.get(), &ZSerialPort::dataArrived);
        if (!device_->write(bytes))
            return false;
        written_ += bytes.size();
        while (read_ < written_) {
            if (!arrived.wait(5000))
                return false;
        }
        return true;
    }

    // Waits until the extraction has examined every byte handed to it.
    bool waitExamined()
    {
        return QTest::qWaitFor([this] { return extraction_->examinedBytes() >= extraction_->appendedBytes(); }, 5000);
    }

private slots:
    void init()
    {
        threads_ = ZThreadManager::createInstance();
        extraction_ = ProtocolFrameExtraction::createInstance(nullptr);
        ZThreadManager::moveObjectToThread(extraction_, ZThreadManager::kThreadFrameExtraction);
        threads_->startAll();
        extraction_->isEnabled_ = true;

        device_ = std::make_unique<VirtualSerialDevice>();
        port_ = std::make_unique<ZSerialPort>();
        port_->setPortName(device_->portPath());
        QVERIFY(port_->open(1));
        written_ = read_ = 0;
        connect(port_.get(), &ZSerialPort::dataArrived, this, [this](const QByteArray& bytes) { read_ += bytes.size(); });
        connect(port_.get(), &ZSerialPort::dataArrived, extraction_, &ProtocolFrameExtraction::appendNewData,
                Qt::DirectConnection);
    }

    void cleanup()
    {
        port_.reset();
        device_.reset();
        extraction_->isEnabled_ = false;
        delete threads_; // joins the workers, which delete the extraction and the processor
        QVERIFY(!ProtocolFrameExtraction::me);
    }

    void everyFrameIsDecodedWhateverTheCadence_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("pieceSize"); // of the stream; 0: each frame whole
        QTest::addColumn<Pace>("pace");
        QTest::newRow("a lone frame") << 1 << 0 << kOnceRead;
        QTest::newRow("a lone frame in pieces close together") << 1 << 2 << kOnceRead;
        QTest::newRow("a lone frame in pieces after quiet spells") << 1 << 5 << kAfterQuiet;
        QTest::newRow("a stream in pieces across the frames") << 40 << 5 << kOnceRead;
        QTest::newRow("frames whole, close together") << 20 << 0 << kOnceRead;
        QTest::newRow("a frame once the one before was decoded") << 12 << 0 << kOnceDecoded;
    }

    void everyFrameIsDecodedWhateverTheCadence()
    {
        QFETCH(int, frames);
        QFETCH(int, pieceSize);
        QFETCH(Pace, pace);
        TestProtocol protocol("A", TestProtocol::Fixed, hex("aa55"), 12);
        protocol.emitParseFinished_ = true;
        protocol.setIsUsingForRead(true);
        connect(&protocol, &ProtocolBase::dataParseFinished, this, &TestFramePipeline::frameDecoded,
                Qt::QueuedConnection);
        QSignalSpy decoded(this, &TestFramePipeline::frameDecoded);

        QList<QByteArray> expected;
        QByteArray stream;
        for (int i = 0; i < frames; ++i) {
            expected << frame(i);
            stream += expected.last();
        }
        QList<QByteArray> pieces;
        const int size = pieceSize > 0 ? pieceSize : expected.first().size();
        for (int at = 0; at < stream.size(); at += size)
            pieces << stream.mid(at, size);

        for (const QByteArray& piece : pieces) {
            if (pace == kAfterQuiet)
                QTest::qWait(3 * ProtocolFrameExtraction::kPassIntervalMs);
            const int before = decoded.count();
            QVERIFY(writeAndWaitRead(piece));
            while (pace == kOnceDecoded && decoded.count() == before)
                QVERIFY(decoded.wait(5000));
        }
        QTRY_COMPARE_WITH_TIMEOUT(protocol.frames(), expected, 5000);
        protocol.setIsUsingForRead(false);
    }

    // While no protocol reads, what arrives is not examined later, nor what
    // was kept from before; only its last byte may still begin a header.
    void whatComesWhileNoProtocolReadsIsLeftBehind()
    {
        TestProtocol protocol("A", TestProtocol::Fixed, hex("aa55"), 6);
        protocol.setIsUsingForRead(true);
        // aa is kept: it may begin a header.
        QVERIFY(writeAndWaitRead(hex("10aa")));
        QVERIFY(waitExamined());
        QCOMPARE(extraction_->leftover(), hex("aa"));
        protocol.setIsUsingForRead(false);
        QVERIFY(writeAndWaitRead(hex("203055")));
        protocol.setIsUsingForRead(true);
        // With the aa kept from before, the 55 after it and these bytes
        // would make a good frame (aa 55 aa 55 01 ff) that hides the real one.
        const QByteArray real = withSum(hex("aa5501ff10"));
        QVERIFY(writeAndWaitRead(real));
        QTRY_COMPARE_WITH_TIMEOUT(protocol.frames(), QList<QByteArray>{real}, 5000);
        protocol.setIsUsingForRead(false);
    }
};

ZTEST_GUILESS_MAIN(TestFramePipeline)
#include "tst_framepipeline.moc"
