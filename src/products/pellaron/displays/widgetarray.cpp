#include "products/pellaron/displays/widgetarray.h"

#include "common/widgets/zflowlayout.h"
#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"

namespace Pellaron {

WidgetArray::WidgetArray(const QString& title, int count, QWidget* parent, int columns)
    : QGroupBox(title, parent)
{
    // columns to a line where the box has the room, fewer where it is
    // narrow: every value stays in view
    auto* layout = new ZFlowLayout(this);
    layout->setPreferredLineLength(qMax(1, columns));
    labels_.reserve(qMax(0, count));
    for (int i = 0; i < count; ++i) {
        auto* label = new ZLabel(QStringLiteral("%1: ").arg(i), this, kValueWidth);
        layout->addWidget(label);
        labels_.append(label);
    }
}

void WidgetArray::setValue(int index, float value)
{
    if (index >= 0 && index < labels_.size())
        setLabelNumber(labels_.at(index), value);
}

void WidgetArray::clear()
{
    for (ZLabel* label : qAsConst(labels_))
        clearLabel(label);
}

} // namespace Pellaron
