#pragma once

#include "common/zcolorschememanager.h"
#include "scaledfont.h"

#include <QColor>
#include <QDebug>
#include <QEvent>
#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVector>
#include <QWidget>
#include <QtMath>
#include <QtDataVisualization/Q3DTheme>
#include <QtDataVisualization/QAbstract3DGraph>
#include <QtDataVisualization/QValue3DAxis>

#include <algorithm>
#include <cmath>
#include <memory>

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

// The connected parts (pixels touching at an edge or a corner) of where two
// pictures of one size differ clearly, as their bounding rectangles: drawn
// once with the axis labels and once without them, the glyphs of the labels.
// Glyphs are told apart with a high threshold and touching at edges only:
// the faint pixels of antialiasing would join the digits of small labels.
inline QVector<QRect> differenceParts(const QImage& first, const QImage& second, int threshold = 60,
                                      bool cornersJoin = true)
{
    const QImage a = first.convertToFormat(QImage::Format_RGB32);
    const QImage b = second.convertToFormat(QImage::Format_RGB32);
    const int width = qMin(a.width(), b.width());
    const int height = qMin(a.height(), b.height());
    QVector<char> marked(width * height, 0);
    for (int y = 0; y < height; ++y) {
        const auto* lineA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lineB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int difference = qAbs(qRed(lineA[x]) - qRed(lineB[x])) + qAbs(qGreen(lineA[x]) - qGreen(lineB[x]))
                + qAbs(qBlue(lineA[x]) - qBlue(lineB[x]));
            marked[y * width + x] = difference > threshold ? 1 : 0;
        }
    }
    QVector<QRect> parts;
    QVector<int> pending;
    for (int start = 0; start < marked.size(); ++start) {
        if (marked[start] != 1)
            continue;
        QRect part;
        marked[start] = 2;
        pending.append(start);
        while (!pending.isEmpty()) {
            const int at = pending.takeLast();
            const int x = at % width;
            const int y = at / width;
            part |= QRect(x, y, 1, 1);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    if (!cornersJoin && dx != 0 && dy != 0)
                        continue;
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height || marked[ny * width + nx] != 1)
                        continue;
                    marked[ny * width + nx] = 2;
                    pending.append(ny * width + nx);
                }
            }
        }
        parts.append(part);
    }
    return parts;
}

// Of the parts of label text, those of digits and capitals: taller than
// wide (a point, a minus and the specks of antialiasing are not).
inline QVector<QRect> glyphParts(const QVector<QRect>& parts)
{
    QVector<QRect> glyphs;
    for (const QRect& part : parts) {
        if (part.height() >= 3 && part.height() > part.width())
            glyphs.append(part);
    }
    return glyphs;
}

// The parts joined into lines of text: parts that overlap in height and
// stand side by side make one. Side by side is a gap of at most
// kLineGapPerHeight of the taller part's height: the glyphs of one label
// stand closer than that in any font, its point and minus included, while
// labels next to each other stand farther apart.
constexpr double kLineGapPerHeight = 0.6;
inline QVector<QRect> textLines(QVector<QRect> parts)
{
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 0; i < parts.size() && !joined; ++i) {
            for (int j = i + 1; j < parts.size(); ++j) {
                const QRect& a = parts.at(i);
                const QRect& b = parts.at(j);
                const int gap = qCeil(kLineGapPerHeight * qMax(a.height(), b.height()));
                const bool sideBySide = a.adjusted(-gap, 0, gap, 0).intersects(b);
                if (sideBySide) {
                    parts[i] = a | b;
                    parts.remove(j);
                    joined = true;
                    break;
                }
            }
        }
    }
    return parts;
}

// The height of the lower labels among the parts of labels drawn: that of
// the lowest sixth of their lines (0 without any). Measured label by label:
// a grid line behind a digit can split its glyph in two.
// The far labels' least height a look test lets pass, in pixels.
constexpr int kFarLabelLeastHeight = 8;
inline int lowLabelHeight(const QVector<QRect>& labelParts)
{
    QVector<int> heights;
    for (const QRect& label : textLines(labelParts))
        heights << label.height();
    std::sort(heights.begin(), heights.end());
    return heights.isEmpty() ? 0 : heights.at(heights.size() / 6);
}

// The font a graph draws its labels in as fontconfig found it, and its
// point size now: what a test that measures drawn text tells.
inline QString labelFontOf(QtDataVisualization::QAbstract3DGraph* graph)
{
    const QFont font = graph->activeTheme()->font();
    return QString("%1 %2 pt (asked for %3)")
        .arg(QFontInfo(font).family())
        .arg(font.pointSizeF())
        .arg(font.family());
}

// Waits until a shown graph is drawn at the size its window container has
// in the laid-out window; what it waited for in vain, or an empty text. A
// new graph passes through sizes of its own first (the platform's default
// window, the container's before the layout gives it its place), its
// window takes a size a moment after its container does (the display
// server tells it), and a busy machine draws its first picture later
// still.
inline QString waitForFinalSize(QtDataVisualization::QAbstract3DGraph* graph, QWidget* container)
{
    const auto laidOut = [graph, container] {
        return container->isVisible() && graph->isExposed() && graph->size() == container->size();
    };
    const auto sizes = [graph, container] {
        return QString("graph %1x%2 (%3), its place %4x%5 (%6)")
            .arg(graph->width())
            .arg(graph->height())
            .arg(graph->isExposed() ? "exposed" : "not exposed")
            .arg(container->width())
            .arg(container->height())
            .arg(container->isVisible() ? "shown" : "hidden");
    };
    if (!QTest::qWaitFor(laidOut, 20000))
        return "not laid out: " + sizes();
    // Every picture answers an update request.
    struct Pictures : QObject
    {
        int asked = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                ++asked;
            return false;
        }
    } pictures;
    graph->installEventFilter(&pictures);
    graph->requestUpdate();
    const bool drawn = QTest::qWaitFor([&pictures] { return pictures.asked > 0; }, 20000);
    graph->removeEventFilter(&pictures);
    if (!drawn)
        return "no picture drawn: " + sizes();
    return laidOut() ? QString() : "size changed while drawn: " + sizes();
}

// What is wrong with the axis labels of a shown graph, or an empty text.
// Each axis's labels are found as what changes when they are drawn blank
// (the titles hidden meanwhile). The graph library draws labels in
// perspective, those on the box's far edges much smaller than the near
// ones: the glyphs of the vertical axis's labels (upright digits, drawn on
// a near and a far edge of the box) must stand at least textHeight pixels
// high on the near edge (the tallest third of them), and about 9 pixels on
// the far one.
// Every label lies inside the window; labels and grid stand out from the
// window; the depth axis's labels do not run into the vertical axis's.
inline QString labelFaults(QtDataVisualization::QAbstract3DGraph* graph, QtDataVisualization::QValue3DAxis* horizontal,
                           QtDataVisualization::QValue3DAxis* vertical, QtDataVisualization::QValue3DAxis* depth,
                           float textHeight)
{
    using namespace QtDataVisualization;
    Q3DTheme* theme = graph->activeTheme();
    const QColor window = theme->windowColor();
    const QColor text = theme->labelTextColor();
    const auto luminance = [](const QColor& color) {
        const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
    };
    const auto contrast = [&luminance](const QColor& a, const QColor& b) {
        const double la = luminance(a);
        const double lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    QStringList faults;
    qInfo().noquote() << "labels drawn in" << labelFontOf(graph);
    // in the family asked for, one the project installs: not in whatever
    // stands in for it on this machine
    const QFont font = theme->font();
    if (QFontInfo(font).family() != font.family())
        faults << QString("labels drawn in %1, not in %2").arg(QFontInfo(font).family(), font.family());
    if (contrast(text, window) < 4.5)
        faults << QString("labels %1 on %2").arg(text.name(), window.name());
    if (contrast(theme->gridLineColor(), window) < 3.0)
        faults << QString("grid %1 on %2").arg(theme->gridLineColor().name(), window.name());

    const QImage picture = graph->renderToImage(0, graph->size());
    theme->setLabelTextColor(window);
    const QImage plain = graph->renderToImage(0, graph->size());
    theme->setLabelTextColor(text);
    const QRect inside = QRect(QPoint(0, 0), picture.size()).adjusted(2, 2, -2, -2);
    for (const QRect& part : differenceParts(picture, plain)) {
        if (!inside.contains(part)) {
            faults << QString("label at %1,%2 outside %3x%4").arg(part.x()).arg(part.y()).arg(picture.width()).arg(picture.height());
            break;
        }
    }

    const QList<QValue3DAxis*> axes{horizontal, vertical, depth};
    QList<bool> titles;
    for (QValue3DAxis* axis : axes) {
        titles << axis->isTitleVisible();
        axis->setTitleVisible(false);
    }
    const QImage untitled = graph->renderToImage(0, graph->size());
    QImage withoutVertical;
    const auto labelsOf = [&](QValue3DAxis* axis, QImage* blank) {
        const QString format = axis->labelFormat();
        axis->setLabelFormat(QStringLiteral(" "));
        *blank = graph->renderToImage(0, graph->size());
        axis->setLabelFormat(format);
        return differenceParts(untitled, *blank);
    };
    QImage withoutDepth;
    const QVector<QRect> depthLabels = labelsOf(depth, &withoutDepth);
    const QVector<QRect> verticalLabels = labelsOf(vertical, &withoutVertical);
    for (int i = 0; i < axes.size(); ++i)
        axes.at(i)->setTitleVisible(titles.at(i));

    QVector<int> heights;
    for (const QRect& glyph : glyphParts(differenceParts(untitled, withoutVertical, 200, false)))
        heights << glyph.height();
    std::sort(heights.begin(), heights.end());
    if (heights.size() < 12 || depthLabels.isEmpty()) {
        faults << QString("labels not found: %1 vertical glyphs, %2 depth parts").arg(heights.size()).arg(depthLabels.size());
    } else {
        const int near = heights.at(heights.size() * 2 / 3);
        if (near < textHeight)
            faults << QString("vertical labels %1 px high, not %2").arg(near).arg(textHeight);
        // those on the far edges about 9 pixels at least
        const int far = lowLabelHeight(verticalLabels);
        if (far < kFarLabelLeastHeight)
            faults << QString("far vertical labels %1 px high").arg(far);
    }
    for (const QRect& a : depthLabels) {
        for (const QRect& b : verticalLabels) {
            if (a.adjusted(-1, -1, 1, 1).intersects(b)) {
                faults << QString("depth label at %1,%2 touches vertical label at %3,%4")
                              .arg(a.x()).arg(a.y()).arg(b.x()).arg(b.y());
                return faults.join("; ");
            }
        }
    }
    return faults.join("; ");
}

// Gives the program its font and the light scheme back when it goes.
struct LookRestorer
{
    QFont font = QGuiApplication::font();
    std::unique_ptr<ScaledFont> scaled;
    // The program's font scaled (1.5: a 144-dpi desktop), and a dark scheme
    // when asked; both undone when this goes.
    void apply(qreal fontScale, bool dark);
    ~LookRestorer()
    {
        QGuiApplication::setFont(font);
        if (ZColorSchemeManager::me)
            ZColorSchemeManager::me->applyColorScheme(QStringLiteral("PaperLike"));
    }
};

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

inline void LookRestorer::apply(qreal fontScale, bool dark)
{
    scaled = std::make_unique<ScaledFont>(fontScale);
    if (dark)
        applyDarkScheme();
}
