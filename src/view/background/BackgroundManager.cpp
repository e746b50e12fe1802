/*
 * Keeps the background LandXML documents as owned pointers in load order, and reads, draws,
 * indexes and deletes them. File reads, the job's included, go through one private reader step
 * that loads, compares units, stations alignments and records the file name, in that order.
 * Drawing works on a document that is already filled and needs the host's scene. The surface and
 * point group lookups walk the collections afresh on each call, so an index holds only until
 * documents or their collections change. Removal first clears the host's references into a
 * document, then deletes it.
 */
#include "view/background/BackgroundManager.h"

#include "design/AlignmentQV.h"
#include "design/Alignments.h"
#include "design/AlignmentsCollectionQV.h"
#include "design/AutomapCollectionQV.h"
#include "design/AutomapObjectQV.h"
#include "job/points/db/JobPoint.h"
#include "platform/graphics/Kit.h"
#include "view/NDCModel.h"
#include "design/CgPointsQV.h"
#include "design/ChainCollectionQV.h"
#include "design/ChainQV.h"
#include "design/FiguresCollectionQV.h"
#include "design/ParcelsCollectionQV.h"
#include "design/ParcelsQV.h"
#include "design/SourceDataQV.h"
#include "design/LXDocQV.h"
#include "design/SurfacesCollectionQV.h"
#include "design/landxml/LandXML.h"
#include "design/surface/SurfaceQV.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/LXCollections.h"
#include "tools/lx/Units.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/Prompt.h"
#include "ui/units/CSurveyUtility.h"
#include "view/SceneAccess.h"
#include "view/background/BackgroundHost.h"

#include <algorithm>
#include <cmath>

namespace {

const QString Caption = QStringLiteral("Varnholt Layout");

// Metres per unit of the job's length unit codes that a file can match.
double JobUnitScale(int unit)
{
    switch (unit) {
    case UL_Metre: return 1.0;
    case UL_IntlFoot:
    case UL_IntlFeetInches: return 0.3048;
    case UL_UsFoot:
    case UL_UsFeetInches: return 1200.0 / 3937.0;
    // Zero means no scale to compare with. UnitsMatch then refuses whatever the file holds, so a
    // job in millimetres is asked about every file that names its units.
    default: return 0.0;
    }
}

QString JobUnitName(int unit)
{
    switch (unit) {
    case UL_Metre: return QStringLiteral("metres");
    case UL_IntlFoot:
    case UL_IntlFeetInches: return QStringLiteral("international feet");
    case UL_UsFoot:
    case UL_UsFeetInches: return QStringLiteral("US survey feet");
    case UL_Millimetre: return QStringLiteral("millimetres");
    case UL_Centimetre: return QStringLiteral("centimetres");
    case UL_UsInch: return QStringLiteral("US inches");
    default: return QStringLiteral("unit %1").arg(unit);
    }
}

// Finds the name by the same relative tolerance as the unit check, so a scale written with slight
// rounding still gets its name. A scale outside the table is shown as a number: 0.9144 gives
// "0.9144 m".
QString FileUnitName(double scale)
{
    const struct
    {
        double scale;
        const char* name;
    } names[] = {{1.0, "metres"},       {0.3048, "international feet"}, {1200.0 / 3937.0, "US survey feet"},
                 {0.001, "millimetres"}, {0.01, "centimetres"},         {1000.0, "kilometres"},
                 {0.0254, "inches"},     {1609.344, "miles"}};
    for (const auto& n : names)
        if (std::abs(n.scale - scale) <= CBackgroundManager::UnitTolerance * n.scale)
            return QString::fromLatin1(n.name);
    return QString::number(scale, 'g', 10) + QStringLiteral(" m");
}

// Collects the map's objects of one type in map order and skips the others. A null collection
// gives an empty list, so callers pass a getter's result on unchecked. The pointers are borrowed
// and stay the collection's.
template <class T>
QList<T*> Entries(const LXMapCollection* collection)
{
    QList<T*> out;
    if (collection)
        for (Object* o : collection->map())
            if (auto* t = dynamic_cast<T*>(o))
                out.append(t);
    return out;
}

// The job's design comes first, so its surface sets take the lowest indexes. Without one the
// background documents start at index 0.
QList<LXDocQV*> JobThenBackground(const std::vector<LXDocQV*>& docs)
{
    QList<LXDocQV*> all;
    if (LXDocQV* job = backgroundHost().JobDesign())
        all.append(job);
    for (LXDocQV* d : docs)
        all.append(d);
    return all;
}

} // namespace

CBackgroundManager::CBackgroundManager() = default;

// Removal asks the host about its work area and active surface, so the installed host must still
// be alive when the manager is destroyed.
CBackgroundManager::~CBackgroundManager()
{
    RemoveAll();
}

int CBackgroundManager::LoadDoc(const QString& path, LXDocQV** out)
{
    auto* doc = new LXDocQV();
    const int number = m_nextNumber++;
    doc->BuildSceneSegments(number, 1);
    // The document joins the list only after a full read. A failed read or declined units deletes
    // it here and leaves the caller's pointer untouched.
    if (!ReadLandXML(path, doc)) {
        delete doc;
        return 0;
    }
    doc->SetLXDocFileName(path);
    m_docs.push_back(doc);
    if (out)
        *out = doc;
    return 1;
}

bool CBackgroundManager::ReadLandXML(const QString& path, LXDocQV* doc)
{
    return Read(path, doc, true, true);
}

bool CBackgroundManager::ReadJobLandXML(const QString& path, LXDocQV* job)
{
    if (!job)
        return false;
    {
        // The scratch document takes the units question and is not stationed, as it is dropped at
        // the end of this block. If it fails, the job's document has not been touched.
        LXDocQV trial;
        if (!Read(path, &trial, true, false, true))
            return false;
    }
    // The units were accepted in the trial, so the user is not asked twice. This read can still
    // fail, for instance when the file has changed in between.
    return Read(path, job, false, true);
}

bool CBackgroundManager::Read(const QString& path, LXDocQV* doc, bool askUnits, bool prepare, bool quiet)
{
    if (!doc)
        return false;
    Units units;
    QString error;
    int ok = 0;
    {
        LandXML reader;
        reader.SetQuiet(quiet);
        ok = reader.Load(path, doc, &units, error);
    }
    if (!ok) {
        // A file that could not be parsed was told by the reader already;
        // what the document found wrong is told here.
        if (!error.isEmpty()) {
            CPrompt prompt(Caption);
            prompt.ShowMessage(error);
        }
        return false;
    }
    // The units are known only once the file is loaded, so by the time the user declines the
    // document is already filled. Callers that must not keep the content have to discard it, as
    // LoadDoc does.
    if (askUnits && !CheckUnits(&units))
        return false;
    if (prepare)
        PrepareAlignments(doc);
    doc->SetLXDocFileName(path);
    return true;
}

bool CBackgroundManager::UnitsMatch(double metresPerUnit, int jobLengthUnit)
{
    // Relative: the two feet differ by 2e-6 of their length, less than 1e-6
    // of a metre.
    const double job = JobUnitScale(jobLengthUnit);
    // International and US survey feet differ by about 6.1e-7 m, while the tolerance for a job in
    // feet is about 3.05e-7 m, so they count as different. A fixed limit of 1e-6 m would take them
    // for the same.
    return job > 0.0 && std::abs(metresPerUnit - job) <= UnitTolerance * job;
}

int CBackgroundManager::CheckUnits(const Units* units)
{
    // A file that names no units gives nothing to compare and is accepted without a question.
    if (!units || !units->getSelectedUnits())
        return 1;
    const double scale = units->getLinearScale();
    CSurveyUtility* job = backgroundHost().Units();
    // Without a units object from the host the job is taken to be in metres.
    const int jobUnit = job ? job->GetUnitLen(0) : UL_Metre;
    if (UnitsMatch(scale, jobUnit))
        return 1;
    CPrompt prompt(Caption);
    // Only the answer 1 lets the read go on; any other result counts as declined.
    return prompt.Prompt(CLoadStr(TextUnitsDiffer).arg(FileUnitName(scale), JobUnitName(jobUnit)), 1) == 1 ? 1 : 0;
}

int CBackgroundManager::PrepareAlignments(LXDocQV* doc)
{
    AlignmentsCollectionQV* groups = doc ? doc->GetAlignmentsCollection() : nullptr;
    // Only the first group: further groups are not stationed here.
    const QList<Alignments*> all = Entries<Alignments>(groups);
    if (all.isEmpty() || !all.first()->alignment())
        return 1;
    for (AlignmentQV* a : Entries<AlignmentQV>(all.first()->alignment()))
        a->UpdateElementStarts(1);
    return 1;
}

int CBackgroundManager::DrawDesignObjects(LXDocQV* doc)
{
    if (!doc || !SceneModel())
        return 0;
    int drawn = 0;
    // Each object hangs its segment below its collection's, so hiding a
    // collection hides what is drawn here.
    for (Alignments* group : Entries<Alignments>(doc->GetAlignmentsCollection()))
        for (AlignmentQV* a : Entries<AlignmentQV>(group->alignment())) {
            // A key may be set and yet no longer name a live segment, so both are tested before
            // drawing into it.
            if (!a->getSegmentKey() || !hk::IsValidKey(hk::Key(a->getSegmentKey())))
                a->CreateSegments(a->getName());
            a->DrawElements();
            ++drawn;
        }
    for (ParcelsQV* group : Entries<ParcelsQV>(doc->GetParcelsCollection()))
        for (ParcelQV* p : Entries<ParcelQV>(group->GetParcelMap())) {
            const bool unmade = !p->getSegmentKey() || !hk::IsValidKey(hk::Key(p->getSegmentKey()));
            // A parcel that still has no valid segment after this attempt is skipped and not
            // counted, as there is nothing to open for its geometry.
            if (unmade && (!p->CreateNDCSegment(p->getName()) || !hk::IsValidKey(hk::Key(p->getSegmentKey()))))
                continue;
            hk::OpenSegmentByKey(hk::Key(p->getSegmentKey()));
            if (const CoordGeomQV* g = p->GetCoordGeom())
                g->DrawAll();
            // Closes the segment opened by key above. The pair must balance, or the next parcel
            // would be drawn with this one still open.
            hk::CloseSegment();
            // The label at its centre was left out while it had no segment.
            if (unmade)
                p->OnLoaded();
            ++drawn;
        }
    for (SourceDataQV* source : Entries<SourceDataQV>(doc->GetFiguresCollection()))
        for (ChainQV* c : Entries<ChainQV>(source->GetChains())) {
            c->Draw();

            ++drawn;
        }
    return drawn;
}

LXDocQV* CBackgroundManager::GetDocAt(unsigned index) const
{
    return index < m_docs.size() ? m_docs[index] : nullptr;
}

int CBackgroundManager::RemoveDocAt(unsigned index)
{
    if (index >= m_docs.size())
        return 0;
    LXDocQV* doc = m_docs[index];
    CBackgroundHost& host = backgroundHost();
    // The host keeps bare pointers to the work area and the active surface. Those that belong to
    // this document are cleared while it still exists, since finding their parent afterwards would
    // read freed memory.
    if (Object* work = host.WorkAreaObject(); work && work->GetLXDocParent() == doc)
        host.SetWorkAreaObject(nullptr);
    if (auto* active = static_cast<SurfaceQV*>(host.ActiveSurface()); active && active->GetLXDocParent() == doc)
        host.SetActiveSurface(nullptr);
    doc->resetVisible();
    m_docs.erase(m_docs.begin() + index);
    delete doc;
    return 1;
}

int CBackgroundManager::RemoveDoc(LXDocQV* doc)
{
    const auto it = std::find(m_docs.begin(), m_docs.end(), doc);
    return it == m_docs.end() ? 0 : RemoveDocAt(unsigned(it - m_docs.begin()));
}

void CBackgroundManager::RemoveAll()
{
    // Taking the last document each time shifts no others, and the index stays valid until the
    // list is empty.
    while (!m_docs.empty())
        RemoveDocAt(unsigned(m_docs.size() - 1));
}

int CBackgroundManager::GetSurfaceCount() const
{
    int n = 0;
    for (LXDocQV* d : JobThenBackground(m_docs))
        n += Entries<SurfacesQV>(d->GetSurfacesCollection()).size();
    return n;
}

SurfacesQV* CBackgroundManager::GetSurfaceAt(int index, QString* key) const
{
    if (index < 0)
        return nullptr;
    for (LXDocQV* d : JobThenBackground(m_docs)) {
        SurfacesCollectionQV* sets = d->GetSurfacesCollection();
        if (!sets)
            continue;
        // Counts as GetSurfaceCount does, in the same order and skipping the same entries, so each
        // index below that count finds a set. The two must be changed together.
        for (auto it = sets->map().cbegin(); it != sets->map().cend(); ++it) {
            auto* set = dynamic_cast<SurfacesQV*>(it.value());
            if (!set)
                continue;
            // The index drops by one for each set passed. With two sets in the job and three in
            // the first background document, index 3 passes three sets and returns that document's
            // second.
            if (index-- == 0) {
                if (key)
                    *key = it.key();
                return set;
            }
        }
    }
    return nullptr;
}

int CBackgroundManager::DrawPointMarks(LXDocQV* doc, AutomapCollectionQV* automap)
{
    NDCModel* model = backgroundHost().Model();
    LXMapCollection* collection = doc ? doc->GetCgPointsCollection() : nullptr;
    if (!model || !collection || !collection->getSegmentKey() || !hk::IsValidKey(hk::Key(collection->getSegmentKey())))
        return 0;
    // the automap entries' styles by code, compared without case
    QHash<QString, hk::Key> styles;
    if (automap)
        for (Object* o : automap->map())
            if (auto* e = dynamic_cast<AutomapObjectQV*>(o); e && e->getSegmentKey() && hk::IsValidKey(hk::Key(e->getSegmentKey())))
                styles.insert(e->getName().toUpper(), hk::Key(e->getSegmentKey()));
    int unplaced = 0, group = 0;
    for (CgPointsQV* points : Entries<CgPointsQV>(collection)) {
        // The marks the reader made go: here they are styled by the
        // automap library instead.
        points->EraseMapSegment();
        // Two segments are opened for each group, the collection's and the group's own below it,
        // and both are closed after its points.
        hk::OpenSegmentByKey(hk::Key(collection->getSegmentKey()));
        const hk::Key groupKey = hk::OpenSegment(QStringLiteral("group%1").arg(group++));
        // Ties the segment to its group object, so the pointer must not outlive the group.
        hk::SetUserIndex(0, points);
        points->setSegmentKey(std::intptr_t(groupKey));
        // Made anew for each group, because the sub-segments belong to that group's segment.
        // Points that share a style share one sub-segment: fifty points of one code make one, not
        // fifty.
        QHash<hk::Key, hk::Key> coded; // style -> its sub-segment here
        for (Object* o : points->GetNameMap().map()) {
            auto* p = dynamic_cast<CgPoint*>(o);
            double e = 0, n = 0;
            // An entry that is not a point is counted along with the points that have no
            // coordinates.
            if (!p || !PointPlan(p, e, n)) {
                ++unplaced;
                continue;
            }
            // A missing elevation does not leave the point out; it is marked at height 0.
            const double z = p->hasValue_Elevation() && p->getElevation() != NOVALUE ? p->getElevation() : 0.0;
            const hk::Key style = styles.value(p->getCode().trimmed().toUpper(), hk::InvalidKey);
            if (style != hk::InvalidKey) {
                hk::Key sub = coded.value(style, hk::InvalidKey);
                if (sub == hk::InvalidKey) {
                    // The new sub-segment is left open, just as reopening a known one does, so one
                    // close after the marker serves both branches.
                    sub = hk::OpenSegment(QString());
                    hk::StyleSegmentByKey(style);
                    coded.insert(style, sub);
                } else {
                    hk::OpenSegmentByKey(sub);
                }
                p->setSegmentKey(std::intptr_t(model->InsertMarkerXYZ(e, n, z, 1)));
                hk::CloseSegment();
            } else {
                // A code without an automap style puts the marker straight into the group's
                // segment, where the collection's symbol applies.
                p->setSegmentKey(std::intptr_t(model->InsertMarkerXYZ(e, n, z, 1)));
            }
        }
        hk::CloseSegment();
        hk::CloseSegment();
    }
    return unplaced;
}

int CBackgroundManager::GetPointGroupCount() const
{
    int n = 0;
    for (LXDocQV* d : m_docs)
        n += Entries<CgPointsQV>(d->GetCgPointsCollection()).size();
    return n;
}

// Walks in the order GetPointGroupCount counts, background documents only, so index 0 is never a
// group of the job. An index past the end gives null.
CgPointsQV* CBackgroundManager::GetPointGroupAt(int index) const
{
    if (index < 0)
        return nullptr;
    for (LXDocQV* d : m_docs)
        for (CgPointsQV* g : Entries<CgPointsQV>(d->GetCgPointsCollection()))
            if (index-- == 0)
                return g;
    return nullptr;
}
