#include "common/widgets/ztoolbar.h"

#include "common/zcolorschememanager.h"

#include <QApplication>
#include <QIconEngine>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QToolButton>

namespace {

const char* const kExtensionButtonName = "qt_toolbar_ext_button";

// Two arrows pointing along the bar (right, or down for a vertical bar), in
// the scheme's text colour when drawn: they follow a change of scheme.
class ArrowsIconEngine : public QIconEngine
{
public:
    explicit ArrowsIconEngine(Qt::Orientation orientation)
        : orientation_(orientation)
    {
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const bool disabled = mode == QIcon::Disabled;
        QColor color = QApplication::palette().color(disabled ? QPalette::Disabled : QPalette::Active,
                                                     QPalette::ButtonText);
        if (ZColorSchemeManager::me)
            color = ZColorSchemeManager::me->color(disabled ? ZColorSchemeManager::kForegroundColorDisabled
                                                            : ZColorSchemeManager::kForegroundColorNormal);
        const qreal side = qMin(rect.width(), rect.height());
        const QRectF box(rect.center().x() - side / 2 + 0.5, rect.center().y() - side / 2 + 0.5, side, side);
        QPainterPath path;
        for (const qreal start : {0.2, 0.5}) {
            // an arrow pointing right, turned for a vertical bar below
            const QPointF a(start, 0.2), tip(start + 0.3, 0.5), b(start, 0.8);
            const auto at = [&](const QPointF& p) {
                const QPointF q = orientation_ == Qt::Horizontal ? p : QPointF(p.y(), p.x());
                return QPointF(box.left() + q.x() * side, box.top() + q.y() * side);
            };
            path.moveTo(at(a));
            path.lineTo(at(tip));
            path.lineTo(at(b));
        }
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(color, qMax(1.5, side / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(path);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap picture(size);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return picture;
    }

    QIconEngine* clone() const override { return new ArrowsIconEngine(orientation_); }

private:
    Qt::Orientation orientation_;
};

// The look of the extension button: the arrows above, and a button as wide
// as a line of its font is high (the desktop's styles give it a few pixels
// and a small dark glyph).
class ExtensionButtonStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int own = QProxyStyle::pixelMetric(metric, option, widget);
        if (metric != PM_ToolBarExtensionExtent)
            return own;
        const QFontMetrics metrics = widget ? widget->fontMetrics() : QFontMetrics(QApplication::font());
        return qMax(own, metrics.height() + 6);
    }

    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override
    {
        if (icon == SP_ToolBarHorizontalExtensionButton)
            return QIcon(new ArrowsIconEngine(Qt::Horizontal));
        if (icon == SP_ToolBarVerticalExtensionButton)
            return QIcon(new ArrowsIconEngine(Qt::Vertical));
        return QProxyStyle::standardIcon(icon, option, widget);
    }
};

QStyle* extensionButtonStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new ExtensionButtonStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

ZToolBar::ZToolBar(QWidget* parent)
    : QToolBar(parent)
{
    styleExtensionButton();
    plugOverflowMenu();
}

ZToolBar::ZToolBar(const QString& title, QWidget* parent)
    : QToolBar(title, parent)
{
    styleExtensionButton();
    plugOverflowMenu();
}

QList<QAction*> ZToolBar::overflowedActions() const
{
    QList<QAction*> overflowed;
    for (QAction* action : actions()) {
        QWidget* widget = widgetForAction(action);
        if (action->isVisible() && widget && !widget->isVisibleTo(this))
            overflowed << action;
    }
    return overflowed;
}

void ZToolBar::plugOverflowMenu()
{
    QToolButton* button = extensionButton();
    if (!button || !layout())
        return;
    overflowMenu_ = new QMenu(this);
    // The bar would grow over what lies below it; the actions that do not
    // fit open below the button as a menu instead. A control other than a
    // button (a box, a label) cannot move into a menu: with one among them
    // the bar grows as before.
    disconnect(button, &QAbstractButton::clicked, layout(), nullptr);
    connect(button, &QAbstractButton::clicked, this, [this, button] {
        button->setChecked(false);
        const QList<QAction*> overflowed = overflowedActions();
        bool onlyButtons = true;
        for (QAction* action : overflowed) {
            auto* tool = qobject_cast<QToolButton*>(widgetForAction(action));
            onlyButtons = onlyButtons && (action->isSeparator() || (tool && tool->defaultAction() == action));
        }
        if (!onlyButtons) {
            QMetaObject::invokeMethod(layout(), "setExpanded", Q_ARG(bool, true));
            return;
        }
        overflowMenu_->clear();
        for (QAction* action : overflowed)
            overflowMenu_->addAction(action);
        const bool horizontal = orientation() == Qt::Horizontal;
        overflowMenu_->popup(button->mapToGlobal(horizontal ? button->rect().bottomLeft() : button->rect().topRight()));
    });
}

QToolButton* ZToolBar::extensionButton() const
{
    return findChild<QToolButton*>(QLatin1String(kExtensionButtonName), Qt::FindDirectChildrenOnly);
}

void ZToolBar::styleExtensionButton()
{
    QToolButton* button = extensionButton();
    if (!button)
        return;
    // The bar reckons the room of the button with its own style, the button
    // takes its size and icon from its own (a style set on a widget is not
    // handed on to its children). The icon is given again for the bar's
    // orientation.
    setStyle(extensionButtonStyle());
    button->setStyle(extensionButtonStyle());
    const auto giveIcon = [button](Qt::Orientation orientation) {
        button->setIcon(button->style()->standardIcon(orientation == Qt::Horizontal
                                                          ? QStyle::SP_ToolBarHorizontalExtensionButton
                                                          : QStyle::SP_ToolBarVerticalExtensionButton));
    };
    giveIcon(orientation());
    connect(this, &QToolBar::orientationChanged, button, giveIcon);
    button->installEventFilter(this);
}

bool ZToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // The bar's layout makes the extension button as high (or wide, in a
    // vertical bar) as the bar would like to be: in a bar held lower than
    // that, the button would reach past it and be cut. It keeps to the
    // bar's room across.
    if (watched == extensionButton() && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        auto* button = static_cast<QWidget*>(watched);
        const QRect room = layout() ? layout()->contentsRect() : contentsRect();
        const QRect placed = button->geometry();
        QRect kept = placed;
        if (orientation() == Qt::Horizontal) {
            kept.setTop(qMax(placed.top(), room.top()));
            kept.setBottom(qMin(placed.bottom(), room.bottom()));
        } else {
            kept.setLeft(qMax(placed.left(), room.left()));
            kept.setRight(qMin(placed.right(), room.right()));
        }
        if (kept != placed && kept.isValid())
            button->setGeometry(kept);
    }
    return QToolBar::eventFilter(watched, event);
}
