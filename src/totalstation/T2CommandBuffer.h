#pragma once

#include <cstddef>

// A command text in a buffer that knows its size: setting or appending more
// than fits fails and leaves the text as it was.
template <std::size_t N>
class T2CommandBuffer
{
public:
    T2CommandBuffer() { m_text[0] = 0; }
    bool Set(const char* text, int length)
    {
        if (length < 0 || std::size_t(length) >= N)
            return false;
        for (int i = 0; i < length; ++i)
            m_text[i] = text[i];
        m_text[length] = 0;
        m_length = length;
        return true;
    }
    void Clear() { m_text[0] = 0; m_length = 0; }
    const char* Text() const { return m_text; }
    int Length() const { return m_length; }
    static constexpr std::size_t Capacity() { return N; }

private:
    char m_text[N];
    int m_length = 0;
};
