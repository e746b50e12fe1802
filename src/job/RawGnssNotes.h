#pragma once

#include <functional>

class CTDSRaw;

// Called by the raw writer just before each GNSS-measured point, so that the
// GNSS configuration can write its tolerance notes first. Empty: no notes.
std::function<void(CTDSRaw&)>& rawGnssPointNotes();
