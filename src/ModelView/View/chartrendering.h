#pragma once

#include <QString>

// How the charts draw on this machine. The 2-D series draw with OpenGL where
// the OpenGL renderer is a graphics card; where it is a software rasterizer
// (Mesa's llvmpipe or softpipe, for example, as on machines without a
// graphics card or in remote sessions) OpenGL drawing costs many times what
// the raster painter does for the same lines, and every repaint of the
// window goes through it, so the series draw with the raster painter there.
// The environment variable ZARVOLIN_CHART_OPENGL set to 1 or 0 overrides
// the choice.
namespace ChartRendering {

// Whether the 2-D series draw with OpenGL; decided once per process.
bool seriesUseOpenGL();

// Whether the renderer string names a software rasterizer.
bool isSoftwareRenderer(const QString& renderer);

} // namespace ChartRendering
