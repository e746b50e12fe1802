#pragma once

class CBTDevice;
class CBTDeviceCollection;
class CProgressWnd;
class CWnd;

// The interactive device search: an inquiry of about seconds, the devices
// found offered in a chooser (whose left button searches again), then the
// device dialog for the one chosen. 1 when the user chose and confirmed a
// device; *device then holds it and the caller owns it. 0 with *device null
// otherwise. stored: the remembered devices, whose user names a new device
// must not take (may be null).
int FindBluetoothDevice(CBTDevice** device, int seconds, CProgressWnd* progress, CWnd* parent,
                        const CBTDeviceCollection* stored);
