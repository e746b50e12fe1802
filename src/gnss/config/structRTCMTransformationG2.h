/*
 * Starts switched off, with all three parts preselected for enabling.
 */
#pragma once

struct structRTCMTransformationG2
{
    int Enable = 0;
    int UseProjection = 1;
    int UseGeoid = 1;
    int UseTransformation = 1;
    bool operator==(const structRTCMTransformationG2&) const = default;
};
