/*
 * Tells left from right clicks on release, after the base class has handled the event, and sends a
 * signal for each. A right click first opens the panel at the cursor.
 */
#include "common/widgets/toolbuttonwithmenuwidget.h"

#include "common/widgets/menuwidget.h"
#include "common/widgets/zscreenfit.h"

#include <QCursor>
#include <QMouseEvent>

ToolButtonWithMenuWidget::ToolButtonWithMenuWidget(const QIcon& icon, const QString& text, QWidget* parent)
    : QToolButton(parent)
    , panel_(new MenuWidget(this))
{
    setIcon(icon);
    setText(text);
    setAutoRaise(true);
}

void ToolButtonWithMenuWidget::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) {
        emit leftButtonClicked();
    } else if (event->button() == Qt::RightButton) {
        // Placed before it is shown, so that it does not appear elsewhere first.
        ZScreenFit::placeAt(panel_, QCursor::pos());
        panel_->show();
        emit rightButtonClicked();
    }
}
