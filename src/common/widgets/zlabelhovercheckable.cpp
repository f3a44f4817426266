/*
 * Lets QLabel handle each event first, then emits hoverChanged: true on entering, false on
 * leaving.
 */
#include "common/widgets/zlabelhovercheckable.h"

void ZLabelHoverCheckable::enterEvent(QEvent* event)
{
    QLabel::enterEvent(event);
    emit hoverChanged(true);
}

void ZLabelHoverCheckable::leaveEvent(QEvent* event)
{
    QLabel::leaveEvent(event);
    emit hoverChanged(false);
}
