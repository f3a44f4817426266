#pragma once

#include <QWidget>

// A frameless panel that hides itself shortly after the mouse leaves it.
class MenuWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MenuWidget(QWidget* parent = nullptr);

    static constexpr int kHideDelayMs = 100;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool mouseInside_ = false;
};
