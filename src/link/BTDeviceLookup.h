#pragma once

#include <QString>

// The remembered Bluetooth devices as a port setting asks them. The device
// list lives with the settings above this layer and answers through this.
class CBTDeviceLookup
{
public:
    // The five texts of one remembered device.
    struct Texts
    {
        QString userName, name, address, pin, parameter;
    };

    virtual ~CBTDeviceLookup() = default;
    // The device that matches address and user name (the list's own rule);
    // false with *out untouched when none does.
    virtual bool LookupDevice(const QString& address, const QString& userName, Texts* out) const = 0;
};
