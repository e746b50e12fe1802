#pragma once

// Replies and notifications as the receiver sends them, for the decoder,
// messager and facade tests.
#include <sstream>
#include <string>
#include <vector>

#include "SdkTrees.h"
#include "gnss/sdk/MPIMessage.h"

namespace sdktest {

// One atom of a list: an integer, a double, a float or a text.
struct V
{
    enum Kind { I, D, S, F } kind;
    int i = 0;
    double d = 0.0;
    std::string s;
    V(int v) : kind(I), i(v) {}
    V(double v) : kind(D), d(v) {}
    V(float v) : kind(F), d(v) {}
    V(const char* v) : kind(S), s(v) {}
    V(std::string v) : kind(S), s(std::move(v)) {}
};
using Values = std::vector<V>;

inline BListC* ListOf(const Values& values)
{
    auto* l = new BListC(nullptr);
    for (const V& v : values) {
        if (v.kind == V::I)
            l->AddInt(v.i);
        else if (v.kind == V::D)
            l->AddDouble(v.d);
        else if (v.kind == V::F)
            l->Append(new BAtomC(l, float(v.d)));
        else
            l->AddString(v.s);
    }
    return l;
}

// A dictionary payload: "type", optionally "function", and the values under
// "result" (replies) or "arguments" (notifications).
inline std::string MessagePayload(const std::string& type, const Values& values, const std::string& function = {},
                                  bool withList = true)
{
    BDictionaryC d(nullptr);
    d.SetString("type", type);
    if (!function.empty())
        d.SetString("function", function);
    if (withList)
        d.Set(type == "rpc-callback" ? "arguments" : "result", ListOf(values));
    return Binary(&d);
}

inline bool Load(PRV7SDK::MPI::MPIMessage& m, const std::string& payload)
{
    return m.DecodePayload(payload);
}

// Texts for comparing outputs in tables.
template <class... T> std::string Joined(const T&... values)
{
    std::ostringstream out;
    out << std::boolalpha;
    out.precision(12);
    const char* sep = "";
    ((out << sep << values, sep = ","), ...);
    return out.str();
}

} // namespace sdktest
