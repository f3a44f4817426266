/*
 * Keeps the registered features by key, and beside them those that a later registration under the
 * same key has replaced. The destructor deletes both groups, so the manager owns a feature for as
 * long as it holds it. handleFeatureKey() enables the feature of a key and remembers the key in
 * the settings.
 */
#include "common/zhidedfeaturesmanager.h"

#include "common/hidedfeature.h"

#include <QSettings>

ZHidedFeaturesManager* ZHidedFeaturesManager::me = nullptr;
const QString ZHidedFeaturesManager::kSettingsKey = QStringLiteral("HidedFeatures");

ZHidedFeaturesManager* ZHidedFeaturesManager::instance()
{
    if (!me)
        me = new ZHidedFeaturesManager;
    return me;
}

ZHidedFeaturesManager::~ZHidedFeaturesManager()
{
    qDeleteAll(features_);
    qDeleteAll(replaced_);
    if (me == this)
        me = nullptr;
}

void ZHidedFeaturesManager::registerFeature(HidedFeature* feature)
{
    HidedFeature* previous = features_.value(feature->key());
    if (previous && previous != feature)
        replaced_.append(previous);
    features_.insert(feature->key(), feature);
}

void ZHidedFeaturesManager::unregisterFeature(HidedFeature* feature)
{
    if (features_.value(feature->key()) != feature)
        return;
    features_.remove(feature->key());
    // The feature it had replaced is the registered one again.
    for (int i = replaced_.size() - 1; i >= 0; --i) {
        // Searched from the end, so the latest one comes back first: with A, B and C registered in
        // turn under one key, removing C restores B and leaves A waiting.
        if (replaced_.at(i)->key() == feature->key()) {
            features_.insert(feature->key(), replaced_.takeAt(i));
            break;
        }
    }
}

HidedFeature* ZHidedFeaturesManager::feature(const QString& key) const
{
    return features_.value(key);
}

bool ZHidedFeaturesManager::handleFeatureKey(const QString& key)
{
    if (key.isEmpty())
        return false;
    bool found = false;
    if (HidedFeature* registered = features_.value(key)) {
        registered->handleFeatureEnabled(true);
        found = true;
    }
    QSettings settings;
    QStringList keys = settings.value(kSettingsKey).toStringList();
    // A key is stored once, even when no feature is registered for it; only the return value tells
    // the difference.
    if (!keys.contains(key)) {
        keys.append(key);
        settings.setValue(kSettingsKey, keys);
    }
    return found;
}
