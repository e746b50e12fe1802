#include "gnss/sdk/IOBuffer.h"

#include <cstring>

namespace PRV7SDK {

boost::shared_ptr<IOBuffer> IOBuffer::Create()
{
    return boost::shared_ptr<IOBuffer>(new IOBuffer());
}

IOBuffer::~IOBuffer()
{
    delete[] data;
}

void IOBuffer::Allocate(std::int32_t newCapacity)
{
    delete[] data;
    data = nullptr;
    capacity = 0;
    fill = 0;
    if (newCapacity > 0) {
        data = new std::uint8_t[std::size_t(newCapacity)];
        capacity = newCapacity;
    }
}

bool IOBuffer::Append(const void* bytes, std::int32_t count)
{
    if (count < 0 || std::int64_t(fill) + count > capacity)
        return false;
    if (count == 0)
        return true;
    if (!bytes)
        return false;
    std::memcpy(data + fill, bytes, std::size_t(count));
    fill += count;
    return true;
}

void IOBuffer::Consume(std::int32_t count)
{
    if (count <= 0)
        return;
    if (count >= fill) {
        fill = 0;
        return;
    }
    std::memmove(data, data + count, std::size_t(fill - count));
    fill -= count;
}

} // namespace PRV7SDK
