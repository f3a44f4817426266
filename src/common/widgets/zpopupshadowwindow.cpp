/*
 * Shows a translucent window around a content widget that carries the shadow. The content has to
 * be in contentLayout() before popup(), which takes the size from it.
 */
#include "common/widgets/zpopupshadowwindow.h"

#include "common/widgets/zscreenfit.h"

#include <QCursor>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>

ZPopupShadowWindow::ZPopupShadowWindow(QWidget* parent)
    : QWidget(parent)
    , content_(nullptr)
    , contentLayout_(nullptr)
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QHBoxLayout(this);
    // The see-through margin is where the shadow shows.
    layout->setContentsMargins(10, 10, 10, 10);
    content_ = new QWidget(this);
    layout->addWidget(content_);
    auto* shadow = new QGraphicsDropShadowEffect(content_);
    shadow->setBlurRadius(10.0);
    shadow->setOffset(2.0, 2.0);
    content_->setGraphicsEffect(shadow);
    contentLayout_ = new QHBoxLayout(content_);
}

void ZPopupShadowWindow::popup(QPoint /*pos*/)
{
    ZScreenFit::placeAt(this, QCursor::pos());
    show();
    raise();
    // Hiding hangs on losing activation, so the window has to gain it first.
    activateWindow();
}

void ZPopupShadowWindow::changeEvent(QEvent* event)
{
    // The event also comes when the window gains activation, hence the second test.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        hide();
}
