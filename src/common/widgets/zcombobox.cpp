#include "common/widgets/zcombobox.h"

#include <QEvent>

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
