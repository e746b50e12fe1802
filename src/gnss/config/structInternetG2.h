/*
 * Holds two internet settings as plain integers, compared by value.
 */
#pragma once

struct structInternetG2
{
    int DataPort = 0;
    int Mode = 8;
    bool operator==(const structInternetG2&) const = default;
};
