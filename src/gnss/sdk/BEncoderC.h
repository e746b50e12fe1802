#pragma once

#include <cstddef>
#include <string>

class BElementC;

// Writes a value tree as bencode, with two atom forms of our own for
// doubles ('f') and floats ('t'). Every operation reaches the others
// through the virtual table, so an encoder that replaces the atom writers
// (the binary one) changes the key forms and the tree walk with them.
// One encoder serves one message; nothing written is ever taken back.
class BEncoderC
{
public:
    BEncoderC() = default;
    virtual ~BEncoderC() = default;
    BEncoderC(const BEncoderC&) = delete;
    BEncoderC& operator=(const BEncoderC&) = delete;

    // Each key form writes the key as a string, then the value.
    virtual void BeginList(const std::string& key);
    virtual void BeginList();
    virtual void EndList();
    virtual void BeginDictionary(const std::string& key);
    virtual void BeginDictionary();
    virtual void EndDictionary();
    virtual void EncodeInt(const std::string& key, int value);
    virtual void EncodeInt(int value);
    virtual void EncodeDouble(const std::string& key, double value);
    virtual void EncodeDouble(double value);
    virtual void EncodeFloat(const std::string& key, float value);
    virtual void EncodeFloat(float value);
    virtual void EncodeString(const std::string& key, std::string value);
    virtual void EncodeString(const std::string& value);
    // A negative count writes an empty string.
    virtual void EncodeBytes(const std::string& key, const void* bytes, int count);
    virtual void EncodeBytes(const void* bytes, int count);
    virtual void EncodeElement(const std::string& key, const BElementC* element);
    // Null writes nothing.
    virtual void EncodeElement(const BElementC* element);

    std::string GetString() const { return m_out; }

protected:
    void Put(char c) { m_out.push_back(c); }
    void Put(const void* bytes, std::size_t count);

private:
    void putCounted(const void* bytes, std::size_t count);

    std::string m_out;
};
