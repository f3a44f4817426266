#pragma once

#include <QScrollArea>

// A resizable scroll area for content that cannot shrink: it asks for the
// room its content would like (so that a window opens showing all of it where
// the screen has the room), and it can be made as small as its scroll bars
// allow, the content then scrolling. Without a frame unless one is set.
class ZFitScrollArea : public QScrollArea
{
public:
    explicit ZFitScrollArea(QWidget* parent = nullptr);

    // As QScrollArea::setWidget; the area follows what the content asks for.
    void setWidget(QWidget* widget);

    // The directions in which the area may be made smaller than its content
    // (both at first). Along the others it keeps the content's minimum, and
    // leaves room for the scroll bar of the other direction. Content that
    // wraps (its height follows its width) in an area that shrinks only
    // along the vertical gets the vertical bar only while it is too high at
    // the area's whole width.
    void setShrinksAlong(Qt::Orientations orientations);

    // The content's size hint (at least its minimum) with the frame.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void settleVerticalBar();

    Qt::Orientations shrinks_ = Qt::Horizontal | Qt::Vertical;
};
