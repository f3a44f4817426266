/*
 * Pins the shared protocol names, tables and checksum to literal values, so a changed text, number
 * or table size shows up here. names_data() calls the composing functions while it fills its
 * table, and names() then compares the finished strings. tables() looks up chosen entries and
 * counts, and parameterFrameCheckSum() works on a local buffer. The tests share no state and don't
 * depend on their order.
 */
#include "testenvironment.h"

#include "products/pellaron/protocols/pellaron.h"

#include <QtTest>

using namespace Pellaron;

class TestPellaronVocabulary : public QObject
{
    Q_OBJECT

private slots:
    // A row holds a string that is already composed beside its literal text. Lists are joined with
    // commas, so one comparison checks their texts, order and length.
    void names_data()
    {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // An empty suffix takes its underscore with it: "voltage(V)", not "voltage_(V)". A name
        // without a unit likewise gets no empty parentheses.
        QTest::newRow("name without suffix") << composeName(Name::voltage, "") << "voltage(V)";
        QTest::newRow("name with suffix") << composeName(Name::pos, "x") << "pos_x(m)";
        QTest::newRow("no unit, no suffix") << composeName(Name::nodeCount, "") << "nodeCount";
        QTest::newRow("role") << composeName(Name::role, "") << "role";
        QTest::newRow("fpRssi") << composeName(Name::fpRssi, "") << "fpRssi(dB)";
        // The label stands in brackets between the name and the unit; an empty label leaves no
        // brackets behind.
        QTest::newRow("node name") << composeNodeName(Name::dis, "A3") << "dis[A3](m)";
        QTest::newRow("node name without label") << composeNodeName(Name::dis, "") << "dis(m)";
        QTest::newRow("bracketed") << bracketed("T3") << "[T3]";
        QTest::newRow("bracketed empty") << bracketed("") << "";
        QTest::newRow("xyz") << composeXyzNames(Name::pos, "").join(',') << "pos_x(m),pos_y(m),pos_z(m)";
        QTest::newRow("xyz with label") << composeXyzNames(Name::pos, "T3").join(',')
                                        << "pos_x[T3](m),pos_y[T3](m),pos_z[T3](m)";
        QTest::newRow("indexed quaternion") << composeIndexedNames(Name::quaternion, 4, "").join(',')
                                            << "q_0,q_1,q_2,q_3";
        // The index comes before the label, so count 2 with label T1 gives q_0[T1] and q_1[T1].
        QTest::newRow("indexed with label") << composeIndexedNames(Name::quaternion, 2, "T1").join(',')
                                            << "q_0[T1],q_1[T1]";
        QTest::newRow("indexed distances") << composeIndexedNames(Name::dis, 8, "").join(',')
                                           << "dis_0(m),dis_1(m),dis_2(m),dis_3(m),dis_4(m),dis_5(m),dis_6(m),dis_7(m)";
        // Count 0 gives no names even with a label, and joining an empty list gives the empty
        // string.
        QTest::newRow("indexed none") << composeIndexedNames(Name::dis, 0, "A1").join(',') << "";
        QTest::newRow("gyro") << composeName(Name::imuGyro, "x") << "g_x(rad/s)";
        QTest::newRow("acc") << composeName(Name::imuAcc, "z") << "a_z(m/s^2)";
        QTest::newRow("plr") << composeNodeName(Name::packetLossRate, "A0") << "plr[A0]";
    }

    void names()
    {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    void tables()
    {
        QCOMPARE(kProtocolNames.value(kProtocolNodeFrame1), QStringLiteral("Node_Frame1"));
        QCOMPARE(kFullProtocolNames.value(kProtocolNodeFrame1), QStringLiteral("Zolta_Pellaron_Node_Frame1"));
        QCOMPARE(kFullProtocolNames.value(kProtocolAoaNodeFrame0), QStringLiteral("Zolta_Pellaron_AOA_Node_Frame0"));
        // No protocol is entered under 8; value() then answers with a default, empty string
        // instead of failing.
        QCOMPARE(kFullProtocolNames.value(ProtocolType(8)), QString());
        QCOMPARE(kProtocolNames.value(ProtocolType(8)), QString());
        QCOMPARE(kFullProtocolNames.value(ProtocolType(128)), QStringLiteral("NMEA0183"));
        QCOMPARE(kFullProtocolNames.value(kProtocolUbx), QStringLiteral("UBX"));
        QCOMPARE(kFullProtocolNames.keys().size(), 10);

        // Both enumerations travel in QVariants by their registered names;
        // a QVariant holding the byte as an int converts to them.
        QCOMPARE(QMetaType::type("Pellaron::ProtocolType"), qMetaTypeId<ProtocolType>());
        QCOMPARE(QMetaType::type("Pellaron::LPSMode"), qMetaTypeId<LPSMode>());
        QCOMPARE(QVariant(int(kProtocolNmea0183)).value<ProtocolType>(), kProtocolNmea0183);
        QCOMPARE(QVariant::fromValue(kProtocolUbx).value<ProtocolType>(), kProtocolUbx);

        QCOMPARE(kProtocolFrameLengths.size(), 9);
        // UBX has a full name above but no length here, so a lookup by name must expect a missing
        // entry.
        QVERIFY(!kProtocolFrameLengths.contains("UBX"));
        QCOMPARE(kProtocolFrameLengths.value("Anchor_Frame0"), 896);
        QCOMPARE(kProtocolFrameLengths.value("AOA_Node_Frame0"), 22);

        QCOMPARE(kModeNames.size(), 15);
        // The mode itself is the index, so the list has to keep the order of the LPSMode values.
        QCOMPARE(kModeNames.at(kCMMode), QStringLiteral("CM_MODE"));
        QCOMPARE(kModeNames.at(kLPMode3), QStringLiteral("LP_MODE3"));
        QCOMPARE(kModeNames.at(kLPMode6), QStringLiteral("LP_MODE6"));

        QCOMPARE(kSeriesNames.size(), 17);
        QCOMPARE(kSeriesNames.value(0), QStringLiteral("Corvessa R01"));
        QCOMPARE(kSeriesNames.value(16), QStringLiteral("Pellaron K13"));

        QCOMPARE(kRefreshRates.value(kLPMode5).last(), QStringLiteral("200"));
        QVERIFY(!kRefreshRates.contains(kDTMode0));

        QVERIFY(!kWirelessNodeLimits.value(kLPMode5).contains(kRoleConsole));
        // The keys are compared as a list, so their order counts as well as their presence.
        QCOMPARE(kWirelessNodeLimits.value(kDTMode0).keys(), (QList<Role>{kRoleMaster, kRoleSlave}));
        QCOMPARE(kWirelessNodeLimits.value(kDTMode0).value(kRoleSlave), 255);
        QCOMPARE(kWirelessNodeLimits.value(kLPMode4).value(kRoleAnchor), 120);
        // contains() is asked because value() would give the same empty result for a missing mode
        // and for a mode without roles.
        for (LPSMode mode : {kDTMode1, kDTMode2, kDTMode3, kReservedMode, kCMMode, kAHRSMode})
            QVERIFY(!kWirelessNodeLimits.contains(mode));
        QCOMPARE(kMsWaitAfterRestart, 1700);
    }

    void parameterFrameCheckSum()
    {
        char frame[128] = {};
        updateFrameCheckSum(frame);
        QCOMPARE(frame[127], char(0));
        // Bytes 0 and 126 are the two ends of the summed range: a sum that missed the first would
        // give 100, one that missed the last 200.
        frame[0] = char(200);
        frame[126] = char(100); // 300 wraps to 44
        updateFrameCheckSum(frame);
        QCOMPARE(quint8(frame[127]), quint8(44));
    }
};

ZTEST_GUILESS_MAIN(TestPellaronVocabulary)
#include "tst_pellaronvocabulary.moc"
