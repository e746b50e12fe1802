#pragma once
// The GNSS manager's and drivers' program services quiet for a test's
// length: no offers, no tool bar, a job system that loads, the position
// hand-over to the manager.
#include "gnss/core/ManagerSupport.h"

namespace apptest {

class QuietGnssServices
{
public:
    explicit QuietGnssServices(G2& g2)
        : m_driver(driverServices()), m_manager(managerServices()), m_position(positionServices())
    {
        managerServices() = G2ManagerServices();
        positionServices() = PositionServices();
        positionServices().jobCoordSysName = [] { return QStringLiteral("LL84"); };
        driverServices() = G2DriverServices();
        driverServices().onPositionPublished = [&g2](G2Base& d, const G2Data& data, int mode, int notify) {
            g2.OnPositionPublished(d, data, mode, notify);
        };
    }
    ~QuietGnssServices()
    {
        driverServices() = m_driver;
        managerServices() = m_manager;
        positionServices() = m_position;
    }

private:
    G2DriverServices m_driver;
    G2ManagerServices m_manager;
    PositionServices m_position;
};

// The working profile of a rover on the played receiver's port, with a
// correction link type.
inline void PlayedRoverProfile(G2& g2, int correctionMode)
{
    structProfileG2& p = g2.GetConfig().WorkingProfile;
    p.Model = 0x00400001;
    p.Mode = 4;
    p.Port.Port = g2test::kPort;
    p.Port.Baud = 9600;
    p.Correction.Mode = correctionMode;
}

} // namespace apptest
