#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// The HTTP pieces the correction link speaks with casters: the answer header
// read across TCP reads, HTTP Digest authentication (RFC 7616, which also
// answers RFC 2617 servers) and the chunked transfer coding as a byte stream.
namespace ntrip {

// The last Digest challenge of a caster.
struct DigestChallenge
{
    QByteArray realm;
    QByteArray nonce;
    QByteArray opaque;
    QByteArray algorithm = "MD5"; // as the caster spelled it
    QList<QByteArray> qopOffered;  // empty: the RFC 2069 form without qop
    bool stale = false;
    bool valid = false;            // realm and nonce were present
};

// Reads the parameters of a "WWW-Authenticate: Digest ..." header (the text
// after "Digest"). Quoted values may hold commas and escaped characters.
DigestChallenge ParseDigestChallenge(QByteArrayView parameters);

// 1 for the algorithms this link can answer (MD5, MD5-sess, SHA-256,
// SHA-256-sess, any case).
bool IsSupportedAlgorithm(const QByteArray& algorithm);

// The hexadecimal (lower-case) digest of data with the challenge's algorithm
// family (MD5 or SHA-256).
QByteArray DigestHex(const QByteArray& algorithm, QByteArrayView data);

struct DigestInput
{
    QByteArray algorithm = "MD5";
    QByteArray user;
    QByteArray realm;
    QByteArray password;
    QByteArray method = "GET";
    QByteArray uri;
    QByteArray nonce;
    QByteArray nc = "00000001";
    QByteArray cnonce;
    QByteArray qop; // "auth", "auth-int" or empty
};

// The request digest ("response") of RFC 7616 section 3.4.1; the body of an
// auth-int request is empty (a GET).
QByteArray DigestResponse(const DigestInput& in);

// The qop this link answers with: "auth" when offered, else "auth-int",
// else empty (no qop offered, or none that is known).
QByteArray ChooseQop(const QList<QByteArray>& offered);

// A fresh client nonce: 16 random bytes as 32 hexadecimal characters.
QByteArray NewClientNonce();

// The whole "Authorization: Digest ...\r\n" line.
QByteArray DigestAuthorizationLine(const DigestChallenge& challenge, const QByteArray& user,
                                   const QByteArray& password, const QByteArray& uri, unsigned nonceCount,
                                   const QByteArray& cnonce);

// The header of a caster's answer, collected across reads. NTRIP 1 answers
// "ICY 200 OK" and the stream follows its line; every other answer ends at
// the empty line. Bytes after the header are the start of the body.
class AnswerHeader
{
public:
    static constexpr int kMaxHeader = 8192;
    enum State { Incomplete, Complete, Refused };

    // Takes received bytes; the result says whether the header is complete.
    // A header over kMaxHeader bytes or with a byte outside CR, LF, TAB and
    // printable ASCII is refused.
    State Feed(const char* data, int length);
    State GetState() const { return m_State; }
    // The status line has arrived (the header may still be incomplete).
    bool HasStatusLine() const { return m_State != Incomplete || m_Buffer.contains('\n'); }
    // Takes what has arrived as the whole header: a caster that closes, or
    // one whose status line already decides, after its status line.
    void Finish();

    // Only valid when complete.
    bool IsIcyOk() const { return m_Icy; }
    int StatusCode() const { return m_Code; } // 0 when the status line is neither ICY nor HTTP
    bool IsSourcetable() const { return m_Sourcetable; }
    bool IsChunked() const { return m_Chunked; }
    bool IsSuccess() const { return !m_Sourcetable && (m_Icy || m_Code == 200); }
    const QByteArray& StatusLine() const { return m_StatusLine; }
    // The Digest challenges offered (parameters after "Digest ").
    const QList<QByteArray>& DigestChallenges() const { return m_Digest; }
    bool OffersBasic() const { return m_Basic; }
    // Bytes received after the header.
    const QByteArray& Body() const { return m_Body; }

private:
    void Interpret(const QByteArray& header);

    State m_State = Incomplete;
    QByteArray m_Buffer;
    QByteArray m_Body;
    QByteArray m_StatusLine;
    QList<QByteArray> m_Digest;
    bool m_Basic = false;
    bool m_Icy = false;
    bool m_Sourcetable = false;
    bool m_Chunked = false;
    int m_Code = 0;
};

// Decodes the chunked transfer coding (RFC 9112 section 7.1) from any split
// of the bytes into reads: sizes, extensions, data and trailers.
class ChunkedDecoder
{
public:
    // Appends the data bytes of input to out. Returns false once the coding is
    // broken (a bad size line); the decoder then takes nothing more.
    bool Feed(const char* data, int length, QByteArray& out);
    bool IsFailed() const { return m_State == Failed; }
    // The last chunk (size 0) and its trailers have been read.
    bool IsFinished() const { return m_State == Done; }

private:
    enum State { Size, Data, DataEnd, Trailer, Done, Failed };
    State m_State = Size;
    QByteArray m_Line;
    qint64 m_Left = 0;
    int m_EndSeen = 0;
};

} // namespace ntrip
