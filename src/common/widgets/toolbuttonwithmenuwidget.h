#pragma once

#include <QToolButton>

class MenuWidget;

// An auto-raise tool button with a pop-up panel that opens on a right click.
class ToolButtonWithMenuWidget : public QToolButton
{
    Q_OBJECT
public:
    ToolButtonWithMenuWidget(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    MenuWidget* menuWidget() const { return panel_; }

signals:
    void leftButtonClicked();
    void rightButtonClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MenuWidget* panel_;
};
