#include "totalstation/T2Records.h"

#include <cmath>

#include "tools/base/QVBaseApp.h"
#include "tools/units/CSurveyUtilityBase.h"

void CTH_Data::SetMode(int m)
{
    if (static_cast<unsigned>(m) < 4u)
        mode = m;
}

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
    // pending: the stake manager's point-stake mode (automatic layout modes
    // 2-5) is not reachable yet; without it no automatic layout is running.
    const int stakeMode = 1;
    return (stakeMode >= 2 && stakeMode <= 5) ? AutoLoc : 0;
}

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
    if (std::fabs(value - NOVALUE) <= 0.001)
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
