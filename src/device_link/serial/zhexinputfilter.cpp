/*
 * Sees an editor's key presses before the editor does and swallows those whose printable text
 * fails the static hexadecimal check.
 */
#include "device_link/serial/zhexinputfilter.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

ZHexInputFilter::ZHexInputFilter(QPlainTextEdit* editor, std::function<bool()> isActive)
    : QObject(editor)
    , isActive_(std::move(isActive))
{
    editor->installEventFilter(this);
}

// Empty text passes, as do tabs and line breaks; "0x1F" fails at the x.
bool ZHexInputFilter::isHexText(const QString& text)
{
    for (const QChar c : text) {
        const bool digit = (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                           || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
                           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
        if (!digit && !c.isSpace())
            return false;
    }
    return true;
}

bool ZHexInputFilter::eventFilter(QObject* watched, QEvent* event)
{
    // The callback is asked again at each key press, so its answer may change at any time; an
    // empty one leaves the filter off.
    if (event->type() == QEvent::KeyPress && isActive_ && isActive_()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts (Ctrl+C, Ctrl+V, ...) and editing keys carry no text or
        // control characters only; they pass.
        const bool shortcut = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        const QString text = key->text();
        bool printable = false;
        for (const QChar c : text)
            printable = printable || c.isPrint();
        // True ends the delivery: a typed "g" stops here, while "7" goes on to the editor.
        if (!shortcut && printable && !isHexText(text))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
