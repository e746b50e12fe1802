/*
 * Fills modem request records and turns them into the bytes to send. Each builder resets the
 * block, sets its type number and stores its data through SetData, which keeps length and byte sum
 * in step with the data. The text requests pass through SetText, which checks the size and adds
 * the NUL. GetWireBytes then writes the header and the data.
 */
#include "gnss/core/ParameterBlock.h"

#include "gnss/core/G2BaseHelpers.h"

namespace {
// A text argument as "%s" takes it: up to its first NUL.
QByteArray CText(const QByteArray& t)
{
    const qsizetype nul = t.indexOf('\0');
    return nul < 0 ? t : t.left(nul);
}
} // namespace

void ParameterBlock::Reset(ParameterBlock* block)
{
    if (!block)
        return;
    block->m_Data.clear();
    block->m_Type = 0;
    block->m_Length = 0;
    block->m_Reserved = 0;
    block->m_ByteSum = 0;
    block->m_Magic = kMagic;
}

// Leaves type and magic alone, so builders may set the type before or after. Null bytes or a
// length of 0 or less give an empty block. The bytes must not lie in the block's own data, which
// is cleared before the copy.
void ParameterBlock::SetData(ParameterBlock* block, const void* bytes, int length)
{
    if (!block)
        return;
    block->m_Data.clear();
    if (length <= 0 || !bytes) {
        block->m_Length = 0;
        block->m_ByteSum = 0;
        return;
    }
    block->m_Data = QByteArray(static_cast<const char*>(bytes), length);
    block->m_Length = static_cast<std::uint32_t>(length);
    std::uint32_t sum = 0;
    // Bytes are added as 0 to 255: the text AB with its NUL gives 65 + 66 + 0 = 131 and a length
    // of 3.
    for (char c : block->m_Data)
        sum += static_cast<unsigned char>(c);
    block->m_ByteSum = sum;
}

ParameterBlock* ParameterBlock::SetText(ParameterBlock* block, std::uint32_t type, const QByteArray& text,
                                        int bufferSize)
{
    if (!block)
        return nullptr;
    Reset(block);
    // The NUL counts, so a buffer of 1024 takes 1023 characters of text.
    if (text.size() + 1 > bufferSize)
        return nullptr;   // refused rather than cut: a cut host or mountpoint would reach the wrong peer
    block->m_Type = type;
    QByteArray withNul = text;
    withNul.append('\0');
    SetData(block, withNul.constData(), static_cast<int>(withNul.size()));
    return block;
}

ParameterBlock* ParameterBlock::SetSocketAddress(ParameterBlock* block, const QByteArray& host, int port)
{
    return SetText(block, 1, "socket://" + CText(host) + ':' + QByteArray::number(port), kSocketBuffer);
}

ParameterBlock* ParameterBlock::SetRawData(ParameterBlock* block, const void* bytes, int length)
{
    if (!block)
        return nullptr;
    Reset(block);
    block->m_Type = 4;
    SetData(block, bytes, length);
    return block;
}

ParameterBlock* ParameterBlock::SetType5(ParameterBlock* block)
{
    if (!block)
        return nullptr;
    Reset(block);
    block->m_Type = 5;
    return block;
}

ParameterBlock* ParameterBlock::SetType27(ParameterBlock* block)
{
    if (!block)
        return nullptr;
    Reset(block);
    block->m_Type = 27;
    return block;
}

ParameterBlock* ParameterBlock::SetConnectRequest(ParameterBlock* block, const QByteArray& t1, const QByteArray& t2,
                                                  const QByteArray& t3, int number)
{
    // One value per line, told apart by position: an empty text still leaves its line, and a line
    // break inside a text would shift those after it.
    const QByteArray text = CText(t1) + '\n' + CText(t2) + '\n' + CText(t3) + '\n' + QByteArray::number(number) + '\n';
    return SetText(block, 23, text, kTextBuffer);
}

ParameterBlock* ParameterBlock::SetCasterRequest(ParameterBlock* block, const QByteArray& t1, const QByteArray& t2,
                                                 const QByteArray& t3, int number, const QByteArray& t4)
{
    const QByteArray text = CText(t1) + '\n' + CText(t2) + '\n' + CText(t3) + '\n' + QByteArray::number(number) + '\n'
        + CText(t4) + "\n0\n0\n";
    return SetText(block, 34, text, kTextBuffer);
}

ParameterBlock* ParameterBlock::SetCasterRequestEx(ParameterBlock* block, const QByteArray& t1, const QByteArray& t2,
                                                   const QByteArray& t3, int number, const QByteArray& t4, int number2)
{
    // Seven lines as in SetCasterRequest, but number2 and 10 stand where that one sends two zeros.
    const QByteArray text = CText(t1) + '\n' + CText(t2) + '\n' + CText(t3) + '\n' + QByteArray::number(number) + '\n'
        + CText(t4) + '\n' + QByteArray::number(number2) + "\n10\n";
    return SetText(block, 35, text, kTextBuffer);
}

QByteArray ParameterBlock::GetWireBytes() const
{
    QByteArray out;
    // The header must fill its 20 bytes before the data is appended behind it.
    G2BaseHelpers::WriteUInt32(out, 0, m_Magic, ByteOrder::Little);
    G2BaseHelpers::WriteUInt32(out, 4, m_Type, ByteOrder::Little);
    G2BaseHelpers::WriteUInt32(out, 8, m_Length, ByteOrder::Little);
    G2BaseHelpers::WriteUInt32(out, 12, m_Reserved, ByteOrder::Little);
    G2BaseHelpers::WriteUInt32(out, 16, m_ByteSum, ByteOrder::Little);
    out.append(m_Data);
    return out;
}
