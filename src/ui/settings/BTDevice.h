#pragma once

#include <QString>
#include <memory>
#include <vector>

#include "link/BTDeviceLookup.h"
#include "ui/settings/SettingsXML.h"

class CBTDeviceCollection;

// One remembered Bluetooth device: the user's name for it, its own name, its
// address, the pairing PIN and a further connection parameter.
class CBTDevice
{
public:
    static constexpr int MaxAddressChars = 25;
    static constexpr int MaxPINChars = 25;
    static constexpr int MaxParamChars = 50;

    // Texts of the failed rules.
    enum RuleText
    {
        TextNameEmpty = 15895,
        TextNameTaken = 15919,
        TextAddressEmpty = 15898,
        TextAddressCharacters = 15899,
        TextAddressLong = 15900,
        TextPINCharacters = 15901,
        TextPINLong = 15902,
        TextParamCharacters = 15903,
        TextParamLong = 15904,
    };

    CBTDevice() = default;
    virtual ~CBTDevice() = default;

    QString GetUserName() const { return m_userName; }
    QString GetName() const { return m_name; }
    QString GetAddress() const { return m_address; }
    QString GetPIN() const { return m_pin; }
    QString GetParam() const { return m_param; }

    // Checks and stores all five fields together; an empty user name becomes
    // the name. On failure nothing changes and *message holds the failed rule.
    int SetFields(const QString& userName, const QString& name, const QString& address, const QString& pin,
                  const QString& param, QString* message = nullptr, int* textId = nullptr);

    // Each check sets *message to empty text on success, else to the failed
    // rule's text, and *textId to that text's number (0 on success).
    // With a list, a user name that a device of the list has (case ignored)
    // is refused too.
    static int ValidName(const QString& text, const CBTDeviceCollection* list, QString* message = nullptr,
                         int* textId = nullptr);
    static int ValidAddress(const QString& text, QString* message = nullptr, int* textId = nullptr);
    static int ValidPIN(const QString& text, QString* message = nullptr, int* textId = nullptr);
    static int ValidParam(const QString& text, QString* message = nullptr, int* textId = nullptr);
    // All five fields (names without the list rule).
    int IsValid(QString* message = nullptr, int* textId = nullptr) const;

private:
    QString m_userName;
    QString m_name;
    QString m_address;
    QString m_pin;
    QString m_param;
};

// The remembered devices, in the order they were added; section BTDevices of
// Settings.xml (absent while the list is empty). The list owns its devices.
class CBTDeviceCollection : public CSettingsCollection, public CBTDeviceLookup
{
public:
    explicit CBTDeviceCollection(CSettingsXML* owner = nullptr);
    ~CBTDeviceCollection() override;

    int GetCount() const { return static_cast<int>(m_devices.size()); }
    // Null when the index is out of range.
    CBTDevice* GetAt(int index) const;
    // 1 when the device is valid; the list then owns it. 0 otherwise and the
    // device stays with the caller.
    int Add(CBTDevice* device);
    // 1 after the device was removed and deleted; 0 for a bad index.
    int RemoveAt(int index);
    void RemoveAll();
    // The first device whose address and user name both match (case ignored);
    // else the last whose address matched; else null.
    CBTDevice* Find(const QString& address, const QString& userName) const;
    // Find's device for a port setting.
    bool LookupDevice(const QString& address, const QString& userName, Texts* out) const override;

    int WriteXml(TiXmlElement* parent) override;
    int ReadXml(const TiXmlElement* element, double version) override;

private:
    std::vector<std::unique_ptr<CBTDevice>> m_devices;
};
