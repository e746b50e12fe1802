// The memory-status setting of the controller's settings file, "Remaining":
// the map of a new project shows the memory line in blue at its foot, and
// with the setting off it shows none.

#include "scenarios/ScenarioFixture.h"

#include <QFile>

using namespace scenario;

namespace {

class MemoryLine : public ScenarioTest
{
protected:
    // Blue text pixels in the lower left of the main window, where the map
    // writes its memory line.
    int bluePixelsAtTheMapsFoot(const Window& map)
    {
        const QImage foot = desktop.grab(QRect(map.x, map.y + map.height / 2, map.width / 2, map.height / 2));
        int blue = 0;
        for (int y = 0; y < foot.height(); ++y)
            for (int x = 0; x < foot.width(); ++x) {
                const QColor c = foot.pixelColor(x, y);
                if (c.blue() > 180 && c.red() < 90 && c.green() < 90)
                    ++blue;
            }
        return blue;
    }
};

TEST_F(MemoryLine, TheRemainingMemoryShowsOnTheMap)
{
    for (const int choice : {0, 3}) {
        SCOPED_TRACE(choice);
        QFile ini(program->programFolder() + QStringLiteral("/Korvath.ini"));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        ini.write("[SETTINGS]\r\nMemoryStatusCheck=" + QByteArray::number(choice) + "\r\n");
        ini.close();
        ASSERT_TRUE(program->start());
        ASSERT_TRUE(newProjectInMetres(QStringLiteral("Memory%1").arg(choice)));
        SCREEN(map, kMainWindow);
        // The project's questions and its loading note gone, the map alone.
        ASSERT_TRUE(waitUntil([&] { return desktop.windows().size() == 1; })) << desktop.describe().toStdString();
        settled(QRect(map.x, map.y, map.width, map.height));
        // The line is painted with the map's full redraws.
        if (choice == 3)
            EXPECT_TRUE(waitUntil([&] { return bluePixelsAtTheMapsFoot(map) > 30; })) << bluePixelsAtTheMapsFoot(map);
        else
            EXPECT_LT(bluePixelsAtTheMapsFoot(map), 10);
        shot(QStringLiteral("map-memory-%1").arg(choice));
        EXPECT_EQ(exitThroughMenu(), 0);
        program = std::make_unique<FieldProgram>(desktop);
    }
}

} // namespace
