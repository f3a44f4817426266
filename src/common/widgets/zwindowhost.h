#pragma once

#include <QWidget>

class QWindow;

// An embedded window (a 3-D graph) as one control among the widgets around
// it:
// - it is a focus stop of its own with the name given, read by a screen
//   reader;
// - Tab and Shift+Tab move on from it as from any control: the keyboard
//   stays with the widgets when it gets the focus, and where the embedded
//   window took it (clicked), the focus is the host's stop as after a Tab
//   to it, and its Tab moves on to the stop's neighbours and gives the
//   keyboard back to the widgets;
// - a frame in the highlight colour around it shows while it has the focus;
// - it is no window's first focus (ZKeyboardAccess gives that to a control).
// The host owns the embedded window. GUI thread.
class ZWindowHost : public QWidget
{
    Q_OBJECT
public:
    ZWindowHost(QWindow* window, const QString& name, QWidget* parent);

    // The widget that shows the embedded window, inside the focus frame: the
    // one that takes the focus.
    QWidget* container() const { return container_; }
    QWindow* embedded() const { return window_; }

    // Whether the widget is the container of a hosted window.
    static bool isHostedContainer(const QWidget* widget);

    // The width of the focus frame, in pixels.
    static constexpr int kFrameWidth = 2;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Hands the keyboard back to the widgets and moves the focus on from
    // the container, to the next stop or (next false) the one before.
    void moveFocusOn(bool next);

    QWindow* window_;
    QWidget* container_;
};
