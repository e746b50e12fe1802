// The ASCII export over real jobs: raw files written by the job's own raw
// writer, points in the job's point store. Every output is read back by
// Python's csv module and checked by csvkit's csvclean (one column count on
// every line); encodings by iconv, time columns by date(1) and the system's
// leap-second list.
#include "AsciiExportJob.h"
#include "tools/Pnt.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/CPntNames.h"

#include <algorithm>
#include <utility>

namespace {

using namespace asciitest;

TEST_F(AsciiExport, PointsOnlyInTheDatabaseInDatabaseOrder)
{
    job.store("20", 1.5, 2.5, 3.5, "B");
    job.store("3", 10.0, 20.0, 30.0, "A");
    job.store("X1", -1.0, -2.0, NOVALUE, "C");
    Options("Standard");
    QString summary, error;
    ASSERT_EQ(Export(&summary, &error), 1) << error.toStdString();
    EXPECT_EQ(summary, CLoadStr(22009).arg(3));
    // Northing, easting, elevation: the job's display order.
    EXPECT_EQ(Lines(), QStringList({"20,2.500,1.500,3.500,B", "3,20.000,10.000,30.000,A", "X1,-2.000,-1.000,,C"}));
    CheckedRows(5);
    ASSERT_TRUE(job.app.utility.SetCoordinateOrder(2));
    ASSERT_EQ(Export(), 1);
    EXPECT_EQ(Lines().value(0), job.app.utility.AxisAt(0) == 1 ? "20,1.500,2.500,3.500,B" : "20,2.500,1.500,3.500,B");
}

TEST_F(AsciiExport, DuplicateRulesDeletedPointsAndTheirOrder)
{
    SideShot("10", 100.0, 200.0, 10.0, "FIRST");
    SideShot("9", 90.0, 190.0, 9.0);
    StoredPoint("B2", 5.0, 6.0, 7.0);
    SideShot("10", 101.0, 201.0, 11.0, "SECOND"); // the later shot replaces the first
    StoredPoint("9", 1.0, 1.0, 1.0);              // a late SP does not replace the shot
    SideShot("gone", 1.0, 2.0, 3.0);
    job.store("db", 7.0, 8.0, 9.0, "DB");
    job.points->DeletePoint(job.points->FindPoint("gone"), 0);
    Format("Kind", {1, 38, 5});
    Options("Kind");
    ASSERT_EQ(Export(), 1);
    const Rows plain = CheckedRows(3);
    // Raw-file order, the database-only point last, the deleted one left out.
    EXPECT_EQ(Column(plain, 0), QStringList({"9", "B2", "10", "db"}));
    EXPECT_EQ(plain[0][1], CLoadStr(16048));
    EXPECT_EQ(plain[1][1], CLoadStr(16046));
    EXPECT_EQ(plain[3][1], "");

    // Point ID: the program's name order (9 before 10), stable.
    struct Case
    {
        int sort;
        QStringList order;
    } cases[] = {
        {1000, {"9", "B2", "10", "db"}},
        {1001, {"9", "10", "B2", "db"}},
        {1002, {"B2", "9", "10", "db"}}, // stored point, side shots, then database only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sort);
        formats.RemoveAt(formats.GetCount() - 1);
        Format("Kind", {1, 38, 5}, c.sort);
        ASSERT_EQ(Export(), 1);
        EXPECT_EQ(Column(CheckedRows(3), 0), c.order);
    }
    // The point's code, not the raw file's: the second store kept the first.
    EXPECT_EQ(pythonRows(OutPath(), ',')[2][2], job.points->FindPoint("10")->getCode());
}

// Names of plain digits are ordered by their values without parsing each at
// every step of the sort; mixed with leading zeros, letters and numbers too
// long for a machine word the order stays the program's name order.
TEST_F(AsciiExport, PointIdOrderOfPlainNumbersAmongOtherNames)
{
    const QStringList names{"10", "9", "010", "0", "00", "a10", "A2", "B", "2", "7X", "X7", "18446744073709551616",
                            "999999999999999999", "1000000000000000000", "100000000000000000", "09", "1", "01",
                            "18446744073709551615", "3b", "3"};
    for (int i = 0; i < names.size(); ++i)
        job.store(names[i], i, i, i, "C");
    QStringList expected = names;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const QString& a, const QString& b) { return CPntNames::CompareNames(a, b) < 0; });
    Format("ById", {1}, 1001);
    Options("ById");
    ASSERT_EQ(Export(), 1);
    const QStringList written = Column(CheckedRows(1), 0);
    EXPECT_EQ(written, expected);
    // By value where the written text would say otherwise.
    for (const auto& [before, after] : {std::pair{"9", "10"}, {"999999999999999999", "1000000000000000000"},
                                        {"18446744073709551615", "18446744073709551616"}, {"0", "00"}})
        EXPECT_LT(written.indexOf(before), written.indexOf(after)) << before << " " << after;
}

// A sorted export is made line by line in the raw file's order and laid out
// in the sorted order after: its lines must be exactly the unsorted export's,
// each with its own record, in the program's name order (stable), under
// every column, both delimiters, with and without averaged measurements.
TEST_F(AsciiExport, SortedExportsAreTheUnsortedLinesInNameOrder)
{
    const QStringList names{"10", "9", "010", "A2", "a10", "2", "7X", "3b", "3", "18446744073709551616",
                            "999999999999999999", "1000000000000000000", "0", "00"};
    for (int i = 0; i < names.size(); ++i) {
        if (i % 3 == 0)
            GnssPoint(names[i], 45.0 + i * 0.01, -122.0 - i * 0.01, 100.0 + i, 103005.25 + i);
        else if (i % 3 == 1)
            SideShot(names[i], i * 1.5, i * 2.5, i * 0.5, i % 2 ? "fence, \"north\"" : "kerb");
        else
            StoredPoint(names[i], i * 3.0, i * 4.0, i * 5.0);
    }
    // Averaged: its first measurement is the stored observation (index 0).
    SideShot("AV", 100.0, 200.0, 10.0);
    raw.WriteAveragedPointRecord("AV", "0", 0, Pnt("AV", 100.0, 200.0, 10.0), "", 0, 0, 0, 0, 0, "");
    auto* averager = new CCoordAverager;
    averager->SetPoint(job.points->FindPoint("AV"));
    manager.AddAverager(averager);
    raw.WriteLine("SS"); // a nameless record among named ones
    job.store("db9", 7.0, 8.0, 9.0, "DB");
    job.store("db10", 7.0, 8.0, 9.0, "DB");

    QList<int> every;
    for (int code = 1; code <= 60; ++code)
        every << code;
    for (int avg : {0, 1}) {
        for (int delim : {0, 1}) {
            SCOPED_TRACE(QStringLiteral("avg %1 delim %2").arg(avg).arg(delim).toStdString());
            while (formats.GetCount() > 0 && formats.FindFormat("Every"))
                formats.RemoveAt(formats.GetCount() - 1);
            Format("Every", every, 1000);
            Options("Every", 3, delim, 1, 0, avg);
            ASSERT_EQ(Export(), 1);
            const QStringList unsorted = Lines();
            const Rows rows = CheckedRows(60 + (avg ? 3 : 0));
            ASSERT_EQ(rows.size(), unsorted.size());
            ASSERT_GE(rows.size(), names.size() + 3);
            for (int sort : {1001, 1002}) {
                SCOPED_TRACE(sort);
                // The unsorted lines with their IDs and kinds as csv reads them.
                QList<int> order;
                for (int i = 0; i < rows.size(); ++i)
                    order << i;
                auto rank = [&](int i) {
                    if (sort == 1001)
                        return 0;
                    const QString k = rows[i][37];
                    for (int r = 0; r < 6; ++r)
                        if (k == CLoadStr(16044 + r))
                            return r;
                    return k.isEmpty() ? 7 : 6;
                };
                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                    if (rank(a) != rank(b))
                        return rank(a) < rank(b);
                    return CPntNames::CompareNames(rows[a][0], rows[b][0]) < 0;
                });
                QStringList expected;
                for (int i : order)
                    expected << unsorted[i];
                formats.RemoveAt(formats.GetCount() - 1);
                Format("Every", every, sort);
                ASSERT_EQ(Export(), 1);
                EXPECT_EQ(Lines(), expected);
                formats.RemoveAt(formats.GetCount() - 1);
                Format("Every", every, 1000);
            }
            if (avg) // the measurement line keeps its own key
                EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const QStringList& r) { return r[0] == "AV AVGMEAS:0"; }));
        }
    }
}

// Raw lines are read as views into the file's text: a file with CR LF line
// ends, a line longer than a line may be and a last line without its end
// give what the same file with plain line feeds gives.
TEST_F(AsciiExport, LineEndsAndOverlongLinesReadAsBefore)
{
    SideShot("1", 1.0, 2.0, 3.0, "first");
    raw.Close();
    // Longer than the raw writer writes: added by hand.
    QFile appended(RawPath());
    ASSERT_TRUE(appended.open(QIODevice::Append));
    appended.write("EP,TM" + QByteArray(3000, '7') + "\nGS,PN2,N 5,E 6,EL7,--kerb\n--a note\nGS,PN3,N 9,E 8,EL10,--last\nEP,TM10:30:05\nGS,PN4,N 1,E 1,EL1\n");
    appended.close();
    job.store("2", 6.0, 5.0, 7.0, "");
    job.store("3", 8.0, 9.0, 10.0, "last");
    job.store("4", 1.0, 1.0, 1.0, "");
    Format("Time", {1, 32, 2}, 1000, 2001);
    Options("Time");
    CAsciiOutEngine engine(&manager);
    ASSERT_EQ(engine.Export(OutPath(), RawPath(), &spec, job.points), 1);
    const QByteArray plain = job.dir.read("out.csv");
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 4);
    // The long line is cut at the most a line may hold: its time ends there.
    EXPECT_EQ(lines[1], "2," + QString(CAsciiOutEngine::MaxLineChars - 5, u'7') + ",5.000");
    EXPECT_EQ(lines[2], "3,,9.000");
    EXPECT_EQ(lines[3], "4,10:30:05,1.000");

    QByteArray crlf = job.dir.read("job.raw");
    crlf.replace("\n", "\r\n");
    crlf.chop(2); // the last line without its end
    const QString other = job.dir.file("crlf.raw");
    QFile f(other);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(crlf);
    f.close();
    ASSERT_EQ(engine.Export(OutPath(), other, &spec, job.points), 1);
    EXPECT_EQ(job.dir.read("out.csv"), plain);
}

TEST_F(AsciiExport, RangesCodeZeroColumnsHeadersAndDelimiters)
{
    SideShot("1", 1.0, 2.0, 3.0);
    SideShot("5", 5.0, 6.0, 7.0);
    SideShot("12", 12.0, 13.0, 14.0);
    SideShot("A7", 7.0, 8.0, 9.0);
    Format("Gap", {1, 0, 5, 38});
    struct Case
    {
        const char* range;
        int delim, header;
        QStringList names;
    } cases[] = {
        {"All", 0, 1, {"1", "5", "12", "A7"}},
        {"2-12", 0, 0, {"5", "12"}},
        {"1,A7", 1, 1, {"1", "A7"}},
        {"all", 1, 0, {"1", "5", "12", "A7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        Options("Gap", 3, c.delim, 1, c.header, 0, c.range);
        ASSERT_EQ(Export(), 1);
        Rows rows = CheckedRows(4);
        if (c.header) {
            ASSERT_FALSE(rows.isEmpty());
            const QStringList header = rows.takeFirst();
            QString kind = CLoadStr(16034);
            if (c.delim == 1)
                kind.remove(' ');
            EXPECT_EQ(header, QStringList({CLoadStr(16001), "", CLoadStr(16005), kind}));
        }
        EXPECT_EQ(Column(rows, 0), c.names);
        EXPECT_EQ(Column(rows, 1), QStringList(c.names.size(), QString()));
    }
}

TEST_F(AsciiExport, FieldsWithDelimitersQuotesAndLineBreaksAreQuoted)
{
    SideShot("P1", 1.0, 2.0, 3.0, "plain");
    job.store("P2", 4.0, 5.0, 6.0, "fence, \"north\"");
    Pnt noted("P3", 7.0, 8.0, 9.0, "two words");
    noted.SetNote("line one\nline two");
    ASSERT_EQ(job.points->AddPoint(&noted, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0), 1);
    Format("Codes", {1, 5, 6, 2});
    for (int delim : {0, 1}) {
        SCOPED_TRACE(delim);
        Options("Codes", 1, delim);
        ASSERT_EQ(Export(), 1);
        const Rows rows = CheckedRows(4);
        ASSERT_EQ(rows.size(), 3);
        EXPECT_EQ(rows[1][1], "fence, \"north\"");
        EXPECT_EQ(rows[2][1], "two words");
        EXPECT_EQ(rows[2][2], "line one\nline two");
        EXPECT_EQ(rows[2][3], "8.0");
        // An ordinary line stays as it was.
        EXPECT_EQ(Lines().value(0), delim == 0 ? "P1,plain,,2.0" : "P1 plain  2.0");
    }
}

TEST_F(AsciiExport, GnssColumnsTimesAndPackedDms)
{
    const double lat = 45.0 + 30.0 / 60.0 + 15.12345 / 3600.0;
    GnssPoint("G1", lat, -(122.0 + 5.0 / 60.0 + 1.5 / 3600.0), 101.25, 103005.25);
    SideShot("T1", 1.0, 2.0, 3.0);
    Format("Gnss", {1, 7, 8, 9, 32, 33, 38, 10, 12, 14, 16});
    for (int angular : {1, 0}) {
        SCOPED_TRACE(angular);
        Options("Gnss", 3, 0, angular);
        ASSERT_EQ(Export(), 1);
        const Rows rows = CheckedRows(11);
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0][1], angular == 1 ? "45.301512345" : "45.50420095833");
        EXPECT_EQ(rows[0][2], angular == 1 ? "-122.050150000" : "-122.08375000000");
        EXPECT_EQ(rows[0][3], "101.250");
        EXPECT_EQ(rows[0][9], "FIXED");
        EXPECT_EQ(rows[0][10], "7");
        // GPS time of 15 March 2024 10:30:05 UTC, by date(1) and the leap list.
        const qint64 unix = run("date", {"-u", "-d", "2024-03-15 10:30:05", "+%s"}).toLongLong();
        ASSERT_GT(unix, 0);
        const qint64 gps = unix - 315964800LL + 18;
        EXPECT_EQ(rows[0][4], QString::number(gps % 604800));
        EXPECT_EQ(rows[0][5], QString::number(gps / 604800));
        // A total-station record has no epoch: empty time columns, aligned.
        EXPECT_EQ(rows[1][0], "T1");
        EXPECT_EQ(rows[1][4], "");
        EXPECT_EQ(rows[1][5], "");
        EXPECT_EQ(rows[1][6], CLoadStr(16048));
    }
    formats.RemoveAt(formats.GetCount() - 1);
    Format("Gnss", {1, 32, 33}, 1000, 2001);
    ASSERT_EQ(Export(), 1);
    EXPECT_EQ(CheckedRows(3)[0], QStringList({"G1", "10:30:05.2500", "03-15-2024"}));
}

TEST_F(AsciiExport, LeapSecondsOfTheDateAsTheSystemListsThem)
{
    QFile list("/usr/share/zoneinfo/leap-seconds.list");
    if (!list.open(QIODevice::ReadOnly) || QStandardPaths::findExecutable("date").isEmpty())
        GTEST_SKIP() << "no leap-second list or date(1)";
    std::vector<std::pair<qint64, int>> steps;
    for (const QByteArray& line : list.readAll().split('\n')) {
        if (line.startsWith('#') || line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> f = line.simplified().split(' ');
        steps.push_back({f[0].toLongLong() - 2208988800LL, f[1].toInt()});
    }
    raw.WriteLine("JB,NM%s,DT%s,TM%s", "job", "12-31-2016", "23:00:00");
    GnssPoint("before", 1.0, 2.0, 3.0, 235959.0);
    raw.WriteLine("JB,NM%s,DT%s,TM%s", "job", "01-01-2017", "00:00:00");
    GnssPoint("after", 1.0, 2.0, 3.0, 1.0);
    Format("Gps", {1, 33, 32});
    Options("Gps");
    ASSERT_EQ(Export(), 1);
    const Rows rows = CheckedRows(3);
    ASSERT_EQ(rows.size(), 2);
    const char* moments[] = {"2016-12-31 23:59:59", "2017-01-01 00:00:01"};
    for (int i = 0; i < 2; ++i) {
        const qint64 unix = run("date", {"-u", "-d", moments[i], "+%s"}).toLongLong();
        int tai = 10;
        for (const auto& s : steps)
            if (unix >= s.first)
                tai = s.second;
        const qint64 gps = unix - 315964800LL + (tai - 19);
        EXPECT_EQ(rows[i][1], QString::number(gps / 604800)) << moments[i];
        EXPECT_EQ(rows[i][2], QString::number(gps % 604800)) << moments[i];
    }
}

TEST_F(AsciiExport, AveragedMeasurementsWithAndWithoutTheirOwnLines)
{
    // The stored point's observation becomes the averaged point's first
    // measurement (index 0); its record then goes by the averaging link.
    SideShot("AV", 100.0, 200.0, 10.0);
    raw.WriteAveragedPointRecord("AV", "0", 0, Pnt("AV", 100.0, 200.0, 10.0), "", 0, 0, 0, 0, 0, "");
    SideShot("P", 1.0, 2.0, 3.0);
    CgPoint* av = job.points->FindPoint("AV");
    ASSERT_TRUE(av);
    av->setNorthing(200.01);
    av->setEasting(100.01);
    av->setElevation(10.01);
    auto* averager = new CCoordAverager;
    averager->SetPoint(av);
    manager.AddAverager(averager);

    Options("Standard", 3, 0, 1, 1, 1);
    ASSERT_EQ(Export(), 1);
    Rows rows = CheckedRows(8);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].mid(5), QStringList({"Northing (Final Averaged)", "Easting (Final Averaged)",
                                           "Elevation (Final Averaged)"}));
    // The measurement with its own key and the final coordinates; the
    // averaged point itself has no line of its own.
    EXPECT_EQ(rows[1], QStringList({"AV AVGMEAS:0", "", "", "", "", "200.010", "100.010", "10.010"}));
    EXPECT_EQ(rows[2], QStringList({"P", "2.000", "1.000", "3.000", "SS", "", "", ""}));

    // The space delimiter: the averaged key and the labels keep their spaces.
    Options("Standard", 3, 1, 1, 1, 1);
    ASSERT_EQ(Export(), 1);
    rows = CheckedRows(8);
    EXPECT_EQ(rows[1][0], "AV AVGMEAS:0");
    EXPECT_EQ(rows[0][5], "Northing (Final Averaged)");
    EXPECT_EQ(rows[0][0], CLoadStr(16001));

    // Without the averaged measurements: the point alone, as it is now,
    // after the raw file's records.
    Options("Standard", 3, 0, 1, 0, 0);
    ASSERT_EQ(Export(), 1);
    EXPECT_EQ(Lines(), QStringList({"P,2.000,1.000,3.000,SS", "AV,200.010,100.010,10.010,SS"}));
}

TEST_F(AsciiExport, EncodingsAsIconvReadsThem)
{
    if (QStandardPaths::findExecutable("iconv").isEmpty())
        GTEST_SKIP() << "iconv is not installed";
    SideShot("Ä1", 1.0, 2.0, 3.0, "Straße 測");
    Options("Standard");
    struct Case
    {
        int setting;
        QByteArray mark;
        const char* iconvFrom;
    } cases[] = {{0, "", "UTF-8"}, {1, "\xEF\xBB\xBF", "UTF-8"}, {3, "\xFF\xFE", "UTF-16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        job.app.encoding = c.setting;
        ASSERT_EQ(Export(), 1);
        const QByteArray bytes = job.dir.read("out.csv");
        EXPECT_TRUE(bytes.startsWith(c.mark));
        if (c.mark.isEmpty())
            EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
        QProcess p;
        p.start(QStandardPaths::findExecutable("iconv"), {"-f", c.iconvFrom, "-t", "UTF-8", OutPath()});
        p.waitForFinished(30000);
        QString text = QString::fromUtf8(p.readAllStandardOutput());
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        EXPECT_EQ(text, "Ä1,2.000,1.000,3.000,Straße 測\n");
    }
    job.app.encoding = 0;
}

TEST_F(AsciiExport, RawFilesInUtf16AreReadByTheirMark)
{
    job.app.encoding = 3;
    const QString path = job.dir.file("wide.raw");
    {
        CTDSRaw wide;
        ASSERT_EQ(wide.OpenForJob(path, 1), 1);
        ASSERT_EQ(wide.Open(1), 1);
        Pnt p("Ü9", 1.0, 2.0, 3.0, "Weg");
        wide.WriteSPRecord(p);
        wide.Close();
    }
    job.app.encoding = 0;
    ASSERT_TRUE(job.dir.read("wide.raw").startsWith("\xFF\xFE"));
    job.store("Ü9", 1.0, 2.0, 3.0, "Weg");
    Format("Kind", {1, 38});
    Options("Kind");
    CAsciiOutEngine engine(&manager);
    ASSERT_EQ(engine.Export(OutPath(), path, &spec, job.points), 1);
    EXPECT_EQ(QString::fromUtf8(job.dir.read("out.csv")), QString("Ü9,") + CLoadStr(16046) + "\n");
}

TEST_F(AsciiExport, BadInputAndFailuresLeaveNoOrTheEarlierFile)
{
    SideShot("1", 1.0, 2.0, 3.0);
    Options("Standard");
    QString summary, error;

    // A damaged and an unknown record among good ones.
    raw.WriteLine("SS");
    raw.WriteLine("ZZ,PN7,whatever");
    raw.WriteLine("GS,PN8,N abc,E,EL");
    job.store("8", 1.0, 2.0, 3.0, "G");
    ASSERT_EQ(Export(&summary, &error), 1);
    // The bare SS names no point: it is kept, as nameless records are.
    EXPECT_EQ(Lines(), QStringList({"1,2.000,1.000,3.000,SS", ",,,,", "8,2.000,1.000,3.000,G"}));
    const QByteArray earlier = job.dir.read("out.csv");

    // No raw file: 16043 with its name, no file.
    CAsciiOutEngine engine(&manager);
    const QString missingOut = job.dir.file("none.csv");
    EXPECT_EQ(engine.Export(missingOut, job.dir.file("missing.raw"), &spec, job.points, &summary, &error), 0);
    EXPECT_EQ(error, CLoadStr(16043).arg("missing.raw"));
    EXPECT_EQ(summary, CLoadStr(22009).arg(0));
    EXPECT_FALSE(QFile::exists(missingOut));

    // An output format that is gone: 0 and no text.
    CAsciiOutSpec gone(spec);
    CAsciiOutFormatCollection other(nullptr);
    other.RemoveAll();
    gone.SetFormatList(&other);
    error = "x";
    summary = "y";
    EXPECT_EQ(engine.Export(OutPath(), RawPath(), &gone, job.points, &summary, &error), 0);
    EXPECT_EQ(error, "x");
    EXPECT_EQ(engine.Export(OutPath(), RawPath(), nullptr, job.points, &summary, &error), 0);
    EXPECT_EQ(engine.Export(OutPath(), RawPath(), &spec, nullptr, &summary, &error), 0);

    // A folder that cannot hold the file: 16041.
    EXPECT_EQ(engine.Export(OutPath() + "/inside.csv", RawPath(), &spec, job.points, &summary, &error), 0);
    EXPECT_EQ(error, CLoadStr(16041).arg("inside.csv"));
    EXPECT_EQ(job.dir.read("out.csv"), earlier);

    // A folder the user may not write to keeps the earlier file whole.
    const QString locked = job.dir.file("locked");
    QDir().mkpath(locked);
    QFile::copy(OutPath(), locked + "/out.csv");
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    const bool writable = QFileInfo(locked).isWritable();
    const int result = engine.Export(locked + "/out.csv", RawPath(), &spec, job.points, &summary, &error);
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!writable) { // root writes anyway
        EXPECT_EQ(result, 0);
        EXPECT_EQ(error, CLoadStr(16041).arg("out.csv"));
    }
    QFile f(locked + "/out.csv");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), writable ? job.dir.read("out.csv") : earlier);
}

TEST_F(AsciiExport, CancelledProgressAndEmptyJobs)
{
    Options("Standard");
    QString summary, error;
    // An empty job writes an empty file.
    ASSERT_EQ(Export(&summary, &error), 1);
    EXPECT_EQ(job.dir.read("out.csv"), QByteArray());
    EXPECT_EQ(summary, CLoadStr(22009).arg(0));
    QFile::remove(OutPath());

    SideShot("1", 1.0, 2.0, 3.0);
    CProgressWnd progress(nullptr, "test");
    progress.Cancel();
    EXPECT_EQ(Export(&summary, &error, &progress), 0);
    EXPECT_EQ(error, CLoadStr(16039));
    EXPECT_FALSE(QFile::exists(OutPath()));
}

TEST(AsciiOutEngineParts, QuotingLabelsAndRangeTest)
{
    EXPECT_EQ(CAsciiOutEngine::QuoteField("a,b", ','), "\"a,b\"");
    EXPECT_EQ(CAsciiOutEngine::QuoteField("say \"x\"", ' '), "\"say \"\"x\"\"\"");
    EXPECT_EQ(CAsciiOutEngine::QuoteField("a b", ','), "a b");
    EXPECT_EQ(CAsciiOutEngine::QuoteField("a\nb", ','), "\"a\nb\"");
    ReplayJob job;
    job.store("5", 1, 2, 3);
    EXPECT_TRUE(CAsciiOutEngine::IsRecordInRange("1-9", "5", job.points));
    EXPECT_FALSE(CAsciiOutEngine::IsRecordInRange("6-9", "5", job.points));
    EXPECT_FALSE(CAsciiOutEngine::IsRecordInRange("1-9", "7", job.points)) << "no such point";
    EXPECT_FALSE(CAsciiOutEngine::IsRecordInRange("All", "", job.points));
    EXPECT_EQ(CAsciiOutEngine::GetFieldLabel(38), CLoadStr(16034));
    EXPECT_EQ(CAsciiOutEngine::GetFieldLabel(41), "");
    EXPECT_EQ(CAsciiOutEngine::GetFieldLabel(60), CLoadStr(16296));
}

} // namespace
