#pragma once
// What every scenario shares: its own screen, the program on it, the
// screenshots of its main steps under the build folder, and the way a
// person finds the parts of the program's screens (full-screen dialogs with
// a row of buttons at the bottom, menus of centred rows).

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>

#include "scenarios/Desktop.h"
#include "scenarios/FieldProgram.h"
#include "scenarios/ScreenReader.h"

// The named screen on top with the keys, or the scenario ends here.
#define SCREEN_WITH_KEYS(var, title)                                                                                   \
    const ::scenario::Window var = screenWithKeys(title);                                                             \
    if (!var)                                                                                                          \
        return

// The named screen on top, or the scenario ends here.
#define SCREEN(var, title)                                                                                             \
    const ::scenario::Window var = screen(title);                                                                     \
    if (!var)                                                                                                          \
        return

// The same for a screen named by its whole title.
#define SCREEN_NAMED(var, title)                                                                                       \
    const ::scenario::Window var = namedScreen(title);                                                                \
    if (!var)                                                                                                          \
        return

// The same for a dialog over the whole screen.
#define SCREEN_DIALOG(var, title)                                                                                      \
    const ::scenario::Window var = dialogScreen(title);                                                               \
    if (!var)                                                                                                          \
        return

namespace scenario {

// The main window's title, which the program's notices share.
inline const QString kMainWindow = QStringLiteral("Varnholt Tarvolin");

// One record of a dBASE table as ogrinfo reads it: field name to text.
using Record = QMap<QString, QString>;

// One feature as GDAL's ogrinfo reads it: its fields and, for a layer with
// geometry, its vertices (x, y and z when the layer has heights).
struct OgrFeature
{
    Record fields;
    QString geometry; // "POINT", "LINESTRING", ... ; empty without one
    QList<QList<double>> vertices;
};

// The features of every layer of a data source read by GDAL's ogrinfo, a
// reader we did not write; empty when it cannot read it.
inline QList<OgrFeature> ogrFeatures(const QString& source)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), source});
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<OgrFeature> out;
    static const QRegularExpression field(QStringLiteral("^\\s+(\\w+) \\(\\w+\\) = (.*)$"));
    static const QRegularExpression shape(QStringLiteral("^\\s+([A-Z]+)(?: Z| M| ZM)? \\((.*)\\)$"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String("OGRFeature"))) {
            out.append(OgrFeature());
            continue;
        }
        if (out.isEmpty())
            continue;
        if (const QRegularExpressionMatch m = field.match(line); m.hasMatch()) {
            out.last().fields.insert(m.captured(1), m.captured(2));
        } else if (const QRegularExpressionMatch g = shape.match(line); g.hasMatch()) {
            out.last().geometry = g.captured(1);
            for (const QString& vertex : g.captured(2).split(u',')) {
                QList<double> v;
                for (const QString& c : vertex.trimmed().split(u' ', Qt::SkipEmptyParts))
                    v.append(c.toDouble());
                out.last().vertices.append(v);
            }
        }
    }
    return out;
}

// The records of a table read by GDAL's ogrinfo, a reader we did not write.
inline QList<Record> ogrRecords(const QString& dbf)
{
    QList<Record> out;
    for (const OgrFeature& f : ogrFeatures(dbf))
        out.append(f.fields);
    return out;
}

// What a python script (the system's python, which has the readers the
// scenarios check with) writes as JSON on its output; a null document when
// it failed.
inline QJsonDocument pythonJson(const QString& script, const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput());
}

// The rows of a CSV file as python's csv module reads them, a reader we did
// not write; empty when the file cannot be read.
inline QList<QStringList> csvRows(const QString& path)
{
    const QJsonDocument doc = pythonJson(QStringLiteral("import csv, json, sys\n"
                                                        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                                        "    json.dump(list(csv.reader(f)), sys.stdout)\n"),
                                         {path});
    QList<QStringList> rows;
    for (const QJsonValue& row : doc.array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

// A position converted by PROJ's cs2cs, a converter we did not write, from
// one system to another (each "EPSG:n"), the coordinates in the order the
// systems take them, with decimals; empty when the tool failed.
inline QList<double> cs2cs(const QString& from, const QString& to, const QList<double>& position, int decimals)
{
    QProcess proj;
    proj.start(QStringLiteral("cs2cs"), {QStringLiteral("-f"), QStringLiteral("%.%1f").arg(decimals), from, to});
    if (!proj.waitForStarted(10000))
        return {};
    QStringList in;
    for (double v : position)
        in << QString::number(v, 'f', 10);
    proj.write((in.join(u' ') + u'\n').toLatin1());
    proj.closeWriteChannel();
    if (!proj.waitForFinished(30000) || proj.exitCode() != 0)
        return {};
    QList<double> out;
    for (const QString& f :
         QString::fromLatin1(proj.readAllStandardOutput()).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        bool ok = false;
        const double v = f.toDouble(&ok);
        if (!ok)
            return {};
        out.append(v);
    }
    return out.size() == 3 ? out : QList<double>();
}

class ScenarioTest : public ::testing::Test
{
protected:
    // The controller's screen: VGA unless a scenario holds it upright. A
    // monitor size, when given, is that of a desktop's larger screen, on
    // which the program keeps the controller's screen (its settings say so).
    explicit ScenarioTest(int screenWidth = 640, int screenHeight = 480, int monitorWidth = 0, int monitorHeight = 0)
        : desktop(monitorWidth > 0 ? monitorWidth : screenWidth, monitorHeight > 0 ? monitorHeight : screenHeight),
          m_screenWidth(screenWidth), m_screenHeight(screenHeight)
    {
    }

    // The program draws its screens for a 320 x 240 base (240 x 320 upright)
    // scaled to the real screen; a person's tap on a part that the program
    // places n base pixels from an edge lands sx(n) or sy(n) screen pixels
    // from it.
    int sx(int n) const
    {
        const int base = m_screenHeight > m_screenWidth ? 240 : 320;
        return int(std::lround(double(n) * m_screenWidth / base));
    }
    int sy(int n) const
    {
        const int base = m_screenHeight > m_screenWidth ? 320 : 240;
        return int(std::lround(double(n) * m_screenHeight / base));
    }

    void SetUp() override
    {
        ASSERT_TRUE(desktop.ok()) << desktop.error().toStdString();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_shots = QStringLiteral(QV_SCENARIO_SHOTS "/%1.%2").arg(QLatin1String(info->test_suite_name()),
                                                                    QLatin1String(info->name()));
        QDir(m_shots).removeRecursively();
        program = std::make_unique<FieldProgram>(desktop);
    }
    void TearDown() override
    {
        if (HasFailure()) {
            shot(QStringLiteral("at-failure"));
            std::cerr << "windows shown: " << desktop.describe().toStdString() << "\nprogram said:\n"
                      << program->output().toStdString() << std::endl;
        }
        program.reset();
    }

    // The screen as it stands, saved as the step's picture.
    void shot(const QString& step)
    {
        desktop.screenshot(QStringLiteral("%1/%2-%3.png").arg(m_shots).arg(++m_shotCount, 2, 10, QLatin1Char('0')).arg(step));
    }

    // The window on top once it has the title and has been drawn; a failure
    // naming what is shown instead when it does not come.
    Window screen(const QString& title, int ms = 30000)
    {
        const Window w = desktop.waitOnTop(title, ms);
        if (!w)
            ADD_FAILURE() << "expected the screen \"" << title.toStdString() << "\"; shown: "
                          << desktop.describe().toStdString();
        else
            desktop.awaitDrawn(w);
        return w;
    }

    // As screen, for the top window that also passes is: a title that
    // begins another page's title, or one a wait note shares with the
    // dialog it works for, names more than one screen.
    template <class Is>
    Window screenWhere(const QString& title, const char* what, Is is, int ms = 30000)
    {
        Window top;
        waitUntil(
            [&] {
                const QList<Window> all = desktop.windows();
                top = !all.isEmpty() && all.last().title.startsWith(title) ? desktop.measured(all.last()) : Window{};
                return top && is(top);
            },
            ms);
        if (!top || !is(top)) {
            ADD_FAILURE() << "expected the screen \"" << title.toStdString() << "\" " << what
                          << "; shown: " << desktop.describe().toStdString();
            return {};
        }
        desktop.awaitDrawn(top);
        return top;
    }
    // The screen whose whole title is title.
    Window namedScreen(const QString& title, int ms = 30000)
    {
        return screenWhere(title, "by its whole title", [&](const Window& w) { return w.title == title; }, ms);
    }
    // A dialog over the whole screen, not a note with its title.
    Window dialogScreen(const QString& title, int ms = 30000)
    {
        return screenWhere(title, "over the whole screen", [&](const Window& w) { return w.width >= m_screenWidth; }, ms);
    }

    // The window on top once it has the title and the keys (the input focus
    // of the screen): what a person sees is what takes their keys. A failure
    // naming what is shown and what has the keys when it does not come.
    Window screenWithKeys(const QString& title, int ms = 30000)
    {
        Window top;
        waitUntil(
            [&] {
                const QList<Window> all = desktop.windows();
                top = !all.isEmpty() && all.last().title.startsWith(title) && desktop.hasFocus(all.last())
                          ? all.last()
                          : Window{};
                return bool(top);
            },
            ms);
        if (!top) {
            QString keys = QStringLiteral("no window");
            for (const Window& w : desktop.windows())
                if (desktop.hasFocus(w))
                    keys = w.title;
            ADD_FAILURE() << "expected the screen \"" << title.toStdString() << "\" on top with the keys; shown: "
                          << desktop.describe().toStdString() << "; the keys go to: " << keys.toStdString();
        }
        if (top)
            desktop.awaitDrawn(top);
        return top ? desktop.measured(top) : top;
    }

    // The map's tool bars lay their controls out across at most 400 base
    // pixels: a point n of 400 across such a bar.
    int barX(const Window& w, int n) const { return n * std::min(w.width, sx(400)) / 400; }

    // Buttons of the bottom row, index of count, left to right.
    void pressBottom(const Window& w, int index, int count) const
    {
        desktop.click(w, w.width * (2 * index + 1) / (2 * count), w.height - sy(17));
    }
    // Items of a button menu, index of count in the menu's order, placed as
    // the program places them between the title and the bottom row: one
    // centred column when they all fit, else two columns read across (down
    // the left column first with the menu's two-column order).
    void pressMenuRow(const Window& w, int index, int count, bool twoColumnOrder = false) const
    {
        const int item = sy(w.width > w.height ? 35 : 40);
        const int pitch = item + 1;
        const int top = sy(20);
        const int bottom = w.height - sy(34);
        if (bottom - top >= count * pitch + 1) {
            const int y = top + (bottom - top - count * pitch + 1) / 2;
            desktop.click(w, w.width / 2, y + index * pitch + item / 2);
            return;
        }
        const int rows = (count + 1) / 2;
        int button = index;
        if (twoColumnOrder)
            button = index < rows ? 2 * index : 2 * (index - rows) + 1;
        const int y = top + (bottom - top - rows * pitch + 1) / 2;
        desktop.click(w, button % 2 == 0 ? w.width / 4 : w.width * 3 / 4, y + (button / 2) * pitch + item / 2);
    }

    // Taps a point again and again, as a person does when nothing seems to
    // happen, until cond holds; false when it never did.
    template <class Cond>
    bool tapUntil(const Window& w, int x, int y, Cond cond, int ms = 30000)
    {
        QElapsedTimer sinceTap;
        int taps = 0;
        return waitUntil(
            [&] {
                if (cond())
                    return true;
                if (!sinceTap.isValid() || sinceTap.elapsed() > 700) {
                    // A pixel to the side every other tap: the pointer has
                    // to move for each tap to be awaited.
                    desktop.click(w, x + (taps++ % 2), y);
                    sinceTap.start();
                }
                return false;
            },
            ms);
    }

    // The main menu, from the map's Menu button.
    Window mainMenu()
    {
        const Window map = screen(kMainWindow);
        if (!map)
            return map;
        desktop.click(map, sx(15), map.height - sy(17));
        // A tap that lands while the map is still settling after a start or a
        // project open can be lost, as on the device: tapped again, but only
        // while the map is still what is on top.
        for (int tap = 1; tap < 10 && !desktop.waitOnTop(QStringLiteral("Main Menu - "), 1000); ++tap)
            if (desktop.waitOnTop(kMainWindow, 0))
                desktop.click(map, sx(15) + tap % 2, map.height - sy(17));
        return screen(QStringLiteral("Main Menu - "));
    }

    // The coordinate database, from the map through the main menu. An empty
    // Window, with a failure added, when a screen did not come.
    Window pointsDatabase()
    {
        const Window menu = mainMenu();
        if (!menu)
            return menu;
        pressMenuRow(menu, 8, 10); // Data Management
        const Window data = screen(QStringLiteral("Data Management"));
        if (!data)
            return data;
        pressMenuRow(data, 0, 3); // Points Database
        return screen(QStringLiteral("Coordinate Database"));
    }

    // The store screen's ID, code and coordinates typed in.
    void fillStoreScreen(const Window& store, const QString& id, const QString& code, double north, double east,
                         double elev) const
    {
        desktop.fill(store, 230, sy(32), id);
        desktop.fill(store, 206, sy(55), code);
        desktop.fill(store, 230, sy(78), QString::number(north, 'f', 3));
        desktop.fill(store, 230, sy(101), QString::number(east, 'f', 3));
        desktop.fill(store, 230, sy(124), QString::number(elev, 'f', 3));
    }

    // A point keyed into the coordinate database's store screen (Add).
    void keyInPoint(const Window& db, const QString& id, const QString& code, double north, double east, double elev)
    {
        pressBottom(db, 3, 6); // Add
        SCREEN(store, QStringLiteral("Store Point"));
        fillStoreScreen(store, id, code, north, east, elev);
        pressBottom(store, 0, 2); // Store
        // The store screen comes again for the next point; the surveyor is done.
        ASSERT_TRUE(waitUntil([&] {
            const Window next = desktop.find(QStringLiteral("Store Point"));
            return next && next.id != store.id;
        })) << desktop.describe().toStdString();
        SCREEN(next, QStringLiteral("Store Point"));
        pressBottom(next, 1, 2); // Cancel
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Store Point")));
    }

    // From a page of the main menu back to the map: the page left with
    // Escape, then the menu's Map.
    void pageToMap()
    {
        desktop.key(QStringLiteral("Escape"));
        SCREEN(menu, QStringLiteral("Main Menu - "));
        pressBottom(menu, 0, 2); // Map
        SCREEN(map, kMainWindow);
    }

    // From the coordinate database back to the map, the way it was opened.
    void leavePointsDatabase(const Window& db)
    {
        pressBottom(db, 5, 6); // close
        SCREEN(data, QStringLiteral("Data Management"));
        pageToMap();
    }

    // The main menu's Import / Export page.
    Window importExportPage()
    {
        const Window menu = mainMenu();
        if (!menu)
            return menu;
        pressMenuRow(menu, 7, 10); // Import / Export
        return screen(QStringLiteral("Import / Export"));
    }

    // An entry of the Import / Export page, index of its eleven, and the
    // screen it opens over the whole screen (a dialog, a chooser or a
    // message, by any title).
    Window fromImportExport(int entry)
    {
        const Window page = importExportPage();
        if (!page)
            return page;
        const QList<unsigned long> withPage = shownIds();
        pressMenuRow(page, entry, 11);
        return nextScreen(QString(), withPage, true);
    }

    // The windows shown now, by their ids.
    QList<unsigned long> shownIds() const
    {
        QList<unsigned long> ids;
        for (const Window& w : desktop.windows())
            ids.append(w.id);
        return ids;
    }

    // The window on top once it is none of those shown before (a chooser or
    // a message shares its dialog's title) and its title starts with title
    // (any title when empty); empty with a failure when none came. With
    // wholeScreen only a window over the whole screen counts: a message, not
    // the progress window of the work it tells of.
    Window nextScreen(const QString& title, const QList<unsigned long>& before, bool wholeScreen = false)
    {
        Window next;
        const bool came = waitUntil([&] {
            const QList<Window> all = desktop.windows();
            next = !all.isEmpty() && !before.contains(all.last().id) && all.last().title.startsWith(title)
                       ? desktop.measured(all.last())
                       : Window{};
            return next && (!wholeScreen || next.width >= m_screenWidth);
        });
        if (!came) {
            ADD_FAILURE() << "expected a new screen \"" << title.toStdString()
                          << "\"; shown: " << desktop.describe().toStdString();
            return {};
        }
        desktop.awaitDrawn(next);
        return desktop.measured(next);
    }

    // Waits until the window is no longer shown.
    bool waitClosed(const Window& w)
    {
        return waitUntil([&] { return !shownIds().contains(w.id); });
    }

    // On a file chooser that saves: the name typed and Save, the file
    // written at path, and the program's word that it was (a message over
    // the chooser) confirmed.
    void saveAs(const Window& chooser, const QString& name, const QString& path)
    {
        desktop.fill(chooser, 360, chooser.height - sy(46), name); // Name
        shot(QStringLiteral("save-") + QFileInfo(name).suffix());
        const QList<unsigned long> before = shownIds();
        pressBottom(chooser, 0, 2); // Save
        ASSERT_TRUE(waitUntil([&] { return QFile::exists(path); })) << path.toStdString() << "; shown: "
                                                                    << desktop.describe().toStdString();
        const Window told = nextScreen(QString(), before, true);
        ASSERT_TRUE(told);
        shot(QStringLiteral("written-") + QFileInfo(name).suffix());
        desktop.key(QStringLiteral("Return")); // OK
        ASSERT_TRUE(waitClosed(told)) << desktop.describe().toStdString();
    }

    // The points written by the program's ASCII export to file in the
    // project's folder, through its options and file dialogs, in the
    // options it offers (all points, three decimals, commas, standard
    // format).
    void exportAscii(const QString& project, const QString& file)
    {
        const Window options = fromImportExport(1); // Export ASCII
        ASSERT_TRUE(options);
        shot(QStringLiteral("export-options"));
        pressBottom(options, 0, 2); // OK
        const Window chooser = nextScreen(QStringLiteral("ASCII Export"), {options.id});
        ASSERT_TRUE(chooser);
        ASSERT_NO_FATAL_FAILURE(saveAs(chooser, file, program->projectsFolder() + u'/' + project + u'/' + file));
        SCREEN(map, kMainWindow);
    }

    // The job's system as the job's raw file names it, and its EPSG code
    // from the dictionary the program reads; 0 when either is missing.
    int jobSystemEpsg(const QString& rawFile, QString* key) const
    {
        QFile raw(rawFile);
        if (!raw.open(QIODevice::ReadOnly))
            return 0;
        const QRegularExpressionMatch cs =
            QRegularExpression(QStringLiteral("^CS,.*,ZN([^,\\r\\n]+)"), QRegularExpression::MultilineOption)
                .match(QString::fromUtf8(raw.readAll()));
        if (!cs.hasMatch())
            return 0;
        *key = cs.captured(1);
        QFile systems(program->programFolder() + QStringLiteral("/Mapping/Systems.csd"));
        if (!systems.open(QIODevice::ReadOnly))
            return 0;
        for (const QString& block : QString::fromUtf8(systems.readAll()).split(QStringLiteral("[SYSTEM]"))) {
            if (!block.contains(QStringLiteral("\nkey_nm=") + *key + u'\n'))
                continue;
            const QRegularExpressionMatch epsg = QRegularExpression(QStringLiteral("\nepsg=(\\d+)")).match(block);
            return epsg.hasMatch() ? epsg.captured(1).toInt() : 0;
        }
        return 0;
    }

    // The COGO bars' controls (x in 400ths of a bar, y in base pixels from
    // the bottom: the inverse bar's fields, history and close, the area
    // bar's Done) and the calculations menu's entries (two columns of rows
    // that scroll: x in parts of the width, y in base pixels).
    static constexpr int kFromX = 150, kToX = 350, kFieldsFromBottom = 43;
    static constexpr int kHistoryX = 389, kHistoryFromBottom = 65;
    static constexpr int kCloseX = 362, kCloseFromBottom = 17;
    static constexpr int kInverseY = 38, kRotTransY = 109, kAreaY = 180;
    static constexpr int kDoneX = 373, kDoneFromBottom = 20;

    // The calculations page of the main menu.
    Window calculationsPage()
    {
        const Window menu = mainMenu();
        if (!menu)
            return menu;
        pressMenuRow(menu, 3, 10); // Calculations
        return screen(QStringLiteral("Calculations"));
    }

    // The inverse bar over the map, from the calculations page; an empty
    // Window, with a failure added, when the map did not come alone.
    Window inverseBar(const Window& page)
    {
        desktop.click(page, page.width / 4, sy(kInverseY));
        const Window map = screen(kMainWindow);
        if (!map)
            return map;
        if (!waitUntil([&] { return desktop.windows().size() == 1; })) {
            ADD_FAILURE() << "the map is not alone: " << desktop.describe().toStdString();
            return {};
        }
        return map;
    }

    // The area bar over the map, from the calculations page through the area
    // dialog as it first shows (Define); an empty Window, with a failure
    // added, when a screen did not come.
    Window areaBar(const Window& page)
    {
        desktop.click(page, page.width / 4, sy(kAreaY));
        const Window area = screen(QStringLiteral("Area Calculation"));
        if (!area)
            return area;
        shot(QStringLiteral("area-empty"));
        pressBottom(area, 0, 2); // Define
        if (!desktop.waitGone(QStringLiteral("Area Calculation"))) {
            ADD_FAILURE() << "the area dialog stayed: " << desktop.describe().toStdString();
            return {};
        }
        return screen(kMainWindow);
    }

    // A point ID typed into one of the inverse bar's fields and the field left.
    void inverseField(const Window& map, int x, const QString& id)
    {
        desktop.fill(map, barX(map, x), map.height - sy(kFieldsFromBottom), id);
        desktop.key(QStringLiteral("Tab"));
    }

    // The COGO results the project keeps, as they stand.
    QString cogoHistory(const QString& project) const
    {
        QFile f(program->projectsFolder() + u'/' + project + QStringLiteral("/CogoCalcs.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The Cut Sheet Reports dialog over the main menu's Import / Export page.
    // An empty Window, with a failure added, when a screen did not come.
    Window cutSheetReports()
    {
        const Window page = importExportPage();
        if (!page)
            return page;
        pressMenuRow(page, 10, 11); // Reports
        return screen(QStringLiteral("Cut Sheet Reports"));
    }

    // On the wizard's name page: a name the file system cannot take, typed
    // and confirmed, is refused there with a message (a screen of its own
    // over the page, sharing its title), and the page stays for another
    // name. False, with a failure added, when it went on or no message came.
    bool nameRefusedOnTheNamePage(const Window& wizard, const QString& name)
    {
        desktop.fill(wizard, 320, sy(34), name);
        const qsizetype before = desktop.windows().size();
        pressBottom(wizard, 0, 3); // OK
        if (!waitUntil([&] { return desktop.windows().size() > before; })) {
            ADD_FAILURE() << "no refusal; shown: " << desktop.describe().toStdString();
            return false;
        }
        const Window message = desktop.measured(desktop.windows().last());
        shot(QStringLiteral("name-refused"));
        if (!message.title.startsWith(QLatin1String("New Project")) || message.id == wizard.id) {
            ADD_FAILURE() << "expected the refusal over the name page; shown: " << desktop.describe().toStdString();
            return false;
        }
        pressBottom(message, 0, 1); // OK
        if (!waitUntil([&] { return desktop.windows().size() == before; })) {
            ADD_FAILURE() << "the refusal did not close; shown: " << desktop.describe().toStdString();
            return false;
        }
        const Window page = screen(QStringLiteral("New Project"));
        return page && page.id == wizard.id;
    }

    // A first start of the program, through the language choice and the
    // new-project wizard to a project in metres (the rest as the wizard
    // offers it) and the map. A refused name, when given, is tried first.
    // False, with a failure added, when a screen did not come.
    // then: the screen on top once the project is made (the map, unless a
    // question waited for the project).
    bool newProjectInMetres(const QString& name, const QString& refusedName = QString(),
                            const QString& then = kMainWindow)
    {
        const Window language = screen(QStringLiteral("Choose a Language"));
        if (!language)
            return false;
        // English and the module browse: no other language is installed.
        pressMenuRow(language, 0, 2); // English
        return newProjectFromTheManager(name, refusedName, then);
    }

    // A new project in metres made from the main menu's Project item, the
    // open one closed with it.
    bool newProjectThroughTheMenu(const QString& name)
    {
        const Window menu = mainMenu();
        if (!menu)
            return false;
        pressMenuRow(menu, 0, 10); // Project
        return newProjectFromTheManager(name);
    }

    // From the project manager through the wizard, as above.
    bool newProjectFromTheManager(const QString& name, const QString& refusedName = QString(),
                                  const QString& then = kMainWindow)
    {
        const Window manager = screen(QStringLiteral("Project Manager"));
        if (!manager)
            return false;
        pressBottom(manager, 1, 4); // New
        const Window wizard = screen(QStringLiteral("New Project"));
        if (!wizard)
            return false;
        if (!refusedName.isEmpty() && !nameRefusedOnTheNamePage(wizard, refusedName))
            return false;
        desktop.fill(wizard, 320, sy(34), name);
        pressBottom(wizard, 1, 3); // Project Settings
        const Window settings = screen(QStringLiteral("Project Settings"));
        if (!settings)
            return false;
        pressMenuRow(settings, 0, 4); // Units and Scale
        const Window units = screen(QStringLiteral("Units and Scale"));
        if (!units)
            return false;
        const int shown = desktop.visibleCount();
        desktop.click(units, 214, sy(34)); // the distance unit's list
        if (!waitUntil([&] { return desktop.visibleCount() > shown; })) {
            ADD_FAILURE() << "the unit list did not open";
            return false;
        }
        desktop.key(QStringLiteral("Home"));
        desktop.key(QStringLiteral("Return")); // Meters
        if (!waitUntil([&] { return desktop.visibleCount() == shown; })) {
            ADD_FAILURE() << "the unit list did not close";
            return false;
        }
        if (!screen(QStringLiteral("Units and Scale")))
            return false;
        shot(QStringLiteral("new-project-units"));
        pressBottom(units, 0, 3); // OK
        const Window settingsAgain = screen(QStringLiteral("Project Settings"));
        if (!settingsAgain)
            return false;
        pressBottom(settingsAgain, 0, 2); // OK
        const Window summary = screen(QStringLiteral("New Project"));
        if (!summary)
            return false;
        shot(QStringLiteral("new-project"));
        pressBottom(summary, 0, 3); // OK
        // A fresh installation has its own automap template: no question
        // about one the surveyor never chose comes first.
        return bool(screen(then));
    }

    // Main Menu, Connect Instrument: the kind of instrument chosen by its
    // radio button (a point of the Instrument screen), its profile as
    // offered (or as profile, when given, makes it on the screen), then
    // Connect. False, with a failure added, when a screen did not come.
    bool connectInstrument(int kindX, int kindY, const std::function<void(const Window&)>& profile = {})
    {
        const Window menu = mainMenu();
        if (!menu)
            return false;
        pressMenuRow(menu, 5, 10); // Connect Instrument
        const Window choice = screen(QStringLiteral("Instrument"));
        if (!choice)
            return false;
        desktop.click(choice, kindX, kindY);
        if (profile) {
            profile(choice);
            if (HasFatalFailure())
                return false;
        }
        shot(QStringLiteral("instrument"));
        pressBottom(choice, 1, 2); // Connect
        return true;
    }

    // Exit pressed on the main menu, and its question: a small box over the
    // map, Yes taking the keys. Until the menu has gone the menu and the map
    // are two windows as well, and a key would go to the menu, so only a
    // window shown since counts. Empty, with a failure, when none came.
    Window exitQuestion(const Window& menu)
    {
        const QList<unsigned long> before = shownIds();
        pressBottom(menu, 1, 2); // Exit
        Window question;
        const bool came = waitUntil([&] {
            const QList<Window> all = desktop.windows();
            question = all.size() == 2 && !before.contains(all.last().id) ? desktop.measured(all.last()) : Window{};
            return bool(question);
        });
        if (!came) {
            ADD_FAILURE() << "no exit question; shown: " << desktop.describe().toStdString();
            return {};
        }
        desktop.awaitDrawn(question);
        return question;
    }

    // The program closed through its menu, its question answered Yes; the
    // program's exit code, -1 when a screen did not come or it did not end.
    int exitThroughMenu()
    {
        const Window menu = mainMenu();
        if (!menu)
            return -1;
        if (!exitQuestion(menu))
            return -1;
        shot(QStringLiteral("exit"));
        desktop.key(QStringLiteral("Return")); // Yes
        return program->waitForEnd();
    }

    // The program started again after an exit and the project at the top
    // of the project manager's list opened, the instrument offer that comes
    // with it passed by (Continue) to the map. False, with a failure added,
    // when the program did not start or a screen did not come.
    // setupKept: the job's log restores the last station set-up, which the
    // program offers to keep; it is kept.
    bool reopenFirstProject(bool setupKept = false)
    {
        if (!program->start()) {
            ADD_FAILURE() << "the program did not start again";
            return false;
        }
        const Window projects = screen(QStringLiteral("Project Manager"));
        if (!projects)
            return false;
        shot(QStringLiteral("project-manager"));
        // The second start fills the screen as the first did.
        EXPECT_EQ(projects.height, 480);
        desktop.click(projects, 200, sy(78)); // the first project of the list
        pressBottom(projects, 3, 4);      // Open
        const Window offer = screen(QStringLiteral("Connect"));
        if (!offer)
            return false;
        shot(QStringLiteral("connect-offer"));
        pressBottom(offer, 0, 1); // Continue
        if (setupKept) {
            const Window setup = screen(QStringLiteral("Station Setup"));
            if (!setup)
                return false;
            shot(QStringLiteral("last-setup-offered"));
            pressBottom(setup, 0, 2); // Yes: keep it
        }
        const Window reopened = screen(kMainWindow);
        if (!reopened)
            return false;
        shot(QStringLiteral("reopened"));
        EXPECT_EQ(reopened.height, 480);
        return true;
    }

    // A design file written beside the job of a project made earlier (the
    // program ended) and named as the project's design file in its
    // settings; then the program started again on the project (the first of
    // the list), the instrument choice that its start offers closed, to the
    // map.
    void reopenWithDesignFile(const QString& project, const QString& file, const QByteArray& xml)
    {
        const QString folder = program->projectsFolder() + u'/' + project + u'/';
        {
            QFile f(folder + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(xml);
        }
        QString ini;
        for (const QString& name : QDir(folder).entryList({QStringLiteral("*.ini")}, QDir::Files)) {
            QFile f(folder + name);
            if (f.open(QIODevice::ReadOnly) && f.readAll().contains("[FILES]"))
                ini = folder + name;
        }
        ASSERT_FALSE(ini.isEmpty()) << "no project settings with a FILES section";
        {
            QFile f(ini);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            QByteArray text = f.readAll();
            f.close();
            text.replace("[FILES]", "[FILES]\nLXML=" + file.toUtf8());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
        }
        ASSERT_TRUE(program->start());
        const Window projects = screen(QStringLiteral("Project Manager"));
        ASSERT_TRUE(projects);
        desktop.click(projects, 200, sy(78)); // the project
        pressBottom(projects, 3, 4);          // Open
        const Window choice = screen(QStringLiteral("Instrument"));
        ASSERT_TRUE(choice);
        pressBottom(choice, 0, 2); // close
        ASSERT_TRUE(desktop.waitGone(QStringLiteral("Instrument")));
        ASSERT_TRUE(screen(kMainWindow));
    }

    // A screen reader for the program started next, which reads aloud what
    // its windows show; the scenario is skipped without the bus or python's
    // GLib bindings it reads with (the caller returns when IsSkipped()).
    void readAloud()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon is missing: install dbus-daemon";
        if (pythonJson(QStringLiteral("from gi.repository import Gio; print('[1]')"), {}).isNull())
            GTEST_SKIP() << "python's GLib bindings are missing: install python3-gi";
        reader = std::make_unique<ScreenReader>();
        ASSERT_TRUE(reader->ok()) << reader->error().toStdString();
        for (const auto& [name, value] : reader->environment().asKeyValueRange())
            program->setEnvironment(name, value);
    }

    // The area once it has stopped changing (two grabs a poll apart alike):
    // a screen caught halfway through its redraw is like no state of it.
    QImage settled(const QRect& area) const
    {
        QImage last = desktop.grab(area);
        waitUntil(
            [&] {
                const QImage now = desktop.grab(area);
                const bool same = now == last;
                last = now;
                return same;
            },
            5000);
        return last;
    }

    // What the screen reader reads of the window once it reads every one of
    // must (its title at least); empty, with a failure naming what it read
    // last, when it never does.
    QStringList readOnceShown(const Window& w, const QStringList& must)
    {
        QStringList texts;
        const bool read = waitUntil([&] {
            texts = reader->shownTexts(w.title);
            return std::all_of(must.begin(), must.end(), [&](const QString& t) { return texts.contains(t); });
        });
        if (!read)
            ADD_FAILURE() << "the screen reader did not read " << must.join(u'|').toStdString() << " of "
                          << w.title.toStdString() << ": " << texts.join(u'|').toStdString();
        return read ? texts : QStringList();
    }

    Desktop desktop;
    std::unique_ptr<FieldProgram> program;
    std::unique_ptr<ScreenReader> reader;

private:
    int m_screenWidth;
    int m_screenHeight;
    QString m_shots;
    int m_shotCount = 0;
};

} // namespace scenario
