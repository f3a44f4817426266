#pragma once

#include "customize_protocol/customizejson.h"
#include "customize_protocol/protocolitembase.h"
#include "customize_protocol/zcvariant.h"

#include <QList>
#include <QStringList>
#include <QVariant>

class BaseResourceItem;
class QLabel;
class QLineEdit;
class QWidget;

namespace CustomizeProtocol {

class PureBlockItem;

// A place and an orientation stored one after the other ("use":
// "position_attitude"): "position" and "attitude", each an object with a
// "data_type" of at least three elements. The elements are named pos_0,
// pos_1, ... and angle_0, angle_1, ...; each is a line, a named value and an
// export column. The first three of each also make the attitude (the
// angles), the 2-D point (x, y, heading = the third angle) and the 3-D point
// (x, y, z and the angles), named by the item's name suffix ("_w" added for
// sent frames). The item has no name of its own.
//
// Built on the frame-processing thread for the blocks of new ids: the
// constructor makes no widget and reads nothing of its parent.
class PositionAttitudeItem : public ProtocolItemBase
{
public:
    // Throws the JSON library's errors for missing or mistyped keys and
    // ParseException for a data_type that is not one or has fewer than three
    // elements.
    PositionAttitudeItem(const Json& description, PureBlockItem* block);

    void updateValue(const char* data, int* position, QHash<QString, QVariant>* namedValues,
                     QList<QVariant>* values) override;
    void updateGuiFromReceived() override;
    void generateGui() override;
    // Appends the elements typed into the edit fields, the position's
    // first; a field that is empty or not built yet gives 0, one that is no
    // number or does not fit is refused as in a value item.
    void updateDataFromGui(QByteArray* out) override;
    void updateGuiForWrite(const char* data, int* position) override;

    const ZcVariant& position() const { return position_; }
    const ZcVariant& attitude() const { return attitude_; }
    QWidget* widget() const { return widget_; }
    const QList<QLabel*>& positionValueLabels() const { return positionValueLabels_; }
    const QList<QLabel*>& attitudeValueLabels() const { return attitudeValueLabels_; }
    const QList<QLineEdit*>& positionEdits() const { return positionEdits_; }
    const QList<QLineEdit*>& attitudeEdits() const { return attitudeEdits_; }

private:
    // The part's element names followed by the name suffix, made on first
    // use; the suffix alone names the pose resources.
    void makeNames();

    ZcVariant position_; // decoding (frame-processing thread)
    ZcVariant attitude_;
    // The newest values decoded since the last refresh; guarded by the
    // protocol's mutex.
    QList<QVariant> receivedPositions_;
    QList<QVariant> receivedAttitudes_;
    QWidget* widget_ = nullptr;
    QList<QLabel*> positionValueLabels_;
    QList<QLabel*> attitudeValueLabels_;
    // Resources of received frames (frame-processing thread).
    BaseResourceItem* attitudeResource_ = nullptr;
    BaseResourceItem* scatterResource_ = nullptr;
    BaseResourceItem* scatter3DResource_ = nullptr;
    QList<BaseResourceItem*> attitudeLines_;
    QList<BaseResourceItem*> positionLines_;
    QList<QLineEdit*> positionEdits_;
    QList<QLineEdit*> attitudeEdits_;
    QLabel* positionRefusalLabel_ = nullptr;
    QLabel* attitudeRefusalLabel_ = nullptr;
    // Resources of sent frames (GUI thread).
    BaseResourceItem* attitudeWriteResource_ = nullptr;
    BaseResourceItem* scatterWriteResource_ = nullptr;
    BaseResourceItem* scatter3DWriteResource_ = nullptr;
    QList<BaseResourceItem*> attitudeWriteLines_;
    QList<BaseResourceItem*> positionWriteLines_;
    // Composing and showing sent frames (GUI thread).
    ZcVariant writePosition_;
    ZcVariant writeAttitude_;

    bool namesMade_ = false;
    QString suffix_;
    QStringList positionNames_;
    QStringList attitudeNames_;
};

} // namespace CustomizeProtocol
