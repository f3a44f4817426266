#pragma once

#include "device_link/system/pellaronrole.h"
#include "products/pellaron/config/zconfigiteminterface.h"
#include "products/pellaron/protocols/pellaron.h"

#include <QMap>
#include <QStringList>
#include <QWidget>

class QComboBox;

namespace Pellaron {

// Setting item "Protocol": the output protocol the node streams (protocol).
// Only the protocols its role and local mode allow are offered
// (protocolTable_, short names); a hidden feature adds "UBX" to the tags'
// lists. A protocol the node reports that its role and local mode are not
// offered is shown as the node's current one and written back unchanged;
// once the user changed the role or the mode, a protocol not offered falls
// back to the first entry as if the user had chosen it.
class ZProtocolTypeItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    static const QString kHidedFeatureCode;

    using ProtocolTable = QMap<Role, QMap<LPSMode, QStringList>>;

    explicit ZProtocolTypeItem(QWidget* parent = nullptr);

    void updateUI() override;
    void updateData() override;

    // The type of a short name: the first key of kProtocolNames in
    // ascending order that has it; 0 when none has.
    static quint8 typeOfName(const QString& name);

    const ProtocolTable& protocolTable() const { return protocolTable_; }
    QComboBox* comboBox() const { return comboBox_; }

signals:
    void currentTypeChanged();

private:
    void handleActivated(int index);
    void handleFeatureEnabled(bool enabled);
    // The type of an entry: the kept entry's value, else typeOfName().
    quint8 typeOfEntry(int index) const;

    ProtocolTable protocolTable_;
    QComboBox* comboBox_;
};

} // namespace Pellaron
