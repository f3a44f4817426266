#pragma once

#include <QList>
#include <QMap>
#include <QString>

class HidedFeature;

// The registry of hidden features, by feature code. It owns the registered
// features and deletes them with itself. GUI thread only.
class ZHidedFeaturesManager
{
public:
    static ZHidedFeaturesManager* me;

    // The registry, made on the first call.
    static ZHidedFeaturesManager* instance();
    ~ZHidedFeaturesManager();

    ZHidedFeaturesManager(const ZHidedFeaturesManager&) = delete;
    ZHidedFeaturesManager& operator=(const ZHidedFeaturesManager&) = delete;

    // A code the user typed: switches the feature of that code on (true when
    // there is one) and adds the code, once, to "HidedFeatures" in any case,
    // so that a feature registered later starts enabled. Codes compare as
    // whole, case-sensitive texts. An empty text does nothing.
    bool handleFeatureKey(const QString& key);

    // The feature registered under key, or null.
    HidedFeature* feature(const QString& key) const;

    static const QString kSettingsKey; // "HidedFeatures"

private:
    friend class HidedFeature;
    ZHidedFeaturesManager() = default;
    void registerFeature(HidedFeature* feature);
    void unregisterFeature(HidedFeature* feature);

    QMap<QString, HidedFeature*> features_;
    // Features replaced by a later registration of the same code; their
    // components may still ask them, so they live as long as the registry.
    QList<HidedFeature*> replaced_;
};
