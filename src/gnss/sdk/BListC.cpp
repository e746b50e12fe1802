/*
 * Keeps owned elements in order and serves them back by position. Every typed reader goes through
 * atomAt, which turns a bad index or a nested container into null, and the reader then substitutes
 * its empty value. Elements are linked to this list as they enter it.
 */
#include "gnss/sdk/BListC.h"

#include <cstdio>

#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/BEncoderC.h"

BListC::BListC(BElementC* parent) : BElementC(parent) { m_elements.reserve(16); }

BListC::~BListC()
{
    for (BElementC* e : m_elements)
        delete e;
}

void BListC::Encode(BEncoderC& encoder) const
{
    encoder.BeginList();
    for (const BElementC* e : m_elements)
        e->Encode(encoder);
    encoder.EndList();
}

BElementC* BListC::Clone() const
{
    // The copy starts with this list's parent link although that container does not hold it; when
    // a list clones its children, the link is overwritten just below.
    auto* copy = new BListC(m_parent);
    copy->m_elements.reserve(m_elements.size());
    for (const BElementC* e : m_elements) {
        // A bare element copies to nothing; the rest link to the copy, never
        // to this list, which may go first.
        if (BElementC* c = e->Clone()) {
            c->SetParent(copy);
            copy->m_elements.push_back(c);
        }
    }
    return copy;
}

void BListC::Print(int indent) const
{
    for (int i = 0; i < indent; ++i)
        std::printf("\t");
    std::printf("List: \n");
    for (const BElementC* e : m_elements) {
        for (int i = 0; i < indent + 1; ++i)
            std::printf("\t");
        e->Print(indent + 1);
    }
}

void BListC::Append(BElementC* element)
{
    if (!element)
        return;
    // The former container is not told of the new link. An element still held by another list
    // would be freed twice, so it must be loose when it comes here.
    element->SetParent(this);
    m_elements.push_back(element);
}

void BListC::AddInt(int value) { m_elements.push_back(new BAtomC(this, value)); }

void BListC::AddDouble(double value) { m_elements.push_back(new BAtomC(this, value)); }

void BListC::AddString(const std::string& value) { m_elements.push_back(new BAtomC(this, value)); }

const BAtomC* BListC::atomAt(unsigned index) const
{
    if (index >= m_elements.size())
        return nullptr;
    return dynamic_cast<const BAtomC*>(m_elements[index]);
}

int BListC::GetInt(unsigned index) const
{
    const BAtomC* a = atomAt(index);
    return a ? a->IntValue() : 0;
}

void BListC::ReadInt(unsigned index, int& out) const { out = GetInt(index); }

void BListC::ReadBool(unsigned index, bool& out) const { out = GetInt(index) != 0; }

double BListC::GetDouble(unsigned index) const
{
    const BAtomC* a = atomAt(index);
    return a ? a->GetDouble() : 0.0;
}

void BListC::ReadFloat(unsigned index, float& out) const
{
    const BAtomC* a = atomAt(index);
    if (!a)
        out = 0.0f;
    else if (a->GetKind() == BAtomC::KIND_INT)
        out = float(a->IntValue());
    else
        out = a->FloatValue();
}

void BListC::ReadString(unsigned index, std::string& out) const
{
    const BAtomC* a = atomAt(index);
    // The output is assigned in both cases, so no text from an earlier read survives.
    out = a ? a->StringValue() : std::string();
}
