#include "products/pellaron/displays/widgetvector3d.h"

#include "common/widgets/zflowlayout.h"
#include "common/widgets/zlabel.h"
#include "products/pellaron/displays/framelabels.h"

#include <QLabel>

namespace Pellaron {

WidgetVector3D::WidgetVector3D(const QString& title, QWidget* parent)
    : QWidget(parent)
    , xLabel_(new ZLabel(QStringLiteral("x: "), this, kValueWidth))
    , yLabel_(new ZLabel(QStringLiteral("y: "), this, kValueWidth))
    , zLabel_(new ZLabel(QStringLiteral("z: "), this, kValueWidth))
{
    // On one line where the column has the room; where it is narrow (a
    // large font, a small screen) the values wrap under each other rather
    // than hide behind a sideways scroll.
    auto* layout = new ZFlowLayout(this);
    layout->setPreferredLineLength(4);
    // The rows stand one below the other (up to seven in a window, more in
    // tiles): the column's spacing parts them, the style's margins above and
    // below each would take the raw frame pane's room on small screens.
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(margins.left(), 0, margins.right(), 0);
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
