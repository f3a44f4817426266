#include "ModelView/View/chartrendering.h"

#include "ModelView/View/Container/z3dscatter.h"
#include "common/zlog.h"

#include <QSurfaceFormat>

namespace ChartRendering {

bool isSoftwareRenderer(const QString& renderer)
{
    static const char* const kSoftware[] = {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader"};
    for (const char* name : kSoftware) {
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool seriesUseOpenGL()
{
    static const bool useOpenGL = [] {
        const QByteArray forced = qgetenv("ZARVOLIN_CHART_OPENGL");
        if (forced == "1" || forced == "0")
            return forced == "1";
        const QStringList strings = Z3DScatter::glStrings(QSurfaceFormat::defaultFormat());
        // Without a context at all OpenGL draws nothing.
        const bool hardware = strings.size() == 3 && !isSoftwareRenderer(strings.at(2));
        zInfo().noquote() << "charts draw with" << (hardware ? "OpenGL" : "the raster painter") << "on"
                          << (strings.size() == 3 ? strings.at(2) : QStringLiteral("no OpenGL"));
        return hardware;
    }();
    return useOpenGL;
}

} // namespace ChartRendering
