#include "tools/units/CSurveyUtilityBase.h"

#include <algorithm>
#include <cstdio>

#include "tools/Pnt.h"
#include "tools/units/NumText.h"
#include "tools/QvConst.h"

CSurveyUtilityBase::CSurveyUtilityBase()
{
    ResetBlock();
}

CSurveyUtilityBase::~CSurveyUtilityBase() = default;

void CSurveyUtilityBase::ResetBlock()
{
    // Both levels start from the same defaults: US survey feet and inches,
    // degrees-minutes-seconds, azimuths, no refraction correction, scale 1.
    for (Level& l : m_level)
        l = Level{UL_UsFeetInches, UA_Dms, 3, 0, DIR_Azimuth, 0, 1.0};
    m_unitArea = UAR_SqMetre;
    m_unitVolume = UV_CubicMetre;
    m_stationFormat = 2;
    m_coordOrder = 1;
    m_coord[0] = m_coord[1] = m_coord[2] = NOVALUE;
}

void CSurveyUtilityBase::CopyBlock(const CSurveyUtilityBase& other)
{
    m_level[0] = other.m_level[0];
    m_level[1] = other.m_level[1];
    m_unitArea = other.m_unitArea;
    m_unitVolume = other.m_unitVolume;
    m_stationFormat = other.m_stationFormat;
    m_coordOrder = other.m_coordOrder;
    std::copy(std::begin(other.m_coord), std::end(other.m_coord), std::begin(m_coord));
}

int CSurveyUtilityBase::GetUnitLen(int level) const { return m_level[clampLevel(level)].unitLen; }
int CSurveyUtilityBase::GetUnitAng(int level) const { return m_level[clampLevel(level)].unitAng; }
int CSurveyUtilityBase::GetPrecLen(int level) const { return m_level[clampLevel(level)].precLen; }
int CSurveyUtilityBase::GetPrecAng(int level) const { return m_level[clampLevel(level)].precAng; }
int CSurveyUtilityBase::GetDirection(int level) const { return m_level[clampLevel(level)].direction; }
int CSurveyUtilityBase::GetRefractionCurvature(int level) const
{
    return m_level[clampLevel(level)].refractionCurvature;
}
double CSurveyUtilityBase::GetScale(int level) const { return m_level[clampLevel(level)].scale; }

void CSurveyUtilityBase::SetUnitLen(int unit, int level) { m_level[clampLevel(level)].unitLen = unit; }
void CSurveyUtilityBase::SetUnitAng(int unit, int level) { m_level[clampLevel(level)].unitAng = unit; }
void CSurveyUtilityBase::SetPrecLen(int d, int level) { m_level[clampLevel(level)].precLen = d; }
void CSurveyUtilityBase::SetPrecAng(int d, int level) { m_level[clampLevel(level)].precAng = d; }
void CSurveyUtilityBase::SetDirection(int d, int level) { m_level[clampLevel(level)].direction = d; }
void CSurveyUtilityBase::SetRefractionCurvature(int on, int level)
{
    m_level[clampLevel(level)].refractionCurvature = on;
}
void CSurveyUtilityBase::SetScale(double s, int level) { m_level[clampLevel(level)].scale = s; }

bool CSurveyUtilityBase::SetCoordinateOrder(int order)
{
    if (order < 1 || order > 5)
        return false;
    m_coordOrder = order;
    return true;
}

int CSurveyUtilityBase::GetUnitLenBase(int unit)
{
    switch (unit) {
    case UL_Metre:
    case UL_Millimetre:
    case UL_Centimetre:
        return UL_Metre;
    case UL_IntlFoot:
    case UL_IntlFeetInches:
        return UL_IntlFoot;
    case UL_UsFoot:
    case UL_UsFeetInches:
    case UL_UsInch:
        return UL_UsFoot;
    default:
        return 0;
    }
}

int CSurveyUtilityBase::GetUnitAngBase(int unit)
{
    switch (unit) {
    case UA_DecDeg:
    case UA_DegDecMin:
    case UA_Dms:
    case UA_DmsPrefix1:
    case UA_DmsPrefix2:
    case UA_PackedDms:
    case UA_ArcSecond:
        return UA_Dms;
    case UA_Radian:
        return UA_Radian;
    case UA_Gon:
        return UA_Gon;
    default:
        return 0;
    }
}

int CSurveyUtilityBase::GetPrecLenTest(int unit)
{
    switch (unit) {
    case UL_IntlFeetInches:
    case UL_UsFeetInches:
    case UL_UsInch:
        return 16; // sixteenths of an inch
    case UL_Millimetre:
        return 1;
    default:
        return 3;
    }
}

int CSurveyUtilityBase::GetPrecAngTest(int unit)
{
    switch (unit) {
    case UA_DecDeg:
        return 5;
    case UA_DegDecMin:
        return 3;
    case UA_DmsPrefix1:
    case UA_DmsPrefix2:
        return 5;
    case UA_Radian:
        return 6;
    case UA_Gon:
        return 4;
    default:
        return 0;
    }
}

int CSurveyUtilityBase::MakePrecAngValid(int unit, int decimals)
{
    int hi = 8;
    switch (unit) {
    case UA_Dms:
    case UA_PackedDms:
    case UA_ArcSecond:
        hi = 3;
        break;
    case UA_DmsPrefix1:
    case UA_DmsPrefix2:
    case UA_DegDecMin:
        hi = 6;
        break;
    default:
        hi = 8;
        break;
    }
    return std::clamp(decimals, 0, hi);
}

QList<QPair<QString, int>> CSurveyUtilityBase::GetPrecAngList(int unit)
{
    QList<QPair<QString, int>> list;
    const int hi = MakePrecAngValid(unit, 99);
    const char* mark = "";
    switch (unit) {
    case UA_DecDeg: mark = "\xC2\xB0"; break;
    case UA_DegDecMin: mark = "'"; break;
    case UA_Radian: mark = "rad"; break;
    case UA_Gon: mark = "gon"; break;
    default: mark = "\""; break; // the last part is seconds
    }
    for (int d = 0; d <= hi; ++d) {
        QString name = d == 0 ? QStringLiteral("1") : QStringLiteral("0.") + QString(d - 1, QLatin1Char('0')) + QLatin1Char('1');
        list.append({name + QString::fromUtf8(mark), d});
    }
    return list;
}

QString CSurveyUtilityBase::GetProjectUnitStringBy(int unit)
{
    switch (unit) {
    case UL_Metre: return QStringLiteral("Meters");
    case UL_IntlFoot: return QStringLiteral("International Feet");
    case UL_IntlFeetInches: return QStringLiteral("International Feet and Inches");
    case UL_UsFoot: return QStringLiteral("US Survey Feet");
    case UL_UsFeetInches: return QStringLiteral("US Survey Feet and Inches");
    case UL_Millimetre: return QStringLiteral("Millimeters");
    case UL_Centimetre: return QStringLiteral("Centimeters");
    case UL_UsInch: return QStringLiteral("US Survey Inches");
    default: return QString();
    }
}

int CSurveyUtilityBase::GetUnitAreaCalc(int level) const
{
    switch (GetUnitLenBase(GetUnitLen(level))) {
    case UL_IntlFoot: return UAR_SqIntlFoot;
    case UL_UsFoot: return UAR_SqUsFoot;
    default: return UAR_SqMetre;
    }
}

int CSurveyUtilityBase::GetOldUnits(int level) const
{
    switch (GetUnitLenBase(GetUnitLen(level))) {
    case UL_IntlFoot: return 0;
    case UL_UsFoot: return 1;
    case UL_Metre: return 2;
    default: return -1;
    }
}

QString CSurveyUtilityBase::FormatDegMinSec(int decimals, double degrees, double minutes,
                                            double seconds)
{
    decimals = std::clamp(decimals, 0, 20);
    const int w = decimals == 0 ? 2 : decimals + 3;
    NumText t;
    t.fixed(degrees, 0).str("\xC2\xB0").fixed(minutes, 0, 2).ch('\'').fixed(seconds, decimals, w).ch('"');
    return t.toQString();
}

void CSurveyUtilityBase::SetCoordValue(double north, double east, double elev)
{
    m_coord[0] = north;
    m_coord[1] = east;
    m_coord[2] = elev;
}

void CSurveyUtilityBase::SetCoordValue(const Pnt& p)
{
    SetCoordValue(p.GetY(), p.GetX(), p.GetZ());
}

int CSurveyUtilityBase::AxisAt(int position) const
{
    if (position == 2)
        return 2;
    const bool northFirst = m_coordOrder == 1 || m_coordOrder == 4;
    if (position == 0)
        return northFirst ? 0 : 1;
    if (position == 1)
        return northFirst ? 1 : 0;
    return -1;
}

QString CSurveyUtilityBase::GetCoordValue(int position, int fromUnit, int toUnit, int decimals) const
{
    const int axis = AxisAt(position);
    if (axis < 0)
        return QString();
    return FormatLength(m_coord[axis], 0, fromUnit, toUnit, decimals);
}

QString CSurveyUtilityBase::GetCoordLabel(int position, int style, int, int) const
{
    const int axis = AxisAt(position);
    if (axis < 0)
        return QString();
    // Orders 3 and 4 name the axes X and Y (X east), 5 uses single letters.
    static const char* const words[3] = {"North", "East", "Elev"};
    static const char* const xyz[3] = {"Y", "X", "Z"};
    static const char* const letters[3] = {"N", "E", "Z"};
    const char* const* set = words;
    if (m_coordOrder == 3 || m_coordOrder == 4)
        set = xyz;
    else if (m_coordOrder == 5 || style == 2)
        set = letters;
    return QString::fromLatin1(set[axis]);
}

static void storeAxis(int axis, double value, double* north, double* east, double* elev)
{
    double* target = axis == 0 ? north : axis == 1 ? east : axis == 2 ? elev : nullptr;
    if (target)
        *target = value;
}

void CSurveyUtilityBase::UpdateCoordValue0(double v, double* n, double* e, double* z) const
{
    storeAxis(AxisAt(0), v, n, e, z);
}
void CSurveyUtilityBase::UpdateCoordValue1(double v, double* n, double* e, double* z) const
{
    storeAxis(AxisAt(1), v, n, e, z);
}
void CSurveyUtilityBase::UpdateCoordValue2(double v, double* n, double* e, double* z) const
{
    storeAxis(AxisAt(2), v, n, e, z);
}
