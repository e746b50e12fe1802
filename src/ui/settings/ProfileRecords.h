#pragma once

#include <functional>

// The driver has records of the same names for its own use; these stay in
// their own namespace until the driver takes the profiles over, so the two
// can never be mixed up at link time.
namespace ProfileStore {

// Small records that every instrument profile holds. They are the total-station
// driver's records; they live here with the profiles until the driver takes
// them over, and hold only what the profiles store and read.

// Target heights of reflectorless layout with the layout mode and the
// automatic-locator switch.
class CTH_Data
{
public:
    static constexpr double NoValue = -99999999.0;

    CTH_Data() = default;
    virtual ~CTH_Data() = default;

    int GetMode() const { return m_mode; }
    // Stored only for 0 to 3.
    void SetMode(int mode);
    int GetAutoLoc() const { return m_autoLoc; }
    // Stored only for 0 or 1.
    void SetAutoLoc(int value);
    // RL_A, RL_B, RL_C for 1, 2, 3; 0.0 for any other index.
    double GetHeight(int index) const;
    // The no-value changes nothing and gives 1; otherwise the height of index
    // 1, 2 or 3 is set and the result is 0.
    int SetHeight(int index, double value);

    bool operator==(const CTH_Data& other) const;
    bool operator!=(const CTH_Data& other) const { return !(*this == other); }

private:
    int m_mode = 0;
    int m_autoLoc = 1;
    double m_rlA = 0.1;
    double m_rlB = 0.25;
    double m_rlC = 0.5;
};

// Radio-link settings of a total-station profile.
class CRadio
{
public:
    CRadio() = default;
    virtual ~CRadio() = default;

    // 0 to 10 are kept, anything else (taken unsigned) becomes 1.
    void SetConnection(int kind);
    int GetStoredConnection() const { return m_connection; }
    // The kind to use with the given model: the robotic models ask for the
    // controller's external radio (9) when it is there; kinds whose hardware
    // is missing fall back to the default link 1 (and are stored as 1).
    int GetConnection(unsigned modelCode);

    int GetChannel() const { return m_channel; }
    void SetChannel(int v) { m_channel = v; }
    int GetAddressStation() const { return m_addressStation; }
    void SetAddressStation(int v) { m_addressStation = v; }
    int GetAddressRemote() const { return m_addressRemote; }
    void SetAddressRemote(int v) { m_addressRemote = v; }

    static bool IsRoboticRadioModel(unsigned modelCode);
    // Whether the controller's external radio can be used; set by the driver.
    static std::function<bool()> ExternalRadioAvailable;

private:
    int m_connection = 0;
    int m_channel = 1;
    int m_addressStation = 1;
    int m_addressRemote = 1;
};

// Search window of a total-station profile, in degrees.
struct T2SearchSettings
{
    int Mode = 0;
    double RangeHorz = 30.0;
    double RangeVert = 30.0;
    double CenterHorz = 0.0;
    double CenterVert = 90.0;
    int Auto = 0;
};

} // namespace ProfileStore
