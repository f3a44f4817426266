#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

class QSlider;
class QSpinBox;

namespace Pellaron {

// Setting item "Filter Factor": filterFactor (0 to 255) in a spin box and
// a slider that mirror each other; a write takes the slider's value.
class ZFilterFactorItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    explicit ZFilterFactorItem(QWidget* parent = nullptr);

    void updateUI() override;
    void updateData() override;

    QSpinBox* spinBox() const { return spinBox_; }
    QSlider* slider() const { return slider_; }

private:
    void handleSliderValueChanged(int value);
    void handleSpinBoxEditingFinished();

    QSpinBox* spinBox_;
    QSlider* slider_;
};

} // namespace Pellaron
