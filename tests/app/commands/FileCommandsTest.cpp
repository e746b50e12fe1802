// The file commands of the running program as a user drives them: scripted
// chooser answers, the files written (checked by outside tools where there
// is one), and what the user is told.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "support/FileChooserScript.h"
#include "support/Xmllint.h"
#include "linework/kml/KmlFile.h"
#include "tools/lx/CgPoint.h"
#include "tools/units/UnitCodes.h"
#include "ui/units/CSurveyUtility.h"

namespace {

using cmdtest::RunningApp;

struct ExportCase
{
    const char* name;
    int (CQuorvexApp::*run)();
    int title;
    const char* file;
    int notes; // what the writer tells of its own before the notice
    const char* literalTitle = nullptr; // a chooser titled by a text of its own
};

// The fixed-width export tells that the project's path was cut to its column.
const ExportCase kExports[] = {
    {"PXL", &CQuorvexApp::ExportPxl, 22050, "out.pxl", 1},
    {"SIMA", &CQuorvexApp::ExportSima, 16328, "out.sim", 0},
    {"LandXML", &CQuorvexApp::ExportLandXml, 22011, "out.xml", 0},
    {"average point report", &CQuorvexApp::ExportAveragePointReport, 16520, "out.html", 0},
    {"field book", &CQuorvexApp::ExportFieldBook, 22013, "out.fbk", 0},
    {"CR5", &CQuorvexApp::ExportCr5, 16343, "out.cr5", 0},
    {"CR5 contiguous", &CQuorvexApp::ExportCr5Alternate, 16343, "outc.cr5", 0},
    {"KML", &CQuorvexApp::ExportKml, 16354, "out.kml", 0},
    {"GNSS survey report", &CQuorvexApp::ExportSurveyReport, 0, "survey.html", 0, "Export Survey Report"},
};

// Runs a tool we did not write on a file; its exit code and output, or -1
// when it is not installed.
int RunTool(const QString& tool, const QStringList& args, QByteArray* out = nullptr)
{
    if (QStandardPaths::findExecutable(tool).isEmpty())
        return -1;
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000))
        return -2;
    if (out)
        *out = p.readAllStandardOutput() + p.readAllStandardError();
    return p.exitCode();
}

TEST_F(RunningApp, ExportsWriteTheChosenFileAndOnlyThenNameIt)
{
    StorePoints();
    const QString project = doc->GetProjectFolder();
    for (const ExportCase& c : kExports) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(project).filePath(c.file);
        ModalScript::QueueAnswer(IDCANCEL);
        EXPECT_EQ((app.get()->*c.run)(), 0);
        EXPECT_FALSE(QFile::exists(path));

        qvtest::ChooserRun seen;
        qvtest::QueueSaveAs(c.file, &seen);
        QStringList told;
        QueueTold(told, c.notes + 1);
        EXPECT_EQ((app.get()->*c.run)(), 1);
        EXPECT_EQ(seen.flags, 0x14);
        EXPECT_EQ(QDir(seen.start).canonicalPath(), QDir(project).canonicalPath());
        EXPECT_EQ(seen.title, c.literalTitle ? QString(c.literalTitle) : CLoadStr(c.title));
        ASSERT_EQ(told.size(), c.notes + 1);
        EXPECT_EQ(told.back(), CLoadStr(28544).arg(path));
        EXPECT_GT(QFileInfo(path).size(), 0);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }

    QByteArray out;
    const QString pxl = QDir(project).filePath("out.pxl");
    EXPECT_TRUE(qvtest::ReadAll(pxl).contains("101")) << qvtest::ReadAll(pxl).constData();

    // The SIMA file is code page 932 as its readers expect.
    const int iconv = RunTool("iconv", {"-f", "CP932", "-t", "UTF-8", QDir(project).filePath("out.sim")}, &out);
    if (iconv == -1) {
        ADD_FAILURE() << "iconv is not installed";
    } else {
        EXPECT_EQ(iconv, 0) << out.constData();
        EXPECT_TRUE(out.contains("A01,101,KERB,")) << out.constData();
        EXPECT_TRUE(out.contains("A01,102,")) << out.constData();
    }

    QString lint;
    const int xml = qvtest::RunXmllint({"--noout", QDir(project).filePath("out.xml")}, &lint);
    if (xml == -1)
        ADD_FAILURE() << "xmllint is not installed";
    else
        EXPECT_EQ(xml, 0) << lint.toStdString();
    EXPECT_TRUE(qvtest::ReadAll(QDir(project).filePath("out.xml")).contains("101"));
}

// A file that cannot be written completely is a failure the user hears of,
// never the notice that names a written file.
TEST_F(RunningApp, ExportsThatFailToWriteSaySoInsteadOfTheNotice)
{
    StorePoints();
    const QString project = doc->GetProjectFolder();
    for (const ExportCase& c : kExports) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(project).filePath(QString("full_") + c.file);
        qvtest::QueueSaveAs(QString("full_") + c.file);
        QStringList told;
        QueueTold(told, 1);
        {
            qvtest::FileSizeLimit limit(64);
            ASSERT_TRUE(limit.active());
            EXPECT_EQ((app.get()->*c.run)(), 1);
        }
        ASSERT_EQ(told.size(), 1);
        EXPECT_NE(told[0], CLoadStr(28544).arg(path));
        const QString name = c.name;
        const QFileInfo projectFile(QDir(project).filePath(doc->GetProjectName()));
        const QString expected = name == "SIMA"            ? CLoadStr(25118).arg(doc->GetProjectName())
                                 : name.startsWith("CR5") ? CLoadStr(16347)
                                 : name == "KML" ? CLoadStr(92363).arg(projectFile.path() + '/' + projectFile.completeBaseName())
                                                 : CLoadStr(91391).arg(path);
        EXPECT_EQ(told[0], expected);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
}

// The KML export of a job through the program's own conversion gives the
// very bytes it gave when each point was converted on its own: placemarks
// with and without heights, a point left out for want of a grid position and
// one that cannot be placed in the middle of the job, in a metric and a
// US-foot system.
TEST_F(RunningApp, KmlExportWritesTheDocumentItAlwaysWrote)
{
    struct Case
    {
        const char* system;
        int unit;
        double east, north; // the job's first point, in the job's unit
        bool farFails;      // the point far east cannot be placed
        const char* golden;
    } cases[] = {
        {"UTM83-11", UL_Metre, 453000.0, 3784000.0, true, "conversion/kml_utm83_11.kml"},
        // The conic projection places even that point, near the pole.
        {"N83-2230", UL_UsFoot, 6284948.9556, 1835538.7202, false, "conversion/kml_n83_2230.kml"},
    };
    constexpr int kPoints = 41, kFailing = 23, kNoPlace = 27;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.system);
        const QString name = QFileInfo(c.golden).fileName();
        const QString path = QDir(doc->GetProjectFolder()).filePath(name);
        CSvPnts* points = doc->GetPoints();
        for (int i = 1; i <= kPoints; ++i)
            if (CgPoint* p = points->FindPoint(QString::number(i)))
                points->DeletePoint(p, 0);
        app->GetUtility()->SetUnitLen(c.unit);
        app->SetCoordSysKey(c.system);
        ASSERT_EQ(app->GetJobCoordSysName(), c.system);
        for (int i = 1; i <= kPoints; ++i) {
            // Odd fractions, heights above, at and below 0 and none.
            double e = c.east + (i % 7) * 137.123456789 + i * 0.001, n = c.north + (i / 7) * 211.987654321;
            const double z = i % 5 == 0 ? NOVALUE : i % 5 == 1 ? 0.0 : i % 5 == 2 ? -4.25 - i : 100.0 + i / 3.0;
            if (i == kFailing)
                e = 1e8; // far east
            if (i == kNoPlace)
                n = NOVALUE;
            Pnt p(QString::number(i), e, n, z, i % 3 ? QStringLiteral("TOPO") : QStringLiteral("R&D <kerb>"));
            ASSERT_EQ(points->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        }
        qvtest::QueueSaveAs(name);
        QStringList told;
        const int notices = c.farFails ? 3 : 2;
        QueueTold(told, notices);
        ASSERT_EQ(app->ExportKml(), 1);
        ASSERT_EQ(told.size(), notices);
        if (c.farFails) {
            const QString failed = CLoadStr(KmlFile::TextNotConverted).arg(1).arg(QString());
            EXPECT_TRUE(told[0].startsWith(failed)) << told[0].toStdString();
            EXPECT_GT(told[0].size(), failed.size()) << "the reason is told";
        }
        EXPECT_EQ(told[notices - 2], CLoadStr(KmlFile::TextLeftOut).arg(1));
        EXPECT_EQ(told[notices - 1], CLoadStr(28544).arg(path));
        const QByteArray written = qvtest::ReadAll(path);
        const QByteArray golden = qvtest::ReadAll(qvtest::dataFile(c.golden));
        if (written != golden) {
            const QString kept = QCoreApplication::applicationDirPath() + "/" + name;
            WriteFile(kept, written);
            ADD_FAILURE() << "the document differs from " << c.golden << "; written to " << kept.toStdString();
        }
    }
}

TEST_F(RunningApp, SimaImportReadsTheChosenFileFromTheDataFolder)
{
    const QString data = app->GetDataPath();
    const QString file = QDir(data).filePath("site.sim");
    WriteFile(file, "G00,4,x,\nZ00,\nA00,\nA01,201,ROAD,100.0,200.0,10.0,\nA01,202,ROAD,110.0,210.0,11.0,\nA99,\nG99\n");

    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(app->ImportSima(), 0);
    EXPECT_EQ(doc->GetPoints()->FindPoint("201"), nullptr);

    qvtest::ChooserRun seen;
    qvtest::QueueChooseFile(file, &seen);
    QStringList told;
    QueueTold(told, 1);
    EXPECT_EQ(app->ImportSima(), 1);
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.flags, 0x2);
    EXPECT_EQ(QDir(seen.start).canonicalPath(), QDir(data).canonicalPath());
    EXPECT_EQ(seen.title, CLoadStr(16327));
    EXPECT_EQ(told, QStringList{"2 data successfully imported."});
    EXPECT_NE(doc->GetPoints()->FindPoint("201"), nullptr);
    EXPECT_NE(doc->GetPoints()->FindPoint("202"), nullptr);
}

} // namespace
