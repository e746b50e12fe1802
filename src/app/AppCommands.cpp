// Commands of the file menus, the current code and line mode, the raw-file
// view and the COGO history. Each import or export is a thin front: choose
// a file, hand it to the format's own code, tell the outcome.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

#include "app/AppExchangeHosts.h"
#include "app/MainFrame.h"
#include "app/QuorvexView.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "frame/FrameMode.h"
#include "design/LXDocQV.h"
#include "exchange/ascii/AsciiOutEngine.h"
#include "exchange/ascii/dialogs/AsciiOutDialogs.h"
#include "exchange/avgreport/PntAverageReport.h"
#include "exchange/coordfiles/ExportCR5.h"
#include "exchange/coordfiles/FieldBookExport.h"
#include "exchange/gnssreport/ExportGnssReport.h"
#include "exchange/dxfexport/DlgExportDXF.h"
#include "exchange/import/DlgImportXYZ.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "job/RawReplay.h"
#include "job/SimaFile.h"
#include "job/TDSRaw.h"
#include "job/features/EdFcfDoc.h"
#include "job/rawedit/RawToolbar.h"
#include "linework/figures/CFigures.h"
#include "linework/kml/KmlFile.h"
#include "linework/features/FeatureDB.h"
#include "linework/shapefile/ImportShape.h"
#include "linework/shapefile/ShapeExport.h"
#include "design/CgPointsQV.h"
#include "job/points/CSvPnts.h"
#include "job/points/db/CgPointDB.h"
#include "platform/mfc/WaitCursor.h"
#include "setup/TraverseCtrl.h"
#include "measure/averaging/CoordAverager.h"
#include "setup/bars/TopoToolbar1.h"
#include "tools/base/QVBaseApp.h"
#include "tools/controls/ProgressWnd.h"
#include "cogo/CalculatorDlg.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/settings/AsciiOutFormat.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

// These ids go to CLoadStr, so a number here must match an entry of the program's string table.
// Some serve twice: the ASCII progress text also titles the outcome message, and the survey
// report's page title also titles its failure message.
enum : int
{
    TextLandXmlTitle = 22011,
    TextPxlTitle = 22050,
    TextSimaImportTitle = 16327,
    TextSimaExportTitle = 16328,
    TextCogoHistoryTitle = 22024,
    // This text and the two "not written" texts below are completed with .arg(path), so each needs
    // a %1 place in the string table. Without one, QString::arg drops the path and leaves the user
    // with no file name.
    TextNotRead = 15392,
    TextHistoryNotWritten = 15400,
    TextNotWritten = 91391,
    TextAverageReportChooser = 16520,
    TextAverageReportPage = 16519,
    TextAsciiExportTitle = 16054,
    TextAsciiExportProgress = 16055,
    TextFieldBookTitle = 22013,
    TextCr5Title = 16343,
    TextKmlTitle = 16354,
    TextSurveyReportPage = 16377,
};

// The chooser of an export may pick an existing file after a question; an
// import picks an existing file.
constexpr int ExportChooser = CFileBrowseQV::FlagSave | CFileBrowseQV::FlagAskOverwrite;
constexpr int ImportChooser = CFileBrowseQV::FlagOpen;

// Project resolves to the open project's folder and Data to the program's data path. The exports
// below start in the first, the imports in the second.
enum class StartIn { Project, Data };

// One command's chooser settings, filled by position, so a new field has to go at the end or into
// every initialiser below. The filter holds pairs of label and pattern parted by bars and closed
// by a double bar. The strings are read as Latin-1, so other characters would be garbled.
struct FileChoice
{
    int title;
    const char* help;
    int flags;
    const char* pattern;
    const char* filter;
    StartIn folder;
};

const FileChoice kLandXml{TextLandXmlTitle, "LandXML_Export.htm", ExportChooser, "*.xml", "LandXML (*.xml)|*.xml||",
                          StartIn::Project};
const FileChoice kPxl{TextPxlTitle, "PXL_File_Export.htm", ExportChooser, "*.pxl", " PXL (*.pxl)|*.pxl||",
                      StartIn::Project};
const FileChoice kSimaImport{TextSimaImportTitle, "", ImportChooser, "*.sim", "SIMA (*.sim)|*.sim||", StartIn::Data};
const FileChoice kSimaExport{TextSimaExportTitle, "", ExportChooser, "*.sim", "SIMA (*.sim)|*.sim||",
                             StartIn::Project};
const FileChoice kFieldBook{TextFieldBookTitle, "FBK_Export.htm", ExportChooser, "*.fbk", "Fieldbook (*.fbk)|*.fbk||",
                            StartIn::Project};
const FileChoice kCr5{TextCr5Title, "CR5_File_Export.htm", ExportChooser, "*.cr5", " CR5 (*.cr5)|*.cr5||",
                      StartIn::Project};
const FileChoice kKml{TextKmlTitle, "", ExportChooser, "*.kml", "KML (*.kml)|*.kml||", StartIn::Project};
// The survey report has a literal title and not a string id, so it cannot be a FileChoice;
// ExportSurveyReport sets up its chooser by hand.
const char* const kSurveyReportChooser = "Export Survey Report";
const FileChoice kAverageReport{TextAverageReportChooser, "", ExportChooser, "*.html", " HTML (*.html)|*.html||",
                                StartIn::Project};

// Runs the chooser as the command wants it; false when cancelled.
bool Choose(CQuorvexApp& app, CFileBrowse& chooser, const FileChoice& c)
{
    chooser.SetTitle(CLoadStr(c.title));
    // The first character is read without a null check, so help must point to a string in every
    // FileChoice.
    if (*c.help)
        chooser.SetHelpPage(QString::fromLatin1(c.help));
    chooser.SetFlags(c.flags);
    chooser.SetFilter(QString::fromLatin1(c.pattern), QString::fromLatin1(c.filter));
    // The folder is asked for at each run and not stored in the constant, so the chooser follows a
    // change of project.
    chooser.SetFolder(c.folder == StartIn::Project ? app.GetProjectFolder() : app.GetDataPath());
    return chooser.DoModal() == IDOK;
}

void Tell(int title, const QString& text)
{
    CPrompt prompt(CLoadStr(title), nullptr, 4);
    prompt.ShowMessage(text);
}

// The project file's path without its extension.
QString ProjectPath(const CQuorvexDoc& doc)
{
    // Folder and name are joined as they stand, so the folder must end with its separator. Only
    // the last extension is dropped: "/jobs/" and "Mill.2.job" give "/jobs/Mill.2". Exporters that
    // take this path can add an extension of their own.
    const QFileInfo project(doc.GetProjectFolder() + doc.GetProjectName());
    return project.path() + QLatin1Char('/') + project.completeBaseName();
}

// Shared body of both CR5 commands; the flag only selects the writer. 0 means that there was no
// job or the user cancelled. A failed write has already been told here and still returns 1, so the
// result says that the command ran, not that a file exists. Most exports below keep the same rule.
int RunCr5(CQuorvexApp& app, bool contiguous)
{
    CQuorvexDoc* doc = app.GetProjDoc();
    if (!doc || !app.GetPoints())
        return 0;
    CFileBrowse chooser;
    if (!Choose(app, chooser, kCr5))
        return 0;
    CExportCR5 cr5;
    cr5.SetJobName(QFileInfo(doc->GetProjectName()).completeBaseName());
    QString error;
    const int done = contiguous ? cr5.WriteContiguous(app.GetPoints(), chooser.GetPathName(), &error)
                                : cr5.WriteSparse(app.GetPoints(), chooser.GetPathName(), &error);
    // Only 1 counts as written. The writer's own reason is preferred, and the general text stands
    // in when it gave none, so the message is never blank.
    if (done != 1) {
        Tell(TextCr5Title, error.isEmpty() ? CLoadStr(CExportCR5::TextNotWritten) : error);
        return 1;
    }
    // Skipped points do not make the export fail: the file is there, but the user has to know that
    // it is incomplete. The count is told before the file is reported as written.
    if (cr5.SkippedCount())
        Tell(TextCr5Title, CLoadStr(CExportCR5::TextSkipped).arg(cr5.SkippedCount()));
    chooser.ReportFileWritten();
    return 1;
}

} // namespace

int CQuorvexApp::RunImportXyzDialog()
{
    // The host is declared outside the inner block, so it outlives the dialog that refers to it.
    // The block ends the dialog before the view is reset.
    AppImportXyzHost host(this);
    int result = 0;
    {
        CDlgImportXYZ dlg(host);
        dlg.SetFolder(GetDataPath());
        result = dlg.DoModal();
    }
    // Whatever was stored is shown.
    if (CMainFrame* frame = GetMainFrame())
        if (CQuorvexView* view = frame->GetView())
            view->ResetView();
    // The view has been reset by now even if the dialog was cancelled; the result tells only
    // whether it was closed with OK.
    return result == IDOK ? 1 : 0;
}

int CQuorvexApp::RunExportDxfDialog()
{
    AppExportDxfHost host(this);
    CDlgExportDXF dlg(host);
    dlg.SetFolder(GetProjectFolder());
    return dlg.DoModal() == IDOK ? 1 : 0;
}
int CQuorvexApp::ExportFieldBook()
{
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || !GetPoints())
        return 0;
    CFileBrowse chooser;
    if (!Choose(*this, chooser, kFieldBook))
        return 0;
    // A job without figures is still exported: the book then gets a null first figure and the
    // points alone.
    const CFigures* figures = GetFigures();
    CFieldBookExport book(GetPoints(), figures ? figures->GetFirstFigure() : nullptr, GetUtility());
    QString error;
    if (book.WriteFieldBook(chooser.GetPathName(), ProjectPath(*doc), &error) == 1)
        chooser.ReportFileWritten();
    else
        Tell(TextFieldBookTitle, CLoadStr(TextNotWritten).arg(chooser.GetPathName()));
    return 1;
}

int CQuorvexApp::ExportCr5() { return RunCr5(*this, false); }
int CQuorvexApp::ExportCr5Alternate() { return RunCr5(*this, true); }
namespace {

// The open job as the Shapefile import stores into it.
class AppShapeImportHost : public ShapeImportHost
{
public:
    explicit AppShapeImportHost(CQuorvexApp* app) : m_app(app) {}
    CSvPnts* Points() override { return m_app->GetPoints(); }
    CFigures* Figures() override { return m_app->GetFigures(); }
    // The collection belongs to the document, so it is looked up at each call and is null when no
    // project is open.
    AutomapCollectionQV* Automap() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetAutomapCollection() : nullptr;
    }
    // An empty ID means that there is no traverse controller to ask, so the importer must be ready
    // for one.
    QString NextPointId() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        return ctrl ? ctrl->GetNextPointIdText() : QString();
    }
    // Without a controller the new ID is dropped silently, which matches the empty answer of
    // NextPointId.
    void SetNextPointId(const QString& id, int show) override
    {
        if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
            ctrl->SetNextPointIdText(id, 0, show);
    }
    FeatureControl* CurrentFeature() override { return m_app->GetCurrentFeature(); }
    int IsUnattended() override { return m_app->IsUnattended(); }

private:
    // Not owned. The host lives on the stack of ImportShapefile and is gone before the application
    // could be.
    CQuorvexApp* m_app;
};

const FileChoice kShapeImport{CImportShape::TextTitle, "", ImportChooser, "*.shp", "Shapefile (*.shp)|*.shp||",
                              StartIn::Data};

} // namespace

int CQuorvexApp::ImportShapefile()
{
    if (!GetProjDoc() || !GetPoints())
        return 0;
    CFileBrowse chooser;
    if (!Choose(*this, chooser, kShapeImport))
        return 0;
    AppShapeImportHost host(this);
    QString summary, error;
    int result = 0;
    {
        // The block bounds the wait cursor and the progress window: both are gone before the view
        // is reset and the summary or error is shown, so the message does not appear under a busy
        // cursor.
        CWaitCursor wait;
        CProgressWnd progress(AfxGetMainWnd(), CLoadStr(CImportShape::TextTitle));
        CImportShape import(host);
        result = import.Import(chooser.GetPathName(), &summary, &error, &progress);
        progress.DestroyWindow();
    }
    // The view is reset whatever the result, because an import that failed part of the way may
    // already have stored points or figures.
    if (CMainFrame* frame = GetMainFrame())
        if (CQuorvexView* view = frame->GetView())
            view->ResetView();
    CPrompt prompt(CLoadStr(CImportShape::TextTitle), nullptr, 4);
    prompt.ShowMessage(result == 1 ? summary : error);
    // Unlike most commands here, this one returns the importer's own result, so a caller can tell
    // a failed import from a finished one.
    return result;
}

// Runs without a chooser and without a message: the files go by the project's folder and name, and
// the caller learns the outcome from the result alone.
int CQuorvexApp::ExportShapefile()
{
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || !GetPoints())
        return 0;
    CShapeExport::Job job;
    job.folder = doc->GetProjectFolder();
    job.name = doc->GetProjectName();
    job.points = GetPoints();
    job.figures = GetFigures();
    // The table is lent by address and not copied, so the point group's database must stay open
    // until both exports are done. With no group or no database the job keeps its default for this
    // field.
    if (CgPointsQV* group = job.points->GetPointGroup(); group && group->GetDatabase())
        job.pointTable = &group->GetDatabase()->Table();
    // Without a feature list all points and all figures are still written.
    std::unique_ptr<CFeatureDB> none;
    // The document's own list is used when there is one. Otherwise an empty-handed substitute is
    // made for the project folder; its owner is declared outside the if, so it lives until both
    // exports have ended.
    CFeatureDB* features = doc->GetFeatureDB();
    if (!features) {
        none = std::make_unique<CFeatureDB>(job.folder);
        features = none.get();
    }
    CShapeExport shapes(*features, job);
    shapes.ExportShapefiles(11, 0);
    shapes.ExportShapefiles(13, 1);
    // Both passes run even if the first one fails, and a single answer covers them: 1 only if
    // everything was written.
    return shapes.AllWritten() ? 1 : 0;
}
int CQuorvexApp::ExportKml()
{
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || !GetPoints())
        return 0;
    CFileBrowse chooser;
    if (!Choose(*this, chooser, kKml))
        return 0;
    // The writer tells of a file it could not write.
    KmlFile kml;
    if (kml.Export(chooser.GetPathName(), ProjectPath(*doc)) == 1)
        chooser.ReportFileWritten();
    return 1;
}

int CQuorvexApp::ExportSurveyReport()
{
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || GetProjectFolder().isEmpty())
        return 0;
    CFileBrowse chooser;
    chooser.SetTitle(QString::fromLatin1(kSurveyReportChooser));
    chooser.SetFlags(ExportChooser);
    chooser.SetFilter(QStringLiteral("*.html"), QStringLiteral(" HTML (*.html)|*.html||"));
    chooser.SetFolder(GetProjectFolder());
    if (chooser.DoModal() != IDOK)
        return 0;
    GnssReportContext ctx;
    ctx.raw = GetRawFile();
    // Must be set before the next line, which takes the name to word the vertical model for the
    // report.
    ctx.coordSysName = GetJobCoordSysName();
    CGPSPosition::FormatGeoidChoice(GeoidType, GetVerticalModel(), ctx.coordSysName, 0, ctx.verticalText);
    ctx.units = GetUtility();
    CExportGnssReport report(ctx);
    if (report.Write(chooser.GetPathName(), CLoadStr(TextSurveyReportPage), 0) == 1)
        chooser.ReportFileWritten();
    else
        Tell(TextSurveyReportPage, CLoadStr(TextNotWritten).arg(chooser.GetPathName()));
    return 1;
}

int CQuorvexApp::ExportAscii()
{
    CQuorvexDoc* doc = GetProjDoc();
    CSettingsXML* store = GetSettingsXml();
    CSvPnts* points = GetPoints();
    // The format list and the spec are both dereferenced below, so a settings store that lacks
    // either ends the command before any dialog opens.
    if (!doc || !store || !points || !store->GetAsciiOutFormats() || !store->GetAsciiOutSpec())
        return 0;
    // The dialogs work on copies; the stored options stay as they are.
    CAsciiOutFormatCollection formats(*store->GetAsciiOutFormats());
    // The spec is pointed at the local format list, so the list is declared first and outlives it.
    CAsciiOutSpec spec(*store->GetAsciiOutSpec());
    spec.SetFormatList(&formats);
    CAsciiOutSpecDlg options(GetMainFrame());
    options.LoadFromSpec(&spec, &formats);
    if (options.DoModal() != IDOK)
        return 0;
    // The chosen options reach only this local spec and are not copied back to the store here. The
    // formats are, in the next step, so an edited format survives this export while the other
    // choices serve just this run.
    options.StoreToSpec(&spec);
    // New and changed formats are kept even when no file is chosen.
    *store->GetAsciiOutFormats() = formats;
    spec.SetFormatList(&formats);
    store->SaveToFile(GetProgramFolder() + QStringLiteral("/Settings.xml"));

    const bool cst = spec.GetOutputFormat() == QLatin1String("CST");
    // Built here and not among the constants above because the pattern depends on the chosen
    // format: for "CST" the *.cst pattern leads, otherwise *.txt does. The filter list is the same
    // for both.
    const FileChoice choice{TextAsciiExportTitle, "", ExportChooser,
                            cst ? "*.cst,*.txt,*.csv" : "*.txt,*.csv,*.cst",
                            "Text Files (*.txt)|*.txt|CSV Files (*.csv)|*.csv |CST Export (*.cst)|*.cst||",
                            StartIn::Project};
    CFileBrowse chooser;
    if (!Choose(*this, chooser, choice))
        return 0;

    CProgressWnd progress(GetMainFrame(), CLoadStr(TextAsciiExportProgress));
    progress.SetText(CLoadStr(TextAsciiExportProgress));
    CAsciiOutEngine engine(GetCoordAvManager());
    const QString rawPath = doc->GetProjectFiles()->GetRawFile(1);
    const QFileInfo project(doc->GetProjectFolder() + doc->GetProjectName());
    engine.SetJobName(project.path() + QLatin1Char('/') + project.completeBaseName());
    // The key comes from the open raw file. Without one the engine keeps its default, and the
    // export still runs.
    if (CTDSRaw* raw = GetRawFile())
        engine.SetCipherKey(raw->GetCipherKey());
    QString summary, error;
    const int done = engine.Export(chooser.GetPathName(), rawPath, &spec, points, &summary, &error, &progress);
    // The progress object lives until the function returns, so it is hidden by hand; otherwise it
    // would stay up beside the outcome message.
    progress.Hide();
    Tell(TextAsciiExportProgress, done == 1 ? summary : error);
    return 1;
}

int CQuorvexApp::ExportLandXml()
{
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || GetProjectFolder().isEmpty())
        return 0;
    CFileBrowse chooser;
    if (!Choose(*this, chooser, kLandXml))
        return 0;
    if (WriteLandXml(chooser.GetPathName()) == 1)
        chooser.ReportFileWritten();
    else
        Tell(TextLandXmlTitle, CLoadStr(TextNotWritten).arg(chooser.GetPathName()));
    return 1;
}

// Writes without asking or telling anything, so it also suits a caller that already has a path.
// ExportLandXml adds the chooser and the message. 0 covers a missing project, a missing design
// document and a failed save alike.
int CQuorvexApp::WriteLandXml(const QString& path)
{
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || !doc->GetDesignDoc())
        return 0;
    // The survey part of the file comes from the raw file as it is now.
    if (CTDSRaw* raw = GetRawFile())
        raw->RebuildSurveyData();
    return doc->GetDesignDoc()->SaveToFile(path, 0, 1, 1, 0, 0, 0) == 1 ? 1 : 0;
}

int CQuorvexApp::ExportPxl()
{
    // The PXL file is made by replaying the raw file, so the raw file is what this command needs;
    // the point list is not checked.
    CTDSRaw* raw = GetRawFile();
    if (!raw || GetProjectFolder().isEmpty())
        return 0;
    CFileBrowse chooser;
    if (!Choose(*this, chooser, kPxl))
        return 0;
    // The replay tells of a file it could not write.
    if (raw->ProcessRawFile(RawReplayPxlExport, chooser.GetPathName(), 1) == 1)
        chooser.ReportFileWritten();
    return 1;
}

int CQuorvexApp::ImportSima()
{
    if (!GetPoints())
        return 0;
    CFileBrowse chooser;
    if (!Choose(*this, chooser, kSimaImport))
        return 0;
    SimaFile sima;
    const int count = sima.Import(chooser.GetPathName());
    // A negative count means that the file could not be read. Zero is not an error: it is told as
    // "0 data successfully imported." The command returns 1 in both cases.
    Tell(TextSimaImportTitle, count < 0 ? CLoadStr(TextNotRead).arg(chooser.GetPathName())
                                        : QStringLiteral("%1 data successfully imported.").arg(count));
    return 1;
}

int CQuorvexApp::ExportSima()
{
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || !GetPoints())
        return 0;
    CFileBrowse chooser;
    if (!Choose(*this, chooser, kSimaExport))
        return 0;
    // The writer tells of a file it could not write.
    SimaFile sima;
    if (sima.Export(chooser.GetPathName(), doc->GetProjectName()) == 1)
        chooser.ReportFileWritten();
    return 1;
}

int CQuorvexApp::ExportAveragePointReport()
{
    CQuorvexDoc* doc = GetProjDoc();
    if (!doc || GetProjectFolder().isEmpty())
        return 0;
    CFileBrowse chooser;
    if (!Choose(*this, chooser, kAverageReport))
        return 0;
    PntAverageReportContext ctx;
    ctx.manager = GetCoordAvManager();
    ctx.projectPath = doc->GetProjectFolder() + doc->GetProjectName();
    // Date and time come from the state of the raw file's replay. With no raw file the context
    // keeps its defaults, and the report is still written.
    if (CTDSRaw* raw = GetRawFile()) {
        ctx.jobDate = raw->ReplayState().jobDate;
        ctx.jobTime = raw->ReplayState().jobTime;
    }
    ctx.suppressDates = IsUnattended();
    ctx.coordSysName = GetDefaultCoordSysName();
    // The geoid text is filled only when a geoid object is present; otherwise it stays as the
    // context made it.
    if (GetG2())
        CGPSPosition::FormatGeoidChoice(GeoidType, GeoidFile, ctx.coordSysName, 1, ctx.geoidText);
    // Unit name and decimals come from the same utility, so the report's figures follow the job's
    // length unit and its precision.
    if (CSurveyUtility* u = GetUtility()) {
        ctx.unitName = CSurveyUtilityBase::GetProjectUnitStringBy(u->GetUnitLen());
        ctx.decimals = u->GetPrecLen();
    }
    CPntAverageReport report(ctx);
    if (report.Write(chooser.GetPathName(), CLoadStr(TextAverageReportPage), 0) == 1)
        chooser.ReportFileWritten();
    else
        Tell(TextAverageReportChooser, CLoadStr(TextNotWritten).arg(chooser.GetPathName()));
    return 1;
}

// ---------------------------------------------------------------- codes

int CQuorvexApp::GetCurrentCode(QString& out) const
{
    // The frame is checked first, so the toolbar is not asked for without a main window. The cast
    // gives null for a missing bar as well as for one of another type; then 0 is returned and out
    // is left untouched.
    CTopoToolbar1* bar = GetMainFrame() ? dynamic_cast<CTopoToolbar1*>(GetTopoToolbar()) : nullptr;
    if (!bar)
        return 0;
    bar->GetCodeForStore(&out);
    return 1;
}

QString CQuorvexApp::GetCurrentCode() const
{
    // Filled by the call in the condition below, which is complete before either branch is
    // evaluated, so reading it in the same expression is well defined.
    QString code;
    // Without the bar (no main window) the code set last stands.
    return GetCurrentCode(code) ? code : m_currentCode;
}

FeatureControl* CQuorvexApp::GetCurrentFeature() const
{
    CTopoToolbar1* bar = GetMainFrame() ? dynamic_cast<CTopoToolbar1*>(GetTopoToolbar()) : nullptr;
    return bar ? bar->GetFeature() : nullptr;
}

void CQuorvexApp::SetLineMode(int mode)
{
    // The figure and bar changes redraw on their own time; no redraw here.
    NDCRedrawGuard hold;
    hold.cancel = 1;
    // Only these three values are kept as modes. For example 2333 is stored as it is, while 0 or
    // 2335 takes the other branch and ends line work: the mode becomes 0 and no figure stays
    // active.
    if (mode == 2332 || mode == 2333 || mode == 2334) {
        LineMode = mode;
    } else {
        LineMode = 0;
        if (CFigures* figures = GetFigures())
            figures->SetActiveFigure(0);
        CMainFrame* frame = GetMainFrame();
        // The line command bar is closed only while the frame is in that mode, so clearing the
        // line mode leaves the frame's other modes alone.
        if (frame && frame->GetMode() == FrameModes::LineCommands)
            frame->ShowLineCmdBar(0, nullptr);
    }
    // Comes after both branches because the bar has to be refreshed once LineMode holds its new
    // value.
    if (CTopoToolbar1* bar = GetMainFrame() ? dynamic_cast<CTopoToolbar1*>(GetTopoToolbar()) : nullptr)
        bar->RefreshLineMode();
}

void CQuorvexApp::ShowRawFileView()
{
    CMainFrame* frame = GetMainFrame();
    CRawToolbar* editor = frame ? frame->GetRawToolbar() : nullptr;
    if (!editor)
        return;
    editor->ShowModeless(1);
    editor->Open();
}

int CQuorvexApp::RunCalculator(QString* result, const QString& start, int returnResult)
{
    CCalculatorDlg dlg(GetMainFrame());
    if (!start.isEmpty())
        dlg.SetStartText(start);
    dlg.SetReturnResult(returnResult);
    dlg.SetPersist(1, ProgramFolder);
    // The dialog's answer is not looked at: the result text is taken however the dialog was
    // closed, and the function returns 1 either way. A caller cannot learn of a cancel from it.
    dlg.DoModal();
    if (result)
        *result = dlg.GetResultText();
    return 1;
}

QString CQuorvexApp::RunCalculator(const QString& start, int returnResult)
{
    QString result;
    RunCalculator(&result, start, returnResult);
    return result;
}

int CQuorvexApp::RunCalculator(CWnd*)
{
    // The header strip and the key map: no start value, the result dropped.
    return RunCalculator(nullptr, QString(), 0);
}

// ---------------------------------------------------------------- COGO history

QString CQuorvexApp::CogoHistoryPath() const
{
    // An empty path stands for "no project", and both users of the path test for it. Unlike the
    // joins above, filePath adds a separator if the folder lacks one.
    const QString folder = GetProjectFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("CogoCalcs.txt"));
}

void CQuorvexApp::AppendCogoHistory(const QString& report)
{
    // Without a project there is no history to keep; never the working folder.
    const QString path = CogoHistoryPath();
    if (path.isEmpty())
        return;
    QFile file(path);
    // Append creates the file on the first report of a project and keeps the earlier ones
    // afterwards.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (written) {
        // The size is compared in bytes of UTF-8, not in characters: "5°" has 2 characters but 3
        // bytes. QFile buffers its writes, so a full count alone proves little; the flush brings
        // out an error such as a full disk.
        const QByteArray bytes = report.toUtf8();
        written = file.write(bytes) == bytes.size() && file.flush();
        file.close();
        // The error is read after closing, so that a failure which shows up only on close also
        // counts.
        written = written && file.error() == QFileDevice::NoError;
    }
    if (written) {
        // A success clears the memory, so a later failure is told anew. For one project: the first
        // failure is told, the second is silent, then a success, and the next failure is told
        // again.
        m_cogoHistoryFailureTold.clear();
        return;
    }
    // Every COGO result tries again; the user hears of it once per project.
    if (m_cogoHistoryFailureTold == path)
        return;
    // Only the latest path is remembered. A failure in another project is therefore told, and
    // going back to the first project and failing there is told once more.
    m_cogoHistoryFailureTold = path;
    Tell(TextCogoHistoryTitle, CLoadStr(TextHistoryNotWritten).arg(path));
}

void CQuorvexApp::ShowCogoHistory(const QString& title)
{
    const QString path = CogoHistoryPath();
    // Without a project there is no file to show, and the command ends silently.
    if (path.isEmpty())
        return;
    ShowTextFile(path, title.isEmpty() ? CLoadStr(TextCogoHistoryTitle) : title, QStringLiteral("COGO_History.htm"));
}
