/*
 * Raises the scroll area's minimum width to what its content's layout needs, within a limit.
 */
#include "customize_protocol/flowscrollarea.h"

#include <QLayout>
#include <QStyle>

namespace CustomizeProtocol {

FlowScrollArea::FlowScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
}

QSize FlowScrollArea::minimumSizeHint() const
{
    QSize least = QScrollArea::minimumSizeHint();
    if (widget() && widget()->layout()) {
        // The frame and the vertical scroll bar take room from the content, so they are added; a
        // sum of 520 is cut to 400.
        const int width = widget()->layout()->minimumSize().width() + 2 * frameWidth() +
                          style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        least.setWidth(qMax(least.width(), qMin(width, kLeastWidthLimit)));
    }
    return least;
}

} // namespace CustomizeProtocol
