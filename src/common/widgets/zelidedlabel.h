#pragma once

#include <QLabel>

// A one-line text label that gives up room when its place is narrow: the
// text is then shortened with an ellipsis (in the middle by default) and
// shown whole in the tool tip (kept with the text as it changes). text()
// stays the whole text, and is what a screen reader reads.
class ZElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZElidedLabel(const QString& text, QWidget* parent = nullptr);

    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return elideMode_; }
    // The text as it is drawn at the present width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();

    Qt::TextElideMode elideMode_ = Qt::ElideMiddle;
};
