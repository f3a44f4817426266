/*
 * Shows one bit of a shared byte as a switch. Clicks change that bit in the displayed frame, and
 * updateData() builds the outgoing byte from the displayed byte and the switch.
 */
#include "products/pellaron/config/zonoffitem.h"

#include "common/widgets/zswitchbutton.h"
#include "products/pellaron/config/configitemsupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace Pellaron {

namespace {
// Clears bit 0, then sets it if asked: 0x06 with on gives 0x07, and 0x07 with off gives 0x06.
quint8 withLight(quint8 byte, bool on)
{
    return quint8((byte & ~0x01) | (on ? 0x01 : 0x00));
}
} // namespace

ZOnOffItem::ZOnOffItem(QWidget* parent)
    : QWidget(parent)
    , switch_(new ZSwitchButton(this))
{
    auto* caption = new QLabel(itemCaption(kItemOnOff), this);
    QFont bold = caption->font();
    bold.setWeight(75);
    caption->setFont(bold);
    caption->setBuddy(switch_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(switch_);
    connect(switch_, &QToolButton::clicked, this, &ZOnOffItem::handleClicked);
}

void ZOnOffItem::updateUI()
{
    // setChecked() does not emit clicked, so a refresh does not run handleClicked().
    switch_->setChecked(displayedFrame().onOffControl & 0x01);
}

void ZOnOffItem::handleClicked(bool checked)
{
    displayedFrame().onOffControl = withLight(displayedFrame().onOffControl, checked);
}

void ZOnOffItem::updateData()
{
    outgoingFrame().onOffControl = withLight(displayedFrame().onOffControl, switch_->isChecked());
}

} // namespace Pellaron
