#include "ui/settings/ProfileRecords.h"

#include <cmath>

#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

void CTH_Data::SetMode(int m)
{
    if (static_cast<unsigned>(m) < 4u)
        mode = m;
}

namespace {

std::function<int()>& pointStakeModeSource()
{
    static std::function<int()> source;
    return source;
}

} // namespace

void CTH_Data::SetAutoLoc(int value)
{
    if (value == 0 || value == 1)
        AutoLoc = value;
}

int CTH_Data::GetAutoLoc(int forStaking) const
{
    if (forStaking != 1)
        return AutoLoc;
    if (mode != 0)
        return 0;
    const int stakeMode = pointStakeModeSource() ? pointStakeModeSource()() : 0;
    return (stakeMode >= 2 && stakeMode <= 5) ? AutoLoc : 0;
}

void CTH_Data::SetPointStakeModeSource(std::function<int()> source) { pointStakeModeSource() = std::move(source); }

double CTH_Data::GetHeight(int index) const
{
    switch (index) {
    case 1: return RL_A;
    case 2: return RL_B;
    case 3: return RL_C;
    default: return 0.0;
    }
}

int CTH_Data::SetHeight(int index, double value)
{
    if (std::fabs(value - NoValue) <= 0.001)
        return 1;
    switch (index) {
    case 1: RL_A = value; break;
    case 2: RL_B = value; break;
    case 3: RL_C = value; break;
    default: break;
    }
    return 0;
}

QString CTH_Data::GetHeightText(int index) const
{
    if (index >= 1 && index <= 3) {
        const double h = GetHeight(index);
        QString value;
        CQVBaseApp* app = QVGetBaseApp();
        if (CSurveyUtilityBase* u = app ? app->UtilBase() : nullptr)
            value = u->FormatLength(h, 0, 1, 0, -1);
        else
            value = QString::number(h, 'f', 3);
        return CLoadStr(15575 + index) + value;
    }
    return CLoadStr(AutoLoc == 1 ? 15574 : 15575);
}

bool CTH_Data::operator==(const CTH_Data& o) const
{
    return mode == o.mode && AutoLoc == o.AutoLoc && std::fabs(RL_A - o.RL_A) <= 0.000001
           && std::fabs(RL_B - o.RL_B) <= 0.000001 && std::fabs(RL_C - o.RL_C) <= 0.000001;
}

// Set by the total-station driver, which owns the controller's external radio.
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

