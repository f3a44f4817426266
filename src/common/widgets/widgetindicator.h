#pragma once

#include <QWidget>

class QStackedWidget;

// A status light: grey while idle, red while activated.
class WidgetIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit WidgetIndicator(QWidget* parent = nullptr);

    void setActivated(bool activated);
    bool isActivated() const { return activated_; }
    QStackedWidget* pages() const { return pages_; }

private:
    QStackedWidget* pages_;
    bool activated_ = false;
};
