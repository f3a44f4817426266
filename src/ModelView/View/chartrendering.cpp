/*
 * Reads the OpenGL renderer string once and derives from it whether the 2-D series use OpenGL and
 * whether the 3-D views ask for multisampling. String, choice and format sit in function-local
 * statics, so the first call fixes them for the process.
 */
#include "ModelView/View/chartrendering.h"

#include "ModelView/View/Container/z3dscatter.h"
#include "common/zlog.h"

#include <QtDataVisualization/qutils.h>

namespace ChartRendering {

namespace {
// The OpenGL renderer string, empty without OpenGL; asked once.
const QString& rendererName()
{
    static const QString name = Z3DScatter::glStrings(QSurfaceFormat::defaultFormat()).value(2);
    return name;
}
} // namespace

bool isSoftwareRenderer(const QString& renderer)
{
    static const char* const kSoftware[] = {"llvmpipe", "softpipe", "software rasterizer", "swrast", "swiftshader"};
    for (const char* name : kSoftware) {
        // Part of the string is enough: "llvmpipe (256 bits)" matches "llvmpipe". An empty string
        // matches none and gives false, so seriesUseOpenGL() has to test for it separately.
        if (renderer.contains(QLatin1String(name), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isSoftwareOpenGL()
{
    return isSoftwareRenderer(rendererName());
}

bool seriesUseOpenGL()
{
    static const bool useOpenGL = [] {
        const QString& renderer = rendererName();
        // Without a context at all OpenGL draws nothing.
        const bool hardware = !renderer.isEmpty() && !isSoftwareRenderer(renderer);
        zInfo().noquote() << "charts draw with" << (hardware ? "OpenGL" : "the raster painter") << "on"
                          << (renderer.isEmpty() ? QStringLiteral("no OpenGL") : renderer);
        return hardware;
    }();
    return useOpenGL;
}

const QSurfaceFormat& graphFormat()
{
    // The argument asks for multisampling, and is true for an empty renderer string too.
    static const QSurfaceFormat format = QtDataVisualization::qDefaultSurfaceFormat(!isSoftwareOpenGL());
    return format;
}

} // namespace ChartRendering
