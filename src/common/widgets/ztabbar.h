#pragma once

#include <QTabBar>

// A tab bar whose tabs, when the bar is narrow, shorten their texts down to
// an ellipsis beside the icon before the bar has to scroll; the tool tip of
// a shortened tab can name it in full.
class ZTabBar : public QTabBar
{
    Q_OBJECT
public:
    explicit ZTabBar(QWidget* parent = nullptr);

    // The width all tabs need at their shortest, side by side.
    int compactWidth() const;

protected:
    QSize minimumTabSizeHint(int index) const override;
};
