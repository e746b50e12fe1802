// The HTML report frame: padding, the fixed page, escaping, and a write that
// fails without losing an earlier report. Outside checks: tidy and libxml2's
// HTML parser read what we write.
#include "exchange/ExportReportBase.h"
#include "support/TestSupport.h"
#include "tools/base/QVBaseApp.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Gives the page its product name and version. No report is handed this object, yet the expected
// pages carry its texts, so the fixture keeps one alive while a report is written.
class ReportApp : public CQVBaseApp
{
public:
    QString GetProductTitle() override { return QStringLiteral("Tarvolin"); }
    // The text starts with a blank of its own, which is why the expected page has two blanks
    // between "Version:" and 7.1.2.
    void GetVersionText(QString& text) override { text = QStringLiteral(" 7.1.2"); }
};

class ReportTest : public ::testing::Test
{
protected:
    ReportApp app;
    qvtest::TempFolder dir;
};

// A report of its own lines, built each time it is written.
class LinesReport : public CExportReportBase
{
public:
    explicit LinesReport(QStringList lines) : m_own(std::move(lines)) {}
    int BuildLines() override
    {
        ++builds;
        // This adds to the list the base class keeps and leaves m_own as it was, so a second write
        // of one object holds the lines twice.
        AppendLines(m_own);
        return 1;
    }
    int builds = 0;

private:
    QStringList m_own;
};

// The result of one outside tool. Look at available first: when it is false the tool never ran,
// exitCode stays -1 and both texts are empty.
struct ToolRun
{
    bool available = false;
    int exitCode = -1;
    QString out, err;
};

ToolRun runTool(const QString& name, const QStringList& args)
{
    ToolRun run;
    const QString tool = QStandardPaths::findExecutable(name);
    run.available = !tool.isEmpty();
    if (!run.available)
        return run;
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(30000);
    run.exitCode = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    run.err = QString::fromUtf8(p.readAllStandardError());
    return run;
}

} // namespace

TEST(ReportPadding, PadsToTheWidthAndNeverCuts)
{
    // A width is a minimum. 30 characters at width 26 and 5 at width 5 come back as they are, and
    // so does one at width -3. The heading has 18 characters, so width 61 adds 43 hyphens.
    const struct
    {
        QString text;
        const QString& fill;
        int width;
        QString expected;
    } cases[] = {
        {QString(30, 'x'), CExportReportBase::SpaceFill(), 26, QString(30, 'x')},
        {QString(), CExportReportBase::SpaceFill(), 6, QStringLiteral("      ")},
        {QStringLiteral("--Datum Parameters"), CExportReportBase::HyphenFill(), 61,
         QStringLiteral("--Datum Parameters") + QString(43, '-')},
        {QStringLiteral("Point"), CExportReportBase::SpaceFill(), 5, QStringLiteral("Point")},
        {QStringLiteral("N"), CExportReportBase::SpaceFill(), -3, QStringLiteral("N")},
    };
    for (const auto& c : cases) {
        const QString padded = CExportReportBase::PadText(c.text, c.fill, c.width);
        EXPECT_EQ(padded, c.expected) << c.text.toStdString() << " to " << c.width;
    }
}

TEST_F(ReportTest, ThePageIsTheFixedFrameAroundTheLines)
{
    LinesReport report({QStringLiteral("Point     North"), QStringLiteral("P1        1000.000")});
    // The last argument 1 asks for the version text; with 0 the label and the blank after it stay,
    // without a number.
    ASSERT_EQ(report.Write(dir.file("r.html"), QStringLiteral("Averaged Points"), 1), 1);
    EXPECT_EQ(dir.read("r.html"),
              QByteArray("\xEF\xBB\xBF<html>\n"
                         "<head>\n"
                         "<title>Averaged Points</title>\n"
                         "<style> html {min-width:800px;}\n"
                         "html {min-width:800px;}\n"
                         "body {font-size:14px;}\n"
                         ".container {width:800px; margin:0 auto; position:relative; overflow:hidden;}</style>\n"
                         "</head>\n"
                         "<body>\n"
                         "<div class='container'><h1><pre>Averaged Points<br><span style=\"font-size:60%\">"
                         "Varnholt Tarvolin Version:  7.1.2</span></pre></h1>\n"
                         "<pre>\n"
                         "Point     North\n"
                         "P1        1000.000\n"
                         "</pre>\n"
                         "</div>\n"
                         "</body>\n"
                         "</html>\n"));
}

TEST_F(ReportTest, EmptyListUnattendedAndRepeatedWrites)
{
    app.SetUnattended(1);
    // The base class can be used as it is: its own BuildLines adds no lines, and the page still
    // gets its empty pre element.
    CExportReportBase empty;
    ASSERT_EQ(empty.Write(dir.file("e.html"), QStringLiteral("Empty"), 0), 1);
    const QByteArray page = dir.read("e.html");
    EXPECT_TRUE(page.contains("\n<pre>\n</pre>\n"));
    EXPECT_TRUE(page.contains("Varnholt Tarvolin Version: </span>"));
    EXPECT_FALSE(page.contains("7.1.2"));

    // The list is not emptied between writes: a report object is written once.
    LinesReport twice({QStringLiteral("one")});
    ASSERT_EQ(twice.Write(dir.file("t.html"), QStringLiteral("T"), 0), 1);
    ASSERT_EQ(twice.Write(dir.file("t.html"), QStringLiteral("T"), 0), 1);
    EXPECT_EQ(twice.builds, 2);
    EXPECT_TRUE(dir.read("t.html").contains("<pre>\none\none\n</pre>"));
}

TEST_F(ReportTest, MarkupIsEscapedAndOutsideParsersReadTheLinesBack)
{
    const QStringList lines = {
        QStringLiteral("Point <A&B>    Süd  1000.000"),
        QStringLiteral("  a < b && c > d"),
        QStringLiteral("tab\there, bell\x07 gone"),
        QString(),
        QStringLiteral("ÆØÅ 北 ---"),
    };
    LinesReport report(lines);
    const QString path = dir.file("m.html");
    ASSERT_EQ(report.Write(path, QStringLiteral("Stakes & <Offsets>"), 0), 1);
    const QByteArray page = dir.read("m.html");
    EXPECT_TRUE(page.contains("<title>Stakes &amp; &lt;Offsets&gt;</title>"));
    // The literal is broken before the d because a hex escape takes all hex digits that follow, so
    // the d would become part of the last byte's value.
    EXPECT_TRUE(page.contains("Point &lt;A&amp;B&gt;    S\xc3\xbc" "d  1000.000\n"));
    // The bell is dropped, not escaped, while the tab in the same line stays, as the expected text
    // below shows.
    EXPECT_FALSE(page.contains('\x07'));
    // Kept beside the test for a look in a browser.
    const QString keep = QCoreApplication::applicationDirPath() + "/screenshots";
    QDir().mkpath(keep);
    // QFile::copy does not overwrite, so without this removal the copy of an earlier run would
    // stay.
    QFile::remove(keep + "/report.html");
    QFile::copy(path, keep + "/report.html");

    const ToolRun tidy = runTool("tidy", {"-q", "-e", path});
    if (tidy.available) {
        // tidy exits 2 for errors and 1 for warnings only (the fixed page has
        // no doctype, which it warns about).
        EXPECT_LT(tidy.exitCode, 2) << tidy.err.toStdString();
        EXPECT_FALSE(tidy.err.contains("Error:")) << tidy.err.toStdString();
    }
    const ToolRun parse = runTool("xmllint", {"--html", "--noout", path});
    if (parse.available)
        EXPECT_EQ(parse.exitCode, 0) << parse.err.toStdString();
    // The path takes the pre directly under the div, not the one inside the heading. string()
    // gives its text with the entities decoded, so the escaped characters must come back as they
    // went in.
    const ToolRun text =
        runTool("xmllint", {"--html", "--encode", "UTF-8", "--xpath", "string(/html/body/div/pre)", path});
    if (!text.available)
        GTEST_SKIP() << "xmllint is not installed";
    QStringList expected = lines;
    expected[2] = QStringLiteral("tab\there, bell gone");
    // An HTML parser drops the line break right after <pre>.
    QString got = text.out;
    if (got.startsWith('\n'))
        got.remove(0, 1);
    // xmllint ends what it prints with a line break of its own.
    if (got.endsWith('\n'))
        got.chop(1);
    // Each line ends with its own break, the last one too, hence the break added after the join.
    EXPECT_EQ(got, expected.join('\n') + '\n');
}

TEST_F(ReportTest, AFailedWriteSaysSoAndKeepsTheEarlierReport)
{
    LinesReport first({QStringLiteral("first report")});
    ASSERT_EQ(first.Write(dir.file("r.html"), QStringLiteral("R"), 0), 1);
    const QByteArray earlier = dir.read("r.html");

    // 200 lines of 80 characters and a line break make 16200 bytes before the frame, well past the
    // limit of 4096 below.
    LinesReport big(QStringList(200, QString(80, 'x')));
    {
        qvtest::FileSizeLimit limit(4096);
        // If the limit were not in force the big write would succeed, and the next check would
        // fail for the wrong reason.
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(big.Write(dir.file("r.html"), QStringLiteral("R"), 0), 0);
    }
    // Equal bytes show that the failed write neither cut the report at this path nor mixed its own
    // lines in.
    EXPECT_EQ(dir.read("r.html"), earlier);

    // A folder that is a plain file cannot hold the report.
    dir.write("plain", "x");
    EXPECT_EQ(first.Write(dir.file("plain/r.html"), QStringLiteral("R"), 0), 0);
}
