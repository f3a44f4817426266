#pragma once

#include <QString>

#include <functional>

// A function of the program offered only to users who know its feature code
// (a fixed lower-case UUID text). Made on the heap by its component and
// handed over to ZHidedFeaturesManager at construction. The codes the user
// entered are kept in the setting "HidedFeatures", so an unlocked feature is
// unlocked again at every later start.
class HidedFeature
{
public:
    using Callback = std::function<void(bool enabled)>;

    // Registers the feature under key and calls callback at once with the
    // stored state (true when "HidedFeatures" holds key, else false). An empty
    // callback throws std::bad_function_call and registers nothing.
    HidedFeature(const QString& key, Callback callback);

    bool isEnabled() const;
    QString key() const;
    // Sets the state and tells the callback.
    void handleFeatureEnabled(bool enabled);

private:
    bool enabled_ = false;
    QString key_;
    Callback callback_;
};
