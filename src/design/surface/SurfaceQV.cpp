#include "design/surface/SurfaceQV.h"

#include "design/DesignHost.h"
#include "design/CgPointsQV.h"
#include "design/surface/SurfaceXmlLogic.h"
#include "platform/surface/TwSurface.h"
#include "tools/QvConst.h"
#include "tools/lx/LXStream.h"

#include <QFile>
#include <QStringList>

#include <vector>

namespace {

// Replaces the text's first conversion (%s, %d, %f and the like) with the
// value, so that a text from the language files is never used as a printf
// format.
QString fillFirst(const QString& format, const QString& value)
{
    static const QString conversions = QStringLiteral("sdifgeSu");
    for (int i = 0; i + 1 < format.size(); ++i) {
        if (format[i] != u'%')
            continue;
        int j = i + 1;
        if (format[j] == u'%') {
            ++i;
            continue;
        }
        while (j < format.size() && (format[j].isDigit() || format[j] == u'.' || format[j] == u'l' || format[j] == u'-'))
            ++j;
        if (j < format.size() && conversions.contains(format[j]))
            return format.left(i) + value + format.mid(j + 1);
    }
    return format + value;
}

} // namespace

SurfaceServices& surfaceServices()
{
    static SurfaceServices services;
    return services;
}

// ------------------------------------------------------------------ SurfaceQV

SurfaceQV::SurfaceQV(Object* parent) : Surface(parent)
{
}

SurfaceQV::~SurfaceQV()
{
    delete m_sourceData;
}

void SurfaceQV::SetSourceData(SourceData* data)
{
    if (data != m_sourceData) {
        delete m_sourceData;
        m_sourceData = data;
    }
}

QByteArray SurfaceQV::getNameChar() const
{
    return getName().toLocal8Bit();
}

void SurfaceQV::getHUDInfo(QString& text) const
{
    text = designText(28121) + getName();
}

int SurfaceQV::CreateSegment(const QString& name)
{
    const int r = CreateNDCSegment(name);
    clearFlags(DisplayBits | DisplayReserved);
    return r;
}

void SurfaceQV::toXml(FStream& s) const
{
    // File and job-point surfaces are the program's own, not design data.
    if (m_surfaceKind == KindFile || m_surfaceKind == KindJobPoints)
        return;
    writeOpen(s);
    if (m_sourceData)
        m_sourceData->toXml(s);
    if (m_definition)
        m_definition->toXml(s);
    writeEnd(s, "Surface");
}

int SurfaceQV::UpdateTin(int force, QWidget* window)
{
    const QByteArray name = getNameChar();
    if (!isShown() || (isBuilt() && force != 1)) {
        if (!isShown() && isBuilt()) {
            // A file surface has no source here to build it again from.
            if (m_surfaceKind != KindFile)
                twClearSurface(name.constData());
            m_built = 0;
        }
    } else if (m_surfaceKind == KindLandXml || m_surfaceKind == KindJobPoints || m_surfaceKind == KindFile) {
        int ok = 1;
        if (m_surfaceKind == KindLandXml)
            ok = BuildFromLandXML(window, surfaceServices().preserveTin() ? 1 : 0);
        else if (m_surfaceKind == KindJobPoints)
            ok = BuildFromJobPoints(window);
        if (!ok)
            return 0;
        m_built = 1;
    }
    Redraw();
    UpdateVisibility();
    // pending: the view's safe redraw (NDCView::SafeUpdate) is not built; the
    // view is not refreshed here yet.
    return 1;
}

int SurfaceQV::BuildFromLandXML(QWidget* window, int preserve)
{
    Q_UNUSED(window);
    // pending: the tools progress window (CProgressWnd) is not built, so the
    // build shows no progress and cannot be cancelled.
    const Definition* definition = getDefinition();
    if (!definition)
        return 0;
    const QByteArray name = getNameChar();
    twClearSurface(name.constData());
    twAddListStart(name.constData());
    const LXPnts* pnts = definition->getPnts();
    if (!pnts) {
        twAddListEnd();
        return 0;
    }
    CSurfaceXmlLogic logic;
    for (auto it = pnts->getP().cbegin(); it != pnts->getP().cend(); ++it) {
        const LXP* p = it.value();
        if (!p)
            continue;
        const double e = p->hasValue_Easting() ? p->getEasting() : NOVALUE;
        const double n = p->hasValue_Northing() ? p->getNorthing() : NOVALUE;
        const double z = p->hasValue_Elevation() ? p->getElevation() : NOVALUE;
        twAddListPnt(e, n, z);
        if (preserve == 1)
            logic.AddPoint(it.key(), e, n, z);
    }
    twAddListEnd();
    if (preserve != 1)
        return 1;

    twCallTri();
    const int count = logic.GetPointCount();
    const size_t size = static_cast<size_t>(count);
    std::vector<double> xs(size), ys(size), zs(size);
    int n = 0;
    const int* neighbours = nullptr;
    const int* ends = nullptr;
    // More vertices than file points (crossing breaklines, none here) do not
    // fit: the counts then differ and the engine's own triangles stand.
    if (!twGetPointsCurrentSurface(count, &n, xs.data(), ys.data(), zs.data(), &neighbours, &ends)
        || !logic.MatchEnginePoints(n, xs.data(), ys.data(), zs.data()))
        return 1;
    if (!logic.CollectEngineEdges(n, neighbours, ends))
        return 1;
    const int missing = logic.FindMissingEdges(definition);
    if (missing == 0)
        return 1;
    // pending: the application's unattended flag and its yes/no prompt are
    // not built; surfaceServices().confirmManyEdges stands in for both.
    if (missing > 1000 && !surfaceServices().confirmManyEdges(missing))
        return 1;
    twAddBrkListStart_multiple(name.constData(), 1000);
    for (int j = 0; j < missing; ++j) {
        const CLinePtr* edge = logic.GetMissingEdge(j);
        twAddBrkListPnt_multiple(1, edge->first->easting, edge->first->northing, edge->first->elevation, 1000);
        twAddBrkListPnt_multiple(0, edge->second->easting, edge->second->northing, edge->second->elevation, 1000);
    }
    twAddBrkListEnd_multiple();
    return 1;
}

int SurfaceQV::BuildFromJobPoints(QWidget* window)
{
    Q_UNUSED(window);
    const QByteArray name = getNameChar();
    twClearSurface(name.constData());
    twAddListStart(name.constData());
    if (CgPointsQV* group = designHost().jobPointGroup()) {
        for (Object* o : group->GetNameMap().map()) {
            const auto* p = dynamic_cast<const CgPoint*>(o);
            if (!p || !p->hasPosition() || !p->hasValue_Elevation() || p->getElevation() == NOVALUE)
                continue;
            // pending: the point's DTM attribute and its feature's
            // exclude-from-surface flag (linework feature definitions) are not
            // built; every 3D point is used.
            twAddListPnt(p->getEasting(), p->getNorthing(), p->getElevation());
        }
    }
    twAddListEnd();
    // pending: the job's figures (linework) are not built, so no breaklines
    // are added from them.
    return 1;
}

void SurfaceQV::Redraw()
{
    // pending: the scene model (NDCModel: shells, sub-segments, geometry
    // keys) is not built. The engine side is ready: twTinNew/twGetPoints and
    // twGetFaceColorList give the shell, twContour with output 0 the contours.
    m_tinShell = 0;
    m_contours = 0;
}

void SurfaceQV::GetStatisticsText(QString& text) const
{
    text.clear();
    if (!isBuilt())
        return;
    double d[6];
    int k[3];
    float f[6];
    char engineText[256] = {};
    int k4 = 0;
    const QByteArray name = getNameChar();
    if (!twGetStats(name.constData(), d, k, f, engineText, int(sizeof engineText), &k4))
        return;
    // Lengths, angles, areas and volumes in the job's units, as the
    // application's unit service formats them.
    const SurfaceServices& sv = surfaceServices();
    QStringList lines;
    lines << fillFirst(designText(15115), getName());
    lines << fillFirst(designText(15116), QString::fromLocal8Bit(engineText));
    for (int i = 0; i < 6; ++i)
        lines << fillFirst(designText(15117 + i), sv.formatLength(d[i]));
    for (int i = 0; i < 3; ++i)
        lines << fillFirst(designText(15123 + i), QString::number(k[i]));
    lines << fillFirst(designText(15126), sv.formatAngle(f[0]));
    lines << fillFirst(designText(15127), sv.formatAngle(f[1]));
    lines << fillFirst(designText(15128), sv.formatArea(f[2]));
    lines << fillFirst(designText(15129), sv.formatArea(f[3]));
    lines << fillFirst(designText(15130), sv.formatVolume(f[4]));
    lines << fillFirst(designText(15131), sv.formatVolume(f[5]));
    lines << fillFirst(designText(15132), QString::number(k4));
    text = lines.join(QString());
}

// ----------------------------------------------------------------- SurfacesQV

SurfacesQV::SurfacesQV(Object* parent) : Surfaces(parent), m_surfaces(new SurfaceCollectionQV(nullptr))
{
}

SurfacesQV::~SurfacesQV()
{
    delete m_surfaces;
}

int SurfacesQV::CreateSegment(const QString& name)
{
    const int r = CreateNDCSegment(name);
    // pending: segment visibility "off" needs the scene segments, not built.
    addFlags(SurfaceQV::ShowTriangles | SurfaceQV::ShowFaces);
    return r;
}

int SurfacesQV::ReadSurfaceFile(const QString& path)
{
    std::vector<std::string> names;
    if (!twReadTwb(QFile::encodeName(path).constData(), &names))
        return 0;
    for (const std::string& n : names) {
        if (n == "." || n == "DOT")
            continue;
        auto* surface = new SurfaceQV(this);
        const QString name = QString::fromLocal8Bit(n.c_str());
        surface->setName(name);
        surface->setSurfaceKind(SurfaceQV::KindFile);
        surface->CreateSegment(name);
        surface->addFlags(FlagDrawn);
        surface->setVisible();
        m_surfaces->setAt(name, surface);
    }
    return 1;
}

void SurfacesQV::toXml(FStream& s) const
{
    writeOpen(s);
    m_surfaces->toXml(s);
    writeEnd(s, "Surfaces");
}
