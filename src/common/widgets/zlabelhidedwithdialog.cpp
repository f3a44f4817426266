/*
 * Pairs double clicks by a timer: the first starts it, a second in time asks for a text, which is
 * kept and emitted.
 */
#include "common/widgets/zlabelhidedwithdialog.h"

#include "common/widgets/zinputdialog.h"

ZLabelHidedWithDialog::ZLabelHidedWithDialog(const QString& title, const QString& text, int width,
                                             QWidget* parent)
    : QLabel(text, parent)
    , title_(title)
{
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void ZLabelHidedWithDialog::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLabel::mouseDoubleClickEvent(event);
    // At 1000 ms the second still counts; at 1001 it becomes a new first.
    if (!sinceFirst_.isValid() || sinceFirst_.elapsed() > kSecondClickMs) {
        sinceFirst_.start();
        return;
    }
    sinceFirst_.invalidate();
    bool ok = false;
    const QString text = ZInputDialog::getText(this, title_, QString(), QLineEdit::Normal, textInput_, &ok);
    // Cancelled or empty input keeps the earlier text and emits nothing.
    if (!ok || text.isEmpty())
        return;
    // Stored before the signal, so that a slot reading textInput() gets the new text.
    textInput_ = text;
    emit textInputed(text);
}
