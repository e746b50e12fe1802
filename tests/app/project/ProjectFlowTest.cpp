// The project document and the start-up flow with the real application
// object: scripted answers stand in for the person at the controller.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

#include "app/AppFixture.h"
#include "app/AppHosts.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "app/project/DlgStart.h"
#include "app/project/ProjectIni.h"
#include "coordsys/CtrlPnt.h"
#include "coordsys/TransSimilarity.h"
#include "coordsys/Transform.h"
#include "coordsys/dialogs/GeoSelectDlg.h"
#include "coordsys/dialogs/TransformControlRTSDlg.h"
#include "design/AlignmentQV.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/CgPointsQV.h"
#include "design/CoordGeomCollectionQV.h"
#include "design/CoordGeomQV.h"
#include "design/LXDocQV.h"
#include "design/LineQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/SurfacesCollectionQV.h"
#include "design/surface/SurfaceQV.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "job/RawValues.h"
#include "job/TDSRaw.h"
#include "job/features/EdFcfDoc.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "linework/groupcodes/GroupCodes.h"
#include "measure/averaging/AveragingTestSupport.h"
#include "menus/Menu1Dlg.h"
#include "menus/MenuApp.h"
#include "menus/project/NewProjEngine.h"
#include "menus/project/NewProjNameDlg.h"
#include "menus/project/PageProjJob.h"
#include "menus/project/PageSettingsMisc.h"
#include "menus/project/ProjFilesDlg.h"
#include "platform/csmap/CsMap.h"
#include "platform/graphics/Kit.h"
#include "platform/mfc/ModalScript.h"
#include "setup/TraverseCtrl.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/ProjectFiles.h"
#include "tools/QvConst.h"
#include "tools/lx/CgPoint.h"
#include "tools/lx/Project.h"
#include "tools/lx/ProjectCollection.h"
#include "tools/lx/Start.h"
#include "tools/units/UnitCodes.h"
#include "totalstation/T2.h"
#include "totalstation/choice/InstProfDlg.h"
#include "ui/admin/AdminDlg.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "support/TestSupport.h"
#include "view/NDCModel.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

using apptest::EnvGuard;
using apptest::ProgramFolder;
using apptest::QueueNewProject;
using apptest::QueueOpenProject;

template <class Pred>
bool PumpUntil(Pred pred, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return pred();
}

// An application that has started with a new project "Site1".
class RunningProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        apptest::StartWithNewProject(app, false);
        if (HasFatalFailure())
            return;
        doc = app->GetProjDoc();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        if (app) {
            app->ShutDown();
            app->ExitInstance();
            app.reset();
        }
    }
    QString projects() const { return folder.root.path() + "/Projects"; }

    ProgramFolder folder;
    EnvGuard programEnv{"QV_PROGRAM_FOLDER", folder.program()};
    EnvGuard runtimeEnv{"QV_RUNTIME_DIR", folder.runtime()};
    std::unique_ptr<CQuorvexApp> app;
    CQuorvexDoc* doc = nullptr;
};

TEST_F(RunningProgram, CreatesStoresClosesReopensAndFindsThePointAndRawRecords)
{
    const QString folderOfJob = projects() + "/Site1/";
    EXPECT_EQ(doc->GetProjectName(), "Site1");
    EXPECT_EQ(doc->GetUserXmlPath(1), folderOfJob + "Site1_User.xml");
    EXPECT_EQ(app->GetUserXmlPath(0), "Site1_User.xml");
    // A new project without an automap template gets the header-only library.
    EXPECT_EQ(qvtest::ReadAll(folderOfJob + "Site1_automap.csv"), QByteArray(CQuorvexDoc::AutomapHeader));
    // The design document's project element carries the project's name.
    ProjectCollection* projectsInDesign = doc->GetDesignDoc()->project();
    ASSERT_NE(projectsInDesign, nullptr);
    ASSERT_EQ(projectsInDesign->count(), 1);
    EXPECT_EQ(static_cast<Project*>(projectsInDesign->at(0))->getName(), "Site1");
    // The job's points have their surface, which the application knows.
    auto* set = dynamic_cast<SurfacesQV*>(doc->GetDesignDoc()->GetSurfacesCollection()->find(CLoadStr(16288)));
    ASSERT_NE(set, nullptr);
    auto* surface = dynamic_cast<SurfaceQV*>(set->GetSurfaceCollection()->find("Point Database"));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->getSurfaceKind(), int(SurfaceQV::KindJobPoints));
    EXPECT_EQ(app->GetPointSurface(), surface);

    // Store a point through the point store and log it in the raw file.
    Pnt p("P7", 1000.25, 2000.5, 12.125, "KERB");
    ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    app->GetRawFile()->WriteSPRecord(p);

    // Close: the project manager's open of another project first empties
    // the document, which writes the settings file.
    app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
    EXPECT_EQ(doc->GetProjectName(), "");
    EXPECT_EQ(doc->GetCgPoints(), nullptr);
    EXPECT_EQ(app->GetPointSurface(), nullptr);
    EXPECT_TRUE(QFile::exists(folderOfJob + "Site1.ini"));

    // Reopen through the project manager.
    QueueOpenProject("Site1");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    EXPECT_EQ(doc->GetProjectName(), "Site1");
    CgPoint* found = doc->GetPoints()->FindPoint("P7");
    ASSERT_NE(found, nullptr);
    Pnt back;
    ASSERT_EQ(doc->GetPoints()->LookupPnt(back, "P7"), 1);
    EXPECT_DOUBLE_EQ(back.GetX(), 1000.25);
    EXPECT_DOUBLE_EQ(back.GetY(), 2000.5);
    EXPECT_DOUBLE_EQ(back.GetZ(), 12.125);

    const QByteArray raw = qvtest::ReadAll(folderOfJob + "Site1.raw");
    EXPECT_TRUE(raw.contains("SP,PNP7,")) << raw.constData();
    // Each time the project is shown a job header and a mode record follow.
    EXPECT_EQ(raw.count("JB,"), 2) << raw.constData();
    EXPECT_EQ(raw.count("MO,"), 2) << raw.constData();
}

// The set-up names its station and backsight by address; the points of the
// job go when it is opened again or closed, and those read next are others.
TEST_F(RunningProgram, TheSetUpFindsItsPointsAgainInTheReopenedProject)
{
    Pnt station("S1", 1000.0, 2000.0, 10.0, "STN"), backsight("B1", 1100.0, 2000.0, 11.0, "BS");
    ASSERT_EQ(doc->GetPoints()->AddPoint(&station, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&backsight, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    COrientate& o = app->GetTraverseCtrl()->GetCurrentOrientation();
    const QString path = doc->GetProjectFolder();
    const struct
    {
        const char* how;
        std::function<void()> reopen;
    } ways[] = {
        {"opened over itself", [&] { ASSERT_EQ(app->OpenProject(path), 1); }},
        {"closed, then opened",
         [&] {
             app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
             EXPECT_EQ(o.StationPoint, nullptr);
             ASSERT_EQ(app->OpenProject(path), 1);
         }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        o.SetStationPoint("S1");
        o.SetBacksightPoint("B1");
        ASSERT_NE(o.StationPoint, nullptr);
        way.reopen();
        EXPECT_EQ(o.StationPoint, doc->GetPoints()->FindPoint("S1"));
        EXPECT_EQ(o.BacksightPoint, doc->GetPoints()->FindPoint("B1"));
        ASSERT_NE(o.GetStationPnt(), nullptr);
        EXPECT_EQ(o.GetStationPnt()->GetIdTxt(), "S1");
        EXPECT_DOUBLE_EQ(o.GetBacksightPnt()->GetX(), 1100.0);
    }
}

TEST_F(RunningProgram, StartingOrOpeningAProjectTakesTheStakingArrowAway)
{
    auto* view = new NDCView(app->GetNdcModel());
    view->Init();
    app->SetHoopsView(view); // the application deletes it at exit
    auto arrowShown = [&] {
        return view->IsStakeArrowShown() != 0
               || !hk::FindContents(hk::ShowSegment(view->GetTargetKey()), "marker").empty();
    };
    view->DrawStakeArrow(0, 2000.5, 1000.25, 12, 1.0, 45);
    ASSERT_TRUE(arrowShown());
    QueueNewProject("Site2");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_NEW));
    EXPECT_FALSE(arrowShown());

    view->DrawStakeArrow(0, 2000.5, 1000.25, 12, 1.0, 45);
    ASSERT_TRUE(arrowShown());
    QueueOpenProject("Site1");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    EXPECT_FALSE(arrowShown());
}

TEST_F(RunningProgram, ANewProjectStartsWithACopyOfTheProgramWideGroupCodes)
{
    CGroupCodeEngine* defaults = app->GetSettingsXml()->GetGroupCodeDefaults();
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(app->GetGroupCodeEngine(), doc->GetGroupCodeEngine());
    CGroupCodeEngine* project = doc->GetGroupCodeEngine();
    ASSERT_NE(project, defaults);
    // No Settings.xml: the program-wide set is the built-in one.
    ASSERT_EQ(defaults->Groups().GetGroupCount(), 4);
    ASSERT_EQ(project->Groups().GetGroupCount(), 4);
    for (int g = 0; g < 4; ++g)
        EXPECT_EQ(project->Groups().GetGroupAt(g)->GetName(), defaults->Groups().GetGroupAt(g)->GetName());
    EXPECT_NE(project->Groups().GetGroupAt(0), defaults->Groups().GetGroupAt(0));
    project->Groups().DeleteGroup(0);
    EXPECT_EQ(defaults->Groups().GetGroupCount(), 4);
    // The project settings file holds the project's set from the start.
    const QByteArray ini = qvtest::ReadAll(projects() + "/Site1/Site1.ini");
    EXPECT_TRUE(ini.contains("[CODEGROUPS]\nGroupCount=4\n")) << ini.constData();
}

TEST_F(RunningProgram, OpeningReadsTheAutomapLibraryAndPointsGetTheirFeature)
{
    // A new project's library gives only the default feature.
    CEdFcfDoc* features = app->GetFeatureDoc();
    ASSERT_NE(features, nullptr);
    EXPECT_EQ(features->GetCount(), 1);
    EXPECT_EQ(doc->GetAutomapCollection()->count(), 0);

    Pnt kerb("P1", 10, 20, 1, "KERB");
    Pnt other("P2", 11, 21, 1, "ROCK");
    ASSERT_EQ(doc->GetPoints()->AddPoint(&kerb, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    ASSERT_EQ(doc->GetPoints()->AddPoint(&other, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    const QString library = projects() + "/Site1/Site1_automap.csv";
    QFile f(library);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("KERB,Kerb line,,,,,,,,,,1,KERBS\n");
    f.close();

    app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
    EXPECT_EQ(doc->GetAutomapCollection()->count(), 0) << "emptied with the project";
    QueueOpenProject("Site1");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    features = app->GetFeatureDoc();
    ASSERT_NE(features, nullptr);
    FeatureControl* feature = features->FindFeatNotDefault("KERB");
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->GetDescription(), "Kerb line");
    EXPECT_TRUE(feature->IsConnected());
    AutomapObjectQV* entry = doc->GetAutomapCollection()->Find("KERB");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetFeature(), feature);
    EXPECT_EQ(doc->GetAutomapCollection()->GetFileName(), library);
    EXPECT_EQ(doc->GetPoints()->FindPoint("P1")->getFeature(), feature);
    EXPECT_EQ(doc->GetPoints()->FindPoint("P2")->getFeature(), features->GetDefaultFeature());

    // A new code through the library reaches the file.
    ASSERT_NE(doc->GetAutomapCollection()->GetOrAddEntry("ROCK"), nullptr);
    ASSERT_EQ(doc->GetAutomapCollection()->SaveLibrary(), 1);
    EXPECT_TRUE(qvtest::ReadAll(library).endsWith("\nROCK,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\n"));
    EXPECT_NE(features->FindFeatNotDefault("ROCK"), nullptr);
}

// The program as it starts for real: its hosts are in place before the
// first document is made.
class ProgramWithHosts : public RunningProgram
{
protected:
    void SetUp() override
    {
        apptest::StartWithNewProject(app, true);
        if (HasFatalFailure())
            return;
        doc = app->GetProjDoc();
        ASSERT_NE(doc, nullptr);
    }
    void TearDown() override
    {
        RunningProgram::TearDown();
        RemoveProgramHosts();
    }
};

// A GNSS point of the job: its position lives in memory only, so closing
// and reopening the project gives it back from the raw file, and its first
// averaging finds the statistics the file holds for it.
TEST_F(ProgramWithHosts, ReopeningGivesAGnssPointItsPositionAndItsStatistics)
{
    Pnt p("G1", 500000.0, 5300000.0, 400.0, "CTRL");
    ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    RawGnssStatistics st;
    st.observations = 5;
    st.latitude = 48.123456789;
    st.longitude = 9.210987654;
    st.height = 412.345;
    st.sigmaNorth = st.sigmaEast = 0.012;
    st.sigmaVertical = 0.024;
    st.solutionText = "RTK Fixed";
    st.satelliteMin = 14;
    st.pdopMax = 1.75;
    app->GetRawFile()->WriteGnssPoint(p, 1.8, 1.8, 101112.0, st, RawAntenna(), 0, 0, 0, 0, 0, 0, 0, 0, 0);

    app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
    QueueOpenProject("Site1");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    CgPoint* g1 = doc->GetPoints()->FindPoint("G1");
    ASSERT_NE(g1, nullptr);
    ASSERT_EQ(g1->HasGeodetic(), 1);
    EXPECT_NEAR(g1->GetLat(), 48.123456789, 1e-9);
    EXPECT_NEAR(g1->GetLon(), 9.210987654, 1e-9);
    EXPECT_NEAR(g1->GetHgtStdDev(), 0.024, 1e-4);

    ExpectGnssFirstObservation(app->GetCoordAvManager()->GetOrCreateAverager(g1), "RTK Fixed", 14, 1.75);
}

// The re-adjustment through the program's hosts: each GNSS point of the
// raw file gets the grid position the position service gives its epoch
// (the batch goes through the service's array call), and a point outside
// the system's useful range its note.
TEST_F(ProgramWithHosts, TheReadjustmentGivesEachGnssPointTheServicesGridPosition)
{
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    QDir(folder.program()).mkpath("Mapping");
    CGPSPosition& position = app->GetG2()->GetPositionService();
    ASSERT_EQ(position.OpenDictionaries("Test"), 1);
    app->SetCoordSysKey(QStringLiteral("UTM84-32N"));
    app->SetVerticalDatum(GeoidEllipsoidal, QString());
    ASSERT_EQ(position.LoadJobSystem(0, 0), 1);
    struct Epoch
    {
        const char* id;
        double lat, lon;
    } const epochs[] = {{"G1", 48.123456789, 9.210987654}, {"G2", 48.5, 9.9}, {"G3", 48.3, 20.5}};
    for (const Epoch& e : epochs) {
        Pnt p(e.id, 500000.0, 5300000.0, 400.0, "CTRL");
        ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
        RawGnssStatistics st;
        st.observations = 5;
        st.latitude = e.lat;
        st.longitude = e.lon;
        st.height = 412.345;
        st.solutionText = "RTK Fixed";
        app->GetRawFile()->WriteGnssPoint(p, 1.8, 1.8, 101112.0, st, RawAntenna(), 0, 0, 0, 0, 0, 0, 0, 0, 0);
    }
    ModalScript::QueueAnswer([](CDialog*, const QString&) { return IDOK; });
    ASSERT_EQ(app->GetRawFile()->ProcessRawFile(RawReplayTransformation, QString(), 1), 1);
    const QByteArray raw = qvtest::ReadAll(projects() + "/Site1/Site1.raw");
    const double f = app->GetUtility()->ConvertDistance(1, UL_Metre, UL_Job);
    for (const Epoch& e : epochs) {
        SCOPED_TRACE(e.id);
        double n = 0, east = 0, z = 0;
        const int r = position.WgsToGrid(e.lat, e.lon, 412.345 / f, &n, &east, &z);
        if (r == CGPSPosition::Converted) {
            const QByteArray ap = QString::asprintf("\nAP,PN%s,N %.4f,E %.4f,", e.id, n * f, east * f).toUtf8();
            EXPECT_TRUE(raw.contains(ap)) << ap.constData() << raw.right(600).constData();
        } else {
            EXPECT_EQ(r, CGPSPosition::ConvertedOutOfRange);
            EXPECT_TRUE(raw.contains(QByteArray("\n--GNSS point ") + e.id + " could not be re-adjusted.\n"))
                << raw.right(600).constData();
        }
    }
    EXPECT_EQ(raw.count("\nAP,"), 2) << raw.right(900).constData();
    EXPECT_EQ(position.GetJobSystemKey(), "UTM84-32N");
}

// The job's Helmert step through the program's hosts: out of force the
// position service's array call converts the whole array as the library
// does; in force every position takes the step, as one at a time.
TEST_F(ProgramWithHosts, TheHelmertStepIsInForceOnlyWithItsMethod)
{
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    CGPSPosition& position = app->GetG2()->GetPositionService();
    ASSERT_EQ(position.OpenDictionaries("Test"), 1);
    app->SetCoordSysKey(QStringLiteral("UTM84-32N"));
    app->SetVerticalDatum(GeoidEllipsoidal, QString());
    ASSERT_EQ(position.LoadJobSystem(0, 0), 1);
    PositionServices& services = positionServices();
    ASSERT_TRUE(services.helmertInForce);
    CTransform* t = app->GetTransform();
    ASSERT_NE(t, nullptr);
    const std::vector<PositionLlh> in = {{48.1, 9.2, 400.0}, {48.2, 9.3, 410.0}, {48.3, 9.4, 420.0}};
    auto convertBoth = [&] {
        std::vector<PositionNeh> many(in.size());
        std::vector<CGPSPosition::Result> results(in.size());
        EXPECT_EQ(position.WgsToGridMany(in, many, results), 3);
        std::vector<PositionNeh> one(in.size());
        for (std::size_t i = 0; i < in.size(); ++i) {
            EXPECT_EQ(position.WgsToGrid(in[i].latitude, in[i].longitude, in[i].height, &one[i].northing,
                                         &one[i].easting, &one[i].elevation),
                      CGPSPosition::Converted);
            EXPECT_EQ(many[i].northing, one[i].northing) << i;
            EXPECT_EQ(many[i].easting, one[i].easting) << i;
            EXPECT_EQ(many[i].elevation, one[i].elevation) << i;
        }
        return one;
    };
    t->Method = 2;
    t->Helmert.Tx = 100;
    t->Publish();
    EXPECT_FALSE(services.helmertInForce());
    const std::vector<PositionNeh> without = convertBoth();
    t->Method = 3;
    t->Publish();
    EXPECT_TRUE(services.helmertInForce());
    const std::vector<PositionNeh> with = convertBoth();
    EXPECT_GT(std::abs(with[0].easting - without[0].easting) + std::abs(with[0].northing - without[0].northing),
              1.0)
        << "a 100 m shift moves the grid position";
    t->Method = 0;
    t->Publish();
    EXPECT_FALSE(services.helmertInForce());
}

// The transformation lives in the project's ".loc" file and its log in the
// project's raw file; a new project starts without one.
TEST_F(ProgramWithHosts, TheTransformationFollowsTheProject)
{
    CTransform* t = app->GetTransform();
    ASSERT_NE(t, nullptr);
    t->Method = 2;
    t->Similarity.TransX = 5.25;
    t->Publish();
    ASSERT_TRUE(t->SaveSettings(QString()));
    EXPECT_TRUE(QFile::exists(projects() + "/Site1/Site1.loc"));
    t->WriteRawRecord();
    const QByteArray raw = qvtest::ReadAll(projects() + "/Site1/Site1.raw");
    EXPECT_TRUE(raw.contains("--Local Transformation\n--  Similarity: ")) << raw.constData();
    EXPECT_TRUE(raw.contains("\nHA,N 0.0000,E 0.0000,TH0.0000,TE5.2500,")) << raw.constData();

    QueueNewProject("Site2");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_NEW));
    EXPECT_EQ(doc->GetProjectName(), "Site2");
    EXPECT_EQ(t->Method, 0);
    EXPECT_EQ(t->Similarity.TransX, 0);
    EXPECT_EQ(t->LoadedFromFile, 0);

    QueueOpenProject("Site1");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    EXPECT_EQ(t->Method, 2);
    EXPECT_EQ(t->Similarity.TransX, 5.25);
    EXPECT_EQ(t->LoadedFromFile, 1);
    // The new project works in survey feet; the shift is 5.25 m all the same.
    CSurveyUtility* u = app->GetUtility();
    double x = u->ConvertDistance(100, UL_Metre, UL_Job), y = 200, z = kTransformNoValue;
    EXPECT_EQ(t->TransformPoint(x, y, z), 0);
    EXPECT_NEAR(u->ConvertDistance(x, UL_Job, UL_Metre), 105.25, 1e-9);
    EXPECT_EQ(z, kTransformNoValue);
}

// The project's figures: made with the project, numbered from the station
// state, following deleted points, written as Chains into the design file
// and loaded again with the project.
TEST_F(ProgramWithHosts, FiguresLiveWithTheProject)
{
    const QString folderOfJob = projects() + "/Site1/";
    CFigures* figures = app->GetFigures();
    ASSERT_NE(figures, nullptr);
    EXPECT_TRUE(QFile::exists(folderOfJob + "Site1_figures.dbf"));
    FeatureControl* code = app->GetFeatureDoc()->AddFeature("K&<\"1");
    CSvPnts* points = doc->GetPoints();
    Pnt p1("1", 100, 100, 5, "K&<\"1"), p2("2", 110, 100, 5), p3("3", 120, 105, 5);
    for (Pnt* p : {&p1, &p2, &p3})
        ASSERT_EQ(points->AddPoint(p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    if (DuzStat* stat = app->GetDuzStat())
        stat->ActiveFigure = 7;
    FigInfo* f = figures->AddPointToFigure(p1, 2332, code, nullptr);
    ASSERT_NE(f, nullptr);
    figures->AddPointToFigure(p2, 2332, nullptr, f);
    figures->AddPointToFigure(p3, 2332, nullptr, f);
    const int number = f->number;
    EXPECT_EQ(number, app->GetDuzStat() ? 7 : 1);

    ASSERT_EQ(points->DeletePoint(points->FindPoint("2"), 0), 1);
    EXPECT_EQ(f->nodeCount, 2);

    const QString xml = folderOfJob + "figures.xml";
    ASSERT_EQ(doc->GetDesignDoc()->SaveToFile(xml, 0, 0, 1, 0, 0, 0), 1);
    const QByteArray written = qvtest::ReadAll(xml);
    EXPECT_TRUE(written.contains("<Chain name=\"K&amp;&lt;&quot;11\"")) << written.constData();
    EXPECT_TRUE(written.contains(">1 3</Chain>")) << written.constData();
    if (const QString xmllint = QStandardPaths::findExecutable("xmllint"); !xmllint.isEmpty()) {
        QProcess lint;
        lint.start(xmllint, {"--noout", xml});
        ASSERT_TRUE(lint.waitForFinished(30000));
        EXPECT_EQ(lint.exitCode(), 0) << lint.readAllStandardError().constData();
    }

    app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
    EXPECT_EQ(app->GetFigures()->GetFirstFigure(), nullptr);
    QueueOpenProject("Site1");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    FigInfo* back = app->GetFigures()->FindFigure(number);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->nodeCount, 2);
    EXPECT_EQ(back->first->pnt.GetIdTxt(), "1");
    EXPECT_EQ(back->last->pnt.GetIdTxt(), "3");
}

TEST_F(RunningProgram, ReviewedFilesCopyTheTemplateOnlyOverTheProjectsAutomapFile)
{
    const QString job = projects() + "/Site1/";
    const QString tmpl = folder.root.path() + "/roads.csv";
    QFile t(tmpl);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("template rows\n");
    t.close();
    struct Case
    {
        QString automapName;
        bool applied;
    };
    const int flagBefore = doc->GetProjectFiles()->GetUseTemplateFlag();
    for (const Case& c : {Case{"../outside.csv", false}, Case{"Site1_automap.csv", true}}) {
        SCOPED_TRACE(c.automapName.toStdString());
        ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
            auto* page = dynamic_cast<CProjFilesDlg*>(d);
            if (!page) {
                ADD_FAILURE() << "not the project files page: " << text.toStdString();
                return IDCANCEL;
            }
            EXPECT_EQ(page->m_nUse, 0);
            page->TemplateBox().SetCheck(1);
            page->m_strTemplateFile = tmpl;
            page->AutomapEdit().SetWindowText(c.automapName);
            // OK on the page: the bad name is refused with a message (the
            // page stays open, so the scripted review ends as cancelled),
            // the good one asks before the existing automap file is replaced.
            ModalScript::QueueAnswer(IDOK);
            return IDOK;
        });
        EXPECT_TRUE(doc->EditProjectFiles());
        EXPECT_EQ(doc->GetProjectFiles()->GetUseTemplateFlag(), c.applied ? 1 : flagBefore);
        EXPECT_FALSE(QFile::exists(projects() + "/outside.csv"));
        EXPECT_EQ(qvtest::ReadAll(job + "Site1_automap.csv"),
                  c.applied ? QByteArray("template rows\n") : QByteArray(CQuorvexDoc::AutomapHeader));
    }
    EXPECT_EQ(qvtest::ReadAll(tmpl), QByteArray("template rows\n"));
}

TEST_F(RunningProgram, JobAndUnitsPagesOfTheOpenProjectReachItsFileAndRawFile)
{
    const QString job = projects() + "/Site1/";
    const QByteArray rawBefore = qvtest::ReadAll(job + "Site1.raw");
    ASSERT_FALSE(rawBefore.isEmpty());

    // The job page: the crew and the second note change.
    ModalScript::QueueAnswer([](CDialog* d, const QString& text) {
        auto* page = dynamic_cast<CPageProjJob*>(d);
        if (!page) {
            ADD_FAILURE() << "not the job page: " << text.toStdString();
            return IDCANCEL;
        }
        page->Edit(0).SetWindowText("J. Doe, R. Roe");
        page->Edit(7).SetWindowText("windy");
        return IDOK;
    });
    ASSERT_EQ(app->RunJobInfoPage(), 1);
    // The units page: formats and decimals of the open project.
    ModalScript::QueueAnswer([](CDialog* d, const QString& text) {
        auto* page = dynamic_cast<CPageSettingsMisc*>(d);
        if (!page) {
            ADD_FAILURE() << "not the units page: " << text.toStdString();
            return IDCANCEL;
        }
        const auto choose = [page](CComboEx& list, UINT id, int value) {
            list.SelectByData(value, 1);
            page->WindowProc(WM_COMMAND, MAKELONG(WORD(id), CBN_SELCHANGE), 0);
        };
        choose(page->AngleFormat(), CPageSettingsMisc::IdAngleFormat, UA_DecDeg);
        choose(page->AngleDecimals(), CPageSettingsMisc::IdAngleDecimals, 4);
        // The project is in US survey feet and inches: decimal feet then.
        choose(page->FeetFormat(), CPageSettingsMisc::IdFeetFormat, UL_UsFoot);
        choose(page->DistanceDecimals(), CPageSettingsMisc::IdDistanceDecimals, 2);
        choose(page->DirectionList(), CPageSettingsMisc::IdDirection, 2);
        page->ScaleEdit().SetWindowText("0.9996");
        return IDOK;
    });
    ASSERT_EQ(app->GetUtility()->GetUnitLen(0), UL_UsFeetInches);
    ASSERT_EQ(app->RunUnitsPage(), 1);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);

    // The raw file gained the whole job description and one mode record.
    app->GetRawFile()->Close();
    const QByteArray rawAfter = qvtest::ReadAll(job + "Site1.raw");
    ASSERT_TRUE(rawAfter.startsWith(rawBefore));
    const QString empty;
    QByteArray expected;
    const QString texts[8] = {"J. Doe, R. Roe", empty, empty, empty, empty, empty, empty, "windy"};
    for (int i = 0; i < 8; ++i)
        expected += "--" + CLoadStr(CPageProjJob::TextFirstNote + i).arg(texts[i]).toUtf8() + "\n";
    expected += "MO,AD2,UN2,SF0.999600,EC0,EO0.0,AU0\n";
    EXPECT_EQ(QString::fromUtf8(rawAfter.mid(rawBefore.size())), QString::fromUtf8(expected));

    // The project file read back into fresh holders.
    CProjectFiles files;
    files.SetProjectFile(job + "Site1.ini");
    CSurveyUtility units;
    DuzJobInfo info;
    ProjectIniParts parts;
    parts.files = &files;
    parts.units = &units;
    parts.job = &info;
    ProjectIniError error;
    ASSERT_TRUE(ProjectIni::Load(0, parts, &error)) << error.message.toStdString();
    EXPECT_EQ(info.CrewMembers, "J. Doe, R. Roe");
    EXPECT_EQ(info.Note2, "windy");
    EXPECT_EQ(info.Note1, "");
    EXPECT_EQ(units.GetUnitLen(0), UL_UsFoot);
    EXPECT_EQ(units.GetPrecLen(0), 2);
    EXPECT_EQ(units.GetUnitAng(0), UA_DecDeg);
    EXPECT_EQ(units.GetPrecAng(0), 4);
}

// The review of the open project's files, answered with a template over
// the project's automap file and another raw file name.
void QueueReviewWithTemplate(const QString& tmpl)
{
    ModalScript::QueueAnswer([tmpl](CDialog* d, const QString& text) {
        auto* page = dynamic_cast<CProjFilesDlg*>(d);
        if (!page) {
            ADD_FAILURE() << "not the project files page: " << text.toStdString();
            return IDCANCEL;
        }
        page->TemplateBox().SetCheck(1);
        page->m_strTemplateFile = tmpl;
        page->RawEdit().SetWindowText("Other.raw");
        return IDOK;
    });
}

TEST_F(RunningProgram, ReviewedFilesInAFolderThatCannotBeWrittenChangeNothing)
{
    const QString job = projects() + "/Site1/";
    const QString tmpl = folder.root.path() + "/roads.csv";
    folder.root.write("roads.csv", "template rows\n");
    const QByteArray iniBefore = qvtest::ReadAll(job + "Site1.ini");
    const QByteArray automapBefore = qvtest::ReadAll(job + "Site1_automap.csv");
    const CProjectFiles before = *doc->GetProjectFiles();
    ASSERT_FALSE(iniBefore.isEmpty());
    QString told;
    {
        qvtest::UnwritableFolder locked(job);
        if (!locked.made())
            GTEST_SKIP() << "no way to make a folder unwritable here";
        QueueReviewWithTemplate(tmpl);
        ModalScript::QueueAnswer(IDOK); // replace the existing automap file
        ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
            told = text;
            return IDOK;
        });
        EXPECT_FALSE(doc->EditProjectFiles());
        EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    }
    EXPECT_TRUE(told.contains(CLoadStr(CQuorvexDoc::TextSettingsNotWritten).trimmed())) << told.toStdString();
    EXPECT_TRUE(told.contains(job)) << told.toStdString();
    // Neither the file set nor a file of the project changed.
    const CProjectFiles* after = doc->GetProjectFiles();
    EXPECT_EQ(after->GetRawFile(1), before.GetRawFile(1));
    EXPECT_EQ(after->GetAutomapFile(1), before.GetAutomapFile(1));
    EXPECT_EQ(after->GetUseTemplateFlag(), before.GetUseTemplateFlag());
    EXPECT_EQ(after->GetAutomapTemplateFile(1), before.GetAutomapTemplateFile(1));
    EXPECT_EQ(qvtest::ReadAll(job + "Site1.ini"), iniBefore);
    EXPECT_EQ(qvtest::ReadAll(job + "Site1_automap.csv"), automapBefore);
    EXPECT_FALSE(QFile::exists(job + "Other.raw"));
}

TEST_F(RunningProgram, DecliningToReplaceTheAutomapFileKeepsTheProjectsFiles)
{
    const QString job = projects() + "/Site1/";
    const QString tmpl = folder.root.path() + "/roads.csv";
    folder.root.write("roads.csv", "template rows\n");
    const CProjectFiles before = *doc->GetProjectFiles();
    QString asked;
    QueueReviewWithTemplate(tmpl);
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        asked = text;
        return IDCANCEL; // no
    });
    // The page stays open after the refusal; the script can only leave it,
    // which keeps the files as they were.
    EXPECT_TRUE(doc->EditProjectFiles());
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_TRUE(asked.contains(CLoadStr(CProjFilesDlg::TextReplaceAutomap).left(20))) << asked.toStdString();
    EXPECT_EQ(qvtest::ReadAll(job + "Site1_automap.csv"), QByteArray(CQuorvexDoc::AutomapHeader));
    EXPECT_EQ(doc->GetProjectFiles()->GetRawFile(1), before.GetRawFile(1));
    EXPECT_EQ(doc->GetProjectFiles()->GetUseTemplateFlag(), before.GetUseTemplateFlag());
    EXPECT_EQ(qvtest::ReadAll(tmpl), QByteArray("template rows\n"));
}

TEST_F(RunningProgram, TheProjectManagersAdminCommandOpensTheAdministratorDialog)
{
    app->AdminMode = 0;
    ModalScript::QueueAnswer([](CDialog* d, const QString& text) {
        auto* start = dynamic_cast<CDlgStart*>(d);
        if (!start) {
            ADD_FAILURE() << "not the project manager: " << text.toStdString();
            return IDCANCEL;
        }
        start->SendMessage(WM_COMMAND, CDlgStart::IdAdmin, 0);
        return IDCANCEL;
    });
    QString status;
    ModalScript::QueueAnswer([&](CDialog* d, const QString& text) {
        auto* admin = dynamic_cast<CAdminDlg*>(d);
        if (!admin) {
            ADD_FAILURE() << "not the administrator dialog: " << text.toStdString();
            return IDCANCEL;
        }
        admin->CodeEdit().SetWindowText("dorvix");
        admin->SendMessage(WM_COMMAND, MAKELONG(WORD(CAdminDlg::IdCode), EN_KILLFOCUS), 0);
        status = admin->GetStatusString();
        return IDCANCEL;
    });
    EXPECT_EQ(app->RunStartDialog(1), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(app->AdminMode, 1);
    EXPECT_EQ(status, CLoadStr(CAdminDlg::TextOn));
}

TEST_F(RunningProgram, TheOpenProjectChosenWithOkStaysOpen)
{
    QueueOpenProject("Site1");
    EXPECT_EQ(app->RunStartDialog(1), 0);
    EXPECT_EQ(doc->GetProjectName(), "Site1");
    EXPECT_NE(doc->GetCgPoints(), nullptr);
}

TEST_F(RunningProgram, AFailedOpenFallsBackToAnEmptyDocumentAndWritesNothing)
{
    // A project whose settings file is gone: its message, then no project.
    QDir().mkpath(projects() + "/Broken");
    ModalScript::QueueAnswer(0); // no project folder
    EXPECT_EQ(app->OpenProject(projects() + "/Site1-missing"), 0);
    ModalScript::QueueAnswer(0); // no settings file
    EXPECT_EQ(app->OpenProject(projects() + "/Broken"), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(doc->GetProjectName(), "");
    // The empty document that replaced it wrote no settings file there.
    EXPECT_FALSE(QFile::exists(projects() + "/Broken/Broken.ini"));
    EXPECT_FALSE(QFileInfo::exists(projects() + "/Site1-missing"));
}

// The data folder replaced by a plain file after the name was accepted: the
// project folder cannot be made, which is told, and nothing is half made.
TEST_F(RunningProgram, AProjectFolderThatCannotBeMadeLeavesNoProject)
{
    const QString data = projects() + "/Other";
    QDir().mkpath(data);
    app->DataPath = data + "/";
    app->GetDuzStat()->Job.CrewMembers = "Ann";
    ModalScript::QueueAnswer(int(CDlgStart::IdNewProject));
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        const int answer = apptest::AnswerNewProjectName(dlg, "Site9");
        QDir(data).removeRecursively();
        QFile f(data);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return answer;
    });
    QString told;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        told = text;
        return IDOK;
    });
    EXPECT_EQ(app->RunStartDialog(1), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_FALSE(told.isEmpty());
    EXPECT_EQ(doc->GetProjectName(), "");
    EXPECT_TRUE(QFileInfo(data).isFile());
    EXPECT_FALSE(QFileInfo::exists(data + "/Site9"));
    EXPECT_FALSE(qvtest::ReadAll(projects() + "/Site1/Site1.ini").contains("Site9"));
}

TEST_F(RunningProgram, OpeningReadsLayersAndKeepsThemWhenWritten)
{
    const QString target = projects() + "/Layered";
    QDir().mkpath(target);
    for (const char* f : {"Layered.ini", "Layered.raw"})
        ASSERT_TRUE(QFile::copy(qvtest::dataFile(QString("project/Layered/") + f), target + "/" + f));
    // A job coordinate system already in the recently used list stays once.
    *app->GetCoordSysList() = QStringList{app->GetDefaultCoordSysName()};
    QueueOpenProject("Layered");
    // The listed surface file is not there: told once, and the project opens.
    QString missingTold;
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetWidget(), nullptr);
    ASSERT_TRUE(frame->GetWidget()->updatesEnabled());
    bool redrawWhileLoading = true;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString& text) {
        auto* prompt = dynamic_cast<CPrompt*>(dlg);
        missingTold = prompt ? prompt->GetScriptText() : text;
        redrawWhileLoading = frame->GetWidget()->updatesEnabled();
        return IDOK;
    });
    // So is the listed drawing, which stays listed.
    QString drawingTold;
    ModalScript::QueueAnswer([&drawingTold](CDialog* dlg, const QString& text) {
        auto* prompt = dynamic_cast<CPrompt*>(dlg);
        drawingTold = prompt ? prompt->GetScriptText() : text;
        return IDOK;
    });
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    EXPECT_TRUE(missingTold.contains("ground.twb")) << missingTold.toStdString();
    EXPECT_TRUE(drawingTold.contains("plan.dxf")) << drawingTold.toStdString();
    // The main window did not repaint while the project loaded, and does again.
    EXPECT_FALSE(redrawWhileLoading);
    EXPECT_TRUE(frame->GetWidget()->updatesEnabled());
    EXPECT_EQ(*app->GetCoordSysList(), QStringList{app->GetDefaultCoordSysName()});
    EXPECT_EQ(doc->GetLayers()->BackgroundCount(), 2);
    EXPECT_EQ(doc->GetLayers()->SurfaceCount(), 1);
    EXPECT_EQ(app->GetDuzStat()->Job.InstrumentSN, "SN-0042");
    EXPECT_EQ(doc->GetGroupCodeEngine()->Groups().GetGroupCount(), 2);
    // A feature list that does not exist is dropped from the project.
    EXPECT_EQ(doc->GetProjectFiles()->GetFeatureFile(1), "");
    const QByteArray ini = qvtest::ReadAll(target + "/Layered.ini");
    EXPECT_TRUE(ini.contains("File00=Database\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("File01=ground.twb\n"));
    EXPECT_TRUE(ini.contains("File02=plan.dxf\nConf02=0,1\n")) << ini.constData();
    EXPECT_TRUE(ini.contains("[CODEGROUP02]"));
    EXPECT_TRUE(ini.contains("FEATURELIST=\n"));
    // The raw file kept what it had and took the new job header.
    const QByteArray raw = qvtest::ReadAll(target + "/Layered.raw");
    EXPECT_TRUE(raw.contains("JB,NMLayered\nSP,PNK1,"));
    EXPECT_EQ(raw.count("JB,"), 2);
}

TEST_F(RunningProgram, DeletingTheOpenProjectIsRefused)
{
    ModalScript::QueueAnswer([](CDialog* dlg, const QString&) {
        auto* start = dynamic_cast<CDlgStart*>(dlg);
        ModalScript::QueueAnswer(0); // the refusal message
        start->OnGridClick(1, 0);
        return IDCANCEL;
    });
    EXPECT_EQ(app->RunStartDialog(1), 0);
    EXPECT_TRUE(QFile::exists(projects() + "/Site1/Site1.ini"));
    EXPECT_EQ(doc->GetProjectName(), "Site1");
}

TEST_F(RunningProgram, RawFileCopiedInOnceAndNeverOverAnotherOrOnFailure)
{
    qvtest::TempFolder elsewhere;
    elsewhere.write("field.raw", "JB,NMfield\n");
    CProjectFiles* files = doc->GetProjectFiles();
    const QString own = files->GetRawFile(1);

    // A source that cannot be read: reported, and the project keeps its file.
    files->SetCopyRawFile(elsewhere.file("missing.raw"));
    ModalScript::QueueAnswer(0);
    doc->PrepareRawFile();
    EXPECT_EQ(files->GetRawFile(1), own);

    // Copied into the project folder and taken.
    files->SetCopyRawFile(elsewhere.file("field.raw"));
    doc->PrepareRawFile();
    EXPECT_EQ(files->GetRawFile(1), projects() + "/Site1/field.raw");
    EXPECT_TRUE(qvtest::ReadAll(projects() + "/Site1/field.raw").contains("JB,NMfield\n"));
    EXPECT_TRUE(qvtest::ReadAll(projects() + "/Site1/Site1.ini").contains("RAW=field.raw"));

    // A file of that name in the project is never overwritten.
    elsewhere.write("field.raw", "JB,NMchanged\n");
    ModalScript::QueueAnswer(0);
    doc->PrepareRawFile();
    EXPECT_FALSE(qvtest::ReadAll(projects() + "/Site1/field.raw").contains("changed"));

    // A source in the project's own folder is not copied at all.
    files->SetCopyRawFile(projects() + "/Site1/field.raw");
    doc->PrepareRawFile();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
}

TEST_F(RunningProgram, WorkAreaKeepsThePreviousObject)
{
    EXPECT_EQ(doc->SetWorkAreaObject(nullptr), nullptr);
    Project a, b;
    EXPECT_EQ(doc->SetWorkAreaObject(&a), nullptr);
    EXPECT_EQ(doc->SetWorkAreaObject(&b), &a);
    EXPECT_EQ(doc->SetWorkAreaObject(nullptr), &b);
    EXPECT_EQ(doc->GetWorkAreaObject(), nullptr);
}

TEST_F(RunningProgram, TheWorkAreaAlignmentIsHighlightedAndLabelled)
{
    app->SetStationLabelOption(20);
    app->ElementStationLabels = 0; // interval labels only
    auto* a = new AlignmentQV(doc->GetDesignDoc());
    a->setName("CL");
    a->setStaStart(1013.4);
    a->getStart()->setPnt(Pnt("", 1000.0, 2000.0, NOVALUE));
    auto* line = new LineQV(a->GetCoordGeoms()->GetFirst());
    line->InitFromPoints(Pnt("", 1000.0, 2000.0, NOVALUE), Pnt("", 1060.0, 2080.0, NOVALUE));
    a->GetCoordGeoms()->GetFirst()->GeomList().append(line);
    // Design data draws into the program's scene model (the program's start
    // registers it with the other hosts).
    NDCModel* model = app->GetNdcModel();
    ASSERT_NE(model, nullptr);
    SetSceneModel(model);
    // The test's program folder carries no images: the shipped ones.
    model->SetBitmapLoader([](int id) {
        return QImage(QString::fromUtf8(QV_SOURCE_DIR) + "/resources/kvresources/images/" + QString::number(id) + ".png");
    });
    struct Unregister
    {
        NDCModel* m;
        ~Unregister()
        {
            m->SetBitmapLoader(nullptr);
            SetSceneModel(nullptr);
        }
    } unregister{model};
    // Without a map view on this screen the model has no scene segment yet.
    if (!hk::IsValidKey(model->GetSceneKey()))
        model->SetSceneKey(hk::CreateSegment("/test/scene"));
    const QString workarea = hk::ShowSegment(model->GetSceneKey()) + "/workarea";
    auto count = [&](const QString& seg, const char* types) {
        return hk::SegmentExists(workarea + seg) ? hk::FindContents(workarea + seg, types).size() : size_t(0);
    };

    doc->SetWorkAreaObject(a);
    EXPECT_EQ(count("/alignment", "geometry"), 1u);
    EXPECT_EQ(hk::ShowNetAttributes(hk::KeyOfSegment(workarea + "/alignment")).lineWeight, 2.0);
    // Interval labels 1020 to 1100 along the 100 m line, each with its mark.
    EXPECT_EQ(count("/markers/8/1448", "image"), 5u);
    EXPECT_EQ(count("/markers/7/1448", "image"), 1u);
    if (NDCView* view = app->GetHoopsView()) {
        view->FitTwoPoints(Pnt("", 990.0, 1990.0, NOVALUE), Pnt("", 1070.0, 2090.0, NOVALUE), 5.0);
        if (CMainFrame* frame = app->GetMainFrame()) {
            frame->GetWidget()->resize(640, 480);
            QCoreApplication::processEvents();
            const QString folder = QCoreApplication::applicationDirPath() + "/screenshots";
            QDir().mkpath(folder);
            frame->GetWidget()->grab().save(folder + "/workarea_alignment_labels.png");
        }
    }

    // Another work area takes the highlight and the labels away; deleting
    // the work-area alignment leaves no work area behind.
    Project other;
    doc->SetWorkAreaObject(&other);
    EXPECT_EQ(count("/alignment", "geometry"), 0u);
    EXPECT_EQ(count("/markers/8", "image"), 0u);
    doc->SetWorkAreaObject(a);
    delete a;
    EXPECT_EQ(doc->GetWorkAreaObject(), nullptr);
    EXPECT_EQ(count("/alignment", "geometry"), 0u);
}

TEST(ProjectDocument, OpenWithAnEmptyPathTouchesNothing)
{
    qvtest::TempFolder program;
    CQuorvexApp app;
    app.ProgramFolder = program.path();
    CQuorvexDoc doc;
    doc.GetProjectFiles()->SetProjectFile(program.path() + "/Kept");
    EXPECT_FALSE(doc.OnOpenDocument(QString()));
    EXPECT_EQ(doc.GetProjectName(), "Kept");
}

TEST(ProjectDocument, NewProjectNamesAreCheckedAgainstTheDataFolder)
{
    qvtest::TempFolder data;
    QDir().mkpath(data.path() + "/Taken");
    CNewProjEngine engine;
    CSurveyUtility units;
    QString message;
    EXPECT_EQ(engine.Init(data.path() + "/none", &units, DuzStat(), &message), 0);
    ASSERT_EQ(engine.Init(data.path() + "/", &units, DuzStat(), &message), 1);
    for (const char* bad : {"", "..", ".", "a/b", "Taken", "tab\there", "\xc3\x9cn\xc3\xaf", "a*b", "Road 5 "}) {
        QString error;
        EXPECT_EQ(engine.CheckProjectName(QString::fromUtf8(bad), &error), 0) << bad;
    }
    ASSERT_EQ(engine.CheckProjectName("Road 5", &message), 1);
    engine.SetProjectName("Road 5");
    EXPECT_EQ(engine.GetProjectFiles().GetProjectFile(1), data.path() + "/Road 5/");
    EXPECT_EQ(engine.GetProjectFiles().GetRawFile(0), "Road 5.raw");
}

// The application's wait operations, driven from a worker thread.
class AppWait : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ModalScript::Clear();
        ModalScript::SetStrict(nullptr);
        // An earlier test's shut-down asked the (not running) main loop to
        // end, which would end the wait box's loop at once; a brief run of
        // the main loop takes that request back.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    void TearDown() override
    {
        ModalScript::SetStrict([](const QString& what) {
            ADD_FAILURE() << "unanswered modal run: " << what.toStdString();
            return 2;
        });
    }
    CQuorvexApp app;
};

TEST_F(AppWait, AWorkerUpdatesAndEndsTheWaitWithANotice)
{
    std::thread worker([&] {
        while (!app.WaitChannel().HasWaitDialog())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        app.SetWaitText("Step 2");
        app.SetWaitNotice("Done with a remark.");
        app.SetWaitNotice("second notice");
        app.EndWait(QString());
    });
    QString shown;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        shown = text;
        return 0;
    });
    EXPECT_TRUE(app.RunWaitDialog("Working", "Step 1"));
    worker.join();
    EXPECT_EQ(shown, "Done with a remark.");
    EXPECT_FALSE(app.WaitChannel().HasWaitDialog());
}

TEST_F(AppWait, TheFirstErrorIsShownAndTheWaitFails)
{
    std::thread worker([&] {
        while (!app.WaitChannel().HasWaitDialog())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        app.SetWaitError("First error.");
        app.SetWaitError("Second error.");
        app.EndWait("End error.");
    });
    QString shown;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        shown = text;
        return 0;
    });
    EXPECT_FALSE(app.RunWaitDialog("Working", "Step 1"));
    worker.join();
    EXPECT_EQ(shown, "First error.");
}

} // namespace

namespace {

TEST_F(RunningProgram, CollectsEveryDesignObjectAndFindsTheOneLookedFor)
{
    LXDocQV* design = doc->GetDesignDoc();
    auto* a = new Project();
    auto* b = new Project();
    design->GetParcelsCollection()->setAt("P1", a);
    design->GetAlignmentsCollection()->setAt("A1", b);
    EXPECT_EQ(app->CollectDesignObjects(nullptr, a), -1);
    QList<Object*> list;
    const int at = app->CollectDesignObjects(&list, a);
    ASSERT_GE(at, 0);
    EXPECT_EQ(list[at], a);
    EXPECT_TRUE(list.contains(b));
    EXPECT_EQ(app->FindDesignObject("P1"), a);
    EXPECT_EQ(app->FindDesignObject("P2"), nullptr);
    Project elsewhere;
    list.clear();
    EXPECT_EQ(app->CollectDesignObjects(&list, &elsewhere), -1);
    EXPECT_GE(list.size(), 2);
}

// The data folder when none is set yet.
struct DataFolderCase
{
    const char* name;
    const char* programBelowRoot; // the program folder below the temporary root
    bool makeProgram;
    const char* expected;         // the data folder below the root, or "" for none
    bool notice;
};

class StartDialogDataFolder : public ::testing::TestWithParam<DataFolderCase>
{
};

TEST_P(StartDialogDataFolder, IsChosenBesideProgramsOrIsTheProgramFolder)
{
    const DataFolderCase& c = GetParam();
    ModalScript::Clear();
    qvtest::TempFolder root;
    const QString program = root.path() + c.programBelowRoot;
    if (c.makeProgram)
        QDir().mkpath(program);
    EnvGuard programEnv("QV_PROGRAM_FOLDER", program);
    CQuorvexApp app;
    app.ProgramFolder = program;
    app.DataPath.clear();
    if (c.notice)
        ModalScript::QueueAnswer(0);
    if (*c.expected)
        ModalScript::QueueAnswer(IDCANCEL); // the project manager itself
    EXPECT_EQ(app.RunStartDialog(1), 0);
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    if (*c.expected) {
        EXPECT_EQ(app.GetDataPath(), root.path() + c.expected + "/");
        EXPECT_TRUE(QFileInfo(root.path() + c.expected).isDir());
    } else {
        EXPECT_EQ(app.GetDataPath(), "");
    }
}

const DataFolderCase kDataFolderCases[] = {
    {"ProgramInsidePrograms", "/Card/Programs/App", true, "/Card/Projects", false},
    {"ProgramIsPrograms", "/Card/programs", true, "/Card/Projects", false},
    {"ElsewhereTakesTheProgramFolder", "/opt/App", true, "/opt/App", true},
    {"ElsewhereAndNoProgramFolder", "/gone/App", false, "", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, StartDialogDataFolder, ::testing::ValuesIn(kDataFolderCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// The job's coordinate system chosen in the running program: the list goes
// to Korvath.ini, the raw file logs the choice, the GNSS conversion follows.
TEST_F(ProgramWithHosts, AnAppliedCoordinateSystemReachesTheSettingsTheRawFileAndTheConversion)
{
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    QDir(folder.program()).mkpath("Mapping");
    *app->GetCoordSysList() = QStringList{"UTM83-11", "LL84"};
    CGeoSelectDlg dlg;
    dlg.Setup(CGeoSelectDlg::ModeNormal, QString(), nullptr, "LL84", 0, QString());
    ASSERT_EQ(dlg.ApplySelection(), 1);
    EXPECT_EQ(app->GetJobCoordSysName(), "LL84");
    EXPECT_EQ(app->GeoidType, GeoidEllipsoidal);
    EXPECT_EQ(app->GetG2()->GetPositionService().GetJobSystemKey(), "LL84");
    // The program default is not the job's choice.
    EXPECT_EQ(app->GetDefaultCoordSysName(), "UTM83-11");
    const QByteArray ini = qvtest::ReadAll(folder.program() + "/Korvath.ini");
    EXPECT_TRUE(ini.contains("[COORDSYSLIST]\nCSListCount=2\nCSList00=UTM83-11\nCSList01=LL84\n")) << ini.constData();
    const QByteArray raw = qvtest::ReadAll(projects() + "/Site1/Site1.raw");
    EXPECT_TRUE(raw.contains("\nCS,CO3,ZGLatitude and longitude systems,ZNLL84,DN\nVA,PV3,N 0.0000,E 0.0000,"))
        << raw.constData();
    EXPECT_TRUE(raw.contains("\n--Ellipsoid Parameters: ")) << raw.constData();

    // Reopened after another project's system was in use: the raw file
    // gives the job its own system and vertical reference back.
    QueueNewProject("Site2");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_NEW));
    app->SetCoordSysKey(QStringLiteral("UTM83-11"));
    app->SetVerticalDatum(GeoidOfSystem, QString());
    QueueOpenProject("Site1");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    EXPECT_EQ(app->GetJobCoordSysName(), "LL84");
    EXPECT_EQ(app->GeoidType, GeoidEllipsoidal);
}

// A new project made through the wizard: the program's default units (not
// the open project's), a system chosen in the options menu, the last job
// texts and the automap template all reach the new project's files.
TEST_F(ProgramWithHosts, ANewProjectIsMadeFromTheWizardsChoices)
{
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    QDir(folder.program()).mkpath("Mapping");
    *app->GetCoordSysList() = QStringList{"UTM83-11", "LL84"};
    CSurveyUtility* u = app->GetUtility();
    u->SetUnitLen(UL_Metre, 0);  // the open project's
    u->SetUnitLen(UL_UsFoot, 1); // Korvath.ini's default
    app->GetDuzStat()->Job.CrewMembers = "Ann";
    app->GetDuzStat()->Job.Note1 = "Gravel pit";
    const QString tmpl = projects() + "/rocks.csv";
    const QByteArray rows = QByteArray(CQuorvexDoc::AutomapHeader) + "ROCK,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,\n";
    {
        QFile f(tmpl);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(rows);
    }
    app->SetDefaultAutomap(tmpl);

    ModalScript::QueueAnswer(int(CDlgStart::IdNewProject));
    QString summary;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto* named = dynamic_cast<CNewProjNameDlg*>(dlg);
        if (!named)
            return IDCANCEL;
        // The options menu: the coordinate system page, then the menu's OK.
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d);
            if (!menu)
                return IDCANCEL;
            menu->ChooseItem(CNewProjNameDlg::ItemCoordSys);
            return CMenu1Dlg::ResultChosen;
        });
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            auto* select = dynamic_cast<CGeoSelectDlg*>(d);
            if (!select)
                return IDCANCEL;
            select->SystemsCombo().SetCurSel(1);
            select->SendMessage(WM_COMMAND, MAKELONG(CGeoSelectDlg::IdSystems, CBN_SELCHANGE), 0);
            return IDOK;
        });
        ModalScript::QueueAnswer(CMenu1Dlg::ResultOk);
        named->OnCommand(CNewProjNameDlg::IdOptions);
        named->NameEdit().SetWindowText("Site3");
        named->WindowProc(WM_COMMAND, MAKELONG(WORD(CNewProjNameDlg::IdName), EN_KILLFOCUS), 0);
        summary = named->SummaryBox().GetWindowText();
        return IDOK;
    });
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_NEW));
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_TRUE(summary.contains("LL84")) << summary.toStdString();
    EXPECT_EQ(doc->GetProjectName(), "Site3");
    EXPECT_EQ(u->GetUnitLen(0), UL_UsFoot);
    EXPECT_EQ(app->GetJobCoordSysName(), "LL84");

    const QString job = projects() + "/Site3/";
    EXPECT_EQ(qvtest::ReadAll(job + "Site3_automap.csv"), rows);
    const QByteArray ini = qvtest::ReadAll(job + "Site3.ini");
    EXPECT_TRUE(ini.contains("CrewMembers=Ann")) << ini.constData();
    EXPECT_TRUE(ini.contains("Note1=Gravel pit")) << ini.constData();
    EXPECT_TRUE(ini.contains("LengthUnit=" + QByteArray::number(UL_UsFoot))) << ini.constData();
    const QByteArray raw = qvtest::ReadAll(job + "Site3.raw");
    for (const char* part : {"Crew Members: Ann", "JB,", "MO,", "ZNLL84", "\nVA,"})
        EXPECT_TRUE(raw.contains(part)) << part << "\n" << raw.constData();
    EXPECT_LT(raw.indexOf("Crew Members: Ann"), raw.indexOf("JB,"));
    EXPECT_LT(raw.indexOf("MO,"), raw.indexOf("ZNLL84"));

    // Another project and back: the new one's values are found again.
    QueueOpenProject("Site1");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    u->SetUnitLen(UL_Metre, 0);
    app->GetDuzStat()->Job.CrewMembers.clear();
    QueueOpenProject("Site3");
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_OPEN));
    EXPECT_EQ(u->GetUnitLen(0), UL_UsFoot);
    EXPECT_EQ(app->GetDuzStat()->Job.CrewMembers, "Ann");
    EXPECT_EQ(qvtest::ReadAll(job + "Site3_automap.csv"), rows);
}

// A fresh installation: the first new project asks about no template the
// user never chose. The program's own (default.csv in the projects folder)
// is made empty, and the project's automap library is that empty one. A
// template the user chose and then lost is still asked about.
TEST_F(ProgramWithHosts, TheFirstNewProjectAsksForNoTemplateTheUserNeverChose)
{
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    QDir(folder.program()).mkpath("Mapping");
    app->SetDefaultAutomap(QString());
    const QString own = projects() + "/default.csv";
    QFile::remove(own); // as a fresh installation has it
    ASSERT_FALSE(QFile::exists(own));
    auto newProject = [&](const QString& name) {
        ModalScript::QueueAnswer(int(CDlgStart::IdNewProject));
        ModalScript::QueueAnswer([name](CDialog* dlg, const QString&) {
            auto* named = dynamic_cast<CNewProjNameDlg*>(dlg);
            if (!named)
                return IDCANCEL;
            named->NameEdit().SetWindowText(name);
            return IDOK; // its OK checks the template
        });
        return app->RunStartDialog(1);
    };
    // The strict script of the tests fails on any question not queued.
    ASSERT_EQ(newProject("Fresh"), int(ID_FILE_NEW));
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(doc->GetProjectName(), "Fresh");
    EXPECT_EQ(qvtest::ReadAll(own), QByteArray(CQuorvexDoc::AutomapHeader));
    EXPECT_EQ(qvtest::ReadAll(projects() + "/Fresh/Fresh_automap.csv"), QByteArray(CQuorvexDoc::AutomapHeader));

    // The user's own template, gone: asked, and No goes on without it.
    app->SetDefaultAutomap(projects() + "/gone.csv");
    QStringList asked;
    ModalScript::QueueAnswer(int(CDlgStart::IdNewProject));
    ModalScript::QueueAnswer([&asked](CDialog* dlg, const QString&) {
        auto* named = dynamic_cast<CNewProjNameDlg*>(dlg);
        if (!named)
            return IDCANCEL;
        named->NameEdit().SetWindowText("Second");
        ModalScript::QueueAnswer([&asked](CDialog*, const QString& text) {
            asked << text;
            return IDCANCEL;
        });
        return IDOK;
    });
    ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_NEW));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].contains("gone.csv")) << asked[0].toStdString();
    EXPECT_FALSE(QFile::exists(projects() + "/gone.csv")) << "the user's template is never made up";
}

// A job without a usable system: the conversion forces a choice (its
// reason shown first), and the choice made is applied.
TEST_F(ProgramWithHosts, TheConversionForcesAChoiceForAJobWithoutASystem)
{
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    QDir(folder.program()).mkpath("Mapping");
    *app->GetCoordSysList() = QStringList{"UTM83-11", "LL84"};
    app->SetCoordSysKey(QString());
    QStringList notices;
    ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
        notices << text;
        return IDOK;
    });
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto& select = *static_cast<CGeoSelectDlg*>(dlg);
        // No key: the program default is offered.
        EXPECT_EQ(select.GetKey(), "UTM83-11");
        select.SystemsCombo().SetCurSel(1);
        select.SendMessage(WM_COMMAND, MAKELONG(CGeoSelectDlg::IdSystems, CBN_SELCHANGE), 0);
        return IDOK;
    });
    CGPSPosition& position = app->GetG2()->GetPositionService();
    EXPECT_EQ(position.LoadJobSystem(1, 0), 1);
    EXPECT_EQ(notices, QStringList{CLoadStr(26557)});
    EXPECT_EQ(app->GetJobCoordSysName(), "LL84");
    EXPECT_EQ(position.GetJobSystemKey(), "LL84");
}

// The match dialog's Apply through the program: the rows selected in the
// points database's grid are found through its sorted relation, stored again
// through the point store and logged; moving the station point clears the
// set-up, and the dialog's close request goes through the main window.
TEST_F(ProgramWithHosts, MatchApplyMovesTheSelectedRowsOfThePointGrid)
{
    CSvPnts* points = doc->GetPoints();
    CSurveyUtility* u = app->GetUtility();
    const double f = u->ConvertDistance(1, UL_Metre, UL_Job);
    for (int i = 1; i <= 4; ++i) {
        Pnt p(QString("P%1").arg(i), 1000.0 * i, 2000.0 + i, 50.0, "pt");
        ASSERT_EQ(points->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    }
    // A plain shift of 10 m east, 5 m south and 1 m up.
    CTransform* t = app->GetTransform();
    for (int i = 0; i < 2; ++i) {
        CCtrlPnt pair;
        pair.SourceId = QString("S%1").arg(i);
        pair.DestId = QString("D%1").arg(i);
        pair.SourceX = 100.0 + 300 * i;
        pair.SourceY = 200.0 + 50 * i;
        pair.DestX = pair.SourceX + 10;
        pair.DestY = pair.SourceY - 5;
        pair.DestZ = 1;
        t->RtsControlPoints.Add(&pair, 1);
    }
    app->GetTraverseCtrl()->GetCurrentOrientation().SetStationPoint("P4");
    ASSERT_NE(app->GetTraverseCtrl()->GetCurrentOrientation().GetStationPnt(), nullptr);

    CWnd page;
    page.Create(nullptr, CRect(0, 0, 320, 240));
    CGridCtrl grid;
    grid.Create(&page, CRect(0, 0, 300, 200), 1150);
    points->GetPointGroup()->AttachPointGrid(&grid, 0, 0);
    ASSERT_EQ(grid.GetRowCount(), 5);
    // Rows in point-ID order: P2 and P4 selected where Apply looks.
    grid.SetItemState(2, 1, GVIS_SELECTED);
    grid.SetItemState(4, 1, GVIS_SELECTED);
    t->ShowRTSMatchDlg(reinterpret_cast<std::uintptr_t>(&grid));
    auto* dlg = static_cast<CTransformControlRTSDlg*>(t->RtsMatchDlg);
    ASSERT_NE(dlg, nullptr);
    QStringList shown;
    for (int i = 0; i < 2; ++i)
        ModalScript::QueueAnswer([&shown](CDialog*, const QString& text) {
            shown << text;
            return IDOK;
        });
    dlg->OnApply();
    EXPECT_EQ(shown, QStringList({CLoadStr(23433).replace("%d", "2"), CLoadStr(23445)}));
    for (int i = 1; i <= 4; ++i) {
        Pnt back;
        ASSERT_EQ(points->LookupPnt(back, QString("P%1").arg(i)), 1);
        const bool moved = i == 2 || i == 4;
        EXPECT_NEAR(back.GetX(), 1000.0 * i + (moved ? 10 * f : 0), 1e-6) << i;
        EXPECT_NEAR(back.GetY(), 2000.0 + i - (moved ? 5 * f : 0), 1e-6) << i;
        EXPECT_NEAR(back.GetZ(), 50.0 + (moved ? f : 0), 1e-6) << i;
    }
    const QByteArray raw = qvtest::ReadAll(projects() + "/Site1/Site1.raw");
    EXPECT_TRUE(raw.contains("--Rotate/Translate/Scale - Calculated Similarity Transformation\n--  Translate X: "))
        << raw.constData();
    EXPECT_TRUE(raw.contains(QString::asprintf("\nAP,PNP2,N %.4f,E %.4f,EL%.4f,--pt\nAP,PNP4,", 2002.0 - 5 * f,
                                               2000.0 + 10 * f, 50.0 + f)
                                 .toUtf8()))
        << raw.constData();
    EXPECT_EQ(app->GetTraverseCtrl()->GetCurrentOrientation().GetStationPnt(), nullptr);
    // The close request reaches the transformation through the main window.
    ASSERT_TRUE(PumpUntil([&] { return t->RtsMatchDlg == nullptr; }));
    EXPECT_EQ(t->RtsReturnToPoints, 0u);
    grid.DestroyWindow();
    page.DestroyWindow();
}

// The settings page's coordinate system in the running program: a cancelled
// choice keeps the page and the job's system, an accepted one is applied
// and the map shows.
TEST_F(ProgramWithHosts, TheSettingsPagesCoordinateSystemIsAppliedOnlyWhenAccepted)
{
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    QDir(folder.program()).mkpath("Mapping");
    *app->GetCoordSysList() = QStringList{"UTM83-11", "LL84"};
    const QString before = app->GetJobCoordSysName();
    ASSERT_NE(before, "LL84");
    CMenuApp* menu = app->GetMenuApp();
    QStringList titles;
    auto chooseSystem = [&titles] {
        ModalScript::QueueAnswer([&titles](CDialog* d, const QString&) {
            auto* m = dynamic_cast<CMenu1Dlg*>(d);
            if (!m)
                return IDCANCEL;
            titles << m->GetTitle();
            for (int k = 0; k < m->GetItemCount(); ++k)
                if (m->GetItemId(k) == 3)
                    m->ChooseItem(k);
            return CMenu1Dlg::ResultChosen;
        });
    };
    auto bottom = [&titles](int result) {
        ModalScript::QueueAnswer([&titles, result](CDialog* d, const QString&) {
            auto* m = dynamic_cast<CMenu1Dlg*>(d);
            if (!m)
                return IDCANCEL;
            titles << m->GetTitle();
            return result;
        });
    };

    chooseSystem();
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        EXPECT_NE(dynamic_cast<CGeoSelectDlg*>(d), nullptr);
        return IDCANCEL;
    });
    bottom(CMenu1Dlg::ResultCancel); // the settings page again: back
    bottom(CMenu1Dlg::ResultOk);     // the main page: the map
    menu->ClearPages();
    menu->PushPage(MenuPageMain);
    menu->PushPage(MenuPageSettings);
    menu->Show();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    ASSERT_EQ(titles.size(), 3);
    EXPECT_EQ(titles[0], CLoadStr(20337));
    EXPECT_EQ(titles[1], CLoadStr(20337));
    EXPECT_EQ(app->GetJobCoordSysName(), before);
    EXPECT_EQ(menu->GetPageCount(), 0);

    titles.clear();
    chooseSystem();
    ModalScript::QueueAnswer([](CDialog* d, const QString&) {
        auto* select = dynamic_cast<CGeoSelectDlg*>(d);
        if (!select)
            return IDCANCEL;
        select->SystemsCombo().SetCurSel(1);
        select->SendMessage(WM_COMMAND, MAKELONG(CGeoSelectDlg::IdSystems, CBN_SELCHANGE), 0);
        return IDOK;
    });
    menu->PushPage(MenuPageMain);
    menu->PushPage(MenuPageSettings);
    menu->Show();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(titles, QStringList{CLoadStr(20337)});
    EXPECT_EQ(app->GetJobCoordSysName(), "LL84");
    EXPECT_EQ(app->GetG2()->GetPositionService().GetJobSystemKey(), "LL84");
    EXPECT_EQ(menu->GetPageCount(), 0);
}

// The transformation page reads the job's transformation as it stands.
TEST_F(ProgramWithHosts, TheTransformationPageOffersItemsByTheJobsTransformation)
{
    CS_setMainDictionary(QV_SOURCE_DIR "/resources/csmap");
    QDir(folder.program()).mkpath("Mapping");
    CTransform* t = app->GetTransform();
    ASSERT_NE(t, nullptr);
    struct Case
    {
        int method, calculate, allow;
        std::vector<int> ids;
    };
    const Case cases[] = {{0, 1, 1, {0, 3, 4}}, {2, 1, 1, {0, 1, 2, 3, 4}}, {2, 1, 0, {0, 1, 3, 4}}};
    CMenuApp* menu = app->GetMenuApp();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method * 100 + c.calculate * 10 + c.allow);
        t->Method = c.method;
        t->Similarity.Calculate = c.calculate;
        t->AllowPointAdjustment = c.allow;
        std::vector<int> ids;
        ModalScript::QueueAnswer([&ids](CDialog* d, const QString&) {
            auto* m = dynamic_cast<CMenu1Dlg*>(d);
            for (int k = 0; m && k < m->GetItemCount(); ++k)
                ids.push_back(m->GetItemId(k));
            return CMenu1Dlg::ResultCancel;
        });
        menu->ClearPages();
        menu->PushPage(MenuPageTransformation);
        menu->SetRunning(1);
        menu->ShowPage(MenuPageTransformation);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(menu->GetPageCount(), 0);
    }
}

// With nothing connected, the measurement modes ask for an instrument first;
// cancelling the choice goes back to the page below without page 8.
TEST_F(ProgramWithHosts, MeasurementModesWithoutAnInstrumentAskForOneFirst)
{
    CMenuApp* menu = app->GetMenuApp();
    QStringList seen;
    ModalScript::QueueAnswer([&seen](CDialog* d, const QString&) {
        seen << (dynamic_cast<CInstProfDlg*>(d) ? "instrument" : "other");
        return IDCANCEL;
    });
    ModalScript::QueueAnswer([&seen](CDialog* d, const QString&) {
        auto* m = dynamic_cast<CMenu1Dlg*>(d);
        seen << (m ? m->GetTitle() : "other");
        return CMenu1Dlg::ResultOk;
    });
    menu->ClearPages();
    menu->PushPage(MenuPageCalculations);
    menu->PushPage(MenuPageMeasurementModes);
    menu->Show();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(seen, QStringList({"instrument", CLoadStr(20342)}));
    EXPECT_EQ(menu->GetPageCount(), 0);
}

namespace {

// A start that opens a project connects the instrument worked with last:
// with automatic reconnection the first attempt asks nothing.
TEST_F(RunningProgram, StartUpWithAnOpenedProjectConnectsTheInstrument)
{
    app->SetInstrumentType(3);
    app->AutoReconnect = 1;
    app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
    QueueOpenProject("Site1");
    app->StartUp();
    EXPECT_EQ(ModalScript::PendingAnswers(), 0);
    EXPECT_EQ(doc->GetProjectName(), "Site1");
    ASSERT_NE(app->GetT2(), nullptr);
    EXPECT_EQ(app->GetT2()->IsConnected(), 1);
    const QByteArray raw = qvtest::ReadAll(app->GetRawFile()->GetPath());
    EXPECT_TRUE(raw.contains("Instrument Selected: Type=Total Station,Profile=None,Model=Total Station Demo"))
        << raw.constData();
    app->GetT2()->Disconnect();
}

} // namespace

namespace {

// The program in a second process, with a program folder and runtime folder
// of its own (another login session), on the project folder given.
class ProbeProcess
{
public:
    ProbeProcess(const QString& project, int points)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QV_PROGRAM_FOLDER", m_folder.program());
        env.insert("QV_RUNTIME_DIR", m_folder.runtime());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        m_p.setProcessEnvironment(env);
        m_p.start(QStringLiteral(QV_PROJECT_PROBE), {"open", project, QString::number(points)});
    }
    ~ProbeProcess()
    {
        if (m_p.state() != QProcess::NotRunning) {
            m_p.kill();
            m_p.waitForFinished(5000);
        }
    }
    // Its lines up to "ready".
    QStringList Report()
    {
        QStringList lines;
        while (!lines.contains("ready") && m_p.state() != QProcess::NotRunning) {
            if (!m_p.canReadLine() && !m_p.waitForReadyRead(20000))
                break;
            while (m_p.canReadLine())
                lines << QString::fromLocal8Bit(m_p.readLine()).trimmed();
        }
        return lines;
    }
    // Ends it as a crash would: no clean-up of its own runs.
    void Kill()
    {
        m_p.kill();
        m_p.waitForFinished(10000);
    }
    QString Errors() { return QString::fromLocal8Bit(m_p.readAllStandardError()); }

private:
    ProgramFolder m_folder;
    QProcess m_p;
};

} // namespace

// A project is open in one program at a time: a second program, even of
// another login session, is refused with a message naming the project, and
// touches none of its files (the save leftovers of the first stay); the
// first stores on and loses nothing. The lock goes with the program that
// holds it, also when it is killed.
TEST_F(RunningProgram, AProjectOpenInOneProgramIsRefusedByAnother)
{
    const QString site = projects() + "/Site1";
    for (int i = 1; i <= 20; ++i) {
        Pnt p(QString("A%1").arg(i), 1000.0 + i, 2000.0, 10.0, "KERB");
        ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    }
    // A save of this program under way, as the second program would find it.
    const QString leftover = site + "/Site1.ini.saving-Ab12Cd";
    {
        QFile f(leftover);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[SETTINGS]\n");
    }
    {
        ProbeProcess second(site, 5);
        const QStringList said = second.Report();
        ASSERT_TRUE(said.contains("ready")) << said.join('\n').toStdString() << second.Errors().toStdString();
        ASSERT_TRUE(said.first().startsWith("refused ")) << said.join('\n').toStdString();
        EXPECT_TRUE(said.first().contains("Site1")) << said.first().toStdString();
        EXPECT_TRUE(QFile::exists(leftover)) << "the first program's save leftover stays";
    }
    for (int i = 21; i <= 40; ++i) {
        Pnt p(QString("A%1").arg(i), 1000.0 + i, 2000.0, 10.0, "KERB");
        ASSERT_EQ(doc->GetPoints()->AddPoint(&p, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0), 1);
    }
    QFile::remove(leftover);

    // Closed here, the project opens there; held there, it is refused here.
    app->GetDocTemplate()->OpenDocumentFile(QString(), TRUE);
    ProbeProcess holder(site, 30);
    const QStringList said = holder.Report();
    ASSERT_EQ(said, (QStringList{"opened", "stored 30", "ready"})) << holder.Errors().toStdString();
    QString told;
    ModalScript::QueueAnswer([&told](CDialog*, const QString& text) {
        told = text;
        return IDOK;
    });
    EXPECT_EQ(app->OpenProject(site), 0);
    EXPECT_TRUE(told.contains("Site1")) << told.toStdString();
    EXPECT_EQ(doc->GetProjectName(), "");

    // The holder dies without a word: the system drops its lock.
    holder.Kill();
    ASSERT_EQ(app->OpenProject(site), 1);
    ASSERT_NE(doc->GetPoints(), nullptr);
    for (int i = 1; i <= 40; ++i)
        EXPECT_NE(doc->GetPoints()->FindPoint(QString("A%1").arg(i)), nullptr) << "A" << i;
    for (int i = 1; i <= 30; ++i)
        EXPECT_NE(doc->GetPoints()->FindPoint(QString("P%1").arg(i)), nullptr) << "P" << i;
}

// With the set-up assistant on, a new project offers the set-up once: the
// assistant's menu page for an empty job. The offer of the last project
// does not keep the new one from it; with the assistant off nothing comes.
TEST_F(RunningProgram, ANewProjectOffersTheSetUpAssistantOnceWhenItIsOn)
{
    app->SetInstrumentType(3);
    TraverseCtrl* ctrl = app->GetTraverseCtrl();
    CMenuApp* menu = app->GetMenuApp();
    ASSERT_NE(ctrl, nullptr);
    ASSERT_NE(menu, nullptr);
    for (const int assistant : {1, 0}) {
        SCOPED_TRACE(assistant);
        ctrl->SetUseAssistantOnOpen(assistant);
        app->SetupOffered = 1;
        app->SetupMenuPage = 20;
        menu->ClearPages();
        QueueNewProject(assistant ? "Site2" : "Site3");
        ASSERT_EQ(app->RunStartDialog(1), int(ID_FILE_NEW));
        // Without the program's hosts the menu tree shows nothing: the page
        // the assistant put up stays on its stack.
        EXPECT_EQ(app->SetupMenuPage, assistant ? 18 : 0);
        EXPECT_EQ(menu->TopPage(), assistant ? 18 : -1);
        EXPECT_EQ(app->SetupOffered, 0);
        EXPECT_EQ(ModalScript::PendingAnswers(), 0) << "nothing else was asked";
        if (assistant) {
            // Asked again, the open offer stands: no second page.
            menu->PopPage();
            app->PromptInitialSetup();
            EXPECT_NE(menu->TopPage(), 18);
        }
    }
}
