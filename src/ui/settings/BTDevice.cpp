#include "ui/settings/BTDevice.h"

#include "messages/RegisteredMessages.h"
#include "tools/base/QVBaseApp.h"

#include <tinyxml.h>

namespace {

int fail(int id, QString* message, int* textId, bool withCharacters = false)
{
    if (message)
    {
        *message = CLoadStr(id);
        // Without a language module the text is empty and has nothing to fill.
        if (withCharacters && message->contains(QLatin1String("%1")))
            *message = message->arg(INVALID_NAME_CHARACTERS);
    }
    if (textId)
        *textId = id;
    return 0;
}

int pass(QString* message, int* textId)
{
    if (message)
        message->clear();
    if (textId)
        *textId = 0;
    return 1;
}

bool hasForbidden(const QString& text)
{
    for (QChar c : text)
        if (INVALID_NAME_CHARACTERS.contains(c))
            return true;
    return false;
}

// Characters then length: the order in which the user is told.
int checkText(const QString& text, int maxChars, int charText, int longText, QString* message, int* textId)
{
    if (hasForbidden(text))
        return fail(charText, message, textId, true);
    if (text.size() > maxChars)
        return fail(longText, message, textId);
    return pass(message, textId);
}

} // namespace

int CBTDevice::ValidName(const QString& text, const CBTDeviceCollection* list, QString* message, int* textId)
{
    if (text.isEmpty())
        return fail(TextNameEmpty, message, textId);
    if (list) {
        for (int i = 0; i < list->GetCount(); ++i)
            if (list->GetAt(i)->GetUserName().compare(text, Qt::CaseInsensitive) == 0)
                return fail(TextNameTaken, message, textId);
    }
    return pass(message, textId);
}

int CBTDevice::ValidAddress(const QString& text, QString* message, int* textId)
{
    if (text.isEmpty())
        return fail(TextAddressEmpty, message, textId);
    return checkText(text, MaxAddressChars, TextAddressCharacters, TextAddressLong, message, textId);
}

int CBTDevice::ValidPIN(const QString& text, QString* message, int* textId)
{
    return checkText(text, MaxPINChars, TextPINCharacters, TextPINLong, message, textId);
}

int CBTDevice::ValidParam(const QString& text, QString* message, int* textId)
{
    return checkText(text, MaxParamChars, TextParamCharacters, TextParamLong, message, textId);
}

int CBTDevice::IsValid(QString* message, int* textId) const
{
    return ValidName(m_userName, nullptr, message, textId) && ValidName(m_name, nullptr, message, textId)
                   && ValidAddress(m_address, message, textId) && ValidPIN(m_pin, message, textId)
                   && ValidParam(m_param, message, textId)
               ? 1
               : 0;
}

int CBTDevice::SetFields(const QString& userName, const QString& name, const QString& address, const QString& pin,
                         const QString& param, QString* message, int* textId)
{
    QString user = userName;
    if (!ValidName(user, nullptr, message, textId)) {
        user = name;
        if (!ValidName(user, nullptr, message, textId))
            return 0;
    }
    if (!ValidName(name, nullptr, message, textId) || !ValidAddress(address, message, textId)
        || !ValidPIN(pin, message, textId) || !ValidParam(param, message, textId))
        return 0;
    m_userName = user;
    m_name = name;
    m_address = address;
    m_pin = pin;
    m_param = param;
    return 1;
}

CBTDeviceCollection::CBTDeviceCollection(CSettingsXML* owner) : CSettingsCollection(owner) {}

CBTDeviceCollection::~CBTDeviceCollection() = default;

CBTDevice* CBTDeviceCollection::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_devices[static_cast<size_t>(index)].get() : nullptr;
}

int CBTDeviceCollection::Add(CBTDevice* device)
{
    if (!device || !device->IsValid())
        return 0;
    m_devices.emplace_back(device);
    return 1;
}

int CBTDeviceCollection::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return 0;
    m_devices.erase(m_devices.begin() + index);
    return 1;
}

void CBTDeviceCollection::RemoveAll()
{
    m_devices.clear();
}

CBTDevice* CBTDeviceCollection::Find(const QString& address, const QString& userName) const
{
    CBTDevice* lastByAddress = nullptr;
    for (const auto& d : m_devices) {
        if (d->GetAddress().compare(address, Qt::CaseInsensitive) != 0)
            continue;
        if (d->GetUserName().compare(userName, Qt::CaseInsensitive) == 0)
            return d.get();
        lastByAddress = d.get();
    }
    return lastByAddress;
}

bool CBTDeviceCollection::LookupDevice(const QString& address, const QString& userName, Texts* out) const
{
    const CBTDevice* d = Find(address, userName);
    if (!d || !out)
        return d != nullptr;
    *out = {d->GetUserName(), d->GetName(), d->GetAddress(), d->GetPIN(), d->GetParam()};
    return true;
}

int CBTDeviceCollection::WriteXml(TiXmlElement* parent)
{
    if (m_devices.empty() || !parent)
        return 0;
    auto* section = new TiXmlElement("BTDevices");
    if (!parent->LinkEndChild(section))
        return 0;
    for (const auto& d : m_devices) {
        auto* e = new TiXmlElement("BTDevice");
        if (!section->LinkEndChild(e))
            continue;
        CSettingsXML::WriteString(e, QStringLiteral("UserName"), d->GetUserName());
        CSettingsXML::WriteString(e, QStringLiteral("Name"), d->GetName());
        CSettingsXML::WriteString(e, QStringLiteral("Address"), d->GetAddress());
        CSettingsXML::WriteSecret(e, QStringLiteral("PIN"), d->GetPIN());
        CSettingsXML::WriteString(e, QStringLiteral("Param"), d->GetParam());
    }
    return 1;
}

int CBTDeviceCollection::ReadXml(const TiXmlElement* element, double /*version*/)
{
    if (!element)
        return 0;
    m_devices.clear();
    for (const TiXmlElement* e = element->FirstChildElement("BTDevice"); e; e = e->NextSiblingElement("BTDevice")) {
        QString user, name, address, pin, param;
        CSettingsXML::ReadString(e, QStringLiteral("UserName"), user);
        CSettingsXML::ReadString(e, QStringLiteral("Name"), name);
        CSettingsXML::ReadString(e, QStringLiteral("Address"), address);
        CSettingsXML::ReadSecret(e, QStringLiteral("PIN"), pin);
        CSettingsXML::ReadString(e, QStringLiteral("Param"), param);
        auto device = std::make_unique<CBTDevice>();
        if (device->SetFields(user, name, address, pin, param))
            m_devices.push_back(std::move(device));
    }
    return 1;
}
