// The new-project name dialog over a prepared engine: the summary, the name
// check on OK, and the options menu whose pages work on a copy.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "menus/project/NewProjEngine.h"
#include "menus/project/NewProjNameDlg.h"
#include "menus/project/PageProjJob.h"
#include "menus/project/PageSettingsMisc.h"
#include "menus/Menu1Dlg.h"
#include "support/TestSupport.h"
#include "tools/units/UnitCodes.h"
#include "ui/dialogs/DialogTestSupport.h"
#include "ui/units/CSurveyUtility.h"

using namespace dlgtest;

namespace {

// Plays the user inside a scripted modal run: a test queues an answer, the dialog's DoModal calls
// it, and what it returns ends the run. The dialog works on the fixture's engine, so a change
// accepted in one run is still there in the next run of the same test.
class NewProjNameDlgTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Metres are the known start: the summary must say "Metric" before the menu test switches
        // to US survey feet.
        units.SetUnitLen(UL_Metre, 0);
        QString message;
        // A fatal failure here makes gtest skip the test body, so no dialog runs over an engine
        // that did not start.
        ASSERT_EQ(engine.Init(data.path() + "/", &units, DuzStat(), &message), 1) << message.toStdString();
        engine.SetCoordSys({"UTM33"}, "UTM33", 0, QString());
        // A template that exists: the name check asks nothing more.
        data.write("codes.csv", "Code,Description\n");
        engine.ProjectFiles().SetAutomapTemplateFile(data.file("codes.csv"));
    }
    // Runs the name dialog; act works inside it and gives its answer.
    int Run(std::function<int(CNewProjNameDlg&)> act)
    {
        // A fresh dialog for this run over the shared engine; what outlasts the call lives in the
        // engine or in variables the caller captured.
        CNewProjNameDlg dlg;
        dlg.SetEngine(&engine);
        // The answer holds act by reference. That is sound because DoModal uses it up before Run
        // returns.
        ModalScript::QueueAnswer([&](CDialog* d, const QString&) { return act(*static_cast<CNewProjNameDlg*>(d)); });
        return dlg.DoModal();
    }
    // Answers the next options menu by item id, so the order of its rows may change without
    // touching the tests. The number of rows is pinned at 4; a new item needs that number raised.
    static void QueueMenuItem(int id)
    {
        // The id is captured by value, because the answer runs long after this function has
        // returned.
        ModalScript::QueueAnswer([id](CDialog* d, const QString&) {
            auto* menu = dynamic_cast<CMenu1Dlg*>(d);
            // If some other window comes up first, the cast gives null and that window is
            // cancelled rather than used as a menu.
            if (!menu)
                return IDCANCEL;
            EXPECT_EQ(menu->GetItemCount(), 4);
            for (int k = 0; k < menu->GetItemCount(); ++k)
                if (menu->GetItemId(k) == id)
                    menu->ChooseItem(k);
            return CMenu1Dlg::ResultChosen;
        });
    }
    // In the menu: survey feet on the units page and a crew on the job page,
    // both accepted by their pages; then the menu's own answer.
    void QueuePageChanges(int menuAnswer)
    {
        // The queue must follow the order in which windows open: menu, units page, menu again, job
        // page, menu a last time. The menu returns after a page closes, so a single options
        // command uses up five answers.
        QueueMenuItem(CNewProjNameDlg::ItemUnits);
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            auto& p = *static_cast<CPageSettingsMisc*>(d);
            ChooseInList(p, p.DistanceFamily(), CPageSettingsMisc::IdDistanceFamily, UL_UsFoot);
            return IDOK;
        });
        QueueMenuItem(CNewProjNameDlg::ItemJob);
        ModalScript::QueueAnswer([](CDialog* d, const QString&) {
            // Text 0 of the job page is the crew, which the test later looks for in the engine's
            // CrewMembers.
            static_cast<CPageProjJob*>(d)->Edit(0).SetWindowText("Crew Nine");
            return IDOK;
        });
        ModalScript::QueueAnswer(menuAnswer);
    }

    qvtest::TempFolder data;
    CSurveyUtility units;
    // Declared after units, whose address Init receives, so the engine is destroyed first, while
    // units still exists.
    CNewProjEngine engine;
};

TEST_F(NewProjNameDlgTest, MenuCancelDropsPageChangesAndOkKeepsThem)
{
    // Cancel has to come first. It leaves the engine in metres, so the second round also starts
    // from "Metric"; after a kept change that check would fail.
    for (int menuAnswer : {int(IDCANCEL), CMenu1Dlg::ResultOk}) {
        const bool kept = menuAnswer == CMenu1Dlg::ResultOk;
        QString before, after;
        EXPECT_EQ(Run([&](CNewProjNameDlg& d) {
                      before = d.SummaryBox().GetWindowText();
                      QueuePageChanges(menuAnswer);
                      d.OnCommand(CNewProjNameDlg::IdOptions);
                      after = d.SummaryBox().GetWindowText();
                      // The dialog itself is cancelled in both rounds, so what the engine keeps is
                      // decided by the menu's answer and not by the dialog's.
                      return IDCANCEL;
                  }),
                  IDCANCEL);
        EXPECT_TRUE(before.contains("Metric")) << before.toStdString();
        // Comparing with kept tests both directions: with ResultOk the feet must appear, with
        // IDCANCEL they must be absent.
        EXPECT_EQ(after.contains("US Survey Feet"), kept) << after.toStdString();
        EXPECT_EQ(after == before, !kept);
        EXPECT_EQ(engine.Units()->GetUnitLen(0) == UL_UsFoot, kept);
        EXPECT_EQ(engine.Stat().Job.CrewMembers == "Crew Nine", kept);
    }
}

TEST_F(NewProjNameDlgTest, OkChecksTheNameAndLeavingTheFieldOnlyRefreshes)
{
    // Leaving the field: the summary follows the name, no message even for a
    // name OK would refuse.
    QString typed;
    Run([&](CNewProjNameDlg& d) {
        d.NameEdit().SetWindowText("Other");
        // The message a real focus change would send, passed in by hand so that the test does not
        // depend on window focus.
        d.WindowProc(WM_COMMAND, MAKELONG(WORD(CNewProjNameDlg::IdName), EN_KILLFOCUS), 0);
        typed = d.SummaryBox().GetWindowText();
        // No answer is queued for this name, because leaving the field must not open a message
        // box.
        d.NameEdit().SetWindowText("Bad ");
        d.WindowProc(WM_COMMAND, MAKELONG(WORD(CNewProjNameDlg::IdName), EN_KILLFOCUS), 0);
        return IDCANCEL;
    });
    EXPECT_FALSE(typed.contains("Raw File")) << typed.toStdString();

    // A trailing blank: the message, and the dialog stays with the name selected.
    QString told;
    int start = -1, end = -1;
    bool stayed = false;
    EXPECT_EQ(Run([&](CNewProjNameDlg& d) {
                  // Queued before OnOK, since the message box opens and has to be answered inside
                  // that call.
                  ModalScript::QueueAnswer([&](CDialog*, const QString& text) {
                      told = text;
                      return IDOK;
                  });
                  // Shown first, because the visible state afterwards is the sign that OnOK did
                  // not close the dialog.
                  d.ShowWindow(SW_SHOW);
                  d.NameEdit().SetWindowText("Site ");
                  d.OnOK();
                  stayed = d.IsWindowVisible();
                  d.NameEdit().GetSel(&start, &end);
                  return IDCANCEL;
              }),
              IDCANCEL);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(told.contains("ends with a space")) << told.toStdString();
    EXPECT_EQ(start, 0);
    // "Site " is five characters with its blank, so a selection from 0 to 5 covers the whole text.
    EXPECT_EQ(end, 5);

    // Here OnOK is not called by hand: the scripted IDOK must be enough for the name to reach the
    // engine.
    EXPECT_EQ(Run([](CNewProjNameDlg& d) {
                  d.NameEdit().SetWindowText("Site");
                  return IDOK;
              }),
              IDOK);
    EXPECT_EQ(engine.GetProjectName(), "Site");
    EXPECT_EQ(engine.GetProjectFiles().GetUseTemplateFlag(), 1);
}

TEST_F(NewProjNameDlgTest, Screenshot)
{
    App().SetScreen(640, 480, true);
    engine.Stat().Job.CrewMembers = "Ann";
    QImage img;
    EXPECT_EQ(Run([&](CNewProjNameDlg& d) {
                  d.NameEdit().SetWindowText("North Field");
                  d.WindowProc(WM_COMMAND, MAKELONG(WORD(CNewProjNameDlg::IdName), EN_KILLFOCUS), 0);
                  d.ShowWindow(SW_SHOW);
                  // This picture is thrown away. Drawing makes Qt carry out pending layout, so the
                  // second picture and the geometry read below show the settled window.
                  d.GetWidget()->grab();
                  img = d.GetWidget()->grab().toImage();
                  img.save(ScreenshotFolder() + "/new_project_name_640x480.png");
                  const QRect name = d.NameEdit().GetWidget()->geometry();
                  const QRect summary = d.SummaryBox().GetWidget()->geometry();
                  EXPECT_GE(name.top(), d.GetHeaderHeight());
                  // QRect::bottom is top + height - 1: a field at 40 with height 20 has bottom 59,
                  // so a summary starting at 59 or lower passes.
                  EXPECT_GE(summary.top(), name.bottom());
                  EXPECT_GT(summary.height(), 100);
                  EXPECT_TRUE(d.SummaryBox().GetWidget()->font().bold());
                  EXPECT_TRUE(d.SummaryBox().IsReadOnly());
                  return IDCANCEL;
              }),
              IDCANCEL);
    // toImage counts device pixels, so this equality holds at a pixel ratio of 1.
    EXPECT_EQ(img.size(), QSize(640, 480));
}

// At the program's font on both screens every label and button caption is
// whole ("Project Settings" was cut to "Project Setting").
TEST_F(NewProjNameDlgTest, TextsWholeAtTheProgramsFont)
{
    // Held to the end of the test, so the dialogs of both screens are built while it is in force.
    const ProgramSizedFont font;
    for (const QSize screen : {QSize(640, 480), QSize(480, 640)}) {
        SCOPED_TRACE(screen.width());
        // The last argument follows the shape: 640 > 480 gives true, 480 > 640 gives false.
        App().SetScreen(screen.width(), screen.height(), screen.width() > screen.height());
        EXPECT_EQ(Run([&](CNewProjNameDlg& d) {
                      d.NameEdit().SetWindowText("North Field");
                      d.ShowWindow(SW_SHOW);
                      d.GetWidget()->grab();
                      d.GetWidget()->grab().save(ScreenshotFolder() + QStringLiteral("/new_project_name_font_%1x%2.png")
                                                                         .arg(screen.width())
                                                                         .arg(screen.height()));
                      // Compared with an empty list, so that a failure prints the captions that
                      // were cut.
                      EXPECT_EQ(ClippedLabels(&d), QStringList());
                      return IDCANCEL;
                  }),
                  IDCANCEL);
    }
}

} // namespace
