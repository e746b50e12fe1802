#include "gnss/core/G2.h"

std::atomic<int> G2::s_LeapSecondValue{G2::kDefaultLeapSeconds};

G2::G2()
{
    // A new manager starts from the reset value; the application then loads
    // the stored setting.
    s_LeapSecondValue.store(kDefaultLeapSeconds);
    ResetState();
}

void G2::ResetState()
{
    m_Config.ResetProfiles();
    m_Config.CreateSampleProfiles();
}

G2::~G2() = default;
