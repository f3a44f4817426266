#pragma once

#include <QStringList>
#include <QVector>

class QWidget;

// The serial link's lists and its start-up wiring.
class ZSerialPortCommon
{
public:
    ZSerialPortCommon() = delete;

    // Each value as decimal text, in the same order.
    static QStringList toStrings(const QVector<int>& values);

    // The 18 baud rates offered in the user interface, ascending.
    static const QVector<int> baudRates;
    // The same as decimal text (the terminal's default list).
    static const QStringList baudRateStrings;
    static const QVector<int> refreshRates;
    static const QStringList refreshRateStrings;

    // Called once by the main window: makes the serial terminal window with
    // the one port, installs the send, reply-time and baud-rate handles of
    // the interface manager on that port, tells the manager of every open
    // and close, and has the manager deleted when the terminal goes.
    static void init(QWidget* parent);
};
