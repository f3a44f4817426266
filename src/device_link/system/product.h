#pragma once

#include <QMetaType>
#include <QStringList>
#include <QVector>

// The product type byte of the system frame (byte 4). Other values name no
// product this program serves.
enum class ProductType : int {
    Pellaron = 0, // the UWB family (with its angle-of-arrival variant)
    Quenvira = 3, // the time-of-flight sensor
};
Q_DECLARE_METATYPE(ProductType)

namespace Product {

// The baud rates device recognition tries, in this order: 115200, 230400,
// 460800, 921600, 1000000, 1200000, 1500000, 2000000, 3000000.
extern const QVector<int> kBaudrates;
// The same rates as decimal text, in the same order.
extern const QStringList kBaudrateStrings;

} // namespace Product
