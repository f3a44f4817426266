#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/protocolitembase.h"
#include "customize_protocol/zcvariant.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace CustomizeProtocol {

// A typed value ("use": "value"): "name" and a "data_type" such as
// 'int16_t/100[3]'. Decoding adds each element to the frame's export row and,
// under its element name and the item's name suffix, to the frame's named
// values. The item's box shows the newest decoded elements in labels, four a
// row (protocols that read), and takes the elements of a frame to send from
// edit fields below them (protocols that write).
class ValueItem : public ProtocolItemBase
{
public:
    ValueItem(const Json& description, ProtocolItemBase* parent);

    void updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                     QList<QVariant>* values) override;
    void updateGuiFromReceived() override;
    void generateGui() override;
    // Appends the elements typed into the edit fields; a field that is empty
    // or not built yet gives 0. A value that is no number or does not fit
    // its field is told in the box and to the root, and the frame is not
    // sent.
    void updateDataFromGui(QByteArray* out) override;
    void updateGuiForWrite(const char* data, int* position) override;

    // Told of every decoded value (the list of its elements), on the
    // frame-processing thread. Nothing here.
    virtual void handleValueUpdated(const QVariant& value);
    // Told of the elements of every sent frame shown, on the GUI thread.
    // Nothing here.
    virtual void handleGuiForWriteUpdated(const QList<QVariant>& values);

    // What the boxes of values are made of: the grid on a box (margins 0,
    // 8, 0, 0; spacings 5 and 10) and a label for one element (monospace,
    // right-aligned, room for the codec's ten-character texts).
    static QGridLayout* makeGrid(QWidget* box);
    static QLabel* makeLabel(QWidget* parent);
    // A label that tells refused values, hidden while there are none; the
    // second one placed under the edit fields of a grid.
    static QLabel* makeRefusalLabel(QWidget* parent);
    static QLabel* makeRefusalLabel(QGridLayout* grid);
    // Shows what is said of the refused values, one a line; hides the label
    // when there are none.
    static void showRefusals(QLabel* label, const QStringList& refusals);
    // Encodes the texts of the edit fields (count elements, codec.count)
    // and appends them; a refused field gets what is said of it as its tool
    // tip, the label all of them. The refusals, in element order.
    static QStringList encodeEdits(const ZcVariant& codec, const QList<QLineEdit*>& edits, QLabel* refusalLabel,
                                   QByteArray* out);

    const ZcVariant& variant() const { return variant_; }
    QGroupBox* box() const { return box_; }
    const QList<QLabel*>& labels() const { return labels_; }
    const QList<QLineEdit*>& edits() const { return edits_; }
    // Null until the box is built for a protocol that writes.
    QLabel* refusalLabel() const { return refusalLabel_; }

protected:
    // The element names followed by the name suffix: the names of the named
    // values and of received resources. Made on the first decoded frame
    // (frame-processing thread).
    const QStringList& receivedNames();

    ZcVariant variant_;      // decoding (frame-processing thread)
    ZcVariant writeVariant_; // composing and showing sent frames (GUI thread)
    // The newest value decoded since the last refresh (the box shows only
    // the newest); guarded by the protocol's mutex.
    QList<QVariant> receivedValues_;
    QGroupBox* box_ = nullptr;
    QList<QLabel*> labels_;
    QList<QLineEdit*> edits_;
    QLabel* refusalLabel_ = nullptr;

private:
    QStringList receivedNames_;
    bool receivedNamesMade_ = false;
};

} // namespace CustomizeProtocol
