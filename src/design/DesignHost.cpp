#include "design/DesignHost.h"

#include "design/CSurvey.h"
#include "design/LXDocQV.h"
#include "tools/Pnt.h"
#include "tools/base/QVBaseApp.h"
#include "tools/lx/LXCollections.h"
#include "tools/lx/LXStream.h"

namespace {
DesignHost g_default;
DesignHost* g_host = nullptr;
} // namespace

DesignHost::~DesignHost() = default;

// The application's host answers from its settings; without it names
// compare exactly.
bool DesignHost::alphaNumericIds() const
{
    return false;
}

bool DesignHost::alphaNumericCaseSensitive() const
{
    return false;
}

// The open project's host answers; without a project there is no group.
CgPointsQV* DesignHost::jobPointGroup() const
{
    return nullptr;
}

// Without a project there are no DXF layers; the application's host hands
// over the open project's.
DXFCollectionQV* DesignHost::projectDxfCollection() const
{
    return nullptr;
}

// The application's host answers from its unit service; with no known unit
// a save adds no Units element.
int DesignHost::jobBaseLengthUnit() const
{
    return 0;
}

// The open project's host answers; without a project there is no user
// design file.
QString DesignHost::userXmlPath() const
{
    return QString();
}

// Without a project there is no layer list to register the file in.
void DesignHost::addBackgroundLayer(const QString&) {}

// Without a project there are no figures to write.
void DesignHost::writeFigureChains(FStream&) const {}
CFiguresBase* DesignHost::jobFigures() const { return nullptr; }
// Without a project nothing is stored.
int DesignHost::storeComputedPoint(Pnt&) { return 0; }
FigInfo* DesignHost::addPointToFigure(const Pnt&, int, FigInfo*, FeatureControl*) { return nullptr; }

// The OsXML classes are the exchange code's, above this library; the
// program's hosts make them. Without those hosts a plain list and a survey
// without set-ups stand in, and nothing is written for them.
Object* DesignHost::createOsPointCollection(LXDocQV* doc)
{
    return new LXListCollection(doc);
}

CSurvey* DesignHost::createOsSurvey(LXDocQV* doc)
{
    return new CSurvey(doc);
}

// The stand-in list has no record kind for OsXML points; they are dropped.
void DesignHost::addOsPoint(Object*, const OsPointRecord&) {}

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

CEdFcfDocBase* DesignHost::featureDoc() const
{
    return nullptr;
}

AutomapCollectionQV* DesignHost::automapCollection() const
{
    return nullptr;
}

HWND DesignHost::topoToolbarWindow() const
{
    return HWND_NULL;
}

// Without a tool bar there is no current code.
FeatureControl* DesignHost::topoToolbarFeature() const
{
    return nullptr;
}

int DesignHost::checkLowMemory(double, int)
{
    return 1;
}

int DesignHost::forceTangential() const
{
    return 0;
}

DesignHost::StationLabelOptions DesignHost::stationLabelOptions() const
{
    return {};
}

Object* DesignHost::workAreaObject() const
{
    return nullptr;
}

void DesignHost::forgetWorkAreaObject(Object*) {}

// Without the program there is no one to ask; the program's hosts run the
// station choice dialog.
int DesignHost::chooseStation(double, const QList<double>&, AlignmentQV*, double*)
{
    return 0;
}

QString designText(int id)
{
    const QString text = CLoadStr(id);
    if (!text.isEmpty())
        return text;
    // English for a run without a language module; design.txt holds the
    // same texts.
    switch (id) {
    case 27641: return QStringLiteral("Figures");
    case 22226: return QStringLiteral("Figures");
    case 22228: return QStringLiteral("Figure %1 does not exist.");
    case 27971: return QStringLiteral("Parcel: ");
    case 27826: return QStringLiteral("DXF Layer");
    case 27827: return QStringLiteral(": ");
    case 27445: return QStringLiteral("Automap Library");
    case 27446: return QStringLiteral("The automap library could not be saved.");
    case 16208: return QStringLiteral("Renumbering the stake list");
    case 27613: return QStringLiteral("Please wait...");
    case 27614: return QStringLiteral("There are no points in the job.");
    case 27615: return QStringLiteral("Points: %1\r\n");
    case 27616: return QStringLiteral("Minimum:\r\n  %1 %2\r\n  %3 %4\r\n  %5 %6\r\n");
    case 27617: return QStringLiteral("Maximum:\r\n  %1 %2\r\n  %3 %4\r\n  %5 %6\r\n");
    case 27618: return QStringLiteral("Point IDs used:\r\n%1\r\n");
    case 27621: return QStringLiteral("Point IDs free:\r\n%1\r\n");
    case 27591: return QStringLiteral("Loading %1 points");
    case 27592: return QStringLiteral("Opening the job");
    case 27917: return QStringLiteral("Saving the design file");
    case 27845: return QStringLiteral("Design File");
    case 27846: return QStringLiteral("The file %1 could not be opened.");
    case 27847: return QStringLiteral("Reading the design file");
    case 27848: return QStringLiteral("The file is not valid XML: %1 (line %2).");
    case 91736: return QStringLiteral("%1 point(s) of the file were left out:\r\n%2");
    case 91737: return QStringLiteral("point %1 of the file has no name");
    case 91738: return QStringLiteral("point %1: the coordinates \"%2\" are not numbers");
    case 91739: return QStringLiteral("point %1: the coordinates \"%2\" are out of range");
    case 91791: return QStringLiteral("DTM attributes this program does not know were kept as the file gives them:\r\n%1");
    case 27849: return QStringLiteral("Profile");
    case 27850: return QStringLiteral("Vertical Profile");
    case 27851: return QStringLiteral("Surface Profile");
    case 27852: return QStringLiteral("Plan Features");
    case 27853: return QStringLiteral("Plan Feature");
    case 27855: return QStringLiteral("Grade Surface %1");
    case 27857: return QStringLiteral("Parcels");
    case 27858: return QStringLiteral("Parcel");
    case 27866: return QStringLiteral("Points");
    case 27868: return QStringLiteral("Faces");
    case 27872: return QStringLiteral("Surface");
    case 28071: return QStringLiteral("SourceData%1");
    case 15009: return QStringLiteral("The design file could not be loaded.");
    case 28117: return QStringLiteral("Building the surface");
    case 28118: return QStringLiteral("Adding points...");
    case 28221: return QStringLiteral("Adding breaklines...");
    case 15565: return QStringLiteral("Triangulating...");
    case 15568: return QStringLiteral("Adding edge %1 of %2");
    case 15837: return QStringLiteral("Alignment");
    case 15838: return QStringLiteral("Elements of %1 were turned to join tangentially:");
    case 15839: return QStringLiteral("Line at %1");
    case 15840: return QStringLiteral("Curve at %1");
    case 15841: return QStringLiteral("Spiral at %1");
    case 16148: return QStringLiteral("Station %1 is not on the alignment.");
    case 16161: return QStringLiteral("Back %1");
    case 16162: return QStringLiteral("Ahead %1");
    case 16163: return QStringLiteral("Station %1 lies at more than one place on the alignment. Choose one:");
    case 16164: return QStringLiteral("Station Location");
    case 27417: return QStringLiteral("Alignment: ");
    case 27418: return QStringLiteral("Start: ");
    case 27419: return QStringLiteral("  End: ");
    case 27420: return QStringLiteral("Length: ");
    case 27663: return QStringLiteral("Cross section: ");
    case 27710: return QStringLiteral("Surface: ");
    case 28024: return QStringLiteral("Vertical profile: ");
    default: return QString::number(id);
    }
}

void DesignHost::deletePointAttributes(const QString&) {}
