#pragma once

#include "device_link/system/pellaronrole.h"

#include <QHash>
#include <QMetaType>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

// The vocabulary of the UWB positioning product: output protocols, running
// modes, node roles, series names, refresh rates, node limits, waiting times
// and the name and unit pairs every export column and resource name of a UWB
// decoder is built from. The tables are constants made before main() and
// readable from any thread.
namespace Pellaron {

// The protocol a UWB node streams (also carried in its parameter frame).
enum ProtocolType : quint8 {
    kProtocolAnchorFrame0 = 0,
    kProtocolTagFrame0 = 1,
    kProtocolNodeFrame0 = 2,
    kProtocolNodeFrame1 = 3,
    kProtocolNodeFrame2 = 4,
    kProtocolNodeFrame3 = 5,
    kProtocolNodeFrame4 = 6,
    kProtocolAoaNodeFrame0 = 7,
    kProtocolNmea0183 = 128,
    kProtocolUbx = 129,
};

// Running mode of a UWB network. LP_MODE3 to LP_MODE6 follow DR_MODE0.
enum LPSMode : quint8 {
    kLPMode0 = 0,
    kLPMode1 = 1,
    kLPMode2 = 2,
    kDTMode0 = 3,
    kDTMode1 = 4,
    kDTMode2 = 5,
    kDTMode3 = 6,
    kReservedMode = 7,
    kCMMode = 8,
    kAHRSMode = 9,
    kDRMode0 = 10,
    kLPMode3 = 11,
    kLPMode4 = 12,
    kLPMode5 = 13,
    kLPMode6 = 14,
};

// A quantity's name and its unit, the unit with its parentheses (or empty).
using NameUnit = QPair<QString, QString>;

namespace Name {
extern const NameUnit localTime;
extern const NameUnit systemTime;
extern const NameUnit voltage;
extern const NameUnit pos;
extern const NameUnit vel;
extern const NameUnit eop;
extern const NameUnit imuGyro;
extern const NameUnit imuAcc;
extern const NameUnit angle;
extern const NameUnit dis;
extern const NameUnit quaternion;
extern const NameUnit nodeCount;
extern const NameUnit role;
extern const NameUnit id;
extern const NameUnit fpRssi;
extern const NameUnit rxRssi;
extern const NameUnit packetLossRate;
} // namespace Name

// Highest node count per role for each mode; a role without an entry has no
// nodes in that mode, a mode without an entry has no limits here.
extern const QMap<LPSMode, QMap<Role, int>> kWirelessNodeLimits;
// Output rates (Hz, as text) offered in the local-positioning modes.
extern const QMap<LPSMode, QStringList> kRefreshRates;
// Short frame names ("Anchor_Frame0" ...); a missing key gives an empty text.
extern const QMap<ProtocolType, QString> kProtocolNames;
// Protocol names under which the decoders register ("Zolta_Pellaron_" plus
// the short name; "NMEA0183" and "UBX" as they are).
extern const QMap<ProtocolType, QString> kFullProtocolNames;
// Frame length in bytes by short frame name ("UBX" has none).
extern const QHash<QString, int> kProtocolFrameLengths;
// Running-mode names indexed by LPSMode; not translated.
extern const QStringList kModeNames;
// Model names by the series number of the system frame.
extern const QMap<int, QString> kSeriesNames;

// Waiting times in milliseconds.
constexpr int kMsWaitAfterRead = 3000;
constexpr int kMsWaitAfterWrite = 5000;
constexpr int kMsWaitAfterRestart = 1700;
constexpr int kMsWaitAfterRestartInWirelessMode = 3000;

// "[text]"; empty for an empty text.
QString bracketed(const QString& text);
// name, "_" and the suffix when there is one, then the unit: pos_x(m).
QString composeName(const NameUnit& nameUnit, const QString& suffix);
// name, the bracketed node label, the unit: dis[A3](m).
QString composeNodeName(const NameUnit& nameUnit, const QString& nodeLabel);
// The x, y and z names: pos_x[T3](m), pos_y[T3](m), pos_z[T3](m).
QStringList composeXyzNames(const NameUnit& nameUnit, const QString& nodeLabel);
// count numbered names from 0: q_0[T1], q_1[T1] ...
QStringList composeIndexedNames(const NameUnit& nameUnit, int count, const QString& nodeLabel);

} // namespace Pellaron

Q_DECLARE_METATYPE(Pellaron::LPSMode)
Q_DECLARE_METATYPE(Pellaron::ProtocolType)

// Writes the 8-bit sum of bytes 0 to 126 of a 128-byte parameter frame into
// byte 127 and logs the full sum.
void updateFrameCheckSum(char (&frame)[128]);
