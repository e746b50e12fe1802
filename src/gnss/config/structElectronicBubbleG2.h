/*
 * Groups the bubble, tilt and magnetic declination settings as plain values with usable defaults.
 */
#pragma once

struct structElectronicBubbleG2
{
    int Enable = 1;
    int TiltCompensated = 1;
    int TiltReject = 1;
    double TiltRejectValue = 0.5;
    int MagneticDeclinationComputed = 1;
    double MagneticDeclinationValue = 0.0;
    bool operator==(const structElectronicBubbleG2&) const = default;
};
