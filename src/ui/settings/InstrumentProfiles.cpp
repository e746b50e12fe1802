#include "ui/settings/InstrumentProfiles.h"

#include <tinyxml.h>

class CInstrumentProfiles::TsSection : public CSettingsSection
{
public:
    explicit TsSection(CInstrumentProfiles& p) : m_p(p) {}
    int WriteXml(TiXmlElement* parent) override { return m_p.WriteTSProfiles(parent); }
    int ReadXml(const TiXmlElement* element, double) override { return m_p.ReadTSProfiles(element); }

private:
    CInstrumentProfiles& m_p;
};

class CInstrumentProfiles::FarloSection : public CSettingsSection
{
public:
    explicit FarloSection(CInstrumentProfiles& p) : m_p(p) {}
    int WriteXml(TiXmlElement* parent) override { return m_p.WriteFarloProfiles(parent); }
    int ReadXml(const TiXmlElement* element, double) override { return m_p.ReadFarloProfiles(element); }

private:
    CInstrumentProfiles& m_p;
};

CInstrumentProfiles::CInstrumentProfiles()
    : m_tsSection(std::make_unique<TsSection>(*this)), m_farloSection(std::make_unique<FarloSection>(*this))
{
}

CInstrumentProfiles::~CInstrumentProfiles()
{
    if (m_store)
        Unregister(*m_store);
}

int CInstrumentProfiles::ReadTSProfiles(const TiXmlElement* section)
{
    if (!section)
        return 0;
    CSettingsXML::ReadInt(section, QStringLiteral("Selected_TS"), SelectedTs);
    CSettingsXML::ReadInt(section, QStringLiteral("Selected_Demo"), SelectedDemo);
    m_ts.clear();
    for (const TiXmlElement* e = section->FirstChildElement("Profile"); e; e = e->NextSiblingElement("Profile")) {
        auto profile = std::make_unique<CProfileT2>();
        profile->Reset();
        profile->Read(e);
        m_ts.push_back(std::move(profile));
    }
    return 1;
}

int CInstrumentProfiles::WriteTSProfiles(TiXmlElement* root) const
{
    if (!root)
        return 0;
    TiXmlNode* linked = root->LinkEndChild(new TiXmlElement(CSettingsXML::SectionName(CSettingsXML::TS_Profiles)));
    if (!linked)
        return 0;
    TiXmlElement* section = linked->ToElement();
    CSettingsXML::WriteInt(section, QStringLiteral("Selected_TS"), SelectedTs);
    CSettingsXML::WriteInt(section, QStringLiteral("Selected_Demo"), SelectedDemo);
    int index = 0;
    for (const auto& p : m_ts)
        if (p->IsValid())
            p->Write(section, index++);
    return 1;
}

int CInstrumentProfiles::ReadFarloProfiles(const TiXmlElement* section)
{
    if (!section)
        return 0;
    SelectedFarlo = 0;
    CSettingsXML::ReadInt(section, QStringLiteral("Selected_Farlo"), SelectedFarlo);
    m_farlo.clear();
    for (const TiXmlElement* e = section->FirstChildElement("Profile"); e; e = e->NextSiblingElement("Profile")) {
        auto profile = std::make_unique<CProfileFarlo>();
        profile->Reset();
        profile->Read(e);
        if (CProfileBase::IsLaserModel(profile->GetModel()))
            m_farlo.push_back(std::move(profile));
    }
    return 1;
}

int CInstrumentProfiles::WriteFarloProfiles(TiXmlElement* root) const
{
    if (!root)
        return 0;
    TiXmlNode* linked = root->LinkEndChild(new TiXmlElement(CSettingsXML::SectionName(CSettingsXML::Farlo_Profiles)));
    if (!linked)
        return 0;
    TiXmlElement* section = linked->ToElement();
    CSettingsXML::WriteInt(section, QStringLiteral("Selected_Farlo"), SelectedFarlo);
    int index = 0;
    for (const auto& p : m_farlo)
        p->Write(section, index++);
    return 1;
}

void CInstrumentProfiles::Register(CSettingsXML& store)
{
    if (m_store && m_store != &store)
        Unregister(*m_store);
    m_store = &store;
    store.RegisterSection(QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::TS_Profiles)), m_tsSection.get());
    store.RegisterSection(QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::Farlo_Profiles)),
                          m_farloSection.get());
}

void CInstrumentProfiles::Unregister(CSettingsXML& store)
{
    if (m_store == &store)
        m_store = nullptr;
    if (store.GetRegisteredSection(QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::TS_Profiles)))
        == m_tsSection.get())
        store.UnregisterSection(QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::TS_Profiles)));
    if (store.GetRegisteredSection(QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::Farlo_Profiles)))
        == m_farloSection.get())
        store.UnregisterSection(QString::fromLatin1(CSettingsXML::SectionName(CSettingsXML::Farlo_Profiles)));
}
