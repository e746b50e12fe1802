#pragma once

#include <memory>
#include <vector>

#include "ui/settings/Profiles.h"
#include "ui/settings/SettingsXML.h"

// The stored instrument profiles: the total-station list with its selected
// total-station and demo indexes (section TS_Profiles) and the laser-meter list
// with its selected index (section Farlo_Profiles). The total-station driver
// owns one of these and registers it with the settings store (Register); what
// the driver adds on top (the demo and sample profiles, selecting a profile
// after a load) stays with the driver.
class CInstrumentProfiles
{
public:
    CInstrumentProfiles();
    ~CInstrumentProfiles();

    std::vector<std::unique_ptr<CProfileT2>>& TsProfiles() { return m_ts; }
    std::vector<std::unique_ptr<CProfileFarlo>>& FarloProfiles() { return m_farlo; }

    int SelectedTs = 0;
    int SelectedDemo = 0;
    int SelectedFarlo = 0;

    // The list is replaced by the element's "Profile" children, each read into
    // a freshly reset profile; "Selected_TS" and "Selected_Demo" when present.
    int ReadTSProfiles(const TiXmlElement* section);
    // Appends TS_Profiles: the two selections, then every valid profile with a
    // running index (a profile without a model is left out).
    int WriteTSProfiles(TiXmlElement* root) const;
    // As above; a profile whose model is no laser model is dropped, and
    // "Selected_Farlo" is 0 when missing.
    int ReadFarloProfiles(const TiXmlElement* section);
    // Appends Farlo_Profiles: the selection, then every profile.
    int WriteFarloProfiles(TiXmlElement* root) const;

    // Registers both sections with the store (a copy the store kept from its
    // load is read at once); Unregister hands the current content back to it.
    // A registered object unregisters itself when it goes, so it must go
    // before the store does (the driver is deleted before the store).
    void Register(CSettingsXML& store);
    void Unregister(CSettingsXML& store);

private:
    class TsSection;
    class FarloSection;

    std::vector<std::unique_ptr<CProfileT2>> m_ts;
    std::vector<std::unique_ptr<CProfileFarlo>> m_farlo;
    std::unique_ptr<CSettingsSection> m_tsSection;
    std::unique_ptr<CSettingsSection> m_farloSection;
    CSettingsXML* m_store = nullptr;
};
