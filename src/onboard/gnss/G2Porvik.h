#pragma once

#include "gnss/core/G2Base.h"

namespace onboard {

// The Porvik receiver speaks only the receiver SDK's protocol, which the
// builds for instrument-mounted controllers do not carry: the driver is the
// bare base, every operation its answer (OpenSession 0, so a connection
// fails at once). No catalogue row of these builds names the model, so a
// profile of it connects through its make's first model instead.
class G2Porvik : public G2Base
{
public:
    using G2Base::G2Base;
};

} // namespace onboard
