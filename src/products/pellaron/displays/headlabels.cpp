/*
 * Creates, lays out, fills and empties three labels for local time, system time and voltage.
 * create has to run first, since the other methods use the pointers it stores.
 */
#include "products/pellaron/displays/headlabels.h"

#include "products/pellaron/displays/framelabels.h"

#include <QLayout>

namespace Pellaron {

void HeadLabels::create(QWidget* parent)
{
    localTimeLabel_ = generateLocalTimeLabel(parent);
    systemTimeLabel_ = generateSystemTimeLabel(parent);
    voltageLabel_ = generateVoltageLabel(parent);
}

void HeadLabels::addTo(QLayout* layout) const
{
    layout->addWidget(localTimeLabel_);
    layout->addWidget(systemTimeLabel_);
    layout->addWidget(voltageLabel_);
}

// Integer times keep all their digits; the voltage is divided as float, so 3300 shows as 3.3.
void HeadLabels::show(quint32 localTime, quint32 systemTime, quint16 millivolts)
{
    setLabelNumber(localTimeLabel_, localTime);
    setLabelNumber(systemTimeLabel_, systemTime);
    setLabelNumber(voltageLabel_, float(millivolts) / 1000.0f);
}

void HeadLabels::clear()
{
    clearLabel(localTimeLabel_);
    clearLabel(systemTimeLabel_);
    clearLabel(voltageLabel_);
}

} // namespace Pellaron
