/*
 * Maps string keys to elements and owns those that have a parent link. Set establishes that link,
 * and release, used by the destructor and on replacement, relies on it to decide what to delete.
 * Encode and Print walk the same entries recursively through each element's own methods.
 */
#include "gnss/sdk/BDictionaryC.h"

#include <cstdio>

#include "gnss/sdk/BAtomC.h"
#include "gnss/sdk/BEncoderC.h"

BDictionaryC::BDictionaryC(BElementC* parent) : BElementC(parent) {}

BDictionaryC::~BDictionaryC()
{
    for (auto& [key, value] : m_entries)
        release(value);
}

void BDictionaryC::release(BElementC* value)
{
    // An element whose parent link is null is left alone, so it must be freed elsewhere.
    if (value->GetParent())
        delete value;
}

void BDictionaryC::Encode(BEncoderC& encoder) const
{
    encoder.BeginDictionary();
    for (const auto& [key, value] : m_entries) {
        encoder.EncodeString(key);
        encoder.EncodeElement(value);
    }
    encoder.EndDictionary();
}

BElementC* BDictionaryC::Clone() const
{
    auto* copy = new BDictionaryC(m_parent);
    for (const auto& [key, value] : m_entries) {
        // The copies link to the new dictionary, so it frees them, and no
        // link points into the tree that was copied.
        if (BElementC* c = value->Clone()) {
            c->SetParent(copy);
            copy->m_entries.emplace(key, c);
        }
    }
    return copy;
}

void BDictionaryC::Print(int indent) const
{
    for (int i = 0; i < indent; ++i)
        std::printf("\t");
    std::printf("Dictionary:\n");
    for (const auto& [key, value] : m_entries) {
        for (int i = 0; i < indent + 1; ++i)
            std::printf("\t");
        std::printf("'%s':\t", key.c_str());
        value->Print(indent + 1);
    }
}

BElementC* BDictionaryC::Get(const std::string& key) const
{
    const auto it = m_entries.find(key);
    // The pointer still belongs to the dictionary and dangles once Set replaces that key's value.
    return it == m_entries.end() ? nullptr : it->second;
}

void BDictionaryC::Set(const std::string& key, BElementC* element)
{
    // A null is ignored and leaves an existing entry as it was, so the loops can use each stored
    // value unchecked.
    if (!element)
        return;
    element->SetParent(this);
    auto [it, fresh] = m_entries.try_emplace(key, element);
    // Storing the same pointer again must not release it, or the entry would point to freed
    // memory. For "d1:ai1e1:ai2ee" the atom 1 is deleted and 2 stays.
    if (!fresh && it->second != element) {
        // Input that repeats a key would otherwise leak the first value.
        release(it->second);
        it->second = element;
    }
}

void BDictionaryC::SetString(const std::string& key, const std::string& value)
{
    Set(key, new BAtomC(this, value));
}
