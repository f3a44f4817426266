#include "testenvironment.h"
#include "testprotocol.h"

#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/currentmodelmanager.h"
#include "common/hidedfeature.h"
#include "common/zhidedfeaturesmanager.h"
#include "device_link/protocol/insidereadwriteprotocol.h"

#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

class ReplyProtocol : public InsideReadWriteProtocol
{
public:
    ReplyProtocol()
        : InsideReadWriteProtocol(QStringLiteral("Reply"))
    {
        header_ = hex("5200");
        length_ = 32;
    }
    ~ReplyProtocol() override { withdrawFromReading(); }
    void handleData(const QByteArray& frame) override { stored = frame; }
    QByteArray stored;
};

// A reply protocol that notes each reply it stores, then runs what the test
// gives it (what a reply sets off, a protocol switch for one).
class NotingProtocol : public InsideReadWriteProtocol
{
public:
    NotingProtocol()
        : InsideReadWriteProtocol(QStringLiteral("Noting"))
    {
        header_ = hex("5400");
        length_ = 128;
    }
    ~NotingProtocol() override { withdrawFromReading(); }
    void handleData(const QByteArray&) override
    {
        noteReplyStored();
        if (afterStoring)
            afterStoring();
    }
    std::function<void()> afterStoring;
};

using ProtocolList = QList<ProtocolBase*>;

} // namespace

class TestProtocolBase : public QObject
{
    Q_OBJECT

private slots:
    void registersOnceInOrderAndLeavesOnDestruction()
    {
        TestProtocol p("P", TestProtocol::Fixed, hex("aa55"), 6);
        TestProtocol q("Q", TestProtocol::Fixed, hex("bb66"), 6);
        q.setIsUsingForRead(false); // not registered: nothing changes
        QVERIFY(ProtocolBase::allUsedProtocols().isEmpty());

        q.setIsUsingForRead(true);
        p.setIsUsingForRead(true);
        p.setIsUsingForRead(true);
        QCOMPARE(ProtocolBase::allUsedProtocols(), (ProtocolList{&q, &p}));
        QVERIFY(p.isUsingForRead());

        {
            TestProtocol passing("Passing", TestProtocol::Fixed, hex("cc"), 6);
            passing.setIsUsingForRead(true);
            QCOMPARE(ProtocolBase::allUsedProtocols().size(), 3);
        }
        QCOMPARE(ProtocolBase::allUsedProtocols(), (ProtocolList{&q, &p}));

        q.setIsUsingForRead(false);
        QCOMPARE(ProtocolBase::allUsedProtocols(), ProtocolList{&p});
        QVERIFY(!q.isUsingForRead());
    }

    // The extraction could never find a frame of a protocol without header
    // bytes, and its search would not advance: such a protocol is refused.
    void refusesEmptyHeader()
    {
        TestProtocol headless("Headless", TestProtocol::Fixed, QByteArray(), 6);
        headless.setIsUsingForRead(true);
        QVERIFY(!headless.isUsingForRead());
        QVERIFY(ProtocolBase::allUsedProtocols().isEmpty());
    }

    // Members of an exclusive reading group take each other out, also while
    // the keep feature keeps switched-off protocols listed; others stay.
    void exclusiveGroupHasOneReader()
    {
        TestProtocol a("A", TestProtocol::Fixed, hex("5400"), 128);
        TestProtocol b("B", TestProtocol::Fixed, hex("5400"), 128);
        TestProtocol other("Other", TestProtocol::Fixed, hex("5400"), 128);
        a.exclusiveReadingGroup_ = b.exclusiveReadingGroup_ = QStringLiteral("54 00");
        other.setIsUsingForRead(true);
        a.setIsUsingForRead(true);
        b.setIsUsingForRead(true);
        QCOMPARE(ProtocolBase::allUsedProtocols(), (ProtocolList{&other, &b}));
        QVERIFY(!a.isUsingForRead() && b.isUsingForRead());

        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(ProtocolBase::kKeepUsedProtocolsFeatureCode));
        b.setIsUsingForRead(false);
        a.setIsUsingForRead(true);
        QCOMPARE(ProtocolBase::allUsedProtocols(), (ProtocolList{&other, &a}));
        ZHidedFeaturesManager::instance()->feature(ProtocolBase::kKeepUsedProtocolsFeatureCode)
            ->handleFeatureEnabled(false);
        a.setIsUsingForRead(false);
        other.setIsUsingForRead(false);
        QVERIFY(ProtocolBase::allUsedProtocols().isEmpty());
    }

    // A protocol kept for reading (an answer may still come that no request
    // waits for) stays listed while requests switch it on and off; the end
    // of the keep takes it out unless a request has it on. Another member
    // of its exclusive group takes it out, keep and all.
    void keptProtocolStaysListed()
    {
        TestProtocol p("P", TestProtocol::Fixed, hex("5400"), 128);
        TestProtocol q("Q", TestProtocol::Fixed, hex("5400"), 128);
        p.exclusiveReadingGroup_ = q.exclusiveReadingGroup_ = QStringLiteral("54 00");
        p.setKeptForReading(true);
        QCOMPARE(ProtocolBase::allUsedProtocols(), ProtocolList{&p});
        p.setIsUsingForRead(true);
        p.setIsUsingForRead(false);
        QCOMPARE(ProtocolBase::allUsedProtocols(), ProtocolList{&p});
        QVERIFY(!p.isUsingForRead() && p.isKeptForReading());
        p.setIsUsingForRead(true);
        p.setKeptForReading(false);
        QCOMPARE(ProtocolBase::allUsedProtocols(), ProtocolList{&p});
        p.setIsUsingForRead(false);
        QVERIFY(ProtocolBase::allUsedProtocols().isEmpty());

        p.setKeptForReading(true);
        q.setIsUsingForRead(true);
        QCOMPARE(ProtocolBase::allUsedProtocols(), ProtocolList{&q});
        QVERIFY(!p.isKeptForReading());
        q.setIsUsingForRead(false);
        QVERIFY(ProtocolBase::allUsedProtocols().isEmpty());
    }

    void keepFeatureKeepsSwitchedOffProtocols()
    {
        TestProtocol p("P", TestProtocol::Fixed, hex("aa55"), 6);
        p.setIsUsingForRead(true);
        p.setIsUsingForRead(false); // makes the feature, still off
        QVERIFY(ProtocolBase::allUsedProtocols().isEmpty());

        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(ProtocolBase::kKeepUsedProtocolsFeatureCode));
        p.setIsUsingForRead(true);
        p.setIsUsingForRead(false);
        QCOMPARE(ProtocolBase::allUsedProtocols(), ProtocolList{&p});
        QVERIFY(!p.isUsingForRead());
        p.setIsUsingForRead(true);
        QCOMPARE(ProtocolBase::allUsedProtocols(), ProtocolList{&p});

        // A destroyed protocol never stays behind, kept or not.
        {
            TestProtocol passing("Passing", TestProtocol::Fixed, hex("cc"), 6);
            passing.setIsUsingForRead(true);
            passing.setIsUsingForRead(false);
            QCOMPARE(ProtocolBase::allUsedProtocols().size(), 2);
        }
        QCOMPARE(ProtocolBase::allUsedProtocols(), ProtocolList{&p});

        ZHidedFeaturesManager::instance()->feature(ProtocolBase::kKeepUsedProtocolsFeatureCode)
            ->handleFeatureEnabled(false);
        p.setIsUsingForRead(false);
        QVERIFY(ProtocolBase::allUsedProtocols().isEmpty());
    }

    void diagnosticsFlagFollowsTheStoredCodes()
    {
        QSettings settings;
        TestProtocol before("Before", TestProtocol::Fixed, hex("aa"), 6);
        QVERIFY(!before.isDiagnosticsEnabled());

        settings.setValue("HidedFeatures", QStringList{ProtocolBase::kDiagnosticsFeatureCode.toUpper()});
        TestProtocol upper("Upper", TestProtocol::Fixed, hex("aa"), 6);
        QVERIFY(!upper.isDiagnosticsEnabled()); // codes compare case-sensitively

        settings.setValue("HidedFeatures", QStringList{"other", ProtocolBase::kDiagnosticsFeatureCode});
        TestProtocol after("After", TestProtocol::Fixed, hex("aa"), 6);
        QVERIFY(after.isDiagnosticsEnabled());
        QVERIFY(!before.isDiagnosticsEnabled()); // read once, at construction
        settings.remove("HidedFeatures");
    }

    void updateDataPublishesIntoTheCurrentModel()
    {
        TestProtocol p("P", TestProtocol::Fixed, hex("aa55"), 6);
        QSignalSpy finished(&p, &ProtocolBase::dataParseFinished);

        p.updateData("1"); // no current model yet: the decoder still runs
        ModelManager model(QDir::temp().filePath("layout.ini"), {ResourceType::Data});
        ModelManager* current = &model;
        setCurrentModelManagerProvider([&current] { return current; });
        p.updateData("2");
        current = nullptr; // no current pair: the last model is kept
        p.updateData("3");
        setCurrentModelManagerProvider({});

        QCOMPARE(p.events(), (QStringList{"static", "frame", "frame", "frame"}));
        QCOMPARE(p.frames(), (QList<QByteArray>{"1", "2", "3"}));
        QCOMPARE(p.modelManagers(), (QList<ModelManager*>{nullptr, &model, &model}));
        QCOMPARE(finished.count(), 0);

        p.emitParseFinished_ = true;
        p.updateData("4");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(p.events().count(QStringLiteral("static")), 1);
    }

    void replyHandleRunsQueuedInTheProtocolsThread()
    {
        ReplyProtocol reply;
        QVERIFY(reply.emitParseFinished_);
        QVERIFY(reply.updateReadCommand().isEmpty());
        QVERIFY(reply.updateWriteCommand().isEmpty());

        QThread* handleThread = nullptr;
        reply.setHandle([&](QString&) {
            handleThread = QThread::currentThread();
            return true;
        });
        QThread* processing = QThread::create([&reply] { reply.updateData(QByteArray(32, 'x')); });
        processing->start();
        QVERIFY(processing->wait(5000));
        delete processing;
        QCOMPARE(reply.stored, QByteArray(32, 'x'));
        QVERIFY(!handleThread); // queued, not yet delivered
        QTRY_COMPARE(handleThread, QThread::currentThread());

        handleThread = nullptr;
        reply.restoreHandle();
        reply.handleReceivedData();
        QVERIFY(!handleThread);
    }

    // A reply is on its way from the moment its decoder stored it (and may
    // wake a request) until its handling is over; a request waits for that,
    // whichever protocol it uses, since a switch the reply set off takes
    // every protocol out of reading.
    void requestsWaitUntilTheReplyBeforeIsSettled()
    {
        NotingProtocol noting;
        ReplyProtocol other; // never notes: its replies are not waited for
        QVERIFY(InsideReadWriteProtocol::isSettled());
        QSemaphore stored;
        QSemaphore switchMayEnd;
        noting.afterStoring = [&] {
            stored.release();
            switchMayEnd.acquire();
        };
        QThread* processing = QThread::create([&] { noting.updateData(QByteArray(128, 'x')); });
        processing->start();
        stored.acquire();
        QVERIFY(!InsideReadWriteProtocol::isSettled());
        QCOMPARE(noting.repliesReceived(), 1u);
        QVERIFY(!InsideReadWriteProtocol::waitUntilSettled(1)); // gives up while the reply is on its way

        QTimer::singleShot(20, [&] { switchMayEnd.release(); });
        QVERIFY(InsideReadWriteProtocol::waitUntilSettled(60000));
        QVERIFY(processing->wait(60000));
        delete processing;
        other.updateData(QByteArray(32, 'y'));
        QVERIFY(InsideReadWriteProtocol::isSettled());

        // a protocol that goes with its reply unfinished holds up nobody
        {
            NotingProtocol passing;
            passing.handleData(QByteArray(128, 'z'));
            QVERIFY(!InsideReadWriteProtocol::isSettled());
        }
        QVERIFY(InsideReadWriteProtocol::isSettled());
    }

    void checksums()
    {
        char frame[32];
        std::fill(frame, frame + 31, char(0xFF));
        updateFrameCheckSum(frame);
        QCOMPARE(quint8(frame[31]), quint8(0xE1));

        TestProtocol p("P", TestProtocol::Fixed, hex("aa55"), 2);
        const QByteArray twoBytes = hex("0000");
        QVERIFY(!p.verify(twoBytes.constData())); // below 3 bytes never good
        const QByteArray good = withSum(hex("aa5501"));
        p.length_ = good.size();
        QVERIFY(p.verify(good.constData()));
        QByteArray bad = good;
        bad[3] = char(bad[3] + 1);
        QVERIFY(!p.verify(bad.constData()));
    }
};

ZTEST_MAIN(TestProtocolBase)
#include "tst_protocolbase.moc"
