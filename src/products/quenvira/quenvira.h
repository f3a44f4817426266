#pragma once

#include <QMap>
#include <QString>

// The vocabulary of the time-of-flight sensor.
namespace Quenvira {

// Output protocols of the sensor by number.
enum ProtocolType : int {
    kProtocolFrame0 = 0, // the 16-byte distance frame, 57 00
};

// Full names of the output protocols: 0 "Zolta_Quenvira_Frame0". The
// sensor's output decoder and the parameter reply's protocol switch take
// their name from here; the program's list of protocol names includes it.
extern const QMap<int, QString> kFullProtocolNames;

} // namespace Quenvira
