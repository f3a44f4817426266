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

// The contrast ratio of two colours as the web's accessibility rules
// define it: (lighter luminance + 0.05) / (darker luminance + 0.05), from 1
// (alike) to 21 (black on white).
double contrastRatio(const QColor& first, const QColor& second);
// The colour itself when it stands out from the background by at least the
// ratio; otherwise the least mix of it with white (on a dark background) or
// black (on a light one) that does, so the hue stays recognisable. Alpha is
// kept.
QColor withContrast(const QColor& color, const QColor& background, double ratio);

// What a series or marker of this configured colour is drawn in: the colour
// itself, or a lighter or darker variant of it that keeps kSeriesContrast
// against the scheme's background. The configured colour (saved with the
// layout, shown in the colour swatch) does not change. Every chart
// resource's colour goes through it.
constexpr double kSeriesContrast = 3.0;
QColor seriesColor(const QColor& configured);
