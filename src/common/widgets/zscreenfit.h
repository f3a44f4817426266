#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Keeping top-level windows on the screen they open on: a window never opens
// larger than the screen's available area (the screen less its panels), and
// never stands partly off it. What a window cannot shrink to has to scroll
// (ZFitScrollArea); this only bounds and places.
namespace ZScreenFit {

// The geometry of the screen the widget is on (the primary screen when it is
// on none yet).
QRect screenGeometry(const QWidget* widget);

// The available area of the screen the widget is on (the primary screen
// when it is on none yet): at a fractional scale the pixels of it that lie
// wholly on the screen's device pixels.
QRect availableArea(const QWidget* widget);

// The available area of the screen the global point lies on (the widget's
// screen where the point lies on none).
QRect availableAreaAt(const QPoint& point, const QWidget* widget);

// The room the window system's frame takes around the window: none for a
// frameless window or a pop-up, the known frame once the window was shown
// (at a fractional scale with what the rounding of its sides may hide),
// else the title bar the style reckons.
QSize frameExtent(const QWidget* window);

// The largest size of the window's client area that lets the window with its
// frame stand within the available area.
QSize largestSize(const QWidget* window);

// Shrinks the window to at most largestSize() (never below its minimum size)
// and moves it so that it stands within the available area, as far as it
// fits. A maximized or full-screen window is left as it is.
void fitIntoScreen(QWidget* window);

// Resizes the window to size, bounded as fitIntoScreen() bounds it, and
// places it on the screen as that does.
void resizeWithin(QWidget* window, const QSize& size);

// Sizes and places the window (a pop-up about to be shown): its size hint
// (without a layout the size it has), bounded to the available area of the
// screen the point is on as far as its minimum size lets it; its top-left
// corner at point, the global position of the mouse cursor as a rule, where
// it fits within that area, and moved back onto the area where it would
// reach past an edge.
void placeAt(QWidget* window, const QPoint& point);

// resizeWithin() the window's size hint: the size the window would like, as
// far as the screen has room (QWidget::adjustSize() stops at two thirds of
// the screen, and leaves what cannot shrink larger than it).
void resizeToHint(QWidget* window);

// Tests: the screen geometry and the available area the screen reports
// (rounded as the screen rounds at a fractional scale) that
// screenGeometry() and availableArea() start from instead of the screen's;
// invalid rectangles give the screen's again.
void setScreenOverride(const QRect& screen, const QRect& available);

} // namespace ZScreenFit
