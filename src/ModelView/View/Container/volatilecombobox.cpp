/*
 * Fills a combo box from a callable, at construction and on mouse entry, saving the current text
 * before clear() drops it so it can be reselected.
 */
#include "ModelView/View/Container/volatilecombobox.h"

VolatileCombobox::VolatileCombobox(std::function<QStringList()> itemsSource, QWidget* parent)
    : QComboBox(parent)
    , itemsSource_(std::move(itemsSource))
{
    addItems(itemsSource_());
}

void VolatileCombobox::enterEvent(QEvent* event)
{
    QComboBox::enterEvent(event);
    refill();
}

void VolatileCombobox::refill()
{
    const QString current = currentText();
    clear();
    addItems(itemsSource_());
    setCurrentText(current);
}
