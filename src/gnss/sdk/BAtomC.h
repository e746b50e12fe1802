#pragma once

#include <string>

#include "gnss/sdk/BElementC.h"

// One integer, double, string or float. Only the member of the atom's kind
// is set; the others stay 0 (or empty), which is what the list's typed
// readers give for an atom of another kind.
class BAtomC : public BElementC
{
public:
    enum : int { KIND_INT = 0, KIND_DOUBLE = 1, KIND_STRING = 2, KIND_FLOAT = 3 };

    explicit BAtomC(const std::string& value);
    BAtomC(BElementC* parent, const std::string& value);
    BAtomC(BElementC* parent, int value);
    BAtomC(BElementC* parent, double value);
    BAtomC(BElementC* parent, float value);

    void Encode(BEncoderC& encoder) const override;
    BElementC* Clone() const override;
    void Print(int indent) const override;

    // An integer converted; any other kind gives its double member.
    double GetDouble() const;

    int GetKind() const { return m_kind; }
    int IntValue() const { return m_int; }
    double DoubleValue() const { return m_double; }
    float FloatValue() const { return m_float; }
    // Any bytes, zero bytes included.
    const std::string& StringValue() const { return m_string; }

private:
    int m_int = 0;
    double m_double = 0.0;
    float m_float = 0.0f;
    std::string m_string;
    int m_kind = KIND_INT;
};
