#pragma once
// The values of the job transformation that the HA and VA records carry.
// Every writer of those records takes them from here, so a selection of the
// coordinate system logs the same plane as the transformation does.

#include "job/RawValues.h"

class CTransform;

RawTransformValues TransformRawValues(const CTransform& transform);
