/*
 * Holds one scalar whose kind, chosen by the constructor overload, decides which member Encode
 * writes and Print shows. Nothing is converted between members on the way in, so a reader that
 * ignores the kind gets the zero or empty default.
 */
#include "gnss/sdk/BAtomC.h"

#include <cstdio>

#include "gnss/sdk/BEncoderC.h"

BAtomC::BAtomC(const std::string& value) : BAtomC(nullptr, value) {}

BAtomC::BAtomC(BElementC* parent, const std::string& value)
    : BElementC(parent), m_string(value), m_kind(KIND_STRING)
{
}

BAtomC::BAtomC(BElementC* parent, int value) : BElementC(parent), m_int(value), m_kind(KIND_INT) {}

BAtomC::BAtomC(BElementC* parent, double value) : BElementC(parent), m_double(value), m_kind(KIND_DOUBLE) {}

BAtomC::BAtomC(BElementC* parent, float value) : BElementC(parent), m_float(value), m_kind(KIND_FLOAT) {}

void BAtomC::Encode(BEncoderC& encoder) const
{
    switch (m_kind) {
    case KIND_INT:
        encoder.EncodeInt(m_int);
        break;
    case KIND_DOUBLE:
        encoder.EncodeDouble(m_double);
        break;
    case KIND_STRING:
        encoder.EncodeString(m_string);
        break;
    case KIND_FLOAT:
        encoder.EncodeFloat(m_float);
        break;
    }
}

BElementC* BAtomC::Clone() const
{
    // The string constructor marks the copy KIND_STRING, so the kind must be copied after it. The
    // copy also keeps the original's parent pointer without being entered in that container;
    // BDictionaryC::Clone relinks it.
    auto* copy = new BAtomC(m_parent, m_string);
    copy->m_int = m_int;
    copy->m_double = m_double;
    copy->m_float = m_float;
    copy->m_kind = m_kind;
    return copy;
}

void BAtomC::Print(int) const
{
    switch (m_kind) {
    case KIND_INT:
        std::printf("INT: %d\n", m_int);
        break;
    case KIND_DOUBLE:
        std::printf("DOUBLE: %lf\n", m_double);
        break;
    case KIND_STRING:
        std::printf("STRING: %s\n", m_string.c_str());
        break;
    case KIND_FLOAT:
        std::printf("FLOAT: %f\n", double(m_float));
        break;
    }
}

// A float atom built from 1.5f gives 0.0 here, because its value sits in m_float.
double BAtomC::GetDouble() const { return m_kind == KIND_INT ? double(m_int) : m_double; }
