#include <gtest/gtest.h>

#include <QDateTime>
#include <QRegularExpression>

#include <cstdlib>
#include <ctime>
#include <random>

#include "gnss/core/G2Internet.h"
#include "gnss/core/NtripProtocol.h"
#include "tools/IniConfig.h"

using ntrip::AnswerHeader;
using ntrip::ChunkedDecoder;

namespace {

// The NMEA checksum worked out here, not by the code under test.
QByteArray nmeaChecksum(const QByteArray& body)
{
    unsigned x = 0;
    for (qsizetype i = 1; i < body.size(); ++i)
        x ^= static_cast<unsigned char>(body[i]);
    return QByteArray::number(x, 16).toUpper().rightJustified(2, '0');
}

} // namespace

// ------------------------------------------------------------------ Digest

TEST(NtripDigest, WorkedExamplesOfTheRfcs)
{
    struct Case
    {
        const char* name;
        ntrip::DigestInput in;
        const char* response;
    };
    ntrip::DigestInput rfc2617;
    rfc2617.user = "Mufasa";
    rfc2617.realm = "testrealm@host.com";
    rfc2617.password = "Circle Of Life";
    rfc2617.uri = "/dir/index.html";
    rfc2617.nonce = "dcd98b7102dd2f0e8b11d0f600bfb0c093";
    rfc2617.cnonce = "0a4f113b";
    rfc2617.qop = "auth";

    ntrip::DigestInput rfc7616;
    rfc7616.user = "Mufasa";
    rfc7616.realm = "http-auth@example.org";
    rfc7616.password = "Circle of Life";
    rfc7616.uri = "/dir/index.html";
    rfc7616.nonce = "7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v";
    rfc7616.cnonce = "f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ";
    rfc7616.qop = "auth";
    ntrip::DigestInput rfc7616Sha = rfc7616;
    rfc7616Sha.algorithm = "SHA-256";

    const Case cases[] = {
        {"RFC 2617 3.5", rfc2617, "6629fae49393a05397450978507c4ef1"},
        {"RFC 7616 3.9.1 MD5", rfc7616, "8ca523f5e9506fed4657c9700eebdbec"},
        {"RFC 7616 3.9.1 SHA-256", rfc7616Sha, "753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ntrip::DigestResponse(c.in), QByteArray(c.response)) << c.name;
}

TEST(NtripDigest, SessionAndIntegrityFormsFollowTheRfcDefinitions)
{
    // Each form spelled out from its definition with plain MD5 / SHA-256.
    auto h = [](const char* alg, const QByteArray& s) { return ntrip::DigestHex(alg, s); };
    ntrip::DigestInput in;
    in.user = "u";
    in.realm = "r";
    in.password = "p";
    in.uri = "/MP";
    in.nonce = "n0";
    in.cnonce = "c0";
    in.nc = "00000002";

    in.algorithm = "MD5-SESS"; // any case
    in.qop = "auth";
    const QByteArray ha1Sess = h("MD5", h("MD5", "u:r:p") + ":n0:c0");
    EXPECT_EQ(ntrip::DigestResponse(in), h("MD5", ha1Sess + ":n0:00000002:c0:auth:" + h("MD5", "GET:/MP")));

    in.algorithm = "SHA-256";
    in.qop = "auth-int";
    const QByteArray ha2Int = h("SHA-256", "GET:/MP:" + h("SHA-256", ""));
    EXPECT_EQ(ntrip::DigestResponse(in),
              h("SHA-256", h("SHA-256", "u:r:p") + ":n0:00000002:c0:auth-int:" + ha2Int));

    in.algorithm = "MD5";
    in.qop.clear(); // RFC 2069 servers offer no qop
    EXPECT_EQ(ntrip::DigestResponse(in), h("MD5", h("MD5", "u:r:p") + ":n0:" + h("MD5", "GET:/MP")));
}

TEST(NtripDigest, ChallengeParsing)
{
    const QByteArray longNonce(3000, 'z');
    const ntrip::DigestChallenge c = ntrip::ParseDigestChallenge(
        "realm=\"casters, north\", qop=\"auth-int, auth\", nonce=\"" + longNonce +
        "\", opaque=\"x\\\"y\", algorithm=SHA-256, stale=TRUE");
    EXPECT_TRUE(c.valid);
    EXPECT_EQ(c.realm, QByteArray("casters, north"));
    EXPECT_EQ(c.nonce, longNonce); // no length limit
    EXPECT_EQ(c.opaque, QByteArray("x\"y"));
    EXPECT_EQ(c.algorithm, QByteArray("SHA-256"));
    EXPECT_TRUE(c.stale);
    EXPECT_EQ(c.qopOffered, (QList<QByteArray>{"auth-int", "auth"}));
    EXPECT_EQ(ntrip::ChooseQop(c.qopOffered), QByteArray("auth"));
    EXPECT_EQ(ntrip::ChooseQop({"auth-int"}), QByteArray("auth-int"));
    EXPECT_TRUE(ntrip::ChooseQop({"token"}).isEmpty());

    EXPECT_FALSE(ntrip::ParseDigestChallenge("realm=\"r\"").valid);  // no nonce
    EXPECT_FALSE(ntrip::ParseDigestChallenge("nonce=\"n\"").valid);  // no realm
    EXPECT_EQ(ntrip::ParseDigestChallenge("realm=r, nonce=n").algorithm, QByteArray("MD5"));
}

TEST(NtripDigest, AuthorizationLineCountsPerNonceWithFreshClientNonces)
{
    G2Internet link;
    ntrip::DigestChallenge c = ntrip::ParseDigestChallenge("realm=\"R\", nonce=\"N1\", qop=\"auth\", opaque=\"O\"");
    link.SetChallenge(c);
    QByteArray first, second;
    link.BuildClientRequest(2, "MP", "user", "secret", first);
    link.BuildClientRequest(2, "MP", "user", "secret", second);
    const QRegularExpression rx(QStringLiteral("nc=(\\w+), cnonce=\"(\\w+)\", response=\"(\\w+)\""));
    const auto m1 = rx.match(QString::fromLatin1(first));
    const auto m2 = rx.match(QString::fromLatin1(second));
    ASSERT_TRUE(m1.hasMatch()) << first.constData();
    ASSERT_TRUE(m2.hasMatch());
    EXPECT_EQ(m1.captured(1), QStringLiteral("00000001"));
    EXPECT_EQ(m2.captured(1), QStringLiteral("00000002"));
    EXPECT_NE(m1.captured(2), m2.captured(2));
    EXPECT_GE(m1.captured(2).size(), 16);
    // The response is the one that nonce count and client nonce give.
    ntrip::DigestInput in;
    in.user = "user";
    in.realm = "R";
    in.password = "secret";
    in.uri = "/MP";
    in.nonce = "N1";
    in.nc = "00000002";
    in.cnonce = m2.captured(2).toLatin1();
    in.qop = "auth";
    EXPECT_EQ(m2.captured(3).toLatin1(), ntrip::DigestResponse(in));
    EXPECT_TRUE(second.contains(", opaque=\"O\"\r\n"));
    EXPECT_FALSE(second.contains("secret"));

    // A caster's challenge cannot break the quoting or add lines.
    ntrip::DigestChallenge evil = ntrip::ParseDigestChallenge(
        "realm=\"a\\\"b\r\nX-Injected: 1\", nonce=\"n\", qop=\"auth\", algorithm=\"MD5\r\nX: 2\"");
    const QByteArray line = ntrip::DigestAuthorizationLine(evil, "us\"er", "pw", "/MP", 1, "c");
    EXPECT_EQ(line.count('\n'), 1) << line.constData();
    EXPECT_TRUE(line.endsWith("\r\n"));
    EXPECT_EQ(line.count('\r'), 1) << line.constData();
    EXPECT_TRUE(line.contains("realm=\"a\\\"bX-Injected: 1\"")) << line.constData();
    EXPECT_TRUE(line.contains("username=\"us\\\"er\"")) << line.constData();

    // A new nonce starts counting again.
    c.nonce = "N2";
    link.SetChallenge(c);
    QByteArray third;
    link.BuildClientRequest(2, "MP", "user", "secret", third);
    EXPECT_TRUE(third.contains("nc=00000001"));
}

// ---------------------------------------------------------- answer header

TEST(NtripAnswerHeader, ReadsTheStatusLineAndHeadersAcrossReads)
{
    struct Case
    {
        const char* name;
        QByteArray answer;
        bool success;
        int code;
        bool chunked;
        bool sourcetable;
        QByteArray body;
    };
    const Case cases[] = {
        {"NTRIP 1", "ICY 200 OK\r\n\xD3\x00\x13>", true, 0, false, false, "\xD3\x00\x13>"},
        {"NTRIP 2 chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nNtrip-Version: Ntrip/2.0\r\n\r\n5\r\n",
         true, 200, true, false, "5\r\n"},
        {"200 ok further down is no success",
         "HTTP/1.0 401 Unauthorized\r\nX-Note: 200 ok\r\nWWW-Authenticate: Basic realm=\"c\"\r\n\r\n", false, 401,
         false, false, ""},
        {"source table", "SOURCETABLE 200 OK\r\nContent-Type: text/plain\r\n\r\nSTR;A;\r\n", false, 200, false, true,
         "STR;A;\r\n"},
        {"NTRIP 2 source table", "HTTP/1.1 200 OK\r\nContent-Type: gnss/sourcetable\r\n\r\n", false, 200, false,
         true, ""},
        {"not found", "HTTP/1.1 404 Not Found\r\n\r\n", false, 404, false, false, ""},
    };
    for (const Case& c : cases) {
        // Every split of the answer into two reads gives the same result.
        for (qsizetype cut = 0; cut <= c.answer.size(); ++cut) {
            AnswerHeader h;
            h.Feed(c.answer.constData(), static_cast<int>(cut));
            h.Feed(c.answer.constData() + cut, static_cast<int>(c.answer.size() - cut));
            ASSERT_EQ(h.GetState(), AnswerHeader::Complete) << c.name << " cut " << cut;
            EXPECT_EQ(h.IsSuccess(), c.success) << c.name;
            EXPECT_EQ(h.StatusCode(), c.code) << c.name;
            EXPECT_EQ(h.IsChunked(), c.chunked) << c.name;
            EXPECT_EQ(h.IsSourcetable(), c.sourcetable) << c.name;
            EXPECT_EQ(h.Body(), c.body) << c.name << " cut " << cut;
        }
    }
}

TEST(NtripAnswerHeader, RefusesEndlessAndBinaryHeaders)
{
    AnswerHeader endless;
    const QByteArray line = "X-Filler: 0123456789012345678901234567890123456789\r\n";
    endless.Feed("HTTP/1.1 200 OK\r\n", 17);
    AnswerHeader::State s = AnswerHeader::Incomplete;
    for (int i = 0; i < 1000 && s == AnswerHeader::Incomplete; ++i)
        s = endless.Feed(line.constData(), static_cast<int>(line.size()));
    EXPECT_EQ(s, AnswerHeader::Refused);

    AnswerHeader binary;
    EXPECT_EQ(binary.Feed("HTTP/1.1 200 OK\r\nX: \x01\x02\r\n\r\n", 24), AnswerHeader::Refused);

    // A status line alone, then the caster closes.
    AnswerHeader cut;
    cut.Feed("HTTP/1.0 401 Unauthorized\r\n", 27);
    EXPECT_EQ(cut.GetState(), AnswerHeader::Incomplete);
    cut.Finish();
    EXPECT_EQ(cut.GetState(), AnswerHeader::Complete);
    EXPECT_EQ(cut.StatusCode(), 401);
}

// ----------------------------------------------------------- chunked coding

TEST(NtripChunked, DecodesAnySplitOfTheStream)
{
    QByteArray payload;
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i)
        payload += static_cast<char>(rng() & 0xFF);
    // Chunks of uneven sizes, one with an extension, and a trailer.
    QByteArray coded;
    for (qsizetype at = 0, k = 0; at < payload.size(); ++k) {
        const qsizetype size = std::min<qsizetype>(payload.size() - at, 1 + (k * 97) % 700);
        coded += QByteArray::number(size, 16) + (k == 2 ? ";name=value" : "") + "\r\n" + payload.mid(at, size) + "\r\n";
        at += size;
    }
    coded += "0\r\nX-Trailer: t\r\n\r\n";
    for (int pieceSize : {1, 2, 3, 7, 1000, 100000}) {
        ChunkedDecoder d;
        QByteArray out;
        for (qsizetype at = 0; at < coded.size(); at += pieceSize)
            ASSERT_TRUE(d.Feed(coded.constData() + at, static_cast<int>(std::min<qsizetype>(pieceSize, coded.size() - at)), out));
        EXPECT_EQ(out, payload) << "pieces of " << pieceSize;
        EXPECT_TRUE(d.IsFinished());
    }
}

TEST(NtripChunked, BadSizesFail)
{
    const QByteArray bad[] = {"zz\r\nab\r\n", "\r\n", "4\r\nabcdXY", "10000000000000000\r\n"};
    for (const QByteArray& b : bad) {
        ChunkedDecoder d;
        QByteArray out;
        EXPECT_FALSE(d.Feed(b.constData(), static_cast<int>(b.size()), out)) << b.constData();
        EXPECT_TRUE(d.IsFailed());
    }
}

// ------------------------------------------------------------------ builders

TEST(NtripBuilders, RequestsAreByteExact)
{
    struct Case
    {
        const char* name;
        std::function<void(QByteArray&)> build;
        QByteArray expected;
    };
    G2Internet link;
    const Case cases[] = {
        {"source table", [](QByteArray& o) { G2Internet::BuildSourcetableRequest(o); },
         "GET / HTTP/1.0\r\nUser-Agent: NTRIP Varnholt\r\nAccept: */*\r\nConnection: close\r\n\r\n"},
        {"client, no authorization", [&](QByteArray& o) { link.BuildClientRequest(0, "MP1", "u", "p", o); },
         "GET /MP1 HTTP/1.0\r\nUser-Agent: NTRIP Varnholt\r\nAccept: */*\r\nConnection: close\r\n\r\n"},
        {"client, Basic", [&](QByteArray& o) { link.BuildClientRequest(1, "MP1", "Aladdin", "open sesame", o); },
         "GET /MP1 HTTP/1.0\r\nUser-Agent: NTRIP Varnholt\r\nAuthorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n"
         "Accept: */*\r\nConnection: close\r\n\r\n"},
        {"server, NTRIP 1", [](QByteArray& o) { G2Internet::BuildServerRequest(1, "BASE", "pw", o); },
         "SOURCE pw /BASE\r\nSource-Agent: NTRIP Varnholt\r\n\r\n"},
        {"server, NTRIP 2", [](QByteArray& o) { G2Internet::BuildServerRequest(2, "BASE", "pw", o); },
         "POST /BASE HTTP/1.0\r\nUser-Agent: NTRIP Varnholt\r\nAuthorization: Basic QkFTRTpwdw==\r\n"
         "Connection: close\r\n\r\n"},
        {"server, unknown kind", [](QByteArray& o) { G2Internet::BuildServerRequest(3, "BASE", "pw", o); }, "keep"},
        {"modem server request", [](QByteArray& o) { G2Internet::BuildServerSourceRequest("BASE", o); },
         "SOURCE 4mtb7kcy /BASE\r\nSource-Agent: NTRIP Varnholt\r\n\r\n"},
        {"modem mountpoint request", [](QByteArray& o) { G2Internet::BuildMountpointRequest("MP2", o); },
         "GET /MP2 HTTP/1.0\r\nUser-Agent: NTRIP Varnholt\r\nAccept: */*\r\nConnection: close\r\n"
         "Authorization: Basic VG92aTp3OGtkbjNweg==\r\n\r\n"},
        {"UID", [](QByteArray& o) { G2Internet::BuildUidSentence("user", "pw", o); }, "$GPUID,user,pw*" + nmeaChecksum("$GPUID,user,pw") + "\r\n"},
        {"missing input", [](QByteArray& o) { G2Internet::BuildUidSentence(nullptr, "pw", o); }, "keep"},
        {"missing mountpoint", [&](QByteArray& o) { link.BuildClientRequest(1, nullptr, "u", "p", o); }, "keep"},
    };
    for (const Case& c : cases) {
        QByteArray out = "keep";
        c.build(out);
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST(NtripBuilders, ModemCredentialsAreSealedSettings)
{
    G2Internet::SetServerSourcePassword("n3w-pass");
    G2Internet::SetModemMountpointCredential("me:mine");
    const QString stored = config_getItemValue(QStringLiteral("NTRIP"), QStringLiteral("ServerSourcePassword"));
    EXPECT_TRUE(stored.startsWith(QStringLiteral("enc1:"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("n3w-pass")));
    QByteArray source, get;
    G2Internet::BuildServerSourceRequest("M", source);
    G2Internet::BuildMountpointRequest("M", get);
    EXPECT_TRUE(source.startsWith("SOURCE n3w-pass /M\r\n"));
    EXPECT_TRUE(get.contains("Authorization: Basic " + QByteArray("me:mine").toBase64() + "\r\n"));
    config_setItemValue(QStringLiteral("NTRIP"), QStringLiteral("ServerSourcePassword"), QString());
    config_setItemValue(QStringLiteral("NTRIP"), QStringLiteral("ModemMountpointCredential"), QString());
    EXPECT_EQ(G2Internet::ServerSourcePassword(), QByteArray("4mtb7kcy"));
}

TEST(NtripBuilders, GgaSentences)
{
    // A zone far from UTC shows a local time in place of UTC at once.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "Pacific/Kiritimati");
    tzset();
    struct Case
    {
        double lat, lon, height;
        int solution, sats;
        double age;
        const char* base;
        const char* fields; // everything after the time
    };
    const Case cases[] = {
        {47.5, -122.25, 512.3456, 0x8000, 12, -1, "", "4730.00000000,N,12215.00000000,W,4,12,2.0,512.346,M,0.000,M,,"},
        {-33.999999999999, 8.0125, -3.2, 2048, 7, 2.3, "17",
         "3400.00000000,S,00800.75000000,E,5,07,2.0,-3.200,M,0.000,M,2.3,0017"},
        {0.0000001, 179.9999999, 0, 32, 5, 1.0, "", "0000.00000600,N,17959.99999400,E,2,05,2.0,0.000,M,0.000,M,,"},
        {10, 20, 1, 8, 4, -1, "3", "1000.00000000,N,02000.00000000,E,1,04,2.0,1.000,M,0.000,M,,"},
    };
    for (const Case& c : cases) {
        const QTime before = QDateTime::currentDateTimeUtc().time();
        QByteArray gga;
        G2Internet::BuildGga(c.lat, c.lon, c.height, c.solution, c.sats, c.age, QString::fromLatin1(c.base), gga);
        const QTime after = QDateTime::currentDateTimeUtc().time();
        const QRegularExpression rx(QStringLiteral("^\\$GPGGA,(\\d\\d)(\\d\\d)(\\d\\d)\\.00,(.*)\\*([0-9A-F]{2})\r\n$"));
        const auto m = rx.match(QString::fromLatin1(gga));
        ASSERT_TRUE(m.hasMatch()) << gga.constData();
        EXPECT_EQ(m.captured(4).toLatin1(), QByteArray(c.fields));
        EXPECT_EQ(m.captured(5).toLatin1(), nmeaChecksum(gga.left(gga.indexOf('*'))));
        const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        EXPECT_TRUE(t == QTime(before.hour(), before.minute(), before.second()) ||
                    t == QTime(after.hour(), after.minute(), after.second()))
            << "GGA time " << t.toString().toStdString() << " is not UTC " << before.toString().toStdString();
    }
    if (oldTz.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST(NtripBuilders, DottedAddresses)
{
    struct Case
    {
        const char* host;
        int dotted;
        int octets[4];
    };
    const Case cases[] = {
        {"192.168.1.20", 1, {192, 168, 1, 20}},
        {"0.0.0.0", 1, {0, 0, 0, 0}},
        {"255.255.255.255", 1, {255, 255, 255, 255}},
        {"256.1.1.1", 0, {0, 1, 1, 1}},
        {"10.1.1", 0, {10, 1, 1, 0}},
        {"caster.example.org", 0, {0, 0, 0, 0}},
        {"1..2.3", 0, {1, 0, 2, 3}},
        {"", 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(G2Internet::IsDottedAddress(c.host), c.dotted) << c.host;
        if (c.dotted) {
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(G2Internet::GetAddressOctet(c.host, i), c.octets[i]) << c.host << " " << i;
        }
    }
    EXPECT_EQ(G2Internet::GetAddressOctet("1.2.3.4", 4), 0);
    EXPECT_EQ(G2Internet::IsDottedAddress(nullptr), 0);
}

TEST(NtripBuilders, SourcetableEntry)
{
    G2DataNTRIPMountpoint m;
    ASSERT_EQ(G2Internet::ParseSourcetableEntry(
                  QStringLiteral("STR;VRS3;Kassel;RTCM 3.2;1004(1),1006(10);2;GPS+GLO;NET1;DEU;51.32;9.50;0;1;gen;none;B;N;9600;m\"; \"x"),
                  &m),
              1);
    EXPECT_EQ(m.m_Mountpoint, QStringLiteral("VRS3"));
    EXPECT_EQ(m.m_Format, QStringLiteral("RTCM 3.2"));
    EXPECT_DOUBLE_EQ(m.m_Latitude, 51.32);
    EXPECT_EQ(m.m_Nmea, 1); // a network solution wants the rover's position
    EXPECT_EQ(G2Internet::ParseSourcetableEntry(QStringLiteral("STR;"), &m), 0);
    EXPECT_EQ(G2Internet::ParseSourcetableEntry(QStringLiteral("STR;A"), nullptr), 0);
}
