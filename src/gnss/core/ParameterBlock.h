#pragma once

#include <QByteArray>
#include <cstdint>

// A request record for the cellular modem inside a receiver: a 20-byte
// header (five little-endian 32-bit fields) followed by its data bytes.
// The block owns its data; construction already resets it, so no block is
// ever used with an unset data field.
class ParameterBlock
{
public:
    static constexpr std::uint32_t kMagic = 0x113388BB;
    static constexpr int kHeaderSize = 20;
    // Formatted requests must fit these work buffers (terminating NUL included).
    static constexpr int kTextBuffer = 1024;
    static constexpr int kSocketBuffer = 512;

    ParameterBlock() { Reset(this); }

    // Every operation ignores a null block. The builders return the block,
    // or null when it is null or the formatted request does not fit its
    // buffer (the block is then left reset, without data).
    static void Reset(ParameterBlock* block);
    static void SetData(ParameterBlock* block, const void* bytes, int length);
    static ParameterBlock* SetSocketAddress(ParameterBlock* block, const QByteArray& host, int port);
    static ParameterBlock* SetRawData(ParameterBlock* block, const void* bytes, int length);
    static ParameterBlock* SetType5(ParameterBlock* block);
    static ParameterBlock* SetConnectRequest(ParameterBlock* block, const QByteArray& text1, const QByteArray& text2,
                                             const QByteArray& text3, int number);
    static ParameterBlock* SetType27(ParameterBlock* block);
    static ParameterBlock* SetCasterRequest(ParameterBlock* block, const QByteArray& text1, const QByteArray& text2,
                                            const QByteArray& text3, int number, const QByteArray& text4);
    static ParameterBlock* SetCasterRequestEx(ParameterBlock* block, const QByteArray& text1, const QByteArray& text2,
                                              const QByteArray& text3, int number, const QByteArray& text4,
                                              int number2);

    // Header then data, as sent: 20 + length bytes.
    QByteArray GetWireBytes() const;

    std::uint32_t m_Magic = 0;
    std::uint32_t m_Type = 0;
    std::uint32_t m_Length = 0;
    std::uint32_t m_Reserved = 0;
    std::uint32_t m_ByteSum = 0;
    QByteArray m_Data;

private:
    static ParameterBlock* SetText(ParameterBlock* block, std::uint32_t type, const QByteArray& text, int bufferSize);
};
