/*
 * Colours a label's text through a style sheet and lets the user pick the colour in a dialog.
 * setColor stores and shows a colour without a signal; only a choice made in the dialog is
 * reported.
 */
#include "common/widgets/zcolortextlabel.h"

#include <QColorDialog>
#include <QFontMetrics>
#include <QMouseEvent>

ZColorTextLabel::ZColorTextLabel(QWidget* parent)
    : QLabel(parent)
{
}

ZColorTextLabel::ZColorTextLabel(const QString& text, const QColor& color, QWidget* parent)
    : QLabel(text, parent)
{
    setColor(color);
}

ZColorTextLabel::ZColorTextLabel(bool changeColorEnabled, const QString& text, QWidget* parent)
    : QLabel(text, parent)
    , changeColorEnabled_(changeColorEnabled)
{
}

void ZColorTextLabel::setColor(QColor color)
{
    color_ = color;
    setStyleSheet(QStringLiteral("QLabel{color:%1;}").arg(color.name()));
}

QSize ZColorTextLabel::sizeHint() const
{
    const QRect rect = QFontMetrics(font()).boundingRect(text());
    return QSize(rect.width(), rect.height());
}

void ZColorTextLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return;
    if (!changeColorEnabled_) {
        // Ignoring the event lets it travel on to the parent widget, which can then use the right
        // click itself.
        event->ignore();
        return;
    }
    const QColor chosen = QColorDialog::getColor(color_, this, tr("Color dialog"));
    if (!chosen.isValid())
        return;
    // Stored before the signal, so a slot that calls color() already reads the new value.
    setColor(chosen);
    emit rightClicked(chosen);
}

void ZColorTextLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit leftDoubleClicked();
}
