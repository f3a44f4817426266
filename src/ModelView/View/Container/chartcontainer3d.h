#pragma once

#include "ModelView/View/Container/chartcontainer.h"

#include <QVector3D>

class Graph3DLook;
class QTimer;
class Z3DScatter;
class ZWindowHost;

// Base of the 3-D containers: a 3-D scatter graph in an OpenGL window inside
// the chart area. Without an OpenGL context the user is told, the 3-D kinds
// are switched off for the next start ("Is3DEnabled") and the application
// closes its windows.
//
// A graph holds large graphics resources (its context and frame buffers),
// so it lives only while the container is on screen: a moment after the
// container is hidden (another tab, another protocol's page) the graph is
// let go, its series and models going back to their resources, and it is
// built again with them, its settings and its camera when the container is
// shown again.
class ChartContainer3D : public ChartContainer
{
    Q_OBJECT
public:
    ChartContainer3D(ChartContainerItem* item, QWidget* parent);

    // Renders the graph on a white background into the screenshot file.
    void handleScreenShot() override;
    virtual void setBackGroundTransparent(bool transparent);
    // The picture a screenshot saves.
    QImage renderScreenShot();

    // Null while the graph is let go.
    Z3DScatter* graph() const { return graph_; }
    QWidget* graphContainer() const { return graphContainer_; }
    // Whether the graph got its OpenGL context. A graph without one has no
    // theme, axes or series: the container then leaves it alone until the
    // application has closed. False while the graph is let go.
    bool isGraphReady() const { return graphReady_; }
    // Whether the graph has been let go because the container is hidden.
    bool isGraphReleased() const { return graphReleased_; }
    // Lets the graph go now / builds it again now (the container does both
    // by itself as it is hidden and shown).
    void releaseGraph();
    void rebuildGraph();

    // How long a hidden container keeps its graph.
    static constexpr int kReleaseDelayMs = 1000;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The kind's own set-up of a new graph, and handing its resources'
    // series or models to the graph and back to the resources.
    virtual void setUpGraph() {}
    virtual void attachResources() {}
    virtual void detachResources() {}

    Z3DScatter* graph_;
    // The graph's focus stop and frame, and the widget showing it inside.
    ZWindowHost* graphHost_ = nullptr;
    QWidget* graphContainer_;
    bool graphReady_ = false;
    // The scheme's colours and the fit to the window; null without a graph.
    Graph3DLook* look_ = nullptr;

private:
    // Makes the graph with the set-up of all kinds; false without a context.
    bool createGraph();

    bool graphReleased_ = false;
    QTimer* releaseTimer_ = nullptr;
    // The camera of a graph let go, for the next one.
    struct Camera
    {
        float xRotation = 0;
        float yRotation = 0;
        // the user's own, without the fit to the window
        float userZoom = 100;
        QVector3D target;
    };
    Camera camera_;
};
