#pragma once

#include "common/widgets/zipagefactory.h"

#include <QStringList>

namespace Pellaron {

// Maker of the pages of the anchor coordinate item: one table per group of
// ten anchors, columns "X/m", "Y/m", "Z/m" (75 pixels each), rows labelled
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

private:
    int index_ = 0;
    int rows_ = 0;
};

} // namespace Pellaron
