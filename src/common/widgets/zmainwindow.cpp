#include "common/widgets/zmainwindow.h"

#include "common/widgets/zscreenfit.h"
#include "common/widgets/ztoolbar.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QShowEvent>

void bringBack(QWidget* window)
{
    if (!window)
        return;
    const QPoint place = window->pos();
    window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    window->move(place);
    // Where it was, as far as that is on the screen.
    ZScreenFit::fitIntoScreen(window);
}

ZMainWindow::ZMainWindow(QWidget* /*parent*/)
    : QMainWindow(nullptr)
    , toolBar_(new ZToolBar(this))
{
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    // Narrower than its actions where the window has no room for them all
    // (a small screen, a large font): those that do not fit are in the
    // bar's extension menu.
    toolBar_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    toolBar_->setMovable(false);
    addToolBar(Qt::TopToolBarArea, toolBar_);
    setCentralWidget(new QWidget(this));
}

ZMainWindow::ZMainWindow(const QIcon& icon, const QString& title, QWidget* parent)
    : ZMainWindow(parent)
{
    setWindowIcon(icon);
    setWindowTitle(title);
}

QAction* ZMainWindow::actionVisible()
{
    if (actionVisible_)
        return actionVisible_;
    actionVisible_ = new QAction(windowIcon(), windowTitle(), this);
    connect(actionVisible_, &QAction::triggered, this, [this] { bringBack(this); });
    return actionVisible_;
}

void ZMainWindow::handleVisibleChanged(bool /*visible*/)
{
}

void ZMainWindow::showEvent(QShowEvent* event)
{
    // Opened no larger than the screen has room for, and on it; a window
    // nobody sized opens as large as it would like, as far as there is room.
    if (!event->spontaneous()) {
        if (testAttribute(Qt::WA_Resized))
            ZScreenFit::fitIntoScreen(this);
        else
            ZScreenFit::resizeToHint(this);
    }
    QWidget::showEvent(event);
    handleVisibleChanged(true);
    emit visibilityChanged(true);
}

void ZMainWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    handleVisibleChanged(false);
    emit visibilityChanged(false);
}

void ZMainWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    if (isMaximized()) {
        maximized_ = true;
        emit maximizeChanged(true);
    } else if (maximized_) {
        maximized_ = false;
        emit maximizeChanged(false);
    }
}

void ZMainWindow::keyPressEvent(QKeyEvent* event)
{
    // What a focused control leaves unhandled reaches the window.
    if (closesOnEscape_ && event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
