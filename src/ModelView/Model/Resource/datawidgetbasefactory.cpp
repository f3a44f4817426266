/*
 * Defines the virtual destructor through which items delete their producers' factories.
 */
#include "ModelView/Model/Resource/datawidgetbasefactory.h"

DataWidgetBaseFactory::~DataWidgetBaseFactory() = default;
