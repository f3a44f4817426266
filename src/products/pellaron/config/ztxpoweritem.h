#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

class QDoubleSpinBox;

namespace Pellaron {

// Setting item "Tx Gain(dB)": the transmit gain (txPower, steps of 0.5 dB,
// byte = gain x 2), 0 to 33.5 dB. An entry is snapped to the 0.5 dB grid
// when the user leaves the box. A byte read above 67 shows as 33.5 and is
// written unchanged unless the user edits it (noted).
class ZTxPowerItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    explicit ZTxPowerItem(QWidget* parent = nullptr);

    void updateUI() override;
    void updateData() override;

    QDoubleSpinBox* spinBox() const { return spinBox_; }

    // The byte of a gain in dB: the gain snapped to the nearest 0.5 dB
    // (halves away from zero) times 2.
    static quint8 gainByte(double gainDb);

private:
    void handleEditingFinished();
    bool isReadValueShown() const;

    QDoubleSpinBox* spinBox_;
    int clampedFrom_ = -1; // the byte read when the box shows it clamped
};

} // namespace Pellaron
