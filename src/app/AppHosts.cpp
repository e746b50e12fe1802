/*
 * Connects the program's modules to the running application, so that they can ask for points,
 * settings, bars and instruments without depending on it. Some modules get a host object
 * registered by raw pointer, others a table of callbacks, most of which capture the application
 * pointer and look up what they need when called. InstallProgramHosts fills them group by group,
 * and the raw file's replay gets a chain of interpreters built from its last link to its first.
 * RemoveProgramHosts empties the tables, waits for the instrument worker thread, clears the
 * registered pointers and only then frees the hosts behind them.
 */
#include "app/AppHosts.h"
#include "app/BuildProfile.h"

#include "app/AppStakeHost.h"
#include "setup/bars/MapBars.h"
#include "stakeout/bar/StakeBar.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>

#include "app/AppCoordSysHost.h"
#include "app/AppDialogHost.h"
#include "app/AppEditPointsHost.h"
#include "app/AppGnssStoreHost.h"
#include "app/AppGnssTaskHost.h"
#include "app/AppInstrumentChoice.h"
#include "app/AppJobScreens.h"
#include "app/AppKeyMapHost.h"
#include "app/AppMenuHost.h"
#include "app/AppObservationHost.h"
#include "app/AppPickHost.h"
#include "app/AppPointBarsHost.h"
#include "app/AppPointGridHost.h"
#include "app/AppPointLabelHost.h"
#include "app/AppRoadsHost.h"
#include "app/AppT2BarHost.h"
#include "app/AppCogoHost.h"
#include "app/AppGroupCodeHost.h"
#include "app/AppTemplateHost.h"
#include "app/AppT2Commands.h"
#include "app/AppT2Measure.h"
#include "app/AppTransformHost.h"
#include "app/AppTraverseHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "cogo/FindDlg.h"
#include "app/QuorvexDoc.h"
#include "app/QuorvexView.h"
#include "messages/RegisteredMessages.h"
#include "exchange/replay/JobReplay.h"
#include "exchange/replay/PointReplay.h"
#include "coordsys/Transform.h"
#include "coordsys/TransformServices.h"
#include "coordsys/dialogs/CoordSysDlgServices.h"
#include "coordsys/dialogs/TransformDlgServices.h"
#include "design/DesignHost.h"
#include "design/LXDocQV.h"
#include "design/StakingListQV.h"
#include "design/StationMultiPrompt.h"
#include "design/surface/SurfaceQV.h"
#include "design/surface/dialogs/SurfaceToolbar.h"
#include "exchange/osxml/OsXml.h"
#include "exchange/replay/GnssReplay.h"
#include "exchange/replay/RawRecordReplay.h"
#include "exchange/replay/StakeReplay.h"
#include "gnss/config/pages/GnssConfigServices.h"
#include "gnss/dialogs/GnssInfoHost.h"
#include "gnss/dialogs/RawLoggingDialogs.h"
#include "gnss/config/structRTCMTransformationG2.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2JobSystem.h"
#include "gnss/core/RtcmMessageSetSource.h"
#include "gnss/drivers/binarylog/BinaryLogDrivers.h"
#include "gnss/drivers/other/OtherDrivers.h"
#include "gnss/drivers/keyvalue/KeyValueDrivers.h"
#include "gnss/drivers/sentence/SentenceDrivers.h"
#include "job/RawGnssNotes.h"
#include "job/TDSRaw.h"
#include "job/automap/DlgAutomapList.h"
#include "tools/Shot.h"
#include "tools/units/UnitCodes.h"
#include "job/editpoints/EditPointsHost.h"
#include "job/features/EdFcfDoc.h"
#include "job/notes/NoteDlg.h"
#include "job/points/CSvPnts.h"
#include "job/points/PointStoreHost.h"
#include "linework/figures/CFigures.h"
#include "linework/figures/FiguresHost.h"
#include "linework/figures/PointLookup.h"
#include "linework/kml/KmlFile.h"
#include "design/DXFCollectionQV.h"
#include "linework/features/FeatureDB.h"
#include "linework/groupcodes/GroupCodes.h"
#include "linework/toolbars/LineCmdBar.h"
#include "setup/bars/TopoToolbar1.h"
#include "stakeout/AutoLocator.h"
#include "stakeout/StkManager.h"
#include "tools/SegmentPnt.h"
#include "linework/toolbars/MapToolbarHelpers.h"
#include "measure/averaging/replay/AveragingReplay.h"
#include "measure/bars/ObservationToolbar.h"
#include "measure/bars/OffsetX.h"
#include "measure/entry/DlgManualShot.h"
#include "measure/entry/NewTargetDlg.h"
#include "menus/Menu1Dlg.h"
#include "platform/mfc/App.h"
#include "setup/TravDefineDlg.h"
#include "setup/TraverseCtrl.h"
#include "setup/TraverseHost.h"
#include "setup/bars/ResectionToolbar.h"
#include "setup/bars/TravIntersect.h"
#include "tools/DuzStat.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/CgPoint.h"
#include "totalstation/T2.h"
#include "totalstation/T2ProgramServices.h"
#include "totalstation/config/T2CfgEDMDlg.h"
#include "totalstation/config/T2CfgMakeDlg.h"
#include "totalstation/config/T2CfgSearchDlg.h"
#include "totalstation/config/T2DialogBar.h"
#include "totalstation/config/TargetCollection.h"
#include "totalstation/config/TargetDialogs.h"
#include "totalstation/config/TargetManager.h"
#include "ui/KeyMapHost.h"
#include "ui/bluetooth/BTDeviceSearch.h"
#include "ui/dialogs/FileBrowse.h"
#include "ui/dialogs/FileBrowseQV.h"
#include "ui/dialogs/Prompt.h"
#include "ui/dialogs/XGDialog.h"
#include "ui/settings/BTDevice.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"
#include "view/toolbars/SelectLineToolbar.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"
#include "view/background/BackGndMgrDlg.h"
#include "view/toolbars/DrawToolbar.h"
#include "view/toolbars/MapViewBars.h"
#include "view/toolbars/View3DCtrlBar.h"

namespace {

// Reads the job's settings at each call instead of keeping copies, so design data follows a
// changed setting without being told.
class CAppDesignHost : public DesignHost
{
public:
    explicit CAppDesignHost(CQuorvexApp* app) : m_app(app) {}
    bool alphaNumericIds() const override { return m_app->AlphaNumericIds != 0; }
    bool alphaNumericCaseSensitive() const override { return m_app->AlphaNumericCaseSensitive != 0; }
    // Reduces the job's chosen length unit to its base unit. Without a unit service the base
    // class's default answers, so callers get a unit in either case.
    int jobBaseLengthUnit() const override
    {
        CSurveyUtility* util = m_app->GetUtility();
        return util ? CSurveyUtilityBase::GetUnitLenBase(util->GetUnitLen(0)) : DesignHost::jobBaseLengthUnit();
    }

    DXFCollectionQV* projectDxfCollection() const override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetDxfCollection() : nullptr;
    }
    int checkLowMemory(double limit, int warn) override { return m_app->CheckLowMemory(limit, warn); }
    int chooseStation(double display, const QList<double>& internals, AlignmentQV* alignment,
                      double* chosen) override
    {
        return AskStationPosition(display, internals, alignment, chosen);
    }
    Object* createOsPointCollection(LXDocQV* doc) override { return NewOsPointCollection(doc); }
    CSurvey* createOsSurvey(LXDocQV* doc) override { return NewOsSurvey(doc); }
    void addOsPoint(Object* collection, const OsPointRecord& point) override { AddOsPoint(collection, point); }

private:
    CQuorvexApp* m_app;
};

// What the point store needs from the rest of the job: ID rules, the current set-up, the raw file,
// the figures and the surface. Where one of these is absent the call does nothing or returns an
// empty answer, so points can be stored and deleted without an instrument or figures.
class CAppPointStoreHost : public CSvPntsHost
{
public:
    explicit CAppPointStoreHost(CQuorvexApp* app) : m_app(app) {}
    int PointIdIncrement() const override { return m_app->PointIDInterval; }
    QString PointIdRangeMin() const override { return m_app->GetPointIdRangeMin(); }
    QString PointIdRangeMax() const override { return m_app->GetPointIdRangeMax(); }
    bool InstrumentConnected() const override
    {
        T2* driver = m_app->GetT2();
        return driver && driver->IsConnected();
    }
    // An empty text means no controller, no station point or a station point without a name; the
    // caller cannot tell these apart. BacksightPointName follows the same rule.
    QString OccupiedPointName() const override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        const CgPoint* p = ctrl ? ctrl->GetCurrentOrientation().StationPoint : nullptr;
        return p && p->hasValue_Name() ? p->getName() : QString();
    }
    QString BacksightPointName() const override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        const CgPoint* p = ctrl ? ctrl->GetCurrentOrientation().BacksightPoint : nullptr;
        return p && p->hasValue_Name() ? p->getName() : QString();
    }
    // The set-up's point references would outlive the deleted point.
    void ClearStationSetup() override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        if (!ctrl)
            return;
        // The current and the prepared orientation are cleared together, since either may refer to
        // the point. Both redraws come after that, so that the map and the instrument bar are
        // drawn from the emptied set-up.
        ctrl->GetCurrentOrientation().Clear();
        ctrl->GetPreparedSetup().Orientation.Clear();
        ctrl->DrawSetup();
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->Redraw();
    }
    const FeatureControl* CurrentFeature() const override { return m_app->GetCurrentFeature(); }
    QString NextPointId() const override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        return ctrl ? ctrl->GetNextPointIdText() : QString();
    }
    // Does no arithmetic on the ID: the controller is handed the ID just stored, with the same two
    // flags that the replay's setNextPointId passes. A change to these flags belongs in both
    // places, or a replayed job may number its points differently from a measured one.
    void AdvanceNextPointId(const QString& stored) override
    {
        if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
            ctrl->SetNextPointIdText(stored, 0, 1);
    }
    void WriteDeletedPointRecord(const QString& name) override
    {
        if (CTDSRaw* raw = m_app->GetRawFile())
            raw->WriteDPRecord(name);
    }
    void FiguresDeletePoint(const QString& name) override
    {
        if (CFigures* figures = m_app->GetFigures())
            figures->DeleteByPnt(name);
    }
    // Figures are updated by name alone, so the point pointer is not used. The old name must
    // therefore still be the one the figures hold when this is called.
    void FiguresRenamePoint(const QString& oldName, const QString& newName, CgPoint*) override
    {
        if (CFigures* figures = m_app->GetFigures())
            figures->RenamePnt(oldName, newName);
    }
    void ShowRefusedPoint(CSvPnts* store) override
    {
        // The display call takes no argument, so it depends on the lookup error having been taken
        // over from this store just before.
        TakePointLookupError(store);
        ShowPointLookupError();
    }
    // The job-points surface changes only while it is shown.
    void SurfaceAddPoint(double east, double north, double elevation) override
    {
        // The surface comes back as a general pointer and is cast without a check: GetPointSurface
        // must return a SurfaceQV or null. Null skips the point.
        if (auto* surface = static_cast<SurfaceQV*>(m_app->GetPointSurface()))
            surface->AddJobPoint(east, north, elevation);
    }
    void SurfaceRebuild() override
    {
        // Rebuilding is left out for a hidden surface as well as for a missing one.
        auto* surface = static_cast<SurfaceQV*>(m_app->GetPointSurface());
        if (surface && surface->isShown())
            surface->UpdateTin(1);
    }

private:
    CQuorvexApp* m_app;
};

// The staking list asks the station set-up which points it stands on.
class CAppStakingListHost : public StakingListQV::Host
{
public:
    explicit CAppStakingListHost(CQuorvexApp* app) : m_app(app) {}
    // True for the station and for the backsight of the current set-up. Points are compared by ID
    // text, and an empty ID is refused beforehand, so that an unnamed point cannot match a set-up
    // whose own name is empty.
    bool IsStationSetupPoint(const Pnt& p) const override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        if (!ctrl || p.GetIdTxt().isEmpty())
            return false;
        const COrientate& o = ctrl->GetCurrentOrientation();
        return o.IsStationPoint(p.GetIdTxt()) || o.IsBacksightPoint(p.GetIdTxt());
    }
    QString CurrentStationName() const override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        const CgPoint* p = ctrl ? ctrl->GetCurrentOrientation().StationPoint : nullptr;
        return p && p->hasValue_Name() ? p->getName() : QString();
    }
    // -1 tells the list that no controller could choose a symbol. The const_cast is there because
    // the controller's method takes a pointer to a non-const point.
    int PointSymbol(const CgPoint& p) const override
    {
        TraverseCtrl* ctrl = m_app->GetTraverseCtrl();
        return ctrl ? ctrl->GetPointSymbol(const_cast<CgPoint*>(&p)) : -1;
    }
    // The find dialog numbers the matching points from the first order.
    int RunFindDialog(long firstOrder, int* pathChosen) override
    {
        CFindDlg* find = m_app->GetFindDlg();
        if (!find)
            return 0;
        // The first order number must be passed before the dialog runs, as the points found are
        // numbered from it.
        find->Setup(2, nullptr, firstOrder);
        if (find->DoModal() != IDOK)
            return 0;
        // Written only after OK, so on cancel or without a find dialog the caller's variable keeps
        // its value. Callers should look at the return value first.
        if (pathChosen)
            *pathChosen = find->GetAllPointsAsked();
        return 1;
    }

private:
    CQuorvexApp* m_app;
};

// Serves the figure code with the job's points, features and line bars. The bar commands go
// through the main frame and do nothing while there is none, so figures can also be changed when
// no window is up.
class CAppFiguresHost : public FiguresHost
{
public:
    explicit CAppFiguresHost(CQuorvexApp* app) : m_app(app) {}
    CEdFcfDocBase* featureDoc() const override { return m_app->GetFeatureDoc(); }
    CSvPnts* pointStore() const override { return m_app->GetPoints(); }
    int lastFigureNumber() const override
    {
        DuzStat* stat = m_app->GetDuzStat();
        return stat ? stat->ActiveFigure : 0;
    }
    bool prefixCode() const override { return m_app->PrefixCode != 0; }
    void checkLowMemory() override { m_app->CheckLowMemory(1024.0, 1); }
    // Goes through the edit-points host, not straight to the application, so InstallEditPointsHost
    // must have run before a figure changes the line mode.
    void setLineMode(int mode) override { editPointsHost().SetLineMode(mode); }
    void newFigureStarted(FigInfo*) override
    {
        // Posted, not sent: the bar handles the command from the message queue after the figure
        // code has returned. The window handle is tested because a bar object can exist before its
        // window does.
        if (CXGToolbar* topo = m_app->GetTopoToolbar(); topo && topo->GetSafeHwnd())
            topo->PostMessage(WM_COMMAND, CTopoToolbar1::IdFigureStarted, 0);
    }
    void activeFigureChanged(FigInfo* figure, SegmentPnt* last, bool showLabel) override
    {
        // The cast also gives null when another kind of bar stands in the topo bar's place, and
        // the change is then ignored.
        auto* topo = dynamic_cast<CTopoToolbar1*>(m_app->GetTopoToolbar());
        if (!topo)
            return;
        // Called with null too, so the bar also learns that there is no last segment. The figure
        // itself is passed on only when a label is wanted.
        topo->SetActiveFigure(last);
        // The bar shows the label and makes the figure active again by number.
        if (showLabel && figure)
            topo->SetActiveFigureInfo(figure);
    }

    // The figure list and the line command bar.
    void showLineCommandBar(SegmentPnt* node) override
    {
        // Needs a scene view as well as a frame; the bar works on a picked line, and without a
        // scene nothing is shown.
        if (CMainFrame* frame = m_app->GetMainFrame(); frame && SceneView())
            frame->ShowLineCmdBar(1, node);
    }
    CFigures* figures() const override { return m_app->GetFigures(); }
    // Reports the feature database only once the feature list is loaded; until then callers see
    // null, the same as having no database.
    CFeatureDB* featureDb() const override { return m_app->featureListLoaded ? m_app->GetFeatureDB() : nullptr; }
    // False means that the number was not written, either because no project is open or because
    // its group-code engine is switched off. The caller must test the answer before using the
    // number.
    bool groupCodeFigure(int* number) const override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        CGroupCodeEngine* codes = doc ? doc->GetGroupCodeEngine() : nullptr;
        if (!codes || !codes->IsEnabled())
            return false;
        *number = codes->GetCurrentFigureNumber();
        return true;
    }
    void dropLineBarSelection(FigInfo* figure) override
    {
        if (CLineCmdBar* bar = CLineCmdBar::Instance())
            bar->DropSelectionOf(figure);
    }
    void leaveLineCommandBar() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowLineCmdBar(0, nullptr);
    }
    int topoBarKind() const override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        return frame ? frame->GetTopoBarKind() : 0;
    }
    void showOffsetToolbar(FigInfo* figure) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowOffsetToolbar(1, figure, nullptr, 0, nullptr, 0);
    }
    void showDrawToolbar(FigInfo* figure) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowDrawToolbar(1, nullptr, figure);
    }
    void showLinePartition(SegmentPnt* node) override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ShowLinePartitionToolbar(1, node);
    }
    void stakeFigure(SegmentPnt* node) override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        StkManager* stake = m_app->GetStakeManager();
        if (!node || !stake)
            return;
        // The line selection bar holds the figure as its choice, whichever
        // way it is staked.
        if (auto* lines = frame ? dynamic_cast<CSelectLineToolbar*>(frame->GetBar(FrameBar::SelectLine)) : nullptr)
            lines->SetSelectedFigure(node->figure);
        // With a connected instrument in laser layout mode the picked node is staked as a single
        // point, and line staking is not started. In other cases, including laser layout mode
        // without a connection, the whole figure is staked as a line.
        T2* t2 = m_app->GetT2();
        if (t2 && t2->IsLaserLayoutMode() && t2->IsConnected()) {
            stake->SetPointStakeMode(5);
            if (frame)
                frame->ShowStakePointBar(1, nullptr, &node->pnt);
            return;
        }
        stake->StakeLine(node->figure, 1);
    }
    void storeDrawingFigure(FigInfo* figure) override
    {
        if (CQuorvexDoc* doc = m_app->GetProjDoc())
            doc->GetDxfCollection();
        DXFObjectQV::StoreFigure(figure);
    }
    void continueFigure(SegmentPnt* node) override
    {
        if (auto* topo = dynamic_cast<CTopoToolbar1*>(m_app->GetTopoToolbar()))
            topo->ContinueFigure(node);
    }

private:
    CQuorvexApp* m_app;
};

// These own the hosts, while the modules hold plain pointers to them. A pointer must be cleared in
// its module before its owner here is reset, the order RemoveProgramHosts keeps.
std::unique_ptr<CAppDialogHost> g_dialogHost;
std::unique_ptr<CAppDesignHost> g_designHost;
std::unique_ptr<CAppPointStoreHost> g_pointHost;
std::unique_ptr<CKeyMapHost> g_keyMapHost;
std::unique_ptr<CAppFiguresHost> g_figuresHost;
std::unique_ptr<CAppStakingListHost> g_stakingListHost;

// Lets the map toolbars put the map operator back without knowing the main frame.
class CAppMapToolbarHost : public MapToolbarHost
{
public:
    explicit CAppMapToolbarHost(CQuorvexApp* app) : m_app(app) {}
    void resetMapOperator() override
    {
        if (CMainFrame* frame = m_app->GetMainFrame())
            frame->ResetMapOperator();
    }

private:
    CQuorvexApp* m_app;
};
std::unique_ptr<CAppMapToolbarHost> g_mapToolbarHost;
// The replay interpreters form a chain through raw pointers: records, averaging, GNSS, job,
// points, stake. Each link is given the address of the next, so they are built from the stake end
// and freed from the record end. Freeing a later link first would leave the one before it pointing
// at a dead object.
std::unique_ptr<CRawRecordReplay> g_recordReplay;
std::unique_ptr<CCoordAvReplayHooks> g_averagingReplay;
std::unique_ptr<CGnssReplayHooks> g_gnssReplay;
std::unique_ptr<CPointReplayHooks> g_pointReplay;
// Stake records of the cut-sheet passes, after the points.
std::unique_ptr<CStakeReplayHooks> g_stakeReplay;
std::unique_ptr<CJobReplayHooks> g_jobReplay;

} // namespace

namespace {
// Must be joined before the program ends, as destroying a std::thread that is still joinable calls
// std::terminate. JoinInstrumentFlagWorker does this.
std::thread g_flagWorker;
} // namespace

namespace {

// Hosts of the frame, the menus and the bars, and the map bars' makers.
void InstallFrameAndBarHosts(CQuorvexApp* app)
{
    // Throughout this function a host is made first and its address registered after, so a module
    // never gets a pointer to an unfinished object.
    g_dialogHost = std::make_unique<CAppDialogHost>(app);
    SetDialogHost(g_dialogHost.get());
    InstallMenuHost(app);
    g_designHost = std::make_unique<CAppDesignHost>(app);
    setDesignHost(g_designHost.get());
    g_pointHost = std::make_unique<CAppPointStoreHost>(app);
    setPointStoreHost(g_pointHost.get());
    // The maker returns a plain pointer and ownership passes to this unique_ptr, so nobody else
    // may delete it.
    g_keyMapHost.reset(MakeAppKeyMapHost(app));
    SetKeyMapHost(g_keyMapHost.get());
    g_figuresHost = std::make_unique<CAppFiguresHost>(app);
    setFiguresHost(g_figuresHost.get());
    g_stakingListHost = std::make_unique<CAppStakingListHost>(app);
    StakingListQV::SetHost(g_stakingListHost.get());
    g_mapToolbarHost = std::make_unique<CAppMapToolbarHost>(app);
    setMapToolbarHost(g_mapToolbarHost.get());
    InstallEditPointsHost(app);
    InstallStakeHost(app);
    InstallRoadsHost(app);
    InstallPointGridHost(app);
    InstallJobScreenServices(app);
    InstallT2BarHost(app);
    InstallSurfaceToolbar();
    InstallCogoHost(app);
    InstallOffsetBars();
    InstallObservationToolbar();
    InstallResectionToolbar();
    InstallStakeBar();
    InstallTravIntersect();
    InstallDrawToolbar();
    Install3DCtrlBar();
    InstallLineCmdBar();
    InstallMapViewBars();
    InstallInstrumentChoiceHost(app);
    InstallCoordSysHost(app);
    // The demo total station makes the manual observation dialog by name,
    // the target list the new/edit target dialog.
    CDlgManualShot::RegisterClass();
    CNewTargetDlg::RegisterClass();
    RegisterTargetDialogs();
    InstallPickHost(app);
    InstallPointBarsHost(app);
    RegisterMapBars();
    InstallTemplateHost(app);
    InstallGroupCodeHost(app);
}

// The unit service's prompt, the raw file's units, and the scene and surfaces of design data.
void InstallUnitAndDesignServices(CQuorvexApp* app)
{
    if (CSurveyUtility* util = app->GetUtility()) {
        // The unit service's messages go to the program's prompt.
        util->SetMessageHook([app](const UnitsMessage& m) {
            // A message without its own title appears under the product title, so the prompt's
            // caption is not left blank.
            CPrompt prompt(m.title.isEmpty() ? app->GetProductTitle() : m.title);
            prompt.ShowMessage(m.text);
        });
    }
    // The raw file gets the application's unit service, not one of its own, so that both use the
    // same unit settings. A raw file created after this point is not reached by this line.
    if (CTDSRaw* raw = app->GetRawFile())
        raw->SetUtility(app->GetUtility());
    // Design data draws into the application's scene model.
    SetSceneModel(app->GetNdcModel());
    // Surfaces follow the display settings and show values in the job's units.
    // The engine works in the job's length unit, as the job's points and the
    // design files the reader takes into it: its lengths, areas and volumes
    // come in that unit, its square and its cube; angles in decimal degrees.
    SurfaceServices& surfaces = surfaceServices();
    // The display switches are read at each call, so a setting changed while a surface is shown
    // counts from the next drawing on. The integers become true for any value but 0.
    surfaces.preserveTin = [app] { return app->SurfacePreserveTIN != 0; };
    surfaces.colourFaces = [app] { return app->SurfaceColours != 0; };
    surfaces.formatLength = [app](double v) { return app->GetUtility()->FormatLength(v, 0, UL_Job, UL_Job, -1); };
    surfaces.formatAngle = [app](double v) { return app->GetUtility()->FormatAngle(v, 0, UA_DecDeg, 0, -1); };
    // The value's own unit is taken from GetUnitAreaCalc and the shown one is the job's area unit,
    // so the two may differ and FormatArea converts between them.
    surfaces.formatArea = [app](double v) {
        CSurveyUtility* u = app->GetUtility();
        return u->FormatArea(v, u->GetUnitAreaCalc(), UAR_Job);
    };
    surfaces.formatVolume = [app](double v) {
        CSurveyUtility* u = app->GetUtility();
        // The engine's volume is the cube of the job's base length unit, so that unit must be
        // named correctly or the figure is wrong by a large factor. A job in US feet passes cubic
        // US feet, one in international feet cubic international feet, and a base unit that is
        // neither counts as metres. FormatVolume then converts to the job's volume unit.
        const int base = CSurveyUtilityBase::GetUnitLenBase(u->GetUnitLen(0));
        const int cube = base == UL_IntlFoot ? UV_CubicIntlFoot : base == UL_UsFoot ? UV_CubicUsFoot : UV_CubicMetre;
        return u->FormatVolume(v, cube, UV_Job);
    };
}

// Conversions of the job's system and the coordinate-system dialogs.
void InstallPositionServices(CQuorvexApp* app)
{
    // The conversion service follows the job's system and vertical reference.
    PositionServices& position = positionServices();
    // System name, vertical mode and model are asked for at conversion time, so a job switched to
    // another system needs no new registration.
    position.jobCoordSysName = [app] { return app->GetJobCoordSysName(); };
    position.verticalMode = [app] { return app->GeoidType; };
    position.verticalModelName = [app] { return app->GeoidFile; };
    // Without a GNSS manager the default-made answer is returned. The three part flags count only
    // when they are exactly 1, whereas the overall switch accepts any value but 0.
    position.rtcmUse = [app] {
        RtcmTransformationUse use;
        if (G2* g2 = app->GetG2()) {
            const CGPSConfig& config = g2->GetConfig();
            const structRTCMTransformationG2& t = config.WorkingProfile.RTCMTransformation;
            use.used = config.IsRtcmTransformationUsed() != 0;
            use.useProjection = t.UseProjection == 1;
            use.useGeoid = t.UseGeoid == 1;
            use.useTransformation = t.UseTransformation == 1;
        }
        return use;
    };
    // The current driver's received transformation, only while its
    // correction link runs; the view lives until the next call on this thread.
    position.rtcmSource = [app]() -> RtcmTransformationSource* {
        G2* g2 = app->GetG2();
        G2Base* driver = g2 ? g2->GetDriver() : nullptr;
        if (!driver || driver->m_AlertFlag.load() != 1)
            return nullptr;
        // One view per thread, so that two threads converting at the same time do not replace each
        // other's. Each emplace destroys the thread's earlier view, and so a pointer from a
        // previous call must not be kept.
        thread_local std::optional<RtcmMessageSetSource> view;
        view.emplace(driver->RtcmMessages());
        return &*view;
    };
    // Every WGS84 position passes the job's Helmert step before projection.
    position.applyHelmert = [app](double& lat, double& lon, double& h, int inverse) {
        // Changes the three values in place, in the direction given by the last argument. Without
        // a transformation they pass through untouched.
        if (CTransform* t = app->GetTransform())
            t->ApplyHelmert(lat, lon, h, inverse);
    };
    position.helmertInForce = [app] {
        const CTransform* t = app->GetTransform();
        return t && t->HelmertInForce();
    };
    // The coordinate-system dialogs read the job's system and the datum
    // warning; a changed flag is written with the next settings save.
    CoordSysDlgServices& coordSysDlg = coordSysDlgServices();
    coordSysDlg.jobCoordSysName = [app] { return app->GetJobCoordSysName(); };
    coordSysDlg.defaultCoordSysName = [app] { return app->GetDefaultCoordSysName(); };
    coordSysDlg.openDictionaries = [app](const QString& title) {
        G2* g2 = app->GetG2();
        // Without a manager a temporary position service opens the dictionaries, so a coordinate
        // system can still be chosen when GNSS is not set up.
        return g2 ? g2->GetPositionService().OpenDictionaries(title) : CGPSPosition().OpenDictionaries(title);
    };
    coordSysDlg.datumWarning = [app] { return app->ShowDatumWarnDlg; };
    coordSysDlg.setDatumWarning = [app](int show) { app->ShowDatumWarnDlg = show; };

    KmlServices& kml = kmlServices();
    kml.points = [app] { return app->GetPoints(); };
    // Without a unit service the value comes back unconverted, as if the job were in metres.
    kml.toMetres = [app](double v) {
        CSurveyUtility* u = app->GetUtility();
        return u ? u->ConvertDistance(v, UL_Job, UL_Metre) : v;
    };
    kml.jobSystem = [app] { return app->GetJobCoordSysName(); };
    // The whole job through the many-position conversion, read from and
    // written into the positions themselves; the reason told is the first
    // failed point's.
    kml.toLl84Many = [app](const QString& system, std::vector<KmlPosition>& positions, QString* error) {
        // On this early return neither the positions nor the error text are touched, so the
        // caller's starting values in the result fields stay as they were.
        G2* g2 = app->GetG2();
        if (!g2 || positions.empty())
            return;
        // The system takes its grid in its own unit.
        const double unit = CGPSPosition::MetresPerUnit(system);
        const QString ll84 = QStringLiteral("LL84");
        CGPSPosition& position = g2->GetPositionService();
        const size_t count = positions.size();
        KmlPosition* all = positions.data();
        // Describes a table by the addresses of the first row's fields and the distance to the
        // next row, so nothing is copied. The vector must not grow or shrink until the conversion
        // is done, or these addresses become invalid.
        PositionRows grid{&all->northing, &all->easting, &all->height, sizeof(KmlPosition)};
        // A metre grid is its own: dividing by one changes no number.
        std::vector<PositionNeh> inUnit;
        if (unit != 1.0) {
            inUnit.reserve(count);
            for (const KmlPosition& p : positions)
                inUnit.push_back({p.northing / unit, p.easting / unit, p.height});
            const PositionNeh* q = inUnit.data();
            grid = {&q->northing, &q->easting, &q->elevation, sizeof(PositionNeh)};
        }
        // Where the conversion writes nothing, the point keeps its values.
        const PositionRowsOut ll{&all->latitude, &all->longitude, &all->ellipsoidHeight, &all->result,
                                 sizeof(KmlPosition)};
        const int converted = position.ConvertBetweenSystemsRows(system, ll84, 1, count, grid, ll);
        size_t firstFailed = count;
        // The results are searched only when the converted count falls short. With 5 positions, 4
        // converted and index 2 marked as failed, the loop stops with 2. If none carries the
        // failure mark, firstFailed stays at the count and no reason is looked up.
        if (size_t(converted) != count)
            for (size_t i = 0; i < count && firstFailed == count; ++i)
                if (positions[i].result == CGPSPosition::ConversionFailed)
                    firstFailed = i;
        // The reason of the first failure, as its own conversion gives it.
        if (firstFailed < count && error) {
            const KmlPosition& p = positions[firstFailed];
            // The single conversion is run again only to make the service produce its error
            // message; its output is thrown away. It starts from the original metre values with
            // the same division as the batch, so that it meets the same input.
            PositionNeh again = {p.northing / unit, p.easting / unit, p.height}, out;
            if (position.ConvertBetweenSystems(system, &again.northing, &again.easting, &again.elevation, ll84,
                                               &out.northing, &out.easting, &out.elevation, 1)
                == CGPSPosition::ConversionFailed)
                *error = position.GetErrorMessage();
        }
    };
}

// The job's transformation and its dialogs.
void InstallTransformServices(CQuorvexApp* app)
{
    TransformServices& transform = transformServices();
    // 4 is the answer without a GNSS manager, here, in gridToWgs below and in the GNSS replay.
    // Callers then find their output variables unwritten.
    transform.wgsToGrid = [app](double lat, double lon, double h, double* n, double* e, double* z) {
        G2* g2 = app->GetG2();
        return g2 ? g2->GetPositionService().WgsToGrid(lat, lon, h, n, e, z) : 4;
    };
    // NaN is the mark for having no factor, so callers must test with isnan; comparing with ==
    // never matches it.
    transform.pointScale = [app](double lat, double lon) {
        G2* g2 = app->GetG2();
        // No job system: no factor, so the caller keeps the ones it has.
        if (!g2 || g2->GetPositionService().GetJobSystemKey().isEmpty())
            return std::nan("");
        // The service gives the inverse factor, so it is turned over here: an inverse of 1.0004
        // yields a scale of about 0.9996.
        return 1.0 / g2->GetPositionService().GetInverseScaleAt(lat, lon);
    };
    // In ConvertDistance the second argument is the unit the value has and the third the one
    // wanted, with 1 for metres and 0 for the job's unit. The line below swaps them for the way
    // back. Without a unit service both return the value unchanged.
    transform.metresToJob = [app](double v) { return app->GetUtility() ? app->GetUtility()->ConvertDistance(v, 1, 0) : v; };
    transform.jobToMetres = [app](double v) { return app->GetUtility() ? app->GetUtility()->ConvertDistance(v, 0, 1) : v; };
    // The suffix is added to the whole project name without cutting anything off: "site.job"
    // becomes "site.job.loc". An empty path means that there is no named project to keep settings
    // for.
    transform.projectSettingsPath = [app]() -> QString {
        CQuorvexDoc* doc = app->GetProjDoc();
        if (!doc || doc->GetProjectName().isEmpty())
            return {};
        return doc->GetProjectFolder() + doc->GetProjectName() + QStringLiteral(".loc");
    };
    transform.askYesNo = [](int titleId, int textId) {
        // AfxMessageBox takes the text first and the title third, the reverse of this callback's
        // own parameters.
        return AfxMessageBox(CLoadStr(textId), MB_YESNO | MB_ICONQUESTION, CLoadStr(titleId)) == IDYES;
    };
    transform.tell = [](int titleId, const QString& text) {
        AfxMessageBox(text, MB_OK | MB_ICONWARNING, CLoadStr(titleId));
    };
    transform.rawFile = [app] { return app->GetRawFile(); };
    transform.geoidChoice = [app] {
        QString text;
        CGPSPosition::FormatGeoidChoice(app->GeoidType, app->GeoidFile, app->GetJobCoordSysName(), 1, text);
        return text;
    };
    // The transformation dialogs: receiver state, the reverse grid
    // conversion and the close request of the control-pair dialog.
    TransformDlgServices& transformDlg = transformDlgServices();
    transformDlg.receiverOnline = [app] {
        G2* g2 = app->GetG2();
        return g2 ? g2->IsReceiverOnline() : 0;
    };
    transformDlg.gridToWgs = [app](double n, double e, double z, double* lat, double* lon, double* h) {
        G2* g2 = app->GetG2();
        return g2 ? g2->GetPositionService().GridToWgs(n, e, z, lat, lon, h) : 4;
    };
    transformDlg.runMeasureCommand = [app](int command) {
        G2* g2 = app->GetG2();
        return g2 ? g2->RunMeasureCommand(unsigned(command)) : 0;
    };
    // All three output pointers must be given, or nothing is written. True says that the manager's
    // stored values were copied; it does not start a measurement, which is runMeasureCommand's
    // part.
    transformDlg.measuredPosition = [app](double* lat, double* lon, double* h) {
        G2* g2 = app->GetG2();
        if (!g2 || !lat || !lon || !h)
            return false;
        *lat = g2->m_MeasuredLat;
        *lon = g2->m_MeasuredLon;
        *h = g2->m_MeasuredHeight;
        return true;
    };
    transformDlg.jobCoordSysName = [app] { return app->GetJobCoordSysName(); };
    // Posted so that the close request is handled from the message queue, after the dialog code
    // that asked for it has returned.
    transformDlg.postControlClose = [] {
        if (CWnd* frame = AfxGetMainWnd())
            frame->PostMessage(QvMessages().TransformControlClose, 0, 0);
    };
    InstallTransformHosts(app);
}

// The receiver driver and manager, the receiver pages and the GNSS hosts.
void InstallGnssServices(CQuorvexApp* app)
{
    // The receiver driver waits, converts and notes through the program.
    G2DriverServices& driver = driverServices();
    // The wait callbacks belong together: runWait opens the wait dialog, the setters change what
    // it shows, and endWait finishes it with an error text.
    driver.runWait = [app](const QString& t, const QString& s) { return app->RunWaitDialog(t, s); };
    driver.setWaitText = [app](const QString& t) { app->SetWaitText(t); };
    driver.setWaitError = [app](const QString& t) { app->SetWaitError(t); };
    driver.setWaitNotice = [app](const QString& t) { app->SetWaitNotice(t); };
    driver.endWait = [app](const QString& e) { app->EndWait(e); };
    driver.showMessage = &G2::ShowDriverMessage;
    // The simulated receiver's system, taken on the program's own thread as
    // a job opened in that system would be.
    G2SetJobSystemSwitch([app](const QString& key) {
        // The queued call runs later on the application object's thread, so the caller must not
        // expect the new system to be in force on return. The key is captured by value, because
        // the caller's string may be gone by then. The job system is loaded last, after both the
        // key and the vertical datum are set.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [app, key] {
                app->SetCoordSysKey(key);
                app->SetVerticalDatum(GeoidEllipsoidal, QString());
                if (G2* g2 = app->GetG2())
                    g2->GetPositionService().LoadJobSystem(1, 0);
            },
            Qt::QueuedConnection);
    });
    driver.programFolder = [app] { return app->QueryProgramFolder(); };
    driver.instrumentType = [app] { return app->GetInstrumentType(); };
    driver.saveSettings = [app] {
        CSettingsXML* xml = app->GetSettingsXml();
        return xml ? xml->Save() : 0;
    };
    // The address belongs to the manager's own service object, so drivers should ask again instead
    // of storing it. Null means no manager.
    driver.positionService = [app]() -> CGPSPosition* {
        G2* g2 = app->GetG2();
        return g2 ? &g2->GetPositionService() : nullptr;
    };
    driver.metresToJob = [app](double v) { return app->GetUtility() ? app->GetUtility()->ConvertDistance(v, 1, 0) : v; };
    driver.jobToMetres = [app](double v) { return app->GetUtility() ? app->GetUtility()->ConvertDistance(v, 0, 1) : v; };
    // Takes easting before northing, unlike the grid conversions in this file, which put northing
    // first. The point is changed in place, or left as it is without a transformation.
    driver.transformPoint = [app](double* e, double* n, double* z) {
        if (CTransform* t = app->GetTransform())
            t->TransformPoint(*e, *n, *z);
    };
    driver.writeRawNote = [app](const QString& t) {
        CTDSRaw* raw = app->GetRawFile();
        return raw ? raw->WriteNote(t) : 0;
    };
    driver.onPositionPublished = [app](G2Base& d, const G2Data& data, int mode, int notify) {
        if (G2* g2 = app->GetG2())
            g2->OnPositionPublished(d, data, mode, notify);
    };
    driver.skipModemSetting = [app] {
        G2* g2 = app->GetG2();
        return g2 ? g2->m_SkipModemSetting : 0;
    };
    // The NTRIP client's and the drivers' messages reach the user through
    // the instrument bar, from whatever thread they come.
    driver.postBarMessage = [](const QString& title, const QString& text) {
        CT2DialogBar::PostMessageText(title, text, 0, 0);
    };
    // The instrument bar's layout has no map-lock button, so the manager's
    // mapLocked stays empty: the map always follows the receiver.
    driver.postToolBarMove = [] { CT2DialogBar::PostMove(); };
    // The tilt-offset mode measures the pole's lean itself: the drivers
    // then leave their tilt compensation and rejection off.
    driver.toolBarMeasureMode = [] { return CT2DialogBar::ShownMode(); };
    G2ManagerServices& manager = managerServices();
    // The manager's position alerts come from the reader thread; the bar
    // queues them and shows each on the user-interface thread.
    manager.toolBarMessage = [](const QString& title, const QString& text, int flag1, int flag2) {
        CT2DialogBar::PostMessageText(title, text, flag1, flag2);
    };
    manager.refreshToolBar = [] {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->Refresh(nullptr);
    };
    // A receiver profile without a device address: the interactive search,
    // and the device found is remembered with the others.
    manager.findBluetoothDevice = [app](int seconds, CWnd* parent, QString found[5]) {
        CSettingsXML* xml = app->GetSettingsXml();
        CBTDeviceCollection* stored = xml ? xml->GetBTDevices() : nullptr;
        CBTDevice* device = nullptr;
        // The search must both report 1 and deliver a device; any other outcome counts as nothing
        // found, and the caller's texts stay unwritten.
        if (FindBluetoothDevice(&device, seconds, nullptr, parent, stored) != 1 || !device)
            return false;
        // The search hands over a plain pointer that must be freed here. Holding it from this line
        // on covers each way out below.
        std::unique_ptr<CBTDevice> own(device);
        found[0] = device->GetUserName();
        found[1] = device->GetName();
        found[2] = device->GetAddress();
        found[3] = device->GetPIN();
        found[4] = device->GetParam();
        // A device is stored only if none with the same address and user name is there yet.
        // Ownership is let go only when Add succeeds, since the collection then keeps the object;
        // in the other cases it is deleted on return. The texts in found are copies and stay
        // valid.
        if (stored && !stored->Find(found[2], found[0]) && stored->Add(own.get()))
            own.release();
        return true;
    };
    manager.startInstrumentFlagWorker = [app] {
        // One worker at a time, joined before the next and when the hosts go.
        if (g_flagWorker.joinable())
            g_flagWorker.join();
        g_flagWorker = std::thread([app] { InstrumentFlagThreadProc(app); });
    };
    manager.postToMainWindow = [](unsigned message) {
        if (CWnd* frame = AfxGetMainWnd())
            frame->PostMessage(message, 0, 0);
    };
    manager.showObservationToolbar = [](int show) {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowObservationToolbar(show);
    };
    manager.setupObservationPages = [](int kind) {
        if (CObservationToolbar* bar = QVGetObservationToolbar())
            bar->SetupPages(kind);
    };
    manager.showObservationPosition = [](const G2Data& data, int positionChanged, int tiltChanged) {
        if (CObservationToolbar* bar = QVGetObservationToolbar())
            bar->ShowGnssPosition(data, positionChanged, tiltChanged);
    };
    manager.centerOnPoint = [app](const Pnt& point) {
        if (NDCView* view = app->GetHoopsView())
            view->CenterOnPoint(point, 0);
    };
    // The receiver's tracked position moves the map's staking arrow.
    manager.showGnssPosition = [app](double n, double e, double z, double speed, double course) {
        if (NDCView* view = app->GetHoopsView())
            view->UpdateGnssStakePosition(n, e, z, speed, course);
    };
    manager.editCorrectionLink = [app] {
        if (G2* g2 = app->GetG2())
            g2->GetConfig().EditCorrectionLink(1, nullptr);
    };
    manager.runRawLoggingDialog = [app](bool chcFamily) {
        if (G2* g2 = app->GetG2())
            RunRawLoggingDialog(*g2, chcFamily, AfxGetMainWnd());
    };
    // The receiver shows on the map as the staking arrow that
    // showGnssPosition turns (NDCView::UpdateGnssStakePosition).
    GnssConfigServices& gnssConfig = gnssConfigServices();
    gnssConfig.requireAdminMode = [app](int warn) { return app->RequireAdminMode(warn); };
    gnssConfig.receiverItemHidden = [app] { return app->HideGnssReceiverItem; };
    // The selected tolerance mode goes into the raw file ahead of each GNSS point.
    rawGnssPointNotes() = [app](CTDSRaw& raw) {
        if (G2* g2 = app->GetG2())
            g2->GetConfig().LogToleranceNotes(raw);
    };
    G2RegisterBinaryLogDrivers();
    G2RegisterOtherDrivers();
    G2RegisterSentenceDrivers();
    G2RegisterKeyValueDrivers();
    BuildProfile::RegisterBuildDrivers();
    // These three hosts are installed after the driver and manager tables are filled and the
    // drivers registered, so their code finds the GNSS services in place.
    InstallGnssStoreHost(app);
    InstallTraverseHost(app);
    InstallGnssTaskHost(app);
}

// The note screen and the automap dialogs.
void InstallJobServices(CQuorvexApp* app)
{
    // The note screen's photo and camera.
    NoteServices& notes = noteServices();
    notes.projectFolder = [app] { return app->GetProjectFolder(); };
    notes.programFolder = [app] { return app->QueryProgramFolder(); };
    notes.cameraPresent = [app] { return app->CameraPresent; };
    notes.managedRuntimeVersion = [app] { return app->GetCompactFrameworkVersion(); };
    // 0 covers missing settings and whatever failure value Save itself returns as 0.
    notes.saveSettings = [app] {
        CSettingsXML* xml = app->GetSettingsXml();
        return xml ? xml->Save() : 0;
    };
    // The automap library dialogs.
    AutomapDlgServices& automap = automapDlgServices();
    automap.setCurrentCode = [app](const QString& code) { app->SetCurrentCode(code); };
    automap.promptNewDesc = [app] { return app->PromptNewDesc; };
    automap.currentCode = [app] { return app->GetCurrentCode(); };
    automap.translateCode = [app](QString& code) { return app->TranslateAutomapCode(code); };
    // Follows the rule of the point store's SurfaceRebuild: a surface that is missing or not shown
    // is left alone. A change to one belongs in the other.
    automap.rebuildSurface = [app] {
        auto* surface = static_cast<SurfaceQV*>(app->GetPointSurface());
        if (surface && surface->isShown())
            surface->UpdateTin(1);
    };
}

// The map view and its point labels.
void InstallViewServices(CQuorvexApp* app)
{
    NDCViewServices& view = viewServices();
    // The map view turns from the oriented coordinates and draws its prompt
    // only under the main frame.
    view.coordinatesOriented = [app] { return app->MapRotation; };
    view.hasMainFrame = [] { return QVGetMainFrame() != nullptr; };
    view.showTrackedPosition = [](double n, double e, double z, double speed, double heading) {
        if (CStakeBar* bar = CStakeBar::Instance())
            bar->ShowTrackedPosition(n, e, z, speed, heading);
    };
    view.showScaleBar = [app] { return app->ShowScaleBar != 0; };
    // The camera is saved by the view window that the main frame currently holds; with no frame or
    // no view nothing is recorded.
    view.pushCamera = [] {
        CMainFrame* frame = QVGetMainFrame();
        if (CQuorvexView* window = frame ? frame->GetView() : nullptr)
            window->CameraHistory(1);
    };
    // The answer tells whether a station exists, even when the caller passes null and only wants
    // to know that. The point is copied, so the caller's one does not follow later changes to the
    // set-up.
    view.stationPoint = [app](Pnt* station) {
        TraverseCtrl* ctrl = app->GetTraverseCtrl();
        const Pnt* p = ctrl ? ctrl->GetCurrentOrientation().GetStationPnt() : nullptr;
        if (p && station)
            *station = *p;
        return p != nullptr;
    };
    view.showMapViewBar = [](CWnd* dialog) {
        CMainFrame* frame = QVGetMainFrame();
        // The dialog is hidden before the bar appears and is handed to the bar, which can use it
        // afterwards. A window that is not a CXGDialog is passed on without being hidden, and a
        // null one is accepted too.
        if (auto* dlg = dynamic_cast<CXGDialog*>(dialog))
            dlg->HideModeless();
        if (frame)
            frame->ShowMapViewBar(1, dialog);
    };
    // 0 is the answer when the application's base utility is not a CSurveyUtility, since only that
    // type carries the controller model.
    view.controllerKind = [app] {
        const auto* utility = dynamic_cast<const CSurveyUtility*>(app->UtilBase());
        return utility ? utility->ControllerModel : 0;
    };
    view.backgroundExtents = [app](double* xmin, double* ymin, double* xmax, double* ymax) {
        return app->GetBackgroundMgrDlg()->GetExtentBox(xmin, ymin, xmax, ymax);
    };
    view.canSearch = [app] {
        T2* t2 = app->GetT2();
        return t2 && t2->CanSearch();
    };
    // The map's prompt turns red on bit 0x800 of the driver's bar request
    // word, the bits the screens set and test.
    view.driverStateFlags = [app] {
        T2* t2 = app->GetT2();
        return t2 ? unsigned(t2->GetBarRequestWord()) : 0u;
    };
    // The design labels (InstallPointLabelHost) and the stake bar's refresh
    // (the stake bar itself) are filled where those pieces live. The
    // legacy-bitmap switch keeps the view's default: the program carries no
    // legacy bitmap set.
    view.memoryStatus = [app] { return app->GetMemoryStatusStr(); };
    // A connected receiver turns the staking arrow by the oriented map.
    view.gnssConnected = [app] {
        G2* g2 = app->GetG2();
        return g2 && g2->IsConnected() == 1;
    };
    // An empty path means cancelled, so the caller must not write in that case. The flags make the
    // chooser a save dialog that asks before replacing a file.
    view.chooseFileToWrite = [app](const QString& title, const QString& pattern, const QString& filter) {
        CFileBrowse chooser;
        chooser.SetTitle(title);
        chooser.SetFlags(CFileBrowseQV::FlagSave | CFileBrowseQV::FlagAskOverwrite);
        chooser.SetFolder(app->GetDataPath());
        chooser.SetFilter(pattern, filter);
        return chooser.DoModal() == IDOK ? chooser.GetPathName() : QString();
    };
    view.reportFileWritten = [](const QString& title, const QString& path) { CFileBrowse::ShowFileWritten(title, path); };
    view.chooseFromMenu = [](const QString& title, const QStringList& items) {
        CMenu1Dlg dlg;
        dlg.SetTitle(title);
        // Each item's ID is its place in the list, so the returned ID can index the caller's list
        // directly: choosing the third item gives 2. Leaving the menu in another way gives -1,
        // which cannot be a place.
        for (int i = 0; i < items.size(); ++i)
            dlg.AddItem(items[i], i, 0, 0, 1);
        return dlg.RunMenu(0) == CMenu1Dlg::ResultChosen ? dlg.GetChosenId() : -1;
    };
    InstallPointLabelHost(app);
}

// Replays of the raw file.
void InstallReplayServices(CQuorvexApp* app)
{
    // Replays of the raw file reach the job and the observation controller.
    RawReplayServices& replay = rawReplayServices();
    replay.checkLowMemory = [app](double limit, int warn) { return app->CheckLowMemory(limit, warn); };
    replay.pointIdRangeMin = [app] { return app->GetPointIdRangeMin(); };
    replay.setNextPointId = [app](const QString& id) {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->SetNextPointIdText(id, 0, 1);
    };
    replay.setBacksightAzimuth = [app](double azimuth) {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->GetCurrentOrientation().BacksightAzimuth = azimuth;
    };
    replay.jobPoints = [app] { return app->GetPoints(); };
    replay.stationState = [app] { return app->GetDuzStat(); };
    replay.jobCoordSysName = [app] { return app->GetJobCoordSysName(); };
    replay.newSurveyData = [app] {
        if (LXDocQV* doc = app->GetLXDoc())
            doc->ResetOsSurvey();
    };
    // The orientation is cleared even when no traverse list exists; the list is reset only if
    // there is one. Nothing is redrawn here, as drawSetup is a service of its own.
    replay.clearSetup = [app] {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl()) {
            ctrl->GetCurrentOrientation().Clear();
            if (CTraverseList* list = ctrl->GetTraverseList())
                list->ResetForReplay();
        }
    };
    replay.drawSetup = [app] {
        if (TraverseCtrl* ctrl = app->GetTraverseCtrl())
            ctrl->DrawSetup();
    };
    // A re-adjustment converts through the job system loaded here, once a
    // pass. The raw-file editor takes its lines itself and gives them to a
    // rewrite through its own services.
    replay.openGnssDictionaries = [app](const QString& caller) {
        G2* g2 = app->GetG2();
        if (!g2)
            return 0;
        CGPSPosition& position = g2->GetPositionService();
        // The job system is loaded only when the dictionaries have opened. The 0 returned
        // otherwise also stands for a missing manager.
        if (position.OpenDictionaries(caller) != 1)
            return 0;
        position.LoadJobSystem(1, 0);
        return 1;
    };
    CRawRecordReplay::Services interpreter;
    // The cast gives null both for a job without a survey and for a survey object of another type.
    interpreter.survey = [app]() -> COsSurvey* {
        LXDocQV* doc = app->GetLXDoc();
        return doc ? dynamic_cast<COsSurvey*>(doc->GetOsSurvey()) : nullptr;
    };
    // Hands out the live orientation, not a copy: what the replay writes there is the program's
    // current set-up from that moment on.
    interpreter.orientation = [app]() -> COrientate* {
        TraverseCtrl* ctrl = app->GetTraverseCtrl();
        return ctrl ? &ctrl->GetCurrentOrientation() : nullptr;
    };
    interpreter.transform = [app] { return app->GetTransform(); };
    interpreter.setCoordSysKey = [app](const QString& key) { app->SetCoordSysKey(key); };
    interpreter.setVerticalDatum = [app](const QString& text) {
        // These are the values applied if parsing leaves them alone: ellipsoidal heights and no
        // model name.
        int choice = GeoidEllipsoidal;
        QString model;
        CGPSPosition::ParseGeoidChoice(text, &choice, model);
        app->SetVerticalDatum(choice, model);
    };
    interpreter.reloadGnssJobSystem = [app] {
        // The reload is limited to an online receiver, tested as exactly 1; in other states the
        // position service keeps the system it has loaded.
        G2* g2 = app->GetG2();
        if (g2 && g2->IsReceiverOnline() == 1)
            g2->GetPositionService().LoadJobSystem(1, 0);
    };
    // Made with its services only; it gets its hooks further down, once the rest of the chain
    // exists.
    g_recordReplay = std::make_unique<CRawRecordReplay>(interpreter);
    // The averaging records rebuild the averagers whenever the raw file is replayed.
    CCoordAvReplayHooks::Services averaging;
    averaging.manager = [app] { return app->GetCoordAvManager(); };
    averaging.findPoint = [app](const QString& name) -> CgPoint* {
        CSvPnts* points = app->GetPoints();
        return points ? points->FindPoint(name) : nullptr;
    };
    // Then the GNSS records: epochs, the points' geodetic positions, the statistics look-up.
    // Last the points: coordinate records and side shots store theirs, a
    // shot reduced by the total-station driver from the restored set-up.
    CPointReplayHooks::Services pointReplay;
    // Without a total-station driver the shot cannot be reduced: 0 is returned and the output
    // point is not written.
    pointReplay.reduceShot = [app](const Shot& shot, Pnt& out) {
        T2* t2 = app->GetT2();
        return t2 ? t2->ComputePointFromShot(shot, &out, 1) : 0;
    };
    // Reads the height under the same code 4 that setDriverHeight writes below, so a height
    // restored by a job record is the one the later shots see. Without a driver the answer is
    // NOVALUE, which must not be used as a height.
    pointReplay.driverHeight = [app] {
        T2* t2 = app->GetT2();
        return t2 ? t2->GetTargetHeight(4) : NOVALUE;
    };
    // The traverse definition keeps the list the replay rebuilds; the
    // replay keeps the length and legs, the list its records.
    const auto traverseDefinition = [app]() -> CTravDefineDlg* {
        TraverseCtrl* ctrl = app->GetTraverseCtrl();
        return ctrl ? dynamic_cast<CTravDefineDlg*>(ctrl->GetTraverseList()) : nullptr;
    };
    pointReplay.startTraverse = [traverseDefinition](DuzStat&, COrientate&) {
        if (CTravDefineDlg* d = traverseDefinition())
            d->StartTraverse();
    };
    pointReplay.addTraverseRecord = [traverseDefinition](const Pnt& point, const Shot* shot, int role) {
        if (CTravDefineDlg* d = traverseDefinition())
            d->AddTravRec(point, shot, role);
    };
    // Building starts at the end of the chain, because each constructor takes the address of the
    // hooks that follow it.
    g_stakeReplay = std::make_unique<CStakeReplayHooks>();
    g_pointReplay = std::make_unique<CPointReplayHooks>(pointReplay, g_stakeReplay.get());
    // Before the points, the job and set-up records: units, the driver's
    // height, the orientation the shots are reduced from.
    CJobReplayHooks::Services jobReplay;
    jobReplay.setDriverHeight = [app](double metres) {
        if (T2* t2 = app->GetT2())
            t2->SetTargetHeight(metres, 4);
    };
    g_jobReplay = std::make_unique<CJobReplayHooks>(jobReplay, g_pointReplay.get());
    CGnssReplayHooks::Services gnssReplay;
    gnssReplay.wgsToGrid = [app](double lat, double lon, double h, double* n, double* e, double* z) {
        G2* g2 = app->GetG2();
        return g2 ? int(g2->GetPositionService().WgsToGrid(lat, lon, h, n, e, z)) : 4;
    };
    // Converts all rows in one call. Without a manager each answer is set to 4 and the coordinates
    // are not written: a count of 3 gives the answers 4, 4, 4. With a manager the loop does not
    // run, so the service's own answers stand.
    gnssReplay.wgsToGridMany = [app](int count, const double(*llh)[3], double(*neh)[3], int* answers) {
        G2* g2 = app->GetG2();
        if (g2)
            g2->GetPositionService().WgsToGridRows(count, llh, neh, answers);
        for (int i = 0; !g2 && i < count; ++i)
            answers[i] = 4;
    };
    gnssReplay.transform = [app] { return app->GetTransform(); };
    g_gnssReplay = std::make_unique<CGnssReplayHooks>(gnssReplay, g_jobReplay.get());
    // The averaging hooks head the chain and pass on to the GNSS hooks, which lead to job, points
    // and stake.
    g_averagingReplay = std::make_unique<CCoordAvReplayHooks>(averaging, g_gnssReplay.get());
    g_recordReplay->SetHooks(g_averagingReplay.get());
    // The raw file gets its interpreter last, when the whole chain stands, so a replay cannot
    // start on a half-built one.
    if (CTDSRaw* raw = app->GetRawFile())
        raw->SetRecordInterpreter(g_recordReplay.get());
}

// What the total-station driver asks of the program.
void InstallT2Services(CQuorvexApp* app)
{
    // Starts from an empty table, so nothing from an earlier installation remains. It has to come
    // before the two T2 install calls further down, as a later reset would wipe the callbacks set
    // before it.
    t2Services() = T2ProgramServices();
    t2Services().loadTargetIndexes = [app](const CProfileT2& profile) {
        if (CSettingsXML* xml = app->GetSettingsXml())
            xml->GetTargetCollection()->LoadCurrentIndexes(&profile, 0);
    };
    t2Services().redrawInstrumentBar = [] {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->Redraw();
    };
    // A changed target list goes to the instrument at once.
    t2Services().applyCurrentTarget = [] {
        if (CT2DialogBar* bar = QVGetInstrumentBar())
            bar->ApplyCurrentTarget(1, nullptr);
    };
    // The configuration menu's pages, by item; the menu applies the bar's
    // target after the target manager's OK itself.
    t2Services().runConfigurationPage = [app](int item, CWnd* parent) -> int {
        // The pages take the driver by reference, so it must exist before one is opened. 0 means
        // that no page ran, for want of a driver or because the item is unknown; otherwise the
        // dialog's own result is returned.
        T2* t2 = app->GetT2();
        if (!t2)
            return 0;
        switch (item) {
        case T2::ConfigMakePort: return CT2CfgMakeDlg(*t2, parent).DoModal();
        case T2::ConfigEdm: return CT2CfgEDMDlg(*t2, parent).DoModal();
        case T2::ConfigTolerance: return CT2CfgToleranceDlg(*t2, parent).DoModal();
        case T2::ConfigSearch: return CT2CfgSearchDlg(*t2, parent).DoModal();
        case T2::ConfigTargets: {
            CTargetManager manager(parent, 0);
            return manager.DoModal();
        }
        default: return 0;
        }
    };
    InstallT2CommandServices(app);
    InstallT2MeasureServices(app);
    t2Services().useReflectorlessTargets = [app](int on) {
        CSettingsXML* xml = app->GetSettingsXml();
        CTargetCollection* list = xml ? xml->GetTargetCollection() : nullptr;
        if (!list)
            return;
        // Adapts the target collection to the interface the locator works with, so the locator
        // need not know the settings. Kind 1 is the foresight target, and any other kind is
        // treated as the backsight.
        struct Targets : CAutoLocTargets
        {
            CTargetCollection& list;
            explicit Targets(CTargetCollection& l) : list(l) {}
            int GetCurrentIndex(int kind) override
            {
                return kind == 1 ? list.GetCurrentForesightIndex() : list.GetCurrentBacksightIndex();
            }
            void SetCurrentIndex(int kind, int index) override
            {
                if (kind == 1)
                    list.SetCurrentForesightIndex(index);
                else
                    list.SetCurrentBacksightIndex(index);
            }
            int SelectTargetOfType(int kind, int type, int family, double height) override
            {
                return list.SelectTargetOfType(kind, type, family, height);
            }
        } targets(*list);
        // The adapter is a local object, so the locator may use its address only during this call
        // and must not store it.
        if (CAutoLocator* engine = app->GetAutoLocator())
            engine->SetLayoutTargets(on, &targets);
    };
}

} // namespace

// The application's unit service, raw file and scene model should exist before this runs: they are
// fetched during installation, and a unit service or raw file that is null is passed over without
// a second try. The T2 table is reset in the last step, so callbacks meant for it must be added
// after that reset.
void InstallProgramHosts(CQuorvexApp* app)
{
    InstallFrameAndBarHosts(app);
    InstallUnitAndDesignServices(app);
    InstallPositionServices(app);
    InstallTransformServices(app);
    InstallGnssServices(app);
    InstallJobServices(app);
    InstallViewServices(app);
    InstallReplayServices(app);
    InstallT2Services(app);
}

// Blocks until the worker has finished. A second call does nothing, since a joined thread is no
// longer joinable.
void JoinInstrumentFlagWorker()
{
    if (g_flagWorker.joinable())
        g_flagWorker.join();
}

void RemoveProgramHosts()
{
    RemoveObservationToolbar();
    // Assigning a fresh table drops the stored callbacks, and with them the application pointer
    // they captured. The same is done for the other tables below, so that no module calls into an
    // application that is going away.
    t2Services() = T2ProgramServices();
    SetSceneModel(nullptr);
    surfaceServices() = SurfaceServices();
    positionServices() = PositionServices();
    kmlServices() = KmlServices();
    transformServices() = TransformServices();
    coordSysDlgServices() = CoordSysDlgServices();
    transformDlgServices() = TransformDlgServices();
    viewServices() = NDCViewServices();
    noteServices() = NoteServices();
    automapDlgServices() = AutomapDlgServices();
    driverServices() = G2DriverServices();
    G2SetJobSystemSwitch({});
    managerServices() = G2ManagerServices();
    // Waits only after the manager's table is emptied: no new worker can be started through it
    // then, and the running one ends while the application still exists.
    JoinInstrumentFlagWorker();
    UninstallGnssStoreHost();
    gnssConfigServices() = GnssConfigServices::Defaults();
    gnssInfoHost() = GnssInfoHost();
    rawGnssPointNotes() = nullptr;
    rawReplayServices() = RawReplayServices();
    // The raw file may outlive the interpreters, so its pointer is cleared before they are freed.
    // Without an application or a raw file there is nothing to clear.
    if (CQuorvexApp* app = QVGetApp(); app && app->GetRawFile())
        app->GetRawFile()->SetRecordInterpreter(nullptr);
    // Freed from the head of the chain to its end, so no link is ever left with a pointer to one
    // already destroyed.
    g_recordReplay.reset();
    g_averagingReplay.reset();
    g_gnssReplay.reset();
    g_jobReplay.reset();
    g_pointReplay.reset();
    g_stakeReplay.reset();
    // From here the plain pointers are taken back from the modules; the objects themselves are
    // freed further down. Resetting an owner before its setter has received null would leave a
    // dangling pointer in that module.
    SetDialogHost(nullptr);
    RemoveMenuHost();
    setDesignHost(nullptr);
    setPointStoreHost(nullptr);
    SetKeyMapHost(nullptr);
    setFiguresHost(nullptr);
    setMapToolbarHost(nullptr);
    RemoveEditPointsHost();
    RemovePointBarsHost();
    RemoveRoadsHost();
    RemoveStakeHost();
    RemoveStakeBar();
    RemovePointGridHost();
    RemoveJobScreenServices();
    RemoveT2BarHost();
    RemoveSurfaceToolbar();
    RemoveCogoHost();
    RemoveOffsetBars();
    RemoveLineCmdBar();
    // A null maker takes the place of the registered one, so the frame can no longer create these
    // bars through it.
    RegisterToolbarMaker(FrameBar::View3D, nullptr);
    RegisterToolbarMaker(FrameBar::MapView, nullptr);
    RegisterToolbarMaker(FrameBar::SectionView, nullptr);
    RemoveInstrumentChoiceHost();
    traverseHost() = TraverseCtrlHost();
    g_dialogHost.reset();
    g_figuresHost.reset();
    // The list is told first and its host freed on the next line; the two must stay in this order.
    StakingListQV::SetHost(nullptr);
    g_stakingListHost.reset();
    g_mapToolbarHost.reset();
    g_designHost.reset();
    g_pointHost.reset();
    g_keyMapHost.reset();
    RemoveTemplateHost();
    RemoveGroupCodeHost();
}
