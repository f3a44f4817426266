/*
 * Gives the setting items one way to reach the parameter protocol's frames and to show, note and
 * read back their values. The frame accessors go through parameters(), so the items share one
 * protocol instance. The references to the displayed and outgoing frames let an item change the
 * protocol's own data, while the received and cable frames are returned as copies. showInList and
 * entryNumber are counterparts: the first selects or adds an entry for a value, the second turns
 * an entry back into its number.
 */
#include "products/pellaron/config/configitemsupport.h"

#include "common/widgets/zboldlabel.h"
#include "common/widgets/zkeptvalue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QWidget>

namespace Pellaron {

namespace {
ProtocolParameter& parameters()
{
    return *ProtocolParameter::createInstance(nullptr);
}
} // namespace

ProtocolParameter::Frame_t& displayedFrame()
{
    return parameters().displayedFrame_;
}

ProtocolParameter::Frame_t& outgoingFrame()
{
    return parameters().outgoingFrame_;
}

const ProtocolParameter::Frame_t& shownReply()
{
    return parameters().shownReply_;
}

bool isShownOverTheAir()
{
    return parameters().shownFrom() == ProtocolParameter::ShownFrom::kOverTheAir;
}

ProtocolParameter::Frame_t receivedFrame()
{
    return parameters().receivedFrame();
}

ProtocolParameter::Frame_t cableFrame()
{
    return parameters().cableFrame();
}

RunningModeSwitches& runningModeSwitches()
{
    return parameters().runningModeSwitches();
}

void layOutCaptioned(QWidget* item, const QString& caption, QWidget* input)
{
    auto* layout = new QHBoxLayout(item);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new ZBoldLabel(caption, item);
    label->setBuddy(input); // names the input for screen readers
    layout->addWidget(label);
    layout->addWidget(input);
}

void noteKeptValue(const QWidget* item, const QString& caption, quint32 valueRead)
{
    noteItem(item, ProtocolParameter::tr("%1: the value read (%2) has no valid choice here and is written unchanged")
                       .arg(caption)
                       .arg(valueRead));
}

void noteItem(const QWidget* item, const QString& text)
{
    // isHidden looks at the item's own state, not that of its parents, so an item whose page is
    // merely off screen can still leave a note.
    if (!item->isHidden())
        parameters().noteKeptValue(text);
}

// A result of 0 can mean the text "0", a text that is no number, or a number above 4294967295; the
// caller cannot tell these apart.
quint32 textNumber(const QString& text)
{
    bool ok = false;
    const quint32 value = text.toUInt(&ok);
    return ok ? value : 0;
}

QString itemCaption(int itemId)
{
    // The position in this table is the item id, so the order must match ConfigItemId: 0 gives
    // "System CH", 5 gives "ID", and 14, one past the end, gives the text "14". The entries are
    // only marked for translation here and are translated at each call.
    static const char* const kCaptions[] = {
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "System CH"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "System ID"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Tx Gain(dB)"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Mode"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Role"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "ID"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Protocol"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Baudrate"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Capacity"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Update Rate"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Indicator Light"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Filter Factor"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Math Model"),
        QT_TRANSLATE_NOOP("Pellaron::ConfigItem", "Coordinates"),
    };
    if (itemId < 0 || itemId >= int(sizeof(kCaptions) / sizeof(kCaptions[0])))
        return QString::number(itemId);
    return QCoreApplication::translate("Pellaron::ConfigItem", kCaptions[itemId]);
}

bool isLocalModeAsRead()
{
    return displayedFrame().localMode() == shownReply().localMode();
}

ShownAs showInList(QComboBox* box, int index, bool asRead, const QString& text, const QVariant& value, bool fallsBack)
{
    // Comes before the range check, because a kept entry left from an earlier value would
    // otherwise be counted as one of the list's own choices.
    ZKeptValue::drop(box);
    if (index >= 0 && index < box->count()) {
        box->setCurrentIndex(index);
        return ShownAs::kOffered;
    }
    // Tested before the fallback, so a value read from the node is not replaced by the first
    // entry. With three entries and index -1, asRead adds the kept entry; without it, entry 0 is
    // selected and kFallBack tells the caller that the value has changed.
    if (asRead) {
        ZKeptValue::offer(box, text, value);
        return ShownAs::kKept;
    }
    if (fallsBack && box->count() > 0) {
        box->setCurrentIndex(0);
        return ShownAs::kFallBack;
    }
    box->setCurrentIndex(-1);
    return ShownAs::kNone;
}

quint32 entryNumber(const QComboBox* box, int index)
{
    const QVariant data = box->itemData(index);
    // Validity is tested rather than the number, so an entry whose data is 0 still counts as
    // having data. With index -1 there is neither data nor text, and the result is 0.
    return data.isValid() ? data.toUInt() : textNumber(box->itemText(index));
}

} // namespace Pellaron
