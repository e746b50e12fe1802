#pragma once

#include <QString>
#include <functional>

class CRadio_PS236EXT;

// Small records that every instrument profile holds and the total-station
// driver works with: one type each, shared by the profiles and the driver.

// Target heights of reflectorless layout with the layout mode and the
// automatic-locator switch.
class CTH_Data
{
public:
    static constexpr double NoValue = -99999999.0;

    CTH_Data() = default;
    virtual ~CTH_Data() = default;

    int mode = 0;    // reflectorless layout mode 0-3
    int AutoLoc = 1; // use the automatic locator
    double RL_A = 0.1;
    double RL_B = 0.25;
    double RL_C = 0.5;

    int GetMode() const { return mode; }
    // Stored only for 0 to 3.
    void SetMode(int m);
    // forStaking 1: only without a layout mode and only while the stake
    // manager runs an automatic-layout mode.
    int GetAutoLoc(int forStaking = 0) const;
    // Where GetAutoLoc(1) reads the stake manager's point-stake mode (the
    // manager lives above the profiles); unset: no layout mode runs.
    static void SetPointStakeModeSource(std::function<int()> source);
    // Stored only for 0 or 1.
    void SetAutoLoc(int value);
    // RL_A, RL_B, RL_C for 1, 2, 3; 0.0 for any other index.
    double GetHeight(int index) const;
    // The no-value changes nothing and gives 1; otherwise the height of index
    // 1, 2 or 3 is set and the result is 0.
    int SetHeight(int index, double value);
    // The label and the height in the job's unit for 1 to 3, else the
    // automatic-locator label.
    QString GetHeightText(int index) const;

    bool operator==(const CTH_Data& o) const;
    bool operator!=(const CTH_Data& o) const { return !(*this == o); }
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
    // Before a connect over the controller's external radio: its expansion
    // port's UART must be switched on. 1 when connecting may go on, else 0
    // with the error text. Defined in totalstation, which owns the radio.
    int CheckExternalRadioPort(CRadio_PS236EXT& radio, unsigned modelCode, QString* errorText);

    int GetChannel() const { return m_channel; }
    void SetChannel(int v) { m_channel = v; }
    int GetAddressStation() const { return m_addressStation; }
    void SetAddressStation(int v) { m_addressStation = v; }
    int GetAddressRemote() const { return m_addressRemote; }
    void SetAddressRemote(int v) { m_addressRemote = v; }

    // The PIN the controller's external radio module pairs with; kept sealed
    // in the settings file like every other PIN.
    QString GetModulePin() const { return m_modulePin; }
    void SetModulePin(const QString& pin) { m_modulePin = pin; }
    // The Bluetooth address the module last called: a lone device found by
    // name is called without asking only when it is this one.
    QString GetCalledAddress() const { return m_calledAddress; }
    void SetCalledAddress(const QString& address) { m_calledAddress = address; }

    static bool IsRoboticRadioModel(unsigned modelCode);
    // Whether the controller's external radio can be used; set by the driver.
    static std::function<bool()> ExternalRadioAvailable;

private:
    int m_connection = 0;
    int m_channel = 1;
    int m_addressStation = 1;
    int m_addressRemote = 1;
    QString m_modulePin = QStringLiteral("5829");
    QString m_calledAddress;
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
