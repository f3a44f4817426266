#include "products/pellaron/config/zmathmodelitem.h"

#include "products/pellaron/config/configitemsupport.h"

#include <QComboBox>

namespace Pellaron {

ZMathModelItem::ZMathModelItem(QWidget* parent)
    : QWidget(parent)
    , comboBox_(new QComboBox(this))
{
    comboBox_->addItems({QStringLiteral("MATH_MODEL0"), QStringLiteral("MATH_MODEL1"), QStringLiteral("MATH_MODEL2")});
    comboBox_->setCurrentIndex(-1);
    layOutCaptioned(this, tr("Math Model"), comboBox_);
    connect(comboBox_, QOverload<int>::of(&QComboBox::activated), this, &ZMathModelItem::handleActivated);
}

void ZMathModelItem::updateUI()
{
    const int model = displayedFrame().model;
    comboBox_->setCurrentIndex(model < comboBox_->count() ? model : -1);
}

void ZMathModelItem::handleActivated(int index)
{
    if (index >= 0)
        displayedFrame().model = quint8(index);
}

void ZMathModelItem::updateData()
{
    const int index = comboBox_->currentIndex();
    if (index < 0) {
        outgoingFrame().model = displayedFrame().model;
        noteKeptValue(this, tr("Math Model"), displayedFrame().model);
        return;
    }
    outgoingFrame().model = quint8(index);
}

} // namespace Pellaron
