#pragma once

// Frames and messages for the SDK message-layer tests.
#include <string>
#include <vector>

#include "SdkTrees.h"
#include "gnss/sdk/CCrc16.h"
#include "gnss/sdk/IOBuffer.h"
#include "gnss/sdk/MPIMessage.h"

namespace sdktest {

inline std::uint16_t X25(const std::string& bytes)
{
    CCrc16 crc;
    crc.Reset();
    crc.UpdateString(bytes);
    crc.Finish();
    return crc.Value();
}

// A frame as the receiver sends it, of any kind and sequence, laid out by
// hand so that the scanner tests do not lean on the encoder.
inline std::string Frame(int kind, int sequence, const std::string& payload)
{
    std::string header = Bytes({0x09, 0x17, kind, 0, 0, sequence, 0});
    header += BigEndian(std::uint16_t(payload.size()));
    return header + BigEndian(X25(header)) + payload + BigEndian(X25(payload));
}

// The binary payload of a dictionary of string entries plus, optionally, a
// "result" list of integers.
inline std::string Payload(const std::vector<std::pair<std::string, std::string>>& strings,
                           const std::vector<int>& result = {}, bool withResult = false)
{
    BDictionaryC d(nullptr);
    for (const auto& [key, value] : strings)
        d.SetString(key, value);
    if (withResult || !result.empty()) {
        auto* l = new BListC(nullptr);
        for (int v : result)
            l->AddInt(v);
        d.Set("result", l);
    }
    return Binary(&d);
}

inline std::string ResultPayload(int code, const std::string& marker)
{
    return Payload({{"type", "rpc-result"}, {"marker", marker}}, {code});
}

// The string entry of a message's dictionary; empty when there is none.
inline std::string Entry(const PRV7SDK::MPI::MPIMessage& m, const char* key)
{
    if (!m.GetDictionary())
        return std::string();
    const auto* a = dynamic_cast<const BAtomC*>(m.GetDictionary()->Get(key));
    return a ? a->StringValue() : std::string();
}

inline std::string FrameBytes(const PRV7SDK::MPI::MPIMessage& m)
{
    const std::uint8_t* bytes = nullptr;
    std::int32_t count = 0;
    m.GetFrame(bytes, count);
    return std::string(reinterpret_cast<const char*>(bytes), std::size_t(count));
}

// One frame found in a stream: where it ended (from the stream's start)
// and what the receiving message then held.
struct Found
{
    std::size_t end;
    std::int32_t type;
    std::uint8_t sequence;
    std::string marker;
    std::size_t callIndex;
};

// Feeds the stream in pieces of the given sizes (the rest in one piece
// after them) through a buffer as the messager does, consuming each frame.
inline std::vector<Found> Scan(const std::string& stream, const std::vector<std::size_t>& pieces = {},
                               PRV7SDK::MPI::MPIMessage* reuse = nullptr)
{
    PRV7SDK::MPI::MPIMessage own;
    PRV7SDK::MPI::MPIMessage& m = reuse ? *reuse : own;
    auto buffer = PRV7SDK::IOBuffer::Create();
    buffer->Allocate(PRV7SDK::MPI::MPIMessage::kMaxFrame);
    std::vector<Found> found;
    std::size_t fed = 0, consumed = 0, call = 0;
    auto feed = [&](std::size_t n) {
        if (!buffer->Append(stream.data() + fed, std::int32_t(n)))
            throw std::runtime_error("buffer overflow");
        fed += n;
        std::int32_t end = -1;
        while (m.ParseFrame(buffer->data, buffer->fill, end)) {
            found.push_back({consumed + std::size_t(end), m.GetType(), m.GetSequence(), Entry(m, "marker"), call});
            consumed += std::size_t(end) + 1;
            buffer->Consume(end + 1);
        }
        ++call;
    };
    for (std::size_t n : pieces) {
        if (fed < stream.size())
            feed(std::min(n, stream.size() - fed));
    }
    if (fed < stream.size() || stream.empty())
        feed(stream.size() - fed);
    return found;
}

} // namespace sdktest
