#pragma once

#include <QLabel>

// A label that reports the mouse entering and leaving it.
class ZLabelHoverCheckable : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void hoverChanged(bool hover);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
