/*
 * Lays a hidden line edit over a push button so that the caption can be changed in place.
 * Releasing the right button opens the editor through setEditEnabled; Enter or loss of focus ends
 * in finishEditing, which takes the text over, hides the editor and emits textEditFinished.
 * Clicking is switched apart from the widget's enabled state: the mouse, key and paint handlers
 * each consult clickEnabled_, so a button that does not click can still be renamed.
 */
#include "common/widgets/zbuttontexteditable.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStylePainter>

namespace {
bool isClickKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Space || event->key() == Qt::Key_Select;
}
} // namespace

ZButtonTextEditable::ZButtonTextEditable(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
    , editor_(new QLineEdit(text, this))
{
    editor_->setAlignment(Qt::AlignCenter);
    editor_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // With zero margins and an expanding size policy the editor covers the whole button once it is
    // shown.
    layout->addWidget(editor_);
    editor_->hide();
    setToolTip(tr("Right click to change name of the button"));
    connect(editor_, &QLineEdit::editingFinished, this, &ZButtonTextEditable::finishEditing);
}

void ZButtonTextEditable::setEditEnabled()
{
    // The caption may have been changed by setText since the last edit, so the editor is filled
    // afresh each time.
    editor_->setText(text());
    editor_->selectAll();
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void ZButtonTextEditable::setClickEnabled(bool enabled)
{
    if (enabled == clickEnabled_)
        return;
    clickEnabled_ = enabled;
    // A button held down at this moment would stay sunken, because mouseReleaseEvent no longer
    // passes the left release on.
    if (!enabled)
        setDown(false);
    update();
}

QSize ZButtonTextEditable::sizeHint() const
{
    // The editor lies over the button and has wider margins than the
    // button's caption: sized for the caption alone, it would scroll the
    // caption's first letters out of sight.
    QStyleOptionFrame option;
    option.initFrom(editor_);
    option.rect = editor_->rect();
    option.lineWidth = editor_->hasFrame() ? editor_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, editor_) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    const QMargins margins = editor_->textMargins() + editor_->contentsMargins();
    const QFontMetrics metrics = editor_->fontMetrics();
    // The line edit keeps 2 pixels on either side of its text and a cursor.
    const int width = metrics.horizontalAdvance(text()) + 2 * 2 + 1 + margins.left() + margins.right();
    // The style adds the editor's frame and padding to the text's size. A caption 60 pixels wide
    // without margins goes in as 60 + 4 + 1 = 65.
    const QSize editor = editor_->style()->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                            QSize(width, metrics.height()), editor_);
    const QSize button = QPushButton::sizeHint();
    return QSize(qMax(button.width(), editor.width()), button.height());
}

// The width is that of the full hint, so a layout that respects minimum sizes cannot squeeze the
// caption; only the height may fall to the button's minimum.
QSize ZButtonTextEditable::minimumSizeHint() const
{
    return QSize(sizeHint().width(), QPushButton::minimumSizeHint().height());
}

void ZButtonTextEditable::mousePressEvent(QMouseEvent* event)
{
    if (!clickEnabled_ && event->button() == Qt::LeftButton) {
        event->ignore();
        return;
    }
    QPushButton::mousePressEvent(event);
}

void ZButtonTextEditable::mouseReleaseEvent(QMouseEvent* event)
{
    // Tested before clickEnabled_, so renaming works whether or not the button clicks.
    if (event->button() == Qt::RightButton)
        setEditEnabled();
    if (!clickEnabled_ && event->button() == Qt::LeftButton) {
        event->ignore();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void ZButtonTextEditable::keyPressEvent(QKeyEvent* event)
{
    if (!clickEnabled_ && isClickKey(event)) {
        event->ignore();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void ZButtonTextEditable::keyReleaseEvent(QKeyEvent* event)
{
    if (!clickEnabled_ && isClickKey(event)) {
        event->ignore();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

void ZButtonTextEditable::paintEvent(QPaintEvent* event)
{
    if (clickEnabled_) {
        QPushButton::paintEvent(event);
        return;
    }
    // Drawn as a disabled button is drawn.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The widget itself is still enabled, so initStyleOption reports live states that have to be
    // cleared by hand.
    option.state &= ~(QStyle::State_Enabled | QStyle::State_MouseOver | QStyle::State_Sunken | QStyle::State_On
                      | QStyle::State_HasFocus);
    option.palette.setCurrentColorGroup(QPalette::Disabled);
    painter.drawControl(QStyle::CE_PushButton, option);
}

void ZButtonTextEditable::finishEditing()
{
    // editingFinished comes again when the hidden editor loses its focus.
    if (editor_->isHidden())
        return;
    const QString caption = editor_->text();
    setText(caption);
    // Hiding comes after the caption is set and before the signal, so a slot finds the new text on
    // the button and the editor closed.
    editor_->hide();
    emit textEditFinished(caption);
}
