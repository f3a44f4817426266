/*
 * Places items from left to right and starts a new row where the next one would pass the right
 * edge. doLayout makes this walk for both uses: setGeometry lets it move the items, heightForWidth
 * only takes the height, so the two agree. items_ and keys_ run in parallel, and whatever adds or
 * takes an item must change both at the same index. A negative spacing is resolved in steps, from
 * the parent to the item's own style.
 */
#include "common/widgets/zflowlayout.h"

#include <QWidget>

ZFlowLayout::ZFlowLayout(QWidget* parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , hSpace_(hSpacing)
    , vSpace_(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

ZFlowLayout::ZFlowLayout(int margin, int hSpacing, int vSpacing)
    : hSpace_(hSpacing)
    , vSpace_(vSpacing)
{
    if (margin >= 0)
        setContentsMargins(margin, margin, margin, margin);
}

ZFlowLayout::~ZFlowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Deleting a QWidgetItem does
    // not delete its widget.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ZFlowLayout::insertWidget(int key, QWidget* widget)
{
    addChildWidget(widget);
    int position = 0;
    // Passes equal keys too, so widgets with the same key keep their order of insertion: key 3 put
    // into 1, 3, 3, 7 lands at index 3.
    while (position < keys_.size() && keys_.at(position) <= key)
        ++position;
    keys_.insert(position, key);
    items_.insert(position, new QWidgetItem(widget));
    invalidate();
}

int ZFlowLayout::horizontalSpacing() const
{
    return hSpace_ >= 0 ? hSpace_ : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int ZFlowLayout::verticalSpacing() const
{
    return vSpace_ >= 0 ? vSpace_ : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int ZFlowLayout::smartSpacing(QStyle::PixelMetric pm) const
{
    // The parent is either a widget, whose style is asked, or an enclosing layout, whose spacing
    // is taken. Without a parent the result is -1, which spacingAfter resolves further.
    QObject* owner = parent();
    if (!owner)
        return -1;
    if (owner->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(owner);
        return widget->style()->pixelMetric(pm, nullptr, widget);
    }
    return static_cast<QLayout*>(owner)->spacing();
}

void ZFlowLayout::addItem(QLayoutItem* item)
{
    keys_.append(keys_.size());
    items_.append(item);
}

Qt::Orientations ZFlowLayout::expandingDirections() const
{
    return {};
}

QSize ZFlowLayout::minimumSize() const
{
    QSize size(-1, -1);
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    // The common value of the four margins, -1 when they differ.
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const int m = (left == top && top == right && right == bottom) ? left : -1;
    size += QSize(2 * m, 2 * m);
    return size;
}

void ZFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, false);
}

QLayoutItem* ZFlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ZFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    keys_.removeAt(index);
    // The caller now owns the item.
    return items_.takeAt(index);
}

int ZFlowLayout::count() const
{
    return items_.size();
}

bool ZFlowLayout::hasHeightForWidth() const
{
    return true;
}

int ZFlowLayout::heightForWidth(int width) const
{
    // The zero height does no harm, since doLayout reads only the origin and the right edge of the
    // rectangle.
    return doLayout(QRect(0, 0, width, 0), true);
}

void ZFlowLayout::setPreferredLineLength(int items)
{
    // Zero, or a negative count turned into zero, makes sizeHint return the minimum size.
    preferredLineLength_ = qMax(0, items);
    invalidate();
}

QSize ZFlowLayout::sizeHint() const
{
    const QSize least = minimumSize();
    if (preferredLineLength_ <= 0 || items_.isEmpty())
        return least;
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    // Adds up one row of the preferred length. Widths 50, 60 and 70 with spacing 6 and side
    // margins 9 give 18 + 50 + 66 + 76 = 210, then 211 with the extra pixel: in doLayout the limit
    // is 210 - 9 = 201, and the third item ends exactly there. At 210 it would wrap.
    int width = left + right;
    const int line = qMin(preferredLineLength_, items_.size());
    for (int i = 0; i < line; ++i)
        width += items_.at(i)->sizeHint().width() + (i > 0 ? spacingAfter(items_.at(i - 1), Qt::Horizontal) : 0);
    // an item wraps where it reaches the right edge's last pixel
    width = qMax(width + 1, least.width());
    return QSize(width, heightForWidth(width));
}

int ZFlowLayout::spacingAfter(QLayoutItem* item, Qt::Orientation orientation) const
{
    int space = orientation == Qt::Horizontal ? horizontalSpacing() : verticalSpacing();
    QWidget* widget = item->widget();
    // A style may answer -1 as well, meaning that spacing depends on the controls; the item's
    // widget is then asked for the gap between two push buttons.
    if (space == -1 && widget)
        space = widget->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation);
    return space;
}

int ZFlowLayout::doLayout(const QRect& rect, bool testOnly) const
{
    int left = 0, top = 0, right = 0, bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    int x = rect.x() + left;
    int y = rect.y() + top;
    const int rightLimit = rect.right() - right;
    int lineHeight = 0;
    const int rowWidth = rightLimit - x;

    for (QLayoutItem* item : items_) {
        const int spaceX = spacingAfter(item, Qt::Horizontal);
        const int spaceY = spacingAfter(item, Qt::Vertical);
        QSize hint = item->sizeHint();
        // An item wider than a row that can be narrower, its content
        // wrapping (a long text), takes the row's width and the height it
        // needs there instead of passing the edge.
        if (hint.width() > rowWidth && item->hasHeightForWidth()) {
            // Never below the item's minimum: in a row of 200 a hint of 500 becomes 200, but in a
            // row of 50 an item with minimum 80 gets 80.
            const int width = qMax(rowWidth, item->minimumSize().width());
            if (width < hint.width())
                hint = QSize(width, item->heightForWidth(width));
        }
        // A lineHeight of 0 marks a row in which nothing has taken height yet, so an item too wide
        // for any row stays on the current one instead of leaving an empty row above it.
        if (lineHeight > 0 && x + hint.width() > rightLimit) {
            y += lineHeight + spaceY;
            x = rect.x() + left;
            lineHeight = 0;
        }
        if (!testOnly)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + spaceX;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // Taking off rect.y() turns the position into a height. Two rows of 20 with spacing 6 and
    // margins 9 give 35 + 20 + 9 = 64.
    return y + lineHeight - rect.y() + bottom;
}
