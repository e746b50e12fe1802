// The road manager as a surveyor opens it from the main menu of a new
// project: the empty list under the project's group, a new alignment named
// in the prompt and its road settings, Cancel back to the list and Back to
// the menu. And a LandXML road of the project's design file: its profile
// editor opened through the road settings' menu button, a vertical curve
// appended through the editor's own menu button and kept in the file.

#include <QDir>
#include <QFile>

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

// The list's button column: a third of the width at the right, under the
// title, one button row of 33 base pixels after another (Edit, New, Delete,
// Map, Back).
constexpr int kEditY = 39, kNewY = 72, kBackY = 171;

class RoadsDay : public ScenarioTest
{
protected:
    // Back from the road manager to the menu it was opened from, then the
    // map and out of the program.
    void backToTheMapAndOut(const Window& list, int buttonX)
    {
        desktop.click(list, buttonX, sy(kBackY)); // Back
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Road Manager"))) << desktop.describe().toStdString();
        SCREEN(menu, QStringLiteral("Main Menu - "));
        pressBottom(menu, 0, 2); // Map
        SCREEN(map, kMainWindow);
        EXPECT_EQ(exitThroughMenu(), 0);
    }
    // The road file of a new project "Street", named as its design file.
    QString roadFile() const { return program->projectsFolder() + QStringLiteral("/Street/road.xml"); }
    // A new project in metres with the road file beside its job, then the
    // program started again on it, the instrument choice that its start
    // offers closed, to the map.
    void openProjectWithRoad(const QByteArray& xml)
    {
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(newProjectInMetres(QStringLiteral("Street")));
        ASSERT_EQ(exitThroughMenu(), 0);
        ASSERT_NO_FATAL_FAILURE(reopenWithDesignFile(QStringLiteral("Street"), QStringLiteral("road.xml"), xml));
        shot(QStringLiteral("reopened-with-road"));
    }
    // Taps a menu button and waits for its menu, a window without a title,
    // to change the screen where it opens.
    bool opensMenu(const Window& w, int x, int y, const QRect& where)
    {
        const QRect area = where.translated(w.x, w.y);
        const QImage before = desktop.grab(area);
        desktop.click(w, x, y);
        return waitUntil([&] { return desktop.grab(area) != before; }, 10000);
    }
};

TEST_F(RoadsDay, ANewAlignmentFromTheRoadManager)
{
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Roads")));
    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    pressMenuRow(menu, 9, 10); // Alignments
    SCREEN(list, QStringLiteral("Road Manager"));
    shot(QStringLiteral("road-manager-empty"));
    const int buttonX = list.width - list.width / 6;
    desktop.click(list, buttonX, sy(kNewY));
    ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 3; })) << desktop.describe().toStdString();
    shot(QStringLiteral("road-manager-new-name"));
    desktop.key(QStringLiteral("ctrl+a"));
    desktop.type(QStringLiteral("North"));
    desktop.key(QStringLiteral("Return"));
    SCREEN(settings, QStringLiteral("Road Settings: North"));
    shot(QStringLiteral("road-settings-new"));
    pressBottom(settings, 2, 3); // Cancel
    SCREEN(again, QStringLiteral("Road Manager"));
    shot(QStringLiteral("road-manager-north"));
    backToTheMapAndOut(again, buttonX);
}

// A road of two PVIs on a 200 m line, in metres as the project.
constexpr const char* kRoadXml =
    "<?xml version=\"1.0\"?>\n"
    "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.2\" version=\"1.2\">\n"
    "<Units><Metric areaUnit=\"squareMeter\" linearUnit=\"meter\" volumeUnit=\"cubicMeter\" "
    "temperatureUnit=\"celsius\" pressureUnit=\"milliBars\" angularUnit=\"decimal degrees\" "
    "directionUnit=\"decimal degrees\"/></Units>\n"
    "<Alignments name=\"Design\"><Alignment name=\"Main\" length=\"200\" staStart=\"1000\">"
    "<CoordGeom><Line><Start>5000 2000</Start><End>5200 2000</End></Line></CoordGeom>"
    "<Profile name=\"Main\"><ProfAlign name=\"FG\"><PVI>1000 50</PVI><PVI>1200 54</PVI></ProfAlign></Profile>"
    "</Alignment></Alignments>\n"
    "</LandXML>\n";

TEST_F(RoadsDay, AVerticalCurveInsertedIntoALandXmlRoadThroughTheMenuButtons)
{
    ASSERT_NO_FATAL_FAILURE(openProjectWithRoad(kRoadXml));
    const QString road = roadFile();

    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    pressMenuRow(menu, 9, 10); // Alignments
    SCREEN(list, QStringLiteral("Road Manager"));
    shot(QStringLiteral("road-manager-landxml"));
    // The project's own group, then the road file's group and its road.
    desktop.click(list, sx(100), sy(58));
    const int buttonX = list.width - list.width / 6;
    desktop.click(list, buttonX, sy(kEditY)); // Edit
    SCREEN(settings, QStringLiteral("Road Settings: Main"));
    shot(QStringLiteral("road-settings-landxml"));
    // The vertical profiles button, right of the profile choice; its menu
    // offers the new and the edit entry.
    ASSERT_TRUE(opensMenu(settings, settings.width - sx(36), sy(86), QRect(0, sy(100), 640, sy(40))));
    shot(QStringLiteral("road-settings-profile-menu"));
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Return")); // Edit vertical profile
    SCREEN(editor, QStringLiteral("Vertical Profile: FG"));
    shot(QStringLiteral("profile-editor-landxml"));
    // The grid right of the button column: header, then a row a PVI. The
    // second PVI chosen (its type cell), then Insert, under Append, and its
    // menu: PVI, Parabola, ...
    desktop.click(editor, sx(70), sy(60));
    shot(QStringLiteral("profile-editor-second-pvi"));
    ASSERT_TRUE(opensMenu(editor, sx(26), sy(67), QRect(0, sy(84), sx(80), sy(40)))); // Insert
    shot(QStringLiteral("profile-editor-insert-menu"));
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Down"));
    desktop.key(QStringLiteral("Return")); // Parabola
    ASSERT_TRUE(desktop.waitOnTop(QStringLiteral("Vertical Profile: FG"), 10000)) << desktop.describe().toStdString();
    // The new curve in the second row: its station, elevation and length.
    const struct
    {
        int x;
        const char* text;
    } cells[] = {{101, "1100"}, {133, "53"}, {197, "40"}};
    for (const auto& c : cells) {
        desktop.click(editor, sx(c.x), sy(60));
        desktop.type(QString::fromLatin1(c.text));
        desktop.key(QStringLiteral("Return"));
    }
    shot(QStringLiteral("profile-editor-parabola-inserted"));
    pressBottom(editor, 0, 4); // OK: the road settings write the road file
    SCREEN(settingsAgain, QStringLiteral("Road Settings: Main"));
    shot(QStringLiteral("road-settings-after-editor"));
    QByteArray saved;
    EXPECT_TRUE(waitUntil([&] {
        QFile f(road);
        saved = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return saved.contains("<ParaCurve");
    })) << saved.toStdString();
    EXPECT_EQ(saved.count("<PVI"), 2) << saved.toStdString();
    pressBottom(settingsAgain, 2, 3); // Cancel
    SCREEN(listAgain, QStringLiteral("Road Manager"));
    backToTheMapAndOut(listAgain, buttonX);
}

// The road with its start point, so that its horizontal alignment can be
// edited in the program.
QByteArray startedRoadXml()
{
    return QByteArray(kRoadXml).replace("<CoordGeom>", "<Start>5000 2000</Start><CoordGeom>");
}

TEST_F(RoadsDay, ACurveAddedToTheAlignmentIsEditedOverTheMap)
{
    ASSERT_NO_FATAL_FAILURE(openProjectWithRoad(startedRoadXml()));
    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    pressMenuRow(menu, 9, 10); // Alignments
    SCREEN(list, QStringLiteral("Road Manager"));
    desktop.click(list, sx(100), sy(58)); // the road file's road
    const int buttonX = list.width - list.width / 6;
    desktop.click(list, buttonX, sy(kEditY)); // Edit
    SCREEN(settings, QStringLiteral("Road Settings: Main"));
    // The horizontal alignment's menu button, right of the start station,
    // and its one entry.
    ASSERT_TRUE(opensMenu(settings, settings.width - sx(39), sy(35), QRect(settings.width / 2, sy(45), settings.width / 2, sy(20))));
    desktop.click(settings, settings.width - sx(60), sy(54)); // Edit alignment
    SCREEN_WITH_KEYS(alignment, QStringLiteral("Alignment: Main"));
    shot(QStringLiteral("alignment-editor"));
    // Add, the first of the buttons over the bottom row, and its menu:
    // Line, Curve, ...
    ASSERT_TRUE(opensMenu(alignment, sx(52), sy(190), QRect(0, sy(70), sx(120), sy(100))));
    desktop.click(alignment, sx(35), sy(92)); // Curve
    SCREEN_WITH_KEYS(curve, QStringLiteral("Edit Curve"));
    shot(QStringLiteral("curve-editor"));
    desktop.key(QStringLiteral("Escape")); // the editor's Cancel
    ASSERT_TRUE(desktop.waitGone(QStringLiteral("Edit Curve"))) << desktop.describe().toStdString();
    SCREEN_WITH_KEYS(alignmentAgain, QStringLiteral("Alignment: Main"));
    EXPECT_EQ(alignmentAgain.id, alignment.id);
}

} // namespace
