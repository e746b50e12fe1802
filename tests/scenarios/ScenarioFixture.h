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

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>

#include "scenarios/Desktop.h"
#include "scenarios/FieldProgram.h"

namespace scenario {

// The main window's title, which the program's notices share.
inline const QString kMainWindow = QStringLiteral("Varnholt Tarvolin");

// One record of a dBASE table as ogrinfo reads it: field name to text.
using Record = QMap<QString, QString>;

// The records of a table read by GDAL's ogrinfo, a reader we did not write.
inline QList<Record> ogrRecords(const QString& dbf)
{
    QProcess p;
    p.start(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-q"), dbf});
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<Record> out;
    static const QRegularExpression field(QStringLiteral("^\\s+(\\w+) \\(\\w+\\) = (.*)$"));
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        if (line.startsWith(QLatin1String("OGRFeature"))) {
            out.append(Record());
            continue;
        }
        const QRegularExpressionMatch m = field.match(line);
        if (m.hasMatch() && !out.isEmpty())
            out.last().insert(m.captured(1), m.captured(2));
    }
    return out;
}

// The rows of a CSV file as python's csv module reads them, a reader we did
// not write; empty when the file cannot be read.
inline QList<QStringList> csvRows(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv, json, sys\n"
                            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                            "    json.dump(list(csv.reader(f)), sys.stdout)\n"),
             path});
    if (!p.waitForStarted(10000) || !p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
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

    // The Cut Sheet Reports dialog over the main menu's Import / Export page.
    // An empty Window, with a failure added, when a screen did not come.
    Window cutSheetReports()
    {
        const Window menu = mainMenu();
        if (!menu)
            return menu;
        pressMenuRow(menu, 7, 10); // Import / Export
        const Window page = screen(QStringLiteral("Import / Export"));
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
    bool newProjectInMetres(const QString& name, const QString& refusedName = QString())
    {
        const Window language = screen(QStringLiteral("Choose a Language"));
        if (!language)
            return false;
        // English and the module browse: no other language is installed.
        pressMenuRow(language, 0, 2); // English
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
        const Window automap = screen(QStringLiteral("Automap Template"));
        if (!automap)
            return false;
        pressBottom(automap, 1, 2); // No: no project files now
        return bool(screen(kMainWindow));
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

    // The program closed through its menu, its question answered Yes; the
    // program's exit code, -1 when a screen did not come or it did not end.
    int exitThroughMenu()
    {
        const Window menu = mainMenu();
        if (!menu)
            return -1;
        pressBottom(menu, 1, 2); // Exit
        // The question is a small box over the map, Yes taking the keys.
        if (!waitUntil([&] { return desktop.windows().size() == 2; })) {
            ADD_FAILURE() << "no exit question; shown: " << desktop.describe().toStdString();
            return -1;
        }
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

    Desktop desktop;
    std::unique_ptr<FieldProgram> program;

private:
    int m_screenWidth;
    int m_screenHeight;
    QString m_shots;
    int m_shotCount = 0;
};

} // namespace scenario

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
