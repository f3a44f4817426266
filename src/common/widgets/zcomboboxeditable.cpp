#include "common/widgets/zcomboboxeditable.h"

#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <limits>

ZComboBoxEditable::ZComboBoxEditable(QWidget* parent)
    : ZComboBox(parent)
    , editor_(new QLineEdit(this))
{
    editor_->setValidator(new QIntValidator(1, std::numeric_limits<int>::max(), editor_));
    editor_->hide();
    setToolTip(tr("Right click to insert customized value"));
    connect(editor_, &QLineEdit::editingFinished, this, &ZComboBoxEditable::insertTypedValue);
    editor_->installEventFilter(this);
}

bool ZComboBoxEditable::eventFilter(QObject* watched, QEvent* event)
{
    // The validator holds back editingFinished for an empty text, which
    // removes the current item; Enter and leaving the editor confirm it here.
    if (watched == editor_ && editor_->text().isEmpty()) {
        const bool enter = event->type() == QEvent::KeyPress
                           && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return
                               || static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (enter || event->type() == QEvent::FocusOut)
            insertTypedValue();
    }
    return ZComboBox::eventFilter(watched, event);
}

void ZComboBoxEditable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        editor_->setGeometry(QRect(QPoint(0, 0), size()));
        editor_->setText(currentText());
        editor_->show();
        editor_->setFocus(Qt::OtherFocusReason);
    }
    QComboBox::mouseReleaseEvent(event);
}

void ZComboBoxEditable::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
}

void ZComboBoxEditable::insertTypedValue()
{
    // editingFinished comes again when the hidden editor loses its focus.
    if (editor_->isHidden())
        return;
    const QString text = editor_->text();
    const int current = currentIndex();
    if (text.isEmpty()) {
        removeItem(current);
    } else if (text != itemText(current)) {
        const int existing = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (existing >= 0) {
            setCurrentIndex(existing);
        } else {
            const int value = text.toInt();
            int position = 0;
            while (position < count() && itemText(position).toInt() <= value)
                ++position;
            insertItem(position, text);
            setCurrentIndex(position);
        }
    }
    editor_->hide();
}
