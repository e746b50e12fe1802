#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

namespace PRV7SDK {

// The receive buffer: bytes that arrived and are not yet consumed. Counts
// are 32-bit so that one buffer can hold a frame of the largest payload
// (65548 bytes). The messager reads data and fill directly to scan them.
class IOBuffer
{
public:
    static boost::shared_ptr<IOBuffer> Create();

    IOBuffer() = default;
    ~IOBuffer();
    IOBuffer(const IOBuffer&) = delete;
    IOBuffer& operator=(const IOBuffer&) = delete;

    // Drops what the buffer holds; a capacity of 0 or less leaves none.
    void Allocate(std::int32_t capacity);
    // Refuses bytes that do not fit (and a negative count), keeping the
    // buffer unchanged.
    bool Append(const void* bytes, std::int32_t count);
    // Removes count bytes from the front; more than the fill empties it.
    void Consume(std::int32_t count);

    std::uint8_t* data = nullptr;
    std::int32_t capacity = 0;
    std::int32_t fill = 0;
};

} // namespace PRV7SDK
