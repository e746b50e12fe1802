// The running program's line-coding mode, current code and COGO history.
#include "cogo/DlgResults.h"
#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "CommandsFixture.h"
#include "app/MainFrame.h"
#include "frame/FrameMode.h"
#include "job/features/EdFcfDoc.h"
#include "linework/figures/CFigures.h"
#include "tools/FeatureControl.h"
#include "ui/dialogs/TextDlg.h"
#include "ui/dialogs/DialogTestSupport.h"

namespace {

using cmdtest::RunningApp;

// A figure of one point made active, and the frame in its line command
// mode, as while the user codes a line.
FigInfo* StartLine(CQuorvexApp& app)
{
    CFigures* figures = app.GetFigures();
    Pnt p("101", 1000.0, 2000.0, 10.0, "KERB");
    FigInfo* figure = figures->AddPointToFigure(p, CFigures::ActionLine, nullptr, nullptr, 0);
    figures->ActivateFigure(figure);
    app.GetMainFrame()->ShowLineCmdBar(1, nullptr);
    return figure;
}

TEST_F(RunningApp, LineModeKeepsTheToggleActionsAndEndsLineCodingOtherwise)
{
    struct Case
    {
        int mode;
        int kept;
    };
    const Case cases[] = {{2332, 2332}, {2333, 2333}, {2334, 2334}, {0, 0}, {2336, 0}, {-1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ASSERT_NE(StartLine(*app), nullptr);
        ASSERT_EQ(app->GetMainFrame()->GetMode(), FrameModes::LineCommands);
        app->SetLineMode(c.mode);
        app->SetLineMode(c.mode); // twice changes nothing more
        EXPECT_EQ(app->LineMode, c.kept);
        const bool ended = c.kept == 0;
        EXPECT_EQ(app->GetFigures()->GetActiveFigure() == nullptr, ended);
        EXPECT_EQ(app->GetMainFrame()->GetMode() == FrameModes::LineCommands, !ended);
        if (!ended)
            app->GetMainFrame()->ShowLineCmdBar(0, nullptr);
    }
}

TEST_F(RunningApp, CurrentCodeAndItsFeature)
{
    CEdFcfDoc* features = app->GetFeatureDoc();
    ASSERT_NE(features, nullptr);
    FeatureControl* kerb = features->AddFeature("KERB");
    ASSERT_NE(kerb, nullptr);

    QString code = "untouched";
    app->SetCurrentCode("");
    EXPECT_EQ(app->GetCurrentCode(code), 1);
    // No code is the topo bar's placeholder, which stores as the default code.
    EXPECT_EQ(code, CLoadStr(22087));
    EXPECT_EQ(app->GetCurrentFeature(), nullptr);

    app->SetCurrentCode("KERB");
    EXPECT_EQ(app->GetCurrentCode(code), 1);
    EXPECT_EQ(code, "KERB");
    EXPECT_EQ(app->GetCurrentFeature(), kerb);

    app->SetCurrentCode("NOSUCH");
    EXPECT_EQ(app->GetCurrentFeature(), nullptr);
}

// Without a main window there is no topo bar to ask.
TEST(CurrentCode, NoneWithoutAMainWindow)
{
    CQuorvexApp bare;
    bare.SetCurrentCode("KERB");
    QString code = "untouched";
    EXPECT_EQ(bare.GetCurrentCode(code), 0);
    EXPECT_EQ(code, "untouched");
    EXPECT_EQ(bare.GetCurrentFeature(), nullptr);
}

// The history only grows, in the project's folder; a failed append is told
// once, not at every COGO result.
TEST_F(RunningApp, CogoHistoryGrowsInTheProjectAndToldOnceWhenItCannot)
{
    const QString path = QDir(doc->GetProjectFolder()).filePath("CogoCalcs.txt");
    EXPECT_EQ(app->CogoHistoryPath(), path);
    WriteFile(path, "earlier\r\n");
    app->AppendCogoHistory("Inverse 101-102\r\n");
    app->AppendCogoHistory("Area 12.5\r\n");
    EXPECT_EQ(qvtest::ReadAll(path), "earlier\r\nInverse 101-102\r\nArea 12.5\r\n");

    QString shown, title;
    ModalScript::QueueAnswer([&](CDialog* dlg, const QString&) {
        auto* viewer = dynamic_cast<CDlgResults*>(dlg);
        if (viewer) {
            shown = viewer->GetText();
            title = viewer->GetTitle();
        }
        return IDCANCEL;
    });
    app->ShowCogoHistory("");
    EXPECT_EQ(shown, QString::fromUtf8(qvtest::ReadAll(path)));
    EXPECT_EQ(title, CLoadStr(22024));

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path)); // a folder where the file should be
    QStringList told;
    QueueTold(told, 1);
    app->AppendCogoHistory("lost 1\r\n");
    app->AppendCogoHistory("lost 2\r\n"); // strict scripting: no second message
    EXPECT_EQ(told, QStringList{CLoadStr(15400).arg(path)});
}

TEST(CogoHistory, NeverWrittenWithoutAProject)
{
    qvtest::TempFolder work;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    CQuorvexApp app;
    EXPECT_EQ(app.CogoHistoryPath(), "");
    app.AppendCogoHistory("Inverse\r\n");
    app.ShowCogoHistory("History"); // nothing to show: strict scripting
    QDir::setCurrent(before);
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

} // namespace

namespace {

// The two screens these commands bring up, shown for real and kept as
// pictures: the history viewer and the offer to restore lost systems.
TEST_F(RunningApp, ScreensOfTheHistoryAndTheRestoreOffer)
{
    app->AppendCogoHistory("Inverse 101-102\r\nAzimuth 45.0000\r\nDistance 14.142\r\n");
    *app->GetCoordSysList() = QStringList{"UTM83-11", "LOST:", "ALSOLOST:"};
    dlgtest::RealModalRuns real;
    QStringList pictures;
    auto pictureThenClose = [&pictures](const QString& name) {
        dlgtest::WhenModalUp([&pictures, name] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal->grab().toImage().save(ScreenshotPath(name)))
                pictures << name;
            EXPECT_GE(modal->width(), 320);
            modal->close();
        });
    };
    pictureThenClose("cogo_history_shown");
    app->ShowCogoHistory("");
    pictureThenClose("user_systems_restore_offer");
    app->CheckUserCoordSystems();
    EXPECT_EQ(pictures, QStringList({"cogo_history_shown", "user_systems_restore_offer"}));
}

} // namespace
