#pragma once

struct structAutoRecordG2
{
    int Mode = 1; // 1 by distance, 0 by time
    double Distance = 5.0; // metres
    int Time = 5;
    bool operator==(const structAutoRecordG2&) const = default;
};
