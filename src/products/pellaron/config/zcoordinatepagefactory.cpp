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

QWidget* ZCoordinatePageFactory::createPage(QWidget* parent)
{
    QStringList rowLabels;
    for (int row = 0; row < rows_; ++row)
        rowLabels << QStringLiteral("A%1").arg(row + 10 * index_);
    auto* table = new ZTableWidget(parent, 3, rows_, {QStringLiteral("X/m"), QStringLiteral("Y/m"), QStringLiteral("Z/m")},
                                   rowLabels);
    for (int column = 0; column < 3; ++column)
        table->setColumnWidth(column, kColumnWidth);
    table->setContextMenuPolicy(Qt::NoContextMenu);
    return table;
}

} // namespace Pellaron
