#include "common/widgets/zcomboboxeditable.h"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <limits>

ZComboBoxEditable::ZComboBoxEditable(QWidget* parent)
    : ZComboBox(parent)
    , editorFrame_(new QWidget(this))
    , editor_(new QLineEdit(editorFrame_))
{
    // The editor sits in a frame of its own: a line edit placed straight in a
    // combo box is styled as the combo box's own edit field, which the style
    // sheet leaves without ground, so typed text would be written over the
    // current value.
    auto* frameLayout = new QHBoxLayout(editorFrame_);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->addWidget(editor_);
    editor_->setValidator(new QIntValidator(1, std::numeric_limits<int>::max(), editor_));
    editorFrame_->hide();
    setToolTip(tr("Right click to insert customized value"));
    connect(editor_, &QLineEdit::editingFinished, this, &ZComboBoxEditable::insertTypedValue);
    editor_->installEventFilter(this);
}

bool ZComboBoxEditable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != editor_ || editorFrame_->isHidden())
        return ZComboBox::eventFilter(watched, event);
    const int key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
    if (key == Qt::Key_Escape) {
        closeEditor();
        return true;
    }
    // The validator holds back editingFinished for a text it does not accept,
    // which would leave the editor open over the box for good. An empty text
    // removes the current item; a value the box cannot take (0, beyond the
    // largest int) is dropped. Enter and leaving the editor end both.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((enter || event->type() == QEvent::FocusOut) && !editor_->hasAcceptableInput()) {
        if (editor_->text().isEmpty())
            insertTypedValue();
        else
            closeEditor();
        if (enter)
            return true;
    }
    return ZComboBox::eventFilter(watched, event);
}

void ZComboBoxEditable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        editorFrame_->setGeometry(QRect(QPoint(0, 0), size()));
        editor_->setText(currentText());
        editorFrame_->show();
        editor_->setFocus(Qt::OtherFocusReason);
    }
    QComboBox::mouseReleaseEvent(event);
}

void ZComboBoxEditable::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
}

void ZComboBoxEditable::closeEditor()
{
    editorFrame_->hide();
}

void ZComboBoxEditable::insertTypedValue()
{
    // editingFinished comes again when the hidden editor loses its focus.
    if (editorFrame_->isHidden())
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
    closeEditor();
}
