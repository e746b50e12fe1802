#include "gnss/core/G2DataNTRIP.h"
#include "support/TestSupport.h"
#include "ToolRunner.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

namespace {
QByteArray ReadFixture(const char* name)
{
    QFile f(qvtest::dataFile(QStringLiteral("gnss/") + QString::fromLatin1(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(NtripMountpoint, FormatCodes)
{
    const std::pair<const char*, int> cases[] = {
        {"rtcm 3.2", 2},          {"CMR+", 4},        {"RTCM 2.3 CMR", 4}, {"CMR RTCM 3", 2}, {"Tolvane 4G", 512},
        {"RTCM 3 TOLVANE", 2},    {"RAW", 0},         {"RTCM2", 1},        {"tolvane", 16},   {"", 0},
    };
    for (const auto& c : cases) {
        G2DataNTRIPMountpoint m;
        m.m_Format = QString::fromLatin1(c.first);
        m.UpdateFormatCode();
        EXPECT_EQ(m.m_FormatCode, c.second) << c.first;
    }
}

TEST(NtripMountpoint, Defaults)
{
    G2DataNTRIPMountpoint m;
    EXPECT_EQ(m.m_Carrier, 2);
    EXPECT_EQ(m.m_Solution, 1);
    EXPECT_EQ(m.m_Nmea, 0);
    EXPECT_EQ(m.m_Compression, QStringLiteral("none"));
    EXPECT_EQ(m.m_FormatCode, 0);
}

TEST(NtripMountpoint, StrLines)
{
    G2DataNTRIPMountpoint m;
    ASSERT_EQ(m.ParseSourcetableEntry(QStringLiteral(
                  "STR;FFMJ00DEU0;Frankfurt;RTCM 3.3;1005(10),1074(1);2;GPS+GLO+GAL+BDS;EXA;DEU;50.09;8.66;0;0;"
                  "JAVAD TRE_3 DELTA;none;B;N;9600;misc")),
              1);
    EXPECT_EQ(m.m_Mountpoint, QStringLiteral("FFMJ00DEU0"));
    EXPECT_EQ(m.m_Identifier, QStringLiteral("Frankfurt"));
    EXPECT_EQ(m.m_Format, QStringLiteral("RTCM 3.3"));
    EXPECT_EQ(m.m_FormatDetails, QStringLiteral("1005(10),1074(1)"));
    EXPECT_EQ(m.m_Carrier, 2);
    EXPECT_EQ(m.m_NavSystem, QStringLiteral("GPS+GLO+GAL+BDS"));
    EXPECT_EQ(m.m_Network, QStringLiteral("EXA"));
    EXPECT_EQ(m.m_Country, QStringLiteral("DEU"));
    EXPECT_DOUBLE_EQ(m.m_Latitude, 50.09);
    EXPECT_DOUBLE_EQ(m.m_Longitude, 8.66);
    EXPECT_EQ(m.m_Nmea, 0);
    EXPECT_EQ(m.m_Solution, 0);
    EXPECT_EQ(m.m_Generator, QStringLiteral("JAVAD TRE_3 DELTA"));
    EXPECT_EQ(m.m_Authentication, QStringLiteral("B"));
    EXPECT_EQ(m.m_Fee, QStringLiteral("N"));
    EXPECT_EQ(m.m_Bitrate, QStringLiteral("9600"));
    EXPECT_EQ(m.m_Misc, QStringLiteral("misc"));

    // A network solution always wants the rover's position; so does a line
    // without the NMEA field.
    G2DataNTRIPMountpoint net;
    ASSERT_EQ(net.ParseSourcetableEntry(QStringLiteral("STR;VRS;x;RTCM 3;;2;GPS;N;DEU;1;2;0;1")), 1);
    EXPECT_EQ(net.m_Nmea, 1);
    G2DataNTRIPMountpoint shortLine;
    ASSERT_EQ(shortLine.ParseSourcetableEntry(QStringLiteral("STR;SHORT;Somewhere")), 1);
    EXPECT_EQ(shortLine.m_Nmea, 1);
    EXPECT_EQ(shortLine.m_Carrier, 2);   // missing fields keep their values
    EXPECT_EQ(shortLine.m_Compression, QStringLiteral("none"));

    // Quoted fields joined by ";" become one field.
    G2DataNTRIPMountpoint quoted;
    ASSERT_EQ(quoted.ParseSourcetableEntry(QStringLiteral("STR;Q1;\"A\";\"B\";RTCM 3")), 1);
    EXPECT_EQ(quoted.m_Identifier, QStringLiteral("\"A,B\""));
    EXPECT_EQ(quoted.m_Format, QStringLiteral("RTCM 3"));

    // No mountpoint: not a mountpoint line.
    G2DataNTRIPMountpoint none;
    EXPECT_EQ(none.ParseSourcetableEntry(QStringLiteral("STR;")), 0);
    EXPECT_EQ(none.ParseSourcetableEntry(QStringLiteral("STR;;Ident;RTCM 3")), 0);
}

TEST(NtripSourcetable, AddFindUpdate)
{
    G2DataNTRIPSourcetable t;
    G2DataNTRIPMountpoint a;
    a.m_Mountpoint = QStringLiteral("VRS3");
    a.m_Format = QStringLiteral("RTCM 3.2");
    a.m_FormatCode = 99;   // recomputed on the copy
    t.AddMountpoint(a);
    G2DataNTRIPMountpoint b;
    b.m_Mountpoint = QStringLiteral("vrs3");
    b.m_Identifier = QStringLiteral("second");
    t.AddMountpoint(b);
    ASSERT_EQ(t.GetCount(), 1);
    EXPECT_EQ(t.GetAt(0)->m_FormatCode, 2);
    EXPECT_TRUE(t.GetAt(0)->m_Identifier.isEmpty());
    EXPECT_EQ(a.m_FormatCode, 99);   // the caller's record is not touched
    EXPECT_EQ(t.GetAt(1), nullptr);

    G2DataNTRIPMountpoint c;
    c.m_Mountpoint = QStringLiteral("Vrs3b");
    t.AddMountpoint(c);
    EXPECT_EQ(t.FindMountpoint(QStringLiteral("VRS3B")), t.GetAt(1));
    EXPECT_EQ(t.FindMountpoint(QByteArray("vrs3")), t.GetAt(0));
    EXPECT_EQ(t.FindMountpoint(QStringLiteral("VRS")), nullptr);

    G2DataNTRIPMountpoint u;
    u.m_Mountpoint = QStringLiteral("VRS3");
    u.m_Format = QStringLiteral("CMR+");
    u.m_Identifier = QStringLiteral("updated");
    t.UpdateMountpoint(u);
    EXPECT_EQ(t.GetAt(0)->m_Identifier, QStringLiteral("updated"));
    EXPECT_EQ(t.GetAt(0)->m_FormatCode, 4);
    u.m_Mountpoint = QStringLiteral("NOPE");
    t.UpdateMountpoint(u);
    EXPECT_EQ(t.GetCount(), 2);
    t.RemoveAll();
    EXPECT_EQ(t.GetCount(), 0);
}

TEST(NtripSourcetable, CasterAnswerFixture)
{
    const QByteArray answer = ReadFixture("sourcetable.txt");
    ASSERT_FALSE(answer.isEmpty());
    G2DataNTRIPSourcetable t;
    ASSERT_EQ(t.ParseSourcetable(answer), 1);
    ASSERT_EQ(t.GetCount(), 3);   // CAS and NET lines are not mountpoints; vrs3 repeats VRS3
    EXPECT_EQ(t.GetAt(0)->m_Mountpoint, QStringLiteral("FFMJ00DEU0"));
    EXPECT_EQ(t.GetAt(1)->m_Identifier, QStringLiteral("Network RTK"));
    EXPECT_EQ(t.GetAt(1)->m_FormatCode, 2);
    const G2DataNTRIPMountpoint* old = t.FindMountpoint(QStringLiteral("oldcmr"));
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->m_FormatCode, 4);
    EXPECT_EQ(old->m_Carrier, 1);
    EXPECT_DOUBLE_EQ(old->m_Latitude, 49.9);   // the leading number of "49.9x"
    EXPECT_EQ(old->m_Nmea, 1);                 // empty NMEA field
    EXPECT_EQ(old->m_Solution, 0);
}

TEST(NtripSourcetable, MalformedAnswersFailAndLeaveNoTable)
{
    G2DataNTRIPSourcetable t;
    const QByteArray bad = ReadFixture("sourcetable-malformed.txt");
    ASSERT_FALSE(bad.isEmpty());
    EXPECT_EQ(t.ParseSourcetable(bad), 0);
    EXPECT_EQ(t.GetCount(), 0);

    // Cut off before the end mark.
    QByteArray cut = ReadFixture("sourcetable.txt");
    cut.truncate(cut.indexOf("ENDSOURCETABLE"));
    EXPECT_EQ(t.ParseSourcetable(cut), 0);
    EXPECT_EQ(t.GetCount(), 0);

    // Bytes outside printable ASCII are dropped; an unfinished line is no mountpoint.
    QByteArray noisy("STR;A\x01\xFF" "B;id;RTCM 3;;2;GPS;N;DEU;1;2;0;0\r\nSTR;HALF;x\r\nSTR;TAIL;never ended");
    noisy.append("ENDSOURCETABLE");
    ASSERT_EQ(t.ParseSourcetable(noisy), 1);
    ASSERT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.GetAt(0)->m_Mountpoint, QStringLiteral("AB"));
    EXPECT_EQ(t.FindMountpoint(QStringLiteral("TAIL")), nullptr);
    EXPECT_EQ(t.ParseSourcetable(QByteArray()), 0);
}

// RTKLIB's str2str serving as an NTRIP caster is our peer.
TEST(NtripSourcetable, RealCasterAnswer)
{
    if (!HaveTool(QStringLiteral("str2str")))
        GTEST_SKIP() << "str2str (rtklib) is not installed";
    const QString str = QStringLiteral(
        "Qv Test;RTCM 3.2;1004(1),1005(10),1012(1);2;GPS+GLO;QV;DEU;50.09;8.66;0;0;str2str;none;B;N;9600;test");
    QProcess caster;
    const quint16 port = StartStr2StrCaster(caster, QStringLiteral("QVTEST"), str);
    ASSERT_NE(port, 0);

    const QByteArray answer = FetchSourcetable(port);
    caster.kill();
    caster.waitForFinished(3000);

    ASSERT_TRUE(answer.startsWith("SOURCETABLE 200 OK")) << answer.constData();
    G2DataNTRIPSourcetable t;
    ASSERT_EQ(t.ParseSourcetable(answer), 1) << answer.constData();
    ASSERT_EQ(t.GetCount(), 1);
    const G2DataNTRIPMountpoint* m = t.FindMountpoint(QStringLiteral("qvtest"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_Identifier, QStringLiteral("Qv Test"));
    EXPECT_EQ(m->m_FormatCode, 2);
    EXPECT_EQ(m->m_FormatDetails, QStringLiteral("1004(1),1005(10),1012(1)"));
    EXPECT_EQ(m->m_NavSystem, QStringLiteral("GPS+GLO"));
    EXPECT_DOUBLE_EQ(m->m_Latitude, 50.09);
    EXPECT_DOUBLE_EQ(m->m_Longitude, 8.66);
    EXPECT_EQ(m->m_Solution, 0);
    EXPECT_EQ(m->m_Nmea, 0);
    EXPECT_EQ(m->m_Authentication, QStringLiteral("B"));
    EXPECT_EQ(m->m_Misc, QStringLiteral("test"));
}

// A line read beside its neighbour takes the neighbour's texts only where
// they are the same: its own elsewhere, its defaults for empty fields; the
// numbers read as the field reader reads them, plain or not.
TEST(NtripMountpoint, NeighbourLineSharesOnlyEqualTexts)
{
    G2DataNTRIPMountpoint first;
    ASSERT_EQ(first.ParseSourcetableEntry(QStringLiteral(
                  "STR;A;Alpha;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.5;8.25;1;1;gen;gzip;B;Y;9600;misc")),
              1);
    struct Case { const char* line; const char* mp; const char* format; const char* compression; const char* fee;
                  int carrier; double lat, lon; int nmea, solution; };
    const Case cases[] = {
        {"STR;B;Beta;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.5;8.25;1;1;gen;gzip;B;Y;9600;misc", "B", "RTCM 3.2", "gzip", "Y", 2, 50.5, 8.25, 1, 1},
        {"STR;C;Gamma;CMR;;1;GPS;NET;DEU;-1.5e1;+3;0;0;gen;;B;;9600;misc", "C", "CMR", "none", "", 1, -15, 3, 0, 0},
        {"STR;D;Delta;RTCM 3;;{2};GPS;NET;DEU;49.9x;7,5;0;0", "D", "RTCM 3", "none", "", 2, 49.9, 7, 0, 0},
        {"STR;E;Eps;RTCM 3;;-;GPS;NET;DEU;;;+-1;99999999999", "E", "RTCM 3", "none", "", 0, 0, 0, 0, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        G2DataNTRIPMountpoint m;
        ASSERT_EQ(m.ParseSourcetableEntry(QString::fromLatin1(c.line), &first), 1);
        EXPECT_EQ(m.m_Mountpoint, QLatin1String(c.mp));
        EXPECT_EQ(m.m_Format, QLatin1String(c.format));
        EXPECT_EQ(m.m_Compression, QLatin1String(c.compression));
        EXPECT_EQ(m.m_Fee, QLatin1String(c.fee));
        EXPECT_EQ(m.m_Carrier, c.carrier);
        EXPECT_DOUBLE_EQ(m.m_Latitude, c.lat);
        EXPECT_DOUBLE_EQ(m.m_Longitude, c.lon);
        EXPECT_EQ(m.m_Nmea, c.nmea);
        EXPECT_EQ(m.m_Solution, c.solution);
        // The same line read alone gives the same record.
        G2DataNTRIPMountpoint alone;
        ASSERT_EQ(alone.ParseSourcetableEntry(QString::fromLatin1(c.line)), 1);
        EXPECT_EQ(alone.m_Identifier, m.m_Identifier);
        EXPECT_EQ(alone.m_Carrier, m.m_Carrier);
        EXPECT_DOUBLE_EQ(alone.m_Latitude, m.m_Latitude);
        EXPECT_EQ(alone.m_Solution, m.m_Solution);
    }
}

// A whole answer gives, line by line, the record each line gives read alone
// (its format code worked out from its own format), on lines built to trip
// a quicker reading: formats that change and come back, quoted separators,
// fields past the last one, empty fields, names differing in case only,
// and a byte that is dropped so that the answer is read from a clean copy.
TEST(NtripSourcetable, AnAnswerReadsAsItsLinesReadAlone)
{
    const QList<QByteArray> lines = {
        "STR;Aa1;One;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.5;8.25;1;1;gen;none;B;N;9600;misc",
        "STR;Bb2;Two;CMR+;;1;GPS;NET;DEU;50.5;8.25;0;0;gen;none;B;N;9600;misc",
        "STR;Cc3;Three;CMR+;;1;GPS;NET;DEU;51;9;0;0",
        "STR;Dd4;Four;RTCM 3.2;1004(1);2;GPS;NET;DEU;50.5;8.25;1;1;gen;none;B;N;9600;misc;extra;more",
        "STR;Ee5;Fi\";\"ve;Tolvane 4G;;2;GPS;NET;DEU;50.5;8.25;1;1;gen;;;;;",
        "STR;aA1;Again;RAW;;2;GPS;NET;DEU;1;2;0;0",
        "STR;Ff6;;;;;;;;;;;;;;;;;;;",
        "STR;GG7;Seven;rtcm 2.3;;x;GPS;NET;DEU;1.5e1;-2;;",
    };
    for (const bool noisy : {false, true}) {
        SCOPED_TRACE(noisy ? "with a dropped byte" : "clean");
        QByteArray answer = "SOURCETABLE 200 OK\r\n\r\n";
        for (const QByteArray& l : lines)
            answer += l + "\r\n";
        answer += "ENDSOURCETABLE\r\n";
        if (noisy)
            answer.insert(answer.indexOf("Three"), '\x01');
        G2DataNTRIPSourcetable t;
        ASSERT_EQ(t.ParseSourcetable(answer), 1);
        ASSERT_EQ(t.GetCount(), lines.size() - 1) << "aA1 repeats Aa1";
        int at = 0;
        for (const QByteArray& l : lines) {
            G2DataNTRIPMountpoint alone;
            ASSERT_EQ(alone.ParseSourcetableEntry(QString::fromLatin1(l)), 1);
            if (alone.m_Mountpoint == QLatin1String("aA1"))
                continue;
            alone.UpdateFormatCode();
            const G2DataNTRIPMountpoint* m = t.GetAt(at++);
            ASSERT_NE(m, nullptr);
            SCOPED_TRACE(l.constData());
            EXPECT_EQ(m->m_Mountpoint, alone.m_Mountpoint);
            EXPECT_EQ(m->m_Identifier, alone.m_Identifier);
            EXPECT_EQ(m->m_Format, alone.m_Format);
            EXPECT_EQ(m->m_FormatCode, alone.m_FormatCode);
            EXPECT_EQ(m->m_FormatDetails, alone.m_FormatDetails);
            EXPECT_EQ(m->m_Carrier, alone.m_Carrier);
            EXPECT_EQ(m->m_NavSystem, alone.m_NavSystem);
            EXPECT_DOUBLE_EQ(m->m_Latitude, alone.m_Latitude);
            EXPECT_DOUBLE_EQ(m->m_Longitude, alone.m_Longitude);
            EXPECT_EQ(m->m_Nmea, alone.m_Nmea);
            EXPECT_EQ(m->m_Solution, alone.m_Solution);
            EXPECT_EQ(m->m_Compression, alone.m_Compression);
            EXPECT_EQ(m->m_Fee, alone.m_Fee);
            EXPECT_EQ(m->m_Misc, alone.m_Misc);
            EXPECT_EQ(t.FindMountpoint(m->m_Mountpoint.toUpper()), m);
            EXPECT_EQ(t.FindMountpoint(m->m_Mountpoint.toLower()), m);
        }
        EXPECT_EQ(t.GetAt(1)->m_FormatCode, 4);
        EXPECT_EQ(t.GetAt(3)->m_FormatCode, 2) << "a format met again after another";
        EXPECT_EQ(t.GetAt(4)->m_Identifier, QStringLiteral("Fi,ve"));
        EXPECT_EQ(t.GetAt(3)->m_Misc, QStringLiteral("misc"));
    }
}

// Names are found whatever their case, outside ASCII too, as folding gives.
TEST(NtripSourcetable, NamesAreFoundInAnyCase)
{
    G2DataNTRIPSourcetable t;
    for (const char* name : {"ABC", "abd", "MiXeD_9", "\xc3\x84rger", "\xce\xa3igma", "AZ@[`{z"}) {
        G2DataNTRIPMountpoint m;
        m.m_Mountpoint = QString::fromUtf8(name);
        t.AddMountpoint(m);
    }
    ASSERT_EQ(t.GetCount(), 6);
    const std::pair<const char*, int> cases[] = {
        {"abc", 0}, {"ABC", 0}, {"AbC", 0}, {"ABD", 1}, {"mixed_9", 2}, {"MIXED_9", 2},
        {"\xc3\xa4rger", 3}, {"\xc3\x84RGER", 3}, {"\xcf\x83igma", 4}, {"\xce\xa3IGMA", 4},
        {"az@[`{Z", 5}, {"AZ@[`{Z", 5}, {"az@{`[z", -1},
        {"ab", -1}, {"abc ", -1}, {"arger", -1}, {"", -1},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(t.FindMountpoint(QString::fromUtf8(name)), t.GetAt(index)) << name;
    G2DataNTRIPMountpoint again;
    again.m_Mountpoint = QStringLiteral("mIxEd_9");
    t.AddMountpoint(again);
    EXPECT_EQ(t.GetCount(), 6) << "a name met again in another case is refused";
}
