#pragma once

#include "products/pellaron/displays/decoderspecialitem.h"

#include <QPointer>

namespace Pellaron {

class WidgetNodeFrame0;

// The node frame 0 decoder's window item: makes the "Data Transmission"
// window (hidden) at the first node frame 0 and refreshes it whenever the
// decoder marks new records, shown or not.
class WidgetNodeFrame0Item : public DecoderSpecialItem
{
    Q_OBJECT
public:
    explicit WidgetNodeFrame0Item(QObject* parent);

    WidgetNodeFrame0* window() const;

    void handleResourceGenerated() override;
    void handleResourceUpdated() override;

private:
    QPointer<WidgetNodeFrame0> window_;
};

} // namespace Pellaron
