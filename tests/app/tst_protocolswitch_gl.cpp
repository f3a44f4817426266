// Protocol switching: which decoders a protocol name registers for reading,
// the model/view pair it makes current, and UWB frames from a device on a
// pseudo-terminal reaching that pair.
#include "../device_link/recognitionrig.h"
#include "../products/pellaron/protocols/uwbtestsupport.h"
#include "testenvironment.h"

#include "ModelView/Model/Resource/lineresourceitem.h"
#include "ModelView/Model/modelmanager.h"
#include "ModelView/View/Window/windowview.h"
#include "ModelView/View/modelviewmanager.h"
#include "ModelView/View/modelviewmanagers.h"
#include "ModelView/View/viewmanager.h"
#include "app/protocolswitch.h"
#include "common/zpathlocal.h"
#include "device_link/protocol/protocolbase.h"
#include "device_link/system/protocolsystem.h"
#include "device_link/system/pellaronrole.h"
#include "ModelView/Model/Resource/dataresourceitem.h"
#include "ModelView/View/Resource/dataresource.h"
#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/widgetnmea0183base.h"
#include "products/pellaron/displays/widgetnodeframe4.h"
#include "products/pellaron/protocols/protocolnodeframe2.h"

#include <QStackedWidget>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

// Drives setCurrentProtocol() by name and checks the two global registries it changes: the
// decoders in ProtocolBase::allUsedProtocols() and the model/view pairs behind
// ModelViewManagers::me. The table case compares both with expected lists, in order, because
// registeredNames() keeps the registry's own order. The frame cases go further and send bytes
// through the rig, then poll the current pair's model and its windows until the values show. The
// cases share one rig and one set of pairs from initTestCase(), so resources and an open port left
// by one case are still there in the next.
QStringList registeredNames()
{
    QStringList names;
    for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols())
        names << protocol->name();
    return names;
}

// These two names close every expected list in the table, because a switch registers them beside
// the decoder that was asked for.
const QString kNodeFrame0 = QStringLiteral("Zolta_Pellaron_Node_Frame0");
const QString kErrorFrame0 = QStringLiteral("Zolta_Pellaron_Error_Frame0");

} // namespace

class TestProtocolSwitch : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecognitionRig> rig_;

private slots:
    // Qt Test runs this once before the cases, which then run in the order of their declaration.
    void initTestCase()
    {
        ZPathLocal::init();
        rig_.reset(new RecognitionRig);
        // The cases read ModelViewManagers::me directly, so the instance has to exist before the
        // first switch. It gets a null parent, and cleanupTestCase() deletes it by hand.
        ModelViewManagers::createInstance(nullptr);
    }

    void cleanupTestCase()
    {
        // The pairs go first and the rig after them, the reverse of the order in which they were
        // made.
        delete ModelViewManagers::me;
        rig_.reset();
    }

    void allProtocolNamesInKeyOrder()
    {
        // The whole list is compared, so a protocol that is added, removed or moved must be
        // changed here too.
        const QStringList names = allProtocolNames();
        QCOMPARE(names, (QStringList{"Zolta_Pellaron_Anchor_Frame0", "Zolta_Pellaron_Tag_Frame0",
                                     "Zolta_Pellaron_Node_Frame0", "Zolta_Pellaron_Node_Frame1",
                                     "Zolta_Pellaron_Node_Frame2", "Zolta_Pellaron_Node_Frame3",
                                     "Zolta_Pellaron_Node_Frame4", "Zolta_Pellaron_AOA_Node_Frame0", "NMEA0183", "UBX",
                                     "Zolta_Quenvira_Frame0"}));
        // The text holds two known names. UBX comes first in the text, but the result is the node
        // frame, which stands earlier in the list above, so the position in the text does not
        // decide.
        QCOMPARE(extractProtocolName("set to UBX and Zolta_Pellaron_Node_Frame1"),
                 QString("Zolta_Pellaron_Node_Frame1"));
        // The match is case-sensitive, and a text without a known name gives an empty string.
        QCOMPARE(extractProtocolName("zolta_pellaron_node_frame1"), QString());
    }

    // Each row gives the name to switch to, the decoders in the order of their registration, and
    // the resource types in the order the model reports them. Node frame 2 has no row here; the
    // worker case below switches to it.
    void nameSelectsDecodersAndTypes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("registered");
        QTest::addColumn<QList<ResourceType>>("types");
        using R = ResourceType;
        QTest::newRow("anchor frame") << "Zolta_Pellaron_Anchor_Frame0"
                                      << QStringList{"Zolta_Pellaron_Anchor_Frame0", kNodeFrame0, kErrorFrame0}
                                      << QList<R>{R::Data, R::Line, R::Scatter, R::Scatter3D};
        QTest::newRow("tag frame") << "Zolta_Pellaron_Tag_Frame0"
                                   << QStringList{"Zolta_Pellaron_Tag_Frame0", kNodeFrame0, kErrorFrame0}
                                   << QList<R>{R::Data, R::Line, R::Scatter, R::Attitude, R::Scatter3D};
        QTest::newRow("node frame 1") << "Zolta_Pellaron_Node_Frame1"
                                      << QStringList{"Zolta_Pellaron_Node_Frame1", kNodeFrame0, kErrorFrame0}
                                      << QList<R>{R::Data, R::Line, R::Scatter, R::Scatter3D};
        QTest::newRow("node frame 3") << "Zolta_Pellaron_Node_Frame3"
                                      << QStringList{"Zolta_Pellaron_Node_Frame3", kNodeFrame0, kErrorFrame0}
                                      << QList<R>{R::Data, R::Line};
        QTest::newRow("angle-of-arrival node frame")
            << "Zolta_Pellaron_AOA_Node_Frame0"
            << QStringList{"Zolta_Pellaron_AOA_Node_Frame0", kNodeFrame0, kErrorFrame0} << QList<R>{R::Data, R::Line};
        QTest::newRow("node frame 4") << "Zolta_Pellaron_Node_Frame4"
                                      << QStringList{"Zolta_Pellaron_Node_Frame4", kNodeFrame0, kErrorFrame0}
                                      << QList<R>{R::Data, R::Line};
        // One protocol name can stand for several decoders: this one registers three, one per
        // sentence type, and none of them is called NMEA0183.
        QTest::newRow("NMEA-0183") << "NMEA0183"
                                   << QStringList{"Pellaron_NMEA0183_GPGGA", "Pellaron_NMEA0183_GPGSA",
                                                  "Pellaron_NMEA0183_GPRMC", kNodeFrame0, kErrorFrame0}
                                   << QList<R>{R::Data};
        // When node frame 0 is itself the choice it is registered once, not a second time as the
        // companion of the chosen decoder.
        QTest::newRow("node frame 0") << kNodeFrame0 << QStringList{kNodeFrame0, kErrorFrame0} << QList<R>{R::Data};
        // UBX adds no decoder of its own to the list, yet it still gets a pair with a data
        // resource.
        QTest::newRow("UBX") << "UBX" << QStringList{kNodeFrame0, kErrorFrame0} << QList<R>{R::Data};
    }
    void nameSelectsDecodersAndTypes()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, registered);
        QFETCH(QList<ResourceType>, types);
        // Puts the system protocol among the decoders in use, so that the switch has something to
        // take out. No expected list names it, and without this line the comparison below could
        // not show that it leaves.
        ProtocolSystem::createInstance(this)->setIsUsingForRead(true);
        // The second argument becomes the parent of the decoders, which the loop at the end
        // checks.
        setCurrentProtocol(name, this);
        QCOMPARE(registeredNames(), registered); // the system protocol left as well
        QCOMPARE(ModelViewManagers::me->currentName(), name);
        ModelViewManager* pair = ModelViewManagers::me->currentManager();
        QCOMPARE(pair->modelManager()->resourceTypes(), types);
        // Each pair has a file of its own, named after the protocol.
        QCOMPARE(pair->fileName(), ZPathLocal::kModels + "/" + name + ".ini");
        // Being current also means being visible: the stacked widget must show the window view of
        // this very pair.
        QCOMPARE(ModelViewManagers::me->stackedWidget()->currentWidget(),
                 static_cast<QWidget*>(pair->viewManager()->windowView()));
        for (ProtocolBase* protocol : ProtocolBase::allUsedProtocols()) {
            if (!protocol->name().startsWith("Pellaron_NMEA0183_")) // children of their manager
                QCOMPARE(protocol->parent(), static_cast<QObject*>(this));
        }
    }

    void unknownNameChangesNothing()
    {
        // A valid switch first gives a known state to compare with, whatever the earlier cases
        // left.
        setCurrentProtocol("Zolta_Pellaron_Node_Frame1", this);
        const QStringList before = registeredNames();
        const QString current = ModelViewManagers::me->currentName();
        LogCapture log;
        setCurrentProtocol("Zolta_Pellaron_Node_Frame9", this);
        QCOMPARE(log.lines(QtCriticalMsg, "Current protocol is not supported,check the name: "
                                          "\"Zolta_Pellaron_Node_Frame9\"")
                     .size(),
                 1);
        // Neither half may move: the decoders and the current pair both stay as the valid switch
        // left them.
        QCOMPARE(registeredNames(), before);
        QCOMPARE(ModelViewManagers::me->currentName(), current);
    }

    // Asked from the frame-processing thread, the switch runs in the GUI
    // thread while the caller waits; then the device's node frame 2 values
    // arrive in the pair of node frame 2.
    void switchFromAWorkerThenFramesReachThePair()
    {
        // Starting from node frame 1 makes the next switch a real change, and it creates the pair
        // that must stay free of node frame 2 values at the end.
        setCurrentProtocol("Zolta_Pellaron_Node_Frame1", this);
        QVERIFY(rig_->open());
        // Written by the worker and polled here. registeredAfter is a plain list, so the worker
        // fills it before it sets this flag, and this thread reads it only after seeing the flag
        // set.
        std::atomic<bool> done{false};
        QStringList registeredAfter;
        ZThreadManager::runInThread(ZThreadManager::kThreadDataProcessing, [&] {
            setCurrentProtocol("Zolta_Pellaron_Node_Frame2", this);
            registeredAfter = registeredNames(); // the switch is over when the call returns
            done = true;
        });
        // The polling runs this thread's event loop, which the switch needs because it is carried
        // out here while the worker waits. A blocking wait in its place would leave both threads
        // waiting for each other.
        QTRY_VERIFY(done.load());
        QCOMPARE(registeredAfter, (QStringList{"Zolta_Pellaron_Node_Frame2", kNodeFrame0, kErrorFrame0}));
        // made in the GUI thread, with the parent handed over
        QCOMPARE(Pellaron::ProtocolNodeFrame2::me->thread(), QThread::currentThread());
        QCOMPARE(Pellaron::ProtocolNodeFrame2::me->parent(), static_cast<QObject*>(this));

        // Positions travel as whole thousandths of a metre: -1500 must show as -1.5 and 2500 as
        // 2.5 in the lines labelled in metres.
        NodeFrame2Head head;
        head.pos[0] = -1500;
        head.pos[1] = 2500;
        QVERIFY(rig_->send(nodeFrame2(head, {{Pellaron::kRoleAnchor, 2, 1234, 0xA0, 10}})));
        ModelManager* model = ModelViewManagers::me->currentManager()->modelManager();
        // Frames are decoded outside this thread, so the resource appears some time after send()
        // returns and has to be polled for.
        QTRY_VERIFY(findResource(model, ResourceType::Line, "Zolta_Pellaron_Node_Frame2", "pos_y(m)"));
        auto* posX = static_cast<LineResourceItem*>(
            findResource(model, ResourceType::Line, "Zolta_Pellaron_Node_Frame2", "pos_x(m)"));
        auto* posY = static_cast<LineResourceItem*>(
            findResource(model, ResourceType::Line, "Zolta_Pellaron_Node_Frame2", "pos_y(m)"));
        QVERIFY(posX && posY);
        // Only pos_y is waited for. The check of pos_x follows at once and so relies on x being
        // filled no later than y.
        QTRY_COMPARE(posY->values(), QList<double>{2.5});
        QCOMPARE(posX->values(), QList<double>{-1.5});
        // nothing of it in the pair of node frame 1
        ModelManager* frame1 = ModelViewManagers::me->manager("Zolta_Pellaron_Node_Frame1")->modelManager();
        QVERIFY(!findResource(frame1, ResourceType::Line, "Zolta_Pellaron_Node_Frame2", "pos_x(m)"));
    }

    // After a switch to node frame 4 or NMEA-0183 the device's frames fill
    // the windows of that protocol's model/view pair.
    void nodeFrame4AndNmeaReachTheirWindows()
    {
        // The port may still be open from the case before; opening it only when closed also lets
        // this case run alone.
        if (!rig_->port()->isOpen())
            QVERIFY(rig_->open());
        setCurrentProtocol("Zolta_Pellaron_Node_Frame4", this);
        // The last argument is one tag entry, id 5, with two distances: 2500 under id 3 and 1000
        // under id 1. They give the line dis[T5-A3](m) awaited below and the count of 2 in the
        // tile.
        const QByteArray frame4 = nodeFrame4(Pellaron::kRoleAnchor, 5, 1, 2, 3300, {{5, 66, {{3, 2500}, {1, 1000}}}});
        QVERIFY(rig_->send(frame4));
        ModelManager* model = ModelViewManagers::me->currentManager()->modelManager();
        QTRY_VERIFY(findResource(model, ResourceType::Line, "Zolta_Pellaron_Node_Frame4", "dis[T5-A3](m)"));
        const auto data = [model] {
            return qobject_cast<DataResourceItem*>(
                findResource(model, ResourceType::Data, "Zolta_Pellaron_Node_Frame4", "data"));
        };
        // The item is looked up anew at each poll. While it is missing the cast gives null, and
        // the first operand keeps the second from using it.
        QTRY_VERIFY(data() && data()->widgetFactory());
        DataResourceItem* item = data();
        {
            // The block ends the life of this resource before the protocol changes again.
            DataResource resource(item, nullptr);
            auto* window = qobject_cast<Pellaron::WidgetNodeFrame4*>(resource.dataWidget());
            QVERIFY(window);
            // sent again until it shows: the resources may be left from an
            // earlier case, and a frame that comes while the switch still
            // holds the decoders out of reading is not read
            QTRY_VERIFY((rig_->send(frame4), window->updateData(), window->tile(Pellaron::kRoleTag, 5)));
            QCOMPARE(window->tile(Pellaron::kRoleTag, 5)->countLabel()->valueLabel()->text(), QString("2"));
        }

        setCurrentProtocol("NMEA0183", this);
        QVERIFY(rig_->send(nmeaSentence("GPGGA,1,2,3")));
        // The switch made another pair current, so the model has to be fetched again; the old
        // pointer still leads to the node frame 4 model.
        model = ModelViewManagers::me->currentManager()->modelManager();
        // the item is in the table a moment before its producer has given
        // it the factory of its window
        const auto gpgga = [model] {
            return qobject_cast<DataResourceItem*>(
                findResource(model, ResourceType::Data, "Pellaron_NMEA0183_GPGGA", "data"));
        };
        QTRY_VERIFY(gpgga() && gpgga()->widgetFactory());
        DataResource resource(gpgga(), nullptr);
        auto* window = qobject_cast<Pellaron::WidgetNmea0183Base*>(resource.dataWidget());
        QVERIFY(window);
        // Each poll sends, updates and then compares the last operand of the comma expression. The
        // outer parentheses keep the macro from splitting at the commas. The sentence has a type
        // and three fields, so the fifth value must be blank.
        QTRY_COMPARE((rig_->send(nmeaSentence("GPGGA,1,2,3")), window->updateData(), window->values().mid(0, 5)),
                     (QStringList{"GPGGA", "1", "2", "3", ""}));
    }
};

ZTEST_MAIN(TestProtocolSwitch)
#include "tst_protocolswitch_gl.moc"
