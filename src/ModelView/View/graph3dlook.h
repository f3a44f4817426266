#pragma once

#include <QObject>
#include <QVector3D>

class QWidget;

namespace QtDataVisualization {
class QAbstract3DGraph;
}

// What the 3-D graphs (the 3-D scatter and attitude containers, the DOP map)
// share of their look:
// - their colours come from the colour scheme: the window in the background
//   colour, the axis labels and titles in the foreground colour, the grid in
//   the border colour; they follow a scheme change (the host widget, the
//   graph's window container, is told of it as a style change);
// - the graph keeps within the window's height. The graph library scales a
//   graph to the window's height once the window is at least 1.6 times as
//   wide as high, and at that scale the nearest edge of the box, with the
//   labels and title of the horizontal axis, lies below the window. The
//   camera's zoom is therefore multiplied by zoomFactor(), which keeps the
//   scale at most the given share of the window's height (how much fits
//   depends on the camera); the user's own zoom (mouse wheel) stays a
//   multiple of it.
// It is a child of the graph and goes with it.
class Graph3DLook : public QObject
{
    Q_OBJECT
public:
    // Applies the colours and the zoom factor at once.
    explicit Graph3DLook(QtDataVisualization::QAbstract3DGraph* graph, QWidget* host = nullptr,
                         float maxHeightScale = kMaxHeightScale);
    // The widget whose style changes tell of a new scheme.
    void setHost(QWidget* host);

    // Where a camera that looks at the box from above (the front view, the
    // view from the front corner) aims, in the graph's own coordinates (-1
    // to 1 on each axis): below the box's middle. The box's far top edge
    // lies well below the window's top and its near bottom edge, with the
    // labels and titles of the horizontal axes, close to the window's
    // bottom; aimed there, the camera puts the picture in the middle.
    static const QVector3D kMiddleTarget;

    // The largest share of the window's height the graph's scale takes,
    // unless the graph is given another.
    static constexpr float kMaxHeightScale = 0.75f;
    // The zoom factor for a window of this size (1 for an empty one).
    static float zoomFactorFor(int width, int height, float maxHeightScale = kMaxHeightScale);

    // The factor the camera's zoom carries now: a zoom level saved for
    // another graph is divided by it, and a restored one multiplied.
    float zoomFactor() const { return zoomFactor_; }

    // Axis labels and titles drawn (true) or see-through (the attitude
    // graph, which shows no axes).
    void setLabelsShown(bool shown);
    // Sets the scheme's colours again (after a screenshot on white, for one).
    void applyColors();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitZoom();

    QtDataVisualization::QAbstract3DGraph* graph_;
    float maxHeightScale_;
    float zoomFactor_ = 1;
    bool labelsShown_ = true;
};
