#include "products/pellaron/config/zcoordinatepagefactory.h"

#include "common/widgets/ztablewidget.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>

namespace Pellaron {

namespace {
// The widest value a cell shows: the farthest coordinate in metres, six
// significant digits.
const QString kWidestValue = QStringLiteral("-8388.61");
} // namespace

int ZCoordinatePageFactory::columnWidth(const QWidget* table)
{
    // the text with the room a cell leaves on each side of it
    const int textMargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    return table->fontMetrics().horizontalAdvance(kWidestValue) + 2 * textMargin;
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
    table->ensurePolished();
    const int width = columnWidth(table);
    for (int column = 0; column < 3; ++column)
        table->setColumnWidth(column, width);
    // Never so narrow that a column hides behind a sideways scroll: the row
    // labels, the three columns, a scroll bar beside them and the frame.
    table->setMinimumWidth(table->verticalHeader()->sizeHint().width() + 3 * width
                           + table->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table)
                           + 2 * table->frameWidth());
    table->setContextMenuPolicy(Qt::NoContextMenu);
    return table;
}

} // namespace Pellaron
