#include "common/widgets/zfitscrollarea.h"

#include <QEvent>
#include <QLayout>
#include <QScrollBar>
#include <QStyle>

ZFitScrollArea::ZFitScrollArea(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

void ZFitScrollArea::setWidget(QWidget* widget)
{
    QScrollArea::setWidget(widget);
    if (widget)
        widget->installEventFilter(this);
    updateGeometry();
}

QSize ZFitScrollArea::sizeHint() const
{
    QWidget* content = widget();
    if (!content)
        return QScrollArea::sizeHint();
    QSize wanted = content->sizeHint().expandedTo(content->minimumSizeHint()).expandedTo(content->minimumSize());
    if (content->layout() && content->layout()->hasHeightForWidth())
        wanted.setHeight(qMax(wanted.height(), content->layout()->totalHeightForWidth(wanted.width())));
    const int frame = 2 * frameWidth();
    return wanted + QSize(frame, frame);
}

void ZFitScrollArea::setShrinksAlong(Qt::Orientations orientations)
{
    shrinks_ = orientations;
    setHorizontalScrollBarPolicy(orientations & Qt::Horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(orientations & Qt::Vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    updateGeometry();
}

QSize ZFitScrollArea::minimumSizeHint() const
{
    QSize least = QScrollArea::minimumSizeHint();
    QWidget* content = widget();
    if (!content)
        return least;
    const QSize contentLeast = content->minimumSizeHint().expandedTo(content->minimumSize());
    const int frame = 2 * frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    if (!(shrinks_ & Qt::Horizontal))
        least.setWidth(contentLeast.width() + frame + (shrinks_ & Qt::Vertical ? bar : 0));
    if (!(shrinks_ & Qt::Vertical))
        least.setHeight(contentLeast.height() + frame + (shrinks_ & Qt::Horizontal ? bar : 0));
    return least;
}

bool ZFitScrollArea::eventFilter(QObject* watched, QEvent* event)
{
    // The content's layout changed what it asks for: so does the area.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
        settleVerticalBar();
    }
    return QScrollArea::eventFilter(watched, event);
}

void ZFitScrollArea::resizeEvent(QResizeEvent* event)
{
    settleVerticalBar();
    QScrollArea::resizeEvent(event);
}

void ZFitScrollArea::settleVerticalBar()
{
    // Content that wraps rather than scrolls sideways (its height follows its
    // width) gets the vertical bar only if it is too high at the area's whole
    // width. Left to itself the bar, once shown, narrows the content, wraps
    // it higher and so stays, even where the area grew wide enough.
    QWidget* content = widget();
    if (shrinks_ != Qt::Vertical || !content || !content->layout() || !content->layout()->hasHeightForWidth())
        return;
    // the room with no bar (a bar always on is taken off already)
    QSize room = maximumViewportSize();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        room.rwidth() += verticalScrollBar()->sizeHint().width();
    const int needed = qMax(content->layout()->totalHeightForWidth(room.width()),
                            content->minimumSizeHint().expandedTo(content->minimumSize()).height());
    const Qt::ScrollBarPolicy policy = needed > room.height() ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
}
