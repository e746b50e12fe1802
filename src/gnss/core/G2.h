#pragma once

#include <atomic>

#include "gnss/config/CGPSConfig.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/GeomagneticModel.h"

// The GNSS manager: the one object through which the rest of the program
// reaches the GNSS receiver. The application makes one and deletes it at
// exit.
//
// pending: the stored correction servers, the receiver driver and the
// connect, data and status operations come with the GNSS manager work; the
// manager holds only the profile store, the conversion service, the
// geomagnetic model and the leap-second setting so far.
class G2
{
public:
    G2();
    G2(const G2&) = delete;
    G2& operator=(const G2&) = delete;
    virtual ~G2();

    CGPSConfig& GetConfig() { return m_Config; }
    CGPSPosition& GetPositionService() { return m_Position; }
    GeomagneticModel& GetGeomagneticModel() { return m_Geomagnetic; }

    // pending: the manager's own run state is reset here too once it has it;
    // so far only the profiles go back to the built-in ones.
    void ResetState();

    // Korvath.ini, section SETTINGS, key GPSLeapSecondValue: GPS-UTC leap
    // seconds added to UTC receiver times. The count changes when a leap
    // second is announced, so it is a setting; 18 since 1 January 2017.
    static constexpr int kDefaultLeapSeconds = 18;
    static int GetLeapSecondValue() { return s_LeapSecondValue.load(); }
    static void SetLeapSecondValue(int seconds) { s_LeapSecondValue.store(seconds); }

private:
    CGPSConfig m_Config;
    CGPSPosition m_Position;
    GeomagneticModel m_Geomagnetic;
    // Read by receiver records on reader threads; there is one manager.
    static std::atomic<int> s_LeapSecondValue;
};
