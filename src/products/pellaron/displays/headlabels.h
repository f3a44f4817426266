#pragma once

#include <QtGlobal>

class QLayout;
class QWidget;
class ZLabel;

namespace Pellaron {

// The header values most frame windows show of the sending node:
// localTime(ms), systemTime(ms) and voltage(V).
class HeadLabels
{
public:
    // Makes the three labels, children of parent.
    void create(QWidget* parent);
    // Adds them to the layout, in this order.
    void addTo(QLayout* layout) const;
    // The times in decimal, the voltage in V (mV / 1000).
    void show(quint32 localTime, quint32 systemTime, quint16 millivolts);
    // Empties the three values.
    void clear();

    ZLabel* localTimeLabel_ = nullptr;
    ZLabel* systemTimeLabel_ = nullptr;
    ZLabel* voltageLabel_ = nullptr;
};

} // namespace Pellaron
