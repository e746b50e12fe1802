#include "app/AppHosts.h"

#include <memory>

#include "app/AppDialogHost.h"
#include "app/AppMenuHost.h"
#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "design/DesignHost.h"
#include "design/surface/SurfaceQV.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2Base.h"
#include "gnss/core/G2.h"
#include "app/QuorvexDoc.h"
#include "job/TDSRaw.h"
#include "totalstation/T2.h"
#include "job/points/PointStoreHost.h"
#include "menus/Menu1Dlg.h"
#include "ui/dialogs/Prompt.h"
#include "ui/settings/SettingsXML.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"
#include "view/SceneAccess.h"

namespace {

class CAppDesignHost : public DesignHost
{
public:
    explicit CAppDesignHost(CQuorvexApp* app) : m_app(app) {}
    bool alphaNumericIds() const override { return m_app->AlphaNumericIds != 0; }
    bool alphaNumericCaseSensitive() const override { return m_app->AlphaNumericCaseSensitive != 0; }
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

private:
    CQuorvexApp* m_app;
};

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
    void WriteDeletedPointRecord(const QString& name) override
    {
        if (CTDSRaw* raw = m_app->GetRawFile())
            raw->WriteDPRecord(name);
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppDialogHost> g_dialogHost;
std::unique_ptr<CAppDesignHost> g_designHost;
std::unique_ptr<CAppPointStoreHost> g_pointHost;

} // namespace

void InstallProgramHosts(CQuorvexApp* app)
{
    g_dialogHost = std::make_unique<CAppDialogHost>(app);
    SetDialogHost(g_dialogHost.get());
    InstallMenuHost(app);
    g_designHost = std::make_unique<CAppDesignHost>(app);
    setDesignHost(g_designHost.get());
    g_pointHost = std::make_unique<CAppPointStoreHost>(app);
    setPointStoreHost(g_pointHost.get());
    if (CSurveyUtility* util = app->GetUtility()) {
        // The unit service's messages go to the program's prompt.
        util->SetMessageHook([app](const UnitsMessage& m) {
            CPrompt prompt(m.title.isEmpty() ? app->GetProductTitle() : m.title);
            prompt.ShowMessage(m.text);
        });
    }
    if (CTDSRaw* raw = app->GetRawFile())
        raw->SetUtility(app->GetUtility());
    // Design data draws into the application's scene model.
    SetSceneModel(app->GetNdcModel());
    // Surfaces follow the display settings and show values in the job's units
    // (metres, decimal degrees, square and cubic metres in).
    SurfaceServices& surfaces = surfaceServices();
    surfaces.preserveTin = [app] { return app->SurfacePreserveTIN != 0; };
    surfaces.colourFaces = [app] { return app->SurfaceColours != 0; };
    surfaces.formatLength = [app](double v) { return app->GetUtility()->FormatLength(v, 0, 1, 0, -1); };
    surfaces.formatAngle = [app](double v) { return app->GetUtility()->FormatAngle(v, 0, 6, 0, -1); };
    surfaces.formatArea = [app](double v) { return app->GetUtility()->FormatArea(v, 13, 0); };
    surfaces.formatVolume = [app](double v) { return app->GetUtility()->FormatVolume(v, 19, 0); };
    // The conversion service follows the job's system and vertical reference.
    PositionServices& position = positionServices();
    position.jobCoordSysName = [app] { return app->GetJobCoordSysName(); };
    position.verticalMode = [app] { return app->GeoidType; };
    position.verticalModelName = [app] { return app->GeoidFile; };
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
    // The receiver driver waits, converts and notes through the program.
    G2DriverServices& driver = driverServices();
    driver.runWait = [app](const QString& t, const QString& s) { return app->RunWaitDialog(t, s); };
    driver.setWaitText = [app](const QString& t) { app->SetWaitText(t); };
    driver.setWaitError = [app](const QString& t) { app->SetWaitError(t); };
    driver.endWait = [app](const QString& e) { app->EndWait(e); };
    driver.programFolder = [app] { return app->QueryProgramFolder(); };
    driver.instrumentType = [app] { return app->GetInstrumentType(); };
    driver.saveSettings = [app] {
        CSettingsXML* xml = app->GetSettingsXml();
        return xml ? xml->Save() : 0;
    };
    driver.wgsToGrid = [app](double lat, double lon, double h, double* n, double* e, double* z) {
        G2* g2 = app->GetG2();
        return g2 ? g2->GetPositionService().WgsToGrid(lat, lon, h, n, e, z) : 4;
    };
    driver.metresToJob = [app](double v) { return app->GetUtility() ? app->GetUtility()->ConvertDistance(v, 1, 0) : v; };
    driver.jobToMetres = [app](double v) { return app->GetUtility() ? app->GetUtility()->ConvertDistance(v, 0, 1) : v; };
    driver.writeRawNote = [app](const QString& t) {
        CTDSRaw* raw = app->GetRawFile();
        return raw ? raw->WriteNote(t) : 0;
    };
    // pending: the tool bar's redraw post, the job's local transformation and
    // the manager's position notification come with the instrument tool bar,
    // the transformation work and the GNSS manager; their members stay empty.
    // pending: the job's Helmert step (CTransform::ApplyHelmert), the
    // driver's received transformation messages with its data-link flag, and
    // the coordinate-system selection dialog (CGeoSelectDlg) are not built
    // yet; their members stay empty, so conversions go through the library
    // and the chosen geoid only.
    // The map view turns from the oriented coordinates and draws its prompt
    // only under the main frame.
    // pending: the driver's state flags (prompt colour), the legacy-bitmap
    // switch, the memory-status text, the design labels and the stake bar
    // refresh join here when the driver, the application and those pieces
    // offer them.
    NDCViewServices& view = viewServices();
    view.coordinatesOriented = [app] { return app->MapRotation; };
    view.hasMainFrame = [] { return QVGetMainFrame() != nullptr; };
    view.chooseFromMenu = [](const QString& title, const QStringList& items) {
        CMenu1Dlg dlg;
        dlg.SetTitle(title);
        for (int i = 0; i < items.size(); ++i)
            dlg.AddItem(items[i], i, 0, 0, 1);
        return dlg.RunMenu(0) == CMenu1Dlg::ResultChosen ? dlg.GetChosenId() : -1;
    };
    view.showMessage = [app](const QString& text) {
        CPrompt prompt(app->GetProductTitle(), nullptr, 4);
        prompt.ShowMessage(text);
    };
}

void RemoveProgramHosts()
{
    SetSceneModel(nullptr);
    surfaceServices() = SurfaceServices();
    positionServices() = PositionServices();
    viewServices() = NDCViewServices();
    driverServices() = G2DriverServices();
    SetDialogHost(nullptr);
    RemoveMenuHost();
    setDesignHost(nullptr);
    setPointStoreHost(nullptr);
    g_dialogHost.reset();
    g_designHost.reset();
    g_pointHost.reset();
}
