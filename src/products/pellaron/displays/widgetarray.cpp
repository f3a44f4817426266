#include "products/pellaron/displays/widgetarray.h"

#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"

#include <QGridLayout>

namespace Pellaron {

WidgetArray::WidgetArray(const QString& title, int count, QWidget* parent, int columns)
    : QGroupBox(title, parent)
{
    columns = qMax(1, columns);
    auto* layout = new QGridLayout(this);
    labels_.reserve(qMax(0, count));
    for (int i = 0; i < count; ++i) {
        auto* label = new ZLabel(QStringLiteral("%1: ").arg(i), this, kValueWidth);
        layout->addWidget(label, i / columns, i % columns);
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
