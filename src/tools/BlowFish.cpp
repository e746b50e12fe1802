/*
 * Enciphers and deciphers 8-byte Blowfish blocks through libgcrypt, in ECB or CBC mode, and
 * supplies the padding and UTF-8 conversion around it. A valid key opens an ECB handle for the
 * real work and a CBC handle that serves only to decipher long ECB data faster. CBC mode itself is
 * chained here block by block, each call starting again from m_chain. Text goes through Convert2,
 * Pad and Encrypt, and comes back through Decrypt, PadRemove and Convert1; the buffer calls accept
 * whole blocks only.
 */
#include "tools/BlowFish.h"

#include <gcrypt.h>

#include <cstring>
#include <mutex>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kMinKey = 1;
// 448 bits, the longest key Blowfish is defined for.
constexpr std::size_t kMaxKey = 56;
constexpr std::size_t kAloneBytes = 32; // below four blocks the chain gains nothing

// libgcrypt must be initialised once per process before its first use.
void initGcrypt()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Another part of the process may have initialised the library already; its settings are
        // then left alone. Otherwise the version check must come first and the finished mark last.
        if (!gcry_control(GCRYCTL_INITIALIZATION_FINISHED_P)) {
            gcry_check_version(nullptr);
            gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
            gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        }
    });
}

// The first byte is the highest on every processor: 01 02 03 04 reads as 0x01020304. storeBlock is
// its exact inverse.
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

CBlowFish::~CBlowFish()
{
    // The object owns both handles, and either can be null after a refused key or a failed open.
    if (m_handle)
        gcry_cipher_close(static_cast<gcry_cipher_hd_t>(m_handle));
    if (m_cbcHandle)
        gcry_cipher_close(static_cast<gcry_cipher_hd_t>(m_cbcHandle));
}

namespace {

// A cipher handle of the mode with the key set, or null.
gcry_cipher_hd_t openHandle(int mode, const unsigned char* key, std::size_t keyLength)
{
    gcry_cipher_hd_t h = nullptr;
    if (gcry_cipher_open(&h, GCRY_CIPHER_BLOWFISH, mode, 0) != 0)
        return nullptr;
    // Any key of the allowed lengths is a key here; libgcrypt only warns about
    // keys whose S-boxes repeat an entry.
    gcry_cipher_ctl(h, GCRYCTL_SET_ALLOW_WEAK_KEY, nullptr, 1);
    const gcry_error_t rc = gcry_cipher_setkey(h, key, keyLength);
    // A weak-key report is not treated as a failure; any other error closes the handle so that it
    // does not leak.
    if (rc != 0 && gcry_err_code(rc) != GPG_ERR_WEAK_KEY) {
        gcry_cipher_close(h);
        return nullptr;
    }
    return h;
}

} // namespace

void CBlowFish::SetKey(const unsigned char* key, std::size_t keyLength)
{
    // With a refused key the object stays invalid: the buffer calls return 0 and the single-block
    // calls leave their block unchanged.
    m_valid = false;
    if (!key || keyLength < kMinKey || keyLength > kMaxKey)
        return;
    initGcrypt();
    m_handle = openHandle(GCRY_CIPHER_MODE_ECB, key, keyLength);
    // Validity depends on the ECB handle alone. If the CBC handle cannot be opened, deciphering
    // still works, just more slowly.
    m_valid = m_handle != nullptr;
    // libgcrypt deciphers CBC several blocks at a time but ECB one by one;
    // ECB is had from CBC by undoing the chaining (see DecipherEcb).
    if (m_valid)
        m_cbcHandle = openHandle(GCRY_CIPHER_MODE_CBC, key, keyLength);
}

// CBC deciphering from a zero chain gives D(C[0]) and D(C[i]) ^ C[i-1]; the
// cipher text of the block before, put back in, leaves D(C[i]) alone.
bool CBlowFish::DecipherEcb(unsigned char* buf, std::size_t n)
{
    if (!m_cbcHandle || n < kAloneBytes)
        return gcry_cipher_decrypt(static_cast<gcry_cipher_hd_t>(m_handle), buf, n, nullptr, 0) == 0;
    // The cipher text is needed again after buf has been overwritten, hence the copy. Being
    // thread_local, the vector keeps its capacity between calls and is not shared between threads.
    thread_local std::vector<unsigned char> cipher;
    cipher.assign(buf, buf + n);
    return DecipherEcbTo(cipher.data(), buf, n);
}

// The two buffers must not overlap, since in is read again after out is written.
bool CBlowFish::DecipherEcbTo(const unsigned char* in, unsigned char* out, std::size_t n)
{
    auto h = static_cast<gcry_cipher_hd_t>(m_cbcHandle);
    const unsigned char zero[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // The handle remembers the chain of its last call, so the zero vector has to be set anew each
    // time.
    if (!h || n < kAloneBytes || gcry_cipher_setiv(h, zero, 8) != 0 || gcry_cipher_decrypt(h, out, n, in, n) != 0) {
        // Back to the cipher text, and the one-block way.
        std::memcpy(out, in, n);
        return gcry_cipher_decrypt(static_cast<gcry_cipher_hd_t>(m_handle), out, n, nullptr, 0) == 0;
    }
    // Two blocks at a time where the processor can, else a block at a time
    // as one word: a byte at a time cost a third as much again as the
    // deciphering.
    std::size_t i = 8;
#if defined(__SSE2__)
    // Block 0 was chained with zero and is already plain, so work starts at byte 8. With n = 40
    // two rounds cover bytes 8 to 39; with n = 32 one round covers 8 to 23 and the loop below does
    // the last block.
    for (; i + 16 <= n; i += 16) {
        const __m128i plain = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i - 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_xor_si128(plain, before));
    }
#endif
    for (; i < n; i += 8) {
        std::uint64_t plain, before;
        // memcpy allows any alignment of the buffers, and XOR gives the same bytes whatever the
        // byte order.
        std::memcpy(&plain, out + i, 8);
        std::memcpy(&before, in + i - 8, 8);
        plain ^= before;
        std::memcpy(out + i, &plain, 8);
    }
    return true;
}

void CBlowFish::CipherBlock(SBlock& block, bool encrypt) const
{
    if (!m_valid)
        return;
    unsigned char bytes[8];
    storeBlock(block, bytes);
    auto h = static_cast<gcry_cipher_hd_t>(m_handle);
    const gcry_error_t rc = encrypt ? gcry_cipher_encrypt(h, bytes, 8, nullptr, 0)
                                    : gcry_cipher_decrypt(h, bytes, 8, nullptr, 0);
    // If the library fails, the block keeps its former content.
    if (rc == 0)
        block = loadBlock(bytes);
}

void CBlowFish::EncryptBlock(SBlock& block) const
{
    CipherBlock(block, true);
}

void CBlowFish::DecryptBlock(SBlock& block) const
{
    CipherBlock(block, false);
}

int CBlowFish::Encrypt(unsigned char* buf, std::size_t n, int mode)
{
    // A null buffer is accepted when n is 0, and nothing is padded here: 12 bytes are refused.
    if (!m_valid || (n % 8) != 0 || (n > 0 && !buf) || (mode != ECB && mode != CBC))
        return 0;
    if (mode == ECB)
        return n == 0 || gcry_cipher_encrypt(static_cast<gcry_cipher_hd_t>(m_handle), buf, n, nullptr, 0) == 0;
    // A copy, so m_chain keeps the starting value for the next call.
    SBlock chain = m_chain;
    for (std::size_t i = 0; i < n; i += 8) {
        SBlock b = loadBlock(buf + i);
        if (mode == CBC) {
            b.m_uil ^= chain.m_uil;
            b.m_uir ^= chain.m_uir;
        }
        EncryptBlock(b);
        // The next block is mixed with this block's cipher text, so blocks must be done in order.
        chain = b;
        storeBlock(b, buf + i);
    }
    return 1;
}

int CBlowFish::Decrypt(unsigned char* buf, std::size_t n, int mode)
{
    if (!m_valid || (n % 8) != 0 || (n > 0 && !buf) || (mode != ECB && mode != CBC))
        return 0;
    if (mode == ECB)
        return n == 0 || DecipherEcb(buf, n);
    SBlock chain = m_chain;
    for (std::size_t i = 0; i < n; i += 8) {
        // Kept before deciphering, because the following block needs this cipher text and buf is
        // about to be overwritten.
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

int CBlowFish::DecryptTo(const unsigned char* in, unsigned char* out, std::size_t n)
{
    if (!m_valid || (n % 8) != 0 || (n > 0 && (!in || !out)))
        return 0;
    // Identical buffers count as overlapping, while adjacent ones pass: bytes 0 to 7 and 8 to 15
    // share nothing.
    if (n > 0 && in < out + n && out < in + n)
        return 0; // overlapping
    return n == 0 || DecipherEcbTo(in, out, n);
}

int CBlowFish::Encrypt(QByteArray& buf, int mode)
{
    // data() detaches the array, so other QByteArray copies sharing its content are not altered.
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
    // At least one byte is always added, so that padding can be told from data: 5 gives 8, 8 gives
    // 16 and 0 gives 8.
    return (length / 8 + 1) * 8;
}

int CBlowFish::Pad(unsigned char* buf, int length)
{
    if (length < 0)
        length = 0;
    const int padded = PaddedLength(length);
    // Each added byte holds the number of added bytes: length 13 is padded to 16 with three bytes
    // of value 3. The buffer must have room for PaddedLength(length) bytes.
    const unsigned char k = static_cast<unsigned char>(padded - length);
    std::memset(buf + length, k, static_cast<std::size_t>(k));
    return padded;
}

void CBlowFish::Pad(QByteArray& bytes)
{
    // Taken before the resize, since Pad needs the length of the data without the padding.
    const int length = static_cast<int>(bytes.size());
    bytes.resize(PaddedLength(length));
    Pad(reinterpret_cast<unsigned char*>(bytes.data()), length);
}

int CBlowFish::PadRemove(QByteArray& bytes)
{
    // A negative result leaves the array untouched; otherwise it is the length of the data that
    // remains.
    const int m = PadRemove(reinterpret_cast<const unsigned char*>(bytes.constData()), static_cast<int>(bytes.size()));
    if (m >= 0)
        bytes.truncate(m);
    return m;
}
