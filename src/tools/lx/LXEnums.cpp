/*
 * Supplies the word list and the stream writer for each enumeration tag declared in the header.
 * The macro specialises words(), which the parsing and text functions of the LXEnum template read,
 * and streamOut, which escapes the word before it is written. Each list is built once, on the
 * first call of its words(), and then shared.
 */
#include "tools/lx/LXEnums.h"

#include "tools/lx/LXStream.h"

// The order of each list is the numbering the program stores and writes
// (the unit systems of a new document rely on it): keep it.
#define LX_DEFINE_ENUM(Name, ...) \
    template <> const QStringList& LXEnum<Name##Tag>::words() \
    { \
        static const QStringList w{__VA_ARGS__}; \
        return w; \
    } \
    template <> void LXEnum<Name##Tag>::streamOut(FStream& s, int v) { s.write(XmlEscape(toString(v))); }

// A value is the position in its list, counted from 0, so "existing" is 2 here. Inserting a word
// in the middle would renumber the ones after it; appending keeps the stored values. The
// enumerations declared as LXEnumFrom1 use the same kind of list and add 1 outside it: "right" is
// at index 0 below but is stored as 1.
LX_DEFINE_ENUM(EnumStateType, "abandoned", "destroyed", "existing", "proposed")
LX_DEFINE_ENUM(EnumParcelStateType, "abandoned", "destroyed", "existing", "proposed", "affected", "created",
               "extinguished", "adjoining", "referenced")
LX_DEFINE_ENUM(EnumParcelClass, "lot", "easement", "road", "reserve", "common property", "restriction", "other")
LX_DEFINE_ENUM(EnumMetArea, "hectare", "squareMeter", "squareMillimeter", "squareCentimeter")
LX_DEFINE_ENUM(EnumMetLinear, "millimeter", "centimeter", "kilometer", "meter")
LX_DEFINE_ENUM(EnumMetVolume, "liter", "cubicMeter", "hectareMeter")
LX_DEFINE_ENUM(EnumMetTemperature, "celsius", "kelvin")
LX_DEFINE_ENUM(EnumMetPressure, "milliBars", "mmHG", "millimeterHG", "HPA")
LX_DEFINE_ENUM(EnumImpArea, "acre", "squareInch", "squareFoot", "squareMiles")
LX_DEFINE_ENUM(EnumImpLinear, "inch", "foot", "USSurveyFoot", "mile")
LX_DEFINE_ENUM(EnumImpVolume, "cubicYard", "cubicInch", "acreFeet", "USGallon", "cubicMiles", "cubicFeet")
LX_DEFINE_ENUM(EnumImpTemperature, "fahrenheit", "kelvin")
LX_DEFINE_ENUM(EnumImpPressure, "inchHG", "millimeterHG", "inHG")
LX_DEFINE_ENUM(EnumAngularType, "radians", "grads", "decimal dd.mm.ss", "decimal degrees")
LX_DEFINE_ENUM(EnumClockwise, "cw", "ccw")
LX_DEFINE_ENUM(EnumCurveType, "arc", "chord")
LX_DEFINE_ENUM(EnumSpiralType, "clothoid", "biquadratic", "bloss", "cosine", "cubic", "sinusoid", "revBiquadratic",
               "revBloss", "revCosine", "revSinusoid", "sineHalfWave", "biquadraticParabola", "cubicParabola",
               "japaneseCubic", "radioid", "weinerBogen")
LX_DEFINE_ENUM(EnumSurfType, "TIN", "grid")
LX_DEFINE_ENUM(EnumSurvPntType, "monument", "control", "traverse", "sideshot")
LX_DEFINE_ENUM(EnumSideofRoadType, "right", "left", "both")
LX_DEFINE_ENUM(EnumZoneCategoryType, "median", "travel lane", "shoulder", "curb", "sidewalk", "ditch", "verge",
               "other")
LX_DEFINE_ENUM(EnumZoneVertType, "slope", "offset")
LX_DEFINE_ENUM(EnumZoneSurfaceType, "top", "datum")
LX_DEFINE_ENUM(EnumXsVolCalcMethodType, "AverageEndArea", "Prismoidal")
LX_DEFINE_ENUM(EnumZoneTransitionType, "linear", "parabolic", "reverse parabolic")
