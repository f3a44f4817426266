// The time limit of a wait for a device's reply is the device's time: a
// reply that reached the program within it counts, however late the
// program's own threads read or decode it; a reply that never comes still
// ends the wait as a time-out.
#include "seriallinkrig.h"
#include "testenvironment.h"
#include "testprotocol.h"
#include "virtualserialdevice.h"

#include "device_link/serial/zreplywindow.h"

#include <QSemaphore>
#include <QtTest>

#include <memory>

namespace {

// Holds the frame-processing thread in its first frame until released.
class BusyProtocol : public TestProtocol
{
public:
    BusyProtocol()
        : TestProtocol("Busy", TestProtocol::Fixed, hex("b66b"), 4)
    {
    }
    void handleData(const QByteArray& frame) override
    {
        TestProtocol::handleData(frame);
        release_.tryAcquire(1, 30000);
    }
    void release() { release_.release(); }

private:
    QSemaphore release_;
};

} // namespace

class TestReplyWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<SerialLinkRig> rig_;
    std::unique_ptr<VirtualSerialDevice> device_;

private slots:
    void init()
    {
        rig_ = std::make_unique<SerialLinkRig>();
        device_ = std::make_unique<VirtualSerialDevice>();
        QVERIFY(rig_->open(device_->portPath()));
    }

    void cleanup()
    {
        ZTimerManager::setOverdueHook(nullptr);
        device_.reset();
        rig_.reset();
    }

    // When the time runs out, the request is still held in the port (the
    // device has not taken it all), or the reply is held in the frame
    // processing behind a slow frame, or it is only now answered by a
    // device of the waiting thread, or it never comes.
    void replyInTimeCountsWhateverTheProgramsPace_data()
    {
        QTest::addColumn<QString>("late");
        QTest::newRow("request still to be sent") << "sent";
        QTest::newRow("reply still to be decoded") << "decoded";
        QTest::newRow("reply still to be read") << "read";
        QTest::newRow("no reply") << "none";
    }
    void replyInTimeCountsWhateverTheProgramsPace()
    {
        QFETCH(QString, late);
        TestProtocol reply("Reply", TestProtocol::Fixed, hex("a55a"), 4);
        reply.emitParseFinished_ = true;
        reply.setIsUsingForRead(true);
        BusyProtocol busy;
        busy.setIsUsingForRead(true);
        const QByteArray replyFrame = withSum(hex("a55a01"));

        ZSerialPort* port = rig_->port();
        // A request longer than the line holds, which the device answers
        // once it has taken all of it.
        const QByteArray request(256 * 1024, '\x11');
        if (late == "sent") {
            device_->setReading(false);
            connect(device_.get(), &VirtualSerialDevice::bytesReceived, this, [&] {
                if (device_->received().size() == request.size())
                    device_->write(replyFrame);
            });
            port->write(request);
            QVERIFY(port->bytesToWrite() > 0);
        }

        // The hook is called when the time has run out: only then does the
        // device read, the slow frame end, or the device answer.
        int overdue = 0;
        bool heldWhenOverdue = false;
        ZTimerManager::setOverdueHook([&](int ms, const ZTimerManager::SignalConnector& awaited) {
            // Later calls come from the catching up's own waits.
            if (overdue++ > 0)
                return ZReplyWindow::catchUp(port, ms, awaited);
            heldWhenOverdue = port->bytesToWrite() > 0;
            if (late == "sent")
                device_->setReading(true);
            else if (late == "decoded")
                busy.release();
            else if (late == "read")
                device_->write(replyFrame);
            return ZReplyWindow::catchUp(port, ms, awaited);
        });
        if (late == "decoded")
            QVERIFY(device_->write(withSum(hex("b66b01")) + replyFrame));

        const bool timedOut = ZTimerManager::waitForSignal(30, &reply, &ProtocolBase::dataParseFinished);

        QVERIFY(overdue > 0);
        QCOMPARE(heldWhenOverdue, late == "sent");
        QCOMPARE(timedOut, late == "none");
        QCOMPARE(reply.frames().size(), late == "none" ? 0 : 1);
        busy.release();
        busy.setIsUsingForRead(false);
        reply.setIsUsingForRead(false);
    }
};

ZTEST_MAIN(TestReplyWindow)
#include "tst_replywindow.moc"
