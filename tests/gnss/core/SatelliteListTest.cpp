/*
 * Checks the satellite list against hand-built satellites, single NMEA sentences and a recorded
 * receiver log. GSV sentences fill the list and replace stale entries group by group, GSA
 * sentences then mark satellites as used and set the DOP values, and EndEpochAt closes the epoch.
 * The GSA step leans on the GSV sentences before it, so the order of calls matters. Time reaches
 * the list only as the tick given to EndEpochAt, which lets the ageing tests jump seconds without
 * waiting.
 */
#include "gnss/core/G2BaseHelpers.h"
#include "gnss/core/G2DataSatellite.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The checksum is computed here rather than typed, so a sentence body can be edited without
// working out a new one.
QString Nmea(const char* body)
{
    QByteArray s(body);
    G2BaseHelpers::AppendNmeaChecksum(s);
    s.chop(2);
    return QString::fromLatin1(s);
}

G2DataSatellite Sat(int prn, int system, int used = 0)
{
    G2DataSatellite s;
    s.m_Prn = prn;
    s.m_System = system;
    s.m_Used = used;
    return s;
}

// Gives (system, PRN) pairs in list order, so a comparison checks order as well as content. GetAt
// returns null past the end, which stops the loop.
std::vector<std::pair<int, int>> Listing(const G2DataSatelliteList& l)
{
    std::vector<std::pair<int, int>> r;
    for (int i = 0; l.GetAt(i); ++i)
        r.emplace_back(l.GetAt(i)->m_System, l.GetAt(i)->m_Prn);
    return r;
}

} // namespace

TEST(SatelliteList, SystemNames)
{
    const std::pair<int, const char*> names[] = {{4, "GPS"},   {8, "GLONASS"}, {16, "Galileo"}, {32, "BDS"},
                                                 {64, "SBAS"}, {256, "QZSS"},  {2, "Unknown"},  {7, "Unknown"}};
    for (const auto& n : names)
        EXPECT_EQ(G2DataSatellite::GetSystemName(n.first), QString::fromLatin1(n.second));
}

TEST(SatelliteList, AddCountUsedAndSort)
{
    G2DataSatelliteList l;
    l.AddOrUpdate(Sat(3, G2SysGlonass), 0);
    l.AddOrUpdate(Sat(12, G2SysGps), 0);
    l.AddOrUpdate(Sat(5, G2SysGps, 1), 0);
    l.AddOrUpdate(Sat(9, G2SysNone), 0);
    EXPECT_EQ(l.GetCount(G2SysAll), 4);
    // G2SysNone counts only satellites whose system is unknown, here PRN 9, while G2SysAll counts
    // the whole list.
    EXPECT_EQ(l.GetCount(G2SysNone), 1);
    EXPECT_EQ(l.GetCount(G2SysGps), 2);
    EXPECT_EQ(l.GetAt(4), nullptr);
    EXPECT_EQ(l.GetAt(-1), nullptr);

    // Updating keeps or takes the used flag as asked.
    l.AddOrUpdate(Sat(5, G2SysGps, 0), 1);
    // Index 2 is PRN 5, because the list keeps insertion order until it is sorted. The stored flag
    // 1 survives the incoming 0.
    EXPECT_EQ(l.GetAt(2)->m_Used, 1);
    l.AddOrUpdate(Sat(5, G2SysGps, 0), 0);
    EXPECT_EQ(l.GetAt(2)->m_Used, 0);
    // System and PRN matched an existing entry, so the updates added none.
    EXPECT_EQ(l.GetCount(G2SysAll), 4);

    EXPECT_EQ(l.SetUsed(12, 1, G2SysNone), 1);   // 2 matches any system
    EXPECT_EQ(l.GetAt(1)->m_Used, 1);
    EXPECT_EQ(l.SetUsed(77, 1, G2SysNone), 0);
    // PRN 3 is in the list, but as GLONASS, so a GPS search misses it.
    EXPECT_EQ(l.SetUsed(3, 1, G2SysGps), 0);

    // Orders by system value, then by PRN; unknown (2) therefore comes before GPS (4).
    EXPECT_EQ(l.SortBySystem(), 4);
    const std::vector<std::pair<int, int>> sorted = {{2, 9}, {4, 5}, {4, 12}, {8, 3}};
    EXPECT_EQ(Listing(l), sorted);

    l.ClearUsed(G2SysAll);
    // After the sort, index 2 is GPS 12, which SetUsed marked above.
    EXPECT_EQ(l.GetAt(2)->m_Used, 0);
    l.RemoveSystem(G2SysGps);
    EXPECT_EQ(l.GetCount(G2SysAll), 2);
    l.RemoveSystem(G2SysAll);
    EXPECT_EQ(l.GetCount(G2SysAll), 0);
}

TEST(SatelliteList, SystemsFromPrn)
{
    G2DataSatelliteList l;
    for (int prn : {5, 40, 70, 0, 97, -3})
        l.AddOrUpdate(Sat(prn, G2SysNone), 0);
    l.AssignSystemsByPrn();
    // PRN 40 becomes SBAS 127 (40 + 87) and 70 becomes GLONASS 6 (70 - 64). Numbers outside the
    // known ranges, here 0, 97 and -3, stay unknown and unchanged.
    const std::vector<std::pair<int, int>> expected = {{4, 5}, {64, 127}, {8, 6}, {2, 0}, {2, 97}, {2, -3}};
    EXPECT_EQ(Listing(l), expected);
}

TEST(SatelliteList, GsvGroupsAndStaleSatellites)
{
    G2DataSatelliteList l;
    l.ParseGsv(nullptr, Nmea("$GPGSV,2,1,05,01,40,083,46,02,17,308,41,12,07,344,39,14,22,228,45"));
    l.ParseGsv(nullptr, Nmea("$GPGSV,2,2,05,40,30,100,33"));
    l.EndEpochAt(1000);
    ASSERT_EQ(l.GetCount(G2SysAll), 5);
    EXPECT_EQ(l.GetCount(G2SysSbas), 1);   // PRN 40 under a GPS talker
    EXPECT_EQ(l.GetAt(0)->m_Elevation, 40);
    EXPECT_EQ(l.GetAt(0)->m_Azimuth, 83);
    EXPECT_EQ(l.GetAt(0)->m_Signal[0], 46.0);

    // Satellite 02 is no longer reported: it goes when the group completes.
    l.ParseGsv(nullptr, Nmea("$GPGSV,2,1,04,01,41,084,47,12,07,344,,14,22,228,45"));
    // Still 01, 02, 12 and 14: sentence 1 of 2 must not remove anything, since 02 could yet follow
    // in sentence 2.
    EXPECT_EQ(l.GetCount(G2SysGps), 4);
    l.ParseGsv(nullptr, Nmea("$GPGSV,2,2,04,40,30,100,33"));
    EXPECT_EQ(l.GetCount(G2SysGps), 3);
    // With 02 gone, index 1 is PRN 12; its earlier 39 is overwritten, not kept.
    EXPECT_EQ(l.GetAt(1)->m_Signal[0], 0.0);   // an empty signal field gives 0
    l.EndEpochAt(2000);

    // A group cut off before its last sentence leaves the stale ones.
    l.ParseGsv(nullptr, Nmea("$GPGSV,2,1,02,01,41,084,47"));
    EXPECT_EQ(l.GetCount(G2SysGps), 3);
    l.EndEpochAt(3000);

    // An 11-field sentence adds nothing.
    G2DataSatelliteList m;
    m.ParseGsv(nullptr, Nmea("$GLGSV,1,1,01,70,10,200,30,1,2"));
    EXPECT_EQ(m.GetCount(G2SysAll), 0);
    // Not a GSV sentence.
    m.ParseGsv(nullptr, Nmea("$GPGSA,A,3,01,,,,,,,,,,,,2.0,1.0,1.5"));
    EXPECT_EQ(m.GetCount(G2SysAll), 0);
}

TEST(SatelliteList, GsaBelongsToTheGsvGroupOfTheSameRank)
{
    G2DataSatelliteList l;
    l.ParseGsv(nullptr, Nmea("$GPGSV,1,1,02,05,40,083,46,07,17,308,41"));
    l.ParseGsv(nullptr, Nmea("$GLGSV,1,1,02,05,40,083,46,70,17,308,41"));
    l.ParseGsv(nullptr, Nmea("$GAGSV,1,1,01,05,40,083,46"));
    // These GSA sentences carry no system ID, so the first goes to the GPS group, the second to
    // GLONASS and the third to Galileo. The last argument is 1 for the first GSA of the run and 0
    // for those that follow.
    l.ParseGsa(nullptr, Nmea("$GNGSA,A,3,05,07,,,,,,,,,,,1.8,0.9,1.5"), 1);
    l.ParseGsa(nullptr, Nmea("$GNGSA,A,3,70,,,,,,,,,,,,1.8,0.9,1.5"), 0);
    l.ParseGsa(nullptr, Nmea("$GNGSA,A,3,05,,,,,,,,,,,,1.8,0.9,1.5"), 0);
    // A fourth GSA has no GSV group of its rank, so its 9.9 values must not replace the DOPs.
    l.ParseGsa(nullptr, Nmea("$GNGSA,A,3,07,,,,,,,,,,,,9.9,9.9,9.9"), 0);
    EXPECT_EQ(l.m_Pdop, 1.8);
    EXPECT_EQ(l.m_Hdop, 0.9);
    EXPECT_EQ(l.m_Vdop, 1.5);
    int used[3] = {0, 0, 0};
    for (int i = 0; l.GetAt(i); ++i) {
        const auto* s = l.GetAt(i);
        if (s->m_Used)
            used[s->m_System == G2SysGps ? 0 : s->m_System == G2SysGlonass ? 1 : 2]++;
    }
    EXPECT_EQ(used[0], 2);
    EXPECT_EQ(used[1], 1);   // 70 is the GLONASS one; its 05 stays unused
    EXPECT_EQ(used[2], 1);
    l.EndEpochAt(20000);
}

TEST(SatelliteList, GsaWithSystemIdAndAgeing)
{
    G2DataSatelliteList l;
    l.AddOrUpdate(Sat(11, G2SysGps), 0);
    l.AddOrUpdate(Sat(11, G2SysGalileo), 0);
    // The trailing 3 is the NMEA system ID for Galileo. It decides between the two satellites with
    // PRN 11.
    l.ParseGsa(nullptr, Nmea("$GNGSA,A,3,11,,,,,,,,,,,,1.2,0.8,0.9,3"), 0);
    EXPECT_EQ(l.GetAt(0)->m_Used, 0);
    EXPECT_EQ(l.GetAt(1)->m_Used, 1);
    l.EndEpochAt(50000);   // Galileo seen, GPS not: nothing of Galileo ages

    // The GSA marked only Galileo, so GPS gets its flag by hand to give the last check something
    // to clear.
    l.SetUsed(11, 1, G2SysGps);
    l.EndEpochAt(55000);   // Galileo 5 s old: kept
    EXPECT_EQ(l.GetAt(1)->m_Used, 1);
    l.EndEpochAt(60001);   // Galileo just over 10 s: cleared; GPS long unseen: cleared
    EXPECT_EQ(l.GetAt(1)->m_Used, 0);
    EXPECT_EQ(l.GetAt(0)->m_Used, 0);

    // A wrapping tick counter does not clear early.
    G2DataSatelliteList w;
    w.AddOrUpdate(Sat(3, G2SysGps), 0);
    w.ParseGsa(nullptr, Nmea("$GNGSA,A,3,03,,,,,,,,,,,,1.2,0.8,0.9,1"), 0);
    w.EndEpochAt(0xFFFFF000u);
    w.SetUsed(3, 1, G2SysGps);
    // Unsigned 32-bit subtraction gives 0x1F00, or 7936 ms, which is below the 10 s limit although
    // the new tick is the smaller number.
    w.EndEpochAt(0x00000F00u);   // 7.9 s later across the wrap
    EXPECT_EQ(w.GetAt(0)->m_Used, 1);
}

TEST(SatelliteList, CopiesAndReset)
{
    G2DataSatelliteList a;
    a.AddOrUpdate(Sat(1, G2SysGps, 1), 0);
    a.AddOrUpdate(Sat(2, G2SysGps), 0);
    a.m_Pdop = 3;
    a.m_SatsUsed = 1;
    a.m_ListMarker = 7;
    a.m_SignalMask = 55;
    G2DataSatelliteList b;
    EXPECT_EQ(b.m_SignalMask, 1u); // NMEA gives one signal value
    b.AddOrUpdate(Sat(9, G2SysGlonass), 0);
    // The copy replaces the list: GLONASS 9 is gone and the return value is the number of
    // satellites copied.
    EXPECT_EQ(b.CopyFrom(a, 1), 2);
    EXPECT_EQ(b.GetCount(G2SysAll), 2);
    EXPECT_EQ(b.m_Pdop, 0);   // mode other than 0 copies only satellites
    EXPECT_EQ(b.m_SignalMask, 1u);
    EXPECT_EQ(b.CopyFrom(a, 0), 2);
    EXPECT_EQ(b.m_Pdop, 3);
    EXPECT_EQ(b.m_ListMarker, 7);
    EXPECT_EQ(b.m_SignalMask, 55u);
    EXPECT_EQ(b.GetAt(0)->m_Used, 1);
    const G2DataSatelliteList c(a);
    EXPECT_EQ(c.m_SignalMask, 55u);
    b.Reset();
    EXPECT_EQ(b.GetCount(G2SysAll), 0);
    // Reset sets the marker to 1, not 0.
    EXPECT_EQ(b.m_ListMarker, 1);
    EXPECT_EQ(b.m_Pdop, 0);
    EXPECT_EQ(b.m_SignalMask, 55u); // the receiver's, not the epoch's
}

// A real receiver's epochs: satellites in view match the GSV count and the
// used satellites match the GSA list.
TEST(SatelliteList, RealReceiverEpochs)
{
    const QString path = qvtest::sharedData(QStringLiteral("gnss-logs/ubx_20080526.ubx"));
    if (path.isEmpty())
        GTEST_SKIP() << "shared receiver logs are absent";
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The log mixes binary data with text, so only GP sentences ending in a checksum are picked
    // out. Excluding *, $ and line ends keeps a match within one sentence.
    static const QRegularExpression re(QStringLiteral("\\$GP[A-Z]{3},[^*$\\r\\n]*\\*[0-9A-F]{2}"));
    auto it = re.globalMatch(QString::fromLatin1(f.readAll()));
    G2DataSatelliteList l;
    int epochs = 0, lastInView = -1, lastUsed = -1;
    std::uint32_t tick = 100000;
    while (it.hasNext()) {
        const QString s = it.next().captured(0);
        if (s.startsWith(QLatin1String("$GPGSV"))) {
            l.ParseGsv(nullptr, s);
            int n = 0, count = 0;
            G2BaseHelpers::GetFieldInt(s, 3, &n);
            G2BaseHelpers::GetFieldInt(s, 2, &count);
            G2BaseHelpers::GetFieldInt(s, 4, &lastInView);
            // Stale satellites go only with the group's last sentence, so the count can be
            // compared only then.
            if (n == count) {
                EXPECT_EQ(l.GetCount(G2SysAll), lastInView) << s.toStdString();
            }
        } else if (s.startsWith(QLatin1String("$GPGSA"))) {
            l.ParseGsa(nullptr, s, 1);
            lastUsed = 0;
            // Fields 4 to 15 are the twelve satellite slots of a GSA; an empty slot yields no
            // number and is not counted.
            for (int fld = 4; fld <= 15; ++fld) {
                int prn;
                if (G2BaseHelpers::GetFieldInt(s, fld, &prn))
                    ++lastUsed;
            }
        } else if (s.startsWith(QLatin1String("$GPZDA"))) {
            // The epoch closes after its last sentence.
            int used = 0;
            for (int i = 0; l.GetAt(i); ++i)
                used += l.GetAt(i)->m_Used;
            // This receiver sends GSA before GSV: the first epoch has no
            // GSV order yet to tell the GSA's system.
            if (lastUsed >= 0 && epochs++ > 0) {
                EXPECT_EQ(used, lastUsed);
                EXPECT_GT(l.m_Pdop, 0.0);
            }
            // One second per epoch stays well below the ageing limit.
            l.EndEpochAt(tick += 1000);
        }
    }
    // Keeps the test from passing on a log in which hardly any sentences were found.
    EXPECT_GT(epochs, 100);
}

TEST(SatelliteList, TalkersGiveTheSystem)
{
    // GB and BD both mean BeiDou, and GN names no single system. In the last case PRN 40 outweighs
    // the GL talker.
    const std::pair<const char*, int> cases[] = {
        {"$GPGSV,1,1,01,07,40,083,46", G2SysGps},     {"$GLGSV,1,1,01,07,40,083,46", G2SysGlonass},
        {"$GAGSV,1,1,01,07,40,083,46", G2SysGalileo}, {"$GBGSV,1,1,01,07,40,083,46", G2SysBeidou},
        {"$BDGSV,1,1,01,07,40,083,46", G2SysBeidou},  {"$GNGSV,1,1,01,07,40,083,46", G2SysNone},
        {"$GLGSV,1,1,01,40,40,083,46", G2SysSbas},
    };
    for (const auto& c : cases) {
        G2DataSatelliteList l;
        l.ParseGsv(nullptr, Nmea(c.first));
        // Stops here on an empty list, because the next line dereferences GetAt(0).
        ASSERT_EQ(l.GetCount(G2SysAll), 1) << c.first;
        EXPECT_EQ(l.GetAt(0)->m_System, c.second) << c.first;
    }
}
