// The Shapefile import and export commands of the running program: scripted
// chooser and field answers, the files ogrinfo reads, what the user is told.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "linework/shapefile/ImportShape.h"
#include "linework/shapefile/ImportShapeDlg.h"
#include "linework/shapefile/ShapeExport.h"
#include "support/FileChooserScript.h"

namespace {

using cmdtest::RunningApp;

// Returns standard output followed by standard error, so an empty string means the tool printed
// nothing at all, not even a complaint. The exit code is stored only if the caller passes a
// pointer for it.
QString RunTool(const QString& tool, const QStringList& args, int* code = nullptr)
{
    // Python packages from the system's package manager belong to the system interpreter, so that
    // one goes before any python3 found on PATH. Other tools come from PATH, and one that is not
    // found gives an empty path.
    const QString exe = tool == "python3" && QFile::exists("/usr/bin/python3") ? QStringLiteral("/usr/bin/python3")
                                                                               : QStandardPaths::findExecutable(tool);
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(30000);
    if (code)
        *code = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

TEST_F(RunningApp, ShapefileExportWritesEveryPointAndTellsWhereOnlyWhenWhole)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("ogrinfo").isEmpty()) << "gdal-bin is in scripts/install-deps";
    StorePoints();
    // The export has no chooser to answer: the path follows from the project's folder and name.
    const QString out = QDir(doc->GetProjectFolder()).filePath("Shapefile Export/" + doc->GetProjectName() + ".shp");
    QStringList told;
    QueueTold(told, 1);
    EXPECT_EQ(app->ExportShapefile(), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0], CLoadStr(CShapeExport::TextDone));
    const QString info = RunTool("ogrinfo", {"-al", out});
    EXPECT_TRUE(info.contains("POINT Z (1000.25 2000.5 12.125)")) << info.toStdString();
    EXPECT_TRUE(info.contains("PNTID (String) = 102")) << info.toStdString();

    told.clear();
    QueueTold(told, 1);
    {
        // The limit lives only in this inner block, so it is gone before the message is checked.
        qvtest::FileSizeLimit limit(64);
        ASSERT_TRUE(limit.active());
        EXPECT_EQ(app->ExportShapefile(), 0) << "a table not written is a failed export";
    }
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(CLoadStr(CShapeExport::TextNotWritten).arg(doc->GetProjectName() + ".shp")))
        << told[0].toStdString();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(RunningApp, ShapefileImportStoresTheChosenFileWithTheChosenDescriptions)
{
    // A missing module makes Python print a traceback to standard error, which RunTool returns, so
    // only empty text passes.
    ASSERT_EQ(RunTool("python3", {"-c", "import shapefile"}), QString()) << "python3-pyshp is in scripts/install-deps";
    const QString data = app->GetDataPath();
    const QString file = QDir(data).filePath("kerbs.shp");
    int code = -1;
    // One line of three vertices with the fields ID and CODE. The path goes in without an
    // extension because the writer adds one for each file of the set.
    const QString made = RunTool("python3",
                             {"-c",
                              "import shapefile,sys\n"
                              "w=shapefile.Writer(sys.argv[1],shapeType=shapefile.POLYLINEZ)\n"
                              "w.field('ID','N',4)\nw.field('CODE','C',20)\n"
                              "w.linez([[[500,600,7],[510,600,8],[510,610,9]]]);w.record(1,'KERB')\n"
                              "w.close()\n",
                              QDir(data).filePath("kerbs")},
                             &code);
    ASSERT_EQ(code, 0) << made.toStdString();
    const int before = doc->GetPoints()->GetPointCount();

    // Cancelling the first dialog must return 0 and leave the point count alone.
    ModalScript::QueueAnswer(IDCANCEL);
    EXPECT_EQ(app->ImportShapefile(), 0);
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), before);

    qvtest::ChooserRun seen;
    qvtest::QueueChooseFile(file, &seen);
    // Answers are used in the order queued: chooser, field dialog, message. Any other dialog here
    // is cancelled.
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        auto* fields = dynamic_cast<CImportShapeDlg*>(dlg);
        if (!fields)
            return IDCANCEL;
        fields->FieldBox().SetCurSel(2); // CODE
        fields->OnOK();
        return IDOK;
    });
    QStringList told;
    QueueTold(told, 1);
    EXPECT_EQ(app->ImportShapefile(), 1);
    EXPECT_TRUE(seen.found);
    EXPECT_EQ(seen.flags, 0x2);
    EXPECT_EQ(QDir(seen.start).canonicalPath(), QDir(data).canonicalPath());
    EXPECT_EQ(seen.title, CLoadStr(CImportShape::TextTitle));
    ASSERT_EQ(told.size(), 1);
    // Each arg call fills the lowest place marker left, so the order matters: empty text, 1,
    // POLYLINEZ, then 3 for the vertices.
    EXPECT_EQ(told[0], CLoadStr(CImportShape::TextSummary).arg(QString()).arg(1).arg("POLYLINEZ").arg(3));
    EXPECT_EQ(doc->GetPoints()->GetPointCount(), before + 3);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

} // namespace
