#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

class QComboBox;

namespace Pellaron {

// Setting item "Math Model": the math model (model, 0 to 2) in a combo box
// "MATH_MODEL0" to "MATH_MODEL2". A choice is kept in the displayed frame
// like the other items' edits, so a refresh of the page shows it. A model
// the node reports outside 0 to 2 is shown as its current one and written
// back unchanged.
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
    // The model of an entry: its index, or the kept entry's value.
    quint8 modelOf(int index) const;

    static constexpr int kModels = 3;

    QComboBox* comboBox_;
};

} // namespace Pellaron
