/*
 * Tracks whether the mouse is inside the panel and hides it after a delay once the mouse has left.
 */
#include "common/widgets/menuwidget.h"

#include <QTimer>

MenuWidget::MenuWidget(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
}

void MenuWidget::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    mouseInside_ = true;
}

void MenuWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    mouseInside_ = false;
    // The flag is read again after 100 ms, so a mouse that came back in the meantime keeps the
    // panel open.
    QTimer::singleShot(kHideDelayMs, this, [this] {
        if (!mouseInside_)
            hide();
    });
}
