/*
 * Reports smaller minimum tab sizes for a horizontal bar, so that QTabBar can elide the texts.
 */
#include "common/widgets/ztabbar.h"

namespace {
bool isVertical(QTabBar::Shape shape)
{
    return shape == QTabBar::RoundedWest || shape == QTabBar::RoundedEast || shape == QTabBar::TriangularWest
           || shape == QTabBar::TriangularEast;
}
} // namespace

ZTabBar::ZTabBar(QWidget* parent)
    : QTabBar(parent)
{
    setElideMode(Qt::ElideRight);
}

QSize ZTabBar::minimumTabSizeHint(int index) const
{
    if (isVertical(shape()))
        return QTabBar::minimumTabSizeHint(index);
    // The full size less what the text saves as a lone ellipsis: a tab 100 wide with a text of 60
    // and an ellipsis of 10 becomes 50.
    QSize size = tabSizeHint(index);
    const QFontMetrics metrics = fontMetrics();
    const int saved = metrics.horizontalAdvance(tabText(index)) - metrics.horizontalAdvance(QStringLiteral("\u2026"));
    // A text no wider than the ellipsis saves nothing, and the tab keeps its size.
    if (saved > 0)
        size.rwidth() -= saved;
    return size;
}

int ZTabBar::compactWidth() const
{
    int width = 0;
    for (int index = 0; index < count(); ++index)
        width += minimumTabSizeHint(index).width();
    return width;
}
