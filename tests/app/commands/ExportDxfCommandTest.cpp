// The DXF export command of the running program: the enable rules, the
// drawing read back by ezdxf and ogrinfo with the points' texts on the
// chosen layers, section DXF of Korvath.ini, DWG through a stand-in
// converter, and exports that fail.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "exchange/dxfexport/DlgExportDXF.h"
#include "support/FileChooserScript.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "view/background/DwgConverter.h"

namespace {

using cmdtest::RunningApp;
using D = CDlgExportDXF;

// Runs a program to its end; false with the reason when it could not.
bool RunTool(const QString& program, const QStringList& args, QString* out, QString* why)
{
    // A program that cannot be started within 10 seconds, or runs longer than 60, gives false with
    // the process's error text and leaves out untouched.
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000)) {
        *why = p.errorString();
        return false;
    }
    *out = QString::fromUtf8(p.readAllStandardOutput());
    // By now out holds the standard output, even if a nonzero exit code turns the result to false;
    // the reason is then what the tool wrote to its error output.
    if (p.exitCode() != 0) {
        *why = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

class ExportDxfCommand : public RunningApp
{
protected:
    QString Folder() const { return doc->GetProjectFolder(); }
    QString InFolder(const QString& name) const { return QDir(Folder()).filePath(name); }
    // Runs the command: fill sets up the dialog, then OK; the chooser is
    // answered with the name and the messages after it are kept in told.
    int Export(const std::function<void(D&)>& fill, const QString& name, QStringList& told, int messages,
               qvtest::ChooserRun* seen = nullptr)
    {
        // The answers are queued before the command starts, in the order the user would meet them:
        // options dialog, file chooser, messages. RunExportDxfDialog blocks until the command has
        // ended, so nothing could be answered afterwards. A dialog of another type is cancelled
        // and fill is not run.
        ModalScript::QueueAnswer([fill](CDialog* d, const QString&) {
            auto* dlg = dynamic_cast<D*>(d);
            if (!dlg)
                return IDCANCEL;
            fill(*dlg);
            return IDOK;
        });
        qvtest::QueueSaveAs(name, seen);
        QueueTold(told, messages);
        return app->RunExportDxfDialog();
    }
    // Sets a box and then runs the dialog's click handler by hand, so that the enable rules are
    // applied as they are after a user's click.
    static void Check(D& dlg, UINT box, int on)
    {
        dlg.Box(box).SetCheck(on);
        dlg.OnOptionClicked();
    }
};

// One row of the rule table: the box settings to make, then what must be enabled afterwards. The
// rows are filled by position, so a new member has to be matched in every row.
struct EnableCase
{
    const char* name;
    int points, id, desc, note, elev;
    // expected: attribute boxes, the four layer fields, the height field and label
    bool boxes;
    // In the order ID, description, note, elevation, the same as the arrays of control ids in the
    // test's loop.
    bool layers[4];
    bool height;
};

TEST_F(ExportDxfCommand, EnableRules)
{
    // The attribute boxes follow the points box. A layer field needs the points box and its own
    // attribute, and the height needs the points box and at least one attribute. In the first row
    // all four attributes are on, yet everything is disabled because points is off.
    const EnableCase cases[] = {
        {"points off, attributes on", 0, 1, 1, 1, 1, false, {false, false, false, false}, false},
        {"points on, no attribute", 1, 0, 0, 0, 0, true, {false, false, false, false}, false},
        {"points and ID", 1, 1, 0, 0, 0, true, {true, false, false, false}, true},
        {"points, note and elevation", 1, 0, 0, 1, 1, true, {false, false, true, true}, true},
        {"points and every attribute", 1, 1, 1, 1, 1, true, {true, true, true, true}, true},
    };
    // All checks run inside the answer, since that is where the open dialog is at hand.
    ModalScript::QueueAnswer([&](CDialog* d, const QString&) {
        auto* dlg = dynamic_cast<D*>(d);
        if (!dlg)
            return IDCANCEL;
        // The defaults: points, lines and contours, no attribute, no DWG.
        EXPECT_EQ(dlg->Box(D::IdPoints).GetCheck(), 1);
        EXPECT_EQ(dlg->Box(D::IdContours).GetCheck(), 1);
        EXPECT_EQ(dlg->Box(D::IdID).GetCheck(), 0);
        EXPECT_EQ(dlg->Box(D::IdDwg).GetCheck(), 0);
        EXPECT_EQ(dlg->Field(D::IdIDLayer).GetWindowText(), "PNT_ID");
        EXPECT_EQ(dlg->Field(D::IdTextHeight).GetWindowText(), "0.200000");
        for (const EnableCase& c : cases) {
            SCOPED_TRACE(c.name);
            // The same dialog serves all cases, so every box is set anew and nothing carries over
            // from the case before. Points comes last: in the first case the attributes are
            // switched on while points is still on, and clearing it must then disable them.
            Check(*dlg, D::IdID, c.id);
            Check(*dlg, D::IdDesc, c.desc);
            Check(*dlg, D::IdNote, c.note);
            Check(*dlg, D::IdElev, c.elev);
            Check(*dlg, D::IdPoints, c.points);
            const UINT boxes[] = {D::IdID, D::IdDesc, D::IdNote, D::IdElev};
            const UINT layers[] = {D::IdIDLayer, D::IdDescLayer, D::IdNoteLayer, D::IdElevLayer};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(dlg->Box(boxes[i]).IsWindowEnabled() != 0, c.boxes) << i;
                EXPECT_EQ(dlg->Field(layers[i]).IsWindowEnabled() != 0, c.layers[i]) << i;
            }
            EXPECT_EQ(dlg->Field(D::IdTextHeight).IsWindowEnabled() != 0, c.height);
            EXPECT_EQ(dlg->TextHeightLabel().IsWindowEnabled() != 0, c.height);
        }
        return IDCANCEL;
    });
    EXPECT_EQ(app->RunExportDxfDialog(), 0);
    // A cancel keeps the settings.
    EXPECT_EQ(app->DxfExportSettings, DxfExportSettings());
}

TEST_F(ExportDxfCommand, TheDrawingHoldsThePointsTextsOnTheChosenLayers)
{
    StorePoints();
    QStringList told;
    qvtest::ChooserRun seen;
    const int result = Export(
        [](D& dlg) {
            Check(dlg, D::IdID, 1);
            Check(dlg, D::IdDesc, 1);
            dlg.Field(D::IdIDLayer).SetWindowText("IDS");
            dlg.Field(D::IdDescLayer).SetWindowText(""); // keeps its default
            dlg.Field(D::IdTextHeight).SetWindowText("0.5");
        },
        "site.dxf", told, 1, &seen);
    // Without a finished export there is no drawing to read back, so the test stops here.
    ASSERT_EQ(result, 1);
    EXPECT_EQ(seen.flags, 20);
    EXPECT_EQ(QDir::cleanPath(seen.start), QDir::cleanPath(Folder()));
    const QString path = InFolder("site.dxf");
    EXPECT_EQ(told, QStringList(CLoadStr(CFileBrowseQV::TextWritten).arg(path)));

    // The choices are the program's now, and in Korvath.ini.
    const DxfExportSettings& s = app->DxfExportSettings;
    EXPECT_EQ(s.ID, 1);
    EXPECT_EQ(s.IDLayer, "IDS");
    EXPECT_EQ(s.DescLayer, "PNT_DESC");
    EXPECT_DOUBLE_EQ(s.TextHgt, 0.5);
    // The file is read on its own, past the program's settings object, to show that the values
    // were really written out.
    QSettings ini(app->GetProgramFolder() + "/Korvath.ini", QSettings::IniFormat);
    EXPECT_DOUBLE_EQ(ini.value("DXF/DXFExportTextHgt").toDouble(), 0.5);
    EXPECT_EQ(ini.value("DXF/DXFExportIDLayer").toString(), "IDS");

    QString out, why;
    const QString json = InFolder("site.json");
    // A missing tool is a failure and not a skip, but the test goes on, so the ogrinfo check below
    // still runs.
    if (!RunTool("/usr/bin/python3", {QV_SOURCE_DIR "/tests/view/dxf/ezdxf_export_check.py", path, json}, &out, &why)) {
        ADD_FAILURE() << "python3-ezdxf is needed: " << why.toStdString();
    } else {
        QFile f(json);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
        EXPECT_EQ(o["points"].toArray().size(), 2);
        QStringList texts;
        // Each entry of the script's list holds the text, its layer and its height; the first two
        // are joined for the comparison, as in 101@IDS.
        for (const QJsonValue& t : o["texts"].toArray()) {
            texts << t.toArray()[0].toString() + "@" + t.toArray()[1].toString();
            EXPECT_DOUBLE_EQ(t.toArray()[2].toDouble(), 0.5);
        }
        // Sorting makes the comparison independent of the order in the drawing. Both points have
        // the description KERB, so that text must turn up twice.
        texts.sort();
        EXPECT_EQ(texts, QStringList({"101@IDS", "102@IDS", "KERB@PNT_DESC", "KERB@PNT_DESC"}));
        // The size of the point symbols follows the chosen text height, 0.5 here.
        EXPECT_DOUBLE_EQ(o["pdsize"].toDouble(), 0.5);
    }
    QString listing;
    if (!RunTool("ogrinfo", {"-ro", "-al", path}, &listing, &why)) {
        ADD_FAILURE() << "ogrinfo (gdal-bin) is needed: " << why.toStdString();
    } else {
        // A second, independent reader must find the same drawing: the point with its height as a
        // 3D point, and two texts on layer IDS, one for each stored point.
        EXPECT_TRUE(listing.contains("POINT Z (1000.25 2000.5 12.125)")) << listing.toStdString();
        EXPECT_TRUE(listing.contains("Text (String) = 101")) << listing.toStdString();
        EXPECT_EQ(listing.count(QStringLiteral("Layer (String) = IDS")), 2) << listing.toStdString();
    }
}

TEST_F(ExportDxfCommand, SectionDxfOfKorvathIniRoundTrip)
{
    // The values differ from the defaults, so that a setting lost on the way shows up in the
    // comparison.
    DxfExportSettings s;
    s.Points = 0;
    s.Contours = 0;
    s.Elev = 1;
    s.NoteLayer = "NOTES";
    s.TextHgt = 1.25;
    app->SetDxfExportSettings(s);
    ASSERT_EQ(app->SaveSettings(), 1);
    const QString ini = app->GetProgramFolder() + "/Korvath.ini";
    // Back to the defaults before loading; otherwise a load that did nothing would pass the
    // comparison with s.
    app->SetDxfExportSettings(DxfExportSettings());
    app->LoadSettings(ini);
    EXPECT_EQ(app->GetDxfExportSettings(), s);

    // An empty layer name and a missing text height keep their defaults.
    {
        // The inner block matters: QSettings writes its changes at the latest when it is
        // destroyed, which must happen before LoadSettings reads the file.
        QSettings edit(ini, QSettings::IniFormat);
        edit.setValue("DXF/DXFExportIDLayer", "");
        edit.remove("DXF/DXFExportTextHgt");
    }
    app->SetDxfExportSettings(DxfExportSettings());
    app->LoadSettings(ini);
    EXPECT_EQ(app->DxfExportSettings.IDLayer, "PNT_ID");
    EXPECT_DOUBLE_EQ(app->DxfExportSettings.TextHgt, 0.2);
    // The untouched key is still read, so the defaults replace just the two damaged entries and
    // not the whole section.
    EXPECT_EQ(app->DxfExportSettings.NoteLayer, "NOTES");
}

TEST_F(ExportDxfCommand, AWriteThatFailsEndsTheCommandAsFailedAndKeepsTheChoices)
{
    // A name longer than the file system takes: the drawing cannot be made.
    const QString tooLong = QString(300, u'x') + ".dxf";
    QStringList told;
    const int result = Export(
        [](D& dlg) {
            Check(dlg, D::IdElev, 1);
            dlg.Field(D::IdTextHeight).SetWindowText("abc"); // no number: the height stays
        },
        tooLong, told, 1);
    // OK was pressed in the dialog, yet the command returns 0, as it does after a cancel; the one
    // message is the failure text and not the notice that names a written file.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(told, QStringList(CLoadStr(D::TextNotWritten)));
    EXPECT_EQ(app->DxfExportSettings.Elev, 1);
    EXPECT_DOUBLE_EQ(app->DxfExportSettings.TextHgt, 0.2);
    // Korvath.ini has them as well.
    app->SetDxfExportSettings(DxfExportSettings());
    // The settings were reset just before, so the 1 checked below can come from the file alone.
    app->LoadSettings(app->GetProgramFolder() + "/Korvath.ini");
    EXPECT_EQ(app->DxfExportSettings.Elev, 1);
}

class DwgExport : public ExportDxfCommand
{
protected:
    void SetUp() override
    {
        ExportDxfCommand::SetUp();
        // A fatal failure in the base SetUp returns from that function but not from this one, and
        // app may then be unusable.
        if (HasFatalFailure())
            return;
        program = QDir(app->GetProgramFolder()).filePath(CDwgConverter::ProgramName);
        ASSERT_TRUE(QFile::copy(QV_SOURCE_DIR "/tests/view/background/fake_dwgconvert.py", program));
        // The copy is started as a program, so the owner needs the right to execute it, whatever
        // rights the source file has.
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        log = InFolder("converter.json");
    }
    QStringList Argv() const
    {
        QFile f(log);
        QStringList out;
        if (f.open(QIODevice::ReadOnly))
            for (const QJsonValue& v : QJsonDocument::fromJson(f.readAll()).object()["argv"].toArray())
                out << v.toString();
        return out;
    }
    // Passed to Export as its fill step. The height of 0.75 differs from the default 0.2, so the
    // tests can tell from it that the choices were taken over.
    static void Dwg(D& dlg)
    {
        dlg.Box(D::IdDwg).SetCheck(1);
        dlg.Field(D::IdTextHeight).SetWindowText("0.75");
    }
    QString program, log;
};

TEST_F(DwgExport, TheConverterGetsTheFirstFreeTemporaryName)
{
    // The DXF twin of the chosen name is taken, so the drawing goes to -01.
    WriteFile(InFolder("site.dxf"), "kept");
    // The converter runs as a child process and inherits the environment, so its orders and the
    // path of its log must be set before the export starts.
    apptest::EnvGuard mode("QV_FAKE_CONVERT", "code=0,progress=100,write=1");
    apptest::EnvGuard logged("QV_FAKE_CONVERT_LOG", log);
    QStringList told;
    ASSERT_EQ(Export(&Dwg, "site.dwg", told, 1), 1);
    const QString dwg = InFolder("site.dwg");
    EXPECT_EQ(told, QStringList(CLoadStr(CFileBrowseQV::TextWritten).arg(dwg)));
    // site.dxf exists already, so the intermediate drawing becomes site-01.dxf, while the output
    // keeps the name that was chosen.
    EXPECT_EQ(Argv(), QStringList({"-InputFile=" + InFolder("site-01.dxf"), "-OutputFile=" + dwg}));
    EXPECT_TRUE(QFile::exists(dwg));
    // The user's own file has not been overwritten.
    EXPECT_EQ(ReadAll(InFolder("site.dxf")), "kept");
    EXPECT_TRUE(ReadAll(InFolder("site-01.dxf")).contains("ENTITIES"));
    EXPECT_DOUBLE_EQ(app->DxfExportSettings.TextHgt, 0.75);
}

TEST_F(DwgExport, AConverterThatFailsOrIsMissingEndsTheCommandAsFailed)
{
    apptest::EnvGuard logged("QV_FAKE_CONVERT_LOG", log);
    {
        // It runs but leaves no drawing.
        apptest::EnvGuard mode("QV_FAKE_CONVERT", "code=0,progress=100,write=0");
        QStringList told;
        // The exit code is 0, but that does not count as success: without the output file the
        // command returns 0 and tells that the conversion failed.
        EXPECT_EQ(Export(&Dwg, "none.dwg", told, 1), 0);
        EXPECT_EQ(told, QStringList(CLoadStr(CDwgConverter::TextNotConverted).arg("dwg")));
        // The temporary drawing stays, and so do the choices.
        EXPECT_TRUE(QFile::exists(InFolder("none.dxf")));
        EXPECT_DOUBLE_EQ(app->DxfExportSettings.TextHgt, 0.75);
    }
    {
        // With the program gone there is nothing to start, and the user is told so by a different
        // message from the one for a failed conversion.
        QFile::remove(program);
        QStringList told;
        EXPECT_EQ(Export(&Dwg, "gone.dwg", told, 1), 0);
        EXPECT_EQ(told, QStringList(CLoadStr(CDwgConverter::TextNoConverter).arg("DXF")));
        EXPECT_FALSE(QFile::exists(InFolder("gone.dwg")));
    }
}

} // namespace
