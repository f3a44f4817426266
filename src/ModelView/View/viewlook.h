#pragma once

#include "common/ziconsmanager.h"
#include "common/zcolorschememanager.h"

#include <QColor>
#include <QIcon>

// Icons and colours of the current colour scheme for the data views. Both
// managers are made at start-up; before that (and in a bare test) the icon
// is empty and the colour is the fallback.
QIcon viewIcon(EIconGeneral::EIconGeneral id);
QColor viewColor(ZColorSchemeManager::ZColorType role, const QColor& fallback);
