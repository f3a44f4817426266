#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QWidget>

class QToolButton;

namespace Pellaron {

// Setting item "Indicator Light": bit 0 of onOffControl as a switch. The
// other bits of the byte are never changed: they travel as read.
class ZOnOffItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    explicit ZOnOffItem(QWidget* parent = nullptr);

    void updateUI() override;
    void updateData() override;

    QToolButton* switchButton() const { return switch_; }

private:
    void handleClicked(bool checked);

    QToolButton* switch_;
};

} // namespace Pellaron
