#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

#include "common/widgets/zkeptvalue.h"

namespace Pellaron {

// Setting item "Tx Gain(dB)": the transmit gain (txPower, steps of 0.5 dB,
// byte = gain x 2), 0 to 33.5 dB. An entry is snapped to the 0.5 dB grid
// when the user leaves the box. A gain the node reports above 33.5 dB is
// shown as it is, marked as its current value, and written back unchanged
// unless the user enters another.
class ZTxPowerItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    explicit ZTxPowerItem(QWidget* parent = nullptr);

    void updateUI() override;
    void updateData() override;

    ZKeptValueDoubleSpinBox* spinBox() const { return spinBox_; }

    // The byte of a gain in dB: the gain snapped to the nearest 0.5 dB
    // (halves away from zero) times 2.
    static quint8 gainByte(double gainDb);

private:
    void handleEditingFinished();

    ZKeptValueDoubleSpinBox* spinBox_;
};

} // namespace Pellaron
