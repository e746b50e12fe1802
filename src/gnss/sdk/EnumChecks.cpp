#include "gnss/sdk/EnumChecks.h"

namespace PRV7SDK::MPI {

namespace {

bool inRange(std::int32_t value, std::int32_t count, std::int32_t shift, std::int32_t& out)
{
    if (value < 0 || value >= count)
        return false;
    out = value + shift;
    return true;
}

} // namespace

bool ToEnum3(std::int32_t value, std::int32_t& out)
{
    return inRange(value, 3, 0, out);
}
bool ToEnum4(std::int32_t value, std::int32_t& out)
{
    return inRange(value, 4, 0, out);
}
bool ToEnum8(std::int32_t value, std::int32_t& out)
{
    return inRange(value, 8, 0, out);
}
bool ToEnum9(std::int32_t value, std::int32_t& out)
{
    return inRange(value, 9, 0, out);
}
bool ToEnum10(std::int32_t value, std::int32_t& out)
{
    return inRange(value, 10, 0, out);
}
bool ToEnum36(std::int32_t value, std::int32_t& out)
{
    return inRange(value, 36, 0, out);
}
bool ToBaseStatus(std::int32_t value, std::int32_t& out)
{
    return inRange(value, 9, 1, out);
}

} // namespace PRV7SDK::MPI
