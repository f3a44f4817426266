/*
 * Fills the label's rectangle before QLabel draws, as WA_OpaquePaintEvent requires.
 */
#include "common/widgets/zopaquelabel.h"

#include <QPainter>

ZOpaqueLabel::ZOpaqueLabel(QWidget* parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZOpaqueLabel::paintEvent(QPaintEvent* event)
{
    {
        // Must end before QLabel opens its own painter on this widget, hence the inner block.
        QPainter painter(this);
        painter.fillRect(rect(), palette().brush(backgroundRole()));
    }
    QLabel::paintEvent(event);
}
