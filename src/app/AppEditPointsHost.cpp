// The store/edit point routine's view of the program.
#include "app/AppEditPointsHost.h"
#include "measure/CoordAvCollectionManager.h"

#include <memory>

#include "app/MainFrame.h"
#include "app/QuorvexApp.h"
#include "linework/features/FeatureDB.h"
#include "app/QuorvexDoc.h"
#include "gnss/core/G2.h"
#include "totalstation/T2.h"
#include "job/editpoints/EditPointsHost.h"
#include "job/features/EdFcfDoc.h"
#include "linework/figures/CFigures.h"
#include "ui/units/CSurveyUtility.h"
#include "view/NDCView.h"

namespace {

// Adapter through which the store/edit point routine reaches the job. The getters ask the
// application at each call, so they follow a change of job, and those that go through a document,
// driver, G2 or frame give null or 0 when it is absent. Besides the application pointer, the only
// state kept here is the feature chosen for the point in progress.
class CAppEditPointsHost : public CEditPointsHost
{
public:
    explicit CAppEditPointsHost(CQuorvexApp* app) : m_app(app) {}


    CSvPnts* Points() override { return m_app->GetPoints(); }
    CTDSRaw* RawFile() override { return m_app->GetRawFile(); }
    CSurveyUtility* Utility() override { return m_app->GetUtility(); }
    CFigures* Figures() override { return m_app->GetFigures(); }
    CGroupCodeEngine* GroupCodes() override { return m_app->GetGroupCodeEngine(); }
    CEdFcfDocBase* FeatureDoc() override { return m_app->GetFeatureDoc(); }
    AutomapCollectionQV* Automap() override
    {
        CQuorvexDoc* doc = m_app->GetProjDoc();
        return doc ? doc->GetAutomapCollection() : nullptr;
    }
    DuzStat* StationState() override { return m_app->GetDuzStat(); }

    int GetLineMode() override { return m_app->LineMode; }
    void SetLineMode(int mode) override { m_app->SetLineMode(mode); }
    int GetRepeatNoteFlag() override { return m_app->RepeatNote; }
    QString GetRepeatedNote() override { return m_app->RepeatedNoteText; }
    // Flag and text are set together, so GetRepeatNoteFlag and GetRepeatedNote describe the same
    // note.
    void SetRepeatedNote(int flag, const QString& note) override
    {
        m_app->RepeatNote = flag;
        m_app->RepeatedNoteText = note;
    }
    QString GetCurrentCode() override { return m_app->GetCurrentCode(); }
    FeatureControl* GetCurrentFeature() override { return m_app->GetCurrentFeature(); }
    void SetCurrentCode(const QString& code) override { m_app->SetCurrentCode(code); }
    int GetTopoBarKind() override
    {
        CMainFrame* frame = m_app->GetMainFrame();
        return frame ? frame->GetTopoBarKind() : 0;
    }
    int TranslateAutomapCode(QString& code) override { return m_app->TranslateAutomapCode(code); }
    // Only switches on: nothing in this class turns alphanumeric ids or case sensitivity off
    // again.
    void AllowAlphaNumericIds() override
    {
        m_app->SetAlphaNumericIds(1);
        m_app->SetAlphaNumericCaseSensitive(1);
    }

    // Both are needed: a loaded feature list without a database, or the reverse, gives 0.
    int IsGisAttributesOn() override { return m_app->featureListLoaded && m_app->GetFeatureDB() ? 1 : 0; }
    void ResetPendingAttributes() override
    {
        // Cleared even without a database, so the next point does not inherit this one's feature.
        m_chosen = nullptr;
        if (CFeatureDB* db = m_app->GetFeatureDB())
            db->ResetPending();
    }
    void SavePendingAttributes(const QString& pointId) override
    {
        // The choice ends with the save; the next EditGisAttributes starts from null.
        m_chosen = nullptr;
        if (CFeatureDB* db = m_app->GetFeatureDB())
            db->CommitRecord(pointId, 1);
    }
    int EditGisAttributes(int mode, const QString& pointId, const QString& code) override
    {
        CFeatureDB* db = m_app->GetFeatureDB();
        // The address of m_chosen is handed over, so a feature set in one call is there for the
        // next call on the same point, until a reset or save clears it.
        return db ? db->EditAttributes(mode, 1, pointId, code, &m_chosen) : 0;
    }

    int IsLaserLayoutMode() override
    {
        T2* driver = m_app->GetT2();
        return driver && driver->IsLaserLayoutMode() ? 1 : 0;
    }
    int ComputePointFromShot(const Shot& shot, Pnt& point) override
    {
        T2* driver = m_app->GetT2();
        return driver ? driver->ComputePointFromShot(shot, &point) : 0;
    }
    CGPSConfig* GnssConfig() override
    {
        G2* g2 = m_app->GetG2();
        // Points into the G2 object, so it must not be kept beyond that object's life.
        return g2 ? &g2->GetConfig() : nullptr;
    }
    int IsReceiverOnline() override
    {
        G2* g2 = m_app->GetG2();
        return g2 ? g2->IsReceiverOnline() : 0;
    }
    int HasAverager(const CgPoint* point) override { return m_app->GetCoordAvManager()->FindByPoint(point, nullptr); }

    void RedrawMap() override
    {
        if (NDCView* view = m_app->GetHoopsView())
            view->SafeUpdate(0);
    }

private:
    CQuorvexApp* m_app;
    // The feature this point's dialog chose earlier.
    FeatureDef* m_chosen = nullptr;
};

// Owns the registered host; setEditPointsHost gets only the raw pointer.
std::unique_ptr<CAppEditPointsHost> g_host;

} // namespace

void InstallEditPointsHost(CQuorvexApp* app)
{
    g_host = std::make_unique<CAppEditPointsHost>(app);
    setEditPointsHost(g_host.get());
}

void RemoveEditPointsHost()
{
    // Unregister first: in the other order the routine would hold a pointer to a destroyed host
    // for a moment.
    setEditPointsHost(nullptr);
    g_host.reset();
}
