/*
 * Maps a combo box entry to the model byte and back. updateUI() selects the entry for the
 * displayed frame, a user's choice is stored there at once, and updateData() copies the selection
 * to the outgoing frame.
 */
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
    layOutCaptioned(this, itemCaption(kItemMathModel), comboBox_);
    connect(comboBox_, QOverload<int>::of(&QComboBox::activated), this, &ZMathModelItem::handleActivated);
}

void ZMathModelItem::updateUI()
{
    const int model = displayedFrame().model;
    // Model 1 selects index 1; model 5 has no entry, so it is passed as index -1 with the text
    // "MATH_MODEL5".
    showInList(comboBox_, model < kModels ? model : -1, isAsRead(&ProtocolParameter::Frame_t::model),
               QStringLiteral("MATH_MODEL%1").arg(model), model, false);
}

quint8 ZMathModelItem::modelOf(int index) const
{
    // The three fixed entries carry no item data, so their index is the model; an entry with data
    // yields that number instead.
    const QVariant kept = comboBox_->itemData(index);
    return kept.isValid() ? quint8(kept.toUInt()) : quint8(index);
}

void ZMathModelItem::handleActivated(int index)
{
    if (index >= 0)
        displayedFrame().model = modelOf(index);
}

void ZMathModelItem::updateData()
{
    const int index = comboBox_->currentIndex();
    // With nothing selected the displayed value goes out, and the user is told through
    // noteKeptValue().
    if (index < 0) {
        outgoingFrame().model = displayedFrame().model;
        noteKeptValue(this, itemCaption(kItemMathModel), displayedFrame().model);
        return;
    }
    outgoingFrame().model = modelOf(index);
}

} // namespace Pellaron
