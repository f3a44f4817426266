#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its widgets left to right at their preferred sizes and starts a new
// row at the right edge. An item wider than a row that wraps its content
// (height for width) is given the row's width, as far as its minimum lets
// it; one that cannot be narrower passes the edge. Every item carries an
// order key; insertWidget keeps the items ordered by these keys.
class ZFlowLayout : public QLayout
{
public:
    // A negative margin keeps QLayout's default margins; a negative spacing
    // falls back to the style's spacing.
    ZFlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit ZFlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~ZFlowLayout() override;

    // Adds the widget after every item whose key is less than or equal to key.
    void insertWidget(int key, QWidget* widget);
    int horizontalSpacing() const;
    int verticalSpacing() const;
    int smartSpacing(QStyle::PixelMetric pm) const;

    void addItem(QLayoutItem* item) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    const QList<int>& keys() const { return keys_; }

    // The size hint: as wide as this many items side by side (the first
    // ones), as high as they then need; 0 (at first): the widest item.
    void setPreferredLineLength(int items);

private:
    int doLayout(const QRect& rect, bool testOnly) const;
    // The room after the item to the next one across or down: the layout's
    // spacing, else the style's between two buttons.
    int spacingAfter(QLayoutItem* item, Qt::Orientation orientation) const;

    QList<QLayoutItem*> items_;
    QList<int> keys_;
    int hSpace_;
    int vSpace_;
    int preferredLineLength_ = 0;
};
