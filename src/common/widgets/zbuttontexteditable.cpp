#include "common/widgets/zbuttontexteditable.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMouseEvent>

ZButtonTextEditable::ZButtonTextEditable(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , editor_(new QLineEdit(text, this))
{
    editor_->setAlignment(Qt::AlignCenter);
    editor_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor_);
    editor_->hide();
    setToolTip(tr("Right click to change name of the button"));
    connect(editor_, &QLineEdit::editingFinished, this, &ZButtonTextEditable::finishEditing);
}

void ZButtonTextEditable::setEditEnabled()
{
    editor_->setText(text());
    editor_->selectAll();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void ZButtonTextEditable::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton)
        setEditEnabled();
    QAbstractButton::mouseReleaseEvent(event);
}

void ZButtonTextEditable::finishEditing()
{
    // editingFinished comes again when the hidden editor loses its focus.
    if (editor_->isHidden())
        return;
    const QString caption = editor_->text();
    setText(caption);
    editor_->hide();
    emit textEditFinished(caption);
}
