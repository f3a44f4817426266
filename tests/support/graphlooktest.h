#pragma once

#include "common/zcolorschememanager.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QVector>

// What the tests of the 3-D graphs' look share. Header only: the tests that
// use it link the colour-scheme manager through their own library.

// The part of a picture drawn in something else than its background: the
// bounding rectangle of the pixels that differ from it clearly.
inline QRect drawnRect(const QImage& picture, const QColor& background)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QRect drawn;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int difference = qAbs(qRed(line[x]) - background.red()) + qAbs(qGreen(line[x]) - background.green())
                + qAbs(qBlue(line[x]) - background.blue());
            if (difference > 60)
                drawn |= QRect(x, y, 1, 1);
        }
    }
    return drawn;
}

// Where two pictures of one size differ clearly: the bounding rectangle of
// those pixels (empty when they are alike).
inline QRect differenceRect(const QImage& first, const QImage& second)
{
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    QRect different;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < qMin(a.width(), b.width()); ++x) {
            const int difference = qAbs(qRed(lineA[x]) - qRed(lineB[x])) + qAbs(qGreen(lineA[x]) - qGreen(lineB[x]))
                + qAbs(qBlue(lineA[x]) - qBlue(lineB[x]));
            if (difference > 60)
                different |= QRect(x, y, 1, 1);
        }
    }
    return different;
}

// Makes a dark scheme of the user's ("Night", light text on a dark
// background) current; the manager must exist.
inline void applyDarkScheme()
{
    ZColorSchemeManager* manager = ZColorSchemeManager::me;
    if (manager->getSchemeIndex("Night") < 0) {
        manager->copyColorScheme("PaperLike", "Night");
        QVector<QColor> colors = manager->schemes().at(manager->getSchemeIndex("Night")).colors;
        colors[ZColorSchemeManager::kForegroundColorNormal] = QColor("#e6e1dc");
        colors[ZColorSchemeManager::kBackgroundColorNormal] = QColor("#202226");
        colors[ZColorSchemeManager::kBackgroundColorInputarea] = QColor("#2b2d31");
        colors[ZColorSchemeManager::kBackgroundColorButtonNormal] = QColor("#2b2d31");
        colors[ZColorSchemeManager::kBackgroundColorHover] = QColor("#3a3d42");
        colors[ZColorSchemeManager::kBackgroundColorPressedChecked] = QColor("#46494f");
        colors[ZColorSchemeManager::kBorderColorNormal] = QColor("#5a5d63");
        colors[ZColorSchemeManager::kScrollBarHandleNormal] = QColor("#4a4d53");
        manager->saveCustomizedSchemes("Night", colors);
    }
    manager->applyColorScheme("Night");
}
