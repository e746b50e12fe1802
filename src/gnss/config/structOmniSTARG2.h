/*
 * Pairs a mode with twelve mask entries; equality compares every entry.
 */
#pragma once

struct structOmniSTARG2
{
    int Mode = 1;
    int HPReferenceMask[12] = {};
    bool operator==(const structOmniSTARG2&) const = default;
};
