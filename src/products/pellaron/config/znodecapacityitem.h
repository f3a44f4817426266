#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QStringList>
#include <QWidget>

class QComboBox;

namespace Pellaron {

// Setting item "Capacity": the number of nodes the network is laid out for
// (nodeCapacity), "5", "10", "20", "50", and "2" behind a hidden feature.
// A capacity the node reports that is not offered is shown as the node's
// current one and written back unchanged; after the user changed the local
// mode it falls back to the first entry as if the user had chosen it.
class ZNodeCapacityItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    static const QString kHidedFeatureCode;

    explicit ZNodeCapacityItem(QWidget* parent = nullptr);

    void updateUI() override;
    void updateData() override;

    // The refresh rates (Hz, as text) a capacity allows in DR_MODE0; empty
    // for a capacity that is not in the table.
    static QStringList refreshRates(int capacity);

    QComboBox* comboBox() const { return comboBox_; }

signals:
    void capacityChanged();

private:
    void handleActivated(int index);
    void handleFeatureEnabled(bool enabled);

    QComboBox* comboBox_;
};

} // namespace Pellaron
