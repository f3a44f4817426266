/*
 * Filters drags by the MIME type in mimeType_ and passes the dropped bytes to handleDropData,
 * which a subclass implements. Enter, move and drop repeat the same test, and while the type is
 * empty all three refuse.
 */
#include "common/widgets/zdropablecontainerwidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

ZDropableContainerWidget::ZDropableContainerWidget(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
}

void ZDropableContainerWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!mimeType_.isEmpty() && event->mimeData()->hasFormat(mimeType_))
        event->accept();
    else
        event->ignore();
}

void ZDropableContainerWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!mimeType_.isEmpty() && event->mimeData()->hasFormat(mimeType_))
        event->accept();
    else
        event->ignore();
}

void ZDropableContainerWidget::dropEvent(QDropEvent* event)
{
    if (mimeType_.isEmpty() || !event->mimeData()->hasFormat(mimeType_)) {
        event->ignore();
        return;
    }
    // Replaces the proposed action, so the drag's source is told of a move.
    event->setDropAction(Qt::MoveAction);
    event->accept();
    handleDropData(event->mimeData()->data(mimeType_));
}
