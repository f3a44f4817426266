/*
 * Defines the constant tables of the UWB vocabulary and the functions that build column and
 * resource names from them. The short protocol names are the source of two further tables, the
 * full names and the frame lengths, which are computed from them during static initialization. The
 * name functions share one pattern: quantity, optional suffix, optional bracketed node label,
 * unit. At the end stands the checksum helper for parameter frames, which uses none of the tables.
 */
#include "products/pellaron/protocols/pellaron.h"

#include "common/zalgo.h"
#include "common/zlog.h"
#include "common/zmessagehandler.h"

namespace Pellaron {

// Definition order is the order of construction.

namespace Name {
// The unit brings its own parentheses, so the compose functions only append it and a quantity
// without a unit needs no special case. These texts end up in export headers and resource names,
// so changing one renames columns.
const NameUnit localTime{QStringLiteral("localTime"), QStringLiteral("(ms)")};
const NameUnit systemTime{QStringLiteral("systemTime"), QStringLiteral("(ms)")};
const NameUnit voltage{QStringLiteral("voltage"), QStringLiteral("(V)")};
const NameUnit pos{QStringLiteral("pos"), QStringLiteral("(m)")};
const NameUnit vel{QStringLiteral("vel"), QStringLiteral("(m/s)")};
const NameUnit eop{QStringLiteral("eop"), QStringLiteral("(m)")};
// The text "g" stands for the angular rate in rad/s, not for gravity: the x column reads
// g_x(rad/s), beside a_x(m/s^2) for the acceleration.
const NameUnit imuGyro{QStringLiteral("g"), QStringLiteral("(rad/s)")};
const NameUnit imuAcc{QStringLiteral("a"), QStringLiteral("(m/s^2)")};
const NameUnit angle{QStringLiteral("angle"), QStringLiteral("(deg)")};
const NameUnit dis{QStringLiteral("dis"), QStringLiteral("(m)")};
const NameUnit quaternion{QStringLiteral("q"), QString()};
const NameUnit nodeCount{QStringLiteral("nodeCount"), QString()};
const NameUnit role{QStringLiteral("role"), QString()};
const NameUnit id{QStringLiteral("id"), QString()};
const NameUnit fpRssi{QStringLiteral("fpRssi"), QStringLiteral("(dB)")};
const NameUnit rxRssi{QStringLiteral("rxRssi"), QStringLiteral("(dB)")};
const NameUnit packetLossRate{QStringLiteral("plr"), QString()};
} // namespace Name

// LP_MODE5 has no console entry, so reading that role with value() gives 0, the same as for a role
// that cannot occur. Test for the mode's key first where "no limits known" must differ from "none
// allowed".
const QMap<LPSMode, QMap<Role, int>> kWirelessNodeLimits = {
    {kLPMode0, {{kRoleAnchor, 8}, {kRoleTag, 40}, {kRoleConsole, 1}}},
    {kLPMode1, {{kRoleAnchor, 30}, {kRoleTag, 40}, {kRoleConsole, 1}}},
    {kLPMode2, {{kRoleAnchor, 14}, {kRoleTag, 200}, {kRoleConsole, 1}}},
    {kLPMode3, {{kRoleAnchor, 14}, {kRoleTag, 100}, {kRoleConsole, 1}}},
    {kLPMode4, {{kRoleAnchor, 120}, {kRoleTag, 40}, {kRoleConsole, 1}}},
    {kLPMode5, {{kRoleAnchor, 4}, {kRoleTag, 4}}},
    {kLPMode6, {{kRoleAnchor, 6}, {kRoleTag, 17}, {kRoleConsole, 1}}},
    {kDTMode0, {{kRoleSlave, 255}, {kRoleMaster, 1}}},
    {kDRMode0, {{kRoleNode, 50}}},
};

const QMap<LPSMode, QStringList> kRefreshRates = {
    {kLPMode0, {"1", "2", "5", "10", "25", "50"}},
    {kLPMode1, {"1", "2", "5", "10", "20"}},
    {kLPMode2, {"1", "2", "5", "10"}},
    {kLPMode3, {"1", "5", "25"}},
    {kLPMode4, {"1", "2", "5", "10"}},
    {kLPMode5, {"1", "2", "5", "10", "25", "50", "100", "200"}},
    {kLPMode6, {"1", "2", "5", "10", "25", "50", "100"}},
};

// Must stay above kFullProtocolNames and kProtocolFrameLengths: both are filled from this map, and
// within one source file statics are constructed from top to bottom. Moved below them, it would be
// read before its construction.
const QMap<ProtocolType, QString> kProtocolNames = {
    {kProtocolAnchorFrame0, QStringLiteral("Anchor_Frame0")},
    {kProtocolTagFrame0, QStringLiteral("Tag_Frame0")},
    {kProtocolNodeFrame0, QStringLiteral("Node_Frame0")},
    {kProtocolNodeFrame1, QStringLiteral("Node_Frame1")},
    {kProtocolNodeFrame2, QStringLiteral("Node_Frame2")},
    {kProtocolNodeFrame3, QStringLiteral("Node_Frame3")},
    {kProtocolNodeFrame4, QStringLiteral("Node_Frame4")},
    {kProtocolAoaNodeFrame0, QStringLiteral("AOA_Node_Frame0")},
    {kProtocolNmea0183, QStringLiteral("NMEA0183")},
    {kProtocolUbx, QStringLiteral("UBX")},
};

namespace {
QMap<ProtocolType, QString> fullProtocolNames()
{
    const QString prefix = QStringLiteral("Zolta_Pellaron_");
    QMap<ProtocolType, QString> names;
    // Types below 128, the value of kProtocolNmea0183, get the prefix: type 1 becomes
    // Zolta_Pellaron_Tag_Frame0, while 128 stays NMEA0183. A new frame type numbered above 128
    // would stay without the prefix.
    for (auto it = kProtocolNames.cbegin(); it != kProtocolNames.cend(); ++it)
        names.insert(it.key(), it.key() < kProtocolNmea0183 ? prefix + it.value() : it.value());
    return names;
}

// The keys are the short names, so a lookup with a full name such as Zolta_Pellaron_Tag_Frame0
// finds nothing and value() gives 0, as it does for UBX.
QHash<QString, int> protocolFrameLengths()
{
    return {
        {kProtocolNames.value(kProtocolAnchorFrame0), 896}, {kProtocolNames.value(kProtocolTagFrame0), 128},
        {kProtocolNames.value(kProtocolNodeFrame0), 10},    {kProtocolNames.value(kProtocolNodeFrame1), 10},
        {kProtocolNames.value(kProtocolNodeFrame2), 10},    {kProtocolNames.value(kProtocolNodeFrame3), 10},
        {kProtocolNames.value(kProtocolNodeFrame4), 21},    {kProtocolNames.value(kProtocolAoaNodeFrame0), 22},
        {kProtocolNames.value(kProtocolNmea0183), 20},
    };
}
} // namespace

const QMap<ProtocolType, QString> kFullProtocolNames = fullProtocolNames();
const QHash<QString, int> kProtocolFrameLengths = protocolFrameLengths();

namespace {
// The registration is the side effect of initializing these constants; their values are not read
// here. The registered texts carry the namespace, so code that looks a type up by name must spell
// it the same way.
[[maybe_unused]] const int modeMetaTypeId = qRegisterMetaType<LPSMode>("Pellaron::LPSMode");
[[maybe_unused]] const int protocolTypeMetaTypeId = qRegisterMetaType<ProtocolType>("Pellaron::ProtocolType");
}

// The position is the enum value, so the order must follow LPSMode: index 10 is DR_MODE0 and index
// 11 is LP_MODE3. Reserved keeps its place, since leaving it out would shift the names after it.
const QStringList kModeNames = {
    QStringLiteral("LP_MODE0"), QStringLiteral("LP_MODE1"), QStringLiteral("LP_MODE2"),  QStringLiteral("DT_MODE0"),
    QStringLiteral("DT_MODE1"), QStringLiteral("DT_MODE2"), QStringLiteral("DT_MODE3"),  QStringLiteral("Reserved"),
    QStringLiteral("CM_MODE"),  QStringLiteral("AHRS_MODE"), QStringLiteral("DR_MODE0"), QStringLiteral("LP_MODE3"),
    QStringLiteral("LP_MODE4"), QStringLiteral("LP_MODE5"), QStringLiteral("LP_MODE6"),
};

const QMap<int, QString> kSeriesNames = {
    {0, QStringLiteral("Corvessa R01")}, {1, QStringLiteral("Corvessa R02")}, {2, QStringLiteral("Corvessa R03")},
    {3, QStringLiteral("Corvessa R04")}, {4, QStringLiteral("Pellaron K01")}, {5, QStringLiteral("Pellaron K02")},
    {6, QStringLiteral("Pellaron K03")}, {7, QStringLiteral("Pellaron K04")}, {8, QStringLiteral("Pellaron K05")},
    {9, QStringLiteral("Pellaron K06")}, {10, QStringLiteral("Pellaron K07")}, {11, QStringLiteral("Pellaron K08")},
    {12, QStringLiteral("Pellaron K09")}, {13, QStringLiteral("Pellaron K10")}, {14, QStringLiteral("Pellaron K11")},
    {15, QStringLiteral("Pellaron K12")}, {16, QStringLiteral("Pellaron K13")},
};

// Returning nothing for an empty text lets callers append the result without a check; "[]" would
// otherwise appear in names without a node.
QString bracketed(const QString& text)
{
    return text.isEmpty() ? QString() : QStringLiteral("[%1]").arg(text);
}

// The suffix may already hold a bracketed label: "x[T3]" gives pos_x[T3](m), with the label before
// the unit. An empty suffix also drops the underscore, giving voltage(V).
QString composeName(const NameUnit& nameUnit, const QString& suffix)
{
    QString name = nameUnit.first;
    if (!suffix.isEmpty())
        name += QLatin1Char('_') + suffix;
    return name + nameUnit.second;
}

QString composeNodeName(const NameUnit& nameUnit, const QString& nodeLabel)
{
    // Unlike composeName(), no underscore is set before the label.
    return nameUnit.first + bracketed(nodeLabel) + nameUnit.second;
}

QStringList composeXyzNames(const NameUnit& nameUnit, const QString& nodeLabel)
{
    const QString label = bracketed(nodeLabel);
    // The order x, y, z matters to callers that match the names to values by position.
    return {composeName(nameUnit, QStringLiteral("x") + label), composeName(nameUnit, QStringLiteral("y") + label),
            composeName(nameUnit, QStringLiteral("z") + label)};
}

QStringList composeIndexedNames(const NameUnit& nameUnit, int count, const QString& nodeLabel)
{
    const QString label = bracketed(nodeLabel);
    QStringList names;
    // With count 2 and label "5", dis gives dis_0[5](m) and dis_1[5](m); a count of 0 gives an
    // empty list.
    for (int i = 0; i < count; ++i)
        names << composeName(nameUnit, QString::number(i) + label);
    return names;
}

} // namespace Pellaron

void updateFrameCheckSum(char (&frame)[128])
{
    // Byte 127 is left out of the sum, so its old content has no influence. Call this after the
    // last change to the other bytes; a later change leaves the sum stale.
    const quint64 sum = ZAlgo::getCheckSum(frame, 127);
    if (ZMessageHandler::isDebugOutputEnabled())
        zDebug() << "std::accumulate:" << sum;
    // Only the low byte is kept: a sum of 0x1234 stores 0x34.
    frame[127] = static_cast<char>(sum & 0xFF);
}
