#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/flagfield.h"
#include "customize_protocol/protocolitembase.h"

#include <QList>
#include <QStringList>

class QComboBox;
class QLabel;
class QWidget;

namespace CustomizeProtocol {

// A bit field ("use": "flag") of up to 32 bits in 1, 2 or 4 bytes: the
// fields of "bit_field" take consecutive bits from bit 0 of the item's first
// byte on; a field without "name" reserves its bits. Each named field decodes
// to the element name of its value (empty when it has none), published under
// the field's name and in the export row. The item shows a label per field
// (protocols that read) and takes each field of a frame to send from a combo
// box of its elements (protocols that write).
class FlagItem : public ProtocolItemBase
{
public:
    // Throws ParseException for a negative "bits" and for more than 32 bits
    // in all, the JSON library's exceptions for missing or mistyped keys.
    FlagItem(const Json& description, ProtocolItemBase* parent);

    // The text of every field from the item's bytes at data + *offset (each
    // field's value kept), then *offset moves past the item.
    QStringList updateFromRawData(const char* data, int* offset);

    void updateValue(const char* data, int* offset, QHash<QString, QVariant>* values,
                     QList<QVariant>* row) override;
    void updateGuiFromReceived() override;
    void generateGui() override;
    // Packs the combo boxes' values into the item's bytes, low byte first;
    // reserved bits, and every field while no combo box is built, are 0.
    void updateDataFromGui(QByteArray* out) override;
    void updateGuiForWrite(const char* data, int* offset) override;

    const QList<FlagField>& fields() const { return fields_; }
    QWidget* widget() const { return widget_; }
    const QList<QLabel*>& labels() const { return labels_; }
    const QList<QComboBox*>& combos() const { return combos_; }

    // The largest number of bits an item holds.
    static constexpr int kMaximumBits = 32;

private:
    // Reads one field description of the item; bits counts the bits so far.
    void readField(const Json& item, const Json& description, int* bits);
    // The text of every field from the item's bytes at data into texts
    // (resized to the fields), each field's value kept.
    void decodeTexts(const char* data, QStringList* texts);
    // The item's bytes as a word, low byte first.
    quint32 word(const char* data) const;
    // The value of a field in the word.
    static quint32 fieldValue(const FlagField& field, quint32 word);

    QList<FlagField> fields_;
    // The newest texts decoded since the last refresh (the labels show only
    // the newest); guarded by the protocol's mutex.
    QList<QStringList> receivedTexts_;
    QWidget* widget_ = nullptr;
    QList<QLabel*> labels_;
    QList<QComboBox*> combos_;
};

} // namespace CustomizeProtocol
