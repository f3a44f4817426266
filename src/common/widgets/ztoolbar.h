#pragma once

#include <QToolBar>

class QToolButton;

// The tool bar class of the program's top-level windows. Its extension
// button (shown when the bar is narrower than its actions, holding those
// that do not fit) draws its arrows in the colour scheme's text colour and
// is as large as a line of the bar's font, so that it can be seen and hit in
// every scheme and font.
class ZToolBar : public QToolBar
{
    Q_OBJECT
public:
    explicit ZToolBar(QWidget* parent = nullptr);
    explicit ZToolBar(const QString& title, QWidget* parent = nullptr);

    // The extension button, or null.
    QToolButton* extensionButton() const;

private:
    void styleExtensionButton();
};
