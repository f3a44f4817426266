#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

class QComboBox;

namespace Pellaron {

// Setting item "Math Model": the math model (model, 0 to 2) in a combo box
// "MATH_MODEL0" to "MATH_MODEL2". A choice is kept in the displayed frame
// like the other items' edits, so a refresh of the page shows it. A model
// read outside 0 to 2 shows no choice and is written unchanged (noted).
class ZMathModelItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    explicit ZMathModelItem(QWidget* parent = nullptr);

    void updateUI() override;
    void updateData() override;

    QComboBox* comboBox() const { return comboBox_; }

private:
    void handleActivated(int index);

    QComboBox* comboBox_;
};

} // namespace Pellaron
