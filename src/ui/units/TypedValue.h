#pragma once

#include <QString>

// A distance or direction typed into an editor's grid, read in the job's
// units through the program's unit service. False for an empty text and for
// an unreadable one, which the unit service reports itself (15594, 15595);
// the caller then keeps the value it had, never a 0 in its place.
bool ReadTypedDistance(const QString& text, double* value);
bool ReadTypedDirection(const QString& text, double* value);
