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
    // A line of the font high, 2.2 lines wide: with the style's frame 46 x 26
    // pixels at the usual 9-point font on a 96-dpi screen.
    const int height = QFontMetrics(font).height();
    return QSize(qRound(height * 2.2), height);
}

void ZSwitchButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        setIconSize(iconSizeFor(font()));
}
