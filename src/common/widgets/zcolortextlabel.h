/*
 * Declares a text label whose colour is set by code or picked by the user. The changeColorEnabled_
 * flag governs the user's way only; setColor works regardless of it.
 */
#pragma once

#include <QColor>
#include <QLabel>

// A text whose colour the user may pick with a right click.
class ZColorTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZColorTextLabel(QWidget* parent = nullptr);
    ZColorTextLabel(const QString& text, const QColor& color, QWidget* parent = nullptr);
    ZColorTextLabel(bool changeColorEnabled, const QString& text, QWidget* parent = nullptr);

    void setColor(QColor color);
    QColor color() const { return color_; }
    void setChangeColorEnabled(bool enabled) { changeColorEnabled_ = enabled; }
    bool isChangeColorEnabled() const { return changeColorEnabled_; }

    QSize sizeHint() const override;

signals:
    // Sent after a colour was chosen in the dialog, not for the click alone.
    void rightClicked(QColor color);
    void leftDoubleClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool changeColorEnabled_ = true;
    // Invalid until setColor is first called, which only the constructor taking a colour does.
    QColor color_;
};
