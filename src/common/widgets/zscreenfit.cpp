#include "common/widgets/zscreenfit.h"

#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <cmath>

namespace ZScreenFit {

namespace {
// The title bar and border of a window frame at 96 dpi, where the window
// system has not told them yet.
constexpr int kTitleBarHeight = 40;
constexpr int kBorderWidth = 2;

QRect& screenOverride()
{
    static QRect screen;
    return screen;
}

QRect& availableOverride()
{
    static QRect area;
    return area;
}

QScreen* screenOf(const QWidget* widget)
{
    QScreen* screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

bool isFractional(qreal ratio)
{
    return !qFuzzyCompare(ratio, qreal(qRound(ratio)));
}

// At a fractional scale a screen reports its size in the program's pixels
// rounded from its device pixels (1366 at 1.5 reads 911, where 910.67 of
// them are there): the pixels that lie wholly on the screen are those of the
// fewest device pixels that round so.
int wholePixels(int reported, qreal ratio)
{
    const int fewestDevicePixels = int(std::ceil((reported - 0.5) * ratio - 1e-6));
    return int(std::floor(fewestDevicePixels / ratio + 1e-6));
}

QRect wholePixelArea(const QRect& reported, qreal ratio)
{
    if (!reported.isValid() || !isFractional(ratio))
        return reported;
    return QRect(reported.topLeft(), QSize(wholePixels(reported.width(), ratio), wholePixels(reported.height(), ratio)));
}

qreal ratioOf(const QWidget* widget)
{
    QScreen* screen = screenOf(widget);
    return screen ? screen->devicePixelRatio() : 1.0;
}
} // namespace

QRect screenGeometry(const QWidget* widget)
{
    if (screenOverride().isValid())
        return screenOverride();
    QScreen* screen = screenOf(widget);
    return screen ? screen->geometry() : QRect();
}

QRect availableArea(const QWidget* widget)
{
    if (availableOverride().isValid())
        return wholePixelArea(availableOverride(), ratioOf(widget));
    QScreen* screen = screenOf(widget);
    return screen ? wholePixelArea(screen->availableGeometry(), screen->devicePixelRatio()) : QRect();
}

QRect availableAreaAt(const QPoint& point, const QWidget* widget)
{
    if (availableOverride().isValid())
        return wholePixelArea(availableOverride(), ratioOf(widget));
    if (QScreen* screen = QGuiApplication::screenAt(point))
        return wholePixelArea(screen->availableGeometry(), screen->devicePixelRatio());
    return availableArea(widget);
}

QSize frameExtent(const QWidget* window)
{
    // pop-ups (menus among them) have no frame either
    if (!window || window->windowFlags().testFlag(Qt::FramelessWindowHint) || window->windowType() == Qt::Popup
        || window->windowType() == Qt::ToolTip)
        return QSize(0, 0);
    const QSize known = window->frameGeometry().size() - window->geometry().size();
    // At a fractional scale each side of the frame is told rounded from
    // device pixels, up to half a pixel less than it takes.
    if (known.width() > 0 || known.height() > 0)
        return isFractional(ratioOf(window)) ? known + QSize(1, 1) : known;
    // Not shown yet: a title bar as desktops draw them (higher than the
    // style's own, and growing with the desktop's font) and thin borders.
    const int titleBar = qMax(window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window),
                              qRound(kTitleBarHeight * window->logicalDpiY() / 96.0));
    return QSize(2 * kBorderWidth, titleBar + kBorderWidth);
}

namespace {
// The largest size of the window's client area that lets it with its frame
// lie within the area (no bound where the area is not known).
QSize roomIn(const QRect& area, const QWidget* window)
{
    if (!area.isValid())
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return (area.size() - frameExtent(window)).expandedTo(QSize(0, 0));
}

// The last place along one side from which something size long ends
// within the area's end (exclusive), also on the device's pixels: at a
// fractional scale the toolkit rounds a window's place and its size each,
// which may take it a device pixel further.
int lastPlace(int start, int end, int size, qreal ratio)
{
    int place = qMax(start, end - size);
    if (isFractional(ratio)) {
        const int deviceEnd = int(std::floor(end * ratio + 1e-6));
        while (place > start && qRound(place * ratio) + qRound(size * ratio) > deviceEnd)
            --place;
    }
    return place;
}

// The place nearest to place at which a window taking framed on the screen
// lies within the area (its top-left corner at the area's where it is
// larger).
QPoint keptWithin(const QPoint& place, const QSize& framed, const QRect& area, qreal ratio)
{
    return QPoint(qBound(area.left(), place.x(), lastPlace(area.left(), area.right() + 1, framed.width(), ratio)),
                  qBound(area.top(), place.y(), lastPlace(area.top(), area.bottom() + 1, framed.height(), ratio)));
}
} // namespace

QSize largestSize(const QWidget* window)
{
    return roomIn(availableArea(window), window);
}

void fitIntoScreen(QWidget* window)
{
    if (window)
        resizeWithin(window, window->size());
}

void resizeToHint(QWidget* window)
{
    if (window)
        resizeWithin(window, window->sizeHint().expandedTo(window->minimumSizeHint()));
}

void resizeWithin(QWidget* window, const QSize& wanted)
{
    if (!window || !window->isWindow())
        return;
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect area = availableArea(window);
    if (!area.isValid())
        return;
    const QSize size = wanted.boundedTo(largestSize(window)).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    // Placed only once the window system placed it: before the first show
    // it puts the window where it likes anyway.
    if (!window->testAttribute(Qt::WA_WState_Created) && !window->testAttribute(Qt::WA_Moved))
        return;
    const QPoint at = window->frameGeometry().topLeft();
    const QPoint place = keptWithin(at, size + frameExtent(window), area, ratioOf(window));
    if (place != at)
        window->move(place);
}

void placeAt(QWidget* window, const QPoint& point)
{
    if (!window)
        return;
    // As large as it would like (a pop-up without a layout as its owner
    // sized it), as far as the area has room: QWidget::adjustSize() would
    // stop at two thirds of the screen.
    window->ensurePolished();
    if (QLayout* layout = window->layout())
        layout->activate();
    const QSize hint = window->sizeHint();
    QSize size = hint.isValid() ? hint.expandedTo(window->minimumSizeHint()) : window->size();
    const QRect area = availableAreaAt(point, window);
    size = size.boundedTo(roomIn(area, window)).boundedTo(window->maximumSize()).expandedTo(window->minimumSize());
    if (size != window->size())
        window->resize(size);
    window->move(area.isValid() ? keptWithin(point, size + frameExtent(window), area, ratioOf(window)) : point);
}

void setScreenOverride(const QRect& screen, const QRect& available)
{
    screenOverride() = screen;
    availableOverride() = available;
}

} // namespace ZScreenFit
