/*
 * Keeps a colour and shows it as the label's background through a style sheet. The dialog's choice
 * goes through setColor like a colour set by code, so both are compared, shown and signalled
 * alike.
 */
#include "common/widgets/zcolorlabel.h"

#include <QColorDialog>
#include <QMouseEvent>

ZColorLabel::ZColorLabel(QWidget* parent)
    : QLabel(parent)
{
}

ZColorLabel::ZColorLabel(QColor color, QWidget* parent)
    : QLabel(parent)
{
    setColor(color);
}

void ZColorLabel::setColor(QColor color)
{
    if (color == color_)
        return;
    color_ = color;
    setStyleSheet(QStringLiteral("QLabel{background-color: %1;}").arg(color.name()));
    emit colorChanged(color);
}

void ZColorLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QColor chosen = QColorDialog::getColor(color_, nullptr, tr("Color Dialog"));
    // A cancelled dialog returns an invalid colour, and the old one stays.
    if (chosen.isValid())
        setColor(chosen);
}
