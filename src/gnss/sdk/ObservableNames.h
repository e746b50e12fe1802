#pragma once

#include <map>
#include <string>

// The identities of the receiver's observables: the name on the wire, the
// subscription index (0 to 48, 38 unused) and the callback number (2 to 50)
// that selects the dispatcher's case. Both maps hold the same 48 names,
// spelt as the receiver spells them, and never change.
namespace PRV7SDK {

// Subscription index to name.
const std::map<int, std::string>& ObservableNames();
// Name to callback number; a name not held has none (the message layer
// then gives 0).
const std::map<std::string, int>& CallbackNumbers();

// The protocol version this client states to the receiver.
inline constexpr const char* SdkVersion = "1.0.29";

} // namespace PRV7SDK
