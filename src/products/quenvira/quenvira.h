#pragma once

#include <QMap>
#include <QString>

// The vocabulary of the time-of-flight sensor.
namespace Quenvira {

// Output protocols of the sensor by number: 0 "Zolta_Quenvira_Frame0".
extern const QMap<int, QString> kFullProtocolNames;

} // namespace Quenvira
