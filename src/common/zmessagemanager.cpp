#include "common/zmessagemanager.h"

ZMessageManager::Hook ZMessageManager::showOnMessageBox_;
ZMessageManager::Hook ZMessageManager::showOnStatusBar_;
