#pragma once

#include <map>
#include <string>

#include "gnss/sdk/BElementC.h"

// Values under byte-string keys, walked in plain byte order (unsigned bytes,
// a prefix first). The dictionary frees each value whose parent link is
// set, on deletion and when a new value replaces it; a value whose link was
// cleared belongs to someone else.
class BDictionaryC : public BElementC
{
public:
    explicit BDictionaryC(BElementC* parent = nullptr);
    ~BDictionaryC() override;

    int IsDictionary() const override { return 1; }
    void Encode(BEncoderC& encoder) const override;
    BElementC* Clone() const override;
    void Print(int indent) const override;
    virtual int Count() const { return int(m_entries.size()); }

    // Null when nothing is stored under exactly that key.
    BElementC* Get(const std::string& key) const;
    // Takes the element over; a null pointer is not stored.
    void Set(const std::string& key, BElementC* element);
    void SetString(const std::string& key, const std::string& value);

    const std::map<std::string, BElementC*>& Entries() const { return m_entries; }

private:
    void release(BElementC* value);

    std::map<std::string, BElementC*> m_entries;
};
