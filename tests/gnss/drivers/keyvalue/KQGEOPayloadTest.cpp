// Every payload the KQ GEO driver sends, read back by a Python struct
// reader written from the receiver's field tables, not from our writer.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <cstring>

#include "gnss/config/structProfileG2.h"
#include "gnss/drivers/keyvalue/G2KQGEOFrames.h"

namespace {

// Input lines "<kind> <hex payload>"; output "<kind> key=value ..." per line.
const char* const kReader = R"PY(
import struct, sys
def text(b, at, n):
    return b[at:at+n].split(b'\0')[0].decode('latin-1').replace(' ', '_')
HEAD = [('zero', 0, 'B'), ('elev', 1, 'B'), ('ant', 2, 'f')]
LAYOUTS = {
 '101': (6, HEAD),
 '104': (182, HEAD + [('link', 6, 'B'), ('apn', 7, 31), ('ip', 38, 16), ('port', 54, 'H'), ('mount', 56, 21),
                      ('format', 77, 21), ('user', 98, 21), ('password', 119, 21), ('gsmuser', 140, 21),
                      ('gsmpassword', 161, 21)]),
 '106': (115, HEAD + [('fmt', 6, 'B'), ('link', 7, 'B'), ('channel', 8, 'B'), ('power', 9, 'B'), ('apn', 10, 31),
                      ('ip', 41, 16), ('port', 57, 'H'), ('baseid', 59, 13), ('gsmuser', 72, 21),
                      ('gsmpassword', 93, 21), ('logging', 114, 'B')]),
 '105': (126, HEAD + [('lat', 6, 'd'), ('lon', 14, 'd'), ('h', 22, 'd'), ('fmt', 30, 'B'), ('link', 31, 'B'),
                      ('channel', 32, 'B'), ('power', 33, 'B'), ('apn', 34, 31), ('ip', 65, 16), ('port', 81, 'H'),
                      ('gsmuser', 83, 21), ('gsmpassword', 104, 21), ('logging', 125, 'B')]),
 '211': (133, [('apn', 0, 31), ('ip', 31, 16), ('port', 47, 'H'), ('user', 49, 21), ('password', 70, 21),
               ('gsmuser', 91, 21), ('gsmpassword', 112, 21)]),
 '131': (23, [('ant', 0, 'f')]),
}
for line in sys.stdin:
    kind, hexed = line.split()
    b = bytes.fromhex(hexed)
    size, fields = LAYOUTS[kind]
    out = [kind, 'size=%d' % len(b)]
    if len(b) == size:
        for name, at, f in fields:
            v = text(b, at, f) if isinstance(f, int) else struct.unpack_from('<' + f, b, at)[0]
            out.append('%s=%s' % (name, ('%.6f' % v) if isinstance(v, float) else v))
    if kind == '131':
        out.append('rest=%s' % b[4:].hex())
    print(' '.join(out))
)PY";

// Turns a reader line into a map, so the order of the fields does not matter. The first word, the
// kind, is dropped. "apn=" gives an entry with an empty value, so a field that must be empty is
// compared as well.
QMap<QString, QString> fields(const QString& line)
{
    QMap<QString, QString> m;
    for (const QString& kv : line.split(u' ').mid(1)) {
        const qsizetype eq = kv.indexOf(u'=');
        m.insert(kv.left(eq), kv.mid(eq + 1));
    }
    return m;
}

// Cuts at size - 1 and always leaves a terminating zero. The size is that of the profile's own
// array, not of the receiver's field, which lets the length tests store a text too long to send.
void setText(char* field, std::size_t size, const char* value)
{
    std::memset(field, 0, size);
    std::strncpy(field, value, size - 1);
}

structProfileG2 profile()
{
    structProfileG2 p;
    setText(p.Mobile.GSM.APN, sizeof p.Mobile.GSM.APN, "internet.example.net");
    setText(p.Mobile.GSM.Username, sizeof p.Mobile.GSM.Username, "gsmuser");
    // Exactly 21 characters, the full width of its field in the payloads, so it is sent with no
    // zero behind it and must still read back whole.
    setText(p.Mobile.GSM.Password, sizeof p.Mobile.GSM.Password, "gsm-pass-21-chars-ok!");
    setText(p.NTRIP.IPAddress, sizeof p.NTRIP.IPAddress, "192.168.100.200");
    p.NTRIP.Port = 2101;
    setText(p.NTRIP.CasterMountpoint, sizeof p.NTRIP.CasterMountpoint, "VRS_RTCM3");
    setText(p.NTRIP.Username, sizeof p.NTRIP.Username, "surveyor");
    setText(p.NTRIP.Password, sizeof p.NTRIP.Password, "s3cret");
    // Differs from the NTRIP address and port above, so a payload that takes its server from the
    // wrong part of the profile shows up.
    setText(p.NetServer.IPAddress, sizeof p.NetServer.IPAddress, "10.0.0.7");
    p.NetServer.Port = 40001;
    setText(p.NetServer.BaseID, sizeof p.NetServer.BaseID, "BASE-0000012");
    return p;
}

} // namespace

TEST(KQGEOPayload, EveryPayloadReadsBackByTheFieldTables)
{
    // Looks for the same absolute path that is started below, so a python3 elsewhere on the search
    // path does not count.
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "python3 is not installed";
    const structProfileG2 p = profile();
    // Rover and base get different link and format codes, so a mix-up between them changes the
    // output.
    kqgeo::Shared s;
    s.elevationCode = 10;
    // 1.75 is exact in binary, so neither the float field nor the base height sum brings in a
    // rounding difference.
    s.antennaHeight = 1.75f;
    s.roverLink = 0;
    s.baseLink = 2;
    s.roverFormat = 3;
    s.baseFormat = 4;
    s.channel = 7;
    s.power = 104;
    s.logging = 1;
    struct Case
    {
        const char* kind;
        kqgeo::Payload payload;
        QMap<QString, QString> expected;
    };
    const QString head = QStringLiteral("zero=0 elev=10 ant=1.750000 ");
    // The "x" stands where the reader prints the kind, which fields() throws away.
    auto map = [](const QString& kvs) { return fields(QStringLiteral("x ") + kvs); };
    // The last argument of the 104, 106 and 105 builders decides whether the texts and ports are
    // filled in; without it they must read back empty or 0, while the size stays the same. The
    // base height includes the antenna: 500 + 1.75 gives 501.75. The reader prints the fields just
    // when the size is right, so a wrong size fails on the missing keys too.
    const QList<Case> cases = {
        {"101", kqgeo::PlainPayload(s), map(head + "size=6")},
        {"104", kqgeo::RoverNtripPayload(s, p, 2, true),
         map(head + "size=182 link=0 apn=internet.example.net ip=192.168.100.200 port=2101 mount=VRS_RTCM3 "
                    "format=RTCM_3 user=surveyor password=s3cret gsmuser=gsmuser gsmpassword=gsm-pass-21-chars-ok!")},
        {"104", kqgeo::RoverNtripPayload(s, p, 8, false),
         map(head + "size=182 link=0 apn= ip= port=0 mount= format=CMR user= password= gsmuser= gsmpassword=")},
        {"106", kqgeo::RoverRadioPayload(s, p, false),
         map(head + "size=115 fmt=3 link=0 channel=7 power=104 apn= ip= port=0 baseid= gsmuser= gsmpassword= "
                    "logging=1")},
        {"106", kqgeo::RoverRadioPayload(s, p, true),
         map(head + "size=115 fmt=3 link=0 channel=7 power=104 apn=internet.example.net ip=10.0.0.7 port=40001 "
                    "baseid=BASE-0000012 gsmuser=gsmuser gsmpassword=gsm-pass-21-chars-ok! logging=1")},
        {"105", kqgeo::BasePayload(s, p, 48.125, -11.5, 500.0, true),
         map(head + "size=126 lat=48.125000 lon=-11.500000 h=501.750000 fmt=4 link=2 channel=7 power=104 "
                    "apn=internet.example.net ip=10.0.0.7 port=40001 gsmuser=gsmuser "
                    "gsmpassword=gsm-pass-21-chars-ok! logging=1")},
        {"105", kqgeo::BasePayload(s, p, 1.0, 2.0, 3.0, false),
         map(head + "size=126 lat=1.000000 lon=2.000000 h=4.750000 fmt=4 link=2 channel=7 power=104 apn= ip= "
                    "port=0 gsmuser= gsmpassword= logging=1")},
        {"211", kqgeo::SourcetablePayload(p),
         map("size=133 apn=internet.example.net ip=192.168.100.200 port=2101 user=surveyor password=s3cret "
             "gsmuser=gsmuser gsmpassword=gsm-pass-21-chars-ok!")},
        {"131", kqgeo::AntennaPayload(2.5f),
         map("size=23 ant=2.500000 rest=" + QString(38, u'0'))},
    };
    QByteArray input;
    for (const Case& c : cases) {
        // A refused payload stops the test here and names the text that did not fit, before it can
        // upset the reader's input.
        ASSERT_TRUE(c.payload.ok()) << c.kind << " " << c.payload.tooLong.toStdString();
        input += QByteArray(c.kind) + ' ' + c.payload.bytes.toHex() + '\n';
    }
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader)});
    ASSERT_TRUE(py.waitForStarted(10000));
    py.write(input);
    // The reader loops until its input ends; without this it would never finish and the wait below
    // would run out.
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList lines = QString::fromLatin1(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // One line per payload, which makes the indexing below valid. If the script broke off, its
    // error output is shown.
    ASSERT_EQ(lines.size(), cases.size()) << py.readAllStandardError().toStdString();
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        EXPECT_EQ(fields(lines[i]), cases[i].expected);
    }
}

TEST(KQGEOPayload, SharedCodeTables)
{
    struct Case
    {
        int value, elevation, roverLink, baseLink, roverFormat, baseFormat;
        const char* formatText;
    };
    // value is used as elevation degrees, link type and format code at once.
    const Case cases[] = {
        {1, 5, 1, 1, 1, 2, "RTCM 2"},     {2, 5, 2, 2, 0, 1, "RTCM 3"}, {4, 5, 1, 1, 2, 3, "CMR"},
        {8, 10, 0, 0, 3, 4, "CMR"},       {12, 10, 1, 1, 0, 1, ""},     {13, 15, 1, 1, 0, 1, ""},
        {1024, 15, 0, 1, 0, 1, ""},       {4096, 15, 1, 1, 3, 6, "CMR"}, {8192, 15, 1, 1, 0, 0, ""},
        {16384, 15, 1, 1, 0, 5, ""},      {16, 15, 1, 1, 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The mask is coded in steps: in these rows 1 to 4 give 5, 8 and 12 give 10, and 13
        // upwards gives 15.
        EXPECT_EQ(kqgeo::ElevationMaskCode(c.value), c.elevation);
        EXPECT_EQ(kqgeo::RoverLinkCode(c.value), c.roverLink);
        EXPECT_EQ(kqgeo::BaseLinkCode(c.value), c.baseLink);
        EXPECT_EQ(kqgeo::RoverFormatCode(c.value), c.roverFormat);
        EXPECT_EQ(kqgeo::BaseFormatCode(c.value), c.baseFormat);
        EXPECT_EQ(kqgeo::FormatText(c.value), QByteArray(c.formatText));
    }
}

TEST(KQGEOPayload, TextsLongerThanTheirFieldAreRefusedNotCut)
{
    // The field pointers lead into p itself, so p has to stay the same object through the whole
    // loop.
    struct Case
    {
        const char* name;
        char* field;
        std::size_t size;
        int width;
    };
    structProfileG2 p = profile();
    const Case cases[] = {
        {"GSM.APN", p.Mobile.GSM.APN, sizeof p.Mobile.GSM.APN, 31},
        {"NTRIP.IPAddress", p.NTRIP.IPAddress, sizeof p.NTRIP.IPAddress, 16},
        {"NTRIP.Password", p.NTRIP.Password, sizeof p.NTRIP.Password, 21},
        {"NTRIP.CasterMountpoint", p.NTRIP.CasterMountpoint, sizeof p.NTRIP.CasterMountpoint, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the field is changed, so each case starts from a profile in which the other
        // texts fit.
        const structProfileG2 saved = p;
        // Exactly the field width must pass: a password of 21 characters fits, since the field
        // needs no terminating zero.
        setText(c.field, c.size, std::string(std::size_t(c.width), 'a').c_str());
        EXPECT_TRUE(kqgeo::RoverNtripPayload({}, p, 2, true).ok());
        EXPECT_TRUE(kqgeo::SourcetablePayload(p).ok());
        // One character more, such as 22 for the password, must be refused. The check is on the
        // rover payload because it holds all four texts; the sourcetable request has no
        // mountpoint.
        setText(c.field, c.size, std::string(std::size_t(c.width) + 1, 'a').c_str());
        const kqgeo::Payload got = kqgeo::RoverNtripPayload({}, p, 2, true);
        EXPECT_FALSE(got.ok());
        EXPECT_EQ(got.tooLong, c.name);
        // Assigns into the same object, so the pointers in cases stay valid.
        p = saved;
    }
    // 14 characters for a field of 13.
    setText(p.NetServer.BaseID, sizeof p.NetServer.BaseID, "BASE-000001234");
    EXPECT_EQ(kqgeo::RoverRadioPayload({}, p, true).tooLong, "NetServer.BaseID");
    // Radio only: the texts are not sent, so they cannot be too long.
    EXPECT_TRUE(kqgeo::RoverRadioPayload({}, p, false).ok());
}
