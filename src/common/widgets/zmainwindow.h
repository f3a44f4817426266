#pragma once

#include <QMainWindow>

class QAction;
class QWidget;
class ZToolBar;

// Brings a top-level window back to the front where it was: out of minimized
// or maximized state, shown, raised and activated, at its former position.
void bringBack(QWidget* window);

// Base of the program's top-level windows: always a window of its own, with a
// fixed tool bar at the top; reports showing, closing and maximizing, and
// hands out an action that brings the window back to the front.
class ZMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The parent is not used: the window is always top-level.
    explicit ZMainWindow(QWidget* parent = nullptr);
    ZMainWindow(const QIcon& icon, const QString& title, QWidget* parent = nullptr);

    // Made on the first call with the window's icon and title at that moment.
    QAction* actionVisible();
    ZToolBar* toolBar() const { return toolBar_; }

    // Escape closes the window as it closes a dialog (on unless switched
    // off, as the program's main window does).
    void setClosesOnEscape(bool closes) { closesOnEscape_ = closes; }
    bool closesOnEscape() const { return closesOnEscape_; }

signals:
    void visibilityChanged(bool visible);
    void maximizeChanged(bool maximize);

protected:
    virtual void handleVisibleChanged(bool visible);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ZToolBar* toolBar_ = nullptr;
    QAction* actionVisible_ = nullptr;
    bool maximized_ = false;
    bool closesOnEscape_ = true;
};
