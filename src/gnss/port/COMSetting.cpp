#include "gnss/port/COMSetting.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

#include <cstring>
#include <sodium.h>
#include <tinyxml.h>

namespace {

const char* const kProtectedPrefix = "enc1:";

// The key that protects stored PINs: a random key kept in the user's private
// configuration folder, readable only by the user. Settings files copied to
// another account or machine then hold nothing that can be read back there.
QByteArray secretKey()
{
    static QMutex lock;
    static QByteArray key;
    QMutexLocker guard(&lock);
    if (!key.isEmpty())
        return key;
    if (sodium_init() < 0)
        return QByteArray();
    QString dir = QString::fromLocal8Bit(qgetenv("QV_SECRET_FOLDER"));
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.config/quorvex");
    QDir().mkpath(dir);
    QFile f(dir + QStringLiteral("/secret.key"));
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray k = f.readAll();
        if (k.size() == crypto_secretbox_KEYBYTES) {
            key = k;
            return key;
        }
        f.close();
    }
    QByteArray k(crypto_secretbox_KEYBYTES, '\0');
    crypto_secretbox_keygen(reinterpret_cast<unsigned char*>(k.data()));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.write(k);
        f.close();
        key = k;
    }
    return key;
}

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
    // pending: taking the five texts from the stored Bluetooth device list
    // needs that list of the settings store; the given texts are kept as they are.
    (void)devices;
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
    if (clear.isEmpty())
        return QString();
    const QByteArray key = secretKey();
    if (key.isEmpty())
        return QString(); // never fall back to the clear text
    const QByteArray msg = clear.toUtf8();
    QByteArray out(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + msg.size(), '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(out.data());
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(msg.constData()),
                          static_cast<unsigned long long>(msg.size()), nonce,
                          reinterpret_cast<const unsigned char*>(key.constData()));
    return QString::fromLatin1(kProtectedPrefix) + QString::fromLatin1(out.toBase64());
}

QString COMSetting::UnprotectSecret(const QString& stored)
{
    if (!stored.startsWith(QLatin1String(kProtectedPrefix)))
        return stored;
    const QByteArray raw = QByteArray::fromBase64(stored.mid(int(std::strlen(kProtectedPrefix))).toLatin1());
    const QByteArray key = secretKey();
    const int head = crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES;
    if (key.isEmpty() || raw.size() < head)
        return QString();
    QByteArray clear(raw.size() - head, '\0');
    const auto* nonce = reinterpret_cast<const unsigned char*>(raw.constData());
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(clear.data()), nonce + crypto_secretbox_NONCEBYTES,
                                   static_cast<unsigned long long>(raw.size() - crypto_secretbox_NONCEBYTES), nonce,
                                   reinterpret_cast<const unsigned char*>(key.constData()))
        != 0)
        return QString(); // unreadable here: the user enters the PIN again
    return QString::fromUtf8(clear);
}
