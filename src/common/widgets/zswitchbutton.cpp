#include "common/widgets/zswitchbutton.h"

#include "common/ziconsmanager.h"

#include <QEvent>
#include <QFontMetrics>

ZSwitchButton::ZSwitchButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("Icon_Switch"));
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setIcon(ZIconsManager::schemeIcon(EIconSwitch::kSwitch));
    setIconSize(iconSizeFor(font()));
}

QSize ZSwitchButton::iconSizeFor(const QFont& font)
{
    const int height = QFontMetrics(font).height();
    return QSize(2 * height, height);
}

void ZSwitchButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setIconSize(iconSizeFor(font()));
}
