#pragma once

#include "products/pellaron/config/zconfigiteminterface.h"

#include <QStringList>
#include <QWidget>

class QComboBox;

namespace Pellaron {

// Setting item "Update Rate": the output refresh rate in Hz (refreshRate).
// The rates offered follow the local mode of the displayed frame: the
// capacity's rates in DR_MODE0, the mode's list of kRefreshRates otherwise;
// in LP_MODE0 the list stops at the first rate the baud rate read cannot
// carry with frames of the output protocol's length (kProtocolFrameLengths).
// A rate the node reports that the list lacks is shown as the node's
// current one and written back unchanged, until the user changes what the
// list follows.
class ZRefreshRateItem : public QWidget, public ZConfigItemInterface
{
    Q_OBJECT
public:
    explicit ZRefreshRateItem(QWidget* parent = nullptr);

    void updateUI() override;
    // The rate chosen; with none (empty list) the rate read is written
    // unchanged and noted.
    void updateData() override;

    // Replaces the list, keeping the text chosen when it is offered again,
    // else choosing the first entry.
    void setCurrentItems(const QStringList& rates);

    // The length in bytes the rates of an output protocol are bounded with:
    // its entry of kProtocolFrameLengths, 10 for a protocol without one.
    static int frameLength(quint8 protocol);
    // The highest frame rate a link of that baud rate carries (ten bits a
    // byte).
    static float highestRate(quint32 baudRate, int frameLength);

    QComboBox* comboBox() const { return comboBox_; }

private:
    void handleActivated(int index);

    QComboBox* comboBox_;
};

} // namespace Pellaron
