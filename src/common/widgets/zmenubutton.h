#pragma once

#include <QToolButton>

// A tool button that pops up its menu at once, by a click or by its
// shortcut. A plain tool button takes its shortcut for an animated click
// whose timer starts only once the menu has closed again; the same shortcut
// pressed while that timer runs clicks without opening anything, so every
// second press right after a close was lost. Here the shortcut opens the
// menu every time; pressed while the menu is open, it closes it again (as
// F10 closes a menu bar's menu). Down and Up open the menu as on a menu
// bar's title (a button's arrows would pass the focus on). GUI thread.
class ZMenuButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ZMenuButton(QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The keys pressed while the menu is open go to the menu: its shortcut
    // among them is taken here.
    bool eventFilter(QObject* watched, QEvent* event) override;
};
