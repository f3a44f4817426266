#pragma once

#include <QElapsedTimer>
#include <QtDataVisualization/Q3DScatter>

class QTimer;

// The 3-D graph of the 3-D containers. The first one made in a process logs
// the OpenGL vendor, version and renderer, and tells the user when the
// vendor is Intel (unless the setting "IgnoreIntelCard" is true).
//
// The graph draws a picture when its data, settings or camera changed, at
// most at the screen's refresh rate: changes that come closer together
// (every series of a refresh pass, a drag of the camera) are drawn together
// in the next picture. On a software rasterizer it draws without
// multisampling.
class Z3DScatter : public QtDataVisualization::Q3DScatter
{
    Q_OBJECT
public:
    Z3DScatter();

    // The strings an OpenGL context of the graph's format reports: vendor,
    // version, renderer; empty when no context can be made.
    static QStringList glStrings(const QSurfaceFormat& format);
    // Whether the vendor string names Intel, in any letter case.
    static bool isIntelVendor(const QString& vendor);

    // The shortest time between two pictures: one refresh of the screen.
    int pictureIntervalMs() const;
    // How many pictures the graph has drawn.
    int picturesDrawn() const { return picturesDrawn_; }

protected:
    bool event(QEvent* event) override;

private:
    void drawPicture();

    QTimer* pictureTimer_;
    QElapsedTimer sinceLastPicture_;
    int picturesDrawn_ = 0;
};
