/*
 * Each timer tick runs the current view manager's GUI update.
 */
#include "ModelView/View/Refresh/datarefreshmanager.h"

#include "ModelView/View/viewmanager.h"

void DataRefreshManager::handleTimeout()
{
    runWithViewManager([](ViewManager* viewManager) { viewManager->updateGuiPart(); });
}
