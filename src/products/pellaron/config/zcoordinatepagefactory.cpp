#include "products/pellaron/config/zcoordinatepagefactory.h"

#include "common/widgets/ztablewidget.h"

namespace Pellaron {

namespace {
constexpr int kColumnWidth = 75;
}

ZCoordinatePageFactory::ZCoordinatePageFactory(QObject* parent)
    : ZIPageFactory(parent)
{
}

void ZCoordinatePageFactory::setIndexAndRow(int index, int rows)
{
    index_ = index;
    rows_ = qBound(0, rows, kMaxRows);
}

QStringList ZCoordinatePageFactory::rowLabels(int index, int rows)
{
    QStringList labels;
    for (int row = 0; row < rows; ++row)
        labels << QStringLiteral("A%1").arg(row + 10 * index);
    return labels;
}

QWidget* ZCoordinatePageFactory::createPage(QWidget* parent)
{
    auto* table = new ZTableWidget(parent, 3, rows_, {QStringLiteral("X/m"), QStringLiteral("Y/m"), QStringLiteral("Z/m")},
                                   rowLabels(index_, rows_));
    for (int column = 0; column < 3; ++column)
        table->setColumnWidth(column, kColumnWidth);
    table->setContextMenuPolicy(Qt::NoContextMenu);
    return table;
}

} // namespace Pellaron
