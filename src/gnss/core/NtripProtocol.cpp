/*
 * Handles a caster's HTTP answer and the login it may ask for. AnswerHeader gathers received bytes
 * until the header ends, reads status and fields from it and keeps the rest as body. A Digest text
 * found there can go through ParseDigestChallenge into DigestAuthorizationLine, which picks a qop,
 * hashes with DigestResponse and writes the request line. ChunkedDecoder takes the chunk framing
 * off a body. Both classes keep their state between calls, so bytes may arrive in pieces of any
 * size.
 */
#include "gnss/core/NtripProtocol.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>

namespace ntrip {

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Builds the colon-separated form that Digest hashes, such as user:realm:password. An empty part
// still gets its colon.
QByteArray joined(std::initializer_list<QByteArrayView> parts)
{
    QByteArray out;
    bool first = true;
    for (QByteArrayView p : parts) {
        if (!first)
            out += ':';
        out += p;
        first = false;
    }
    return out;
}

bool isSess(const QByteArray& algorithm)
{
    return algorithm.toLower().endsWith("-sess");
}

} // namespace

// Walks the text once with a single index: name, equals sign, value, next name. Unknown names are
// read and dropped, and a name given twice keeps its last value.
DigestChallenge ParseDigestChallenge(QByteArrayView parameters)
{
    DigestChallenge c;
    bool haveRealm = false;
    const qsizetype n = parameters.size();
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (isSpace(parameters[i]) || parameters[i] == ','))
            ++i;
        const qsizetype nameStart = i;
        while (i < n && parameters[i] != '=' && parameters[i] != ',' && !isSpace(parameters[i]))
            ++i;
        const QByteArray name = parameters.sliced(nameStart, i - nameStart).toByteArray().toLower();
        while (i < n && isSpace(parameters[i]))
            ++i;
        if (i >= n || parameters[i] != '=')
            continue; // a bare word: nothing to take
        ++i;
        while (i < n && isSpace(parameters[i]))
            ++i;
        QByteArray value;
        if (i < n && parameters[i] == '"') {
            ++i;
            while (i < n && parameters[i] != '"') {
                // The backslash is dropped and the next character taken as it is, so an escaped
                // quote does not end the value.
                if (parameters[i] == '\\' && i + 1 < n)
                    ++i;
                value += parameters[i++];
            }
            // Without a closing quote this steps to n + 1, which ends the outer loop too.
            ++i; // closing quote
        } else {
            const qsizetype start = i;
            while (i < n && parameters[i] != ',')
                ++i;
            value = parameters.sliced(start, i - start).toByteArray().trimmed();
        }
        if (name == "realm") {
            c.realm = value;
            haveRealm = true;
        }
        else if (name == "nonce")
            c.nonce = value;
        else if (name == "opaque")
            c.opaque = value;
        else if (name == "algorithm")
            c.algorithm = value;
        else if (name == "stale")
            c.stale = value.toLower() == "true";
        else if (name == "qop") {
            c.qopOffered.clear();
            for (const QByteArray& q : value.split(','))
                if (!q.trimmed().isEmpty())
                    c.qopOffered << q.trimmed();
        }
    }
    // An empty realm is accepted as long as the parameter was there, hence the separate flag; an
    // empty nonce is not.
    c.valid = haveRealm && !c.nonce.isEmpty();
    return c;
}

bool IsSupportedAlgorithm(const QByteArray& algorithm)
{
    const QByteArray a = algorithm.toLower();
    return a == "md5" || a == "md5-sess" || a == "sha-256" || a == "sha-256-sess";
}

// A name that does not begin with sha-256 is hashed with MD5, so ask IsSupportedAlgorithm first.
// The lower-case hex matters, because DigestResponse hashes these results again.
QByteArray DigestHex(const QByteArray& algorithm, QByteArrayView data)
{
    const auto kind = algorithm.toLower().startsWith("sha-256") ? QCryptographicHash::Sha256 : QCryptographicHash::Md5;
    return QCryptographicHash::hash(data, kind).toHex();
}

// Hashes HA1 (user, realm, password) and HA2 (method, uri), then both with the nonce. With a qop,
// the count, client nonce and qop are hashed too, so they must be the very texts sent in the
// header.
QByteArray DigestResponse(const DigestInput& in)
{
    const QByteArray& alg = in.algorithm;
    // Hexadecimal HA1 in the session form too: RFC 7616 settles what the
    // sample code of RFC 2617 left ambiguous.
    QByteArray ha1 = DigestHex(alg, joined({in.user, in.realm, in.password}));
    if (isSess(alg))
        ha1 = DigestHex(alg, joined({ha1, in.nonce, in.cnonce}));
    const QByteArray qop = in.qop.toLower();
    const QByteArray a2 = qop == "auth-int" ? joined({in.method, in.uri, DigestHex(alg, QByteArrayView(""))})
                                            : joined({in.method, in.uri});
    const QByteArray ha2 = DigestHex(alg, a2);
    if (in.qop.isEmpty())
        return DigestHex(alg, joined({ha1, in.nonce, ha2}));
    return DigestHex(alg, joined({ha1, in.nonce, in.nc, in.cnonce, in.qop, ha2}));
}

// Two passes make auth win whatever the order offered. The caster's own spelling is returned,
// since that text is both hashed and sent back.
QByteArray ChooseQop(const QList<QByteArray>& offered)
{
    for (const QByteArray& q : offered)
        if (q.toLower() == "auth")
            return q;
    for (const QByteArray& q : offered)
        if (q.toLower() == "auth-int")
            return q;
    return QByteArray();
}

QByteArray NewClientNonce()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

namespace {

// A quoted-string of RFC 9110: quotes and backslashes escaped, control
// characters from a caster's challenge dropped.
QByteArray quoted(const QByteArray& value)
{
    QByteArray out = "\"";
    for (char c : value) {
        // The cast keeps bytes from 0x80 up, which as signed char would be negative and fall under
        // 0x20. CR and LF are dropped, as either would break the header line.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            continue;
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// A token (algorithm, qop) never carries quotes, blanks or separators.
QByteArray token(const QByteArray& value)
{
    QByteArray out;
    for (char c : value)
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.')
            out += c;
    return out;
}

} // namespace

// Hashes the values as they are and escapes them only in the line, because the server hashes the
// unescaped text. The method stays at its default GET, so the line fits no other request.
QByteArray DigestAuthorizationLine(const DigestChallenge& challenge, const QByteArray& user,
                                   const QByteArray& password, const QByteArray& uri, unsigned nonceCount,
                                   const QByteArray& cnonce)
{
    DigestInput in;
    in.algorithm = challenge.algorithm.isEmpty() ? QByteArray("MD5") : challenge.algorithm;
    in.user = user;
    in.realm = challenge.realm;
    in.password = password;
    in.uri = uri;
    in.nonce = challenge.nonce;
    // Eight hexadecimal digits: 1 becomes 00000001 and 26 becomes 0000001a. The count must rise
    // with each request that reuses a nonce.
    in.nc = QByteArray::number(nonceCount, 16).rightJustified(8, '0');
    in.cnonce = cnonce;
    in.qop = ChooseQop(challenge.qopOffered);
    const QByteArray response = DigestResponse(in);

    QByteArray line = "Authorization: Digest username=" + quoted(user) + ", realm=" + quoted(challenge.realm) +
                      ", nonce=" + quoted(challenge.nonce) + ", uri=" + quoted(uri);
    if (!in.qop.isEmpty())
        line += ", qop=" + token(in.qop) + ", nc=" + in.nc + ", cnonce=" + quoted(cnonce);
    line += ", response=\"" + response + "\", algorithm=" + token(in.algorithm);
    if (!challenge.opaque.isEmpty())
        line += ", opaque=" + quoted(challenge.opaque);
    return line + "\r\n";
}

// ----------------------------------------------------------------- answer header

AnswerHeader::State AnswerHeader::Feed(const char* data, int length)
{
    // Once the header is complete, later bytes go straight to the body; once it is refused, they
    // are dropped.
    if (m_State != Incomplete) {
        if (m_State == Complete && length > 0)
            m_Body.append(data, length);
        return m_State;
    }
    const qsizetype scanFrom = m_Buffer.size();
    m_Buffer.append(data, length);
    // The current line may have begun in an earlier read, so its start is looked up behind the
    // last line feed held. With scanFrom 0 the position would be -1, which makes lastIndexOf
    // search from the end.
    qsizetype lineStart = scanFrom > 0 ? m_Buffer.lastIndexOf('\n', scanFrom - 1) + 1 : 0;
    for (qsizetype i = scanFrom; i < m_Buffer.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(m_Buffer[i]);
        // The loop returns where the header ends, so binary stream bytes behind it never meet this
        // test.
        if (i >= kMaxHeader || (c != '\r' && c != '\n' && c != '\t' && (c < 0x20 || c > 0x7E))) {
            m_State = Refused;
            return m_State;
        }
        if (c != '\n')
            continue;
        const QByteArrayView line = QByteArrayView(m_Buffer).sliced(lineStart, i - lineStart);
        const bool statusLine = lineStart == 0;
        const bool empty = line.isEmpty() || line == "\r";
        lineStart = i + 1;
        // The NTRIP 1 stream follows its status line at once.
        if ((statusLine && line.startsWith("ICY ")) || (!statusLine && empty)) {
            Interpret(m_Buffer.left(i + 1));
            m_Body = m_Buffer.mid(i + 1);
            m_Buffer.clear();
            m_State = Complete;
            return m_State;
        }
    }
    return m_State;
}

void AnswerHeader::Finish()
{
    // Without a line feed there is no status line yet and the state stays Incomplete. All bytes
    // held are read as header, so the body stays empty.
    if (m_State != Incomplete || !m_Buffer.contains('\n'))
        return;
    Interpret(m_Buffer);
    m_Buffer.clear();
    m_State = Complete;
}

void AnswerHeader::Interpret(const QByteArray& header)
{
    const QList<QByteArray> lines = header.split('\n');
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const QByteArray line = lines[k].trimmed();
        if (k == 0) {
            m_StatusLine = line;
            const QByteArray upper = line.toUpper();
            if (upper.startsWith("ICY ")) {
                m_Icy = upper.mid(4).trimmed().startsWith("200");
            } else if (upper.startsWith("SOURCETABLE ")) {
                m_Sourcetable = true;
                m_Code = 200;
            } else if (upper.startsWith("HTTP/1.")) {
                const QList<QByteArray> parts = line.simplified().split(' ');
                bool ok = false;
                const int code = parts.size() > 1 ? parts[1].toInt(&ok) : 0;
                // A code must have three characters: HTTP/1.1 401 Unauthorized gives 401, HTTP/1.1
                // 40 gives 0.
                m_Code = ok && parts[1].size() == 3 ? code : 0;
            }
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            m_Chunked = true;
        else if (name == "content-type" && value.toLower().startsWith("gnss/sourcetable"))
            m_Sourcetable = true;
        else if (name == "www-authenticate") {
            const QByteArray lower = value.toLower();
            // Cutting the six letters of the scheme leaves the text ParseDigestChallenge expects.
            // Each such header line adds an entry, so several algorithms can be offered side by
            // side.
            if (lower.startsWith("digest ") || lower == "digest")
                m_Digest << value.mid(6).trimmed();
            else if (lower.startsWith("basic"))
                m_Basic = true;
        }
    }
}

// ---------------------------------------------------------------- chunked coding

bool ChunkedDecoder::Feed(const char* data, int length, QByteArray& out)
{
    // A cut between reads, even inside a size line, is bridged by m_State, m_Line, m_Left and
    // m_EndSeen. The limit keeps m_Line from growing without end when no line feed comes.
    constexpr qsizetype kMaxLine = 4096;
    for (int i = 0; i < length && m_State != Failed && m_State != Done;) {
        const char c = data[i];
        switch (m_State) {
        case Size: {
            ++i;
            if (c != '\n') {
                if (m_Line.size() >= kMaxLine) {
                    m_State = Failed;
                    break;
                }
                m_Line += c;
                break;
            }
            QByteArray sizeText = m_Line;
            m_Line.clear();
            const qsizetype ext = sizeText.indexOf(';');
            if (ext >= 0)
                sizeText.truncate(ext);
            sizeText = sizeText.trimmed();
            bool ok = !sizeText.isEmpty() && sizeText.size() <= 15;
            for (char h : sizeText)
                ok = ok && std::isxdigit(static_cast<unsigned char>(h));
            if (!ok) {
                m_State = Failed;
                break;
            }
            m_Left = sizeText.toLongLong(nullptr, 16);
            m_State = m_Left == 0 ? Trailer : Data;
            break;
        }
        case Data: {
            // With 100 bytes left in the chunk and 30 in this read, 30 are taken and 70 wait for
            // the next call.
            const int take = static_cast<int>(std::min<qint64>(m_Left, length - i));
            out.append(data + i, take);
            i += take;
            m_Left -= take;
            if (m_Left == 0) {
                m_State = DataEnd;
                m_EndSeen = 0;
            }
            break;
        }
        case DataEnd:
            ++i;
            // The chunk's data ends with CR LF; a bare LF passes too, while a second CR or another
            // byte fails the coding.
            if (c == '\r' && m_EndSeen == 0)
                m_EndSeen = 1;
            else if (c == '\n')
                m_State = Size;
            else
                m_State = Failed;
            break;
        case Trailer:
            ++i;
            if (c != '\n') {
                if (m_Line.size() >= kMaxLine) {
                    m_State = Failed;
                    break;
                }
                m_Line += c;
                break;
            }
            // The empty line ends the trailers; bytes behind it are not looked at, as the loop
            // stops at Done.
            if (m_Line.isEmpty() || m_Line == "\r")
                m_State = Done;
            m_Line.clear();
            break;
        case Done:
        case Failed:
            break;
        }
    }
    return m_State != Failed;
}

} // namespace ntrip
