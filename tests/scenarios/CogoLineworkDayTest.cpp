// A day of linework and COGO on the hand-held build. Points are keyed in
// with the topo bar's line on, so that each code's run of points becomes a
// figure, and measured so with the robot; the job is exported as Shapefile,
// KML, DXF and LandXML through the export screens and each file is read
// with a reader we did not write (GDAL's ogrinfo with PROJ's cs2cs, ezdxf,
// xmllint). The ASCII export, read with python's csv, is taken into a new
// job by the ASCII import. The COGO tools work on the points: an inverse
// chained round the yard (its area against shapely's), a traverse and an
// intersection point, and a side of the fence divided into parts.

#include "scenarios/RobotScenario.h"
#include "support/Xmllint.h"

#include <QStandardPaths>

#include <cmath>
#include <optional>

using namespace scenario;

namespace {

struct Keyed
{
    const char* id;
    const char* code;
    double north, east, elev;
};

// A fence along three sides of a yard and an edge of pavement through it.
// The IDs are numbers, which the KML export keeps as the placemarks' names.
const QList<Keyed> kFence = {{"1", "FENCE", 5000.000, 3000.000, 100.000},
                             {"2", "FENCE", 5000.000, 3040.000, 100.500},
                             {"3", "FENCE", 5030.000, 3040.000, 101.000},
                             {"4", "FENCE", 5030.000, 3000.000, 100.250}};
const QList<Keyed> kEdge = {{"5", "EP", 5010.000, 3010.000, 100.100},
                            {"6", "EP", 5015.500, 3025.250, 100.200},
                            {"7", "EP", 5021.125, 3032.750, 100.300}};

// The topo bar's line button: the upper row's first button, as wide as the
// spline button beside it (base pixels from the left and the bottom).
constexpr int kLineX = 16, kLineW = 33, kLineFromBottom = 50;

// The Import / Export page's entries, in its order of eleven.
constexpr int kImportAscii = 0, kDxf = 3, kLandXml = 4, kShapefile = 5, kKml = 6;
// The import dialog's browse button, right of the file field on its fourth
// row (base pixels from the right and the top).
constexpr int kBrowseFromRight = 26, kBrowseY = 110;
// The traverse and intersection bar (x in 400ths of the bar, y in base
// pixels from the bottom): its kind list on the first row, a point and a
// value field on each of the other two, store and close in its right-hand
// column.
constexpr int kTravKindX = 120, kTravPointX = 55, kTravValueX = 218;
constexpr int kTravRow1FromBottom = 69, kTravRow2FromBottom = 42, kTravRow3FromBottom = 16;
constexpr int kTravStoreX = 352, kTravStoreFromBottom = 62, kTravCloseFromBottom = 20;
// Where the map shows the fence's first side (screen pixels), the line
// command bar's height and its Divide (x in 400ths of the bar, y in base
// pixels from the bottom), and the partition bar's value and Create.
constexpr int kSideX = 376, kSideY = 208;
constexpr int kLineCmdHeight = 76, kDivideX = 200, kDivideFromBottom = 57;
constexpr int kPartsX = 160, kPartsFromBottom = 12, kCreateX = 311, kCreateFromBottom = 35;
// The file chooser's tree (its rows from the top, in base pixels) and the
// first row of its list, under the list's column titles.
constexpr int kTreeX = 60, kTreeTop = 21, kTreeRow = 16, kListFirstRowY = 45;
// The area bar's point field, right of its mode switch (x in 400ths of the
// bar, y in base pixels from the bottom).
constexpr int kAreaPointX = 93, kAreaPointFromBottom = 21;
// The group-code bar's editor and close buttons, first and last of its
// tools row (x in 400ths of the bar, y in base pixels from the bottom), and
// the group list at the top of the editor (base pixels from the top).
// The tools row starts after the program's Menu, which keeps the topo
// bar's place at its left end.
constexpr int kGroupEditorX = 60, kGroupCloseX = 296, kGroupToolsFromBottom = 16, kGroupListY = 40;
// The group-code bar's height with its code row, above the bottom edge.
constexpr int kGroupBarHeight = 64;

// The instrument's station and backsight, keyed in as control, and a wall
// across the yard whose corners the rodman holds the prism on.
const Keyed kStation{"100", "CTRL", 4990.000, 3020.000, 100.000};
const Keyed kBacksight{"101", "CTRL", 5100.000, 3020.000, 100.500};
constexpr double kInstrumentHeight = 1.550;
const QList<Keyed> kWall = {{"8", "WALL", 5005.000, 3005.000, 100.400},
                            {"9", "WALL", 5012.250, 3006.125, 100.450},
                            {"10", "WALL", 5018.500, 3004.750, 100.500}};

TruePoint truthOf(const Keyed& k)
{
    return {k.east, k.north, k.elev};
}

// A road running north, measured across with the group codes of a two-lane
// cross-section and back again: each code's points make one figure along
// the road. The codes are the ones the group gives in turn (it walks its
// five codes forward, then back from the last).
const QList<Keyed> kRoad = {{"11", "E/ASPH", 5010.000, 3010.000, 100.120}, {"12", "FL", 5010.100, 3012.000, 100.020},
                            {"13", "C/L", 5010.000, 3015.000, 100.210}, {"14", "FL", 5009.900, 3018.000, 100.030},
                            {"15", "E/ASPH", 5010.000, 3020.000, 100.110}, {"16", "E/ASPH", 5020.000, 3020.250, 100.310},
                            {"17", "FL", 5020.050, 3018.250, 100.220}, {"18", "C/L", 5020.000, 3015.250, 100.400},
                            {"19", "FL", 5019.950, 3012.250, 100.210}, {"20", "E/ASPH", 5020.000, 3010.250, 100.330}};
// The measurement modes page of a total station: its Group Codes among its
// eleven entries.
constexpr int kModesCount = 11, kModesGroupCodes = 4;
// The calculations page's scroll bar, low on its right edge, and its last
// entry once scrolled down (base pixels from the right and the bottom).
constexpr int kScrollFromRight = 4, kScrollFromBottom = 45, kLastEntryFromBottom = 52;
// The traverse definition's Closing point choice, second of its three
// (base pixels).
constexpr int kClosingPointRadioX = 8, kClosingPointRadioY = 112;
// The closure's adjustment buttons, above its bottom row (base pixels from
// the bottom).
constexpr int kAdjustFromBottom = 45;

// A traverse of three legs from the station, each leg level from the
// instrument to the prism (every slope distance is the horizontal one, and
// a whole number of metres), the last closing on a known point. The known
// point is keyed in a few millimetres from where the rodman finds it.
struct Leg
{
    Keyed to;
    double instrumentHeight; // at the leg's start
};
const QList<Leg> kTraverse = {{{"T1", "TRAV", 5030.000, 3050.000, 101.550}, 1.550},
                              {{"T2", "TRAV", 5060.000, 3090.000, 103.050}, 1.500},
                              {{"T3", "TRAV", 5046.000, 3138.000, 104.650}, 1.600}};
const Keyed kClosingPoint{"200", "CTRL", 5046.004, 3137.997, 104.656};

// The robot stands by on its port in every test; only the measured figure
// connects it.
class CogoLineworkDay : public RobotScenario
{
protected:
    CogoLineworkDay() : RobotScenario(truthOf(kStation), kInstrumentHeight) {}

    void SetUp() override
    {
        RobotScenario::SetUp();
        if (HasFatalFailure())
            return;
        // The readers the files are checked with, by their Debian packages.
        for (const auto& [tool, package] : {std::pair{"ogrinfo", "gdal-bin"}, std::pair{"cs2cs", "proj-bin"},
                                            std::pair{"xmllint", "libxml2-utils"}})
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing: install " << package;
        for (const auto& [module, package] : {std::pair{"ezdxf", "python3-ezdxf"}, std::pair{"shapely", "python3-shapely"}})
            if (pythonJson(QStringLiteral("import %1; print('[1]')").arg(QLatin1String(module)), {}).isNull())
                GTEST_SKIP() << "python's " << module << " is missing: install " << package;
        robot.AddPoint(QString::fromLatin1(kBacksight.id), truthOf(kBacksight));
        robot.AddPoint(QString::fromLatin1(kStation.id), truthOf(kStation));
        for (const QList<Keyed>* run : {&kWall, &kRoad})
            for (const Keyed& k : *run)
                robot.AddPoint(QString::fromLatin1(k.id), truthOf(k));
        for (const Leg& leg : kTraverse)
            robot.AddPoint(QString::fromLatin1(leg.to.id), truthOf(leg.to));
    }

    // A new project with the given points keyed in, the robot connected and
    // set up on the station with its backsight.
    void setUpTheDay(const QString& project, const QList<Keyed>& keyed)
    {
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(newProjectInMetres(project));
        const Window db = pointsDatabase();
        ASSERT_TRUE(db);
        for (const Keyed& k : keyed)
            ASSERT_NO_FATAL_FAILURE(keyInPoint(db, QString::fromLatin1(k.id), QString::fromLatin1(k.code), k.north,
                                               k.east, k.elev));
        ASSERT_NO_FATAL_FAILURE(leavePointsDatabase(db));
        ASSERT_NO_FATAL_FAILURE(connectInstrument());
        ASSERT_NO_FATAL_FAILURE(setUpOnStation(QString::fromLatin1(kStation.id), QString::fromLatin1(kBacksight.id),
                                               kInstrumentHeight, projectFile(project, project + QStringLiteral(".raw"))));
    }

    // The rodman on a point, measured, and stored under its ID with a
    // button of the store screen's three (Store, Traverse, Cancel), with
    // the code the screen offers; the code it offered goes to offered.
    void measureAndStore(const QString& project, const Keyed& k, int button, const QString& step,
                         QString* offered = nullptr)
    {
        SCREEN(map, kMainWindow);
        const QString table = projectFile(project, project + QStringLiteral(".dbf"));
        const int stored = int(ogrRecords(table).size());
        robot.HoldPrismOn(QString::fromLatin1(k.id));
        desktop.click(map, map.width - sx(kMeasureFromRight), sy(kMeasureY));
        SCREEN(store, QStringLiteral("Store Point"));
        desktop.fill(store, 230, sy(32), QString::fromLatin1(k.id));
        if (!step.isEmpty()) {
            settled(QRect(store.x, store.y, store.width, store.height));
            shot(step);
        }
        pressBottom(store, button, 3);
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point"))) << desktop.describe().toStdString();
        ASSERT_TRUE(waitUntil([&] { return ogrRecords(table).size() == stored + 1; })) << k.id;
        if (offered) {
            for (const Record& r : ogrRecords(table))
                if (r.value(QStringLiteral("PNTID")) == QLatin1String(k.id))
                    *offered = r.value(QStringLiteral("CODE"));
        }
    }

    QString projectFile(const QString& project, const QString& name) const
    {
        return program->projectsFolder() + u'/' + project + u'/' + name;
    }

    // The mean grey of a button of the topo bar's upper row, the nth from
    // the left; -1 when the screen cannot be read.
    double buttonGrey(const Window& map, int n) const
    {
        const QImage image =
            desktop.grab(QRect(map.x + n * sx(kLineW) + sx(2), map.y + map.height - sy(kLineFromBottom + 14),
                               sx(kLineW) - sx(4), sy(28)));
        if (image.isNull())
            return -1;
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qGray(image.pixel(x, y));
        return sum / (image.width() * image.height());
    }
    // Whether the line button shows pressed: darker than the spline button
    // beside it, once both are drawn (a bar not drawn yet is white).
    std::optional<bool> lineShownOn(const Window& map) const
    {
        const double line = buttonGrey(map, 0), spline = buttonGrey(map, 1);
        if (line < 0 || spline < 0 || line > 250 || spline > 250)
            return std::nullopt;
        return spline - line > 10;
    }
    // The line button tapped until it shows the state wanted (a tap while
    // the map still settles is lost, as on the device).
    void setLine(bool on)
    {
        SCREEN(map, kMainWindow);
        ASSERT_TRUE(waitUntil([&] { return lineShownOn(map).has_value(); })) << "the topo bar is not drawn";
        if (lineShownOn(map) == on)
            return;
        ASSERT_TRUE(tapUntil(map, sx(kLineX), map.height - sy(kLineFromBottom),
                             [&] { return lineShownOn(map) == on; }))
            << "the line button does not show " << (on ? "on" : "off");
    }

    // One figure: the line turned on, its points keyed in through the
    // coordinate database in their order, the line turned off again.
    void keyInFigure(const QList<Keyed>& points)
    {
        ASSERT_NO_FATAL_FAILURE(setLine(true));
        shot(QStringLiteral("line-on"));
        const Window db = pointsDatabase();
        ASSERT_TRUE(db);
        for (const Keyed& k : points)
            ASSERT_NO_FATAL_FAILURE(keyInPoint(db, QString::fromLatin1(k.id), QString::fromLatin1(k.code), k.north,
                                               k.east, k.elev));
        shot(QStringLiteral("keyed-") + QString::fromLatin1(points.first().code));
        ASSERT_NO_FATAL_FAILURE(leavePointsDatabase(db));
        ASSERT_NO_FATAL_FAILURE(setLine(false));
        shot(QStringLiteral("figure-") + QString::fromLatin1(points.first().code));
    }

    // A figure measured: the line turned on, the rodman on each point in
    // turn, measured and stored with its ID and code, the line turned off.
    void measureFigure(const QString& project, const QList<Keyed>& points)
    {
        ASSERT_NO_FATAL_FAILURE(setLine(true));
        const QString table = projectFile(project, project + QStringLiteral(".dbf"));
        for (const Keyed& k : points) {
            SCREEN(map, kMainWindow);
            const int stored = int(ogrRecords(table).size());
            robot.HoldPrismOn(QString::fromLatin1(k.id));
            desktop.click(map, map.width - sx(kMeasureFromRight), sy(kMeasureY));
            SCREEN(store, QStringLiteral("Store Point"));
            desktop.fill(store, 230, sy(32), QString::fromLatin1(k.id));
            desktop.fill(store, 206, sy(55), QString::fromLatin1(k.code));
            shot(QStringLiteral("measured-") + QString::fromLatin1(k.id));
            pressBottom(store, 0, 3); // Store (of Store, Traverse, Cancel)
            ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point"))) << desktop.describe().toStdString();
            ASSERT_TRUE(waitUntil([&] { return ogrRecords(table).size() == stored + 1; })) << k.id;
        }
        ASSERT_NO_FATAL_FAILURE(setLine(false));
        shot(QStringLiteral("figure-measured"));
    }

    // The Shapefile export from the Import / Export page: it writes the
    // files into its folder and tells what it did.
    void exportShapefiles()
    {
        const Window told = fromImportExport(kShapefile);
        ASSERT_TRUE(told);
        shot(QStringLiteral("shapefile-told"));
        desktop.key(QStringLiteral("Return"));
        ASSERT_TRUE(waitClosed(told));
        SCREEN(map, kMainWindow);
    }

    // The day's start: a new project and its two figures.
    void keyInTheDaysFigures(const QString& project)
    {
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(newProjectInMetres(project));
        ASSERT_NO_FATAL_FAILURE(keyInFigure(kFence));
        ASSERT_NO_FATAL_FAILURE(keyInFigure(kEdge));
        EXPECT_EQ(ogrRecords(projectFile(project, project + QStringLiteral(".dbf"))).size(),
                  kFence.size() + kEdge.size());
    }

    // An export entry of the Import / Export page whose file chooser saves
    // file under the project: the file written and told.
    void exportThroughChooser(int entry, const QString& project, const QString& file)
    {
        const Window chooser = fromImportExport(entry);
        ASSERT_TRUE(chooser);
        ASSERT_NO_FATAL_FAILURE(saveAs(chooser, file, projectFile(project, file)));
        SCREEN(map, kMainWindow);
        ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; })) << desktop.describe().toStdString();
    }

    // The ASCII import of file in another project's folder: the dialog's
    // browse button, the project's folder in the chooser's tree and the file
    // in its list, then Import and the count it tells confirmed.
    void importAscii(const QString& fromProject, const QString& file)
    {
        const Window dialog = fromImportExport(kImportAscii);
        ASSERT_TRUE(dialog);
        shot(QStringLiteral("import-ascii"));
        const QList<unsigned long> before = shownIds();
        desktop.click(dialog, dialog.width - sx(kBrowseFromRight), sy(kBrowseY));
        const Window chooser = nextScreen(QString(), before);
        ASSERT_TRUE(chooser);
        shot(QStringLiteral("import-chooser"));
        // The chooser opens on the projects' folder, its sub-folders below
        // it in the tree, sorted by name.
        QStringList folders = QDir(program->projectsFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                                        QDir::Name | QDir::IgnoreCase);
        const int row = int(folders.indexOf(fromProject)) + 1;
        ASSERT_GT(row, 0);
        desktop.click(chooser, sx(kTreeX), sy(kTreeTop) + row * sy(kTreeRow) + sy(kTreeRow) / 2);
        shot(QStringLiteral("import-folder"));
        // The export, the first of the folder's text files by name.
        desktop.click(chooser, chooser.width * 3 / 4, sy(kListFirstRowY));
        shot(QStringLiteral("import-file"));
        pressBottom(chooser, 0, 2); // Open
        ASSERT_TRUE(waitClosed(chooser)) << desktop.describe().toStdString();
        SCREEN(chosen, dialog.title);
        shot(QStringLiteral("import-chosen"));
        const QList<unsigned long> open = shownIds();
        pressBottom(chosen, 0, 2); // Import
        const Window told = nextScreen(QString(), open, true);
        ASSERT_TRUE(told);
        shot(QStringLiteral("imported"));
        desktop.key(QStringLiteral("Return"));
        ASSERT_TRUE(waitClosed(told));
        ASSERT_TRUE(waitClosed(chosen)) << desktop.describe().toStdString();
        SCREEN(map, kMainWindow);
        (void)file;
    }

    // Vertices as the figures give them: east, north, elevation.
    static QList<QList<double>> vertices(const QList<Keyed>& points)
    {
        QList<QList<double>> out;
        for (const Keyed& k : points)
            out.append({k.east, k.north, k.elev});
        return out;
    }
    static void expectVertices(const QList<QList<double>>& got, const QList<QList<double>>& want, double tolerance)
    {
        ASSERT_EQ(got.size(), want.size());
        for (int i = 0; i < want.size(); ++i) {
            ASSERT_EQ(got[i].size(), want[i].size()) << "vertex " << i;
            for (int c = 0; c < want[i].size(); ++c)
                EXPECT_NEAR(got[i][c], want[i][c], tolerance) << "vertex " << i << " coordinate " << c;
        }
    }
    // A dialog's value as a screen reader reads it: the text after its
    // caption.
    static QString valueAfter(const QStringList& texts, const QString& caption)
    {
        return texts.value(texts.indexOf(caption) + 1).trimmed();
    }
    // A length the screen shows (its number first, a unit after it) against
    // the one worked out here, to the decimals shown.
    static void expectShown(const QString& shown, double expected)
    {
        static const QRegularExpression number(QStringLiteral("^-?\\d+(?:\\.(\\d+))?"));
        const QRegularExpressionMatch m = number.match(shown.trimmed());
        ASSERT_TRUE(m.hasMatch()) << shown.toStdString();
        const int decimals = int(m.captured(1).size());
        EXPECT_GE(decimals, 3) << shown.toStdString();
        EXPECT_EQ(m.captured(0), QString::number(expected, 'f', decimals)) << shown.toStdString();
    }
    // A direction shown in degrees, minutes and seconds (or decimal
    // degrees) against the one worked out here, to the last place shown.
    static void expectAngleShown(const QString& shown, double degrees)
    {
        static const QRegularExpression number(QStringLiteral("\\d+(?:\\.(\\d+))?"));
        QStringList parts;
        int decimals = 0;
        for (auto it = number.globalMatch(shown); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            parts << m.captured(0);
            decimals = int(m.captured(1).size());
        }
        if (parts.size() == 1) {
            EXPECT_EQ(parts[0], QString::number(degrees, 'f', decimals)) << shown.toStdString();
            return;
        }
        ASSERT_EQ(parts.size(), 3) << shown.toStdString();
        const double scale = std::pow(10.0, decimals);
        const double seconds = std::round(degrees * 3600.0 * scale) / scale;
        const int d = int(seconds / 3600.0), m = int((seconds - d * 3600.0) / 60.0);
        EXPECT_EQ(parts[0].toInt(), d) << shown.toStdString();
        EXPECT_EQ(parts[1].toInt(), m) << shown.toStdString();
        EXPECT_EQ(parts[2], QString::number(seconds - d * 3600.0 - m * 60.0, 'f', decimals)) << shown.toStdString();
    }

    // The area and the perimeter of the polygon through the points, as
    // shapely gives them.
    struct Outline
    {
        double area, perimeter;
    };
    static std::optional<Outline> shapelyOutline(const QList<Keyed>& points)
    {
        QJsonArray ring;
        for (const Keyed& k : points)
            ring.append(QJsonArray{k.east, k.north});
        const QJsonDocument got =
            pythonJson(QStringLiteral("import json, sys\n"
                                      "from shapely.geometry import Polygon\n"
                                      "p = Polygon(json.loads(sys.argv[1]))\n"
                                      "json.dump([p.area, p.length], sys.stdout)\n"),
                       {QString::fromUtf8(QJsonDocument(ring).toJson(QJsonDocument::Compact))});
        if (got.array().size() != 2)
            return std::nullopt;
        return Outline{got.array().at(0).toDouble(), got.array().at(1).toDouble()};
    }

    // The figure of lines whose first vertex is the first point's; null
    // when none is.
    template <class Figure, class First>
    static const Figure* figureStartingAt(const QList<Figure>& figures, const Keyed& start, First first,
                                          double tolerance = 1e-6)
    {
        for (const Figure& f : figures) {
            const QList<double> v = first(f);
            if (v.size() >= 2 && std::abs(v[0] - start.east) < tolerance && std::abs(v[1] - start.north) < tolerance)
                return &f;
        }
        return nullptr;
    }
};

TEST_F(CogoLineworkDay, KeyedLineworkExportedAsShapefileKmlDxfAndLandXml)
{
    const QString project = QStringLiteral("Lines");
    ASSERT_NO_FATAL_FAILURE(keyInTheDaysFigures(project));
    const QList<Keyed> all = kFence + kEdge;

    ASSERT_NO_FATAL_FAILURE(exportShapefiles());
    const QString shapes = projectFile(project, QStringLiteral("Shapefile Export/"));
    const QList<OgrFeature> figures = ogrFeatures(shapes + project + QStringLiteral("_figures.shp"));
    ASSERT_EQ(figures.size(), 2);
    for (const QList<Keyed>* run : {&kFence, &kEdge}) {
        SCOPED_TRACE(run->first().code);
        const OgrFeature* f =
            figureStartingAt(figures, run->first(), [](const OgrFeature& f) { return f.vertices.value(0); });
        ASSERT_TRUE(f) << "no figure starts at its first point";
        EXPECT_EQ(f->geometry, QStringLiteral("LINESTRING"));
        expectVertices(f->vertices, vertices(*run), 1e-6);
    }
    const QList<OgrFeature> points = ogrFeatures(shapes + project + QStringLiteral(".shp"));
    ASSERT_EQ(points.size(), all.size());
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(points[i].geometry, QStringLiteral("POINT"));
        EXPECT_EQ(points[i].fields.value(QStringLiteral("PNTID")), QString::fromLatin1(all[i].id));
        expectVertices(points[i].vertices, {{all[i].east, all[i].north, all[i].elev}}, 1e-6);
    }

    // KML: the points as placemarks at their WGS 84 positions, as PROJ
    // converts the grid coordinates of the job's system.
    ASSERT_NO_FATAL_FAILURE(exportThroughChooser(kKml, project, QStringLiteral("Lines.kml")));
    QString system;
    const int epsg = jobSystemEpsg(projectFile(project, project + QStringLiteral(".raw")), &system);
    ASSERT_NE(epsg, 0) << "the job's system " << system.toStdString() << " has no EPSG code";
    const QList<OgrFeature> placemarks = ogrFeatures(projectFile(project, QStringLiteral("Lines.kml")));
    ASSERT_EQ(placemarks.size(), all.size());
    for (int i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].id);
        EXPECT_EQ(placemarks[i].fields.value(QStringLiteral("Name")), QString::fromLatin1(all[i].id));
        EXPECT_EQ(placemarks[i].fields.value(QStringLiteral("description")), QString::fromLatin1(all[i].code));
        const QList<double> truth = cs2cs(QStringLiteral("EPSG:%1").arg(epsg), QStringLiteral("EPSG:4326"),
                                          {all[i].east, all[i].north, all[i].elev}, 8);
        ASSERT_EQ(truth.size(), 3);
        ASSERT_EQ(placemarks[i].vertices.size(), 1);
        const QList<double>& at = placemarks[i].vertices[0];
        ASSERT_GE(at.size(), 2);
        // Six decimals of a degree, as the file holds them.
        EXPECT_NEAR(at[0], truth[1], 1.5e-6);
        EXPECT_NEAR(at[1], truth[0], 1.5e-6);
    }

    // DXF: the figures as 3D polylines, vertex for vertex, as ezdxf reads them.
    {
        const Window options = fromImportExport(kDxf);
        ASSERT_TRUE(options);
        shot(QStringLiteral("dxf-options"));
        const QList<unsigned long> before = shownIds();
        pressBottom(options, 0, 2); // Export
        const Window chooser = nextScreen(QString(), before);
        ASSERT_TRUE(chooser);
        ASSERT_NO_FATAL_FAILURE(saveAs(chooser, QStringLiteral("Lines.dxf"), projectFile(project, QStringLiteral("Lines.dxf"))));
        SCREEN(map, kMainWindow);
    }
    const QJsonDocument dxf = pythonJson(QStringLiteral("import ezdxf, json, sys\n"
                                                        "msp = ezdxf.readfile(sys.argv[1]).modelspace()\n"
                                                        "json.dump({'lines': [[list(v.dxf.location) for v in e.vertices]\n"
                                                        "                     for e in msp.query('POLYLINE')],\n"
                                                        "           'points': [list(e.dxf.location) for e in msp.query('POINT')]},\n"
                                                        "          sys.stdout)\n"),
                                         {projectFile(project, QStringLiteral("Lines.dxf"))});
    ASSERT_TRUE(dxf.isObject()) << "ezdxf could not read the file";
    auto triples = [](const QJsonArray& list) {
        QList<QList<double>> out;
        for (const QJsonValue& v : list)
            out.append({v[0].toDouble(), v[1].toDouble(), v[2].toDouble()});
        return out;
    };
    QList<QList<QList<double>>> polylines;
    for (const QJsonValue& line : dxf[QStringLiteral("lines")].toArray())
        polylines.append(triples(line.toArray()));
    ASSERT_EQ(polylines.size(), 2);
    for (const QList<Keyed>* run : {&kFence, &kEdge}) {
        SCOPED_TRACE(run->first().code);
        const auto* line = figureStartingAt(polylines, run->first(), [](const QList<QList<double>>& l) { return l.value(0); });
        ASSERT_TRUE(line) << "no polyline starts at its first point";
        expectVertices(*line, vertices(*run), 1e-6);
    }
    // The points themselves, in the job's order.
    expectVertices(triples(dxf[QStringLiteral("points")].toArray()), vertices(all), 1e-6);

    // LandXML: well formed (the tree has no LandXML schema to validate
    // against), and its chains name the figures' points in order.
    ASSERT_NO_FATAL_FAILURE(
        exportThroughChooser(kLandXml, project, QStringLiteral("Lines.xml")));
    const QString xml = projectFile(project, QStringLiteral("Lines.xml"));
    QString linted;
    EXPECT_EQ(qvtest::RunXmllint({QStringLiteral("--noout"), xml}, &linted), 0) << linted.toStdString();
    QString chained;
    ASSERT_TRUE(qvtest::XmllintXPath(xml, QStringLiteral("//*[local-name()='Chain']/text()"), &chained));
    for (const QList<Keyed>* run : {&kFence, &kEdge}) {
        QStringList ids;
        for (const Keyed& k : *run)
            ids << QString::fromLatin1(k.id);
        EXPECT_TRUE(chained.contains(ids.join(u' '))) << chained.toStdString();
    }
    // Its content as python's XML parser reads it: the job's points in its
    // order, each with its code and its northing, easting and elevation,
    // and one breakline chain per figure through its points.
    const QJsonDocument land = pythonJson(QStringLiteral("import json, sys, xml.etree.ElementTree as ET\n"
                                                         "local = lambda e: e.tag.rsplit('}', 1)[-1]\n"
                                                         "root = ET.parse(sys.argv[1]).getroot()\n"
                                                         "points, chains = [], []\n"
                                                         "for e in root.iter():\n"
                                                         "    if local(e) == 'CgPoint':\n"
                                                         "        points.append([e.get('name'), e.get('code'),\n"
                                                         "                       [float(v) for v in e.text.split()]])\n"
                                                         "    elif local(e) == 'Chain':\n"
                                                         "        chains.append([e.get('DTMAttribute'), e.text.split()])\n"
                                                         "json.dump({'points': points, 'chains': chains}, sys.stdout)\n"),
                                          {xml});
    ASSERT_TRUE(land.isObject()) << "python's XML parser could not read the file";
    const QJsonArray cgPoints = land[QStringLiteral("points")].toArray();
    ASSERT_EQ(cgPoints.size(), all.size());
    for (int i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(all[i].id);
        const QJsonArray p = cgPoints[i].toArray();
        EXPECT_EQ(p[0].toString(), QString::fromLatin1(all[i].id));
        EXPECT_EQ(p[1].toString(), QString::fromLatin1(all[i].code));
        const QJsonArray at = p[2].toArray();
        ASSERT_EQ(at.size(), 3);
        EXPECT_NEAR(at[0].toDouble(), all[i].north, 1e-6);
        EXPECT_NEAR(at[1].toDouble(), all[i].east, 1e-6);
        EXPECT_NEAR(at[2].toDouble(), all[i].elev, 1e-6);
    }
    const QJsonArray chains = land[QStringLiteral("chains")].toArray();
    ASSERT_EQ(chains.size(), 2);
    for (const QList<Keyed>* run : {&kFence, &kEdge}) {
        SCOPED_TRACE(run->first().code);
        QStringList want;
        for (const Keyed& k : *run)
            want.append(QString::fromLatin1(k.id));
        const auto chain = std::find_if(chains.begin(), chains.end(), [&](const QJsonValue& c) {
            return c[1][0].toString() == want.first();
        });
        ASSERT_NE(chain, chains.end()) << "no chain starts at its first point";
        EXPECT_EQ((*chain)[0].toString(), QStringLiteral("breakline"));
        QStringList ids;
        for (const QJsonValue& id : (*chain)[1].toArray())
            ids.append(id.toString());
        EXPECT_EQ(ids, want);
    }
    EXPECT_EQ(exitThroughMenu(), 0);
}

// The ASCII export of the day's job, read with python's csv module, holds
// the points as keyed; imported into a new job by the ASCII import, the new
// job's table and its own ASCII export hold the same points.
TEST_F(CogoLineworkDay, TheAsciiExportImportedIntoANewJob)
{
    const QString project = QStringLiteral("Lines");
    ASSERT_NO_FATAL_FAILURE(keyInTheDaysFigures(project));
    const QList<Keyed> all = kFence + kEdge;
    ASSERT_NO_FATAL_FAILURE(exportAscii(project, QStringLiteral("Lines.csv")));
    const QList<QStringList> exported = csvRows(projectFile(project, QStringLiteral("Lines.csv")));
    ASSERT_EQ(exported.size(), all.size());
    for (int i = 0; i < all.size(); ++i) {
        const Keyed& k = all[i];
        EXPECT_EQ(exported[i], (QStringList{QString::fromLatin1(k.id), QString::number(k.north, 'f', 3),
                                            QString::number(k.east, 'f', 3), QString::number(k.elev, 'f', 3),
                                            QString::fromLatin1(k.code)}))
            << "row " << i;
    }

    const QString again = QStringLiteral("Again");
    ASSERT_TRUE(newProjectThroughTheMenu(again));
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(projectFile(again, again + QStringLiteral(".dbf"))); }));
    ASSERT_NO_FATAL_FAILURE(importAscii(project, QStringLiteral("Lines.csv")));
    const QList<Record> table = ogrRecords(projectFile(again, again + QStringLiteral(".dbf")));
    ASSERT_EQ(table.size(), all.size());
    for (int i = 0; i < all.size(); ++i) {
        const Keyed& k = all[i];
        SCOPED_TRACE(k.id);
        EXPECT_EQ(table[i].value(QStringLiteral("PNTID")), QString::fromLatin1(k.id));
        EXPECT_EQ(table[i].value(QStringLiteral("CODE")), QString::fromLatin1(k.code));
        EXPECT_NEAR(table[i].value(QStringLiteral("NORTH")).toDouble(), k.north, 0.0005);
        EXPECT_NEAR(table[i].value(QStringLiteral("EAST")).toDouble(), k.east, 0.0005);
        EXPECT_NEAR(table[i].value(QStringLiteral("ELEV")).toDouble(), k.elev, 0.0005);
    }
    ASSERT_NO_FATAL_FAILURE(exportAscii(again, QStringLiteral("Again.csv")));
    EXPECT_EQ(csvRows(projectFile(again, QStringLiteral("Again.csv"))), exported);
    EXPECT_EQ(exitThroughMenu(), 0);
}

// The inverse from the calculations menu, chained round the yard from point
// to point and back to the first: the COGO history holds each leg's
// distance and direction, and the area the closed chain encloses as
// shapely gives it for the same points, to the three decimals shown.
TEST_F(CogoLineworkDay, AnInverseChainedRoundTheYardGivesItsArea)
{
    const QString project = QStringLiteral("Lines");
    ASSERT_NO_FATAL_FAILURE(keyInTheDaysFigures(project));
    const QList<Keyed> all = kFence + kEdge;
    const QList<Keyed> yard = {all[0], all[1], all[2], all[5]};

    const Window page = calculationsPage();
    ASSERT_TRUE(page);
    const Window map = inverseBar(page);
    ASSERT_TRUE(map);
    auto historyText = [&] { return cogoHistory(project); };
    inverseField(map, kFromX, QString::fromLatin1(yard[0].id));
    int legs = 0;
    for (int i = 1; i <= yard.size(); ++i) {
        const Keyed& to = yard[i % yard.size()];
        inverseField(map, kToX, QString::fromLatin1(to.id));
        ++legs;
        // Each leg goes into the history as it is computed.
        ASSERT_TRUE(waitUntil([&] { return historyText().count(QStringLiteral("Horiz Dist")) >= legs; }))
            << "leg " << i << "; history:\n" << historyText().toStdString();
    }
    shot(QStringLiteral("inverse-round-the-yard"));
    const QString text = historyText();
    for (int i = 1; i <= yard.size(); ++i) {
        const Keyed& a = yard[i - 1];
        const Keyed& b = yard[i % yard.size()];
        const double d = std::hypot(b.east - a.east, b.north - a.north);
        EXPECT_TRUE(text.contains(QString::number(d, 'f', 3))) << "leg " << a.id << "-" << b.id << ": " << d
                                                                << "\n" << text.toStdString();
    }
    const std::optional<Outline> outline = shapelyOutline(yard);
    ASSERT_TRUE(outline) << "shapely gave no area";
    const QString shapely = QString::number(outline->area, 'f', 3);
    EXPECT_TRUE(text.contains(shapely)) << "shapely's area " << shapely.toStdString() << "\n" << text.toStdString();
    desktop.click(map, barX(map, kCloseX), map.height - sy(kCloseFromBottom));
    SCREEN(again, QStringLiteral("Calculations"));
    ASSERT_NO_FATAL_FAILURE(pageToMap());
    EXPECT_EQ(exitThroughMenu(), 0);
}

// The area calculation from the calculations menu, its boundary the yard's
// corners typed into the area bar's point field one after another: closed,
// the bar gives way to the area dialog, which shows the area (in square
// metres and hectares) and the perimeter that shapely gives for the same
// points, to the decimals it shows, as a screen reader reads the dialog.
TEST_F(CogoLineworkDay, TheAreaDialogShowsTheYardsAreaAndPerimeter)
{
    ASSERT_NO_FATAL_FAILURE(readAloud());
    if (IsSkipped())
        return;
    const QString project = QStringLiteral("Lines");
    ASSERT_NO_FATAL_FAILURE(keyInTheDaysFigures(project));
    const QList<Keyed> all = kFence + kEdge;
    const QList<Keyed> yard = {all[0], all[1], all[2], all[5]};
    const std::optional<Outline> outline = shapelyOutline(yard);
    ASSERT_TRUE(outline) << "shapely gave no area";

    const Window page = calculationsPage();
    ASSERT_TRUE(page);
    const Window map = areaBar(page);
    ASSERT_TRUE(map);
    for (const Keyed& k : yard) {
        desktop.fill(map, barX(map, kAreaPointX), map.height - sy(kAreaPointFromBottom), QString::fromLatin1(k.id));
        desktop.key(QStringLiteral("Return"));
    }
    shot(QStringLiteral("area-boundary"));
    desktop.click(map, barX(map, kDoneX), map.height - sy(kDoneFromBottom));
    SCREEN(results, QStringLiteral("Area Calculation"));
    shot(QStringLiteral("area-results"));

    // Each value the dialog shows, to its own decimals.
    const QRegularExpression value(QStringLiteral("^\\s*(\\d+(?:\\.(\\d+))?)\\s*(\\S.*)?$"));
    const struct
    {
        const char* what;
        double expected;
        QString unit;
    } shown[] = {{"area", outline->area, QStringLiteral("m")},
                 {"area in hectares", outline->area / 10000, QStringLiteral("ha")},
                 {"perimeter", outline->perimeter, QStringLiteral("m")}};
    const QStringList texts = readOnceShown(results, {QStringLiteral("Area Calculation")});
    ASSERT_FALSE(texts.isEmpty());
    QStringList values;
    for (const QString& t : texts)
        if (value.match(t).hasMatch())
            values.append(t.trimmed());
    ASSERT_EQ(values.size(), 3) << texts.join(u'|').toStdString();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(shown[i].what);
        const QRegularExpressionMatch m = value.match(values[i]);
        const int decimals = int(m.captured(2).size());
        EXPECT_GE(decimals, 2) << values[i].toStdString();
        EXPECT_EQ(m.captured(1), QString::number(shown[i].expected, 'f', decimals)) << values[i].toStdString();
        EXPECT_TRUE(m.captured(3).startsWith(shown[i].unit)) << values[i].toStdString();
    }
    pressBottom(results, 1, 2); // Back
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Area Calculation"))) << desktop.describe().toStdString();
    EXPECT_EQ(exitThroughMenu(), 0);
}

// Points measured with the robot while the line is on join one figure, in
// the order measured, at the positions the instrument measured: the
// Shapefile export holds it vertex for vertex, within a millimetre of the
// rodman's marks.
TEST_F(CogoLineworkDay, MeasuredPointsWithTheLineOnMakeAFigure)
{
    const QString project = QStringLiteral("Walls");
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(project));
    {
        const Window db = pointsDatabase();
        ASSERT_TRUE(db);
        for (const Keyed& k : {kStation, kBacksight})
            ASSERT_NO_FATAL_FAILURE(keyInPoint(db, QString::fromLatin1(k.id), QString::fromLatin1(k.code), k.north,
                                               k.east, k.elev));
        ASSERT_NO_FATAL_FAILURE(leavePointsDatabase(db));
    }
    ASSERT_NO_FATAL_FAILURE(connectInstrument());
    ASSERT_NO_FATAL_FAILURE(setUpOnStation(QString::fromLatin1(kStation.id), QString::fromLatin1(kBacksight.id),
                                           kInstrumentHeight, projectFile(project, project + QStringLiteral(".raw"))));
    ASSERT_NO_FATAL_FAILURE(measureFigure(project, kWall));
    ASSERT_NO_FATAL_FAILURE(exportShapefiles());
    const QList<OgrFeature> figures =
        ogrFeatures(projectFile(project, QStringLiteral("Shapefile Export/") + project + QStringLiteral("_figures.shp")));
    ASSERT_EQ(figures.size(), 1);
    EXPECT_EQ(figures[0].geometry, QStringLiteral("LINESTRING"));
    expectVertices(figures[0].vertices, vertices(kWall), 0.001);
}

// The traverse and intersection bar from the calculations menu: a point at
// an azimuth and distance from a point, and the point where two azimuths
// from two points cross, each stored through the store screen at the
// position the geometry gives and noted in the COGO history.
TEST_F(CogoLineworkDay, ATraverseAndAnIntersectionPointStoredFromTheirBar)
{
    const QString project = QStringLiteral("Lines");
    ASSERT_NO_FATAL_FAILURE(keyInTheDaysFigures(project));
    const Keyed& a = kFence[0];
    const Keyed& b = kFence[1];
    const Window page = calculationsPage();
    ASSERT_TRUE(page);
    desktop.click(page, page.width * 3 / 4, sy(kInverseY)); // Traverse / Intersection
    SCREEN(map, kMainWindow);
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; })) << desktop.describe().toStdString();
    shot(QStringLiteral("traverse-bar"));
    auto field = [&](int x, int fromBottom, const QString& text) {
        desktop.fill(map, barX(map, x), map.height - sy(fromBottom), text);
        desktop.key(QStringLiteral("Tab"));
    };
    auto store = [&](const QString& id, const QString& code) {
        const int stored = int(ogrRecords(projectFile(project, project + QStringLiteral(".dbf"))).size());
        desktop.click(map, barX(map, kTravStoreX), map.height - sy(kTravStoreFromBottom));
        SCREEN(point, QStringLiteral("Store Point"));
        desktop.fill(point, 230, sy(32), id);
        desktop.fill(point, 206, sy(55), code);
        shot(QStringLiteral("traverse-store-") + id);
        pressBottom(point, 0, 2); // Store
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point"))) << desktop.describe().toStdString();
        ASSERT_TRUE(waitUntil([&] {
            return ogrRecords(projectFile(project, project + QStringLiteral(".dbf"))).size() == stored + 1;
        }));
    };
    // The store button, which says when there is no solution.
    const QRect storeButton(map.x + barX(map, kTravStoreX) - sx(20), map.y + map.height - sy(kTravStoreFromBottom) - sy(10),
                            sx(40), sy(20));
    // The last value typed, the store button changes as the solution comes.
    auto lastField = [&](int x, int fromBottom, const QString& text, const QString& step) {
        const QImage unsolved = desktop.grab(storeButton);
        field(x, fromBottom, text);
        EXPECT_TRUE(waitUntil([&] { return desktop.grab(storeButton) != unsolved; })) << "no solution shown";
        shot(step);
    };
    // The traverse: 10 m on 45 degrees from the first fence corner.
    field(kTravPointX, kTravRow2FromBottom, QString::fromLatin1(a.id));
    field(kTravValueX, kTravRow2FromBottom, QStringLiteral("45"));
    lastField(kTravValueX, kTravRow3FromBottom, QStringLiteral("10"), QStringLiteral("traverse-solved"));
    ASSERT_NO_FATAL_FAILURE(store(QStringLiteral("20"), QStringLiteral("TRAV")));
    // The intersection of 45 degrees from the first corner and 315 from the
    // second: the third kind of the bar's list.
    const int shown = desktop.visibleCount();
    desktop.click(map, barX(map, kTravKindX), map.height - sy(kTravRow1FromBottom));
    ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() > shown; })) << "the kind list did not open";
    desktop.key(QStringLiteral("Home"));
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() == shown; }));
    field(kTravPointX, kTravRow2FromBottom, QString::fromLatin1(a.id));
    field(kTravValueX, kTravRow2FromBottom, QStringLiteral("45"));
    field(kTravPointX, kTravRow3FromBottom, QString::fromLatin1(b.id));
    lastField(kTravValueX, kTravRow3FromBottom, QStringLiteral("315"), QStringLiteral("intersection-solved"));
    ASSERT_NO_FATAL_FAILURE(store(QStringLiteral("21"), QStringLiteral("INT")));
    desktop.click(map, barX(map, kTravStoreX), map.height - sy(kTravCloseFromBottom)); // Close
    // Closed, the bar gives way to the page it was opened from.
    SCREEN(back, QStringLiteral("Calculations"));
    ASSERT_NO_FATAL_FAILURE(pageToMap());

    QMap<QString, Record> byId;
    for (const Record& r : ogrRecords(projectFile(project, project + QStringLiteral(".dbf"))))
        byId.insert(r.value(QStringLiteral("PNTID")), r);
    const double leg = 10.0 / std::sqrt(2.0);
    // The azimuths meet half way across, as far north as the corners are apart by half.
    const double half = (b.east - a.east) / 2;
    const struct
    {
        const char* id;
        double east, north;
    } expected[] = {{"20", a.east + leg, a.north + leg}, {"21", a.east + half, a.north + half}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_TRUE(byId.contains(QString::fromLatin1(e.id)));
        EXPECT_NEAR(byId[QString::fromLatin1(e.id)].value(QStringLiteral("EAST")).toDouble(), e.east, 0.001);
        EXPECT_NEAR(byId[QString::fromLatin1(e.id)].value(QStringLiteral("NORTH")).toDouble(), e.north, 0.001);
    }
    // The history's blocks give each stored point's coordinates.
    const QString history = cogoHistory(project);
    for (const auto& e : expected)
        EXPECT_TRUE(history.contains(QString::number(e.north, 'f', 3)) && history.contains(QString::number(e.east, 'f', 3)))
            << e.id << "\n" << history.toStdString();
    EXPECT_EQ(exitThroughMenu(), 0);
}

// The first side of the fence divided in four from the line command bar,
// which a tap on the side opens: three points are stored at the quarter
// stations and the fence's figure runs through them, as the Shapefile
// export shows.
TEST_F(CogoLineworkDay, AFenceSideDividedIntoFourParts)
{
    const QString project = QStringLiteral("Lines");
    ASSERT_NO_FATAL_FAILURE(keyInTheDaysFigures(project));
    SCREEN(map, kMainWindow);
    // The side from the first corner to the second, where the map shows it.
    const QRect bar(map.x, map.y + map.height - sy(kLineCmdHeight), map.width, sy(kLineCmdHeight));
    const QImage topoBar = desktop.grab(bar);
    ASSERT_TRUE(tapUntil(map, kSideX, kSideY, [&] { return desktop.grab(bar) != topoBar; }))
        << "the line command bar did not come";
    shot(QStringLiteral("side-picked"));
    const QImage commands = desktop.grab(bar);
    ASSERT_TRUE(tapUntil(map, barX(map, kDivideX), map.height - sy(kDivideFromBottom),
                         [&] { return desktop.grab(bar) != commands; }))
        << "the partition bar did not come";
    desktop.fill(map, barX(map, kPartsX), map.height - sy(kPartsFromBottom), QStringLiteral("4"));
    desktop.key(QStringLiteral("Tab"));
    shot(QStringLiteral("divide-in-four"));
    const QString table = projectFile(project, project + QStringLiteral(".dbf"));
    const qsizetype before = ogrRecords(table).size();
    desktop.click(map, barX(map, kCreateX), map.height - sy(kCreateFromBottom));
    ASSERT_TRUE(waitUntil([&] { return ogrRecords(table).size() == before + 3; })) << ogrRecords(table).size();
    shot(QStringLiteral("divided"));

    const Keyed& a = kFence[0];
    const Keyed& b = kFence[1];
    QList<QList<double>> fence;
    fence.append({a.east, a.north});
    for (int i = 1; i <= 3; ++i)
        fence.append({a.east + (b.east - a.east) * i / 4, a.north + (b.north - a.north) * i / 4});
    for (int i = 1; i < kFence.size(); ++i)
        fence.append({kFence[i].east, kFence[i].north});
    ASSERT_NO_FATAL_FAILURE(exportShapefiles());
    const QList<OgrFeature> figures =
        ogrFeatures(projectFile(project, QStringLiteral("Shapefile Export/") + project + QStringLiteral("_figures.shp")));
    ASSERT_EQ(figures.size(), 2);
    const OgrFeature* f = figureStartingAt(figures, a, [](const OgrFeature& f) { return f.vertices.value(0); });
    ASSERT_TRUE(f) << "no figure starts at the fence's first corner";
    QList<QList<double>> plan;
    for (const QList<double>& v : f->vertices)
        plan.append(v.mid(0, 2));
    expectVertices(plan, fence, 1e-6);
    EXPECT_EQ(exitThroughMenu(), 0);
}

// Group codes from the measurement modes: the group-code bar opens with
// them; the surveyor picks the two-lane road group in its editor and
// measures across the road and back, storing each point with the code the
// screen offers. The codes come in the group's order, forward and back, and
// each code's points make one figure along the road: the Shapefile export,
// read by ogrinfo, holds the five figures, each with its points in the
// order measured, within a millimetre of the rodman's marks, and named
// with its code, as the job's figure table names it.
TEST_F(CogoLineworkDay, GroupCodesMeasuredAcrossTheRoadBuildTheirFigures)
{
    const QString project = QStringLiteral("Road");
    ASSERT_NO_FATAL_FAILURE(setUpTheDay(project, {kStation, kBacksight}));
    const Window modes = measurementModes();
    ASSERT_TRUE(modes);
    shot(QStringLiteral("measurement-modes"));
    pressMenuRow(modes, kModesGroupCodes, kModesCount);
    SCREEN(map, kMainWindow);
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; })) << desktop.describe().toStdString();
    shot(QStringLiteral("group-code-bar"));
    // The main menu is where it always is while the bar is up, and the map
    // comes back with the bar (its editor opens next).
    {
        const Window menu = mainMenu();
        ASSERT_TRUE(menu) << "no main menu from the group-code bar";
        shot(QStringLiteral("main-menu-over-the-group-code-bar"));
        pressBottom(menu, 0, 2); // Map
        SCREEN(back, kMainWindow);
        shot(QStringLiteral("group-code-bar-after-the-menu"));
    }
    // The editor from the bar's tools row; the road group is the first of
    // its list.
    desktop.click(map, barX(map, kGroupEditorX), map.height - sy(kGroupToolsFromBottom));
    SCREEN(editor, QStringLiteral("Group Codes"));
    shot(QStringLiteral("group-code-editor"));
    const int shown = desktop.visibleCount();
    desktop.click(editor, editor.width / 3, sy(kGroupListY));
    ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() > shown; })) << "the group list did not open";
    desktop.key(QStringLiteral("Home"));
    desktop.key(QStringLiteral("Return"));
    ASSERT_TRUE(waitUntil([&] { return desktop.visibleCount() == shown; }));
    shot(QStringLiteral("road-group"));
    pressBottom(editor, 0, 2); // OK
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Group Codes"))) << desktop.describe().toStdString();
    SCREEN(back, kMainWindow);
    shot(QStringLiteral("road-group-on-the-bar"));

    for (const Keyed& k : kRoad) {
        QString code;
        ASSERT_NO_FATAL_FAILURE(measureAndStore(project, k, 0, k.id == kRoad.first().id ? QStringLiteral("road-store")
                                                                                         : QString(), &code));
        EXPECT_EQ(code, QString::fromLatin1(k.code)) << k.id;
    }
    shot(QStringLiteral("road-measured"));
    // The bar closed by its own button: the topo bar, and the main menu's
    // button beside it, come back.
    {
        SCREEN(measured, kMainWindow);
        const QRect bars(measured.x, measured.y + measured.height - sy(kGroupBarHeight), measured.width,
                         sy(kGroupBarHeight));
        const QImage codes = desktop.grab(bars);
        // The instrument bar's mode button, which names the group codes.
        const QRect mode(measured.x + measured.width - sx(kMeasureFromRight) - sx(28), measured.y + sy(kModeY) - sy(12),
                         sx(56), sy(24));
        const QImage groupMode = desktop.grab(mode);
        ASSERT_TRUE(tapUntil(measured, barX(measured, kGroupCloseX), measured.height - sy(kGroupToolsFromBottom),
                             [&] { return desktop.grab(bars) != codes; }))
            << "the group-code bar did not close";
        // Its mode goes back to the one it had before.
        EXPECT_TRUE(waitUntil([&] { return desktop.grab(mode) != groupMode; }, 5000))
            << "the instrument bar stays in its group-code mode";
        shot(QStringLiteral("group-code-bar-closed"));
    }
    ASSERT_NO_FATAL_FAILURE(exportShapefiles());
    const QList<OgrFeature> figures =
        ogrFeatures(projectFile(project, QStringLiteral("Shapefile Export/") + project + QStringLiteral("_figures.shp")));
    ASSERT_EQ(figures.size(), kRoad.size() / 2);
    for (int i = 0; i < kRoad.size() / 2; ++i) {
        const QList<Keyed> along = {kRoad[i], kRoad[kRoad.size() - 1 - i]};
        SCOPED_TRACE(along.first().id);
        const OgrFeature* f =
            figureStartingAt(figures, along.first(), [](const OgrFeature& f) { return f.vertices.value(0); }, 0.001);
        ASSERT_TRUE(f) << "no figure starts at the code's first point";
        EXPECT_EQ(f->geometry, QStringLiteral("LINESTRING"));
        expectVertices(f->vertices, vertices(along), 0.001);
        // The figure carries the code it was made with, though the feature
        // library knows none of the group's codes.
        EXPECT_EQ(f->fields.value(QStringLiteral("CODE")), QString::fromLatin1(along.first().code));
        // So does the job's figure table, each node of the figure.
        const QString number = f->fields.value(QStringLiteral("FIG_NUM"));
        int nodes = 0;
        for (const Record& r : ogrRecords(projectFile(project, project + QStringLiteral("_figures.dbf")))) {
            if (r.value(QStringLiteral("FIGNUM")) != number)
                continue;
            ++nodes;
            EXPECT_EQ(r.value(QStringLiteral("FIGNAME")), QString::fromLatin1(along.first().code));
            EXPECT_EQ(r.value(QStringLiteral("FEATCODE")), QString::fromLatin1(along.first().code));
        }
        EXPECT_EQ(nodes, along.size());
    }
    EXPECT_EQ(exitThroughMenu(), 0);
}

// A traverse measured forward: from the station with its backsight, each
// traverse point stored with the store screen's Traverse, the set-up moved
// forward onto it (the set-up offers the point as the station and the last
// station as the backsight), the last leg closing on a known point keyed in
// a few millimetres off. The traverse definition from the calculations
// page proposes that point, and its closure shows the traverse's length
// and legs, the misclosure with its direction and parts, and the
// precisions, as a screen reader reads them: each as the geometry of the
// true world and the keyed point gives it, to the decimals shown. Adjusted
// by the compass rule, the job's traverse points (read by ogrinfo) move by
// their shares of the correction and the closure shows none left.
TEST_F(CogoLineworkDay, AMeasuredTraverseClosesOnAKnownPoint)
{
    ASSERT_NO_FATAL_FAILURE(readAloud());
    if (IsSkipped())
        return;
    const QString project = QStringLiteral("Traverse");
    const QString raw = projectFile(project, project + QStringLiteral(".raw"));
    ASSERT_NO_FATAL_FAILURE(setUpTheDay(project, {kStation, kBacksight, kClosingPoint}));
    Keyed from = kStation;
    for (int i = 0; i < kTraverse.size(); ++i) {
        const Leg& leg = kTraverse[i];
        SCOPED_TRACE(leg.to.id);
        if (i > 0) {
            // The instrument carried forward onto the last traverse point.
            robot.SetUpOn(truthOf(from), leg.instrumentHeight);
            const Keyed back = i == 1 ? kStation : kTraverse[i - 2].to;
            ASSERT_NO_FATAL_FAILURE(setUpAgain(leg.instrumentHeight, QString::fromLatin1(back.id), raw));
            const QStringList stations = rawLinesOf(raw, {QStringLiteral("OC")});
            ASSERT_FALSE(stations.isEmpty());
            EXPECT_TRUE(stations.last().startsWith(QStringLiteral("OC,OP%1,").arg(QLatin1String(from.id))))
                << stations.last().toStdString();
            const QStringList backsights = rawLinesOf(raw, {QStringLiteral("BK")});
            EXPECT_TRUE(backsights.last().startsWith(
                QStringLiteral("BK,OP%1,BP%2,").arg(QLatin1String(from.id), QLatin1String(back.id))))
                << backsights.last().toStdString();
        }
        ASSERT_NO_FATAL_FAILURE(measureAndStore(project, leg.to, 1, i == 0 ? QStringLiteral("traverse-store") : QString()));
        const QStringList legs = rawLinesOf(raw, {QStringLiteral("TR")});
        ASSERT_EQ(legs.size(), i + 1);
        EXPECT_TRUE(legs.last().startsWith(QStringLiteral("TR,OP%1,FP%2,").arg(QLatin1String(from.id), QLatin1String(leg.to.id))))
            << legs.last().toStdString();
        from = leg.to;
    }
    EXPECT_TRUE(rawLinesOf(raw, {QStringLiteral("SS")}).isEmpty()) << "a traverse point stored as a side shot";

    // The traverse definition, the last entry of the calculations page
    // (below its fold: the page is scrolled down to it), and its closure.
    const Window page = calculationsPage();
    ASSERT_TRUE(page);
    // At the page's end the last entry stands alone in its row: the right
    // column beside it is empty (one colour across, where an entry has its
    // borders).
    const QRect beside(page.x + page.width / 2 + sx(5), page.y + page.height - sy(kLastEntryFromBottom),
                       page.width / 2 - sx(20), 1);
    auto atTheEnd = [&] {
        const QImage line = desktop.grab(beside);
        if (line.isNull())
            return false;
        for (int x = 1; x < line.width(); ++x)
            if (line.pixel(x, 0) != line.pixel(0, 0))
                return false;
        return true;
    };
    ASSERT_TRUE(tapUntil(page, page.width - sx(kScrollFromRight), page.height - sy(kScrollFromBottom), atTheEnd))
        << "the page did not scroll to its end";
    settled(QRect(page.x, page.y, page.width, page.height));
    shot(QStringLiteral("calculations-traverse-closure"));
    desktop.click(page, page.width / 4, page.height - sy(kLastEntryFromBottom));
    SCREEN_NAMED(definition, QStringLiteral("Traverse"));
    // The traverse closes on a point: the definition proposes the known
    // point nearest the last foresight as it.
    const QRect choice(definition.x, definition.y + sy(kClosingPointRadioY - 10), sx(20), sy(20));
    const QImage unchosen = desktop.grab(choice);
    ASSERT_TRUE(tapUntil(definition, sx(kClosingPointRadioX), sy(kClosingPointRadioY),
                         [&] { return desktop.grab(choice) != unchosen; }))
        << "the closing point was not chosen";
    shot(QStringLiteral("traverse-definition"));
    pressBottom(definition, 0, 2); // Closure
    SCREEN_NAMED(closure, QStringLiteral("Traverse Closure"));
    shot(QStringLiteral("traverse-closure"));

    // The closure worked out here from the true world: the legs' lengths
    // and the misclosure from the known point to the last traverse point.
    double length = 0;
    Keyed at = kStation;
    for (const Leg& leg : kTraverse) {
        length += std::hypot(leg.to.east - at.east, leg.to.north - at.north);
        at = leg.to;
    }
    const double dN = at.north - kClosingPoint.north, dE = at.east - kClosingPoint.east;
    const double dZ = kClosingPoint.elev - at.elev;
    const double misclosure = std::hypot(dN, dE);
    double azimuth = std::atan2(dE, dN) * 180.0 / M_PI;
    if (azimuth < 0)
        azimuth += 360.0;

    const QStringList texts = readOnceShown(closure, {QStringLiteral("Traverse Closure"), QStringLiteral("Legs")});
    ASSERT_FALSE(texts.isEmpty());
    auto after = [&](const QString& caption) { return valueAfter(texts, caption); };
    const QString all = texts.join(u'|');
    SCOPED_TRACE(all.toStdString());
    expectShown(after(QStringLiteral("Length")), length);
    EXPECT_EQ(after(QStringLiteral("Legs")), QString::number(kTraverse.size()));
    const QStringList mis = after(QStringLiteral("Misclosure")).split(u' ', Qt::SkipEmptyParts);
    ASSERT_GE(mis.size(), 2);
    expectShown(mis[0], misclosure);
    expectAngleShown(mis.mid(1).join(u' '), azimuth);
    // The misclosure's parts, on a line of their own.
    const QRegularExpression deltas(QStringLiteral("^dN (\\S+)\\s+dE (\\S+)$"));
    QRegularExpressionMatch parts;
    for (const QString& t : texts)
        if (const QRegularExpressionMatch m = deltas.match(t.trimmed()); m.hasMatch())
            parts = m;
    ASSERT_TRUE(parts.hasMatch());
    expectShown(parts.captured(1), dN);
    expectShown(parts.captured(2), dE);
    EXPECT_EQ(after(QStringLiteral("Angular")), QStringLiteral("No angle closure"));
    EXPECT_EQ(after(QStringLiteral("Precision")), QStringLiteral("1:%1").arg(std::round(length / misclosure), 0, 'f', 0));
    expectShown(after(QStringLiteral("Vertical")), dZ);
    EXPECT_EQ(after(QStringLiteral("Vert. precision")),
              QStringLiteral("1:%1").arg(std::round(length / std::fabs(dZ)), 0, 'f', 0));

    // The compass rule, confirmed: each traverse point moves by the share of
    // the correction (known minus observed) its distance along the traverse
    // gives, the last onto the known point; the closure then shows none.
    const QList<unsigned long> open = shownIds();
    desktop.click(closure, closure.width / 6, closure.height - sy(kAdjustFromBottom)); // Compass
    const Window ask = nextScreen(QStringLiteral("Traverse Adjustment"), open);
    ASSERT_TRUE(ask);
    shot(QStringLiteral("compass-rule-asked"));
    pressBottom(ask, 0, 2); // Yes
    ASSERT_TRUE(waitClosed(ask));
    SCREEN_NAMED(adjusted, QStringLiteral("Traverse Closure"));
    const QStringList now = readOnceShown(adjusted, {QStringLiteral("Traverse Closure"), QStringLiteral("Exact")});
    ASSERT_FALSE(now.isEmpty());
    shot(QStringLiteral("compass-rule-applied"));
    QMap<QString, Record> byId;
    for (const Record& r : ogrRecords(projectFile(project, project + QStringLiteral(".dbf"))))
        byId.insert(r.value(QStringLiteral("PNTID")), r);
    double along = 0, adjustedLength = 0;
    at = kStation;
    Keyed adjustedAt = kStation;
    for (const Leg& leg : kTraverse) {
        SCOPED_TRACE(leg.to.id);
        along += std::hypot(leg.to.east - at.east, leg.to.north - at.north);
        at = leg.to;
        const double north = leg.to.north - dN * along / length, east = leg.to.east - dE * along / length;
        adjustedLength += std::hypot(east - adjustedAt.east, north - adjustedAt.north);
        adjustedAt.north = north;
        adjustedAt.east = east;
        const Record r = byId.value(QString::fromLatin1(leg.to.id));
        EXPECT_NEAR(r.value(QStringLiteral("NORTH")).toDouble(), north, 0.0002);
        EXPECT_NEAR(r.value(QStringLiteral("EAST")).toDouble(), east, 0.0002);
        EXPECT_NEAR(r.value(QStringLiteral("ELEV")).toDouble(), leg.to.elev, 0.0002) << "the rule moves no heights";
    }
    auto afterAdjusting = [&](const QString& caption) { return valueAfter(now, caption); };
    expectShown(afterAdjusting(QStringLiteral("Length")), adjustedLength);
    expectShown(afterAdjusting(QStringLiteral("Misclosure")), 0.0);
    EXPECT_EQ(afterAdjusting(QStringLiteral("Precision")), QStringLiteral("Exact"));
    expectShown(afterAdjusting(QStringLiteral("Vertical")), dZ);
    const Record last = byId.value(QString::fromLatin1(kTraverse.last().to.id));
    EXPECT_NEAR(last.value(QStringLiteral("NORTH")).toDouble(), kClosingPoint.north, 0.0002);
    EXPECT_NEAR(last.value(QStringLiteral("EAST")).toDouble(), kClosingPoint.east, 0.0002);

    pressBottom(adjusted, 0, 1); // Back
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Traverse Closure"))) << desktop.describe().toStdString();
    // The closure leaves its report in the raw file before the adjustment
    // and again as it closes; the definition stays until it is closed in
    // turn, which brings the page back.
    EXPECT_EQ(rawLinesOf(raw, {QStringLiteral("--Traverse Closure")}).size(), 2);
    EXPECT_EQ(rawLinesOf(raw, {QStringLiteral("--Traverse adjusted by the compass rule")}).size(), 1);
    SCREEN_NAMED(definitionAgain, QStringLiteral("Traverse"));
    pressBottom(definitionAgain, 1, 2); // Cancel
    SCREEN(pageAgain, QStringLiteral("Calculations"));
    ASSERT_NO_FATAL_FAILURE(pageToMap());
    EXPECT_EQ(exitThroughMenu(), 0);
}

} // namespace
