#include "gnss/port/COMSetting.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SecretBox.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstring>
#include <tinyxml.h>

namespace {

QString childText(const TiXmlElement* e, const char* name, bool* found)
{
    const TiXmlElement* c = e->FirstChildElement(name);
    *found = c != nullptr;
    if (!c || !c->GetText())
        return QString();
    return QString::fromUtf8(c->GetText()).left(260);
}

void addChild(TiXmlElement* parent, const char* name, const QString& text)
{
    TiXmlElement child(name);
    const QByteArray utf8 = text.toUtf8();
    child.InsertEndChild(TiXmlText(utf8.constData()));
    parent->InsertEndChild(child);
}

} // namespace

void COMSetting::SetDefaults()
{
    Port = 1;
    Baud = 9600;
    DataBits = 8;
    StopBits = 1;
    Parity = 0;
    Flow = 0;
    m_btUserName.clear();
    m_btName.clear();
    m_btAddress.clear();
    m_btPin.clear();
    m_btParameter.clear();
}

int COMSetting::SetBluetooth(const QString& userName, const QString& name, const QString& address, const QString& pin,
                             const QString& parameter, CBTDeviceCollection* devices)
{
    m_btUserName = userName;
    m_btName = name;
    m_btAddress = address;
    m_btPin = pin;
    m_btParameter = parameter;
    // A known device's stored texts win over the given ones.
    if (devices && !address.isEmpty()) {
        if (const CBTDevice* d = devices->Find(address, userName)) {
            m_btUserName = d->GetUserName();
            m_btName = d->GetName();
            m_btAddress = d->GetAddress();
            m_btPin = d->GetPIN();
            m_btParameter = d->GetParam();
        }
    }
    return 1;
}

void COMSetting::Read(const TiXmlElement* element)
{
    if (!element)
        return;
    bool found = false;
    const struct
    {
        const char* name;
        int* field;
    } ints[] = {{"Port", &Port}, {"Baud", &Baud}, {"DataBits", &DataBits},
                {"StopBits", &StopBits}, {"Parity", &Parity}, {"Flow", &Flow}};
    for (const auto& i : ints) {
        const QString t = childText(element, i.name, &found);
        if (found) {
            bool ok = false;
            const int v = t.trimmed().toInt(&ok);
            *i.field = ok ? v : 0;
        }
    }
    QString t = childText(element, "BluetoothUserName", &found);
    if (found)
        m_btUserName = t;
    t = childText(element, "BluetoothName", &found);
    if (found)
        m_btName = t;
    t = childText(element, "BluetoothAddress", &found);
    if (found)
        m_btAddress = t;
    const TiXmlElement* pin = element->FirstChildElement("BluetoothPIN");
    if (pin)
        m_btPin = UnprotectSecret(pin->GetText() ? QString::fromUtf8(pin->GetText()) : QString());
    t = childText(element, "BluetoothParameter", &found);
    if (found)
        m_btParameter = t;
}

void COMSetting::Write(TiXmlElement* parent, int channelIndex) const
{
    if (!parent)
        return;
    TiXmlElement port("Port");
    port.SetAttribute("COMSetting", channelIndex);
    addChild(&port, "Port", QString::number(Port));
    addChild(&port, "Baud", QString::number(Baud));
    addChild(&port, "DataBits", QString::number(DataBits));
    addChild(&port, "StopBits", QString::number(StopBits));
    addChild(&port, "Parity", QString::number(Parity));
    addChild(&port, "Flow", QString::number(Flow));
    addChild(&port, "BluetoothUserName", m_btUserName);
    addChild(&port, "BluetoothName", m_btName);
    addChild(&port, "BluetoothAddress", m_btAddress);
    addChild(&port, "BluetoothPIN", ProtectSecret(m_btPin));
    addChild(&port, "BluetoothParameter", m_btParameter);
    parent->InsertEndChild(port);
}

QString COMSetting::ProtectSecret(const QString& clear)
{
    // Sealed under the settings' own key file, never written in the clear.
    return CSecretBox::Protect(clear);
}

QString COMSetting::UnprotectSecret(const QString& stored)
{
    return CSecretBox::Unprotect(stored);
}
