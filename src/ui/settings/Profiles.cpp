#include "ui/settings/Profiles.h"

#include "link/COMSetting.h"
#include "ui/settings/SettingsXML.h"

#include <tinyxml.h>


namespace {

using S = CSettingsXML;

// A sub-element made and linked to the parent; null when it could not be linked.
TiXmlElement* addElement(TiXmlElement* parent, const char* name)
{
    TiXmlNode* linked = parent->LinkEndChild(new TiXmlElement(name));
    return linked ? linked->ToElement() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- CProfileBase

CProfileBase::CProfileBase() = default;

CProfileBase::~CProfileBase() = default;

CProfileBase& CProfileBase::operator=(const CProfileBase& other)
{
    if (this == &other)
        return *this;
    m_description = other.m_description;
    m_model = other.m_model;
    for (int i = 0; i < 2; ++i) {
        if (!other.m_pPort[i])
            continue;
        if (!m_pPort[i])
            m_pPort[i] = std::make_unique<COMSetting>();
        *m_pPort[i] = *other.m_pPort[i];
    }
    if (other.m_pTargetHeights) {
        if (!m_pTargetHeights)
            m_pTargetHeights = std::make_unique<CTH_Data>();
        *m_pTargetHeights = *other.m_pTargetHeights;
    }
    return *this;
}

void CProfileBase::Init()
{
    m_description.clear();
    m_model = 0;
    for (auto& port : m_pPort)
        if (!port)
            port = std::make_unique<COMSetting>();
    if (!m_pTargetHeights)
        m_pTargetHeights = std::make_unique<CTH_Data>();
}

void CProfileBase::Reset()
{
    Free();
    Init();
    SetPortDefaults(0);
    SetPortDefaults(1);
}

void CProfileBase::SetPortDefaults(int /*index*/) {}

void CProfileBase::Free()
{
    m_pPort[0].reset();
    m_pPort[1].reset();
    m_pTargetHeights.reset();
}

void CProfileBase::SetDescription(const QString& text)
{
    m_description = text.left(MaxDescriptionChars);
}

COMSetting* CProfileBase::GetPort(int index) const
{
    return index == 0 || index == 1 ? m_pPort[index].get() : nullptr;
}

int CProfileBase::IsLaserModel(unsigned model)
{
    switch (model) {
    case 0x1000001: case 0x1000002: case 0x1000003: case 0x1000004: case 0x1000008:
    case 0x20000002: case 0x20000004: case 0x20000008:
        return 1;
    default:
        return 0;
    }
}

int CProfileBase::IsFarloModel(unsigned model)
{
    return model == 0x20000004 || model == 0x20000008 ? 1 : 0;
}

void CProfileBase::Read(const TiXmlElement* profile)
{
    if (!profile)
        return;
    // The Index attribute is not used: the list order is the element order.
    QString description;
    S::ReadString(profile, QStringLiteral("Description"), description);
    SetDescription(description);

    int model = 0;
    if (S::ReadInt(profile, QStringLiteral("Model"), model))
        m_model = static_cast<unsigned>(model);

    for (const TiXmlElement* port = profile->FirstChildElement("Port"); port; port = port->NextSiblingElement("Port")) {
        int index = -1;
        if (port->QueryIntAttribute("COMSetting", &index) != TIXML_SUCCESS || (index != 0 && index != 1))
            continue;
        if (m_pPort[index])
            m_pPort[index]->Read(port);
    }

    // Each target-height value only when present: a missing one keeps its
    // default instead of taking the value read before it.
    const TiXmlElement* th = profile->FirstChildElement("LayoutLocatorTargetHeight");
    if (th && m_pTargetHeights) {
        const char* heights[3] = {"RL_A", "RL_B", "RL_C"};
        for (int i = 0; i < 3; ++i) {
            double h = 0.0;
            if (S::ReadDouble(th, QLatin1String(heights[i]), h))
                m_pTargetHeights->SetHeight(i + 1, h);
        }
        int mode = 0;
        if (S::ReadInt(th, QStringLiteral("RL_MODE"), mode))
            m_pTargetHeights->SetMode(mode);
        int autoLoc = 0;
        if (S::ReadBool(th, QStringLiteral("AutoLoc"), autoLoc))
            m_pTargetHeights->SetAutoLoc(autoLoc);
    }
}

int CProfileBase::Write(TiXmlElement* element, int position)
{
    if (!element)
        return 0;
    element->SetAttribute("Index", position);
    S::WriteString(element, QStringLiteral("Description"), m_description);
    S::WriteInt(element, QStringLiteral("Model"), static_cast<int>(m_model));
    for (int i = 0; i < 2; ++i)
        if (m_pPort[i])
            m_pPort[i]->Write(element, i);
    TiXmlElement* th = addElement(element, "LayoutLocatorTargetHeight");
    if (!th)
        return 0;
    if (m_pTargetHeights) {
        S::WriteDouble(th, QStringLiteral("RL_A"), m_pTargetHeights->GetHeight(1));
        S::WriteDouble(th, QStringLiteral("RL_B"), m_pTargetHeights->GetHeight(2));
        S::WriteDouble(th, QStringLiteral("RL_C"), m_pTargetHeights->GetHeight(3));
        S::WriteInt(th, QStringLiteral("RL_MODE"), m_pTargetHeights->GetMode());
        S::WriteBool(th, QStringLiteral("AutoLoc"), m_pTargetHeights->GetAutoLoc());
    }
    return 1;
}

// ------------------------------------------------------------ CWifiNetworkInfo

void CWifiNetworkInfo::Read(const TiXmlElement* element)
{
    S::ReadString(element, QStringLiteral("Ssid"), Ssid);
    S::ReadBool(element, QStringLiteral("Secured"), Secured);
}

void CWifiNetworkInfo::Write(TiXmlElement* profile) const
{
    if (!profile)
        return;
    TiXmlElement* wifi = addElement(profile, "WifiNetworkInfo");
    if (!wifi)
        return;
    S::WriteString(wifi, QStringLiteral("Ssid"), Ssid);
    S::WriteBool(wifi, QStringLiteral("Secured"), Secured);
}

// --------------------------------------------------------------- CProfileFarlo

CProfileFarlo::CProfileFarlo()
{
    CProfileFarlo::Init();
}

CProfileFarlo::CProfileFarlo(const CProfileFarlo& other) : CProfileFarlo()
{
    *this = other;
}

CProfileFarlo::~CProfileFarlo() = default;

CProfileFarlo& CProfileFarlo::operator=(const CProfileFarlo& other)
{
    if (this == &other)
        return *this;
    CProfileBase::operator=(other);
    if (other.m_pWifi) {
        if (!m_pWifi)
            m_pWifi = std::make_unique<CWifiNetworkInfo>();
        m_pWifi->Ssid = other.m_pWifi->Ssid;
        m_pWifi->Secured = other.m_pWifi->Secured;
    }
    m_connType = other.m_connType;
    return *this;
}

void CProfileFarlo::Init()
{
    CProfileBase::Init();
    if (!m_pWifi)
        m_pWifi = std::make_unique<CWifiNetworkInfo>();
    m_connType = 0;
}

void CProfileFarlo::Reset()
{
    // A second round of the base reset would give the same records again.
    CProfileBase::Reset();
}

void CProfileFarlo::Free()
{
    CProfileBase::Free();
    m_pWifi.reset();
}

void CProfileFarlo::Read(const TiXmlElement* profile)
{
    if (!profile)
        return;
    CProfileBase::Read(profile);
    if (const TiXmlElement* wifi = profile->FirstChildElement("WifiNetworkInfo"); wifi && m_pWifi)
        m_pWifi->Read(wifi);
    S::ReadInt(profile, QStringLiteral("ConnType"), m_connType);
}

int CProfileFarlo::Write(TiXmlElement* section, int position)
{
    if (!section)
        return 0;
    TiXmlElement* profile = addElement(section, "Profile");
    if (!profile)
        return 0;
    CProfileBase::Write(profile, position);
    if (m_pWifi)
        m_pWifi->Write(profile);
    S::WriteInt(profile, QStringLiteral("ConnType"), m_connType);
    return 1;
}

// ------------------------------------------------------------------ CProfileT2

CProfileT2::CProfileT2()
{
    CProfileT2::Init();
}

CProfileT2::CProfileT2(const CProfileT2& other) : CProfileT2()
{
    *this = other;
}

CProfileT2::~CProfileT2() = default;

CProfileT2& CProfileT2::operator=(const CProfileT2& other)
{
    if (this == &other)
        return *this;
    CProfileBase::operator=(other);
    PrismOffsetFS = other.PrismOffsetFS;
    PrismOffsetBS = other.PrismOffsetBS;
    PrismOffsetRF = other.PrismOffsetRF;
    ApplyPrismOffset = other.ApplyPrismOffset;
    TargetHeightTemp = other.TargetHeightTemp;
    EdmTimeOut = other.EdmTimeOut;
    EdmMin = other.EdmMin;
    EdmMax = other.EdmMax;
    EdmDistStdDev = other.EdmDistStdDev;
    ToleranceHorzAngle = other.ToleranceHorzAngle;
    ToleranceVertAngle = other.ToleranceVertAngle;
    ToleranceDistance = other.ToleranceDistance;
    EGLLevel = other.EGLLevel;
    UserAtInstrument = other.UserAtInstrument;
    Spare1 = other.Spare1;
    Spare2 = other.Spare2;
    UserAtrState = other.UserAtrState;
    UserLockState = other.UserLockState;
    m_levelSecDiv = other.m_levelSecDiv;
    m_levelTolerance = other.m_levelTolerance;
    m_checkLevel = other.m_checkLevel;
    m_currentForesightIndex = other.m_currentForesightIndex;
    m_currentBacksightIndex = other.m_currentBacksightIndex;
    if (other.m_pSearch) {
        if (!m_pSearch)
            m_pSearch = std::make_unique<T2SearchSettings>();
        *m_pSearch = *other.m_pSearch;
    }
    if (other.m_pRadio) {
        if (!m_pRadio)
            m_pRadio = std::make_unique<CRadio>();
        *m_pRadio = *other.m_pRadio;
    }
    return *this;
}

void CProfileT2::Init()
{
    CProfileBase::Init();
    PrismOffsetFS = PrismOffsetBS = PrismOffsetRF = 0.0;
    ApplyPrismOffset = 1;
    TargetHeightTemp = 0.0;
    EdmModeIndex = 0;
    EdmTimeOut = -1;
    EdmMin = 0.0;
    EdmMax = 10000.0;
    EdmDistStdDev = 0.01;
    ToleranceHorzAngle = 30.0;
    ToleranceVertAngle = 30.0;
    ToleranceDistance = 0.01;
    if (!m_pSearch)
        m_pSearch = std::make_unique<T2SearchSettings>();
    if (!m_pRadio)
        m_pRadio = std::make_unique<CRadio>();
    EGLLevel = 3;
    UserAtInstrument = 1;
    m_levelSecDiv = 30;
    m_levelTolerance = 6.0;
    m_checkLevel = 0;
    Spare1 = Spare2 = 0;
    m_currentForesightIndex = 0;
    m_currentBacksightIndex = 0;
    UserAtrState = 0;
    UserLockState = 0;
}

void CProfileT2::SetPortDefaults(int index)
{
    if (index != 0 || !m_pPort[0])
        return;
    if (m_model == 0x20008) {
        COMSetting& port = *m_pPort[0];
        port.Port = 1;
        port.Baud = 1200;
        port.DataBits = 7;
        port.StopBits = 1;
        port.Parity = 2;
        return;
    }
    // The robotic models talk through the controller's external radio when
    // it is there (the driver says so through CRadio).
    if (CRadio::IsRoboticRadioModel(m_model) && CRadio::ExternalRadioAvailable && CRadio::ExternalRadioAvailable()
        && m_pRadio) {
        m_pPort[0]->Port = 0;
        m_pRadio->SetConnection(9);
    }
}

void CProfileT2::Free()
{
    CProfileBase::Free();
    m_pRadio.reset();
    m_pSearch.reset();
}

int CProfileT2::GetLevelSecDiv()
{
    if (m_levelSecDiv != 20 && m_levelSecDiv != 30 && m_levelSecDiv != 60)
        m_levelSecDiv = 30;
    return m_levelSecDiv;
}

void CProfileT2::SetLevelSecDiv(int value)
{
    m_levelSecDiv = value;
    GetLevelSecDiv();
}

double CProfileT2::GetLevelTolerance()
{
    if (m_model == 0x100004 || m_model == 0x100008)
        return 3.333333;
    if (m_levelTolerance != 0.0 && (m_levelTolerance < 1.0 || m_levelTolerance > 6.0))
        m_levelTolerance = 6.0;
    return m_levelTolerance;
}

int CProfileT2::SetLevelTolerance(double value)
{
    if (value == 0.0 || (value >= 1.0 && value <= 6.0)) {
        m_levelTolerance = value;
        return 0;
    }
    m_levelTolerance = 6.0;
    return 1;
}

void CProfileT2::Read(const TiXmlElement* profile)
{
    if (!profile)
        return;
    CProfileBase::Read(profile);

    if (const TiXmlElement* prism = profile->FirstChildElement("PrismOffset")) {
        const char* apply = prism->Attribute("Apply");
        ApplyPrismOffset = apply && std::string(apply) == "Yes" ? 1 : 0;
        S::ReadDouble(prism, QStringLiteral("FS"), PrismOffsetFS);
        S::ReadDouble(prism, QStringLiteral("BS"), PrismOffsetBS);
        S::ReadDouble(prism, QStringLiteral("RF"), PrismOffsetRF);
    }
    if (const TiXmlElement* edm = profile->FirstChildElement("EDM")) {
        S::ReadDouble(edm, QStringLiteral("Min"), EdmMin);
        S::ReadDouble(edm, QStringLiteral("Max"), EdmMax);
        S::ReadInt(edm, QStringLiteral("TimeOUt"), EdmTimeOut);
    }
    S::ReadInt(profile, QStringLiteral("EGLLevel"), EGLLevel);
    S::ReadDouble(profile, QStringLiteral("EDMDistStdDev"), EdmDistStdDev);
    if (const TiXmlElement* tol = profile->FirstChildElement("Tolerance")) {
        S::ReadDouble(tol, QStringLiteral("HorzAngle"), ToleranceHorzAngle);
        S::ReadDouble(tol, QStringLiteral("VertAngle"), ToleranceVertAngle);
        S::ReadDouble(tol, QStringLiteral("Distance"), ToleranceDistance);
    }
    if (const TiXmlElement* search = profile->FirstChildElement("Search"); search && m_pSearch) {
        S::ReadInt(search, QStringLiteral("Mode"), m_pSearch->Mode);
        S::ReadBool(search, QStringLiteral("Auto"), m_pSearch->Auto);
        S::ReadDouble(search, QStringLiteral("RangeHorz"), m_pSearch->RangeHorz);
        S::ReadDouble(search, QStringLiteral("RangeVert"), m_pSearch->RangeVert);
        S::ReadDouble(search, QStringLiteral("CenterHorz"), m_pSearch->CenterHorz);
        S::ReadDouble(search, QStringLiteral("CenterVert"), m_pSearch->CenterVert);
    }
    // Each radio value only when present; a missing one keeps its default
    // rather than repeating the value read before it.
    if (const TiXmlElement* radio = profile->FirstChildElement("Radio"); radio && m_pRadio) {
        int v = 0;
        if (S::ReadInt(radio, QStringLiteral("Connection"), v))
            m_pRadio->SetConnection(v);
        if (S::ReadInt(radio, QStringLiteral("Channel"), v))
            m_pRadio->SetChannel(v);
        if (S::ReadInt(radio, QStringLiteral("AddressStation"), v))
            m_pRadio->SetAddressStation(v);
        if (S::ReadInt(radio, QStringLiteral("AddressRemote"), v))
            m_pRadio->SetAddressRemote(v);
        QString text;
        if (S::ReadSecret(radio, QStringLiteral("ModulePin"), text))
            m_pRadio->SetModulePin(text);
        if (S::ReadString(radio, QStringLiteral("CalledAddress"), text))
            m_pRadio->SetCalledAddress(text);
    }
    S::ReadDouble(profile, QStringLiteral("TargetHeightTemp"), TargetHeightTemp);
    S::ReadBool(profile, QStringLiteral("UserAtInstrument"), UserAtInstrument);
    S::ReadInt(profile, QStringLiteral("LevelSecDiv"), m_levelSecDiv);
    S::ReadDouble(profile, QStringLiteral("LevelTolerance"), m_levelTolerance);
    S::ReadBool(profile, QStringLiteral("CheckLevel"), m_checkLevel);
    S::ReadInt(profile, QStringLiteral("CurrentForesightIndex"), m_currentForesightIndex);
    S::ReadInt(profile, QStringLiteral("CurrentBacksightIndex"), m_currentBacksightIndex);
    if (const TiXmlElement* aim = profile->FirstChildElement("TargetAim")) {
        S::ReadBool(aim, QStringLiteral("UserAtrState"), UserAtrState);
        S::ReadBool(aim, QStringLiteral("UserLockState"), UserLockState);
    }
}

int CProfileT2::Write(TiXmlElement* section, int position)
{
    if (!section)
        return 0;
    TiXmlElement* profile = addElement(section, "Profile");
    if (!profile)
        return 0;
    CProfileBase::Write(profile, position);

    if (TiXmlElement* prism = addElement(profile, "PrismOffset")) {
        prism->SetAttribute("Apply", ApplyPrismOffset ? "Yes" : "No");
        S::WriteDouble(prism, QStringLiteral("FS"), PrismOffsetFS);
        S::WriteDouble(prism, QStringLiteral("BS"), PrismOffsetBS);
        S::WriteDouble(prism, QStringLiteral("RF"), PrismOffsetRF);
    }
    if (TiXmlElement* edm = addElement(profile, "EDM")) {
        S::WriteDouble(edm, QStringLiteral("Min"), EdmMin);
        S::WriteDouble(edm, QStringLiteral("Max"), EdmMax);
        S::WriteInt(edm, QStringLiteral("TimeOUt"), EdmTimeOut);
    }
    S::WriteInt(profile, QStringLiteral("EGLLevel"), EGLLevel);
    S::WriteDouble(profile, QStringLiteral("EDMDistStdDev"), EdmDistStdDev);
    if (TiXmlElement* tol = addElement(profile, "Tolerance")) {
        S::WriteDouble(tol, QStringLiteral("HorzAngle"), ToleranceHorzAngle);
        S::WriteDouble(tol, QStringLiteral("VertAngle"), ToleranceVertAngle);
        S::WriteDouble(tol, QStringLiteral("Distance"), ToleranceDistance);
    }
    if (m_pSearch) {
        if (TiXmlElement* search = addElement(profile, "Search")) {
            S::WriteInt(search, QStringLiteral("Mode"), m_pSearch->Mode);
            S::WriteBool(search, QStringLiteral("Auto"), m_pSearch->Auto);
            S::WriteDouble(search, QStringLiteral("RangeHorz"), m_pSearch->RangeHorz);
            S::WriteDouble(search, QStringLiteral("RangeVert"), m_pSearch->RangeVert);
            S::WriteDouble(search, QStringLiteral("CenterHorz"), m_pSearch->CenterHorz);
            S::WriteDouble(search, QStringLiteral("CenterVert"), m_pSearch->CenterVert);
        }
    }
    if (m_pRadio) {
        if (TiXmlElement* radio = addElement(profile, "Radio")) {
            S::WriteInt(radio, QStringLiteral("Connection"), m_pRadio->GetConnection(m_model));
            S::WriteInt(radio, QStringLiteral("Channel"), m_pRadio->GetChannel());
            S::WriteInt(radio, QStringLiteral("AddressStation"), m_pRadio->GetAddressStation());
            S::WriteInt(radio, QStringLiteral("AddressRemote"), m_pRadio->GetAddressRemote());
            // Only a PIN the user changed: the module's own default adds
            // nothing to the file.
            if (m_pRadio->GetModulePin() != CRadio().GetModulePin())
                S::WriteSecret(radio, QStringLiteral("ModulePin"), m_pRadio->GetModulePin());
            if (!m_pRadio->GetCalledAddress().isEmpty())
                S::WriteString(radio, QStringLiteral("CalledAddress"), m_pRadio->GetCalledAddress());
        }
    }
    S::WriteDouble(profile, QStringLiteral("TargetHeightTemp"), TargetHeightTemp);
    S::WriteBool(profile, QStringLiteral("UserAtInstrument"), UserAtInstrument);
    S::WriteInt(profile, QStringLiteral("LevelSecDiv"), m_levelSecDiv);
    S::WriteDouble(profile, QStringLiteral("LevelTolerance"), m_levelTolerance);
    S::WriteBool(profile, QStringLiteral("CheckLevel"), m_checkLevel);
    S::WriteInt(profile, QStringLiteral("CurrentForesightIndex"), m_currentForesightIndex);
    S::WriteInt(profile, QStringLiteral("CurrentBacksightIndex"), m_currentBacksightIndex);
    if (TiXmlElement* aim = addElement(profile, "TargetAim")) {
        S::WriteBool(aim, QStringLiteral("UserAtrState"), UserAtrState);
        S::WriteBool(aim, QStringLiteral("UserLockState"), UserLockState);
    }
    return 1;
}
