/*
 * Hands the parent to QObject, which deletes the factory along with it.
 */
#include "common/widgets/zipagefactory.h"

ZIPageFactory::ZIPageFactory(QObject* parent)
    : QObject(parent)
{
}
