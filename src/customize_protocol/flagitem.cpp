/*
 * Maps named bit ranges of a small word to element names and back. The constructor lays the fields
 * out in order; decoding builds the word, cuts each field from it and keeps the texts, which
 * updateGuiFromReceived later moves into the labels. For sending, the values stored in the combo
 * boxes are packed into a word again. Labels and combo boxes are matched to fields by index, so
 * these lists must keep the fields' order.
 */
#include "customize_protocol/flagitem.h"

#include "customize_protocol/parseexception.h"
#include "customize_protocol/protocolglobals.h"
#include "customize_protocol/pureblockitem.h"
#include "customize_protocol/rootitem.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>


namespace CustomizeProtocol {

bool getBit(unsigned int value, int bit)
{
    // The modulo keeps the shift below 32, where it is defined: bit 33 reads bit 1.
    return (value >> (unsigned(bit) % 32u)) & 1u;
}

void setBit(unsigned int* value, int bit, bool on)
{
    const unsigned int mask = 1u << (unsigned(bit) % 32u);
    *value = on ? (*value | mask) : (*value & ~mask);
}

FlagItem::FlagItem(const Json& description, ProtocolItemBase* parent)
    : ProtocolItemBase(parent)
{
    if (description.contains(kName))
        name_ = QString::fromStdString(description.at(kName).get<std::string>());
    int bits = 0;
    const Json& bitField = description.at("bit_field");
    if (bitField.is_array()) {
        for (const Json& field : bitField)
            readField(description, field, &bits);
    } else {
        readField(description, bitField, &bits);
    }
    // The smallest of 1, 2 or 4 bytes that holds the bits: 9 bits take 2 bytes, 17 take 4, and 0
    // still take 1.
    minimumLength_ = bits <= 8 ? 1 : bits <= 16 ? 2 : 4;
}

void FlagItem::readField(const Json& item, const Json& description, int* bits)
{
    // A count as an int: a fraction cut toward zero, true and false 1 and 0.
    const int width = intOf(description, "bits");
    if (width < 0 || width > kMaximumBits)
        throw ParseException(item, QStringLiteral("bits %1 is illegal").arg(width));
    // Keeps startBit + k at 31 or less in the loops over a field, so getBit and setBit do not wrap
    // round to the word's first bits.
    if (*bits + width > kMaximumBits)
        throw ParseException(item, QStringLiteral("bit_field of more than %1 bits is not supported").arg(kMaximumBits));
    // A reserved range moves the next field's start but gets no FlagField, so it has no text and
    // no combo box.
    if (!description.contains(kName)) {
        *bits += width;
        return;
    }
    FlagField field;
    field.startBit = *bits;
    field.bitCount = width;
    *bits += field.bitCount;
    field.name = QString::fromStdString(description.at(kName).get<std::string>());
    appendVariantName(field.name);

    // An element is the first run of word characters of its text, with the
    // digits of an "=" right after it as its value; an element without a
    // value (or with 0, or with digits beyond an int) takes the one before
    // it plus 1, the first 0.
    static const QRegularExpression kElement(QStringLiteral("(?<name>\\w+)(=(?<value>\\d+))?"));
    // All ones, so that adding 1 wraps to 0 for a first element without a value.
    quint32 previous = ~quint32(0);
    for (const Json& element : description.at("elements")) {
        const QRegularExpressionMatch match = kElement.match(QString::fromStdString(element.get<std::string>()));
        bool ok = false;
        const int given = match.captured(QStringLiteral("value")).toInt(&ok, 10);
        // "A", "B=5", "C", "D=0" get 0, 5, 6 and 7. When a value comes twice, insert keeps the
        // later name.
        const quint32 value = ok && given != 0 ? quint32(given) : previous + 1;
        field.elements.insert(value, match.captured(QStringLiteral("name")));
        previous = value;
    }
    fields_.append(field);
}

quint32 FlagItem::word(const char* data) const
{
    const auto* bytes = reinterpret_cast<const uchar*>(data);
    quint32 word = 0;
    for (int i = 0; i < minimumLength_; ++i)
        word |= quint32(bytes[i]) << (8 * i);
    return word;
}

quint32 FlagItem::fieldValue(const FlagField& field, quint32 word)
{
    // With startBit 4 and bitCount 3, the word 0x50 has bits 4 and 6 set, which become bits 0 and
    // 2: value 5.
    unsigned int value = 0;
    for (int k = 0; k < field.bitCount; ++k)
        setBit(&value, k, getBit(word, field.startBit + k));
    return value;
}

void FlagItem::decodeTexts(const char* data, QStringList* texts)
{
    const quint32 bits = word(data);
    // Brings the list to one entry per field, so that the writes by index below stay in range; a
    // list of the right size is reused.
    if (texts->size() != fields_.size()) {
        texts->clear();
        for (int i = 0; i < fields_.size(); ++i)
            texts->append(QString());
    }
    for (int i = 0; i < fields_.size(); ++i) {
        FlagField& field = fields_[i];
        field.value = fieldValue(field, bits);
        (*texts)[i] = field.elements.value(field.value);
    }
}

QStringList FlagItem::updateFromRawData(const char* data, int* offset)
{
    // Leaves receivedTexts_ alone, so the next refresh does not show these texts, though each
    // field's value is overwritten.
    QStringList texts;
    decodeTexts(data + *offset, &texts);
    *offset += minimumLength_;
    return texts;
}

void FlagItem::updateValue(const char* data, int* offset, QHash<QString, QVariant>* values, QList<QVariant>* row)
{
    // Only the newest texts are shown: they take the place of older ones.
    if (receivedTexts_.isEmpty())
        receivedTexts_.append(QStringList());
    QStringList& texts = receivedTexts_.first();
    decodeTexts(data + *offset, &texts);
    *offset += minimumLength_;
    for (int i = 0; i < fields_.size(); ++i) {
        values->insert(fields_.at(i).name, texts.at(i));
        row->append(texts.at(i));
    }
}

void FlagItem::updateGuiFromReceived()
{
    generateGui();
    if (receivedTexts_.isEmpty())
        return;
    // Copied before clear() empties the list. A refresh with nothing newly decoded returns above,
    // and the labels keep their texts.
    const QStringList texts = receivedTexts_.last();
    receivedTexts_.clear();
    for (int i = 0; i < labels_.size() && i < texts.size(); ++i)
        labels_.at(i)->setText(texts.at(i));
}

void FlagItem::generateGui()
{
    if (widget_)
        return;
    widget_ = newWidgetInBlock();
    // widget_ stays null here, so a later call tries again.
    if (!widget_)
        return;
    auto* layout = static_cast<QHBoxLayout*>(widget_->layout());
    layout->setContentsMargins(0, 0, 0, 0);
    RootItem* root = rootItem();
    for (const FlagField& field : qAsConst(fields_)) {
        auto* group = new QGroupBox(field.name, widget_);
        layout->addWidget(group);
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->setContentsMargins(0, 8, 0, 0);
        if (root && root->isForRead()) {
            auto* label = new QLabel(widget_);
            labels_.append(label);
            groupLayout->addWidget(label);
        }
        if (root && root->isForWrite()) {
            auto* combo = new QComboBox(widget_);
            for (auto it = field.elements.cbegin(); it != field.elements.cend(); ++it)
                combo->addItem(it.value(), QVariant(uint(it.key())));
            combos_.append(combo);
            groupLayout->addWidget(combo);
            // Connected after the elements are added, since the first addItem selects an entry and
            // would emit currentIndexChanged.
            QObject::connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), root,
                             &RootItem::uiChanged);
        }
    }
}

void FlagItem::updateDataFromGui(QByteArray* out)
{
    unsigned int bits = 0;
    for (int i = 0; i < combos_.size() && i < fields_.size(); ++i) {
        const FlagField& field = fields_.at(i);
        // The element's value, not its index, is stored as the item's data; a combo box without
        // entries gives 0.
        const unsigned int value = combos_.at(i)->currentData().toUInt();
        for (int k = 0; k < field.bitCount; ++k)
            setBit(&bits, field.startBit + k, getBit(value, k));
    }
    for (int i = 0; i < minimumLength_; ++i)
        out->append(char((bits >> (8 * i)) & 0xFF));
}

void FlagItem::updateGuiForWrite(const char* data, int* offset)
{
    // The sent frame's values stay here: the fields' values belong to the
    // decoding.
    const quint32 bits = word(data + *offset);
    *offset += minimumLength_;
    // The offset has moved even when there is no combo box, so the caller's position is past this
    // item either way.
    for (int i = 0; i < combos_.size() && i < fields_.size(); ++i) {
        const QString text = fields_.at(i).elements.value(fieldValue(fields_.at(i), bits));
        // A value without an element name leaves the combo box as it is.
        if (text.isEmpty())
            continue;
        const int index = combos_.at(i)->findText(text);
        if (index >= 0)
            combos_.at(i)->setCurrentIndex(index);
    }
}

} // namespace CustomizeProtocol
