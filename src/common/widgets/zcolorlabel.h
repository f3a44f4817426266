#pragma once

#include <QColor>
#include <QLabel>

// A colour swatch; a left click opens a colour dialog.
class ZColorLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZColorLabel(QWidget* parent = nullptr);
    explicit ZColorLabel(QColor color, QWidget* parent = nullptr);

    // A changed colour is shown and reported; an equal one does nothing.
    void setColor(QColor color);
    QColor color() const { return color_; }

signals:
    void colorChanged(QColor color);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor color_ = Qt::transparent;
};
