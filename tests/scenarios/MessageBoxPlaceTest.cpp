// A desktop whose monitor is larger than the controller's screen that the
// program keeps: the program's question before it ends comes up centred on
// the program's window, not on the monitor beside it.

#include "scenarios/ScenarioFixture.h"

using namespace scenario;

namespace {

class MessageBoxPlace : public ScenarioTest
{
protected:
    MessageBoxPlace() : ScenarioTest(640, 480, 1024, 768) {}
};

TEST_F(MessageBoxPlace, TheExitQuestionIsCentredOnTheProgramsWindow)
{
    program->installScreenSize(640, 480);
    ASSERT_TRUE(program->start());
    ASSERT_TRUE(newProjectInMetres(QStringLiteral("Boxes")));
    SCREEN(map, kMainWindow);
    const Window menu = mainMenu();
    ASSERT_TRUE(menu);
    const Window question = exitQuestion(menu);
    ASSERT_TRUE(question);
    shot(QStringLiteral("exit-question"));
    ASSERT_NE(question.id, map.id);
    EXPECT_NEAR(question.x + question.width / 2, map.x + map.width / 2, 1)
        << "the question at " << question.x << "," << question.y << " " << question.width << "x" << question.height;
    EXPECT_NEAR(question.y + question.height / 2, map.y + map.height / 2, 1)
        << "the question at " << question.x << "," << question.y << " " << question.width << "x" << question.height;
    desktop.key(QStringLiteral("Return")); // Yes
    EXPECT_EQ(program->waitForEnd(), 0);
}

} // namespace
