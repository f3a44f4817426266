/*
 * Draws a label's text shortened to the width at hand. shownText does the measuring for both
 * painting and the tool tip: where its result equals text(), QLabel paints and the tip is cleared,
 * otherwise the short form is drawn and the tip holds the whole.
 */
#include "common/widgets/zelidedlabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

namespace {
// The room the label keeps at least: a few characters and the ellipsis.
const QString kShortestText = QStringLiteral("xxxxx\u2026");
} // namespace

ZElidedLabel::ZElidedLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ZElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    elideMode_ = mode;
    update();
}

QString ZElidedLabel::shownText() const
{
    return fontMetrics().elidedText(text(), elideMode_, contentsRect().width());
}

QSize ZElidedLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    const QMargins margins = contentsMargins();
    const int shortest = fontMetrics().horizontalAdvance(kShortestText) + margins.left() + margins.right();
    // A short text keeps its smaller minimum: with 50 pixels for the shortest form, a text needing
    // 30 asks for 30 and one needing 400 asks for 50.
    size.setWidth(qMin(size.width(), shortest));
    return size;
}

bool ZElidedLabel::event(QEvent* event)
{
    // The text may have changed since the last resize.
    if (event->type() == QEvent::ToolTip)
        updateToolTip();
    return QLabel::event(event);
}

void ZElidedLabel::paintEvent(QPaintEvent* event)
{
    // A new text is painted: the tool tip follows it.
    updateToolTip();
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    // QLabel::paintEvent is bypassed on this path, so the frame has to be drawn here.
    drawFrame(&painter);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}

void ZElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ZElidedLabel::updateToolTip()
{
    const QString tip = shownText() == text() ? QString() : text();
    // This runs on every paint, and setToolTip sends a change event, so an unchanged tip is left
    // alone.
    if (tip != toolTip())
        setToolTip(tip);
}
