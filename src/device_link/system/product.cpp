/*
 * Defines the recognition baud rates and derives their texts from the same list, so both keep one
 * order.
 */
#include "device_link/system/product.h"

#include "device_link/serial/zserialportcommon.h"

namespace Product {

const QVector<int> kBaudrates = {115200, 230400, 460800, 921600, 1000000, 1200000, 1500000, 2000000, 3000000};

// Has to stay below kBaudrates: definitions in one file are initialised in order.
const QStringList kBaudrateStrings = ZSerialPortCommon::toStrings(kBaudrates);

} // namespace Product
