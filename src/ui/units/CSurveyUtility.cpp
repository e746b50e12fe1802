#include "ui/units/CSurveyUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>

#include "tools/Angles.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/NumText.h"
#include "ui/units/CParseEngine.h"
#include "ui/units/PointFinder.h"
#include "ui/units/UnitsText.h"

namespace {

const char* const kDeg = "\xC2\xB0";  // degree sign, UTF-8
const char* const kSq = "\xC2\xB2";   // superscript two
const char* const kCube = "\xC2\xB3"; // superscript three

double lenToMetre(int unit)
{
    switch (unit) {
    case UL_IntlFoot:
    case UL_IntlFeetInches:
        return 0.3048;
    case UL_UsFoot:
    case UL_UsFeetInches:
        return 0.3048006096012192;
    case UL_Millimetre:
        return 0.001;
    case UL_Centimetre:
        return 0.01;
    case UL_UsInch:
        return 0.02540005;
    default:
        return 1.0;
    }
}

double lenFromMetre(int unit)
{
    switch (unit) {
    case UL_IntlFoot:
    case UL_IntlFeetInches:
        return 3.280839895013123;
    case UL_UsFoot:
    case UL_UsFeetInches:
        return 3.2808333333333337;
    case UL_Millimetre:
        return 1000.0;
    case UL_Centimetre:
        return 100.0;
    case UL_UsInch:
        return 39.37000124015504;
    default:
        return 1.0;
    }
}

double angToDeg(int unit)
{
    switch (unit) {
    case UA_Radian:
        return 57.2957795130822;
    case UA_Gon:
        return 0.9;
    case UA_ArcSecond:
        return 0.0002777777777777778;
    default:
        return 1.0;
    }
}

double angFromDeg(int unit)
{
    switch (unit) {
    case UA_Radian:
        return 0.0174532925199433;
    case UA_Gon:
        return 1.1111111111111112;
    case UA_ArcSecond:
        return 3600.0;
    default:
        return 1.0;
    }
}

// The circle an angle unit wraps on; false for units that do not wrap
// (packed DMS, arc seconds).
bool circleOf(int unit, angles::Unit* u)
{
    if (unit >= UA_DecDeg && unit <= UA_DmsPrefix2)
        *u = angles::Unit::Degrees;
    else if (unit == UA_Radian)
        *u = angles::Unit::Radians;
    else if (unit == UA_Gon)
        *u = angles::Unit::Gons;
    else
        return false;
    return true;
}

// Squares (power 2) or cubes (power 3) of a length factor applied to an
// area or volume through its side, keeping the sign so negative values
// (signed areas) convert like positive ones.
double sideScale(double v, double factor, int power)
{
    const double sign = v < 0.0 ? -1.0 : 1.0;
    const double a = std::fabs(v);
    if (power == 2) {
        const double s = std::sqrt(a) * factor;
        return sign * s * s;
    }
    const double s = std::cbrt(a) * factor;
    return sign * s * s * s;
}

// Rounds a fraction in [0, 1) to the decimals the way it will be printed.
double roundFraction(double f, int decimals)
{
    char tmp[64];
    auto r = std::to_chars(tmp, tmp + sizeof tmp, f, std::chars_format::fixed,
                           std::min(decimals, 20));
    double out = f;
    std::from_chars(tmp, r.ptr, out, std::chars_format::fixed);
    return out;
}

int clampDecimals(int d)
{
    return std::clamp(d, 0, 20);
}

} // namespace

CSurveyUtility::CSurveyUtility()
{
    ResetUnits();
}

CSurveyUtility::~CSurveyUtility() = default;

CSurveyUtility* CreateSurveyUtility()
{
    return new CSurveyUtility();
}

void CSurveyUtility::ResetUnits()
{
    ResetBlock();
}

void CSurveyUtility::CopySettings(const CSurveyUtility& other)
{
    if (&other == this)
        return;
    CopyBlock(other);
    m_foundFolder = other.m_foundFolder;
    m_foundFile = other.m_foundFile;
}

bool CSurveyUtility::IsFiniteValue(double value)
{
    return std::isfinite(value);
}

// ---------------------------------------------------------------- conversions

double CSurveyUtility::ConvertDistance(double value, int fromUnit, int toUnit) const
{
    if (value == NOVALUE)
        return NOVALUE; // a missing value stays missing in any unit
    if (fromUnit == 0)
        fromUnit = GetUnitLen(0);
    if (toUnit == 0)
        toUnit = GetUnitLen(0);
    return value * lenToMetre(fromUnit) * lenFromMetre(toUnit);
}

double CSurveyUtility::ConvertAngle(double value, int fromUnit, int toUnit) const
{
    if (value == NOVALUE)
        return NOVALUE; // a missing value stays missing in any unit
    if (fromUnit == 0)
        fromUnit = GetUnitAng(0);
    if (toUnit == 0)
        toUnit = GetUnitAng(0);
    return value * angToDeg(fromUnit) * angFromDeg(toUnit);
}

double CSurveyUtility::ConvertArea(double value, int fromUnit, int toUnit) const
{
    if (value == NOVALUE)
        return NOVALUE; // a missing value stays missing in any unit
    if (fromUnit == 0)
        fromUnit = GetUnitArea();
    if (toUnit == 0)
        toUnit = GetUnitArea();
    double m2 = value;
    switch (fromUnit) {
    case UAR_Hectare: m2 = value * 10000.0; break;
    case UAR_SqIntlFoot: m2 = sideScale(value, 0.3048, 2); break;
    case UAR_AcreIntl: m2 = sideScale(value * 43560.0, 0.3048, 2); break;
    case UAR_SqUsFoot: m2 = sideScale(value, 0.3048006096012192, 2); break;
    case UAR_AcreUs: m2 = sideScale(value * 43560.0, 0.3048006096012192, 2); break;
    default: break;
    }
    switch (toUnit) {
    case UAR_Hectare: return m2 * 0.0001;
    case UAR_SqIntlFoot: return sideScale(m2, 3.280839895013123, 2);
    case UAR_AcreIntl: return sideScale(m2, 3.280839895013123, 2) * 2.295684113865932e-05;
    case UAR_SqUsFoot: return sideScale(m2, 3.2808333333333337, 2);
    case UAR_AcreUs: return sideScale(m2, 3.2808333333333337, 2) * 2.295684113865932e-05;
    default: return m2;
    }
}

double CSurveyUtility::ConvertVolume(double value, int fromUnit, int toUnit) const
{
    if (value == NOVALUE)
        return NOVALUE; // a missing value stays missing in any unit
    if (fromUnit == 0)
        fromUnit = GetUnitVolume();
    if (toUnit == 0)
        toUnit = GetUnitVolume();
    double m3 = value;
    if (fromUnit == UV_CubicIntlFoot)
        m3 = sideScale(value, 0.3048, 3);
    else if (fromUnit == UV_CubicUsFoot)
        m3 = sideScale(value, 0.3048006096012192, 3);
    if (toUnit == UV_CubicIntlFoot)
        return sideScale(m3, 3.280839895013123, 3);
    if (toUnit == UV_CubicUsFoot)
        return sideScale(m3, 3.2808333333333337, 3);
    return m3;
}

double CSurveyUtility::ConvertTemperature(double value, int fromCode, int toCode)
{
    if (value == NOVALUE)
        return NOVALUE; // a missing value stays missing in any unit
    double c = value;
    if (fromCode == UT_Fahrenheit)
        c = (value - 32.0) * 0.5555555555555556;
    else if (fromCode == UT_Kelvin)
        c = value - 273.15;
    if (toCode == UT_Fahrenheit)
        return c * 1.8 + 32.0;
    if (toCode == UT_Kelvin)
        return c + 273.15;
    return c;
}

double CSurveyUtility::ConvertPressure(double value, int fromCode, int toCode)
{
    if (value == NOVALUE)
        return NOVALUE; // a missing value stays missing in any unit
    double atm = value;
    switch (fromCode) {
    case UP_HectoPascal: atm = value * 0.0009869232667160128; break;
    case UP_MmHg: atm = value * 0.0013157894736842105; break;
    case UP_InHg: atm = value * 0.03342105245567867; break;
    default: break;
    }
    switch (toCode) {
    case UP_HectoPascal: return atm * 1013.25;
    case UP_MmHg: return atm * 760.0;
    case UP_InHg: return atm * 29.92126;
    default: return atm;
    }
}

double CSurveyUtility::NormalizeAngle(double value, int unit)
{
    if (!std::isfinite(value) || value == NOVALUE)
        return NOVALUE;
    angles::Unit u;
    return circleOf(unit, &u) ? angles::wrap(value, u) : value;
}

double CSurveyUtility::NormalizeAngleSigned(double value, int unit)
{
    if (!std::isfinite(value) || value == NOVALUE)
        return NOVALUE;
    angles::Unit u;
    return circleOf(unit, &u) ? angles::wrapSigned(value, u) : value;
}

double CSurveyUtility::ApplyAzimuthOrigin(double directionDeg) const
{
    if (GetDirection(0) == DIR_ReversedAzimuth && directionDeg != NOVALUE)
        return NormalizeAngle(directionDeg + 180.0, UA_DecDeg);
    return directionDeg;
}

double CSurveyUtility::RoundToDecimals(double value, int decimals)
{
    const double p = std::pow(10.0, decimals);
    return std::floor(value * p + 0.5) / p;
}

QString CSurveyUtility::FormatNumber(double value, int decimals)
{
    NumText t;
    t.fixed(value, clampDecimals(decimals));
    return t.toQString();
}

// ---------------------------------------------------------------- splitting

void CSurveyUtility::SplitDms(double angle, int decimals, double* sign, double* degrees,
                              double* minutes, double* seconds)
{
    const bool round = decimals >= 0;
    decimals = std::min(decimals, 20);
    const double sg = angle < 0.0 ? -1.0 : 1.0;
    const double x = std::fabs(angle);
    double D = std::floor(x);
    double M = 0.0, S = 0.0;

    if (!minutes) {
        if (!round) {
            D = x;
        } else {
            const double r = roundFraction(x - D, decimals);
            if (r == 1.0) {
                D += 1.0;
                if (D == 360.0)
                    D = 0.0;
            } else {
                D += r;
            }
        }
    } else if (!seconds) {
        const double m = std::floor((x - D) * 60.0);
        const double f = (x - D) * 60.0 - m;
        if (!round) {
            M = m + f;
        } else {
            const double r = roundFraction(f, decimals);
            if (r == 1.0) {
                M = m + 1.0;
                if (M >= 60.0) {
                    M = 0.0;
                    D += 1.0;
                }
            } else {
                M = m + r;
            }
        }
    } else {
        M = std::floor((x - D) * 60.0);
        double rest = (x - D) - M / 60.0;
        if (rest < 0.0) // the two roundings can disagree by a hair
            rest = 0.0;
        double s = std::floor(rest * 3600.0);
        double f = rest * 3600.0 - s;
        if (s >= 60.0) {
            s = 59.0;
            f = std::min(f + 1.0, 0.999999999999999);
        }
        if (!round) {
            if (std::fabs(D - 359.0) < 1e-12 && std::fabs(M - 59.0) < 1e-12 &&
                std::fabs(s - 59.0) < 1e-12 && f > 0.999999999999 - 1e-9) {
                D = M = s = f = 0.0;
            }
            S = s + f;
        } else {
            const double r = roundFraction(f, decimals);
            if (r == 1.0) {
                S = s + 1.0;
                if (S >= 60.0) {
                    S = 0.0;
                    M += 1.0;
                }
                if (M >= 60.0) {
                    M = 0.0;
                    D += 1.0;
                }
            } else {
                S = s + r;
            }
        }
    }
    if (D >= 360.0)
        D -= 360.0;
    // The sign of the rounded value: a hair below zero shows no minus.
    const bool shownAsZero = round && D == 0.0 && M == 0.0 && S == 0.0;
    if (sign)
        *sign = shownAsZero ? 1.0 : sg;
    if (degrees)
        *degrees = D;
    if (minutes)
        *minutes = M;
    if (seconds)
        *seconds = S;
}

void CSurveyUtility::SplitFeetInches(double feet, int* sign, int* wholeFeet, int* inches,
                                     int* numerator, int* denominator)
{
    const int sg = feet < 0.0 ? -1 : 1;
    const double x = std::fabs(feet);
    const double F = std::floor(x);
    const double I = std::floor((x - F) * 12.0);
    const double r = (x - F) * 12.0 - I;
    int best = 0;
    double bestDiff = 1.0;
    for (int n = 0; n <= 16; ++n) {
        const double d = std::fabs(n / 16.0 - r);
        if (d <= bestDiff) { // ties go to the later numerator
            bestDiff = d;
            best = n;
        }
    }
    long long f = static_cast<long long>(F);
    int in = static_cast<int>(I);
    int n = best, d = 16;
    if (n == 16) {
        n = 0;
        ++in;
    }
    if (in >= 12) {
        in = 0;
        ++f;
    }
    if (n == 0) {
        d = 16;
    } else {
        while (n % 2 == 0) {
            n /= 2;
            d /= 2;
        }
    }
    if (sign)
        *sign = sg;
    if (wholeFeet)
        *wholeFeet = static_cast<int>(std::min<long long>(f, 2147483647LL));
    if (inches)
        *inches = in;
    if (numerator)
        *numerator = n;
    if (denominator)
        *denominator = d;
}

// ---------------------------------------------------------------- text forms

static void appendFeetInches(NumText& t, double feet)
{
    int sg, F, I, n, d;
    CSurveyUtility::SplitFeetInches(feet, &sg, &F, &I, &n, &d);
    if (sg < 0)
        t.ch('-');
    t.integer(F).ch('\'').integer(I);
    if (n != 0)
        t.ch(' ').integer(n).ch('/').integer(d);
    t.ch('"');
}

// Inches as whole inches and sixteenths, the inch form of the feet-and-inch text.
static void appendInches(NumText& t, double inches)
{
    int sg, F, I, n, d;
    CSurveyUtility::SplitFeetInches(inches / 12.0, &sg, &F, &I, &n, &d);
    if (sg < 0)
        t.ch('-');
    t.integer(static_cast<long long>(F) * 12 + I);
    if (n != 0)
        t.ch(' ').integer(n).ch('/').integer(d);
    t.ch('"');
}

static int clampLenDecimals(int unit, int decimals)
{
    switch (unit) {
    case UL_Metre:
    case UL_IntlFoot:
    case UL_UsFoot:
    case UL_Millimetre:
    case UL_Centimetre:
        return decimals > 6 ? 3 : decimals;
    case UL_IntlFeetInches:
    case UL_UsFeetInches:
    case UL_UsInch:
        return 16;
    default:
        return decimals;
    }
}

QString CSurveyUtility::FormatLength(double value, int stationFlag, int fromUnit, int toUnit,
                                     int decimals) const
{
    if (value == NOVALUE || !std::isfinite(value))
        return QString();
    if (fromUnit == 0)
        fromUnit = GetUnitLen(0);
    if (toUnit == 0)
        toUnit = GetUnitLen(0);
    if (fromUnit != toUnit)
        value = ConvertDistance(value, fromUnit, toUnit);
    if (decimals < 0)
        decimals = GetPrecLen(0);
    decimals = clampLenDecimals(fromUnit, decimals);
    decimals = clampLenDecimals(toUnit, decimals);
    decimals = clampDecimals(decimals);

    NumText t;
    if (stationFlag == 1) {
        if (toUnit == UL_IntlFeetInches || toUnit == UL_UsFeetInches)
            decimals = 2;
        const int format = GetStationFormat();
        if (format != 2) {
            const bool negative = value < -0.000001;
            NumText num;
            num.fixed(std::fabs(value), decimals);
            const char* s = num.data();
            const char* dot = std::strchr(s, '.');
            const int p = dot ? static_cast<int>(dot - s) : static_cast<int>(num.size());
            const int digitsRight = format == 0 ? 2 : 3;
            NumText padded;
            for (int i = p; i < digitsRight + 1; ++i)
                padded.ch('0');
            padded.str(s);
            const int whole = std::max(p, digitsRight + 1);
            if (negative)
                t.ch('-');
            const char* ps = padded.data();
            for (size_t i = 0; i < padded.size(); ++i) {
                if (static_cast<int>(i) == whole - digitsRight)
                    t.ch('+');
                t.ch(ps[i]);
            }
            return t.toQString();
        }
    }

    switch (toUnit) {
    case UL_Metre: t.fixed(value, decimals).ch('m'); break;
    case UL_IntlFoot:
    case UL_UsFoot: t.fixed(value, decimals).ch('\''); break;
    case UL_Millimetre: t.fixed(value, decimals).str("mm"); break;
    case UL_Centimetre: t.fixed(value, decimals).str("cm"); break;
    case UL_IntlFeetInches:
    case UL_UsFeetInches: appendFeetInches(t, value); break;
    case UL_UsInch: appendInches(t, value); break;
    default: return QString();
    }
    // A value that rounds to zero never shows a sign.
    const char* s = t.data();
    if (std::strchr(s, '-') && !std::strpbrk(s, "123456789")) {
        QString out = t.toQString();
        out.remove(QLatin1Char('-'));
        return out;
    }
    return t.toQString();
}

QString CSurveyUtility::FormatAngle(double value, int directionFlag, int fromUnit, int toUnit,
                                    int decimals) const
{
    if (value == NOVALUE || !std::isfinite(value))
        return QString();
    if (toUnit == 0)
        toUnit = GetUnitAng(0);
    if (fromUnit == 0)
        fromUnit = UA_DecDeg;
    if (fromUnit != toUnit)
        value = ConvertAngle(value, fromUnit, toUnit);

    QString quadrant;
    if (directionFlag == 1) {
        value = NormalizeAngle(value, toUnit);
        if (GetDirection(0) == DIR_Bearing) {
            const double a = ConvertAngle(value, toUnit, UA_DecDeg);
            double q;
            int id;
            if (a >= 0.0 && a < 90.0) {
                id = 25053;
                q = a;
            } else if (a >= 90.0 && a < 180.0) {
                id = 25054;
                q = 180.0 - a;
            } else if (a >= 180.0 && a < 270.0) {
                id = 25055;
                q = a - 180.0;
            } else {
                id = 25056;
                q = 360.0 - a;
            }
            quadrant = UnitsText(id);
            value = ConvertAngle(q, UA_DecDeg, toUnit);
        }
    }

    if (decimals < 0)
        decimals = (toUnit == UA_DmsPrefix1 || toUnit == UA_DmsPrefix2) ? 5 : GetPrecAng(0);
    decimals = clampDecimals(decimals);
    const int w = decimals == 0 ? 2 : decimals + 3;

    NumText t;
    double sg = 1.0, D = 0.0, M = 0.0, S = 0.0;
    switch (toUnit) {
    case UA_DecDeg:
        SplitDms(value, decimals, &sg, &D);
        if (sg < 0)
            t.ch('-');
        t.fixed(D, decimals).str(kDeg);
        break;
    case UA_DegDecMin:
        SplitDms(value, decimals, &sg, &D, &M);
        if (sg < 0)
            t.ch('-');
        t.fixed(D, 0).str(kDeg).fixed(M, decimals, w).ch('\'');
        break;
    case UA_Dms: {
        // Split at the decimals that will be shown, so that a carry moves
        // into minutes and degrees instead of printing 60 seconds.
        decimals = MakePrecAngValid(UA_Dms, decimals);
        SplitDms(value, decimals, &sg, &D, &M, &S);
        if (sg < 0)
            t.ch('-');
        // Same form as FormatDegMinSec, written in place.
        const int ws = decimals == 0 ? 2 : decimals + 3;
        t.fixed(D, 0).str(kDeg).fixed(M, 0, 2).ch('\'').fixed(S, decimals, ws).ch('"');
        break;
    }
    case UA_DmsPrefix1:
    case UA_DmsPrefix2: {
        SplitDms(value, decimals, &sg, &D, &M, &S);
        const int id = toUnit == UA_DmsPrefix1 ? (value >= 0.0 ? 25057 : 25058)
                                               : (value >= 0.0 ? 25059 : 25060);
        t.str(UnitsText(id).toUtf8().constData());
        t.fixed(D, 0).str(kDeg).fixed(M, 0, 2).ch('\'').fixed(S, decimals, w).ch('"');
        break;
    }
    case UA_Radian: t.fixed(value, decimals).str("rad"); break;
    case UA_Gon: t.fixed(value, decimals).str("gon"); break;
    case UA_ArcSecond: t.fixed(value, decimals).ch('"'); break;
    case UA_PackedDms: {
        SplitDms(value, decimals, &sg, &D, &M, &S);
        if (sg < 0)
            t.ch('-');
        t.fixed(D, 0).ch('.').fixed(M, 0, 2);
        NumText sec;
        sec.fixed(S, decimals, w);
        for (const char* p = sec.data(); *p; ++p)
            if (*p != '.')
                t.ch(*p);
        break;
    }
    default:
        return QString();
    }

    if (!quadrant.isEmpty()) {
        QString out;
        out.reserve(static_cast<qsizetype>(t.size()) + 2);
        out.append(quadrant.front());
        out.append(t.toQString());
        out.append(quadrant.back());
        return out;
    }
    return t.toQString();
}

QString CSurveyUtility::FormatArea(double value, int fromUnit, int toUnit) const
{
    if (value == NOVALUE || !std::isfinite(value))
        return QString();
    if (fromUnit == 0)
        fromUnit = GetUnitArea();
    if (toUnit == 0)
        toUnit = GetUnitArea();
    if (fromUnit != toUnit)
        value = ConvertArea(value, fromUnit, toUnit);
    NumText t;
    t.fixed(value, 3);
    switch (toUnit) {
    case UAR_SqMetre: t.ch('m').str(kSq); break;
    case UAR_Hectare: t.str("ha"); break;
    case UAR_SqIntlFoot:
    case UAR_SqUsFoot: t.str("SqFt"); break;
    case UAR_AcreIntl:
    case UAR_AcreUs: t.str("Acre"); break;
    default: return QString();
    }
    return t.toQString();
}

QString CSurveyUtility::FormatVolume(double value, int fromUnit, int toUnit) const
{
    if (value == NOVALUE || !std::isfinite(value))
        return QString();
    if (fromUnit == 0)
        fromUnit = GetUnitVolume();
    if (toUnit == 0)
        toUnit = GetUnitVolume();
    if (fromUnit != toUnit)
        value = ConvertVolume(value, fromUnit, toUnit);
    NumText t;
    t.fixed(value, 1);
    switch (toUnit) {
    case UV_CubicMetre: t.str(" m").str(kCube); break;
    case UV_CubicIntlFoot: t.str(" CubeFt(Intl)"); break;
    case UV_CubicUsFoot: t.str(" CubeFt(US)"); break;
    default: return QString();
    }
    return t.toQString();
}

double CSurveyUtility::ParseNumber(const QString& text, bool* ok) const
{
    int i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    int end = i;
    while (end < text.size()) {
        const char16_t c = text[end].unicode();
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+')
            ++end;
        else
            break;
    }
    // The run on the stack; a very long run (rare) on the heap.
    char small[128];
    QByteArray large;
    char* run = small;
    const int n = end - i;
    if (n >= static_cast<int>(sizeof small)) {
        large.resize(n + 1);
        run = large.data();
    }
    for (int k = 0; k < n; ++k)
        run[k] = static_cast<char>(text[i + k].unicode());
    run[n] = '\0';
    // Like the C library: read as much of the run as forms a number.
    const char* p = run;
    bool neg = false;
    if (*p == '+' || *p == '-') {
        neg = *p == '-';
        ++p;
    }
    double v = 0.0;
    auto r = std::from_chars(p, run + n, v, std::chars_format::fixed);
    const bool read = r.ec == std::errc() && r.ptr != p;
    if (ok)
        *ok = read;
    if (!read)
        return 0.0;
    return neg ? -v : v;
}

// ---------------------------------------------------------------- geometry

bool CSurveyUtility::CircleCenter3Points(double p1, double q1, double p2, double q2, double p3,
                                         double q3, double* p, double* q)
{
    const double E = (p1 + p2) * (p2 - p1) + (q1 + q2) * (q2 - q1);
    const double J = (p1 + p3) * (p3 - p1) + (q1 + q3) * (q3 - q1);
    const double R = 2.0 * ((q3 - q2) * (p2 - p1) - (p3 - p2) * (q2 - q1));
    if (R == 0.0)
        return false;
    if (p && q) {
        *p = (E * (q3 - q1) - J * (q2 - q1)) / R;
        *q = (J * (p2 - p1) - E * (p3 - p1)) / R;
    }
    return true;
}

bool CSurveyUtility::IntersectLinesTol(double p1, double q1, double p2, double q2, double p3,
                                       double q3, double p4, double q4, double* p, double* q)
{
    const double den = (p1 - p2) * (q3 - q4) - (q1 - q2) * (p3 - p4);
    if (!(std::fabs(den) > 1e-8))
        return false;
    const double c1 = p1 * q2 - q1 * p2;
    const double c2 = p3 * q4 - q3 * p4;
    if (p)
        *p = (c1 * (p3 - p4) - (p1 - p2) * c2) / den;
    if (q)
        *q = (c1 * (q3 - q4) - (q1 - q2) * c2) / den;
    return true;
}

bool CSurveyUtility::IntersectLineCircle(double p1, double q1, double p2, double q2, double pc,
                                         double qc, double r, double* pa, double* qa, double* pb,
                                         double* qb)
{
    const double dp = p2 - p1, dq = q2 - q1;
    const double d2 = dp * dp + dq * dq;
    if (!(d2 > 0.0)) // two equal points make no line
        return false;
    const double D = (p1 - pc) * (q2 - qc) - (p2 - pc) * (q1 - qc);
    const double disc = r * r * d2 - D * D;
    if (!(disc >= 0.0))
        return false;
    const double s = dq < 0.0 ? -1.0 : 1.0;
    const double root = std::sqrt(disc);
    if (pa)
        *pa = pc + (D * dq + s * dp * root) / d2;
    if (qa)
        *qa = qc + (-D * dp + std::fabs(dq) * root) / d2;
    if (pb)
        *pb = pc + (D * dq - s * dp * root) / d2;
    if (qb)
        *qb = qc + (-D * dp - std::fabs(dq) * root) / d2;
    return true;
}

bool CSurveyUtility::IntersectCircles(double p1, double q1, double r1, double p2, double q2,
                                      double r2, int* count, double* pa, double* qa, double* pb,
                                      double* qb)
{
    const double d = std::hypot(p2 - p1, q2 - q1);
    if (d > r1 + r2 || d < std::fabs(r1 - r2) || (d == 0.0 && r1 == r2) || !std::isfinite(d)) {
        if (count)
            *count = 0;
        return false;
    }
    const double a = (r1 * r1 - r2 * r2 + d * d) / (2.0 * d);
    // Rounding can leave a touching pair a hair short of a root.
    const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
    const double fp = p1 + a * (p2 - p1) / d;
    const double fq = q1 + a * (q2 - q1) / d;
    const double op = h * (q2 - q1) / d;
    const double oq = -h * (p2 - p1) / d;
    if (pa)
        *pa = fp + op;
    if (qa)
        *qa = fq + oq;
    if (pb)
        *pb = fp - op;
    if (qb)
        *qb = fq - oq;
    if (count)
        *count = d == r1 + r2 ? 1 : 2;
    return true;
}

// ---------------------------------------------------------------- files

// The first entry matching the path: the path itself, or the first name in
// its folder that matches wildcards in the last part.
static bool firstEntry(const QString& path, QFileInfo& found)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const QString last = path.mid(slash + 1);
    if (last.contains(QLatin1Char('*')) || last.contains(QLatin1Char('?'))) {
        const QString folder = slash < 0 ? QStringLiteral(".") : (slash == 0 ? QStringLiteral("/") : path.left(slash));
        QDir dir(folder);
        const QFileInfoList list = dir.entryInfoList(QStringList{last},
                                                     QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                                     QDir::Name);
        if (list.isEmpty())
            return false;
        found = list.front();
        return true;
    }
    QFileInfo fi(path);
    if (!fi.exists())
        return false;
    found = fi;
    return true;
}

bool CSurveyUtility::FolderExists(const QString& path)
{
    m_foundFolder.clear();
    if (path.isEmpty())
        return false;
    QString p = path;
    if (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    QFileInfo fi;
    if (!firstEntry(p, fi) || !fi.isDir())
        return false;
    const int slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        m_foundFolder = p.left(slash) + QLatin1Char('/') + fi.fileName() + QLatin1Char('/');
    return true;
}

bool CSurveyUtility::FileExists(const QString& path)
{
    m_foundFile.clear();
    if (path.isEmpty())
        return false;
    QFileInfo fi;
    if (!firstEntry(path, fi) || fi.isDir())
        return false;
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        m_foundFile = path.left(slash) + QLatin1Char('/') + fi.fileName();
    return true;
}

bool CSurveyUtility::IsPs236Texts(const QString& manufacturer, const QString& oemInfo)
{
    const QString m = manufacturer.toLower();
    const QString o = oemInfo.toLower();
    return (m.size() >= 7 && m.contains(QLatin1String("ps236"))) ||
           (o.size() >= 6 && o.contains(QLatin1String("ps236")));
}

static QString readDeviceText(const char* path)
{
    QFile f(QString::fromLatin1(path));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.read(255)).trimmed();
}

bool CSurveyUtility::IsPs236Device()
{
    // The platform maker and the OEM text of a hand-held are, on Linux, the
    // firmware's system vendor and product name.
    return IsPs236Texts(readDeviceText("/sys/class/dmi/id/sys_vendor"),
                        readDeviceText("/sys/class/dmi/id/product_name"));
}

QString CSurveyUtility::FormatDate(const QDateTime& when)
{
    static const QDateTime epoch(QDate(1980, 1, 6), QTime(0, 0, 0));
    if (!when.isValid())
        return QString();
    // Compare the written date and time, not instants: the value carries no zone.
    const QDateTime local(when.date(), when.time());
    if (!(local > epoch))
        return QString();
    NumText t;
    const QDate d = when.date();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%4d-%02d-%02d", d.year(), d.month(), d.day());
    t.str(buf);
    return t.toQString();
}

// ---------------------------------------------------------------- byte strings

void CSurveyUtility::WideToNarrow(const QString& text, char* buffer, int size)
{
    if (!buffer)
        return;
    qsizetype n = text.size();
    if (size > 0 && n >= size)
        n = size - 1;
    for (qsizetype i = 0; i < n; ++i)
        buffer[i] = static_cast<char>(text[i].unicode() & 0xFF);
    buffer[n] = '\0';
}

QByteArray CSurveyUtility::WideToNarrow(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(text[i].unicode() & 0xFF);
    return out;
}

void CSurveyUtility::AssignNarrow(const char* bytes, QString& text, int length)
{
    if (!bytes) {
        text.clear();
        return;
    }
    const qsizetype n = length > 0 ? length : static_cast<qsizetype>(std::strlen(bytes));
    text = QString::fromLatin1(bytes, n);
}

QString CSurveyUtility::NarrowToString(const char* bytes, int length)
{
    QString s;
    AssignNarrow(bytes, s, length);
    return s;
}

// ---------------------------------------------------------------- point look-ups

void CSurveyUtility::ShowMessage(const UnitsMessage& m) const
{
    if (m_message) {
        m_message(m);
        return;
    }
    // The program installs its prompt as the hook; a unit service without
    // one (tools, tests) can only log the message.
    qWarning().noquote() << m.title << ":" << m.text;
}

void CSurveyUtility::notFound(const QString& name, int showMessage) const
{
    if (showMessage != 1 || name.isEmpty())
        return;
    ShowMessage(UnitsMessage{UnitsText(25072), UnitsText(25073), 4, QString()});
}

bool CSurveyUtility::PointExists(const QString& name, int showMessage)
{
    CgPoint* p = m_points ? m_points->FindPoint(name) : nullptr;
    if (p)
        return true;
    notFound(name, showMessage);
    return false;
}

bool CSurveyUtility::ResolvePoint(const QString& name, CgPoint** point, int showMessage)
{
    if (!point)
        return false;
    if (*point && (*point)->getName() == name)
        return true;
    CgPoint* p = m_points ? m_points->FindPoint(name) : nullptr;
    if (p) {
        *point = p;
        return true;
    }
    notFound(name, showMessage);
    return false;
}

bool CSurveyUtility::ResolvePointToPnt(const QString& name, Pnt* record, int showMessage)
{
    if (!record)
        return false;
    if (!name.isEmpty() && record->GetIdTxt() == name)
        return true;
    CgPoint* p = m_points && !name.isEmpty() ? m_points->FindPoint(name) : nullptr;
    if (p) {
        // A record read from a stored point refers back to it.
        *record = p->getPnt();
        record->SetRef(reinterpret_cast<std::intptr_t>(p));
        return true;
    }
    notFound(name, showMessage);
    return false;
}

// ---------------------------------------------------------------- typed entry

double CSurveyUtility::RecallDistance(const QString& text, int inUnit, int outUnit,
                                      int showMessage, QString* errorText, int allowPointToPoint,
                                      int allowOperators, bool* ok)
{
    if (errorText)
        errorText->clear();
    return recall(true, text, inUnit, outUnit, showMessage, errorText, allowPointToPoint,
                  allowOperators, 0, ok);
}

double CSurveyUtility::RecallDirection(const QString& text, int inUnit, int outUnit,
                                       int showMessage, QString* errorText, int allowPointToPoint,
                                       int allowOperators, int noQuadrantDigit, bool* ok)
{
    return recall(false, text, inUnit, outUnit, showMessage, errorText, allowPointToPoint,
                  allowOperators, noQuadrantDigit, ok);
}

double CSurveyUtility::recall(bool distance, const QString& text, int inUnit, int outUnit,
                              int showMessage, QString* errorText, int allowPointToPoint,
                              int allowOperators, int noQuadrantDigit, bool* ok)
{
    CParseEngine engine(*this);
    double value = 0.0;
    QString error;
    const bool good =
        distance ? engine.EvaluateDistance(text, inUnit, outUnit, &value, &error,
                                           allowPointToPoint, allowOperators)
                 : engine.EvaluateDirection(text, inUnit, outUnit, &value, &error,
                                            allowPointToPoint, allowOperators, noQuadrantDigit);
    if (ok)
        *ok = good;
    if (good)
        return value;
    if (showMessage == 1 && !text.isEmpty())
        ShowMessage(UnitsMessage{UnitsText(distance ? 15594 : 15595), error, 4,
                                 distance ? QStringLiteral("Distance_Recall.htm")
                                          : QStringLiteral("Direction_and_Angle_Recall.htm")});
    if (errorText)
        *errorText = error;
    return 0.0;
}
