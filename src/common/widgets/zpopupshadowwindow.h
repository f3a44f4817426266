#pragma once

#include <QWidget>

class QHBoxLayout;

// A frameless window with a drop shadow that opens at the mouse cursor (moved
// onto the screen where it would reach past an edge) and hides itself when
// it loses activation.
class ZPopupShadowWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ZPopupShadowWindow(QWidget* parent = nullptr);

    // Opens at the mouse cursor, on the screen; the point is not used.
    void popup(QPoint pos = QPoint());

    QWidget* contentWidget() const { return content_; }
    QHBoxLayout* contentLayout() const { return contentLayout_; }

protected:
    void changeEvent(QEvent* event) override;

    QWidget* content_;
    QHBoxLayout* contentLayout_;
};
