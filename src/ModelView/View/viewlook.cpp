#include "ModelView/View/viewlook.h"

QIcon viewIcon(EIconGeneral::EIconGeneral id)
{
    return ZIconsManager::schemeIcon(id);
}

QColor viewColor(ZColorSchemeManager::ZColorType role, const QColor& fallback)
{
    return ZColorSchemeManager::me ? ZColorSchemeManager::me->color(role) : fallback;
}
