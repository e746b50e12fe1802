/*
 * Describes a reference station by text, number and coordinates; copying and comparing cover every
 * member.
 */
#pragma once

#include <QString>

struct structReferenceG2
{
    QString Description;
    int ID = -1; // -1: any station
    double Latitude = 0.0;
    double Longitude = 0.0;
    double Height = 0.0;

    void CopyFrom(const structReferenceG2& source) { *this = source; }
    bool operator==(const structReferenceG2&) const = default;
};
