/*
 * Offers the roles that fit the local mode of the displayed frame and passes the user's choice on.
 * updateUI() rebuilds the list and selects by role number, handleActivated() writes the displayed
 * frame and tells listeners, and updateData() fills the outgoing frame.
 */
#include "products/pellaron/config/zroleitem.h"

#include "products/pellaron/config/configitemsupport.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QComboBox>

namespace Pellaron {

namespace {
// The roles a local mode offers, in display order.
QList<Role> rolesOfMode(quint8 localMode)
{
    switch (localMode) {
    case kLPMode0:
    case kLPMode1:
    case kLPMode2:
    case kLPMode3:
    case kLPMode4:
    case kLPMode6:
        return {kRoleAnchor, kRoleTag, kRoleConsole};
    case kLPMode5:
        return {kRoleAnchor, kRoleTag};
    case kDTMode0:
    case kDTMode1:
    case kDTMode2:
        return {kRoleMaster, kRoleSlave};
    case kDRMode0:
        return {kRoleNode};
    default:
        return {};
    }
}
} // namespace

ZRoleItem* ZRoleItem::me = nullptr;

ZRoleItem::ZRoleItem(QWidget* parent)
    : QWidget(parent)
    , comboBox_(new QComboBox(this))
{
    me = this;
    layOutCaptioned(this, itemCaption(kItemRole), comboBox_);
    connect(comboBox_, QOverload<int>::of(&QComboBox::activated), this, &ZRoleItem::handleActivated);
}

ZRoleItem::~ZRoleItem()
{
    // An item that has been replaced as me by a later one leaves the later pointer alone.
    if (me == this)
        me = nullptr;
}

void ZRoleItem::updateUI()
{
    comboBox_->clear();
    const ProtocolParameter::Frame_t& displayed = displayedFrame();
    // The role number travels as item data, so lookups do not depend on the translated text.
    for (Role role : rolesOfMode(displayed.localMode()))
        comboBox_->addItem(QObject::tr(qPrintable(kRoleStrings.at(role))), int(role));
    const int index = comboBox_->findData(int(displayed.role));
    const bool asRead = isAsRead(&ProtocolParameter::Frame_t::role) && isLocalModeAsRead();
    // A role past the end of the names is shown as its number, which also keeps at() within the
    // list.
    const QString text = displayed.role < kRoleStrings.size() ? QObject::tr(qPrintable(kRoleStrings.at(displayed.role)))
                                                              : QString::number(displayed.role);
    // Selecting an entry in code does not emit activated, so the handler is called directly to
    // update the frame and emit currentRoleChanged.
    if (showInList(comboBox_, index, asRead, text, int(displayed.role)) == ShownAs::kFallBack)
        handleActivated(0);
}

void ZRoleItem::handleActivated(int index)
{
    const Role role = Role(comboBox_->itemData(index).toInt());
    displayedFrame().role = role;
    emit currentRoleChanged(role);
}

Role ZRoleItem::currentRole() const
{
    return comboBox_->currentIndex() < 0 ? kRoleNode : Role(comboBox_->currentData().toInt());
}

void ZRoleItem::setRoleOfNodeConnectedDirectly(Role role)
{
    // Listeners hear of changes only; a repeated read of the same role stays silent.
    if (role == roleOfNodeConnectedDirectly_)
        return;
    roleOfNodeConnectedDirectly_ = role;
    emit roleOfNodeConnectedDirectlyChanged(role);
}

void ZRoleItem::updateData()
{
    if (comboBox_->currentIndex() < 0) {
        outgoingFrame().role = displayedFrame().role;
        noteKeptValue(this, itemCaption(kItemRole), displayedFrame().role);
        return;
    }
    outgoingFrame().role = currentRole();
}

} // namespace Pellaron
