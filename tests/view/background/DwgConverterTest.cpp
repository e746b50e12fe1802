// The drawing converter launcher, with a stand-in converter in the program
// folder: its result codes and progress, a cancel, a converter that cannot
// start, paths that must arrive whole, the private progress block, the DXF
// naming, and one real conversion of a DGN drawing through ogr2ogr.

#include "view/background/BackgroundFixture.h"
#include "view/background/OrthophotoFixture.h"

#include "app/AppFixture.h"
#include "view/background/DwgConverter.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <csignal>

using namespace bgtest;

namespace {

// Signal 0 delivers nothing and only asks whether the process exists; ESRCH is the one answer that
// means it doesn't. A child that has ended but hasn't been waited for still exists, so true also
// means it was reaped. The pid must be positive because kill treats 0 and negative numbers as
// groups of processes. A log without a pid gives 0, which counts as not gone and fails the check.
bool ProcessGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

class DwgConversion : public BackgroundApp
{
protected:
    void SetUp() override
    {
        BackgroundApp::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp, so app may not be usable yet.
        if (HasFatalFailure())
            return;
        program = QDir(app->GetProgramFolder()).filePath(CDwgConverter::ProgramName);
    }
    // The stand-in converter, executable or not.
    void InstallConverter(bool executable = true)
    {
        QFile::remove(program);
        ASSERT_TRUE(QFile::copy(QV_SOURCE_DIR "/tests/view/background/fake_dwgconvert.py", program));
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable)
            p |= QFile::ExeOwner;
        // This sets the whole permission set, so without ExeOwner the copy can't be started even
        // if the script in the source folder can.
        QFile::setPermissions(program, p);
    }
    // A missing or unreadable log comes back as an empty object, which the tests take as a
    // converter that never ran.
    QJsonObject Log() const
    {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    // The content is a dummy; what counts for the launcher's checks is the path, its extension and
    // that the file exists.
    QString Drawing(const QString& name)
    {
        data.write(name, "not really a drawing");
        return data.file(name);
    }

    QString program;
    // Built from data, a base class member, which therefore exists before this initializer runs.
    QString log = data.file("converter.json");
    apptest::EnvGuard logEnv{"QV_FAKE_CONVERT_LOG", data.file("converter.json")};
};

struct RunCase
{
    const char* name;
    const char* mode;
    int converted;
    // The message: a text and the number it is formatted with (-1: none);
    // 0 for no message.
    int text;
    // Besides -1, the value -2 marks the message made of two texts, the first of them formatted
    // with "DWG".
    int arg;
};

TEST_F(DwgConversion, ResultCodesAndProgressDecide)
{
    const RunCase cases[] = {
        {"success", "code=0,progress=100,write=1", 1, 0, -1},
        {"unreadable drawing", "code=3,progress=100", 0, CDwgConverter::TextCannotRead, -1},
        {"unwritable output", "code=4,progress=100", 0, CDwgConverter::TextCannotWrite, -1},
        {"other failure", "code=7,progress=100", 0, CDwgConverter::TextFailed, 7},
        {"success but no output", "code=0,progress=100,write=0", 0, CDwgConverter::TextNotConverted, -2},
        {"done while still running", "code=0,progress=100,write=1,stay=1", 1, 0, -1},
        {"progress past 100 counts as done", "code=0,progress=250,write=1,stay=1", 1, 0, -1},
        {"ends without progress", "code=0,progress=0,write=1", 1, 0, -1},
        {"failure told while still running", "code=3,progress=100,stay=1", 0, CDwgConverter::TextCannotRead, -1},
    };
    InstallConverter();
    const QString input = Drawing("Site.DWG");
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A log left by the case before would pass for this one's, and a leftover site.dxf would
        // already occupy the name that each successful case expects.
        QFile::remove(log);
        QFile::remove(Job("site.dxf"));
        // Lives for one turn of the loop, so each case sets its own mode.
        apptest::EnvGuard mode("QV_FAKE_CONVERT", c.mode);
        CDwgConverter converter;
        QString out, message;
        EXPECT_EQ(converter.ConvertToDxf(input, &out, &message), c.converted);
        QString want;
        // Three forms of message: -2 joins two texts with a blank line between, a number from 0 up
        // is put into the text (exit code 7 in "other failure"), and -1 takes the text as it is.
        // With text 0 the message must be empty.
        if (c.arg == -2)
            want = CLoadStr(c.text).arg("DWG") + "\r\n\r\n" + CLoadStr(CDwgConverter::TextCheckConverter);
        else if (c.text)
            want = c.arg >= 0 ? CLoadStr(c.text).arg(c.arg) : CLoadStr(c.text);
        EXPECT_EQ(message, want);
        if (c.converted)
            EXPECT_EQ(out, Job("site.dxf"));
        const QJsonObject seen = Log();
        // Stops here if the converter left no log, since the checks below would only compare
        // defaults.
        ASSERT_FALSE(seen.isEmpty());
        // This matters most for the stay=1 cases, where the converter doesn't end by itself after
        // reporting its result.
        EXPECT_TRUE(ProcessGone(seen.value("pid").toInteger())) << "the converter is left running";
        // The block was this user's alone, of the agreed size, and is gone.
        EXPECT_EQ(seen.value("mode").toInt(), 0600);
        EXPECT_EQ(seen.value("size").toInt(), CDwgConverter::BlockSize);
        // mid(1) drops the leading slash of the shared memory name, which Linux shows as a file
        // under /dev/shm. With no name in the log the path would be the folder itself, which
        // exists, so the check would fail.
        EXPECT_FALSE(QFileInfo::exists("/dev/shm/" + seen.value("block").toString().mid(1)));
    }
}

TEST_F(DwgConversion, PathsWithBlanksAndQuotesArriveWhole)
{
    InstallConverter();
    QDir().mkpath(data.file("a \"quoted\" folder"));
    // Blanks, both kinds of quotes, a semicolon and $(...) would each be split or altered if the
    // command line passed through a shell.
    const QString input = Drawing("a \"quoted\" folder/Plan $(echo x) ';'.dgn");
    apptest::EnvGuard mode("QV_FAKE_CONVERT", "code=0,progress=100,write=1");
    CDwgConverter converter;
    QString out, message;
    ASSERT_EQ(converter.ConvertToDxf(input, &out, &message), 1) << message.toStdString();
    EXPECT_EQ(out, Job("plan $(echo x) ';'.dxf"));
    const QJsonArray argv = Log().value("argv").toArray();
    // Exactly two arguments: a path broken at its blanks would give more.
    ASSERT_EQ(argv.size(), 2);
    EXPECT_EQ(argv.at(0).toString(), "-InputFile=" + input);
    EXPECT_EQ(argv.at(1).toString(), "-OutputFile=" + out);
    EXPECT_TRUE(QFileInfo::exists(out));
}

TEST_F(DwgConversion, ACancelEndsTheConverter)
{
    InstallConverter();
    const QString input = Drawing("slow.dwg");
    apptest::EnvGuard mode("QV_FAKE_CONVERT", "code=0,progress=10,stay=1");
    // Once the converter has begun, the user presses Cancel.
    bool pressed = false;
    // ConvertToDxf doesn't return until the conversion is over, so the click has to come from a
    // timer fired by the event loop that runs inside it.
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [&] {
        // The log's existence shows that the converter has started; clicking earlier would test a
        // cancel before the start. The flag keeps later ticks from clicking again.
        if (pressed || !QFileInfo::exists(log))
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->findChild<QProgressBar*>())
                if (auto* b = w->findChild<QPushButton*>()) {
                    b->click();
                    pressed = true;
                }
    });
    press.start(0);
    CDwgConverter converter;
    // Preset so that the check below proves a cancel empties the message rather than leaving it
    // untouched.
    QString out, message = "unchanged";
    EXPECT_EQ(converter.ConvertToDxf(input, &out, &message), 0);
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_TRUE(ProcessGone(Log().value("pid").toInteger()));
    EXPECT_FALSE(QFileInfo::exists(Job("slow.dxf")));
}

TEST_F(DwgConversion, AConverterMissingOrUnableToStartIsReported)
{
    const QString input = Drawing("plan.dwg");
    CDwgConverter converter;
    QString out, message;
    EXPECT_EQ(converter.ConvertToDxf(input, &out, &message), 0);
    EXPECT_EQ(message, CLoadStr(CDwgConverter::TextNoConverter).arg("DWG"));
    EXPECT_FALSE(QFileInfo::exists(log));

    InstallConverter(false);
    message.clear();
    EXPECT_EQ(converter.ConvertToDxf(input, &out, &message), 0);
    // The text's second place is filled with nothing here, so only the beginning is compared and
    // the real message may go on with a reason.
    EXPECT_TRUE(message.startsWith(CLoadStr(CDwgConverter::TextNotStarted).arg("DWG", QString())))
        << message.toStdString();
    EXPECT_FALSE(QFileInfo::exists(log));

    // Through the manager the user is told.
    QueueMessage();
    Manager()->LoadDwgLayer(input);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(CLoadStr(CDwgConverter::TextNotStarted).arg("DWG", QString())));
    EXPECT_TRUE(OfKind(LayerDxfFile).isEmpty());
}

// No converter is installed, yet each message is about the input, so these checks come before the
// search for the program.
TEST_F(DwgConversion, InputsThatCannotBeConvertedOrNamed)
{
    CDwgConverter converter;
    QString out, message;
    EXPECT_EQ(converter.ConvertToDxf(Drawing("plan.dxf"), &out, &message), 0);
    EXPECT_EQ(message, CLoadStr(CDwgConverter::TextNotDrawing));
    EXPECT_EQ(converter.ConvertToDxf(data.file("gone.dwg"), &out, &message), 0);
    EXPECT_EQ(message, CLoadStr(CDwgConverter::TextMissing).arg(data.file("gone.dwg")));
    // The path then contains ".dwg" twice, once in the folder and once in the file, and no DXF
    // name is made from it.
    QDir().mkpath(data.file("old.dwg.d"));
    EXPECT_EQ(converter.ConvertToDxf(Drawing("old.dwg.d/plan.dwg"), &out, &message), 0);
    EXPECT_EQ(message, CLoadStr(CDwgConverter::TextNoName));
}

TEST(DwgNames, NextFreeNumberInTheFolderInLowerCase)
{
    qvtest::TempFolder project, source;
    project.write("plan.dxf", "");
    project.write("plan-01.dxf", "");
    const QString input = source.file("Plan.DWG");
    QString folder = project.path(), out;
    ASSERT_TRUE(CDwgConverter::MakeDxfName(input, &folder, &out));
    // plan.dxf and plan-01.dxf are taken, so the number goes on to 02; "Plan" is put in lower case
    // first.
    EXPECT_EQ(out, project.path() + "/plan-02.dxf");
    // The folder is also an output: it comes back with a closing slash, or, if given empty, the
    // drawing's own folder is used.
    EXPECT_EQ(folder, project.path() + "/");
    EXPECT_EQ(input, source.file("Plan.DWG"));
    // Without a folder, beside the drawing.
    folder.clear();
    ASSERT_TRUE(CDwgConverter::MakeDxfName(source.file("Field.dgn"), &folder, &out));
    EXPECT_EQ(out, source.path() + "/field.dxf");
    // The extension twice in the path, or none, names nothing.
    for (const char* bad : {"/x/a.dwg/plan.dwg", "/x/plan.txt", "/x/a.DXF/b.dxf"}) {
        // Set anew for each path because the call may change it.
        folder = project.path();
        EXPECT_FALSE(CDwgConverter::MakeDxfName(bad, &folder, &out)) << bad;
    }
    EXPECT_EQ(CDwgConverter::HasExtension("/x/Plan.DWG", "dwg"), 1);
    EXPECT_EQ(CDwgConverter::HasExtension("/x/Plan.dxf", "dwg"), 0);
}

TEST_F(DwgConversion, ExportGetsTheDwgExtensionAndReplacesTheOldFile)
{
    InstallConverter();
    const QString input = data.file("export.dxf");
    data.write("export.dxf", SitePlan());
    // The file sits at the name the export will end up with, so the export must overwrite it
    // instead of moving on to a numbered name.
    data.write("Out.DXF.dwg", "old");
    apptest::EnvGuard mode("QV_FAKE_CONVERT", "code=0,progress=100,write=1");
    CDwgConverter converter;
    QString output = data.file("Out.DXF"), message;
    EXPECT_EQ(converter.ConvertDxfToDwg(input, &output, &message), 1) << message.toStdString();
    // The extension is appended, not exchanged, and the case is kept, unlike the names made for an
    // import. The caller's output variable receives the final path.
    EXPECT_EQ(output, data.file("Out.DXF.dwg"));
    EXPECT_NE(data.read("Out.DXF.dwg"), QByteArray("old"));
    EXPECT_EQ(Log().value("argv").toArray().at(1).toString(), "-OutputFile=" + output);
}

TEST_F(DwgConversion, ADgnDrawingConvertedByOgrIsReadAsLayers)
{
    // RunTool gives an empty string on success, so anything else from the import means ezdxf can't
    // be used.
    if (!HaveTool("ogr2ogr") || RunTool("/usr/bin/python3", {"-c", "import ezdxf"}) != QString())
        GTEST_SKIP() << "ogr2ogr (gdal-bin) or ezdxf (python3-ezdxf) is not installed";
    const QString made = data.file("made.dxf");
    ASSERT_EQ(RunTool("/usr/bin/python3",
                      {"-c",
                       "import ezdxf,sys\n"
                       "d=ezdxf.new('R2000'); m=d.modelspace()\n"
                       "m.add_line((1000,2000),(1050,2030))\n"
                       "m.add_lwpolyline([(1000,2000),(1010,2040),(1030,2045)])\n"
                       "m.add_point((1020,2010))\n"
                       "d.saveas(sys.argv[1])\n",
                       made}),
              QString());
    const QString dgn = data.file("Survey.dgn");
    ASSERT_EQ(RunTool("ogr2ogr", {"-f", "DGN", dgn, made}), QString());
    InstallConverter();
    apptest::EnvGuard mode("QV_FAKE_CONVERT", "ogr=1");
    Shown();
    Manager()->LoadDwgLayer(dgn);
    RecTree* file = Record(LayerDxfFile, "survey.dxf");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->key, Job("survey.dxf"));
    // The two lines, and the point (DGN keeps it as a line of no length).
    int lines = 0;
    // Starts inside out, so the first point sets both corners; if no geometry is found, the extent
    // checks fail.
    hk::DPt lo{1e300, 1e300, 0}, hi{-1e300, -1e300, 0};
    // Points in the segments are held relative to the model's origin, which is added back to
    // compare them with the drawing's coordinates.
    const double ox = app->GetNdcModel()->OriginX(), oy = app->GetNdcModel()->OriginY();
    // Adds up lines and extent through nested segments and through segments reached by an include.
    // It is a std::function because the lambda calls itself.
    std::function<void(hk::Key)> walk = [&](hk::Key segment) {
        for (const hk::Found& f : hk::FindContents(hk::ShowSegment(segment), "everything")) {
            if (f.type == "segment")
                walk(f.key);
            else if (f.type == "include")
                walk(hk::ShowIncludeTarget(f.key));
            hk::GeometryInfo g;
            // Segments and includes also end up here and are skipped, as their contents were
            // counted in the recursive call.
            if ((f.type != "polyline" && f.type != "line") || !hk::ShowGeometry(f.key, &g))
                continue;
            ++lines;
            for (const hk::Pt& p : g.points) {
                lo = {std::min(lo.x, p.x + ox), std::min(lo.y, p.y + oy), 0};
                hi = {std::max(hi.x, p.x + ox), std::max(hi.y, p.y + oy), 0};
            }
        }
    };
    for (RecTree* l : OfKind(LayerDxfLayer)) {
        ASSERT_NE(l->layerObject, nullptr);
        walk(hk::Key(l->layerObject->getSegmentKey()));
    }
    EXPECT_EQ(lines, 3);
    // The corners come from different shapes: the line runs from 1000,2000 to x 1050, and the
    // polyline reaches y 2045. A lost or shifted shape shows here even when the count is right.
    EXPECT_NEAR(lo.x, 1000, 1e-3);
    EXPECT_NEAR(lo.y, 2000, 1e-3);
    EXPECT_NEAR(hi.x, 1050, 1e-3);
    EXPECT_NEAR(hi.y, 2045, 1e-3);
}

} // namespace
