#include "products/pellaron/displays/widgetvector3d.h"

#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"

#include <QHBoxLayout>
#include <QLabel>

namespace Pellaron {

WidgetVector3D::WidgetVector3D(const QString& title, QWidget* parent)
    : QWidget(parent)
    , xLabel_(new ZLabel(QStringLiteral("x: "), this, kValueWidth))
    , yLabel_(new ZLabel(QStringLiteral("y: "), this, kValueWidth))
    , zLabel_(new ZLabel(QStringLiteral("z: "), this, kValueWidth))
{
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(new QLabel(title, this));
    layout->addWidget(xLabel_);
    layout->addWidget(yLabel_);
    layout->addWidget(zLabel_);
}

void WidgetVector3D::setValues(float x, float y, float z)
{
    setLabelNumber(xLabel_, x);
    setLabelNumber(yLabel_, y);
    setLabelNumber(zLabel_, z);
}

void WidgetVector3D::clear()
{
    clearLabel(xLabel_);
    clearLabel(yLabel_);
    clearLabel(zLabel_);
}

} // namespace Pellaron
