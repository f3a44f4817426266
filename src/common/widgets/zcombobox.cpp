#include "common/widgets/zcombobox.h"

#include <QEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

ZComboBox::ZComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

QStringList ZComboBox::allItemStrings() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << itemText(i);
    return texts;
}

void ZComboBox::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        emit enableChanged(isEnabled());
}

void ZComboBox::paintEvent(QPaintEvent* event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    // As QComboBox paints itself, with the text shortened to the field.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    option.currentText = fittedText(option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

QString ZComboBox::shownText() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return fittedText(option);
}

QString ZComboBox::fittedText(const QStyleOptionComboBox& option) const
{
    // The style draws the text into the edit field and clips it there.
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width();
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    // A text the box was sized for is kept whole (a pixel of its last
    // glyph's bearing may be clipped).
    if (option.fontMetrics.horizontalAdvance(option.currentText) <= room + 2)
        return option.currentText;
    return option.fontMetrics.elidedText(option.currentText, Qt::ElideMiddle, qMax(0, room));
}
