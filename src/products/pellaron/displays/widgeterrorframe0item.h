#pragma once

#include "products/pellaron/displays/decoderspecialitem.h"

#include <QPointer>

namespace Pellaron {

class WidgetErrorFrame0;

// The error frame decoder's window item: makes the "Error Info" pop-up
// (hidden) at the first error frame and refreshes it whenever the decoder
// marks new reports, shown or not.
class WidgetErrorFrame0Item : public DecoderSpecialItem
{
    Q_OBJECT
public:
    explicit WidgetErrorFrame0Item(QObject* parent);

    WidgetErrorFrame0* window() const;

    void handleResourceGenerated() override;
    void handleResourceUpdated() override;

private:
    QPointer<WidgetErrorFrame0> window_;
};

} // namespace Pellaron
