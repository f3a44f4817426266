#pragma once

#include "ModelView/View/Container/chartcontainer.h"

class Z3DScatter;

// Base of the 3-D containers: a 3-D scatter graph in an OpenGL window inside
// the chart area. Without an OpenGL context the user is told, the 3-D kinds
// are switched off for the next start ("Is3DEnabled") and the application
// closes its windows.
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

    Z3DScatter* graph() const { return graph_; }
    QWidget* graphContainer() const { return graphContainer_; }
    // Whether the graph got its OpenGL context. A graph without one has no
    // theme, axes or series: the container then leaves it alone until the
    // application has closed.
    bool isGraphReady() const { return graphReady_; }

protected:
    Z3DScatter* graph_;
    QWidget* graphContainer_;
    bool graphReady_ = false;
};
