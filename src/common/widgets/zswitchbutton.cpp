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
    // 1.2 lines high: 20 pixels at the usual 9-point font on a 96-dpi screen.
    const int height = qRound(QFontMetricsF(font).height() * 1.2);
    return QSize(2 * height, height);
}

void ZSwitchButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setIconSize(iconSizeFor(font()));
}
