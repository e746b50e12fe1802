#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gnss/sdk/BElementC.h"

class BAtomC;

// An ordered list that owns its elements, whatever their parent links say.
// The typed readers serve the result decoders, which read atoms by
// position; an index past the end or an element that is no atom reads as
// 0, false or an empty string, since the positions come from the receiver.
class BListC : public BElementC
{
public:
    explicit BListC(BElementC* parent = nullptr);
    ~BListC() override;

    void Encode(BEncoderC& encoder) const override;
    BElementC* Clone() const override;
    void Print(int indent) const override;

    unsigned Size() const { return unsigned(m_elements.size()); }
    // Takes the element over; a null pointer is not stored.
    void Append(BElementC* element);
    void AddInt(int value);
    void AddDouble(double value);
    void AddString(const std::string& value);
    void Reserve(std::size_t count) { m_elements.reserve(count); }

    int GetInt(unsigned index) const;
    void ReadInt(unsigned index, int& out) const;
    void ReadBool(unsigned index, bool& out) const;
    // An integer converted; other atoms their double member.
    double GetDouble(unsigned index) const;
    // An integer converted; other atoms their float member.
    void ReadFloat(unsigned index, float& out) const;
    // Empty for atoms that are not strings.
    void ReadString(unsigned index, std::string& out) const;

    const std::vector<BElementC*>& Elements() const { return m_elements; }

private:
    const BAtomC* atomAt(unsigned index) const;

    std::vector<BElementC*> m_elements;
};
