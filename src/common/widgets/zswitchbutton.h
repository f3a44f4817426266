#pragma once

#include <QToolButton>

// The on/off switch of the settings windows (for example "Indicator Light"):
// a checkable tool button showing only the switch icon of the colour scheme
// (EIconSwitch::kSwitch, off and on images), object name "Icon_Switch" for
// the style sheet. Its size follows the font, so that it grows with the
// font and the screen's dots per inch like the text beside it. GUI thread.
class ZSwitchButton : public QToolButton
{
    Q_OBJECT
public:
    explicit ZSwitchButton(QWidget* parent = nullptr);

    // The icon size for a font: a line of its text high, 2.2 lines wide.
    static QSize iconSizeFor(const QFont& font);

protected:
    void changeEvent(QEvent* event) override;
};
