#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The Blowfish block cipher (64-bit blocks, keys of 1 to 56 bytes), used for
// enciphered raw files. The cipher itself is libgcrypt's; this class adds the
// chain block, the pad rules and the text conversions the raw file relies on.
// Blocks are read from bytes big-endian, as in the published test vectors.
class CBlowFish
{
public:
    enum Mode { ECB = 0, CBC = 1 };

    // A 64-bit block as two 32-bit halves; also the chain block of CBC.
    struct SBlock
    {
        std::uint32_t m_uil;
        std::uint32_t m_uir;
        SBlock() : m_uil(0), m_uir(0) {}
        SBlock(std::uint32_t l, std::uint32_t r) : m_uil(l), m_uir(r) {}
    };

    // A key outside 1 to 56 bytes makes an object that refuses every call
    // (IsValid is false) rather than one that enciphers with a weak key.
    CBlowFish(const unsigned char* key, std::size_t keyLength, const SBlock& chain = SBlock());
    explicit CBlowFish(const QByteArray& key, const SBlock& chain = SBlock());
    ~CBlowFish();

    CBlowFish(const CBlowFish&) = delete;
    CBlowFish& operator=(const CBlowFish&) = delete;

    bool IsValid() const { return m_valid; }

    // Encipher or decipher n bytes in place; n must be a multiple of 8. In CBC
    // mode every call starts from the chain block given at construction, so
    // each call's result deciphers on its own. 1 done, 0 refused (bad length,
    // unknown mode or invalid key); refused data is left as it was.
    int Encrypt(unsigned char* buf, std::size_t n, int mode = ECB);
    int Decrypt(unsigned char* buf, std::size_t n, int mode = ECB);
    int Encrypt(QByteArray& buf, int mode = ECB);
    int Decrypt(QByteArray& buf, int mode = ECB);
    // ECB deciphering of n bytes from in to out, which must not overlap: the
    // cipher text needs no copy of its own to undo the chaining with.
    int DecryptTo(const unsigned char* in, unsigned char* out, std::size_t n);

    // One block, for tests and callers that chain themselves.
    void EncryptBlock(SBlock& block) const;
    void DecryptBlock(SBlock& block) const;

    // Text to bytes and back for enciphering. UTF-8, so that every character of
    // a record survives; ASCII text gives one byte per character.
    static QByteArray Convert2(const QString& text);
    static QString Convert1(const char* bytes, int length);
    static QString Convert1(const QByteArray& bytes);

    // Padding to whole blocks: 1 to 8 bytes, each holding the pad length, so
    // that a damaged block can be recognised. Pad works in place on a buffer
    // that has room for PaddedLength(length) bytes and returns that length.
    static int PaddedLength(int length);
    static int Pad(unsigned char* buf, int length);
    static void Pad(QByteArray& bytes);
    // The length of the text before the pad, or -1 when the pad is not valid.
    // Inline, and the pad tested as one word: it runs once a record.
    static int PadRemove(const unsigned char* buf, int length)
    {
        if (!buf || length < 8 || (length % 8) != 0)
            return -1;
        const int k = buf[length - 1];
        if (k < 1 || k > 8)
            return -1;
        // The last eight bytes; the pad is the k highest of them.
        std::uint64_t last;
        std::memcpy(&last, buf + length - 8, 8);
        const std::uint64_t pad = std::uint64_t(k) * 0x0101010101010101ull;
        const std::uint64_t mask = ~std::uint64_t(0) << (8 * (8 - k));
        if (((last ^ pad) & mask) != 0)
            return -1;
        return length - k;
    }
    static int PadRemove(QByteArray& bytes);

private:
    void SetKey(const unsigned char* key, std::size_t keyLength);
    void CipherBlock(SBlock& block, bool encrypt) const;
    bool DecipherEcb(unsigned char* buf, std::size_t n);
    bool DecipherEcbTo(const unsigned char* in, unsigned char* out, std::size_t n);

    // libgcrypt's cipher handle (gcry_cipher_hd_t), ECB on single blocks; the
    // chaining of CBC is done here so that each call restarts from m_chain.
    void* m_handle = nullptr;
    void* m_cbcHandle = nullptr; // the same key in CBC, for deciphering many blocks
    SBlock m_chain;
    bool m_valid = false;
};
