/*
 * Constructs a QObject that only passes its parent on.
 */
#include "common/znetworkmanager.h"

ZNetworkManager::ZNetworkManager(QObject* parent)
    : QObject(parent)
{
}
