#pragma once

// Unit codes shared by lengths, angles, areas and volumes (one numbering),
// as stored in project files and passed between subsystems. 0 in a unit
// argument means "the job's current unit of that kind".
enum UnitLength {
    UL_Job = 0,
    UL_Metre = 1,
    UL_IntlFoot = 2,
    UL_IntlFeetInches = 3,
    UL_UsFoot = 4,
    UL_UsFeetInches = 5,
    UL_Millimetre = 23,
    UL_Centimetre = 24,
    UL_UsInch = 25,
};

enum UnitAngle {
    UA_Job = 0,
    UA_DecDeg = 6,
    UA_DegDecMin = 7,
    UA_Dms = 8,
    UA_DmsPrefix1 = 9,  // latitude-style prefix pair
    UA_DmsPrefix2 = 10, // longitude-style prefix pair
    UA_Radian = 11,
    UA_Gon = 12,
    UA_PackedDms = 22,
    UA_ArcSecond = 26,
};

enum UnitArea {
    UAR_Job = 0,
    UAR_SqMetre = 13,
    UAR_Hectare = 14,
    UAR_SqIntlFoot = 15,
    UAR_AcreIntl = 16,
    UAR_SqUsFoot = 17,
    UAR_AcreUs = 18,
};

enum UnitVolume {
    UV_Job = 0,
    UV_CubicMetre = 19,
    UV_CubicIntlFoot = 20,
    UV_CubicUsFoot = 21,
};

enum Direction {
    DIR_Azimuth = 0,
    DIR_ReversedAzimuth = 1, // azimuth from south
    DIR_Bearing = 2,         // quadrant bearing
};

enum UnitTemperature { UT_Celsius = 0, UT_Fahrenheit = 1, UT_Kelvin = 2 };
enum UnitPressure { UP_HectoPascal = 0, UP_MmHg = 1, UP_InHg = 2, UP_Atmosphere = 3 };
