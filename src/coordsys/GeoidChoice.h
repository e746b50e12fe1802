#pragma once
// How heights are referred in a coordinate-system choice. Settings and raw
// records store it as "%d:" and the choice's display text.

using GeoidChoiceType = int;

enum : GeoidChoiceType {
    GeoidEllipsoidal = 0,  // ellipsoidal heights on WGS84
    GeoidOfSystem = 1,     // the system's own geoid model
    GeoidFromFile = 3,     // a .byn, .bin or .geo file of Mapping/, named by the model
};
