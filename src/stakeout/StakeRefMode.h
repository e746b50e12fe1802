#pragma once

// The stake bar's reference frame, by the numbers the STAKING settings
// store for each instrument family. 8 is the north frame with the other
// wording of its directions.
enum class StakeRefMode : int
{
    North = 0,         // the frame of the grid; the fallback of every other mode
    TowardStation = 1, // the sight line from the position to the station
    FromStation = 2,   // the sight line from the station to the position
    RefPoint = 4,      // towards the named reference point
    Alignment = 6,     // along the alignment being staked
    RefLine = 7,       // along the two-point reference line
};
