#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

class QComboBox;

namespace Pellaron {

// Setting item "Baudrate": the node's serial baud rate (baudRate). The rates
// offered follow the last system frame: from 115200 up to 1000000 on the
// series 2 and 3, up to 3000000 on the others. A rate the node reports that
// is not offered is shown as the node's current one and written back
// unchanged.
class ZBaudrateItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    explicit ZBaudrateItem(QWidget* parent = nullptr);

    void updateUI() override;
    // The rate chosen; with none (empty list) the rate read is written
    // unchanged and noted.
    void updateData() override;

    // The list becomes the entries first to last of Product::kBaudrateStrings.
    void setBaudrates(int first, int last);

    QComboBox* comboBox() const { return comboBox_; }

signals:
    void currentBaudrateChanged();

private:
    void handleActivated(int index);

    QComboBox* comboBox_;
};

} // namespace Pellaron
