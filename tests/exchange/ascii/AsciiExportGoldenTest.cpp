// The export of one job in many column sets, orders, precisions, angle and
// time styles, delimiters and length units, byte for byte against the golden
// file written before the export was made faster. Every speed-up of the
// reading, merging, sorting or writing must leave these bytes alone.
#include "AsciiExportJob.h"
#include "tools/Pnt.h"
#include "tools/units/UnitCodes.h"

namespace {

using namespace asciitest;

// Job fills one job; Exports runs it through 108 exports (3 units, 4 column sets, 3 orders, 3 time
// styles) and strings their bytes together. The points, the options and the loop order all shape
// the golden bytes, so a change to them calls for a new golden file.
class AsciiExportGolden : public AsciiExport
{
protected:
    void Job()
    {
        RawGnssStatistics plain;
        // full sets the base station, correction and week fields that plain leaves at their
        // defaults, so the same columns are exported with both. The comma in the mount point makes
        // that field need quotes in a comma file.
        RawGnssStatistics full;
        full.baseId = "BASE 7";
        full.baseLatitude = 45.1;
        full.baseLongitude = -122.2;
        full.baseHeight = 88.5;
        full.correctionFormat = "RTCM3";
        full.mountPoint = "MP,1";
        full.pdopMax = 2.5;
        full.ppStatistics = 1;
        full.startWeek = 2305;
        full.stopWeek = 2305;
        // Names that are hard to order or to quote: leading zeros, both letter cases, a blank, a
        // comma, a quote, a letter outside ASCII, and 18446744073709551616, which is one more than
        // 64 bits hold.
        const QStringList names{"10", "9", "010", "A2", "a10", "2", "g 2", "p,4", "q\"5", "\u00c43", "0", "00",
                                "999999999999999999", "18446744073709551616", "7X"};
        for (int i = 0; i < names.size(); ++i) {
            // The kinds take turns: "10" is a GNSS point with full statistics, "9" a side shot,
            // "010" a stored point, and "A2" a GNSS point with plain ones, south of the equator
            // and at an eastern longitude.
            switch (i % 4) {
            case 0: GnssPoint(names[i], 45.0 + i * 0.0137, -122.0 - i * 0.011, 100.0 + i * 1.25, 103005.25 + i, full); break;
            case 1: SideShot(names[i], i * 1.5, i * 2.5, i * 0.5, i % 2 ? "fence, \"north\"" : "kerb"); break;
            case 2: StoredPoint(names[i], i * 3.0001, i * 4.12345678, -i * 5.5); break;
            default: GnssPoint(names[i], -33.5 - i * 0.001, 151.25 + i * 0.002, -20.0 - i, 235959.5 - i, plain); break;
            }
        }
        SideShot("10", 101.0, 201.0, 11.0, "SECOND"); // replaces the first record of 10
        StoredPoint("9", 1.0, 1.0, 1.0);              // a late SP leaves the shot
        SideShot("gone", 1.0, 2.0, 3.0);
        // Deleted from the store after its record was written, so the raw file still names a point
        // that the job no longer has.
        job.points->DeletePoint(job.points->FindPoint("gone"), 0);
        SideShot("AV", 100.0, 200.0, 10.0);
        raw.WriteAveragedPointRecord("AV", "0", 0, Pnt("AV", 100.0, 200.0, 10.0), "", 0, 0, 0, 0, 0, "");
        auto* averager = new CCoordAverager;
        averager->SetPoint(job.points->FindPoint("AV"));
        // Export hands the engine this same manager, which is how the export learns that AV is
        // averaged.
        manager.AddAverager(averager);
        raw.WriteLine("SS"); // a nameless record
        raw.WriteLine("GS,PNraw only,N 1.5,E 2.5,EL,--"); // no elevation, not in the store
        job.store("db9", 7.0, 8.0, 9.0, "DB");
        job.store("db10", 7.25, 8.5, 9.75, "");
        job.store("db nz", 3.0, 4.0, CRawRecord::NoValue, "NOZ"); // the no-value marker as elevation
    }

    // Every export of the table, each after a line that names it.
    QByteArray Exports()
    {
        QList<int> every;
        for (int code = 0; code <= 61; ++code)
            every << code;
        struct Set
        {
            const char* name;
            QList<int> codes;
        };
        const Set sets[] = {
            {"Every", every},
            {"Standard", {1, 2, 3, 4, 5}},
            {"Gnss", {1, 7, 8, 9, 32, 33, 34, 35, 36, 37, 38, 10, 11, 12, 59, 60}},
            {"Odd", {5, 0, 1, 6, 1, 56, 57, 58, 54, 55}},
        };
        QByteArray all;
        int n = 0;
        for (const int unit : {int(UL_Metre), int(UL_IntlFoot), int(UL_UsFoot)}) {
            job.app.utility.SetUnitLen(unit);
            for (const Set& set : sets)
                for (const int sort : {1000, 1001, 1002})
                    for (const int time : {2000, 2001, 1999}) {
                        // Every combination of the small options would be
                        // thousands of exports; a stride walks them all.
                        const int prec = (n * 5) % 8, delim = n % 2, angular = (n / 2) % 2, header = (n / 3) % 2,
                                  avg = (n / 5) % 2;
                        const QString range = n % 7 == 3 ? QStringLiteral("1-20") : QStringLiteral("All");
                        ++n;
                        // The list is emptied so that the name given to Options can match only the
                        // format added here; Format therefore has to come before Options.
                        while (formats.GetCount() > 0)
                            formats.RemoveAt(formats.GetCount() - 1);
                        Format(QString::fromLatin1(set.name), set.codes, sort, time);
                        Options(QString::fromLatin1(set.name), prec, delim, angular, header, avg, range);
                        EXPECT_EQ(Export(), 1);
                        // The heading line carries each setting, so a differing line can be traced
                        // to its export by the nearest heading above it.
                        all += QStringLiteral("== %1 unit %2 sort %3 time %4 prec %5 delim %6 angular %7 header %8 "
                                              "avg %9 range %10\n")
                                   .arg(QString::fromLatin1(set.name))
                                   .arg(unit)
                                   .arg(sort)
                                   .arg(time)
                                   .arg(prec)
                                   .arg(delim)
                                   .arg(angular)
                                   .arg(header)
                                   .arg(avg)
                                   .arg(range)
                                   .toUtf8();
                        QFile f(OutPath());
                        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
                        all += f.readAll();
                    }
        }
        return all;
    }
};

TEST_F(AsciiExportGolden, EveryColumnSetGivesTheGoldenBytes)
{
    Job();
    const QByteArray made = Exports();
    QFile golden(QStringLiteral(QV_TEST_DATA "/exchange/ascii_export_golden.txt"));
    // A golden file that cannot be opened counts as empty and fails the comparison below.
    const QByteArray expected = golden.open(QIODevice::ReadOnly) ? golden.readAll() : QByteArray();
    if (made != expected) {
        // Kept for a look beside the golden.
        const QString kept = QDir::temp().filePath(QStringLiteral("ascii_export_made.txt"));
        QFile out(kept);
        if (out.open(QIODevice::WriteOnly))
            out.write(made);
        const QList<QByteArray> a = made.split('\n'), b = expected.split('\n');
        for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
            if (a[i] != b[i]) {
                // ADD_FAILURE lets the function go on to the summary in FAIL, and the break keeps
                // the report to one line.
                ADD_FAILURE() << "first difference at line " << i + 1 << ":\n  made:   " << a[i].toStdString()
                              << "\n  golden: " << b[i].toStdString();
                break;
            }
        FAIL() << made.size() << " bytes made (kept in " << kept.toStdString() << "), " << expected.size()
               << " in the golden";
    }
    // Reached only when both sides are equal. The 108 heading lines alone would not pass, so a
    // golden with hardly any rows is noticed.
    EXPECT_GT(expected.count('\n'), 1000);
}

} // namespace
