#pragma once

#include <QToolBar>

class QMenu;
class QToolButton;

// The tool bar class of the program's top-level windows. Its extension
// button (shown when the bar is narrower than its actions, holding those
// that do not fit) draws its arrows in the colour scheme's text colour and
// is as large as a line of the bar's font, so that it can be seen and hit in
// every scheme and font. A click on it opens the actions that do not fit
// as a menu below it, so that the bar never grows over what lies below.
// The button keeps within a bar held lower (narrower) than it would like.
class ZToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit ZToolBar(QWidget* parent = nullptr);
    explicit ZToolBar(const QString& title, QWidget* parent = nullptr);

    // The extension button, or null.
    QToolButton* extensionButton() const;
    // The menu of the actions that do not fit, while it is open.
    QMenu* overflowMenu() const { return overflowMenu_; }
    // The shown actions that do not fit on the bar, in their order.
    QList<QAction*> overflowedActions() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void styleExtensionButton();
    void plugOverflowMenu();

    QMenu* overflowMenu_ = nullptr;
};
