#pragma once

#include "platform/graphics/Kit.h"

namespace hk {

// Drawn before its siblings: beneath them in the picture.
void SendToBackByKey(Key segment);

} // namespace hk
