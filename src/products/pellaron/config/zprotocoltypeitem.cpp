/*
 * Lists the protocols that fit the displayed role and local mode. The constructor fills a table by
 * role and mode, and each updateUI() rebuilds the combo box from it before selecting the displayed
 * protocol. A choice is stored in the displayed frame and announced by currentTypeChanged;
 * updateData() translates the selected entry to its number for the outgoing frame.
 */
#include "products/pellaron/config/zprotocoltypeitem.h"

#include "common/hidedfeature.h"
#include "products/pellaron/config/configitemsupport.h"

#include <QComboBox>
#include <QPointer>

namespace Pellaron {

namespace {
const QList<LPSMode> kLPModes = {kLPMode0, kLPMode1, kLPMode2, kLPMode3, kLPMode4, kLPMode5, kLPMode6};

QStringList names(std::initializer_list<ProtocolType> types)
{
    QStringList list;
    for (ProtocolType type : types)
        list << kProtocolNames.value(type);
    return list;
}

// Gives every LP mode the same list; a role's table then has no entry for modes outside kLPModes.
QMap<LPSMode, QStringList> inLPModes(const QStringList& list)
{
    QMap<LPSMode, QStringList> byMode;
    for (LPSMode mode : kLPModes)
        byMode.insert(mode, list);
    return byMode;
}
} // namespace

const QString ZProtocolTypeItem::kHidedFeatureCode = QStringLiteral("2f7d4c85-e1b0-4f9e-b3c2-d85a0e7b1f49");

ZProtocolTypeItem::ZProtocolTypeItem(QWidget* parent)
    : QWidget(parent)
    , comboBox_(new QComboBox(this))
{
    comboBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    layOutCaptioned(this, itemCaption(kItemProtocolType), comboBox_);

    const QStringList anchorList = names({kProtocolAnchorFrame0, kProtocolNodeFrame1, kProtocolNodeFrame4});
    protocolTable_[kRoleAnchor] = inLPModes(anchorList);
    protocolTable_[kRoleConsole] = inLPModes(anchorList);
    protocolTable_[kRoleTag] =
        inLPModes(names({kProtocolTagFrame0, kProtocolNodeFrame2, kProtocolNodeFrame3, kProtocolNmea0183}));
    // This role has a list for one mode only; in other modes the lookup in updateUI() yields an
    // empty list.
    protocolTable_[kRoleNode] = {{kDRMode0, names({kProtocolNodeFrame2, kProtocolNodeFrame3})}};

    // The registry keeps the feature beyond this item.
    QPointer<ZProtocolTypeItem> self(this);
    new HidedFeature(kHidedFeatureCode, [self](bool enabled) {
        if (self)
            self->handleFeatureEnabled(enabled);
    });
    connect(comboBox_, QOverload<int>::of(&QComboBox::activated), comboBox_,
            [this](int index) { handleActivated(index); });
}

// Replaces the tag lists in the table only. The combo box takes them up at the next updateUI(),
// and a call with false leaves the table as it is.
void ZProtocolTypeItem::handleFeatureEnabled(bool enabled)
{
    if (!enabled)
        return;
    protocolTable_[kRoleTag] = inLPModes(
        names({kProtocolTagFrame0, kProtocolNodeFrame2, kProtocolNodeFrame3, kProtocolNmea0183, kProtocolUbx}));
}

// Searches the name table backwards, from text to number; a name it does not hold gives 0.
quint8 ZProtocolTypeItem::typeOfName(const QString& name)
{
    for (auto it = kProtocolNames.constBegin(); it != kProtocolNames.constEnd(); ++it) {
        if (it.value() == name)
            return quint8(it.key());
    }
    return 0;
}

void ZProtocolTypeItem::updateUI()
{
    // Role or mode may have changed since the last refresh, so the old entries go first. An
    // unknown role or mode adds none, as value() then returns an empty list.
    comboBox_->clear();
    const ProtocolParameter::Frame_t& displayed = displayedFrame();
    comboBox_->addItems(protocolTable_.value(Role(displayed.role)).value(LPSMode(displayed.localMode())));
    const QString name = kProtocolNames.value(ProtocolType(displayed.protocol));
    // A protocol number without a name skips the search and counts as not listed.
    const int index = name.isEmpty() ? -1 : comboBox_->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The list is made for the role and local mode: the node's protocol is
    // kept while both are as read.
    const bool asRead = isAsRead(&ProtocolParameter::Frame_t::protocol, &ProtocolParameter::Frame_t::role)
                        && isLocalModeAsRead();
    // An unnamed protocol is shown by its number, for example 200 as "200".
    const QString text = name.isEmpty() ? QString::number(displayed.protocol) : name;
    // Emitting the combo box's own signal runs handleActivated(0) through the connection made in
    // the constructor, and reaches other listeners of the box as a user's choice would.
    if (showInList(comboBox_, index, asRead, text, int(displayed.protocol)) == ShownAs::kFallBack)
        emit comboBox_->activated(0);
}

void ZProtocolTypeItem::handleActivated(int index)
{
    // The frame is updated before the signal, so a directly connected slot sees the new protocol.
    displayedFrame().protocol = typeOfEntry(index);
    emit currentTypeChanged();
}

void ZProtocolTypeItem::updateData()
{
    // No selection means there is no entry to translate, so the displayed number goes out and the
    // user is told.
    if (comboBox_->currentIndex() < 0) {
        outgoingFrame().protocol = displayedFrame().protocol;
        noteKeptValue(this, itemCaption(kItemProtocolType), displayedFrame().protocol);
        return;
    }
    outgoingFrame().protocol = typeOfEntry(comboBox_->currentIndex());
}

quint8 ZProtocolTypeItem::typeOfEntry(int index) const
{
    // Item data has to win over the text: an entry showing a bare number such as "200" is no known
    // name, and typeOfName() would turn it into 0.
    const QVariant kept = comboBox_->itemData(index);
    return kept.isValid() ? quint8(kept.toUInt()) : typeOfName(comboBox_->itemText(index));
}

} // namespace Pellaron
