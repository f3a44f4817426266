/*
 * Links a feature code to a callback that is told whether the feature is unlocked, first from the
 * stored setting and later through handleFeatureEnabled(), which does not write the setting
 * itself.
 */
#include "common/hidedfeature.h"

#include "common/zhidedfeaturesmanager.h"

#include <QSettings>

HidedFeature::HidedFeature(const QString& key, Callback callback)
    : key_(key)
    , callback_(std::move(callback))
{
    if (!callback_)
        throw std::bad_function_call();
    ZHidedFeaturesManager* registry = ZHidedFeaturesManager::instance();
    registry->registerFeature(this);
    try {
        enabled_ = QSettings().value(ZHidedFeaturesManager::kSettingsKey).toStringList().contains(key_);
        callback_(enabled_);
    } catch (...) {
        // A half-made feature must not stay in the registry.
        registry->unregisterFeature(this);
        throw;
    }
}

bool HidedFeature::isEnabled() const
{
    return enabled_;
}

QString HidedFeature::key() const
{
    return key_;
}

void HidedFeature::handleFeatureEnabled(bool enabled)
{
    // Set before the call, so that a callback asking isEnabled() gets the new state.
    enabled_ = enabled;
    callback_(enabled);
}
