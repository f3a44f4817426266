#pragma once

#include "ModelView/View/Refresh/viewrefreshmanager.h"

// Redraws the data windows of the current view manager (GUI thread), at the
// rate "DataRefreshFPS".
class DataRefreshManager : public ViewRefreshManager
{
    Q_OBJECT
public:
    using ViewRefreshManager::ViewRefreshManager;

protected slots:
    void handleTimeout() override;
};
