#include "ModelView/View/viewlook.h"

#include <cmath>

QIcon viewIcon(EIconGeneral::EIconGeneral id)
{
    return ZIconsManager::schemeIcon(id);
}

QColor viewColor(ZColorSchemeManager::ZColorType role, const QColor& fallback)
{
    return ZColorSchemeManager::me ? ZColorSchemeManager::me->color(role) : fallback;
}

namespace {
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

// The colour moved the share (in 256ths) of the way to the target, in whole
// 8-bit channels as it will be drawn.
QColor mixed(const QColor& color, const QColor& target, int share)
{
    const auto channel = [share](int from, int to) { return from + ((to - from) * share + 128) / 256; };
    return QColor(channel(color.red(), target.red()), channel(color.green(), target.green()),
                  channel(color.blue(), target.blue()), color.alpha());
}

// The luminance at which white and black stand out equally.
constexpr double kMiddleLuminance = 0.1791;
} // namespace

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor withContrast(const QColor& color, const QColor& background, double ratio)
{
    if (!color.isValid() || !background.isValid())
        return color;
    const QColor rgb = color.toRgb();
    if (contrastRatio(rgb, background) >= ratio)
        return rgb;
    const QColor target = luminance(background) < kMiddleLuminance ? QColor(Qt::white) : QColor(Qt::black);
    // The contrast grows steadily with the share of the target: the least
    // share that reaches the ratio (the whole way, white or black, reaches
    // more than 4.5 on any background).
    int low = 0;
    int high = 256;
    while (high - low > 1) {
        const int middle = (low + high) / 2;
        if (contrastRatio(mixed(rgb, target, middle), background) >= ratio)
            high = middle;
        else
            low = middle;
    }
    return mixed(rgb, target, high);
}

QColor seriesColor(const QColor& configured)
{
    return withContrast(configured, viewColor(ZColorSchemeManager::kBackgroundColorNormal, QColor(Qt::white)),
                        kSeriesContrast);
}
