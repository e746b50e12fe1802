#pragma once

#include <QString>
#include <memory>

#include "ui/settings/ProfileRecords.h"

class COMSetting;
class TiXmlElement;

// One configured instrument: its name, model, two port records and the
// model-dependent working values, as one "Profile" element of Settings.xml.
// The total-station driver keeps the lists; the classes here give each
// profile its defaults, its copy and its element.
class CProfileBase
{
public:
    static constexpr unsigned NoModel = 0x88880000u;
    static constexpr unsigned DemoModel = 1u;
    static constexpr int MaxDescriptionChars = 149;

    // No records yet; the derived kinds make them in their constructors.
    CProfileBase();
    virtual ~CProfileBase();
    CProfileBase& operator=(const CProfileBase& other);

    // Description empty, model 0; makes the port and target-height records
    // that are missing (existing ones keep their values).
    virtual void Init();
    // Fresh records: Free, Init, then the port defaults of ports 0 and 1.
    virtual void Reset();
    virtual void SetPortDefaults(int index);
    // Deletes the records.
    virtual void Free();
    // Reads a "Profile" element; a value the element lacks keeps the member.
    virtual void Read(const TiXmlElement* profile);
    // Writes the shared content into the element; 1 when written.
    virtual int Write(TiXmlElement* element, int position);

    QString GetDescription() const { return m_description; }
    // Cut to 149 characters.
    void SetDescription(const QString& text);
    unsigned GetModel() const { return m_model; }
    void SetModel(unsigned model) { m_model = model; }
    // Port record 0 or 1; null for any other index.
    COMSetting* GetPort(int index) const;
    CTH_Data* GetTargetHeights() const { return m_pTargetHeights.get(); }

    int IsValid() const { return m_model != NoModel ? 1 : 0; }
    static int IsLaserModel(unsigned model);
    static int IsFarloModel(unsigned model);
    static int IsDemoModel(unsigned model) { return model == DemoModel ? 1 : 0; }

protected:
    QString m_description;
    unsigned m_model = 0;
    std::unique_ptr<COMSetting> m_pPort[2];
    std::unique_ptr<CTH_Data> m_pTargetHeights;
};

// Wi-Fi network of a laser distance meter.
class CWifiNetworkInfo
{
public:
    virtual ~CWifiNetworkInfo() = default;
    // Reads "Ssid" and "Secured" of a "WifiNetworkInfo" element.
    virtual void Read(const TiXmlElement* element);
    // Adds a "WifiNetworkInfo" element to the profile element.
    virtual void Write(TiXmlElement* profile) const;

    QString Ssid;
    int Secured = 0;
};

// A hand-held laser distance meter (section Farlo_Profiles).
class CProfileFarlo : public CProfileBase
{
public:
    CProfileFarlo();
    CProfileFarlo(const CProfileFarlo& other);
    ~CProfileFarlo() override;
    CProfileFarlo& operator=(const CProfileFarlo& other);

    void Init() override;
    void Reset() override;
    void Free() override;
    void Read(const TiXmlElement* profile) override;
    // Adds a "Profile" element to the section element and fills it.
    int Write(TiXmlElement* section, int position) override;

    CWifiNetworkInfo* GetWifi() const { return m_pWifi.get(); }
    int GetConnType() const { return m_connType; }
    void SetConnType(int v) { m_connType = v; }

private:
    std::unique_ptr<CWifiNetworkInfo> m_pWifi;
    int m_connType = 0;
};

// A total station, also the demo one (section TS_Profiles).
class CProfileT2 : public CProfileBase
{
public:
    CProfileT2();
    CProfileT2(const CProfileT2& other);
    ~CProfileT2() override;
    // Copies everything but the EDM mode index.
    CProfileT2& operator=(const CProfileT2& other);

    void Init() override;
    void SetPortDefaults(int index) override;
    void Free() override;
    void Read(const TiXmlElement* profile) override;
    // Adds a "Profile" element to the section element and fills it.
    int Write(TiXmlElement* section, int position) override;

    void SetDemoModel() { m_model = DemoModel; }

    // 20, 30 or 60; any other stored value is replaced by 30 first.
    int GetLevelSecDiv();
    void SetLevelSecDiv(int value);
    // 3.333333 for the two models with a fixed level; else the stored value,
    // after a value outside 1 to 6 (and not 0) was replaced by 6.
    double GetLevelTolerance();
    // Stores 1 to 6 and 0 as they are, anything else as 6; 1 when it replaced.
    int SetLevelTolerance(double value);
    int GetCheckLevel() const { return m_checkLevel; }
    void SetCheckLevel(int v) { m_checkLevel = v; }
    int GetCurrentForesightIndex() const { return m_currentForesightIndex; }
    void SetCurrentForesightIndex(int v) { m_currentForesightIndex = v; }
    int GetCurrentBacksightIndex() const { return m_currentBacksightIndex; }
    void SetCurrentBacksightIndex(int v) { m_currentBacksightIndex = v; }

    CRadio* GetRadio() const { return m_pRadio.get(); }
    T2SearchSettings* GetSearch() const { return m_pSearch.get(); }

    // Working values, named as their elements.
    double PrismOffsetFS = 0.0;
    double PrismOffsetBS = 0.0;
    double PrismOffsetRF = 0.0;
    int ApplyPrismOffset = 1;
    double TargetHeightTemp = 0.0;
    int EdmModeIndex = 0; // index into the model's EDM modes; kept by the driver, not stored
    int EdmTimeOut = -1;
    double EdmMin = 0.0;
    double EdmMax = 10000.0;
    double EdmDistStdDev = 0.01;
    double ToleranceHorzAngle = 30.0;
    double ToleranceVertAngle = 30.0;
    double ToleranceDistance = 0.01;
    int EGLLevel = 3;
    int UserAtInstrument = 1;
    int Spare1 = 0; // not stored; copied with the profile
    int Spare2 = 0;
    int UserAtrState = 0;
    int UserLockState = 0;

private:
    std::unique_ptr<T2SearchSettings> m_pSearch;
    std::unique_ptr<CRadio> m_pRadio;
    int m_levelSecDiv = 30;
    double m_levelTolerance = 6.0;
    int m_checkLevel = 0;
    int m_currentForesightIndex = 0;
    int m_currentBacksightIndex = 0;
};
