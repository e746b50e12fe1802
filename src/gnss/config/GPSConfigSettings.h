#pragma once

#include "ui/settings/SettingsXML.h"

class CGPSConfig;

// The GNSS profiles as a section of Settings.xml: the store hands over the
// root to write under and the section element to read; the profile store
// does the work with the store's paired Bluetooth devices.
class CGPSProfilesSection : public CSettingsCollection
{
public:
    CGPSProfilesSection(CGPSConfig& config, CSettingsXML* owner);
    static const char* Name();

    int WriteXml(TiXmlElement* parent) override;
    int ReadXml(const TiXmlElement* element, double version) override;

private:
    CGPSConfig& m_config;
};
