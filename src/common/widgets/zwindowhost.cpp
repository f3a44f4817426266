#include "common/widgets/zwindowhost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>

ZWindowHost::ZWindowHost(QWindow* window, const QString& name, QWidget* parent)
    : QWidget(parent)
    , window_(window)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kFrameWidth, kFrameWidth, kFrameWidth, kFrameWidth);
    container_ = QWidget::createWindowContainer(window, this);
    container_->setFocusPolicy(Qt::StrongFocus);
    container_->setAccessibleName(name);
    layout->addWidget(container_);
    setSizePolicy(container_->sizePolicy());
    container_->installEventFilter(this);
    window->installEventFilter(this);
    // Clicked, the embedded window takes the keyboard from the window
    // system, and the container then lets the widgets' focus go (it
    // follows the same signal, connected when it was made, before this):
    // the focus is the container's, as after a Tab to it.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focused) {
        if (focused == window_ && !container_->hasFocus() && container_->isEnabled())
            container_->setFocus(Qt::ActiveWindowFocusReason);
    });
}

bool ZWindowHost::isHostedContainer(const QWidget* widget)
{
    auto* host = widget ? qobject_cast<const ZWindowHost*>(widget->parentWidget()) : nullptr;
    return host && host->container_ == widget;
}

bool ZWindowHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == container_) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            update();
        // The keyboard stays with the widgets when the focus comes by key or
        // by the program (the container would hand it to the embedded
        // window, which keeps it): the graph takes no keys of its own.
        if (event->type() == QEvent::FocusIn)
            return true;
    } else if (watched == window_ && event->type() == QEvent::KeyPress) {
        // The embedded window has the keyboard: Tab goes on as from the
        // container.
        auto* key = static_cast<QKeyEvent*>(event);
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
                moveFocusOn(false);
                return true;
            }
            if (key->key() == Qt::Key_Tab) {
                moveFocusOn(true);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ZWindowHost::moveFocusOn(bool next)
{
    QWidget* top = window();
    if (!container_->hasFocus())
        container_->setFocus(Qt::OtherFocusReason);
    // the keyboard back to the widgets' window
    top->activateWindow();
    QKeyEvent press(QEvent::KeyPress, next ? Qt::Key_Tab : Qt::Key_Backtab,
                    next ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(container_, &press);
}

void ZWindowHost::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (!container_->hasFocus())
        return;
    QPainter painter(this);
    QPen pen(palette().color(QPalette::Highlight), kFrameWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal half = kFrameWidth / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}
