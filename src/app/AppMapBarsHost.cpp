#include "app/AppMapBarsHost.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "view/toolbars/MapBarsHost.h"

namespace {

class CAppMapBarsHost : public CMapBarsHost
{
public:
    explicit CAppMapBarsHost(CQuorvexApp* app) : m_app(app) {}

    bool HasProgram() override { return true; }
    int IsLandscape() override { return m_app->Landscape; }
    void PlayAppSound(int type) override { m_app->PlayAppSound(type); }
    CSurveyUtility* Units() override { return m_app->GetUtility(); }
    CTDSRaw* RawFile() override { return m_app->GetRawFile(); }
    CSvPnts* Points() override { return m_app->GetPoints(); }
    CFigures* Figures() override { return m_app->GetFigures(); }
    FeatureControl* CurrentFeature() override { return m_app->GetCurrentFeature(); }
    TraverseCtrl* Traverse() override { return m_app->GetTraverseCtrl(); }
    NDCModel* Model() override { return m_app->GetNdcModel(); }
    NDCView* View() override { return m_app->GetHoopsView(); }

    void SaveProjectIni() override
    {
        if (CQuorvexDoc* doc = m_app->GetProjDoc())
            doc->SaveProjectIni();
    }
    CgPointsQV* JobPointGroup() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetCgPoints() : nullptr;
    }
    Object* WorkAreaObject() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetWorkAreaObject() : nullptr;
    }
    void SetWorkAreaObject(Object* object) override
    {
        if (CQuorvexDoc* doc = m_app->GetProjDoc())
            doc->SetWorkAreaObject(object);
    }
    void WorkOnSelectedDesignObject() override
    {
        if (CQuorvexDoc* doc = m_app->GetProjDoc())
            doc->SetWorkAreaObject(doc->GetSelectedDesignObject());
    }
    void CollectDesignObjects(QList<Object*>* list) override { m_app->CollectDesignObjects(list, nullptr); }

    int FrameMode() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->GetMode() : -1;
    }
    IFrameMapView* MapView() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->MapView() : nullptr;
    }
    void SetMapOperator(int code, IPickListener* listener) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->SetMapOperator(code, listener);
    }
    void ResetMapOperator() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ResetMapOperator();
    }
    int MapOperator() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->GetMapOperator() : -1;
    }
    IPickListener* PickListener() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->GetPickListener() : nullptr;
    }
    void LeaveDrawToolbar() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowDrawToolbar(0, nullptr, nullptr);
    }
    void LeaveSelectPoint() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->EnterSelectPoint(0);
    }
    void* RunPointPicker(int mode) override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->RunPointPicker(mode) : nullptr;
    }
    void LeaveMapViewBar() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowMapViewBar(0, nullptr);
    }
    bool LineForRoadSettings() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame && frame->GetLineCaller() == CMainFrame::LineCaller::AlignSettings;
    }
    void LeaveSelectLine() override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->ShowSelectLineToolbar(0, frame->GetLineCaller(), 0);
    }
    C3DSettingsDlg* GridSettings() override
    {
        CMainFrame* frame = QVGetMainFrame();
        return frame ? frame->Get3DSettingsDlg() : nullptr;
    }
    void Show3DBar(int on) override
    {
        if (CMainFrame* frame = QVGetMainFrame())
            frame->Show3DBar(on);
    }

private:
    CQuorvexApp* m_app;
};

std::unique_ptr<CAppMapBarsHost> g_host;

} // namespace

void InstallMapBarsHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppMapBarsHost>(app);
    setMapBarsHost(g_host.get());
}

void RemoveMapBarsHost()
{
    setMapBarsHost(nullptr);
    g_host.reset();
}
