#pragma once

#include <optional>

// Stores what a reply parser read; a value the line did not carry leaves the
// member as it was.
template <class Member, class Value>
void T2StoreRead(Member& member, const std::optional<Value>& value)
{
    if (value)
        member = *value;
}
