#include "ui/settings/ProfileRecords.h"

#include <cmath>

namespace ProfileStore {

void CTH_Data::SetMode(int mode)
{
    if (static_cast<unsigned>(mode) < 4)
        m_mode = mode;
}

void CTH_Data::SetAutoLoc(int value)
{
    if (value == 0 || value == 1)
        m_autoLoc = value;
}

double CTH_Data::GetHeight(int index) const
{
    switch (index) {
    case 1: return m_rlA;
    case 2: return m_rlB;
    case 3: return m_rlC;
    default: return 0.0;
    }
}

int CTH_Data::SetHeight(int index, double value)
{
    if (std::fabs(value - NoValue) < 0.001)
        return 1;
    switch (index) {
    case 1: m_rlA = value; break;
    case 2: m_rlB = value; break;
    case 3: m_rlC = value; break;
    default: break;
    }
    return 0;
}

bool CTH_Data::operator==(const CTH_Data& other) const
{
    return m_mode == other.m_mode && m_autoLoc == other.m_autoLoc && std::fabs(m_rlA - other.m_rlA) < 0.000001
           && std::fabs(m_rlB - other.m_rlB) < 0.000001 && std::fabs(m_rlC - other.m_rlC) < 0.000001;
}

// pending: the controller's external radio (expansion-port library) comes with
// the total-station driver; until it sets this, no external radio is there.
std::function<bool()> CRadio::ExternalRadioAvailable;

void CRadio::SetConnection(int kind)
{
    m_connection = static_cast<unsigned>(kind) <= 10 ? kind : 1;
}

bool CRadio::IsRoboticRadioModel(unsigned modelCode)
{
    switch (modelCode) {
    case 0x10001: case 0x10010: case 0x10040: case 0x10080: case 0x10101: case 0x10000002: case 0x10000008:
        return true;
    default:
        return false;
    }
}

int CRadio::GetConnection(unsigned modelCode)
{
    const bool external = ExternalRadioAvailable && ExternalRadioAvailable();
    switch (m_connection) {
    case 0:
        if (IsRoboticRadioModel(modelCode)) {
            if (external)
                return 9;
            m_connection = 1;
        }
        return 1;
    case 8:
    case 10:
        // The radio cap and the long-range module are never present here.
        m_connection = 1;
        return 1;
    case 9:
        if (external)
            return 9;
        m_connection = 1;
        return 1;
    default:
        if (m_connection >= 1 && m_connection <= 7)
            return m_connection;
        m_connection = 1;
        return 1;
    }
}

} // namespace ProfileStore
