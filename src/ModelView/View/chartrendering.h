#pragma once

#include <QString>
#include <QSurfaceFormat>

// How the charts draw on this machine. The 2-D series draw with OpenGL where
// the OpenGL renderer is a graphics card; where it is a software rasterizer
// (Mesa's llvmpipe or softpipe, for example, as on machines without a
// graphics card or in remote sessions) OpenGL drawing costs many times what
// the raster painter does for the same lines, and every repaint of the
// window goes through it, so the series draw with the raster painter there.
//
// The 3-D views (the 3-D scatter, the attitude view, the DOP map) always
// draw with OpenGL; on a software rasterizer they go without multisampling,
// which there costs the processor every sample of every pixel.
namespace ChartRendering {

// Whether the 2-D series draw with OpenGL; decided once per process.
bool seriesUseOpenGL();

// Whether OpenGL here is drawn by a software rasterizer; asked once per
// process (GUI thread). False without OpenGL.
bool isSoftwareOpenGL();

// The surface format of the 3-D views: QtDataVisualization's own, without
// multisampling on a software rasterizer.
const QSurfaceFormat& graphFormat();

// Whether the renderer string names a software rasterizer.
bool isSoftwareRenderer(const QString& renderer);

} // namespace ChartRendering
