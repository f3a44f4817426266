// Build tool: renders the SVG drawings of the resource folders to PNG files
// and writes the resource file that compiles them in.
//
//   zsvgrender <output folder> <qrc file> <svg folder>=<resource folder>:<scale> ...
//
// Each drawing is rendered at its declared size times the scale. A drawing
// that does not parse, or that renders nothing, fails the build.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {
// Needs a 32-bit format, because each scan line is read as QRgb. Alpha has the same place in
// premultiplied and plain ARGB, so the test works before the conversion for saving. An image
// without pixels gives false.
bool hasInk(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return true;
    }
    return false;
}
} // namespace

// Returns 2 for bad arguments, 1 when reading, rendering or writing fails, and 0 once the resource
// file is committed. PNG files written before a failure stay on disk.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: zsvgrender <output folder> <qrc file> <svg folder>=<resource folder>:<scale>...\n");
        return 2;
    }
    const QString outRoot = args.at(1);
    QStringList entries;
    for (int i = 3; i < args.size(); ++i) {
        const QString spec = args.at(i);
        // Both separators are searched from the right, so a drive letter in the folder does no
        // harm: "C:/art=icons:2" has eq 6 and colon 12, which gives "C:/art", "icons" and 2.
        const int eq = spec.lastIndexOf(QLatin1Char('='));
        const int colon = spec.lastIndexOf(QLatin1Char(':'));
        // A missing colon is -1 and so also less than eq.
        if (eq < 0 || colon < eq) {
            std::fprintf(stderr, "bad group: %s\n", qPrintable(spec));
            return 2;
        }
        const QString svgFolder = spec.left(eq);
        const QString resourceFolder = spec.mid(eq + 1, colon - eq - 1);
        const qreal scale = spec.mid(colon + 1).toDouble();
        if (scale <= 0) {
            std::fprintf(stderr, "bad scale: %s\n", qPrintable(spec));
            return 2;
        }
        const QString outFolder = outRoot + QLatin1Char('/') + resourceFolder;
        QDir().mkpath(outFolder);
        const QFileInfoList svgs = QDir(svgFolder).entryInfoList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
        for (const QFileInfo& svg : svgs) {
            QSvgRenderer renderer(svg.absoluteFilePath());
            if (!renderer.isValid()) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(svg.absoluteFilePath()));
                return 1;
            }
            // Each side is rounded to whole pixels: 15 x 15 at scale 1.5 is 22.5 and becomes 23 x
            // 23.
            const QSize size = (QSizeF(renderer.defaultSize()) * scale).toSize();
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined pixels; without the fill, hasInk() could take leftovers
            // for a drawing.
            image.fill(Qt::transparent);
            {
                // The inner scope ends the painter before the pixels are read.
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing);
                renderer.render(&painter);
            }
            if (!hasInk(image)) {
                std::fprintf(stderr, "%s renders nothing\n", qPrintable(svg.absoluteFilePath()));
                return 1;
            }
            const QString name = svg.completeBaseName() + QStringLiteral(".png");
            const QString png = outFolder + QLatin1Char('/') + name;
            if (!image.convertToFormat(QImage::Format_ARGB32).save(png, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
                return 1;
            }
            // "icons" and "add.png" become the resource ":/icons/add.png".
            entries << QStringLiteral("        <file alias=\"%1/%2\">%3</file>\n")
                           .arg(resourceFolder, name, QFileInfo(png).absoluteFilePath());
        }
    }
    // QSaveFile replaces the target only at commit(), so a failure up to then keeps the previous
    // resource file.
    QSaveFile qrc(args.at(2));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream out(&qrc);
    out << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n    <qresource prefix=\"/\">\n";
    for (const QString& entry : entries)
        out << entry;
    out << "    </qresource>\n</RCC>\n";
    // The stream buffers its text, so it must be flushed before the commit.
    out.flush();
    return qrc.commit() ? 0 : 1;
}
