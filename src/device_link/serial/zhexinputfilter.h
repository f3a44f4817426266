#pragma once

#include <QObject>

#include <functional>

class QPlainTextEdit;

// Keeps typed text hexadecimal: while active, a key press whose text holds
// anything but hexadecimal digits and blanks does not reach the editor.
// Pasted text is not filtered; senders check it with isHexText before
// sending.
class ZHexInputFilter : public QObject
{
    Q_OBJECT
public:
    // Filters editor's key presses while isActive() is true; a child of the
    // editor.
    ZHexInputFilter(QPlainTextEdit* editor, std::function<bool()> isActive);

    // Whether text holds only hexadecimal digits and white space.
    static bool isHexText(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> isActive_;
};
