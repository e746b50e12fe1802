/*
 * Lets the coordinate import and the DXF/DWG export work on the open job. Import calls are
 * forwarded one by one. For an export, WriteDxf borrows the writer held by the job's DXF
 * collection, lends it a JobDrawingSource that hands out points, features, figures and contour
 * surfaces on request, and detaches it afterwards. The DWG steps are separate calls:
 * MakeTempDxfPath names an intermediate DXF and ConvertDxfToDwg converts such a file.
 */
#include "app/AppExchangeHosts.h"

#include <QFileInfo>

#include "app/QuorvexApp.h"
#include "app/QuorvexDoc.h"
#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "design/CgPointsQV.h"
#include "design/DXFCollectionQV.h"
#include "design/LXDocQV.h"
#include "design/SurfaceCollectionQV.h"
#include "design/SurfacesCollectionQV.h"
#include "design/surface/SurfaceQV.h"
#include "gnss/core/CGPSPosition.h"
#include "gnss/core/G2.h"
#include "job/points/CSvPnts.h"
#include "linework/figures/CFigures.h"
#include "platform/mfc/App.h"
#include "setup/TraverseCtrl.h"
#include "tools/lx/CgPoint.h"
#include "view/background/DwgConverter.h"
#include "view/dxf/DxfExportHost.h"
#include "view/dxf/NDCDxf.h"

CSvPnts* AppImportXyzHost::Points() { return m_app->GetPoints(); }
CTDSRaw* AppImportXyzHost::RawFile() { return m_app->GetRawFile(); }
CGPSPosition* AppImportXyzHost::Position()
{
    // Null without a G2; the service returned belongs to the G2.
    G2* g2 = m_app->GetG2();
    return g2 ? &g2->GetPositionService() : nullptr;
}
CSurveyUtility* AppImportXyzHost::Utility() { return m_app->GetUtility(); }
void AppImportXyzHost::SetNextPointId(const QString& id)
{
    if (TraverseCtrl* ctrl = m_app->GetTraverseCtrl())
        ctrl->SetNextPointIdText(id, 0, 1);
}
CWnd* AppImportXyzHost::ProgressParent() { return AfxGetMainWnd(); }

namespace {

// The open job as the DXF writer reads it.
class JobDrawingSource : public DxfExportHost
{
public:
    // The document is looked up once here, while points and figures are fetched at each call, so
    // an instance should live for one export and not across a change of job.
    explicit JobDrawingSource(CQuorvexApp* app) : m_app(app), m_doc(app->GetProjDoc()) {}

    CWnd* ProgressParent() const override { return AfxGetMainWnd(); }
    int PointCount() const override
    {
        CSvPnts* points = m_app->GetPoints();
        return points ? points->GetPointCount() : 0;
    }
    void ForEachPoint(const std::function<void(const DxfExportPoint&)>& visit) const override
    {
        CSvPnts* points = m_app->GetPoints();
        CgPointsQV* group = points ? points->GetPointGroup() : nullptr;
        if (!group)
            return;
        for (Object* o : group->GetNameMap().map()) {
            auto* cg = dynamic_cast<CgPoint*>(o);
            // Entries that are no CgPoint are skipped, so there can be fewer visits than
            // PointCount, which is the store's own number.
            if (!cg)
                continue;
            const Pnt p = cg->getPnt();
            DxfExportPoint d;
            d.id = p.GetIdTxt();
            d.code = p.GetDesc();
            d.note = p.GetNote();
            // X is the easting and Y the northing; swapping them would mirror the drawing.
            d.easting = p.GetX();
            d.northing = p.GetY();
            d.elevation = p.GetZ();
            visit(d);
        }
    }
    QList<FeatureControl*> AutomapFeatures() const override
    {
        QList<FeatureControl*> out;
        // An entry without a feature is kept as a null, so position i in the result matches record
        // i of the library, and callers must expect nulls. Three records with no feature in the
        // second give feature, null, feature.
        if (AutomapCollectionQV* automap = m_doc ? m_doc->GetAutomapCollection() : nullptr)
            for (const AutomapObjectQV* entry : automap->Records())
                out.append(entry ? entry->GetFeature() : nullptr);
        return out;
    }
    const CFiguresBase* Figures() const override { return m_app->GetFigures(); }
    QStringList ContourSurfaceNames() const override
    {
        QStringList out;
        LXDocQV* design = m_doc ? m_doc->GetDesignDoc() : nullptr;
        SurfacesCollectionQV* sets = design ? design->GetSurfacesCollection() : nullptr;
        if (!sets)
            return out;
        for (Object* o : sets->map()) {
            auto* set = dynamic_cast<SurfacesQV*>(o);
            SurfaceCollectionQV* surfaces = set ? set->GetSurfaceCollection() : nullptr;
            if (!surfaces)
                continue;
            // Surfaces sit two levels down, in a collection inside each set; only those flagged
            // ShowContours are named.
            for (Object* s : surfaces->map())
                if (auto* surface = dynamic_cast<SurfaceQV*>(s); surface && (surface->getFlags() & SurfaceQV::ShowContours))
                    out.append(QString::fromLocal8Bit(surface->getNameChar()));
        }
        return out;
    }

private:
    CQuorvexApp* m_app;
    CQuorvexDoc* m_doc;
};

} // namespace

DxfExportSettings AppExportDxfHost::GetDxfExportSettings() const { return m_app->GetDxfExportSettings(); }
void AppExportDxfHost::SetDxfExportSettings(const DxfExportSettings& settings)
{
    m_app->SetDxfExportSettings(settings);
}
int AppExportDxfHost::SaveSettings() { return m_app->SaveSettings(); }

int AppExportDxfHost::WriteDxf(const QString& path, const DxfExportSettings& s, const QString& textHeight)
{
    CQuorvexDoc* doc = m_app->GetProjDoc();
    DXFCollectionQV* drawings = doc ? doc->GetDxfCollection() : nullptr;
    NDCDxf* writer = drawings ? drawings->GetDxfReader() : nullptr;
    // A missing document, collection or writer ends as 0 before anything is written.
    if (!writer)
        return 0;
    // job lives on the stack while the writer outlives this call, so the writer must lose its
    // pointer to job before the return.
    JobDrawingSource job(m_app);
    writer->SetExportHost(&job);
    const int written = writer->WritePointsDxf(path, s.Lines, s.Points, s.ID, s.IDLayer, s.Elev, s.ElevLayer, s.Desc,
                                               s.DescLayer, s.Note, s.NoteLayer, textHeight, s.Contours);
    writer->SetExportHost(nullptr);
    return written;
}

bool AppExportDxfHost::MakeTempDxfPath(const QString& chosen, QString* dxf)
{
    // For a choice of /jobs/site.dwg the folder is /jobs/; a bare site.dwg gives ./ because path()
    // then returns a dot.
    QString folder = QFileInfo(chosen).path() + QLatin1Char('/');
    return CDwgConverter::MakeDxfName(chosen, &folder, dxf);
}

int AppExportDxfHost::ConvertDxfToDwg(const QString& dxf, QString* dwg, QString* message)
{
    CDwgConverter converter;
    return converter.ConvertDxfToDwg(dxf, dwg, message);
}
