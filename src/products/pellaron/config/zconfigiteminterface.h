#pragma once

// Interface of the setting items of the UWB settings page. Each item owns
// one field group of the parameter frame: updateUI() shows it from the
// displayed frame, updateData() writes the item's value into the outgoing
// frame. The items register with Pellaron::ProtocolParameter::configItems_
// under their Pellaron::ConfigItemId. GUI thread only.
class ZConfigItemInterface
{
public:
    virtual ~ZConfigItemInterface() = default;
    virtual void updateUI() = 0;
    virtual void updateData() = 0;
};
