/*
 * Each timer tick runs the current view manager's non-GUI update under the lock.
 */
#include "ModelView/View/Refresh/chartrefreshmanager.h"

#include "ModelView/View/viewmanager.h"

void ChartRefreshManager::handleTimeout()
{
    runWithViewManager([](ViewManager* viewManager) { viewManager->updateNonGuiPart(); });
}
