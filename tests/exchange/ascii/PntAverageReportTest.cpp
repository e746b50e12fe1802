// The averaged-point report: header, point blocks with population
// deviations, residual and GNSS quality lines, the unused observations, and
// a page that tidy and libxml2 accept with every text escaped.
#include "exchange/avgreport/PntAverageReport.h"
#include "job/RawTestSupport.h"
#include "measure/averaging/CoordAverager.h"
#include "support/BrowserShot.h"
#include "support/TestSupport.h"
#include "tools/Pnt.h"
#include "tools/lx/CgPoint.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Holds the context a report is built from and the averagers it lists. The averagers get plain
// pointers to their points, so the points vector has to keep those alive for as long as a report
// may be built.
class AverageReport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(app.GetResourceModule());
        ctx.manager = &manager;
        ctx.projectPath = "/jobs/site";
        ctx.jobDate = "03-15-2024";
        ctx.jobTime = "10:11:12";
        // The angle brackets are there for the page test, which expects them escaped.
        ctx.coordSysName = "Zone <A>";
        ctx.unitName = "Meters";
        ctx.decimals = 3;
    }
    // Observations as (north, east, elev, used, kind, text).
    struct Obs
    {
        double n, e, z;
        int used, kind;
        const char* text;
    };
    // Sets the point's coordinates as given rather than computing them from the observations, so a
    // test must pass values that agree with its used observations if it expects sensible
    // residuals.
    CCoordAverager* Add(const QString& id, const QString& code, double n, double e, double z, const std::vector<Obs>& obs,
                        int method = 0)
    {
        auto* p = new CgPoint;
        p->setName(id);
        p->setCode(code);
        p->setNorthing(n);
        p->setEasting(e);
        p->setElevation(z);
        points.emplace_back(p);
        auto* av = new CCoordAverager;
        av->SetPoint(p);
        av->SetMethod(method);
        for (const Obs& o : obs) {
            // Pnt takes easting before northing, whereas Obs lists northing first.
            CCoordAv_Point* added = av->FindOrAddObservation(Pnt(id, o.e, o.n, o.z), o.used, o.kind, o.text);
            // Kind 1 observations get quality values, which the report prints as a line of their
            // own.
            if (o.kind == 1)
                added->SetGnssValues(1.5, 9, 0.012, 0.015, 0.03, "FIXED");
        }
        manager.AddAverager(av);
        return av;
    }
    // Builds a new report at each call, so a test can change the context and compare the lines
    // before and after.
    QStringList Lines()
    {
        CPntAverageReport report(ctx);
        report.BuildReport();
        return report.GetLines();
    }

    RawTestApp app;
    CCoordAv_CollectionManager manager;
    PntAverageReportContext ctx;
    std::vector<std::unique_ptr<CgPoint>> points;
    qvtest::TempFolder dir;
};

TEST_F(AverageReport, HeaderLabelsArePaddedAndDatesCanBeHidden)
{
    const QStringList lines = Lines();
    // With no averagers the report is just its 11 header lines, 0 to 10; the other tests skip
    // these with mid(11) to reach the body.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "--" + CLoadStr(16522));
    // The column width follows the widest of the six labels, so the expected text holds for
    // whatever the string resources contain.
    int widest = 0;
    for (int id = 16523; id <= 16528; ++id)
        widest = std::max(widest, int(CLoadStr(id).size()));
    EXPECT_EQ(lines[3], CExportReportBase::PadText(CLoadStr(16523), " ", widest + 2) + " /jobs/site");
    EXPECT_EQ(lines[4], CExportReportBase::PadText(CLoadStr(16524), " ", widest + 2) + " 03-15-2024");
    EXPECT_EQ(lines[10], "--" + CLoadStr(16540) + ":");
    ctx.suppressDates = 1;
    const QStringList hidden = Lines();
    // With dates suppressed the label stays, padded as before, but the value goes together with
    // the space in front of it. The line count does not change.
    EXPECT_EQ(hidden[4], CExportReportBase::PadText(CLoadStr(16524), " ", widest + 2));
    EXPECT_EQ(hidden[5], CExportReportBase::PadText(CLoadStr(16525), " ", widest + 2));
    EXPECT_EQ(hidden[3], lines[3]);
}

TEST_F(AverageReport, PointBlockResidualsAndUnusedObservations)
{
    // Differences +0.010 / -0.010 in north: population deviation 0.010.
    Add("P1", "CP", 100.0, 200.0, 10.0,
        {{99.99, 200.0, 10.0, 1, 0, "2024-03-15T10:00:00"},
         {100.01, 200.0, 10.0, 1, 2, "ts"},
         {100.5, 200.5, 10.5, 0, 0, "late"}});
    const QStringList lines = Lines();
    const QStringList body = lines.mid(11);
    // Stops the test before the fixed indexes up to 9 below could run past the end of the list.
    ASSERT_GE(body.size(), 10) << lines.join("\n").toStdString();
    EXPECT_EQ(body[0], "");
    EXPECT_TRUE(body[1].startsWith(CLoadStr(16001) + ":")) << body[1].toStdString();
    EXPECT_TRUE(body[1].contains("P1"));
    EXPECT_TRUE(body[1].contains("CP"));
    EXPECT_TRUE(body[2].contains("100.000"));
    // The two used norths lie 0.010 either side of 100.000, so dividing by n gives 0.010; dividing
    // by n - 1 would give 0.014. The unused 100.5 must not enter.
    EXPECT_TRUE(body[2].contains(QRegularExpression(QRegularExpression::escape(CLoadStr(16220)) + " +0\\.010")))
        << body[2].toStdString();
    EXPECT_TRUE(body[3].contains(QRegularExpression(QRegularExpression::escape(CLoadStr(16221)) + " +0\\.000")));
    EXPECT_TRUE(body[3].contains("0.000"));
    // The default averaging method 0 shows this label; method 1 shows string 16530, as the GNSS
    // test expects.
    EXPECT_TRUE(body[5].contains(CLoadStr(16531))) << body[5].toStdString();
    const QString prefix = "-- " + CLoadStr(16237);
    // Kind 2 before kind 0; the T of a time stamp reads as a space.
    ASSERT_TRUE(body[6].startsWith(prefix));
    EXPECT_TRUE(body[6].contains("(ts)")) << body[6].toStdString();
    // A residual is the point minus the observation: 100.000 - 100.010 = -0.010. Positive values
    // get a space in place of the sign, which keeps the columns aligned.
    EXPECT_TRUE(body[6].contains(CLoadStr(16521) + "-0.010")) << body[6].toStdString();
    EXPECT_TRUE(body[7].contains("(2024-03-15 10:00:00)")) << body[7].toStdString();
    EXPECT_TRUE(body[7].contains(CLoadStr(16521) + " 0.010")) << body[7].toStdString();
    EXPECT_TRUE(body[7].contains(CLoadStr(16532) + "0.000")) << body[7].toStdString();
    EXPECT_EQ(body[8], "Unused Observations");
    EXPECT_TRUE(body[9].contains("(late)"));
    // The groups line up column for column.
    EXPECT_EQ(body[6].indexOf(CLoadStr(16521)), body[9].indexOf(CLoadStr(16521)));
    EXPECT_EQ(body[6].size(), body[7].size());
}

TEST_F(AverageReport, GnssQualityLinesAndAllExcluded)
{
    Add("G1", "", 10.0, 20.0, 1.0,
        {{10.0, 20.0, 1.0, 1, 1, "a"}, {10.02, 20.0, 1.0, 1, 1, "b"}}, 1);
    // The only observation is excluded, so this averager may appear under the unused heading but
    // must not produce a point block.
    Add("X", "", 0.0, 0.0, 0.0, {{0.1, 0.1, 0.1, 0, 0, "only"}});
    const QStringList body = Lines().mid(11);
    const QString joined = body.join('\n');
    EXPECT_TRUE(joined.contains(CLoadStr(16530))) << joined.toStdString();
    // Searching a string list by regular expression matches whole entries, so the label needs the
    // wildcards on both sides.
    const qsizetype quality = body.indexOf(QRegularExpression(".*" + QRegularExpression::escape(CLoadStr(16539)) + ".*"));
    ASSERT_GE(quality, 0) << joined.toStdString();
    EXPECT_TRUE(body[quality].contains(" 0.012,  0.015,  0.030 " + CLoadStr(15220) + ":  1.50"))
        << body[quality].toStdString();
    // The second averager: no block, the heading and its line.
    const qsizetype unused = body.indexOf("Unused Observations");
    ASSERT_GE(unused, 0);
    // The line before the heading must be the blank separator, not the start of a block for X.
    EXPECT_FALSE(body[unused - 1].startsWith(CLoadStr(16001) + ":"));
    EXPECT_EQ(body[unused - 1], "");
    EXPECT_TRUE(body[unused + 1].contains("(only)"));
}

TEST_F(AverageReport, PageWithMarkupIsEscapedAndValid)
{
    // Markup is put into the ID, the code and an observation's text, since each of them reaches
    // the page by its own field.
    Add("<b>1</b>", "a & \"b\"", 1.0, 2.0, 3.0,
        {{1.0, 2.0, 3.0, 1, 0, "<script>x</script>"}, {1.1, 2.0, 3.0, 1, 1, "g"}});
    // Adds a point with unused observations only, so that the checkers also see that section of
    // the page.
    Add("N", "", 1.0, 1.0, 1.0, {{1.0, 1.0, 1.0, 0, 0, "x"}});
    const QString path = dir.file("avg.html");
    CPntAverageReport report(ctx);
    ASSERT_EQ(report.Write(path, CLoadStr(16519), 0), 1);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    EXPECT_FALSE(page.contains("<script>"));
    EXPECT_FALSE(page.contains("<b>1"));
    EXPECT_TRUE(page.contains("&lt;b&gt;1&lt;/b&gt;"));
    EXPECT_TRUE(page.contains("a &amp; &quot;b&quot;"));
    EXPECT_TRUE(page.contains("Zone &lt;A&gt;"));
    const QString tidy = QStandardPaths::findExecutable("tidy");
    // A missing tidy leaves out this check alone. Its exit code is 1 for warnings and 2 for
    // errors, so warnings are let through.
    if (!tidy.isEmpty()) {
        QProcess p;
        p.start(tidy, {"-e", "-q", path});
        p.waitForFinished(30000);
        EXPECT_LT(p.exitCode(), 2) << p.readAllStandardError().toStdString();
    }
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    // The skip ends the test, so this check comes last, after everything that needs no xmllint has
    // run.
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    QProcess x;
    x.start(xmllint, {"--html", "--noout", path});
    x.waitForFinished(30000);
    // The streamed message is evaluated only on failure; when the exit code is 0 the error output
    // is still unread for the next check.
    EXPECT_EQ(x.exitCode(), 0) << x.readAllStandardError().toStdString();
    EXPECT_TRUE(x.readAllStandardError().isEmpty());
}

// The page as a browser draws it: the heading and the point blocks below
// it, all inside the centred column the page's style sets.
TEST_F(AverageReport, ABrowserDrawsTheHeadingAndTheBlocksInTheColumn)
{
    // The first point mixes total station, GNSS and unused observations, the second has no code,
    // so the drawn page holds blocks of different shape.
    Add("101", "TOPO", 5000.0, 1000.0, 100.0,
        {{5000.01, 1000.02, 100.03, 1, 0, "a"}, {4999.99, 999.98, 99.97, 1, 1, "g"}, {5000.2, 1000.1, 100.4, 0, 0, "b"}});
    Add("102", "", 5010.0, 1010.0, 101.0, {{5010.0, 1010.0, 101.0, 1, 0, "x"}, {5010.02, 1010.01, 101.01, 1, 0, "y"}});
    const QString path = dir.file("avg.html");
    CPntAverageReport report(ctx);
    ASSERT_EQ(report.Write(path, CLoadStr(16519), 0), 1);
    const qvtest::BrowserShot shot = qvtest::ShootInBrowser(path, qvtest::BrowserShotPath("averaged-points-report"));
    // A null image means no picture was taken; the log then says why, and the checks on its size
    // and content would be pointless.
    ASSERT_FALSE(shot.image.isNull()) << shot.log.toStdString();
    EXPECT_EQ(shot.image.size(), QSize(1024, 768));
    // The faults come back as text, so comparing with an empty string prints what is wrong when
    // the check fails.
    EXPECT_EQ(qvtest::ReportPageFaults(shot.image), QString());
}

TEST_F(AverageReport, AnUnwritablePageIsToldAsNotWritten)
{
    CPntAverageReport report(ctx);
    // The parent folders do not exist, so the file cannot be opened; Write must answer 0 where a
    // written page gives 1.
    EXPECT_EQ(report.Write(dir.file("missing/folder/avg.html"), CLoadStr(16519), 0), 0);
}

} // namespace
