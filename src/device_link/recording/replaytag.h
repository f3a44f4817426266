#pragma once

#include <QToolButton>

class MenuWidget;
class QLineEdit;
class QTimeEdit;

// One stamp above the replay slider: a small up-arrow button at the place of
// its time. A left click asks for a jump there; a right click opens a panel
// to edit its text and time or to delete it.
class ReplayTag : public QToolButton
{
    Q_OBJECT
public:
    // ms: the stamp's time; maximum: the slider's maximum, the end of its
    // range. The parent is the slider.
    ReplayTag(int ms, int maximum, QWidget* parent);
    ~ReplayTag() override;

    int ms() const { return ms_; }
    int maximum() const { return maximum_; }
    MenuWidget* popup() const { return popup_; }

    // Places the stamp over its time on the parent's width.
    void updatePosition();

    static constexpr int kSize = 25;

signals:
    void leftButtonClicked();
    void rightButtonClicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MenuWidget* popup_ = nullptr;
    int ms_ = 0;
    int maximum_ = 0;
    QLineEdit* textEdit_ = nullptr;
    QTimeEdit* timeEdit_ = nullptr;
};
