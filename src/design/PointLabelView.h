#pragma once

#include <QSize>

#include "design/CgPointsQV.h"

class NDCView;

// The map window as the point labels see it: its size, the world window of
// the scene (in survey coordinates) and the survey-to-pixel conversion of
// the view's scene segment. Without a scene the conversion stays empty and
// nothing is labelled.
CgPointsQV::LabelView PointLabelView(const NDCView& view, QSize size);
