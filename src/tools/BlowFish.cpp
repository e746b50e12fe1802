#include "tools/BlowFish.h"

#include "tools/BlowFishTables.h"

#include <cstring>

namespace {

constexpr std::size_t kMinKey = 1;
constexpr std::size_t kMaxKey = 56;

CBlowFish::SBlock loadBlock(const unsigned char* p)
{
    auto word = [](const unsigned char* q) {
        return (std::uint32_t(q[0]) << 24) | (std::uint32_t(q[1]) << 16) | (std::uint32_t(q[2]) << 8)
            | std::uint32_t(q[3]);
    };
    return {word(p), word(p + 4)};
}

void storeBlock(const CBlowFish::SBlock& b, unsigned char* p)
{
    auto put = [](std::uint32_t w, unsigned char* q) {
        q[0] = static_cast<unsigned char>(w >> 24);
        q[1] = static_cast<unsigned char>(w >> 16);
        q[2] = static_cast<unsigned char>(w >> 8);
        q[3] = static_cast<unsigned char>(w);
    };
    put(b.m_uil, p);
    put(b.m_uir, p + 4);
}

} // namespace

CBlowFish::CBlowFish(const unsigned char* key, std::size_t keyLength, const SBlock& chain) : m_chain(chain)
{
    SetKey(key, keyLength);
}

CBlowFish::CBlowFish(const QByteArray& key, const SBlock& chain) : m_chain(chain)
{
    SetKey(reinterpret_cast<const unsigned char*>(key.constData()), static_cast<std::size_t>(key.size()));
}

void CBlowFish::SetKey(const unsigned char* key, std::size_t keyLength)
{
    std::memcpy(m_p, kBlowFishInitP, sizeof m_p);
    std::memcpy(m_s, kBlowFishInitS, sizeof m_s);
    m_valid = key != nullptr && keyLength >= kMinKey && keyLength <= kMaxKey;
    if (!m_valid)
        return;

    std::size_t j = 0;
    for (std::uint32_t& p : m_p) {
        std::uint32_t data = 0;
        for (int k = 0; k < 4; ++k) {
            data = (data << 8) | key[j];
            j = (j + 1) % keyLength;
        }
        p ^= data;
    }

    SBlock block;
    for (int i = 0; i < 18; i += 2) {
        EncryptBlock(block);
        m_p[i] = block.m_uil;
        m_p[i + 1] = block.m_uir;
    }
    for (auto& box : m_s) {
        for (int i = 0; i < 256; i += 2) {
            EncryptBlock(block);
            box[i] = block.m_uil;
            box[i + 1] = block.m_uir;
        }
    }
}

std::uint32_t CBlowFish::F(std::uint32_t x) const
{
    return ((m_s[0][x >> 24] + m_s[1][(x >> 16) & 0xFF]) ^ m_s[2][(x >> 8) & 0xFF]) + m_s[3][x & 0xFF];
}

void CBlowFish::EncryptBlock(SBlock& block) const
{
    std::uint32_t l = block.m_uil;
    std::uint32_t r = block.m_uir;
    for (int i = 0; i < 16; i += 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i + 1];
        l ^= F(r);
    }
    l ^= m_p[16];
    r ^= m_p[17];
    block.m_uil = r;
    block.m_uir = l;
}

void CBlowFish::DecryptBlock(SBlock& block) const
{
    std::uint32_t l = block.m_uil;
    std::uint32_t r = block.m_uir;
    for (int i = 17; i > 1; i -= 2) {
        l ^= m_p[i];
        r ^= F(l);
        r ^= m_p[i - 1];
        l ^= F(r);
    }
    l ^= m_p[1];
    r ^= m_p[0];
    block.m_uil = r;
    block.m_uir = l;
}

int CBlowFish::Encrypt(unsigned char* buf, std::size_t n, int mode)
{
    if (!m_valid || (n % 8) != 0 || (n > 0 && !buf) || (mode != ECB && mode != CBC))
        return 0;
    SBlock chain = m_chain;
    for (std::size_t i = 0; i < n; i += 8) {
        SBlock b = loadBlock(buf + i);
        if (mode == CBC) {
            b.m_uil ^= chain.m_uil;
            b.m_uir ^= chain.m_uir;
        }
        EncryptBlock(b);
        chain = b;
        storeBlock(b, buf + i);
    }
    return 1;
}

int CBlowFish::Decrypt(unsigned char* buf, std::size_t n, int mode)
{
    if (!m_valid || (n % 8) != 0 || (n > 0 && !buf) || (mode != ECB && mode != CBC))
        return 0;
    SBlock chain = m_chain;
    for (std::size_t i = 0; i < n; i += 8) {
        const SBlock cipher = loadBlock(buf + i);
        SBlock b = cipher;
        DecryptBlock(b);
        if (mode == CBC) {
            b.m_uil ^= chain.m_uil;
            b.m_uir ^= chain.m_uir;
        }
        chain = cipher;
        storeBlock(b, buf + i);
    }
    return 1;
}

int CBlowFish::Encrypt(QByteArray& buf, int mode)
{
    return Encrypt(reinterpret_cast<unsigned char*>(buf.data()), static_cast<std::size_t>(buf.size()), mode);
}

int CBlowFish::Decrypt(QByteArray& buf, int mode)
{
    return Decrypt(reinterpret_cast<unsigned char*>(buf.data()), static_cast<std::size_t>(buf.size()), mode);
}

QByteArray CBlowFish::Convert2(const QString& text)
{
    return text.toUtf8();
}

QString CBlowFish::Convert1(const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return QString();
    return QString::fromUtf8(bytes, length);
}

QString CBlowFish::Convert1(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

int CBlowFish::PaddedLength(int length)
{
    if (length < 0)
        length = 0;
    return (length / 8 + 1) * 8;
}

int CBlowFish::Pad(unsigned char* buf, int length)
{
    if (length < 0)
        length = 0;
    const int padded = PaddedLength(length);
    const unsigned char k = static_cast<unsigned char>(padded - length);
    std::memset(buf + length, k, static_cast<std::size_t>(k));
    return padded;
}

void CBlowFish::Pad(QByteArray& bytes)
{
    const int length = static_cast<int>(bytes.size());
    bytes.resize(PaddedLength(length));
    Pad(reinterpret_cast<unsigned char*>(bytes.data()), length);
}

int CBlowFish::PadRemove(const unsigned char* buf, int length)
{
    if (!buf || length < 8 || (length % 8) != 0)
        return -1;
    const int k = buf[length - 1];
    if (k < 1 || k > 8)
        return -1;
    for (int i = length - k; i < length; ++i) {
        if (buf[i] != k)
            return -1;
    }
    return length - k;
}

int CBlowFish::PadRemove(QByteArray& bytes)
{
    const int m = PadRemove(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<int>(bytes.size()));
    if (m >= 0)
        bytes.truncate(m);
    return m;
}
