#pragma once

#include <QLineEdit>
#include <QString>

class QWidget;

// The text input dialog of the program: QInputDialog::getText, centred over
// a shown window (see ZMessageManager::dialogParent) and wide enough for a
// window title bar to show its whole title. A plain input dialog takes the
// width of its label and field only, so a title longer than its label is cut.
class ZInputDialog
{
public:
    static QString getText(QWidget* parent, const QString& title, const QString& label,
                           QLineEdit::EchoMode mode = QLineEdit::Normal, const QString& text = QString(),
                           bool* ok = nullptr);

    // The width a window needs to show the title whole in its title bar: the
    // text in a bold title font beside the window icon and the title bar
    // buttons.
    static int titleWidth(const QString& title);
};
