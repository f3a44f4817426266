/*
 * Shows one node's role, id, status and system values on a tile and opens the menu of actions for
 * that node. Role, id and status are stored in the tile and choose the button's text and icon from
 * a table shared between tiles, which the constructor makes sure is filled before an icon is
 * looked up. The right click, the context menu event and the menu keys lead to openMenu; the
 * menu's aboutToShow signal then runs selectForMenu, which passes this tile's role and id to the
 * shared node menu before an entry can be chosen.
 */
#include "products/pellaron/config/widgetnode.h"

#include "common/widgets/zcolortextlabel.h"
#include "common/widgets/zlabel.h"
#include "common/ziconsmanager.h"
#include "products/pellaron/config/zinodemenu.h"
#include "products/pellaron/config/zinodeview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace Pellaron {

// Starts empty and is filled from the constructor, since pixmap icons can't be made before the
// application object exists.
QMap<Role, QMap<NodeStatus, QIcon>> WidgetNode::skStatusIcons;

namespace {

constexpr int kValueCharacters = 12;
constexpr int kIconSize = 32;

ZLabel* makeLabel(const QString& name, QWidget* parent)
{
    auto* label = new ZLabel(name, parent, kValueCharacters);
    label->setNameContentClose(false);
    return label;
}

} // namespace

WidgetNode::WidgetNode(QWidget* parent)
    : QGroupBox(parent)
{
    initStatusIcons();

    button_ = new QToolButton(this);
    button_->setObjectName(QStringLiteral("QToolButton_Without_menu_indicator"));
    button_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button_->setIconSize(QSize(kIconSize, kIconSize));
    button_->setCheckable(true);
    // A plain click only toggles the check mark; the menu needs the button held down.
    button_->setPopupMode(QToolButton::DelayedPopup);
    // A menu of the tile's own: the shared remote node menu cannot tell
    // which button opened it, its showing here can.
    menu_ = new QMenu(this);
    if (ZINodeMenu::me)
        menu_->addActions(ZINodeMenu::me->nodeMenu()->actions());
    // setMenu does not take ownership; the menu goes with the tile because the tile is its parent.
    button_->setMenu(menu_);
    connect(menu_, &QMenu::aboutToShow, this, &WidgetNode::selectForMenu);
    // An entry chosen closes the menu however it was chosen: a screen
    // reader's press triggers the entry without the menu, which would stay
    // open and take the keys meant for the page.
    connect(menu_, &QMenu::triggered, menu_, &QMenu::hide);

    localLabel_ = new QLabel(tr("Local"), this);
    // Hidden explicitly, as a child widget would otherwise appear together with the tile.
    localLabel_->hide();
    hardwareLabel_ = makeLabel(tr("Hardware"), this);
    firmwareLabel_ = makeLabel(tr("Firmware"), this);
    baudrateLabel_ = makeLabel(tr("Baudrate"), this);
    timeLabel_ = makeLabel(tr("Time(ms)"), this);
    statusLine_ = new ZColorTextLabel(QString(), Qt::red, this);
    statusLine_->setChangeColorEnabled(false);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    left->addWidget(button_);
    left->addWidget(localLabel_);
    left->addStretch();

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(hardwareLabel_);
    right->addWidget(firmwareLabel_);
    right->addWidget(baudrateLabel_);
    right->addWidget(timeLabel_);
    right->addWidget(statusLine_);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(left);
    layout->addLayout(right);
}

void WidgetNode::initStatusIcons()
{
    if (!skStatusIcons.isEmpty())
        return;
    using Icon = EIconOriginal::EIconOriginal;
    // The argument order fixes the meaning of the colours: gray idle, green normal, red error,
    // yellow busy. For an anchor with kNodeStatusError the lookup therefore ends at kAnchorRed.
    const auto icons = [](Icon idle, Icon normal, Icon error, Icon busy) {
        return QMap<NodeStatus, QIcon>{{kNodeStatusIdle, ZIconsManager::schemeIcon(idle)},
                                       {kNodeStatusNormal, ZIconsManager::schemeIcon(normal)},
                                       {kNodeStatusError, ZIconsManager::schemeIcon(error)},
                                       {kNodeStatusBusy, ZIconsManager::schemeIcon(busy)}};
    };
    using namespace EIconOriginal;
    skStatusIcons.insert(kRoleNode, icons(kLightGray, kLightGreen, kLightRed, kLightYellow));
    skStatusIcons.insert(kRoleAnchor, icons(kAnchorGray, kAnchorGreen, kAnchorRed, kAnchorYellow));
    skStatusIcons.insert(kRoleTag, icons(kLightGray4, kLightGreen4, kLightRed4, kLightYellow4));
    skStatusIcons.insert(kRoleConsole, icons(kConsoleGray, kConsoleGreen, kConsoleRed, kConsoleYellow));
}

QIcon WidgetNode::statusIcon(Role role, NodeStatus status) const
{
    // value() gives an empty map for a role outside the table, and from that a null icon; the
    // shared table gains no entry from the lookup.
    return skStatusIcons.value(role).value(status);
}

void WidgetNode::setRole(Role role, int id)
{
    // From the initial role 0xFF and id -1, a first setRole(kRoleTag, 3) differs and paints the
    // tag's acronym followed by 3. A role without icons leaves the button's look alone, though the
    // pair is still stored below.
    if (skStatusIcons.contains(role) && (role != role_ || id != id_)) {
        button_->setText(kRoleAcronyms.value(role) + QString::number(id));
        button_->setIcon(statusIcon(role, status_));
    }
    role_ = role;
    id_ = id;
}

void WidgetNode::setStatusIcon(NodeStatus status)
{
    // A new tile is already idle, so setting idle paints nothing; its first icon comes from
    // setRole, which reads status_. Role and status can thus be set in either order.
    if (status == status_)
        return;
    status_ = status;
    button_->setIcon(statusIcon(role_, status_));
}

void WidgetNode::setStatusInfo(const QString& text)
{
    statusLine_->setText(text);
}

QString WidgetNode::statusInfo() const
{
    return statusLine_->text();
}

void WidgetNode::updateSystemData(const ProtocolSystem::Frame_t& frame)
{
    systemFrame_ = frame;
    // Only the label takes the frame's time. After setSystemTime(500), a frame with 900 shows 900
    // while systemTime() still gives 500.
    timeLabel_->setText(QString::number(frame.systemTimeValue()));
    firmwareLabel_->setText(frame.firmwareVersionText());
    hardwareLabel_->setText(frame.hardwareVersionText());
    baudrateLabel_->setText(QString::number(frame.baudRateValue()));
}

void WidgetNode::setSystemTime(const quint32& ms)
{
    // The flag is needed because 0 is also the initial value: without it a first setSystemTime(0)
    // would look unchanged and leave the label unwritten.
    if (hasSystemTime_ && ms == systemTime_)
        return;
    hasSystemTime_ = true;
    systemTime_ = ms;
    timeLabel_->setText(QString::number(ms));
}

bool WidgetNode::isUsed() const
{
    return button_->isChecked();
}

void WidgetNode::setUsed(bool used)
{
    button_->setChecked(used);
}

void WidgetNode::clear()
{
    setUsed(false);
    setStatusInfo(QString());
    // Counts as a given time, so hasSystemTime() is true afterwards even on a tile that had none
    // before.
    setSystemTime(0);
}

void WidgetNode::restoreBeforeRecycled()
{
    if (ZINodeView::me)
        ZINodeView::me->removeNode(this);
    hide();
    clear();
    // Handed out again it may be another node's: "Local" is the search's
    // to give.
    localLabel_->hide();
}

void WidgetNode::mouseReleaseEvent(QMouseEvent* event)
{
    QGroupBox::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        openMenu();
}

void WidgetNode::contextMenuEvent(QContextMenuEvent* event)
{
    // Taken either way: no window's menu behind the tile's.
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        openMenu();
}

void WidgetNode::keyPressEvent(QKeyEvent* event)
{
    // The keypad bit is masked out before the comparison, so Shift with F10 matches with or
    // without it, while Ctrl+Shift+F10 does not. The Menu key counts with whatever modifiers are
    // held.
    const bool menuKey = event->key() == Qt::Key_Menu
        || (event->key() == Qt::Key_F10 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
    if (!menuKey) {
        QGroupBox::keyPressEvent(event);
        return;
    }
    // Accepted before the repeat check, so the repeats of a held key are swallowed here instead of
    // reaching the parent or asking for the menu again.
    event->accept();
    if (!event->isAutoRepeat())
        openMenu();
}

void WidgetNode::openMenu()
{
    // A platform that reports the Menu key both as a key and as a context
    // menu opens it once: the second comes while it is open.
    if (menu_->isVisible() || QApplication::activePopupWidget())
        return;
    // Blocks until the menu is closed, and selectForMenu runs inside this call. Code placed after
    // it would run only once the user is done with the menu.
    button_->showMenu();
}

void WidgetNode::selectForMenu()
{
    // Rebuilt at each opening, so the entries follow the shared menu as it is now; without a
    // shared menu the list stays empty. The actions don't belong to this menu, so clearing only
    // takes them off the list.
    menu_->clear();
    if (!ZINodeMenu::me)
        return;
    menu_->addActions(ZINodeMenu::me->nodeMenu()->actions());
    // Must happen at opening, because the shared menu holds one current node and another tile's
    // opening replaces it. setRole does not pass on a change made while the menu is open.
    ZINodeMenu::me->setCurrentNodeRole(role_);
    ZINodeMenu::me->setCurrentNodeId(id_);
}

} // namespace Pellaron
