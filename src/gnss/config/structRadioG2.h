#pragma once

struct structRadioG2
{
    int Model = 1; // one bit per radio model
    int Channel = 0;
    double Frequency = 0.0;
    int Rate = 0;
    int Protocol = 0;
    int Power = 0;

    bool operator==(const structRadioG2&) const = default;
};
