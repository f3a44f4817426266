// The setting items of the UWB settings page (all but the anchor
// coordinates, which have their own test) against a scriptable node: what
// each shows for every mode and role the tables know, what the user's edits
// put on the wire, the running-mode buttons, the refresh-rate bound, the
// hidden features, and that an item without a valid choice writes the value
// read instead of a made-up one.
#include "settingpagerig.h"
#include "testenvironment.h"

#include "common/zcolorschememanager.h"
#include "common/zhidedfeaturesmanager.h"
#include "products/pellaron/config/configitemsupport.h"

#include <QButtonGroup>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace Pellaron;

namespace {

// The bytes of the parameter frame some item owns.
const QList<int> kOwnedBytes = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 17, 19, 20, 24};

QList<int> ownedAndCoordinateBytes()
{
    QList<int> bytes = kOwnedBytes;
    for (int i = 36; i <= 126; ++i)
        bytes << i;
    return bytes;
}

QString hexAt(const QByteArray& frame, int offset, int length)
{
    return frame.mid(offset, length).toHex(' ');
}

const QStringList kAnchorProtocols = {"Anchor_Frame0", "Node_Frame1", "Node_Frame4"};
const QStringList kTagProtocols = {"Tag_Frame0", "Node_Frame2", "Node_Frame3", "NMEA0183"};
const QStringList kLPModeRates[] = {
    {"1", "2", "5", "10", "25", "50"},                    // LP_MODE0 at 921600 with the offered frames
    {"1", "2", "5", "10", "20"},                          // LP_MODE1
    {"1", "2", "5", "10"},                                // LP_MODE2
};

} // namespace

class TestSettingItems : public QObject
{
    Q_OBJECT

    std::unique_ptr<SettingPageRig> rig_;

    QStringList notes() const { return rig_->protocol()->keptValueNotes(); }

private slots:
    void initTestCase()
    {
        // The program's look: icons and style sheet of the colour scheme.
        ZColorSchemeManager::createInstance(TestEnvironment::instance()->root() + "/color_scheme", this)
            ->applyColorScheme(QString());
        rig_.reset(new SettingPageRig);
        QVERIFY(rig_->open());
        QVERIFY(rig_->readSystem()); // product 0, series 1
        rig_->page()->show();
    }

    void cleanupTestCase() { rig_.reset(); }

    // Every (local mode, role) of the visibility tables: the items show the
    // values read with the choices of that mode and role, the page shows the
    // items the tables allow, and a write without edits sends back every
    // byte the items own exactly as read, with nothing to report.
    void itemsFollowEachModeAndRole_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("role");
        QTest::addColumn<QStringList>("roles");
        QTest::addColumn<QStringList>("protocols");
        QTest::addColumn<QStringList>("rates"); // empty: not checked
        QTest::addColumn<int>("idMaximum");     // -1: not checked
        QTest::addColumn<QList<int>>("shown");

        const QList<int> a = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 13};
        const QList<int> t = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13};
        const QStringList lpRoles = {"ANCHOR", "TAG", "CONSOLE"};
        const struct
        {
            int mode;
            const char* name;
            QStringList rates;
            int anchors, tags;
        } lpModes[] = {
            {0, "LP_MODE0", kLPModeRates[0], 8, 40},
            {1, "LP_MODE1", kLPModeRates[1], 30, 40},
            {2, "LP_MODE2", kLPModeRates[2], 14, 200},
            {11, "LP_MODE3", {"1", "5", "25"}, 14, 100},
            {12, "LP_MODE4", {"1", "2", "5", "10"}, 120, 40},
            {13, "LP_MODE5", {"1", "2", "5", "10", "25", "50", "100", "200"}, 4, 4},
            {14, "LP_MODE6", {"1", "2", "5", "10", "25", "50", "100"}, 6, 17},
        };
        for (const auto& m : lpModes) {
            const QStringList roles = m.mode == 13 ? QStringList{"ANCHOR", "TAG"} : lpRoles;
            QTest::addRow("%s ANCHOR", m.name) << m.mode << 1 << roles << kAnchorProtocols << m.rates
                                               << m.anchors - 1 << a;
            QTest::addRow("%s TAG", m.name) << m.mode << 2 << roles << kTagProtocols << m.rates << m.tags - 1 << t;
            if (m.mode != 13)
                QTest::addRow("%s CONSOLE", m.name)
                    << m.mode << 3 << roles << kAnchorProtocols << m.rates << 0 << a;
        }
        const QStringList dtRoles = {"MASTER", "SLAVE"};
        QTest::newRow("DT_MODE0 MASTER") << 3 << 4 << dtRoles << QStringList() << QStringList() << 0
                                         << QList<int>{0, 1, 2, 3, 4, 7, 10};
        QTest::newRow("DT_MODE0 SLAVE") << 3 << 5 << dtRoles << QStringList() << QStringList() << 254
                                        << QList<int>{0, 1, 2, 3, 4, 5, 7, 10};
        for (int mode : {4, 5})
            for (int role : {4, 5})
                QTest::addRow("DT_MODE%d %s", mode - 3, role == 4 ? "MASTER" : "SLAVE")
                    << mode << role << dtRoles << QStringList() << QStringList() << -1
                    << QList<int>{0, 1, 2, 3, 4, 7, 10};
        QTest::newRow("DR_MODE0 NODE") << 10 << 0 << QStringList{"NODE"} << QStringList{"Node_Frame2", "Node_Frame3"}
                                       << QStringList{"1", "2", "5", "10", "25", "50", "100"} << 9
                                       << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    }
    void itemsFollowEachModeAndRole()
    {
        QFETCH(int, mode);
        QFETCH(int, role);
        QFETCH(QStringList, roles);
        QFETCH(QStringList, protocols);
        QFETCH(QStringList, rates);
        QFETCH(int, idMaximum);
        QFETCH(QList<int>, shown);

        ScriptableDevice::Node& node = rig_->resetNode(quint8(role), 0, mode, mode);
        // A protocol the mode and role offer (the first), else one it does not.
        node.setField("protocol", protocols.isEmpty() ? 5 : ZProtocolTypeItem::typeOfName(protocols.first()));
        node.setField("refreshRate", 1);
        node.setField("model", 1);
        node.anchors.insert(1, {1500, -250, 0});
        QSignalSpy typeChanges(rig_->protocolType, &ZProtocolTypeItem::currentTypeChanged);
        QSignalSpy roleChanges(rig_->role, &ZRoleItem::currentRoleChanged);
        QVERIFY(rig_->read());
        const QByteArray read = ScriptableDevice::withSum(rig_->protocol()->receivedFrame().toByteArray().left(127));

        // Nothing falls back: every value read is offered.
        QCOMPARE(typeChanges.count(), 0);
        QCOMPARE(roleChanges.count(), 0);
        QCOMPARE(SettingPageRig::entries(rig_->role->comboBox()), roles);
        QCOMPARE(int(rig_->role->currentRole()), role);
        // A mode and role that offer no protocol show the node's as its own.
        QCOMPARE(SettingPageRig::entries(rig_->protocolType->comboBox()),
                 protocols.isEmpty() ? QStringList{"Node_Frame3 (current)"} : protocols);
        QCOMPARE(rig_->protocolType->comboBox()->currentIndex(), 0);
        QCOMPARE(rig_->appMode->localModeGroup()->checkedId(), mode);
        QCOMPARE(rig_->appMode->runningModeGroup()->checkedId(), mode);
        QCOMPARE(rig_->baudrate->comboBox()->currentText(), QString("921600"));
        QCOMPARE(SettingPageRig::entries(rig_->baudrate->comboBox()),
                 (QStringList{"115200", "230400", "460800", "921600", "1000000", "1200000", "1500000", "2000000",
                              "3000000"}));
        QCOMPARE(rig_->capacity->comboBox()->currentText(), QString("10"));
        if (!rates.isEmpty()) {
            QCOMPARE(SettingPageRig::entries(rig_->refreshRate->comboBox()), rates);
            QCOMPARE(rig_->refreshRate->comboBox()->currentText(), QString("1"));
        }
        if (idMaximum >= 0)
            QCOMPARE(rig_->id->spinBox()->maximum(), idMaximum);
        QCOMPARE(rig_->id->spinBox()->value(), 0);
        QCOMPARE(rig_->systemChannel->spinBox()->value(), 1);
        QCOMPARE(rig_->systemId->spinBox()->value(), 0);
        QCOMPARE(rig_->txPower->spinBox()->value(), 10.0);
        QVERIFY(rig_->onOff->switchButton()->isChecked());
        QCOMPARE(rig_->filter->spinBox()->value(), 100);
        QCOMPARE(rig_->filter->slider()->value(), 100);
        QCOMPARE(rig_->mathModel->comboBox()->currentText(), QString("MATH_MODEL1"));

        QList<int> visible;
        for (int id = 0; id < 14; ++id) {
            if (!rig_->item(id)->isHidden())
                visible << id;
        }
        QCOMPARE(visible, shown);

        const QByteArray written = rig_->write();
        QCOMPARE(written.size(), 128);
        QCOMPARE(quint8(written.at(2)), quint8(0x00));
        for (int offset : ownedAndCoordinateBytes())
            QVERIFY2(written.at(offset) == read.at(offset),
                     qPrintable(QString("byte %1: read %2, written %3")
                                    .arg(offset)
                                    .arg(quint8(read.at(offset)), 2, 16, QChar('0'))
                                    .arg(quint8(written.at(offset)), 2, 16, QChar('0'))));
        QVERIFY2(notes().isEmpty(), qPrintable(notes().join('\n')));
    }

    // A protocol the node streams that its role and mode are not offered is
    // shown as the node's current one and written back unchanged; nothing
    // is emitted, nothing changes in the displayed frame.
    void protocolNotOfferedIsKept_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QString>("shown");
        QTest::newRow("tag in LP_MODE3 streaming Node_Frame2") << 2 << 11 << 4 << "Node_Frame2";
        QTest::newRow("anchor streaming Node_Frame2") << 1 << 0 << 4 << "Node_Frame2 (current)";
        QTest::newRow("anchor streaming Tag_Frame0") << 1 << 0 << 1 << "Tag_Frame0 (current)";
        QTest::newRow("anchor streaming AOA_Node_Frame0") << 1 << 0 << 7 << "AOA_Node_Frame0 (current)";
        QTest::newRow("anchor streaming an unknown protocol") << 1 << 0 << 8 << "8 (current)";
        QTest::newRow("node in DR_MODE0 streaming Node_Frame0") << 0 << 10 << 2 << "Node_Frame0 (current)";
        QTest::newRow("LP_MODE1 in the high nibble only") << 1 << 1 << 6 << "Node_Frame4";
        QTest::newRow("anchor in DT_MODE0, nothing offered") << 1 << 3 << 5 << "Node_Frame3 (current)";
    }
    void protocolNotOfferedIsKept()
    {
        QFETCH(int, role);
        QFETCH(int, mode);
        QFETCH(int, protocol);
        QFETCH(QString, shown);
        rig_->resetNode(quint8(role), 0, mode, mode == 1 ? 3 : mode).setField("protocol", quint32(protocol));
        QSignalSpy typeChanges(rig_->protocolType, &ZProtocolTypeItem::currentTypeChanged);
        QVERIFY(rig_->read());
        QCOMPARE(rig_->protocolType->comboBox()->currentText(), shown);
        QCOMPARE(int(rig_->protocol()->displayedFrame_.protocol), protocol);
        QCOMPARE(typeChanges.count(), 0);
        QCOMPARE(int(quint8(rig_->write().at(19))), protocol);
        QVERIFY2(notes().isEmpty(), qPrintable(notes().join('\n')));
    }

    // The user's change of role or mode that leaves the node's protocol
    // out of the list falls back to the first entry, as if the user had
    // chosen it; back with the role and mode the node holds, its protocol
    // is its current one again. Picking another entry writes that one.
    void userChangesFallBackToTheFirst()
    {
        rig_->resetNode(kRoleAnchor, 0, 0, 0).setField("protocol", kProtocolNodeFrame2);
        QVERIFY(rig_->read());
        QSignalSpy typeChanges(rig_->protocolType, &ZProtocolTypeItem::currentTypeChanged);

        QVERIFY(SettingPageRig::choose(rig_->role->comboBox(), "TAG"));
        QCOMPARE(rig_->protocolType->comboBox()->currentText(), QString("Node_Frame2"));
        QVERIFY(SettingPageRig::choose(rig_->role->comboBox(), "ANCHOR"));
        QCOMPARE(rig_->protocolType->comboBox()->currentText(), QString("Node_Frame2 (current)"));
        QCOMPARE(typeChanges.count(), 0);

        QVERIFY(SettingPageRig::choose(rig_->role->comboBox(), "CONSOLE"));
        QCOMPARE(rig_->protocolType->comboBox()->currentText(), QString("Anchor_Frame0"));
        QCOMPARE(int(rig_->protocol()->displayedFrame_.protocol), 0);
        QCOMPARE(typeChanges.count(), 1);
        QCOMPARE(int(quint8(rig_->write().at(19))), 0);

        // the local mode alike: LP_MODE0 to DR_MODE0 makes the anchor a NODE
        rig_->resetNode(kRoleAnchor, 0, 0, 0).setField("protocol", kProtocolNodeFrame4);
        rig_->node().setField("baudRate", 9600);
        QVERIFY(rig_->read());
        rig_->appMode->localModeButton(kDRMode0)->click();
        QCOMPARE(rig_->protocolType->comboBox()->currentText(), QString("Node_Frame2"));
        // the baud rate does not follow the mode: the node's stays
        QCOMPARE(rig_->baudrate->comboBox()->currentText(), QString("9600 (current)"));
        const QByteArray written = rig_->write();
        QCOMPARE(int(quint8(written.at(19))), 4);
        QCOMPARE(hexAt(written, 5, 3), QString("80 25 00"));
    }

    // The user's edits, each stored in the displayed frame by its handler,
    // reach the node exactly; what nobody edited travels as read.
    void editsLandOnTheWire()
    {
        ScriptableDevice::Node& node = rig_->resetNode(kRoleAnchor, 2, 0, 0);
        node.setField("baudRate", 115200);
        node.setField("onOffControl", 0x07);
        QVERIFY(rig_->read());
        const QByteArray read = ScriptableDevice::withSum(rig_->protocol()->receivedFrame().toByteArray().left(127));

        QSignalSpy baudChanges(rig_->baudrate, &ZBaudrateItem::currentBaudrateChanged);
        QVERIFY(SettingPageRig::choose(rig_->baudrate->comboBox(), "921600"));
        QCOMPARE(baudChanges.count(), 1);
        QCOMPARE(rig_->protocol()->displayedFrame_.baudRate.value(), 921600u);

        SettingPageRig::type(rig_->txPower->spinBox(), "12.3");
        QCOMPARE(rig_->txPower->spinBox()->value(), 12.5);
        QCOMPARE(int(rig_->protocol()->displayedFrame_.txPower), 25);

        rig_->onOff->switchButton()->click();
        QVERIFY(!rig_->onOff->switchButton()->isChecked());
        QCOMPARE(int(rig_->protocol()->displayedFrame_.onOffControl), 0x06);

        SettingPageRig::type(rig_->systemChannel->spinBox(), "5");
        SettingPageRig::type(rig_->systemId->spinBox(), "200");
        SettingPageRig::type(rig_->id->spinBox(), "7");
        QVERIFY(SettingPageRig::choose(rig_->refreshRate->comboBox(), "5"));
        QVERIFY(SettingPageRig::choose(rig_->mathModel->comboBox(), "MATH_MODEL2"));

        // The filter's two inputs mirror each other; a write takes the slider.
        SettingPageRig::type(rig_->filter->spinBox(), "30");
        QCOMPARE(rig_->filter->slider()->value(), 30);
        rig_->filter->slider()->setValue(77);
        QCOMPARE(rig_->filter->spinBox()->value(), 77);

        // A refresh of the page (the baud rate's signal made one) shows the
        // edits, the math model's choice included.
        rig_->refresh();
        QCOMPARE(rig_->baudrate->comboBox()->currentText(), QString("921600"));
        QCOMPARE(rig_->mathModel->comboBox()->currentText(), QString("MATH_MODEL2"));
        QCOMPARE(rig_->id->spinBox()->value(), 7);
        QCOMPARE(rig_->txPower->spinBox()->value(), 12.5);

        const QByteArray written = rig_->write();
        QCOMPARE(hexAt(written, 5, 3), QString("00 10 0e"));
        QCOMPARE(int(quint8(written.at(20))), 25);
        QCOMPARE(int(quint8(written.at(14))), 0x06);
        QCOMPARE(int(quint8(written.at(8))), 5);
        QCOMPARE(int(quint8(written.at(12))), 200);
        QCOMPARE(int(quint8(written.at(9))), 7);
        QCOMPARE(hexAt(written, 10, 2), QString("05 00"));
        QCOMPARE(int(quint8(written.at(4))), 2);
        QCOMPARE(int(quint8(written.at(16))), 77);
        for (int offset : {3, 17, 19, 24})
            QCOMPARE(written.at(offset), read.at(offset));
        QVERIFY(notes().isEmpty());

        // The gain's top, and a byte value cut from a gain off the grid.
        SettingPageRig::type(rig_->txPower->spinBox(), "33.5");
        QCOMPARE(int(quint8(rig_->write().at(20))), 67);
        QCOMPARE(int(ZTxPowerItem::gainByte(10.3)), 21);
    }

    // A change of role or local mode refreshes the page, so that the lists
    // follow before anything is written.
    void roleAndModeChangesRefreshTheLists()
    {
        rig_->resetNode(kRoleAnchor, 0, 0, 0);
        QVERIFY(rig_->read());
        QSignalSpy roleChanges(rig_->role, &ZRoleItem::currentRoleChanged);
        QVERIFY(SettingPageRig::choose(rig_->role->comboBox(), "TAG"));
        QCOMPARE(roleChanges.count(), 1);
        QCOMPARE(roleChanges.first().first().value<Role>(), kRoleTag);
        QCOMPARE(SettingPageRig::entries(rig_->protocolType->comboBox()), kTagProtocols);
        QCOMPARE(rig_->protocolType->comboBox()->currentText(), QString("Tag_Frame0"));
        QVERIFY(!rig_->filter->isHidden());
        QCOMPARE(rig_->id->spinBox()->maximum(), 39);

        QSignalSpy modeChanges(rig_->appMode, &ZAppModeItem::localModeChanged);
        rig_->appMode->localModeButton(kDRMode0)->click();
        QCOMPARE(modeChanges.count(), 1);
        QCOMPARE(modeChanges.first().first().value<LPSMode>(), kDRMode0);
        QCOMPARE(SettingPageRig::entries(rig_->role->comboBox()), QStringList{"NODE"});
        QCOMPARE(SettingPageRig::entries(rig_->protocolType->comboBox()),
                 (QStringList{"Node_Frame2", "Node_Frame3"}));
        QVERIFY(!rig_->capacity->isHidden());

        QSignalSpy capacityChanges(rig_->capacity, &ZNodeCapacityItem::capacityChanged);
        QVERIFY(SettingPageRig::choose(rig_->capacity->comboBox(), "20"));
        QCOMPARE(capacityChanges.count(), 1);
        QCOMPARE(SettingPageRig::entries(rig_->refreshRate->comboBox()),
                 (QStringList{"1", "2", "5", "10", "25", "50"}));
        QCOMPARE(rig_->id->spinBox()->maximum(), 19);

        const QByteArray written = rig_->write();
        QCOMPARE(int(quint8(written.at(3))), 0);
        QCOMPARE(int(quint8(written.at(17))), 0xA0);
        QCOMPARE(int(quint8(written.at(19))), 4);
        QCOMPARE(int(quint8(written.at(24))), 20);
    }

    // The rates LP_MODE0 offers stop at the first one the baud rate read
    // cannot carry with frames of the output protocol's table length: only
    // Anchor_Frame0 (896 bytes) is cut at the lowest rate; the node frames
    // (10 bytes, Node_Frame4 21) get the whole list.
    void refreshRatesFitTheLink_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("baudRate");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<QStringList>("rates");
        const QStringList all = {"1", "2", "5", "10", "25", "50"};
        QTest::newRow("Anchor_Frame0 at 115200") << 1 << 115200 << 0 << QStringList{"1", "2", "5", "10"};
        QTest::newRow("Anchor_Frame0 at 230400") << 1 << 230400 << 0 << QStringList{"1", "2", "5", "10", "25"};
        QTest::newRow("Anchor_Frame0 at 921600") << 1 << 921600 << 0 << all;
        QTest::newRow("Node_Frame1 at 115200") << 1 << 115200 << 3 << all;
        QTest::newRow("Node_Frame4 at 115200") << 3 << 115200 << 6 << all;
        QTest::newRow("Tag_Frame0 at 115200") << 2 << 115200 << 1 << all;
        QTest::newRow("Node_Frame2 at 115200") << 2 << 115200 << 4 << all;
        QTest::newRow("NMEA0183 at 115200") << 2 << 115200 << 128 << all;
    }
    void refreshRatesFitTheLink()
    {
        QFETCH(int, role);
        QFETCH(int, baudRate);
        QFETCH(int, protocol);
        QFETCH(QStringList, rates);
        ScriptableDevice::Node& node = rig_->resetNode(quint8(role), 0, 0, 0);
        node.setField("baudRate", quint32(baudRate));
        node.setField("protocol", quint32(protocol));
        QVERIFY(rig_->read());
        QCOMPARE(SettingPageRig::entries(rig_->refreshRate->comboBox()), rates);
    }

    void frameLengths()
    {
        QCOMPARE(ZRefreshRateItem::frameLength(kProtocolNodeFrame1), 10);
        QCOMPARE(ZRefreshRateItem::frameLength(kProtocolNodeFrame2), 10);
        QCOMPARE(ZRefreshRateItem::frameLength(kProtocolNodeFrame3), 10);
        QCOMPARE(ZRefreshRateItem::frameLength(kProtocolNodeFrame4), 21);
        QCOMPARE(ZRefreshRateItem::frameLength(kProtocolAnchorFrame0), 896);
        QCOMPARE(ZRefreshRateItem::frameLength(kProtocolTagFrame0), 128);
        QCOMPARE(ZRefreshRateItem::frameLength(kProtocolNmea0183), 20);
        QCOMPARE(ZRefreshRateItem::frameLength(kProtocolUbx), 10);
        QCOMPARE(ZRefreshRateItem::frameLength(0x42), 10);
    }

    // A value the node reports that an item does not offer is shown as it
    // is, marked as the node's current value, and written back unchanged,
    // with nothing to report; the combo boxes offer it as their last entry.
    void valuesNotOfferedAreShownAndKept_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("appMode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("bytes"); // at the field's offset, as written
        QTest::newRow("baud rate 9600") << 1 << 0x00 << "baudRate" << 9600 << int(kItemBaudrate) << "9600 (current)"
                                        << "80 25 00";
        QTest::newRow("capacity 0 outside DR_MODE0")
            << 1 << 0x00 << "nodeCapacity" << 0 << int(kItemNodeCapacity) << "0 (current)" << "00";
        QTest::newRow("capacity 30 in DR_MODE0")
            << 0 << 0xAA << "nodeCapacity" << 30 << int(kItemNodeCapacity) << "30 (current)" << "1e";
        QTest::newRow("update rate 3 Hz") << 1 << 0x00 << "refreshRate" << 3 << int(kItemRefreshRate) << "3 (current)"
                                          << "03 00";
        QTest::newRow("update rate above what the link carries")
            << 1 << 0x00 << "refreshRate" << 100 << int(kItemRefreshRate) << "100 (current)" << "64 00";
        QTest::newRow("model outside 0-2") << 2 << 0x00 << "model" << 7 << int(kItemMathModel)
                                           << "MATH_MODEL7 (current)" << "07";
        QTest::newRow("role MONITOR in LP_MODE0") << 6 << 0x00 << "" << 0 << int(kItemRole) << "MONITOR (current)"
                                                  << "06";
        QTest::newRow("no role in CM_MODE") << 1 << 0x88 << "" << 0 << int(kItemRole) << "ANCHOR (current)" << "01";
        QTest::newRow("id above the tags of LP_MODE0") << 2 << 0x00 << "id" << 45 << int(kItemId) << "45 (current)"
                                                       << "2d";
        QTest::newRow("id above the anchors of LP_MODE5") << 1 << 0xDD << "id" << 7 << int(kItemId) << "7 (current)"
                                                          << "07";
        QTest::newRow("channel above 11") << 1 << 0x00 << "systemNum" << 15 << int(kItemSystemChannel)
                                          << "15 (current)" << "0f";
        QTest::newRow("gain above 33.5 dB") << 1 << 0x00 << "txPower" << 81 << int(kItemTxPower) << "40.5 (current)"
                                            << "51";
    }
    void valuesNotOfferedAreShownAndKept()
    {
        QFETCH(int, role);
        QFETCH(int, appMode);
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(int, item);
        QFETCH(QString, shown);
        QFETCH(QString, bytes);

        ScriptableDevice::Node& node = rig_->resetNode(quint8(role), 0, appMode >> 4, appMode & 0x0F);
        if (!field.isEmpty())
            node.setField(field, quint32(value));
        const QByteArray held = node.parameter;
        QVERIFY(rig_->read());
        QWidget* widget = rig_->item(item)->findChild<QComboBox*>();
        if (!widget)
            widget = rig_->item(item)->findChild<QAbstractSpinBox*>();
        QVERIFY(widget);
        const QString text = qobject_cast<QComboBox*>(widget) ? qobject_cast<QComboBox*>(widget)->currentText()
                                                              : qobject_cast<QAbstractSpinBox*>(widget)->text();
        QCOMPARE(text, shown);

        const QByteArray written = rig_->write();
        const QPair<int, int> at = field.isEmpty() ? qMakePair(3, 1) : ScriptableDevice::fieldOffset(field);
        QCOMPARE(hexAt(written, at.first, at.second), bytes);
        for (int offset : kOwnedBytes)
            QVERIFY2(written.at(offset) == held.at(offset), qPrintable(QString("byte %1").arg(offset)));
        // nothing to report about it (a mode without a radio is told apart)
        for (const QString& note : notes())
            QVERIFY2(!note.startsWith(itemCaption(item) + ':'), qPrintable(note));
    }

    // An item without a valid choice that cannot show the value either
    // writes the value read (kept in the displayed frame), never a made-up
    // one, and says so.
    void noValidChoiceKeepsTheValueRead_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("appMode");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no radio for CM_MODE") << 1 << 0x88 << "" << 0 << 17 << 0x88 << "Mode";
        QTest::newRow("no radio for DT_MODE3") << 1 << 0x60 << "" << 0 << 17 << 0x60 << "Mode";
        QTest::newRow("no running button for 15") << 1 << 0x0F << "" << 0 << 17 << 0x0F << "Running mode";
        QTest::newRow("capacity without rates") << 0 << 0xAA << "refreshRate" << 7 << 10 << 7 << "Update Rate";
    }
    void noValidChoiceKeepsTheValueRead()
    {
        QFETCH(int, role);
        QFETCH(int, appMode);
        QFETCH(QString, field);
        QFETCH(int, value);
        QFETCH(int, offset);
        QFETCH(int, expected);
        QFETCH(QString, caption);

        // A read that checks every radio and button first: what follows must
        // not write their stale choice.
        rig_->resetNode(kRoleAnchor, 0, 0, 0);
        QVERIFY(rig_->read());

        ScriptableDevice::Node& node = rig_->resetNode(quint8(role), 0, appMode >> 4, appMode & 0x0F);
        if (!field.isEmpty())
            node.setField(field, quint32(value));
        QVERIFY(rig_->read());
        if (field == "refreshRate") {
            // A capacity the table does not know leaves no rate to offer.
            rig_->protocol()->displayedFrame_.nodeCapacity = 30;
            rig_->refreshRate->updateUI();
            QCOMPARE(rig_->refreshRate->comboBox()->count(), 0);
        }
        const QByteArray written = rig_->write();
        QCOMPARE(int(quint8(written.at(offset))), expected);
        const QString all = notes().join('\n');
        QVERIFY2(all.contains(caption + ": the value read"), qPrintable(all));
    }

    // Which of the two temporary-mode buttons the page shows.
    void temporaryModeButtons_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<int>("local");
        QTest::addColumn<int>("running");
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<bool>("oneKey");
        QTest::newRow("tag") << 2 << 0 << 0 << false << false;
        QTest::newRow("anchor in LP_MODE0") << 1 << 0 << 0 << true << true;
        QTest::newRow("console running CM_MODE") << 3 << 1 << 8 << true << true;
        QTest::newRow("anchor running DT_MODE0 for a while") << 1 << 0 << 3 << true << true;
        QTest::newRow("anchor kept in DT_MODE0") << 1 << 3 << 3 << false << false;
        QTest::newRow("anchor running DR_MODE0") << 1 << 0 << 10 << false << false;
        QTest::newRow("node in DR_MODE0") << 0 << 10 << 10 << true << false;
        QTest::newRow("node running DT_MODE0") << 0 << 10 << 3 << true << false;
        QTest::newRow("node running LP_MODE0") << 0 << 10 << 0 << false << false;
        QTest::newRow("master") << 4 << 3 << 3 << false << false;
    }
    void temporaryModeButtons()
    {
        QFETCH(int, role);
        QFETCH(int, local);
        QFETCH(int, running);
        QFETCH(bool, wireless);
        QFETCH(bool, oneKey);
        rig_->resetNode(quint8(role), 0, local, running);
        QVERIFY(rig_->read());
        const QList<QToolButton*> buttons = rig_->appMode->tempModeButtons();
        QCOMPARE(buttons.at(0)->text(), QString("Wireless Setting"));
        QCOMPARE(buttons.at(1)->text(), QString("One Key Setup"));
        QCOMPARE(!buttons.at(0)->isHidden(), wireless);
        QCOMPARE(!buttons.at(1)->isHidden(), oneKey);
        QCOMPARE(rig_->appMode->isTempInDTMode0(), running == 3 && local != 3);
    }

    // A click asks for a switch and leaves the check mark on the confirmed
    // running mode; a reply that confirms another running mode moves it and
    // tells the page, unless the local mode is DT_MODE0.
    void runningModeSwitches()
    {
        rig_->resetNode(kRoleAnchor, 0, 0, 0);
        QVERIFY(rig_->read());
        ZAppModeItem* item = rig_->appMode;
        QToolButton* wireless = item->tempModeButtons().at(0);
        QSignalSpy required(item, &ZAppModeItem::runningModeRequired);
        QSignalSpy changed(item, &ZAppModeItem::runningModeChanged);

        wireless->click();
        QCOMPARE(required.count(), 1);
        QCOMPARE(required.takeFirst().first().value<LPSMode>(), kDTMode0);
        QCOMPARE(int(item->requestedRunningMode()), 3);
        QCOMPARE(item->runningModeGroup()->checkedId(), 0);
        // The switch command carries the stored local mode and the request.
        QCOMPARE(int(quint8(rig_->protocol()->commandSwitchMode(item->requestedRunningMode()).at(17))), 0x03);

        rig_->node().setModes(0, 3);
        QVERIFY(rig_->read());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.takeFirst().first().value<LPSMode>(), kDTMode0);
        QVERIFY(wireless->isChecked());
        QVERIFY(item->isTempInDTMode0());

        item->switchToWirelessMode(); // already there
        QCOMPARE(required.count(), 0);
        wireless->click(); // leaves the temporary mode
        QCOMPARE(required.takeFirst().first().value<LPSMode>(), kLPMode0);
        item->resetToLocalMode();
        QCOMPARE(required.takeFirst().first().value<LPSMode>(), kLPMode0);

        rig_->node().setModes(0, 0);
        QVERIFY(rig_->read());
        QCOMPARE(changed.count(), 1);
        item->resetToLocalMode(); // LP_MODE0 is checked: nothing to do
        item->switchToWirelessMode();
        QCOMPARE(required.takeFirst().first().value<LPSMode>(), kDTMode0);
        QVERIFY(required.isEmpty());

        // A node kept in DT_MODE0 does not open the wireless view by itself.
        rig_->node().setModes(3, 3);
        QVERIFY(rig_->read());
        QCOMPARE(changed.count(), 1);
        QVERIFY(!item->isTempInDTMode0());
        QCOMPARE(item->currentNodeLimits(), (QMap<Role, int>{{kRoleSlave, 255}, {kRoleMaster, 1}}));
    }

    void lpMode2And3ButtonsBehindHiddenFeatures()
    {
        ZAppModeItem* item = rig_->appMode;
        QVERIFY(item->localModeButton(kLPMode2)->isHidden());
        QVERIFY(item->localModeButton(kLPMode3)->isHidden());
        QVERIFY(!item->localModeButton(kLPMode1)->isHidden());
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(ZAppModeItem::kLPMode3FeatureCode));
        QVERIFY(!item->localModeButton(kLPMode3)->isHidden());
        QVERIFY(item->localModeButton(kLPMode2)->isHidden());
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(ZAppModeItem::kLPMode2FeatureCode));
        QVERIFY(!item->localModeButton(kLPMode2)->isHidden());

        // Radio order and columns: LP_MODE0..LP_MODE3, LP_MODE4..DR_MODE0, DT.
        QStringList texts;
        for (quint8 mode : ZAppModeItem::kLocalModes)
            texts << item->localModeButton(mode)->text();
        QCOMPARE(texts, (QStringList{"LP_MODE0", "LP_MODE1", "LP_MODE2", "LP_MODE3", "LP_MODE4", "LP_MODE5",
                                     "LP_MODE6", "DR_MODE0", "DT_MODE0", "DT_MODE1", "DT_MODE2"}));
        QCOMPARE(item->localModeButton(kLPMode3)->x(), item->localModeButton(kLPMode0)->x());
        QCOMPARE(item->localModeButton(kLPMode4)->y(), item->localModeButton(kLPMode0)->y());
        QCOMPARE(item->localModeButton(kDTMode0)->y(), item->localModeButton(kLPMode0)->y());
    }

    // The baud rates offered follow the series of the system frame; a
    // rate the series is not offered is the node's current one, kept.
    void baudRatesFollowTheSeries()
    {
        rig_->resetNode(kRoleAnchor, 0, 0, 0).setField("baudRate", 3000000);
        rig_->node().system[3] = 2;
        QVERIFY(rig_->readSystem());
        QSignalSpy baudChanges(rig_->baudrate, &ZBaudrateItem::currentBaudrateChanged);
        QVERIFY(rig_->read());
        QCOMPARE(SettingPageRig::entries(rig_->baudrate->comboBox()),
                 (QStringList{"115200", "230400", "460800", "921600", "1000000", "3000000 (current)"}));
        QCOMPARE(rig_->baudrate->comboBox()->currentText(), QString("3000000 (current)"));
        QCOMPARE(rig_->protocol()->displayedFrame_.baudRate.value(), 3000000u);
        QCOMPARE(baudChanges.count(), 0);
        QCOMPARE(hexAt(rig_->write(), 5, 3), QString("c0 c6 2d"));
        // once the user picks another, the node's rate is offered no more
        QVERIFY(SettingPageRig::choose(rig_->baudrate->comboBox(), "921600"));
        QCOMPARE(SettingPageRig::entries(rig_->baudrate->comboBox()).size(), 5);
        QCOMPARE(hexAt(rig_->write(), 5, 3), QString("00 10 0e"));
        rig_->node().system[3] = 1;
        QVERIFY(rig_->readSystem());
    }

    // "2" behind a hidden feature: first when remembered, last when entered
    // later; its rates in DR_MODE0.
    void capacityTwoBehindHiddenFeature()
    {
        QCOMPARE(SettingPageRig::entries(rig_->capacity->comboBox()), (QStringList{"5", "10", "20", "50"}));
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(ZNodeCapacityItem::kHidedFeatureCode));
        QCOMPARE(SettingPageRig::entries(rig_->capacity->comboBox()), (QStringList{"5", "10", "20", "50", "2"}));
        ZNodeCapacityItem later(rig_->page());
        QCOMPARE(SettingPageRig::entries(later.comboBox()), (QStringList{"2", "5", "10", "20", "50"}));

        rig_->resetNode(kRoleNode, 0, 10, 10).setField("nodeCapacity", 2);
        rig_->node().setField("protocol", 4);
        QVERIFY(rig_->read());
        QCOMPARE(rig_->capacity->comboBox()->currentText(), QString("2"));
        // the node's 10 Hz is not a rate of capacity 2: shown as its own
        QCOMPARE(SettingPageRig::entries(rig_->refreshRate->comboBox()),
                 (QStringList{"250", "500", "1000", "10 (current)"}));
        QCOMPARE(rig_->id->spinBox()->maximum(), 1);
        QCOMPARE(ZNodeCapacityItem::refreshRates(3), QStringList());
    }

    // "UBX" for tags behind a hidden feature; the list shown changes at the
    // next refresh.
    void ubxBehindHiddenFeature()
    {
        rig_->resetNode(kRoleTag, 0, 11, 11).setField("protocol", 128);
        QVERIFY(rig_->read());
        QCOMPARE(SettingPageRig::entries(rig_->protocolType->comboBox()), kTagProtocols);
        QVERIFY(ZHidedFeaturesManager::instance()->handleFeatureKey(ZProtocolTypeItem::kHidedFeatureCode));
        QCOMPARE(SettingPageRig::entries(rig_->protocolType->comboBox()), kTagProtocols);
        rig_->refresh();
        QCOMPARE(SettingPageRig::entries(rig_->protocolType->comboBox()), kTagProtocols + QStringList{"UBX"});

        QSignalSpy typeChanges(rig_->protocolType, &ZProtocolTypeItem::currentTypeChanged);
        QVERIFY(SettingPageRig::choose(rig_->protocolType->comboBox(), "UBX"));
        QCOMPARE(typeChanges.count(), 1);
        QCOMPARE(int(rig_->protocol()->displayedFrame_.protocol), 129);
        QCOMPARE(int(quint8(rig_->write().at(19))), 129);
        QVERIFY(SettingPageRig::choose(rig_->protocolType->comboBox(), "NMEA0183"));
        QCOMPARE(int(quint8(rig_->write().at(19))), 128);

        ZProtocolTypeItem later(rig_->page());
        QCOMPARE(later.protocolTable().value(kRoleTag).value(kLPMode0).last(), QString("UBX"));
        QCOMPARE(later.protocolTable().value(kRoleAnchor).value(kLPMode0), kAnchorProtocols);
    }

    // With ZARVOLIN_ITEM_PICTURES set: a picture of the items after a read.
    void picture()
    {
        const QString folder = qEnvironmentVariable("ZARVOLIN_ITEM_PICTURES");
        if (folder.isEmpty())
            QSKIP("ZARVOLIN_ITEM_PICTURES not set");
        ScriptableDevice::Node& node = rig_->resetNode(kRoleAnchor, 3, 0, 0);
        node.anchors.insert(1, {1500, -250, 0});
        node.anchors.insert(3, {4200, 3100, 1800});
        QVERIFY(rig_->read());
        rig_->page()->resize(rig_->page()->sizeHint());
        QTest::qWait(200);
        QVERIFY(rig_->page()->grab().save(folder + "/setting_items_anchor.png"));
        rig_->resetNode(kRoleTag, 5, 0, 0);
        QVERIFY(rig_->read());
        QTest::qWait(200);
        QVERIFY(rig_->page()->grab().save(folder + "/setting_items_tag.png"));
    }
};

ZTEST_MAIN(TestSettingItems)
#include "tst_settingitems.moc"
