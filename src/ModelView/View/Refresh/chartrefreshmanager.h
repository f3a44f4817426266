#pragma once

#include "ModelView/View/Refresh/viewrefreshmanager.h"

// Rebuilds the charts of the current view manager in the chart refresh
// thread, at the rate "ChartRefreshFPS"; the GUI thread only paints.
class ChartRefreshManager : public ViewRefreshManager
{
    Q_OBJECT
public:
    using ViewRefreshManager::ViewRefreshManager;

protected slots:
    void handleTimeout() override;
};
