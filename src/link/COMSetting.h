#pragma once

#include <QString>

class TiXmlElement;
class CBTDeviceLookup;

// Port settings of one channel of an instrument profile. Port -1 is a
// Bluetooth link, 0 the controller's port for the external radio, any other
// number a serial port.
class COMSetting
{
public:
    COMSetting() { SetDefaults(); }
    void SetDefaults();

    // Integers and texts alike; profiles compare their port settings with it.
    bool operator==(const COMSetting&) const = default;

    int Port;
    int Baud;
    int DataBits;
    int StopBits;
    int Parity;
    int Flow;

    QString GetBluetoothUserName() const { return m_btUserName; }
    QString GetBluetoothName() const { return m_btName; }
    QString GetBluetoothAddress() const { return m_btAddress; }
    QString GetBluetoothPIN() const { return m_btPin; }
    QString GetBluetoothParameter() const { return m_btParameter; }

    // Stores the five texts; returns 1.
    int SetBluetooth(const QString& userName, const QString& name, const QString& address, const QString& pin,
                     const QString& parameter, const CBTDeviceLookup* devices = nullptr);

    // Reads the children of a "Port" element; a missing child keeps its field.
    void Read(const TiXmlElement* element);
    // Appends <Port COMSetting="channelIndex"> with the eleven children. The PIN
    // is written protected, never in the clear.
    void Write(TiXmlElement* parent, int channelIndex) const;

    // The stored (protected) form of a PIN and back. A value that is not in the
    // protected form is taken as it stands, so older settings files still load.
    static QString ProtectSecret(const QString& clear);
    static QString UnprotectSecret(const QString& stored);

private:
    QString m_btUserName;
    QString m_btName;
    QString m_btAddress;
    QString m_btPin;
    QString m_btParameter;
};
