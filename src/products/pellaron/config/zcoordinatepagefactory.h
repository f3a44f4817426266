#pragma once

#include "common/widgets/zipagefactory.h"

#include <QStringList>

namespace Pellaron {

// Maker of the pages of the anchor coordinate item: one table per group of
// ten anchors, columns "X/m", "Y/m", "Z/m" (as wide as the widest value in
// the table's font), rows labelled
// A<10 x group + row>. A group has ten slots in the parameter frame, so a
// page has at most ten rows, and its rows cannot be inserted or deleted
// (that would shift the anchors against their slots).
class ZCoordinatePageFactory : public ZIPageFactory
{
    Q_OBJECT
public:
    static constexpr int kMaxRows = 10;

    explicit ZCoordinatePageFactory(QObject* parent = nullptr);

    // "A<n>" for each row of the page of the given group.
    static QStringList rowLabels(int index, int rows);

    // The group index and the row count of the next page.
    void setIndexAndRow(int index, int rows);
    int index() const { return index_; }
    int rows() const { return rows_; }

    QWidget* createPage(QWidget* parent) override;

    // A column as wide as the widest coordinate in the table's font.
    static int columnWidth(const QWidget* table);

private:
    int index_ = 0;
    int rows_ = 0;
};

} // namespace Pellaron
