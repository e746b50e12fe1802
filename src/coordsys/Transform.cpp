#include "coordsys/Transform.h"

CTransform::CTransform() = default;

CTransform::~CTransform() = default;
