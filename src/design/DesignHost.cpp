#include "design/DesignHost.h"

#include "design/CSurvey.h"
#include "design/LXDocQV.h"
#include "tools/lx/LXCollections.h"

namespace {
DesignHost g_default;
DesignHost* g_host = nullptr;
} // namespace

DesignHost::~DesignHost() = default;

// pending: the application object (settings AlphaNumericIds and
// AlphaNumericCaseSensitive) is not built; names compare exactly until it
// installs its host.
bool DesignHost::alphaNumericIds() const
{
    return false;
}

bool DesignHost::alphaNumericCaseSensitive() const
{
    return false;
}

// pending: the project document and its job point group are not built.
CgPointsQV* DesignHost::jobPointGroup() const
{
    return nullptr;
}

// pending: the project document (which owns the DXF layers) is not built.
DXFCollectionQV* DesignHost::projectDxfCollection() const
{
    return nullptr;
}

// pending: the unit service of the application is not built; with no known
// unit a save adds no Units element.
int DesignHost::jobBaseLengthUnit() const
{
    return 0;
}

// pending: the application's project paths are not built; without a project
// there is no user design file.
QString DesignHost::userXmlPath() const
{
    return QString();
}

// pending: the background-file manager of the map view is not built; the file
// is not registered as a layer.
void DesignHost::addBackgroundLayer(const QString&) {}

// pending: the job's figure store (linework) is not built; no chains are
// written.
void DesignHost::writeFigureChains(FStream&) const {}

// pending: the OsXML point classes of the exchange code are not built; a
// plain owning list stands in and stays empty.
Object* DesignHost::createOsPointCollection(LXDocQV* doc)
{
    return new LXListCollection(doc);
}

// pending: the OsXML survey of the exchange code is not built; an empty
// survey without instrument setups stands in.
CSurvey* DesignHost::createOsSurvey(LXDocQV* doc)
{
    return new CSurvey(doc);
}

QString DesignHost::manufacturerUrl() const
{
    return QStringLiteral("https://www.varnholt.com");
}

QDateTime DesignHost::now() const
{
    return QDateTime::currentDateTime();
}

DesignHost& designHost()
{
    return g_host ? *g_host : g_default;
}

void setDesignHost(DesignHost* host)
{
    g_host = host;
}

QString designText(int id)
{
    // pending: texts by number (language resources) are not ready; the
    // English texts the design code needs stand here until they are.
    switch (id) {
    case 27641: return QStringLiteral("Figures");
    case 27971: return QStringLiteral("Parcel: ");
    case 27826: return QStringLiteral("DXF Layer");
    case 27827: return QStringLiteral(": ");
    default: return QString::number(id);
    }
}
