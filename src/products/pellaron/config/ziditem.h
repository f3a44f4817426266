#pragma once

#include "products/pellaron/config/zbytespinboxitem.h"

namespace Pellaron {

// Setting item "ID": the node id. Its range follows the node count of the
// mode and role: 0 to capacity - 1 in DR_MODE0, else 0 to the limit of the
// role in the local mode chosen on the page - 1 (0 to 254 at start).
class ZIdItem : public ZByteSpinBoxItem
{
    Q_OBJECT
public:
    explicit ZIdItem(QWidget* parent = nullptr);

    void updateUI() override;

    // The id of the node on the cable, -1 before the first read.
    int idOfNodeConnectedDirectly() const { return idOfNodeConnectedDirectly_; }
    void setIdOfNodeConnectedDirectly(int id) { idOfNodeConnectedDirectly_ = id; }

protected:
    bool isAsRead() const override;

private:
    int idOfNodeConnectedDirectly_ = -1;
};

} // namespace Pellaron
